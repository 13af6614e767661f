#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "resources/ImageStore.h"
#include "support/ComponentRender.h"

namespace
{
/** Colours, gradients and every alpha level, so that the framework's writer picks all five row
    filters and premultiplication rounds every way. */
juce::Image testPicture (juce::Image::PixelFormat format, int width, int height)
{
    juce::Image image (format, width, height, true);
    juce::Random random (1234);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto band = y / 8 % 4;
            const auto alpha = (juce::uint8) (band == 0 ? 255 : band == 1 ? (x * 7 + y) % 256 : band == 2 ? 0 : random.nextInt (256));
            const auto colour = juce::Colour::fromRGBA ((juce::uint8) (x * 3), (juce::uint8) (y * 5), (juce::uint8) random.nextInt (256), alpha);
            image.setPixelAt (x, y, band == 3 && x % 2 == 0 ? juce::Colour (0x80c04020) : colour);
        }

    return image;
}

juce::MemoryBlock asPng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::Image frameworkRead (const juce::MemoryBlock& png)
{
    return juce::ImageFileFormat::loadFrom (png.getData(), png.getSize());
}
} // namespace

TEST (ImageStore, DecodesAsTheFrameworksReaderBitForBit)
{
    for (auto format : { juce::Image::ARGB, juce::Image::RGB })
    {
        const auto png = asPng (testPicture (format, 97, 64));
        const auto reference = frameworkRead (png);
        const auto decoded = ImageStore::decodePng (png.getData(), png.getSize());

        ASSERT_TRUE (reference.isValid());
        EXPECT_EQ (decoded.getFormat(), reference.getFormat());
        EXPECT_TRUE (testsupport::sameBitmap (decoded, reference)) << format;

        // A decoded image copies and draws as any other.
        EXPECT_TRUE (testsupport::sameBitmap (decoded.createCopy(), reference)) << format;
    }
}

TEST (ImageStore, BrokenDataGivesANullImage)
{
    const auto png = asPng (testPicture (juce::Image::ARGB, 40, 40));
    const auto* bytes = static_cast<const char*> (png.getData());

    EXPECT_TRUE (ImageStore::decodePng (nullptr, 0).isNull());
    EXPECT_TRUE (ImageStore::decodePng ("not an image", 12).isNull());
    EXPECT_TRUE (ImageStore::decodePng (bytes, png.getSize() / 2).isNull()) << "cut short";

    juce::MemoryBlock damaged (png);
    for (size_t i = png.getSize() / 2; i < png.getSize() / 2 + 64; ++i)
        damaged[i] = (char) (damaged[i] ^ 0x5a);
    EXPECT_TRUE (ImageStore::decodePng (damaged.getData(), damaged.getSize()).isNull()) << "stream checksum fails";
}

// Decoded on worker threads and delivered on this one (also run under ThreadSanitizer).
TEST (ImageStoreThreads, DeliversOnTheMessageThreadAndNeverToACancelledRequest)
{
    // A PNG of its own, so that no other test has decoded it before.
    const auto png = asPng (testPicture (juce::Image::ARGB, 64, 48));
    const ImageStore::Embedded source { static_cast<const char*> (png.getData()), (int) png.getSize() };

    // The first request of a new image is always pending: only the message loop delivers.
    int delivered = 0, cancelledCalls = 0;
    auto cancelled = ImageStore::whenReady (source, [&] (const ImageStore::Decoded&) { ++cancelledCalls; });
    ASSERT_NE (cancelled, nullptr);
    cancelled.reset();

    // Pending too, or answered at once if the decode has finished meanwhile: called once either way.
    juce::Image received;
    const auto first = ImageStore::whenReady (source, [&] (const ImageStore::Decoded& d) {
        ++delivered;
        received = d.image;
    });

    ASSERT_TRUE (ImageStore::finishAll());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (delivered, 1);
    EXPECT_EQ (cancelledCalls, 0);
    EXPECT_TRUE (testsupport::sameBitmap (received, frameworkRead (png)));

    // Decoded once: a later request is answered before it returns, with the same pixels.
    int later = 0;
    const auto none = ImageStore::whenReady (source, [&] (const ImageStore::Decoded& d) {
        ++later;
        EXPECT_EQ (d.image.getPixelData(), received.getPixelData());
    });
    EXPECT_EQ (none, nullptr);
    EXPECT_EQ (later, 1);
}

TEST (ImageStore, SparseFramesRebuildEveryFrameExactly)
{
    // Three frames: one empty, one with runs touching both edges, one opaque.
    juce::Image strip (juce::Image::ARGB, 23, 3 * 11, true);
    for (int y = 11; y < 22; ++y)
        for (int x = 0; x < 23; ++x)
            if ((x + y) % 5 < 2 || x == 0 || x == 22)
                strip.setPixelAt (x, y, juce::Colour::fromRGBA (200, 100, (juce::uint8) x, (juce::uint8) (y * 9)));
    juce::Graphics (strip).fillRect (0, 22, 23, 11);

    const ImageStore::SparseFrames sparse (strip, 3);
    ASSERT_EQ (sparse.getNumFrames(), 3);

    juce::Image frame (juce::Image::ARGB, 23, 11, true);
    for (int i = 0; i < 3; ++i)
    {
        frame.setPixelAt (5, 5, juce::Colours::red); // left over from another frame
        ASSERT_TRUE (sparse.copyFrame (i, frame));
        EXPECT_TRUE (testsupport::sameBitmap (frame, strip.getClippedImage ({ 0, i * 11, 23, 11 }).createCopy())) << i;
    }

    EXPECT_FALSE (sparse.copyFrame (3, frame));
    juce::Image wrongSize (juce::Image::ARGB, 22, 11, true);
    EXPECT_FALSE (sparse.copyFrame (0, wrongSize));
}
