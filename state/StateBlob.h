#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace StateBlob
{
/** Limits of the XML a state blob may hold. A state is two levels deep with two attributes
    on each of some seventy elements; anything past these limits was made by a broken or
    hostile writer, and would cost the framework's recursive reader its stack or make writing
    the state back quadratic in its size. */
constexpr int maxDepth = 32;
constexpr int maxElements = 10000;
constexpr int maxAttributesPerElement = 256;

/** The XML of a blob written by juce::AudioProcessor::copyXmlToBinary, read as
    juce::AudioProcessor::getXmlFromBinary reads it, or nothing. Also nothing for a text that is
    not valid UTF-8, one past the
    limits above, one with a document type declaration (its entities may expand without bound)
    or with a processing instruction inside an element (the framework's reader can loop for ever
    on one), or one with an element that names an attribute twice: such a tree would use the first value
    and write only the last. */
std::unique_ptr<juce::XmlElement> readXml (const void* data, int sizeInBytes);

/** Whether the text (read up to the given length or a zero byte) is UTF-8 that the framework's
    strings handle safely: valid, and without overlong forms. */
bool isWellFormedUtf8 (const char* text, int length);

/** Whether the framework's XML reader may be handed this text (read up to the given length or
    a zero byte): valid UTF-8, within the limits above, with no document type declaration and
    no processing instruction inside an element. Other product files in XML go through it too. */
bool isReadableXml (const char* text, int length);

/** Prepares the "value" of every child of a state read from a blob for the readers of numbers
    that parameters and EXTRA entries go through: a text that the framework's number readers
    cannot read without overflowing becomes the number it stands for, clamped, as a text they
    read safely; and the value of a child that carries a parameter's id (of any type: the
    framework connects them all) and reads as NaN, which no range clamps, is removed so that the
    parameter takes its default. Every other value is left exactly as it is. */
void makeValuesReadable (juce::ValueTree& state, const juce::StringArray& parameterIds);

/** The text that stands for the same number as the given one for the framework's readers of
    numbers, without overflowing inside them; the text itself when it does not. */
juce::String readableNumberText (const juce::String& text);
} // namespace StateBlob
