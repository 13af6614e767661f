/*
 * Renders the pad, lamp and overlay controls off screen and compares each picture with one built
 * here from the controls' own images or from the embedded strips. samePixels lets each channel
 * differ by up to 2 to allow for blend rounding. layered draws one image over another on a cleared
 * canvas, standing in for a lit image painted over its base. Each test calls ImageStore::finishAll
 * after sizing and before any image is read, and drives timers by calling timerCallback with their
 * ids, so no message loop runs. writeSheet saves the frames side by side as a PNG for a person to
 * look at.
 */
#include <gtest/gtest.h>

#include "controls/ExtraComponent.h"
#include "controls/Lamp.h"
#include "controls/Tapping.h"
#include "resources/Resources.h"
#include "support/ComponentRender.h"
#include "resources/ImageStore.h"

namespace
{
// Whether two images of one size hold the same pixels, to within rounding of the blend.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Images of different sizes never match, and checking this first keeps getPixelAt inside both
    // images in the loop below.
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            // Red, green, blue and alpha are each allowed a difference of 2; one channel past that
            // fails the whole comparison.
            if (std::abs (p.getRed() - q.getRed()) > 2 || std::abs (p.getGreen() - q.getGreen()) > 2
                || std::abs (p.getBlue() - q.getBlue()) > 2 || std::abs (p.getAlpha() - q.getAlpha()) > 2)
                return false;
        }

    return true;
}

juce::Image layered (const juce::Image& below, const juce::Image& above)
{
    // The canvas takes the size of below, and the true clears it to transparent, so only the two
    // drawings contribute.
    juce::Image result (juce::Image::ARGB, below.getWidth(), below.getHeight(), true);
    juce::Graphics g (result);
    g.drawImageAt (below, 0, 0);
    g.drawImageAt (above, 0, 0);
    return result;
}

// Frames side by side, for a person to look at.
void writeSheet (const juce::Array<juce::Image>& images, const juce::String& name)
{
    // Each image takes its width plus an 8-pixel gap, and the height is the tallest image; two 109
    // x 90 frames give 234 x 90, trailing gap included.
    int width = 0, height = 0;
    for (const auto& image : images)
    {
        width += image.getWidth() + 8;
        height = std::max (height, image.getHeight());
    }

    juce::Image sheet (juce::Image::ARGB, width, height, true);
    juce::Graphics g (sheet);
    // An opaque fill, so the transparent parts of the frames stand out against it on the sheet.
    g.fillAll (juce::Colour (0xff1f2228));
    int x = 0;
    for (const auto& image : images)
    {
        g.drawImageAt (image, x, 0);
        x += image.getWidth() + 8;
    }
    testsupport::writePng (sheet, name);
}
} // namespace

TEST (ImageControls, PadGlowsOverItsUnlitImage)
{
    Tapping pad (nullptr, false);
    pad.setSize (109, 90);
    ImageStore::finishAll();
    // The unlit reference comes straight from the embedded data and does not depend on the pad's
    // own code.
    const auto unlit = juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_68, BinaryData::temp_binary_data_68Size);
    ASSERT_TRUE (pad.litImage.isValid());

    // Lit right after construction; unlit once the glow has settled.
    const auto lit = testsupport::renderComponent (pad);
    // Right after construction the painting must equal the unlit image with litImage drawn over it
    // at full strength.
    EXPECT_TRUE (samePixels (lit, layered (unlit, pad.litImage)));

    // Forty glow ticks, called directly; the test expects the glow to have died away within them.
    for (int i = 0; i < 40; ++i)
        pad.timerCallback (Tapping::glowTimer);
    const auto settled = testsupport::renderComponent (pad);
    // Converted to ARGB so the reference has the same format as the rendered image.
    EXPECT_TRUE (samePixels (settled, unlit.convertedToFormat (juce::Image::ARGB)));
    // Guards against the lit and settled pictures being equal, which would let the two checks
    // above pass without showing any glow.
    EXPECT_FALSE (samePixels (lit, settled));

    writeSheet ({ lit, settled }, "tap-pad");
}

TEST (ImageControls, LampFadesBetweenItsImages)
{
    Lamp lamp ([] {
        return 0.5f;
    });
    lamp.setSize (92, 92);
    ImageStore::finishAll();
    ASSERT_TRUE (lamp.offImage.isValid() && lamp.onImage.isValid());

    const auto off = testsupport::renderComponent (lamp);
    EXPECT_TRUE (samePixels (off, lamp.offImage.convertedToFormat (juce::Image::ARGB)));

    // Setting both current and target jumps without a ramp; 1000 is the target the lamp uses when
    // lit, as LampTest shows, so onImage covers offImage fully.
    lamp.brightness.setCurrentAndTargetValue (1000.0);
    const auto on = testsupport::renderComponent (lamp);
    EXPECT_TRUE (samePixels (on, layered (lamp.offImage, lamp.onImage)));

    // Halfway up the ramp the lit image shows at partial strength.
    lamp.brightness.setCurrentAndTargetValue (0.0);
    // From 0 towards 1000: one ramp tick moves 400 (40 of 100 steps of 10), and the paint inside
    // renderComponent moves one more step, giving 410.
    lamp.brightness.setTargetValue (1000.0);
    lamp.timerCallback (Lamp::rampTimer);
    const auto rising = testsupport::renderComponent (lamp); // the paint takes one more step
    EXPECT_DOUBLE_EQ (lamp.brightness.getCurrentValue(), 410.0);
    // Partly lit: the picture differs from both the fully off and the fully on one.
    EXPECT_FALSE (samePixels (rising, off));
    EXPECT_FALSE (samePixels (rising, on));

    writeSheet ({ off, rising, on }, "lamp");
}

TEST (ImageControls, OverlayDrawsTheChosenFrameAsTheStripHoldsIt)
{
    // Per overlay type, the embedded strip and the component size, which is also the size of one
    // frame in the strip.
    struct Case
    {
        ExtraComponent::ComponentTypes type;
        const char* strip;
        int stripSize, width, height;
    };
    using namespace BinaryData;
    const Case cases[] = {
        { ExtraComponent::saturationType, temp_binary_data_32, temp_binary_data_32Size, 251, 238 },
        { ExtraComponent::outputGainType, temp_binary_data_34, temp_binary_data_34Size, 177, 168 },
        { ExtraComponent::duckingType, temp_binary_data_19, temp_binary_data_19Size, 251, 238 },
        { ExtraComponent::loopingType, temp_binary_data_63, temp_binary_data_63Size, 368, 391 },
    };

    for (const auto& c : cases)
    {
        float value = 0.0f;
        // The overlay reads value through this lambda, which captures it by reference, so later
        // assignments to value reach it.
        ExtraComponent overlay (c.type, [&] {
            return value;
        });
        overlay.setSize (c.width, c.height);
        ImageStore::finishAll();
        // The looping type has 200 frames and every other listed type has 151.
        ASSERT_EQ (overlay.getNumFrames(), c.type == ExtraComponent::loopingType ? 200 : 151);

        // Each frame exactly as the strip holds it, also when the value comes back to a frame.
        const auto strip = ImageStore::decodePng (c.strip, (size_t) c.stripSize);
        juce::Array<juce::Image> shown;
        // 0.5 appears twice to check that a value returning to a frame already shown draws that
        // frame the same way again.
        for (auto v : { 0.0f, 0.5f, 1.0f, 0.5f })
        {
            value = v;
            // The looping overlay takes its value through its value member; the other types read
            // the lambda on a timer tick, so timer 0 is called directly.
            if (c.type == ExtraComponent::loopingType)
                overlay.value = v;
            else
                overlay.timerCallback (0);

            const auto index = overlay.frameIndex();
            ASSERT_GE (index, 0);
            // Frame index starts index x height pixels down the vertical strip; frame 2 of a
            // 238-high strip starts at y = 476.
            const auto expected = strip.getClippedImage ({ 0, index * c.height, c.width, c.height }).convertedToFormat (juce::Image::ARGB);
            shown.add (testsupport::renderComponent (overlay));
            // sameBitmap compares without the tolerance of samePixels, so the frame must match
            // exactly.
            EXPECT_TRUE (testsupport::sameBitmap (shown.getLast(), expected)) << c.type << " " << v;
        }
        // Values 0 and 1 must show different frames, so the whole range is not mapped onto one
        // frame.
        EXPECT_FALSE (samePixels (shown[0], shown[2])) << c.type;

        // Outside 0 ... 1 nothing is drawn.
        value = 1.5f;
        // 1.5 lies outside 0 ... 1, so the render must be fully transparent.
        if (c.type == ExtraComponent::loopingType)
            overlay.value = value;
        else
            overlay.timerCallback (0);
        const auto empty = testsupport::renderComponent (overlay);
        EXPECT_TRUE (samePixels (empty, juce::Image (juce::Image::ARGB, c.width, c.height, true)));

        // The file name carries the type's number, giving one sheet per case.
        writeSheet (shown, "overlay-type-" + juce::String ((int) c.type));
    }
}
