#include "PluginProcessor.h"

#include "processor/ParameterTable.h"
#include "processor/ParameterText.h"

#include <cmath>

// The parameter layout, built from the parameter table, and the texts that need the processor.

namespace
{
// A choice that a host's NaN leaves at its index. The framework turns the NaN into an index in
// the choice's range, before anyone hears of the change (a VST3 host's value in setValue, an LV2
// host's plain value in convertTo0to1), and its range makes that the first item. This range
// keeps the current index for a NaN and is the framework's for every other value, so a choice
// keeps its last good index as parameter handling keeps the last good value of the others.
class ChoiceParameter : public juce::AudioParameterChoice
{
public:
    ChoiceParameter (const juce::ParameterID& id, const juce::String& parameterName, const juce::StringArray& items, int defaultIndex,
                     const juce::AudioParameterChoiceAttributes& attributes)
        : AudioParameterChoice (id, parameterName, items, defaultIndex, attributes)
    {
        range = juce::NormalisableRange<float> (
            itemRange().start,
            itemRange().end,
            [this] (float, float, float v) {
                return std::isnan (v) ? currentIndex() : itemRange().convertFrom0to1 (v);
            },
            [this] (float, float, float v) {
                return itemRange().convertTo0to1 (v);
            },
            [this] (float, float, float v) {
                return std::isnan (v) ? currentIndex() : itemRange().snapToLegalValue (v);
            });
        range.interval = itemRange().interval;
    }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

private:
    const juce::NormalisableRange<float>& itemRange() const noexcept { return AudioParameterChoice::getNormalisableRange(); }
    float currentIndex() const noexcept { return (float) getIndex(); }

    juce::NormalisableRange<float> range;
};

// A float or a toggle stores a host's NaN as it comes, and the tree state would take it from
// there, converting it to an integer on its way (undefined), even before parameter handling could
// put the last good value back. These put it back themselves while the host's call is still
// setting it, on that thread: the framework tells of a change only once that call returns, so
// nobody hears of the NaN. A toggle also stores any other value as it comes, where the tree state
// clamps it: a host's +inf would bypass the processor while the host read back inf and the button
// showed nothing, so a value out of range ends at the range's end, as a float's does.
template <typename Parameter, typename Value>
class KeepsLastGoodValue : public Parameter
{
public:
    using Parameter::Parameter;

protected:
    void valueChanged (Value) override
    {
        const auto stored = normalised().getValue();

        if (std::isnan (stored))
            normalised().setValue (lastGood.load());
        else if (stored < 0.0f || stored > 1.0f)
            normalised().setValue (juce::jlimit (0.0f, 1.0f, stored));
        else
            lastGood.store (stored);
    }

private:
    // The framework's parameter classes make their overrides of these private.
    juce::AudioProcessorParameter& normalised() noexcept { return *this; }

    std::atomic<float> lastGood { normalised().getValue() };
};

using FloatParameter = KeepsLastGoodValue<juce::AudioParameterFloat, float>;
using ToggleParameter = KeepsLastGoodValue<juce::AudioParameterBool, bool>;
} // namespace

juce::Atomic<float>* PluginProcessor::valueMemberFor (const juce::String& id)
{
    const auto* row = ParameterTable::find (id);
    return row != nullptr ? &(this->*(row->value)) : nullptr;
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout()
{
    using ParameterTable::Bound;
    using ParameterTable::Kind;

    wrapperTypeName = juce::AudioProcessor::getWrapperTypeDescription (wrapperType);
    const bool aax = wrapperTypeName.equalsIgnoreCase ("AAX");
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& row : ParameterTable::rows())
    {
        if (row.aaxOnly && ! aax)
            continue;

        auto& member = this->*(row.value);

        if (row.kind == Kind::toggle)
        {
            parameterIds.add (row.id);
            layout.add (std::make_unique<ToggleParameter> (juce::ParameterID (row.id, 1), juce::translate (row.name),
                                                           member.get() != 0.0f));
        }
        else if (row.kind == Kind::choice)
        {
            parameterIds.add (row.id);
            layout.add (std::make_unique<ChoiceParameter> (
                juce::ParameterID (row.id, 1), row.name, *row.choices, (int) member.get(),
                juce::AudioParameterChoiceAttributes().withStringFromValueFunction (row.text)));
        }
        else if (row.bound == Bound::clockRate)
            addToTree (
                layout, row.id, row.name, member, row.minimum, row.maximum, row.step, row.skew,
                [this] (float v, int n) {
                    return clockRateToString (v, n);
                },
                [this] (const juce::String& t) {
                    return stringToClockRate (t);
                });
        else if (row.bound == Bound::mixType)
            addToTree (layout, row.id, row.name, member, row.minimum, row.maximum, row.step, row.skew,
                       [this] (float v, int) {
                           return ParameterText::itemText (mixTypeNames, v);
                       });
        else
            addToTree (layout, row.id, row.name, member, row.minimum, row.maximum, row.step, row.skew, row.text, row.reading);
    }

    return layout;
}

void PluginProcessor::addToTree (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                                 const juce::String& id,
                                 const juce::String& name,
                                 juce::Atomic<float>& valueMember,
                                 float minimum,
                                 float maximum,
                                 float step,
                                 float skew,
                                 TextFunction valueToText,
                                 ReadingFunction textToValue)
{
    parameterIds.add (id);

    const auto category = id == pAAXgrParam ? juce::AudioProcessorParameter::compressorLimiterGainReductionMeter
                                            : juce::AudioProcessorParameter::genericParameter;

    auto attributes = juce::AudioParameterFloatAttributes()
                          .withCategory (category)
                          .withStringFromValueFunction (valueToText != nullptr ? std::move (valueToText) : ParameterText::plain())
                          .withValueFromStringFunction (textToValue != nullptr ? std::move (textToValue) : ParameterText::numberReading);

    layout.add (std::make_unique<FloatParameter> (juce::ParameterID (id, 1),
                                                  juce::translate (name),
                                                  juce::NormalisableRange<float> (minimum, maximum, step, skew),
                                                  valueMember.get(),
                                                  attributes));
}

juce::String PluginProcessor::timeSignBoxToString (float value, int)
{
    return ParameterText::itemText (Globals::TimeSigns, value);
}

juce::String PluginProcessor::duckingPosToString (float value, int)
{
    return ParameterText::itemText (Globals::DuckingPos, value);
}

juce::String PluginProcessor::clockRateToString (float value, int) const
{
    const auto unit = clockRateUnit.load (std::memory_order_relaxed);
    const bool shift = juce::ModifierKeys::currentModifiers.isShiftDown();

    auto bpmText = [value] {
        return juce::String (value, 1) + " bpm";
    };
    auto msText = [value] {
        return juce::String ((float) std::round (60000.0f / value)) + " ms";
    };

    if (unit == 1)
        return shift ? bpmText() : msText();

    if (unit == 0)
        return shift ? msText() : bpmText();

    return "No Unit";
}

float PluginProcessor::stringToClockRate (const juce::String& text) const
{
    const auto x = ParameterText::numberReading (text);
    return clockRateUnit.load (std::memory_order_relaxed) == 1 ? 60000.0f / x : x;
}

//==============================================================================
bool PluginProcessor::getParam (juce::String id)
{
    const auto* row = ParameterTable::findEnableable (id);
    return row == nullptr || enableFlags[row->enableFlag].load (std::memory_order_relaxed) != 0;
}

void PluginProcessor::setParam (juce::String id, int isEnabled)
{
    if (const auto* row = ParameterTable::findEnableable (id))
    {
        enableFlags[row->enableFlag].store (isEnabled, std::memory_order_relaxed);
        parameterChanged (row->id, (this->*(row->value)).get());
    }
}
