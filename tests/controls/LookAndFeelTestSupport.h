#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

// Headless helpers for the look-and-feel tests: renders into images, reference frames cut here
// from the embedded strips (independently of the code under test), and made-up mouse events.
namespace laftest
{
inline juce::Image blankImage (int width, int height)
{
    return juce::Image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
}

/** The component and its children, as the framework paints them. */
inline juce::Image renderEntire (juce::Component& c)
{
    auto image = blankImage (c.getWidth(), c.getHeight());
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

/** Frame index of a vertical strip of frameCount equal frames. */
inline juce::Image referenceFrame (const char* data, int size, int frameCount, int index)
{
    const auto strip = juce::ImageCache::getFromMemory (data, size);
    const auto frameHeight = strip.getHeight() / frameCount;
    return strip.getClippedImage ({ 0, index * frameHeight, strip.getWidth(), frameHeight });
}

struct Placed
{
    juce::Image image;
    juce::Rectangle<float> area;
};

/** What a drawing of the given images, in order, stretched into their areas looks like. */
inline juce::Image expectedDrawing (int width, int height, const std::vector<Placed>& images)
{
    auto image = blankImage (width, height);
    juce::Graphics g (image);

    for (const auto& p : images)
        g.drawImage (p.image, p.area);

    return image;
}

inline bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                return false;

    return true;
}

inline bool isBlank (const juce::Image& image)
{
    return sameImage (image, blankImage (image.getWidth(), image.getHeight()));
}

inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, position, now, 1, false);
}
} // namespace laftest
