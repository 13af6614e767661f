/*
 * Checks how the processor saves and restores its state and answers a host. It covers the binary
 * blob layout and a full round trip between two processors. It also covers rejection of corrupt or
 * foreign blobs with no side effect, including on the undo history. Further tests cover the
 * case-insensitive extra entries kept as children of the parameter tree, the supported bus
 * layouts, fixed host answers, and what prepareToPlay reapplies. The helpers turn a processor or
 * an XML text into a blob, so tests can compare whole states byte for byte.
 */
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/ProcessorSupport.h"

#include <limits>

namespace
{
juce::MemoryBlock stateOf (PluginProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

using testsupport::setPlain;

// The parse result is dereferenced unchecked, so the text must be well-formed XML. The framework's
// own writer builds the blob, and the processor's blobs are expected to match it exactly.
juce::MemoryBlock blobFromText (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

class State : public ::testing::Test
{
protected:
    PluginProcessor processor;
};
} // namespace

// Expected layout: a 4-byte little-endian magic value, a 4-byte length, the XML text and one zero
// byte. A length of L therefore gives a blob of L + 9 bytes.
TEST_F (State, BlobLayout)
{
    const auto blob = stateOf (processor);
    // More than 9 bytes guarantees at least one byte of XML between header and terminator.
    ASSERT_GT (blob.getSize(), 9u);

    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    // Reads exactly the stored length from offset 8, leaving out the trailing zero.
    const auto xml = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int) blob.getSize() - 9);
    EXPECT_TRUE (xml.startsWith ("<?xml")) << xml;
    EXPECT_FALSE (xml.containsChar ('\n'));

    auto parsed = juce::parseXML (xml);
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getTagName(), "K480");
    EXPECT_EQ (parsed->getNumChildElements(), 59 + 3); // the Default preset added three EXTRA entries
}

TEST_F (State, RoundTripKeepsValuesAndBytes)
{
    setPlain (processor, "ov_k480_k482regen_sldr", 2.5f);
    setPlain (processor, "ov_k480_k485damping_sldr", 1234);
    setPlain (processor, "ov_k480_bypass_btn", 1);
    processor.setEXTRAState ("Folder/Mine", Globals::pPresetName, Globals::pEXTRATree);
    const auto saved = stateOf (processor);

    // The receiving processor starts out different: another regen value, a red-dot entry the saved
    // state lacks, and an undo step. Loading must replace all three.
    PluginProcessor other;
    setPlain (other, "ov_k480_k482regen_sldr", 7);
    other.undoManager.beginNewTransaction();
    other.setEXTRAState (1, Globals::pRedDotState, Globals::pEXTRATree);
    ASSERT_TRUE (other.undoManager.canUndo());

    other.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_FLOAT_EQ (other.apvts.getRawParameterValue ("ov_k480_k482regen_sldr")->load(), 2.5f);
    EXPECT_FLOAT_EQ (other.apvts.getRawParameterValue ("ov_k480_k485damping_sldr")->load(), 1234);
    EXPECT_FLOAT_EQ (other.k482RegenValue.get(), 2.5f); // reached the parameter handler
    EXPECT_TRUE (other.getBypassParameter()->getValue() > 0.5f);
    EXPECT_EQ (other.getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString(), "Folder/Mine");
    // The red-dot entry existed only on other, so after loading it reads as the missing-entry
    // sentinel. This shows the whole tree was replaced, not merged.
    EXPECT_EQ (other.getEXTRAState (Globals::pRedDotState, Globals::pEXTRATree).toString(), "Invalid Tree!!");
    EXPECT_FALSE (other.undoManager.canUndo());
    // Saving again must reproduce the loaded bytes exactly, so nothing is added or reordered on
    // the way through.
    EXPECT_EQ (stateOf (other), saved);
}

// A host's NaN never stands in a parameter, not even before parameter handling hears of it: the
// tree state, which another thread may copy at any moment, would take it from there and convert
// it on its way (undefined), and a written state would carry it.
TEST_F (State, AHostsNaNNeverReachesTheStateEvenBeforeParameterHandlingHearsOfIt)
{
    const struct
    {
        const char* id;
        float value;
        const char* written;
    } cases[] = { { "ov_k480_k482regen_sldr", 2.5f, "2.5" }, { "ov_k480_bypass_btn", 1.0f, "1.0" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        setPlain (processor, c.id, c.value);

        auto* parameter = processor.apvts.getParameter (c.id);
        // With the processor unsubscribed, its parameter handling never sees the NaN. The check
        // thus covers the window before handling runs. The listener is restored before the next
        // case.
        processor.apvts.removeParameterListener (c.id, &processor);
        // setValue is called through the base-class reference, as a host reaches it, rather than
        // through the notifying setter.
        static_cast<juce::AudioProcessorParameter&> (*parameter).setValue (std::numeric_limits<float>::quiet_NaN());
        parameter->sendValueChangedMessageToListeners (std::numeric_limits<float>::quiet_NaN());
        const auto blob = stateOf (processor);
        processor.apvts.addParameterListener (c.id, &processor);

        // The stored value still holds the earlier value, and the blob writes it as text. The
        // bypass button's 1.0 is written "1.0".
        EXPECT_EQ (processor.apvts.getRawParameterValue (c.id)->load(), c.value);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        ASSERT_NE (xml, nullptr);
        const auto* stored = xml->getChildByAttribute ("id", c.id);
        ASSERT_NE (stored, nullptr);
        EXPECT_EQ (stored->getStringAttribute ("value"), c.written);
    }
}

TEST_F (State, LowerCaseRootIsAcceptedAndWrittenBackRightOtherRootsAreNot)
{
    auto xml = processor.apvts.copyState().createXml();
    for (auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") == "ov_k480_k482regen_sldr")
            child->setAttribute ("value", 4.0);

    xml->setTagName ("OTHER");
    auto foreign = blobFromText (xml->toString());
    processor.setStateInformation (foreign.getData(), (int) foreign.getSize());
    // 0.31 is the fresh processor's value, so the blob with the OTHER root was ignored entirely.
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("ov_k480_k482regen_sldr")->load(), 0.31f);

    xml->setTagName ("k480");
    auto lower = blobFromText (xml->toString());
    processor.setStateInformation (lower.getData(), (int) lower.getSize());
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("ov_k480_k482regen_sldr")->load(), 4.0f);

    // Written back under the right root, and otherwise as given.
    xml->setTagName ("K480");
    // Loading the lower-case root and saving again gives the same bytes as the upper-case text.
    // Only the root tag is corrected.
    EXPECT_EQ (stateOf (processor), blobFromText (xml->toString()));
}

TEST_F (State, CorruptBlobsChangeNothing)
{
    setPlain (processor, "ov_k480_k482regen_sldr", 3);
    // The open transaction gives the undo manager a step. Each rejected blob must leave it in
    // place, unlike a successful load.
    processor.undoManager.beginNewTransaction();
    processor.setEXTRAState ("x", Globals::pVersion, Globals::pEXTRATree);
    const auto before = stateOf (processor);

    auto other = std::make_unique<PluginProcessor>();
    setPlain (*other, "ov_k480_k482regen_sldr", 9);
    const auto good = stateOf (*other);
    // Only good's bytes are needed; the processor that made them is destroyed before the cases
    // run.
    other.reset();

    // Overwrites the first two 32-bit words of a copy. swapIfBigEndian keeps them little-endian on
    // any host.
    auto withHeader = [&] (juce::uint32 magic, juce::uint32 length, const juce::MemoryBlock& from) {
        juce::MemoryBlock b (from);
        auto* bytes = static_cast<juce::uint32*> (b.getData());
        bytes[0] = juce::ByteOrder::swapIfBigEndian (magic);
        bytes[1] = juce::ByteOrder::swapIfBigEndian (length);
        return b;
    };

    const juce::MemoryBlock cases[] = {
        juce::MemoryBlock(),
        juce::MemoryBlock (good.getData(), 8),                            // header only
        withHeader (0x12345678, (juce::uint32) good.getSize() - 9, good), // bad magic
        withHeader (0x21324356, 0, good),                                 // zero length
        withHeader (0x21324356, 0xffffffffu, good),                       // length beyond any size
        blobFromText ("<notK480/>"),
        [] {
            juce::MemoryBlock b;
            b.append ("VC2!", 4);
            juce::uint32 n = 5;
            b.append (&n, 4);
            b.append ("<K48\0", 5);
            return b;
        }(),
    };

    for (const auto& blob : cases)
    {
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (stateOf (processor), before);
        EXPECT_TRUE (processor.undoManager.canUndo());
    }

    // A stored length beyond the bytes present is read up to their end.
    auto longer = withHeader (0x21324356, (juce::uint32) good.getSize() + 1000, good);
    processor.setStateInformation (longer.getData(), (int) longer.getSize());
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("ov_k480_k482regen_sldr")->load(), 9.0f);
}

TEST_F (State, ExtraEntries)
{
    const auto extra = Globals::pEXTRATree;

    // An unknown id, or a known id asked under a different tree type, reads as the sentinel string
    // rather than failing.
    EXPECT_EQ (processor.getEXTRAState ("ov_k480_never", extra).toString(), "Invalid Tree!!");
    EXPECT_EQ (processor.getEXTRAState (Globals::pPresetName, extra).toString(), "Default");
    EXPECT_EQ (processor.getEXTRAState (Globals::pPresetName, "extra").toString(), "Invalid Tree!!");

    // Keys compare ignoring case; the stored id keeps its case.
    processor.setEXTRAState ("2.5.2", Globals::pVersion, extra);
    // The upper-cased key finds the existing child and overwrites its value. No second child is
    // added, and the stored id keeps its original case.
    processor.setEXTRAState ("9.9.9", Globals::pVersion.toUpperCase(), extra);
    int versions = 0;
    for (const auto& child : processor.apvts.state)
        if (child.getProperty ("id").toString().equalsIgnoreCase (Globals::pVersion))
        {
            ++versions;
            EXPECT_EQ (child.getProperty ("id").toString(), Globals::pVersion);
        }
    EXPECT_EQ (versions, 1);
    EXPECT_EQ (processor.getEXTRAState ("OV_K480_VERSION", extra).toString(), "9.9.9");

    // Duplicates: both are written, the first answers.
    juce::ValueTree dup { juce::Identifier (extra) };
    dup.setProperty ("id", "ov_k480_dup", nullptr);
    dup.setProperty ("value", 1, nullptr);
    // The first child is a copy holding value 1. dup itself becomes the second child once its
    // value is changed to 2.
    processor.apvts.state.appendChild (dup.createCopy(), nullptr);
    dup.setProperty ("value", 2, nullptr);
    processor.apvts.state.appendChild (dup, nullptr);
    // With duplicates, reading returns the first match. Writing sets every match, so both end at
    // 5.
    EXPECT_EQ ((int) processor.getEXTRAState ("ov_k480_dup", extra), 1);
    processor.setEXTRAState (5, "ov_k480_dup", extra);
    int fives = 0;
    for (const auto& child : processor.apvts.state)
        if (child.getProperty ("id").toString() == "ov_k480_dup")
            fives += (int) child.getProperty ("value") == 5;
    EXPECT_EQ (fives, 2);

    // A new key is appended last, id first, value second.
    processor.setEXTRAState (true, Globals::pIOMeterMode, extra);
    const auto last = processor.apvts.state.getChild (processor.apvts.state.getNumChildren() - 1);
    EXPECT_EQ (last.getPropertyName (0).toString(), "id");
    EXPECT_EQ (last.getPropertyName (1).toString(), "value");
    EXPECT_EQ (last.getProperty ("id").toString(), Globals::pIOMeterMode);
}

TEST (ExtraEntriesWithoutTree, MissingTreeReadsSentinel)
{
    // Under the AAX wrapper type the constructor adds no Default preset, so no extra entries
    // exist. The type is reset at once so later processors are built normally.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    PluginProcessor processor; // no Default preset, so no EXTRA child yet
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    EXPECT_EQ (processor.getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree).toString(), "Invalid Tree!!");
    // The sentinel is a string, and converted to double it reads 0.0.
    EXPECT_EQ ((double) processor.getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree), 0.0);
}

TEST (BusLayouts, MonoAndStereoOnlyWithMatchingInput)
{
    PluginProcessor processor;
    using Set = juce::AudioChannelSet;

    auto layout = [] (Set in, Set out) {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };

    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::create5point1(), Set::create5point1())));
    // Only matching mono-to-mono or stereo-to-stereo is accepted. A disabled or missing input bus
    // is refused, as is any mismatch or wider set.
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::disabled(), Set::stereo())));

    juce::AudioProcessor::BusesLayout noInput;
    noInput.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.isBusesLayoutSupported (noInput));

    EXPECT_TRUE (processor.setBusesLayout (layout (Set::mono(), Set::mono())));
    processor.prepareToPlay (48000, 256);
    EXPECT_EQ (processor.processSpec.numChannels, 1u);
    EXPECT_EQ (processor.processSpec.sampleRate, 48000);

    // Zero, infinite or NaN rates and a zero block size are all ignored. The spec keeps the 48000
    // Hz and 256 samples from the earlier call.
    processor.prepareToPlay (0, 256); // ignored
    processor.prepareToPlay (44100, 0);
    processor.prepareToPlay (std::numeric_limits<double>::infinity(), 256);
    processor.prepareToPlay (std::numeric_limits<double>::quiet_NaN(), 256);
    EXPECT_EQ (processor.processSpec.sampleRate, 48000);
    EXPECT_EQ (processor.processSpec.maximumBlockSize, 256u);
}

TEST (HostAnswers, FixedAnswers)
{
    PluginProcessor processor;
    EXPECT_EQ (processor.getName(), "K480 Quillmoor");
    // Infinity tells the host the tail never ends.
    EXPECT_EQ (processor.getTailLengthSeconds(), std::numeric_limits<double>::infinity()); // repeats and plate ring on
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (3), "");
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (Preparation, ReappliesParametersButNotResetOrBypass)
{
    PluginProcessor processor;
    // Before preparation the fields hold their stated defaults. prepareToPlay then reapplies each
    // parameter's current value: 1000 and 20 here.
    EXPECT_FLOAT_EQ (processor.k482HpfValue.get(), 8000); // stated default until first applied
    EXPECT_FLOAT_EQ (processor.duckingRatioValue.get(), 40);
    // 0.25 is an unusual value, so it stays visible if prepare rewrites these two fields.
    processor.resetValue = 0.25f; // not a parameter value; shows whether prepare touched it
    processor.bypassValue = 0.25f;

    processor.prepareToPlay (44100, 512);

    EXPECT_FLOAT_EQ (processor.k482HpfValue.get(), 1000);
    EXPECT_FLOAT_EQ (processor.duckingRatioValue.get(), 20);
    EXPECT_FLOAT_EQ (processor.k486SatValue.get(), 0);
    EXPECT_FLOAT_EQ (processor.resetValue.get(), 0.25f);
    EXPECT_FLOAT_EQ (processor.bypassValue.get(), 0.25f);
}
