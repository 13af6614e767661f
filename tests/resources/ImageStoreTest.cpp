/*
 * Checks ImageStore's PNG decoder and its SparseFrames type against pictures built in the test.
 * Decoded pixels and format must match the framework's own reader exactly. Empty, foreign,
 * truncated or corrupted bytes must give a null image. A SparseFrames built from a vertical strip
 * must rebuild each frame into a target image, and must refuse an out-of-range index or a target
 * of the wrong size.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "resources/ImageStore.h"
#include "support/PngTestPictures.h"
#include "support/ComponentRender.h"

using namespace testsupport;

TEST (ImageStore, DecodesAsTheFrameworksReaderBitForBit)
{
    // Both formats are run because the decoder must keep the source format, not just the pixel
    // values.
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
    // Flipping 64 bytes from the middle keeps the length and the leading signature unchanged, so
    // only the decoder's checks on the compressed data can reject the damage.
    for (size_t i = png.getSize() / 2; i < png.getSize() / 2 + 64; ++i)
        damaged[i] = (char) (damaged[i] ^ 0x5a);
    EXPECT_TRUE (ImageStore::decodePng (damaged.getData(), damaged.getSize()).isNull()) << "stream checksum fails";
}

TEST (ImageStore, SparseFramesRebuildEveryFrameExactly)
{
    // Three frames: one empty, one with runs touching both edges, one opaque.
    juce::Image strip (juce::Image::ARGB, 23, 3 * 11, true);
    // Only frame 1, rows 11 to 21, gets scattered pixels; columns 0 and 22 make its runs reach
    // both edges, and alpha y * 9 varies per row.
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
        // The stray pixel proves that copyFrame overwrites the whole target, transparent pixels
        // included, rather than drawing only the stored runs.
        frame.setPixelAt (5, 5, juce::Colours::red); // left over from another frame
        ASSERT_TRUE (sparse.copyFrame (i, frame));
        EXPECT_TRUE (testsupport::sameBitmap (frame, strip.getClippedImage ({ 0, i * 11, 23, 11 }).createCopy())) << i;
    }

    // Index 3 is one past the last frame, and the 22-wide target does not match the 23-wide strip;
    // both calls must return false.
    EXPECT_FALSE (sparse.copyFrame (3, frame));
    juce::Image wrongSize (juce::Image::ARGB, 22, 11, true);
    EXPECT_FALSE (sparse.copyFrame (0, wrongSize));
}
