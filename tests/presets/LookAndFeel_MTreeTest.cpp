/*
 * Checks how the tree look-and-feel draws its open and closed marker by drawing it into a clear
 * 100 by 100 image and keeping the pixels above alpha 0x40. Their bounding box shows which way the
 * chevron points, and their highest alpha shows how bright it is, which rises under the pointer.
 * The test ends with the tree's indent size and with no connecting lines.
 */
#include <gtest/gtest.h>

#include "presets/LookAndFeel_MTree.h"

TEST (LookAndFeel_MTree, ChevronPointsRightWhenClosedAndDownWhenOpenAndBrightensUnderThePointer)
{
    LookAndFeel_MTree lf;

    struct Drawn
    {
        // Bounding box of the strongly drawn pixels and the highest alpha among them.
        juce::Rectangle<int> bounds;
        juce::uint8 maxAlpha = 0;
    };

    auto draw = [&lf] (bool open, bool mouseOver) {
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        {
            juce::Graphics g (image);
            lf.drawTreeviewPlusMinusBox (g, { 0.0f, 0.0f, 100.0f, 100.0f }, juce::Colours::red, open, mouseOver);
        }

        Drawn drawn;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (const auto alpha = image.getPixelAt (x, y).getAlpha(); alpha > 0x40)
                {
                    // The first pixel found starts the box, and each later one widens it.
                    drawn.bounds = drawn.bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : drawn.bounds.getUnion ({ x, y, 1, 1 });
                    drawn.maxAlpha = std::max (drawn.maxAlpha, alpha);
                }

        // The corner at (2, 2) lies outside the chevron, so any alpha there would come from a
        // drawn box or background.
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0) << "no box, no background";
        return drawn;
    };

    // d = 100: s = 35; open spans x 15..85 and reaches y 71; closed spans y 15..85 and reaches x 71.
    const auto open = draw (true, false);
    EXPECT_NEAR (open.bounds.getX(), 15, 2);
    EXPECT_NEAR (open.bounds.getRight(), 85, 2);
    EXPECT_NEAR (open.bounds.getBottom(), 71, 2);
    EXPECT_NEAR (open.bounds.getY(), 32, 2);

    const auto closed = draw (false, false);
    EXPECT_NEAR (closed.bounds.getY(), 15, 2);
    EXPECT_NEAR (closed.bounds.getBottom(), 85, 2);
    EXPECT_NEAR (closed.bounds.getRight(), 71, 2);
    EXPECT_NEAR (closed.bounds.getX(), 36, 2);

    // Closed and away from the pointer, the strongest pixel reaches 0xe6; under the pointer it is
    // fully opaque.
    EXPECT_EQ (closed.maxAlpha, 0xe6);
    EXPECT_EQ (draw (false, true).maxAlpha, 0xff);

    MTreeView view;
    EXPECT_EQ (lf.getMTreeViewIndentSize (view), 18);
    EXPECT_FALSE (lf.areLinesDrawnForMTreeView (view));
}
