#pragma once

#include <juce_graphics/juce_graphics.h>

// Pictures written by the framework's PNG writer, and its reader, to hold the store's decoder against.
namespace testsupport
{
/** Colours, gradients and every alpha level, so that the framework's writer picks all five row
    filters and premultiplication rounds every way. */
inline juce::Image testPicture (juce::Image::PixelFormat format, int width, int height)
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

inline juce::MemoryBlock asPng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

inline juce::Image frameworkRead (const juce::MemoryBlock& png)
{
    return juce::ImageFileFormat::loadFrom (png.getData(), png.getSize());
}
} // namespace testsupport
