#pragma once

// Renders a component headless into an image and writes it as PNG, so a GUI test can check pixels
// and leave a picture for a person to look at. Renders go to $QUILLMOOR_TEST_RENDERS, or to
// test-renders in the build folder (never into the test's temporary home, which is removed at
// exit, nor into the system's temporary folder, where they would pile up).

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

namespace testsupport
{
/** The component and its children painted into an ARGB image, at the given scale. */
inline juce::Image renderComponent (juce::Component& component, float scale = 1.0f)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

inline juce::File renderFolder()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("QUILLMOOR_TEST_RENDERS", {});
    if (fromEnvironment.isNotEmpty())
        return juce::File (fromEnvironment);
    return juce::File (QUILLMOOR_TEST_RENDERS_DIR);
}

/** Writes image as name.png into the render folder; returns the file, or an empty one on failure. */
inline juce::File writePng (const juce::Image& image, const juce::String& name)
{
    const auto folder = renderFolder();
    if (! folder.createDirectory())
        return {};

    const auto file = folder.getChildFile (name + ".png");
    juce::MemoryOutputStream png;
    if (! image.isValid() || ! juce::PNGImageFormat().writeImageToStream (image, png)
        || ! file.replaceWithData (png.getData(), png.getDataSize()))
        return {};
    return file;
}

/** Renders the component and writes it; returns the image. */
inline juce::Image renderToPng (juce::Component& component, const juce::String& name, float scale = 1.0f)
{
    auto image = renderComponent (component, scale);
    writePng (image, name);
    return image;
}

/** The same format, size and pixel bytes. */
inline bool sameBitmap (const juce::Image& a, const juce::Image& b)
{
    if (a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), (size_t) (a.getWidth() * pa.pixelStride)) != 0)
            return false;

    return true;
}
} // namespace testsupport
