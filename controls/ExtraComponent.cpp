#include "controls/ExtraComponent.h"

#include "resources/Resources.h"

#include <cmath>

namespace
{
ImageStore::Embedded stripFor (ExtraComponent::ComponentTypes type)
{
    switch (type)
    {
        case ExtraComponent::saturationType: return { BinaryData::temp_binary_data_32, BinaryData::temp_binary_data_32Size };
        case ExtraComponent::outputGainType: return { BinaryData::temp_binary_data_34, BinaryData::temp_binary_data_34Size };
        case ExtraComponent::duckingType: return { BinaryData::temp_binary_data_19, BinaryData::temp_binary_data_19Size };
        case ExtraComponent::loopingType: return { BinaryData::temp_binary_data_63, BinaryData::temp_binary_data_63Size };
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

    if (type == loopingType)
        frameCount = 200.0f;

    // One frame shows at a time and most of every strip is transparent (the meters' rings, the
    // looping emblem): a strip is kept as its runs of visible pixels, shared by every component
    // of its type, and the frame shown is rebuilt when the value moves to another.
    stripRequest = ImageStore::whenSparseReady (stripFor (type), (int) frameCount, [this] (const ImageStore::Decoded& decoded) {
        sparseFrames = decoded.sparse;
        if (sparseFrames != nullptr)
            shownFrame = juce::Image (juce::Image::ARGB, sparseFrames->getFrameWidth(), sparseFrames->getFrameHeight(), true);
        shownFrameIndex = -1;
        repaint();
    });
}

ExtraComponent::~ExtraComponent()
{
    stopTimer (0);
}

int ExtraComponent::frameIndex() const
{
    // Halves round away from zero; a value outside 0 ... 1 (or NaN) selects no frame.
    const auto position = std::round ((frameCount - 1.0f) * value);

    if (! (position >= 0.0f && position < (float) getNumFrames()))
        return -1;

    return (int) position;
}

int ExtraComponent::getNumFrames() const
{
    return sparseFrames != nullptr ? sparseFrames->getNumFrames() : 0;
}

void ExtraComponent::paint (juce::Graphics& g)
{
    const auto index = frameIndex();

    if (index < 0)
        return;

    if (index != shownFrameIndex && sparseFrames->copyFrame (index, shownFrame))
        shownFrameIndex = index;

    if (index == shownFrameIndex)
        g.drawImage (shownFrame, getLocalBounds().toFloat());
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
