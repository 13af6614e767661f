/*
 * Tests StateBlob, which reads XML state framed the way the framework frames it. It refuses texts
 * that the framework's own reader would misread or never finish, and it turns number texts into
 * ones that reader handles. blobOf frames a text as the framework does, and reads passes the
 * result to readXml. The limits maxDepth, maxElements and maxAttributesPerElement are probed one
 * below the limit and at it. The last test runs such a blob through
 * PluginProcessor::setStateInformation and checks that the written state stays stable.
 */
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "state/StateBlob.h"

namespace
{
/** A blob around the text exactly as the framework frames it. */
juce::MemoryBlock blobOf (const std::string& text)
{
    juce::MemoryBlock blob;
    // The framing is a four-byte marker, then the text length plus one, then the text, then a
    // terminating null. swapIfBigEndian stores the length little-endian on any host.
    blob.append ("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.size() + 1);
    blob.append (&length, 4);
    blob.append (text.data(), text.size());
    blob.append ("", 1);
    return blob;
}

std::string repeated (const std::string& part, int times)
{
    std::string text;

    for (int i = 0; i < times; ++i)
        text += part;

    return text;
}

bool reads (const std::string& text)
{
    const auto blob = blobOf (text);
    return StateBlob::readXml (blob.getData(), (int) blob.getSize()) != nullptr;
}

const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
} // namespace

TEST (StateBlob, ReadsWhatTheFrameworkWritesAndWellFormedVariants)
{
    PluginProcessor processor;
    processor.setEXTRAState ("Pads & \"Keys\" <1>\n", Globals::pPresetName, Globals::pEXTRATree);
    juce::MemoryBlock written;
    processor.getStateInformation (written);
    EXPECT_NE (StateBlob::readXml (written.getData(), (int) written.getSize()), nullptr);

    // The root counts as one level and one element, so maxDepth - 1 nested a elements reach
    // exactly maxDepth levels and maxElements - 1 empty ones exactly maxElements elements. A
    // lower-case root name is accepted as well.
    const std::string accepted[] = {
        header + "<K480/>",
        "<k480><PARAM id='a' value='1'/></k480>",
        header + "<!-- note --> <K480 <!-- between --> a=\"1\"><!-- <b><b><b> --><EXTRA id=\"x\" value=\"&amp;&#10;&#x41;&LT;\"/></K480>",
        "<K480><![CDATA[</K480><b><b>]]><EXTRA id=\"\xc3\xa9t\xc3\xa9\" value=\"\xe2\x98\x85\"/></K480>",
        "<K480>" + repeated ("<a>", StateBlob::maxDepth - 1) + repeated ("</a>", StateBlob::maxDepth - 1) + "</K480>",
        "<K480>" + repeated ("<a/>", StateBlob::maxElements - 1) + "</K480>",
        "<K480/>" + repeated ("<a>", 100000), // text after the first element is never read
    };

    for (const auto& text : accepted)
        EXPECT_TRUE (reads (text)) << text.substr (0, 200);
}

TEST (StateBlob, RefusesTextsTheFrameworkReaderCannotSurviveOrReadsInconsistently)
{
    std::string manyAttributes = "<K480><EXTRA";

    // The loop runs for i = 0 up to maxAttributesPerElement inclusive, so the element gets one
    // attribute more than the limit.
    for (int i = 0; i <= StateBlob::maxAttributesPerElement; ++i)
        manyAttributes += " a" + std::to_string (i) + "=\"1\"";

    const std::string refused[] = {
        "<K480>" + repeated ("<a>", StateBlob::maxDepth) + repeated ("</a>", StateBlob::maxDepth) + "</K480>",
        "<K480>" + repeated ("<a x='/>'>", 100000), // far past the reader's stack, behind quotes that hide no tag
        "<K480>" + repeated ("<a/>", StateBlob::maxElements) + "</K480>",
        manyAttributes + "/></K480>",
        "<K480><PARAM id=\"a\" value=\"1\" value=\"2\"/></K480>", // used first, written last
        "<!DOCTYPE K480 [<!ENTITY e \"<a><a>\">]><K480>&e;</K480>",
        "<K480><?pi?>text</K480>", // the framework's reader never returns from this one
        "<K480><a x=\"&e;\"></a></K480>",
        "<K480><a x=\"&#1\"></a>;\"/></K480>", // a character code that the framework reads past its quote
        "<K480><a x=1 ><b></b></a></K480>",
        "<K480><a x='1'y='2'/><a\xc3\xa9/></K480>",
        "<K480 a=\"\xc3\"/>", // a broken sequence: the framework's strings would step past the end
        "<K480 a=\"\xff\xff\"/>",
        "<K480 a=\"\xc0\xbf\xe0\x80\xbf\"/>", // overlong forms: the framework's strings size them short and copy them long
    };

    for (const auto& text : refused)
        EXPECT_FALSE (reads (text)) << text.substr (0, 200);

    // The framework's own header rules still apply.
    auto blob = blobOf ("<K480/>");
    // A size of 8 covers only the marker and the length, with no text.
    EXPECT_EQ (StateBlob::readXml (blob.getData(), 8), nullptr);
    auto* bytes = static_cast<char*> (blob.getData());
    // Byte 5 is the second byte of the little-endian length. "<K480/>" has 7 characters, so the
    // stored 8 becomes 8 + 256 = 264, against a blob of 16 bytes.
    bytes[5] = 1; // a stored length past the end: read up to the end
    EXPECT_NE (StateBlob::readXml (blob.getData(), (int) blob.getSize()), nullptr);
    bytes[0] = 'W';
    // Changing the first marker byte makes readXml refuse the blob.
    EXPECT_EQ (StateBlob::readXml (blob.getData(), (int) blob.getSize()), nullptr);
    EXPECT_EQ (StateBlob::readXml (nullptr, 100), nullptr);
}

TEST (StateBlob, NumberTextsBecomeSafeForTheFrameworkReadersAndOthersStay)
{
    // Ordinary numbers, and texts that are no number, stay as written, even with a long run of
    // zeros in the exponent. Exponents too large for the readers become inf, -inf or 0, and
    // integers from -2147483648 downward are raised to -2147483647.
    const char* cases[][2] = {
        { "0.5", "0.5" },
        { "1e30", "1e30" },
        { "-2147483647", "-2147483647" },
        { "Sub/Lead e1234567890", "Sub/Lead e1234567890" },
        { "1.5e0000000000003", "1.5e0000000000003" },
        { "0.079E9999821186066", "inf" },
        { " -7e+12345678901", "-inf" },
        { "3e-12345678901", "0" },
        { "0e12345678901", "0" },
        { "-2147483648", "-2147483647" },
        { "-6442450944", "-2147483647" },
        { "-9223372036854775808", "-2147483647" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (StateBlob::readableNumberText (c[0]), juce::String (c[1])) << c[0];
}

TEST (StateBlob, ProcessorTakesReadableValuesAndDefaultsForNaN)
{
    PluginProcessor processor;
    // The blob holds nan and out-of-range values in PARAM entries, a nan in an element of another
    // tag, and the smallest int in an EXTRA entry. The preset name is text, so its nan must stay
    // as it is.
    const auto blob = blobOf ("<K480><PARAM id=\"ov_k480_k482regen_sldr\" value=\"nan\"/>"
                              "<PARAM id=\"ov_k480_k482lpf_sldr\" value=\"1e99999999999\"/>"
                              "<PARAM id=\"ov_k480_k485hpf_sldr\" value=\"-1e99999999999\"/>"
                              "<Other id=\"ov_k480_k482bbd_sldr\" value=\"nan\"/>"
                              "<EXTRA id=\"ov_k480_clockrateunit_btn\" value=\"-2147483648\"/>"
                              "<EXTRA id=\"ov_k480_presetname\" value=\"nan\"/></K480>");
    processor.setStateInformation (blob.getData(), (int) blob.getSize());

    auto plain = [&] (const char* id) {
        return processor.apvts.getRawParameterValue (id)->load();
    };
    auto* regen = processor.apvts.getParameter ("ov_k480_k482regen_sldr");
    EXPECT_FLOAT_EQ (plain ("ov_k480_k482regen_sldr"), regen->convertFrom0to1 (regen->getDefaultValue()));
    auto* bbd = processor.apvts.getParameter ("ov_k480_k482bbd_sldr");
    EXPECT_FLOAT_EQ (plain ("ov_k480_k482bbd_sldr"), bbd->convertFrom0to1 (bbd->getDefaultValue())) << "the framework connects children of any type";
    // The huge positive and negative values end at the parameter's range limits rather than
    // becoming infinite.
    EXPECT_FLOAT_EQ (plain ("ov_k480_k482lpf_sldr"), processor.apvts.getParameterRange ("ov_k480_k482lpf_sldr").end);
    EXPECT_FLOAT_EQ (plain ("ov_k480_k485hpf_sldr"), processor.apvts.getParameterRange ("ov_k480_k485hpf_sldr").start);
    EXPECT_EQ (processor.getEXTRAState (Globals::pClockRateUnitBtn, Globals::pEXTRATree).toString(), "-2147483647");
    EXPECT_EQ (processor.getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString(), "nan");

    juce::MemoryBlock written, again;
    processor.getStateInformation (written);
    processor.setStateInformation (written.getData(), (int) written.getSize());
    processor.getStateInformation (again);
    // Writing, reading and writing again gives the same bytes, so the cleaned values survive a
    // round trip unchanged.
    EXPECT_EQ (written, again);
}
