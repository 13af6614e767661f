#include "resources/generator/Art.h"
#include "support/ComponentRender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// The generator draws its images on several workers, and the framework's typefaces load their
// glyphs on first use without a lock of their own: the art layer's text lock is all that keeps
// the workers apart. Each round loads the faces afresh, so that its workers all meet glyphs that
// are not loaded yet, measuring and drawing at once (also run under ThreadSanitizer, where one
// unguarded access fails the run).

namespace
{
// The printable ASCII glyphs and a few beyond, starting at a different one for each worker, so
// that a worker loads one glyph while the others look up theirs.
juce::String glyphsFrom (int start)
{
    juce::String all;
    for (juce::juce_wchar c = 0x21; c < 0x7f; ++c)
        all += juce::String::charToString (c);
    all += juce::String (juce::CharPointer_UTF8 ("\xc2\xb0\xc2\xb5\xc3\x97\xc3\xa4\xc3\xb6\xc3\xbc\xe2\x80\xa6"));
    const int at = start % all.length();
    return all.substring (at) + all.substring (0, at);
}

juce::Image drawn (const juce::String& s, bool bold)
{
    juce::Image image (juce::Image::ARGB, 1600, 24, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    art::text (g, s, { 0.0f, 0.0f, 1600.0f, 24.0f }, 13.0f, art::colour::value, bold, juce::Justification::centredLeft);
    return image;
}
} // namespace

TEST (ArtThreads, WorkersMeasureAndDrawNewGlyphsAtOnceAndAgreeWithOneThread)
{
    constexpr int workers = 4, rounds = 6;
    const juce::File fonts (QUILLMOOR_FONTS_DIR);

    // What one thread alone measures and draws, from faces of its own.
    ASSERT_TRUE (art::loadFonts (fonts));
    std::vector<float> widths[2];
    std::vector<juce::Image> images[2];
    for (int bold = 0; bold < 2; ++bold)
        for (int w = 0; w < workers; ++w)
        {
            widths[bold].push_back (art::textWidth (glyphsFrom (w * 29), 13.0f, bold != 0));
            images[bold].push_back (drawn (glyphsFrom (w * 29), bold != 0));
        }

    for (int round = 0; round < rounds; ++round)
    {
        ASSERT_TRUE (art::loadFonts (fonts));

        std::atomic<int> waiting { workers };
        std::vector<float> measured[2] { std::vector<float> (workers), std::vector<float> (workers) };
        std::vector<juce::Image> painted[2] { std::vector<juce::Image> (workers), std::vector<juce::Image> (workers) };
        std::vector<std::thread> pool;

        for (int w = 0; w < workers; ++w)
            pool.emplace_back ([&, w] {
                // All start together, so that the faces' first glyphs are loaded by several at once.
                --waiting;
                while (waiting.load() > 0)
                    std::this_thread::yield();

                const auto s = glyphsFrom (w * 29);
                const bool boldFirst = w % 2 == 0;
                for (int k = 0; k < 2; ++k)
                {
                    const int bold = boldFirst ? 1 - k : k;
                    measured[bold][(size_t) w] = art::textWidth (s, 13.0f, bold != 0);
                    painted[bold][(size_t) w] = drawn (s, bold != 0);
                }
            });
        for (auto& t : pool)
            t.join();

        for (int bold = 0; bold < 2; ++bold)
            for (size_t w = 0; w < (size_t) workers; ++w)
            {
                EXPECT_EQ (measured[bold][w], widths[bold][w]) << "round " << round << ", worker " << w << ", bold " << bold;
                EXPECT_TRUE (testsupport::sameBitmap (painted[bold][w], images[bold][w])) << "round " << round << ", worker " << w << ", bold " << bold;
            }
    }
}
