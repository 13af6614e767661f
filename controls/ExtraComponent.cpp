#include "controls/ExtraComponent.h"

#include "resources/Resources.h"

#include <cmath>

namespace
{
juce::Image stripFor (ExtraComponent::ComponentTypes type)
{
    switch (type)
    {
        case ExtraComponent::saturationType:
            return juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_32, BinaryData::temp_binary_data_32Size);
        case ExtraComponent::outputGainType:
            return juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_34, BinaryData::temp_binary_data_34Size);
        case ExtraComponent::duckingType:
            return juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_19, BinaryData::temp_binary_data_19Size);
        case ExtraComponent::loopingType:
            return juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_63, BinaryData::temp_binary_data_63Size);
    }

    return {};
}
} // namespace

ExtraComponent::ExtraComponent (ComponentTypes componentType, std::function<float()>&& valueFunction)
    : valueFn (std::move (valueFunction)),
      type (componentType)
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    startTimer (0, 30);

    const auto strip = stripFor (type);

    if (type == loopingType)
        frameCount = 200.0f;

    // Frames share the strip's pixels; nothing is copied.
    const auto frameHeight = (float) strip.getHeight() / frameCount;

    for (int i = 0; (float) i < frameCount; ++i)
        frames.add (strip.getClippedImage ({ 0, (int) ((float) i * frameHeight), strip.getWidth(), (int) frameHeight }));
}

ExtraComponent::~ExtraComponent()
{
    stopTimer (0);
}

int ExtraComponent::frameIndex() const
{
    // Halves round away from zero; a value outside 0 ... 1 (or NaN) selects no frame.
    const auto position = std::round ((frameCount - 1.0f) * value);

    if (! (position >= 0.0f && position < (float) frames.size()))
        return -1;

    return (int) position;
}

void ExtraComponent::paint (juce::Graphics& g)
{
    const auto index = frameIndex();

    if (index >= 0)
        g.drawImage (frames.getReference (index), getLocalBounds().toFloat());
}

void ExtraComponent::timerCallback (int)
{
    if (type == loopingType)
    {
        value += 0.005f;

        if (value > 1.0f)
            value = 0.0f;

        repaint();
        return;
    }

    if (valueFn() == value)
        return;

    value = valueFn();
    repaint();
}
