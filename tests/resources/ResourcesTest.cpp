/*
 * Checks the embedded images and font against a fixed inventory. Each image must decode through
 * ImageStore at its listed size, split into whole frames, and match the framework's reader bit for
 * bit. Chosen strips must leave transparent, in every frame, the areas where the editor places
 * them over other controls. The embedded font must draw four symbols as real glyphs, which is
 * judged by counting covered pixels.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "resources/ImageStore.h"
#include "resources/Resources.h"
#include "support/ComponentRender.h"

#include <cmath>
#include <functional>

namespace
{
// One inventory row: the embedded bytes and their length, the full strip size, and how many frames
// of frameHeight rows are stacked in it.
struct Expected
{
    int id;
    const char* data;
    int size;
    int width, height, frames, frameHeight;
};

// Pastes the id into the embedded-data names: QM_RESOURCE (5, 126, 76, 2, 38) reads
// temp_binary_data_5 and its size, a 126 x 76 strip of two 38-row frames.
#define QM_RESOURCE(N, w, h, frames, fh) \
    Expected { N, BinaryData::temp_binary_data_##N, BinaryData::temp_binary_data_##N##Size, w, h, frames, fh }

// The inventory the controls and panels cut their frames by: exact strip sizes and frame counts.
const Expected inventory[] = {
    QM_RESOURCE (0, 75, 154, 2, 77),
    QM_RESOURCE (3, 2002, 1218, 1, 1218),
    QM_RESOURCE (5, 126, 76, 2, 38),
    QM_RESOURCE (7, 2002, 1218, 1, 1218),
    QM_RESOURCE (8, 90, 180, 2, 90),
    QM_RESOURCE (9, 30, 52, 2, 26),
    QM_RESOURCE (10, 30, 52, 2, 26),
    QM_RESOURCE (12, 89, 102, 2, 51),
    QM_RESOURCE (13, 116, 3842, 113, 34),
    QM_RESOURCE (15, 126, 266, 7, 38),
    QM_RESOURCE (16, 89, 102, 2, 51),
    QM_RESOURCE (17, 90, 180, 2, 90),
    QM_RESOURCE (18, 90, 180, 2, 90),
    QM_RESOURCE (19, 251, 35938, 151, 238),
    QM_RESOURCE (20, 90, 180, 2, 90),
    QM_RESOURCE (21, 116, 3842, 113, 34),
    QM_RESOURCE (22, 63, 76, 2, 38),
    QM_RESOURCE (23, 270, 130, 2, 65),
    QM_RESOURCE (24, 64, 128, 2, 64),
    QM_RESOURCE (26, 90, 180, 2, 90),
    QM_RESOURCE (27, 109, 180, 2, 90),
    QM_RESOURCE (28, 89, 102, 2, 51),
    QM_RESOURCE (29, 109, 180, 2, 90),
    QM_RESOURCE (30, 109, 180, 2, 90),
    QM_RESOURCE (32, 251, 35938, 151, 238),
    QM_RESOURCE (34, 177, 25368, 151, 168),
    QM_RESOURCE (36, 60, 76, 2, 38),
    QM_RESOURCE (37, 58, 76, 2, 38),
    QM_RESOURCE (38, 60, 76, 2, 38),
    QM_RESOURCE (39, 77, 114, 3, 38),
    QM_RESOURCE (40, 96, 76, 2, 38),
    QM_RESOURCE (41, 64, 152, 4, 38),
    QM_RESOURCE (42, 46, 76, 2, 38),
    QM_RESOURCE (44, 95, 28, 1, 28),
    QM_RESOURCE (45, 126, 76, 2, 38),
    QM_RESOURCE (46, 62, 76, 2, 38),
    QM_RESOURCE (47, 204, 33005, 161, 205),
    QM_RESOURCE (48, 277, 41600, 160, 260),
    QM_RESOURCE (49, 151, 22801, 151, 151),
    QM_RESOURCE (50, 34, 4760, 140, 34),
    QM_RESOURCE (52, 217, 672, 3, 224),
    QM_RESOURCE (53, 87, 174, 2, 87),
    QM_RESOURCE (54, 512, 512, 1, 512),
    QM_RESOURCE (56, 50, 48, 2, 24),
    QM_RESOURCE (57, 114, 26640, 111, 240),
    QM_RESOURCE (58, 114, 26640, 111, 240),
    QM_RESOURCE (59, 113, 26640, 111, 240),
    QM_RESOURCE (60, 114, 26640, 111, 240),
    QM_RESOURCE (61, 114, 26529, 111, 239),
    QM_RESOURCE (62, 114, 26529, 111, 239),
    QM_RESOURCE (63, 368, 78200, 200, 391),
    QM_RESOURCE (68, 109, 90, 1, 90),
    QM_RESOURCE (69, 109, 90, 1, 90),
    QM_RESOURCE (70, 92, 92, 1, 92),
    QM_RESOURCE (71, 92, 92, 1, 92),
    QM_RESOURCE (72, 22, 76, 2, 38),
    QM_RESOURCE (73, 22, 76, 2, 38),
};

juce::Image decode (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

// A linear search of the inventory; an id not listed gives a null image, which the callers'
// isValid assertions then report.
juce::Image decode (int id)
{
    for (const auto& e : inventory)
        if (e.id == id)
            return decode (e.data, e.size);
    return {};
}

TEST (Resources, EveryImageDecodesAtItsInventorySizeAndFrameCount)
{
    for (const auto& e : inventory)
    {
        SCOPED_TRACE (e.id);
        ASSERT_NE (e.data, nullptr);
        ASSERT_GT (e.size, 0);

        const auto image = ImageStore::decodePng (e.data, (size_t) e.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), e.width);
        EXPECT_EQ (image.getHeight(), e.height);
        // The height must split exactly into frames: for resource 13, 113 frames of 34 rows give
        // 3842.
        EXPECT_EQ (image.getHeight(), e.frames * e.frameHeight);
        EXPECT_EQ (image.getHeight() / e.frames, e.frameHeight);

        // The framework's own reader is the reference: same format, same pixels, bit for bit.
        const auto reference = juce::ImageFileFormat::loadFrom (e.data, (size_t) e.size);
        ASSERT_TRUE (reference.isValid());
        EXPECT_EQ (image.getFormat(), reference.getFormat());
        EXPECT_TRUE (testsupport::sameBitmap (image, reference));
    }
}

// Regions where the editor lays these images over other controls: nothing may be drawn there,
// in any frame.
struct ClearRegion
{
    const char* what;
    int id, frames;
    // Given the centre of a pixel within its own frame, returns true where that pixel must be
    // fully transparent.
    std::function<bool (float x, float y)> mustBeClear; // frame coordinates of a pixel centre
};

// Strictly inside the circle; a pixel centre exactly at distance r is not checked.
std::function<bool (float, float)> disc (float cx, float cy, float r)
{
    return [=] (float x, float y) {
        return std::hypot (x - cx, y - cy) < r;
    };
}

// Strictly beyond the radius, so a frame's corners must be clear. For resource 49, pixel (0, 0)
// lies hypot (75, 75) ≈ 106 from the centre, beyond 75.5.
std::function<bool (float, float)> outsideDisc (float cx, float cy, float r)
{
    return [=] (float x, float y) {
        return std::hypot (x - cx, y - cy) > r;
    };
}

TEST (Resources, RegionsOverOtherControlsStayTransparent)
{
    const ClearRegion regions[] = {
        { "saturation ring over its knob", 32, 151, disc (125.5f, 124.0f, 86.0f) },
        { "output ring over its knob", 34, 151, disc (89.0f, 88.0f, 61.0f) },
        { "ducking ring over the threshold knob", 19, 151, disc (124.5f, 124.0f, 78.0f) },
        { "animation over the clip lamp", 63, 200, [] (float x, float y) {
             return x > 208 && x < 295 && y > 188 && y < 275;
         } },
        { "readout-mode switch over the readout", 23, 2, [] (float, float y) {
             // The switch's frames are 65 rows high, so this covers the lower 31 rows of each
             // frame.
             return y > 33;
         } },
        { "standard knob inside its hit circle", 49, 151, outsideDisc (75.5f, 75.5f, 75.5f) },
        { "regen knob inside its disc", 47, 161, outsideDisc (102.0f, 102.0f, 100.0f) },
    };

    for (const auto& region : regions)
    {
        SCOPED_TRACE (region.what);
        const auto strip = decode (region.id);
        ASSERT_TRUE (strip.isValid());
        const juce::Image::BitmapData pixels (strip, juce::Image::BitmapData::readOnly);
        // For example, resource 19 gives 35938 / 151 = 238 rows per frame.
        const int frameHeight = strip.getHeight() / region.frames;

        int drawn = 0, firstX = -1, firstY = -1;
        // Taking y modulo the frame height applies the same region to every frame. Only the first
        // drawn pixel is kept, to locate the failure in the message.
        for (int y = 0; y < strip.getHeight(); ++y)
            for (int x = 0; x < strip.getWidth(); ++x)
                if (region.mustBeClear ((float) x + 0.5f, (float) (y % frameHeight) + 0.5f) && pixels.getPixelColour (x, y).getAlpha() != 0)
                    if (drawn++ == 0)
                        firstX = x, firstY = y;

        // firstY / frameHeight gives the frame and firstY % frameHeight the row within it.
        EXPECT_EQ (drawn, 0) << "first at x " << firstX << ", frame " << firstY / frameHeight << " row " << firstY % frameHeight;
    }
}

// Draws one character in white, centred in a transparent 64 x 64 image. It counts pixels whose
// alpha exceeds 64, so faint antialiased edges add little.
int inkPixels (juce::Font font, juce::juce_wchar character)
{
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    {
        // The Graphics lives in its own block, so drawing has ended before the pixels are counted.
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (juce::String::charToString (character), image.getBounds(), juce::Justification::centred, false);
    }

    int ink = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ink += image.getPixelAt (x, y).getAlpha() > 64 ? 1 : 0;
    return ink;
}

TEST (Resources, FontDrawsTheStarsAndMarksOfTheBrowser)
{
    // The font comes from embedded resource 64, which is not in the image inventory.
    auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::temp_binary_data_64, (size_t) BinaryData::temp_binary_data_64Size);
    ASSERT_NE (typeface, nullptr);
    const juce::Font font = juce::Font (typeface).withHeight (40.0f);

    // A code point no font here covers draws the font's missing-glyph box (or nothing); the four
    // symbols must be real glyphs, so they must not look like that.
    const int missing = inkPixels (font, 0x10fffd);

    // Filled star, outline star, check mark and ballot cross.
    for (const juce::juce_wchar c : { 0x2605, 0x2606, 0x2714, 0x2718 })
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c).toStdString());
        const int ink = inkPixels (font, c);
        // More than 20 covered pixels rules out an empty glyph, and a count different from the
        // missing-glyph case rules out the fallback box.
        EXPECT_GT (ink, 20);
        EXPECT_NE (ink, missing);
    }

    // Integer arithmetic: if the outline star covers 100 pixels, the filled star must cover more
    // than 150.
    EXPECT_GT (inkPixels (font, 0x2605), inkPixels (font, 0x2606) * 3 / 2) << "the filled star has clearly more ink than the outline";
}
} // namespace
