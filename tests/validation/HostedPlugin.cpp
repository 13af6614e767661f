#include <gtest/gtest.h>

#include "HostedPlugin.h"

#include <X11/Xlib.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wzero-as-null-pointer-constant", "-Wunused-parameter")
#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/common/memorystream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <atomic>
#include <cmath>
#include <memory>

namespace validation
{
namespace
{
struct Formats
{
    Formats()
    {
        manager.addFormat (new juce::VST3PluginFormat());

        auto lv2 = std::make_unique<juce::LV2PluginFormat>();
        // Loads the bundle from the build tree; the plug-in is then known by its URI.
        lv2->searchPathsForPlugins (juce::FileSearchPath (juce::File (QUILLMOOR_LV2_BUNDLE).getParentDirectory().getFullPathName()),
                                    false, false);
        manager.addFormat (lv2.release());
    }

    juce::AudioPluginFormat* find (const juce::String& name)
    {
        for (auto* format : manager.getFormats())
            if (format->getName() == name)
                return format;

        return nullptr;
    }

    juce::AudioPluginFormatManager manager;
};

Formats& formats()
{
    static Formats instance;
    return instance;
}

// The largest area that a window at the bottom of window's tree shows of itself, in root
// coordinates, as far as the windows that hold it let it: the plug-in's window, where the host
// holds it in windows of its own. origin is window's position, shown what its ancestors show of it.
juce::Rectangle<int> largestShownLeaf (Display* display, Window window, juce::Point<int> origin, juce::Rectangle<int> shown)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return {};

    juce::Rectangle<int> largest = count == 0 ? shown : juce::Rectangle<int>();

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes child {};
        if (XGetWindowAttributes (display, children[i], &child) == 0 || child.map_state != IsViewable)
            continue;

        const auto childOrigin = origin + juce::Point<int> (child.x, child.y);
        const auto leaf = largestShownLeaf (display, children[i], childOrigin,
                                            shown.getIntersection ({ childOrigin.x, childOrigin.y, child.width, child.height }));

        if (leaf.getWidth() * leaf.getHeight() > largest.getWidth() * largest.getHeight())
            largest = leaf;
    }

    if (children != nullptr)
        XFree (children);

    return largest;
}

juce::Rectangle<int> largestShownLeaf (Display* display, Window window)
{
    XWindowAttributes attributes {};
    int x = 0, y = 0;
    Window child = 0;

    if (XGetWindowAttributes (display, window, &attributes) == 0
        || XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child) == 0)
        return {};

    return largestShownLeaf (display, window, { x, y }, { x, y, attributes.width, attributes.height });
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (Format format, double sampleRate, int blockSize, juce::String& error)
{
    const auto isVst3 = format == Format::vst3;
    auto* pluginFormat = formats().find (isVst3 ? "VST3" : "LV2");

    if (pluginFormat == nullptr)
    {
        error = "hosting of this format is not compiled in";
        return nullptr;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    // The build hands over the VST3's binary folder inside the bundle; the host wants the bundle.
    const auto vst3Bundle = juce::File (QUILLMOOR_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
    pluginFormat->findAllTypesForFile (found, isVst3 ? vst3Bundle.getFullPathName() : juce::String (QUILLMOOR_LV2_URI));

    if (found.isEmpty())
    {
        error = "the plug-in was not found in the build tree";
        return nullptr;
    }

    return formats().manager.createPluginInstance (*found.getFirst(), sampleRate, blockSize, error);
}

juce::String hostedParameterId (juce::AudioProcessorParameter& parameter)
{
    if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter))
        return withId->getParameterID();

    return {};
}

bool isParameter (juce::AudioProcessorParameter& parameter, const juce::String& id)
{
    const auto hosted = hostedParameterId (parameter);

    // VST3 numbers each parameter by the hash of its ID (top bit cleared); LV2 names it by a
    // URI that ends in the ID.
    const auto vst3Number = juce::String (static_cast<juce::uint32> (id.hashCode()) & 0x7fffffffu);
    return hosted == id || hosted == vst3Number || hosted.endsWith (":" + id) || hosted.endsWith ("#" + id)
        || hosted.endsWith ("/" + id);
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& id)
{
    for (auto* parameter : plugin.getParameters())
        if (isParameter (*parameter, id))
            return parameter;

    return nullptr;
}

void setParameter (juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

bool setParameterNormalised (juce::AudioProcessor& plugin, const juce::String& id, float normalisedValue)
{
    auto* parameter = findParameter (plugin, id);

    if (parameter == nullptr)
        return false;

    setParameter (*parameter, normalisedValue);
    return true;
}

bool isPluginParameter (juce::AudioProcessorParameter& parameter)
{
    return ! hostedParameterId (parameter).startsWith ("sym:");
}

void setBypass (juce::AudioProcessor& plugin, bool bypassed)
{
    // LV2 hosts bypass through the "enabled" port, which overrides the plug-in's own parameter.
    for (auto* parameter : plugin.getParameters())
    {
        if (hostedParameterId (*parameter) == "sym:enabled")
        {
            setParameter (*parameter, bypassed ? 0.0f : 1.0f);
            return;
        }
    }

    setParameterNormalised (plugin, "ov_k480_bypass_btn", bypassed ? 1.0f : 0.0f);
}

bool setPlain (juce::AudioProcessor& plugin, const juce::String& id, float plain, float minimum, float maximum)
{
    return setParameterNormalised (plugin, id, (plain - minimum) / (maximum - minimum));
}

juce::MemoryBlock vst3ComponentState (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock bytes;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
            bytes.fromBase64Encoding (component->getAllSubText());
    return bytes;
}

bool setVst3ComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& componentState)
{
    struct ComponentOf : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } found;
    plugin.getExtensions (found);

    if (found.component == nullptr)
        return false;

    // The hosting's own stream over the bytes, which it reads without owning them.
    auto stream = Steinberg::owned (new Steinberg::MemoryStream (const_cast<void*> (componentState.getData()), (Steinberg::TSize) componentState.getSize()));
    found.component->setState (stream);
    return true;
}

void applyBusySetting (juce::AudioProcessor& plugin)
{
    setPlain (plugin, "ov_k480_os_btn", 1.0f, 0.0f, 1.0f);
    setPlain (plugin, "ov_k480_k482pptype_sldr", 1.0f, 0.0f, 2.0f);  // "L+R"
    setPlain (plugin, "ov_k480_duckingpos_box", 2.0f, 0.0f, 3.0f);   // "D+R"
    setPlain (plugin, "ov_k480_duckingmode_sldr", 1.0f, 0.0f, 3.0f); // "DUCK"
    setPlain (plugin, "ov_k480_duckingthrshld_sldr", -30.0f, -50.0f, 0.0f);
    setPlain (plugin, "ov_k480_k482bbdnoise_btn", 1.0f, 0.0f, 1.0f);
    setPlain (plugin, "ov_k480_k482bbdnoise_sldr", -20.0f, -50.0f, -10.0f);
}

void randomiseAllParameters (juce::AudioProcessor& plugin, std::mt19937& random)
{
    std::uniform_real_distribution<float> value (0.0f, 1.0f);

    for (auto* parameter : plugin.getParameters())
        parameter->setValueNotifyingHost (value (random));
}

void fillNoise (juce::AudioBuffer<float>& buffer, std::mt19937& random, float level)
{
    std::uniform_real_distribution<float> noise (-level, level);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, noise (random));
}

juce::String findBadSample (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto x = buffer.getSample (ch, i);
            const auto kind = std::fpclassify (x);

            if (kind == FP_NAN || kind == FP_INFINITE || kind == FP_SUBNORMAL)
                return "channel " + juce::String (ch) + " sample " + juce::String (i) + " is " + juce::String (x);
        }
    }

    return {};
}

void process (juce::AudioProcessor& plugin, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
}

juce::String lv2Description()
{
    return juce::File (juce::String (QUILLMOOR_LV2_BUNDLE) + "/dsp.ttl").loadFileAsString();
}

juce::String lv2ParameterBlock (const juce::String& description, const juce::String& parameterId)
{
    const auto start = description.indexOf ("plug:" + parameterId + "\n");
    if (start < 0)
        return {};

    const auto end = description.indexOf (start, "\n\n");
    return description.substring (start, end < 0 ? description.length() : end);
}

juce::Rectangle<int> showEditor (juce::DocumentWindow& window, juce::AudioProcessorEditor& editor, juce::Point<int> size)
{
    window.setContentNonOwned (&editor, true);
    window.setVisible (true);

    // A connection of its own, as a person's screen would be: it reads nothing of the host's.
    const std::unique_ptr<Display, decltype (&XCloseDisplay)> display (XOpenDisplay (nullptr), &XCloseDisplay);
    juce::Rectangle<int> shown;

    if (display == nullptr || window.getPeer() == nullptr)
        return shown;

    const auto hostWindow = (Window) window.getPeer()->getNativeHandle();

    // Bounded by the clock, and generously: a busy machine shows it late, and only a fault never.
    const auto end = juce::Time::getMillisecondCounterHiRes() + 15000.0;

    while (shown.getWidth() * shown.getHeight() < size.x * size.y && juce::Time::getMillisecondCounterHiRes() < end)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        shown = largestShownLeaf (display.get(), hostWindow);
    }

    return shown;
}

void closeEditor (juce::AudioProcessor& plugin, juce::DocumentWindow& window, std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    // Out of the window first: the embedding then has no window to be resized in, and whatever
    // was queued for it can run harmlessly while it still exists.
    window.clearContentComponent();

    // Calls queue in order: once a call queued now has run, every call queued before it has run
    // too. Twice, for any queued by window events read in the same turn of the loop as the first.
    for (int round = 0; round < 2; ++round)
    {
        auto ran = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([ran] { *ran = true; });

        for (int waitedMs = 0; ! ran->load() && waitedMs < 10000; ++waitedMs)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    plugin.editorBeingDeleted (editor.get());
    editor.reset();
}

std::unique_ptr<juce::AudioPluginInstance> HostedPluginTest::load (double sampleRate, int blockSize)
{
    juce::String error;
    auto plugin = loadPlugin (GetParam(), sampleRate, blockSize, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}
} // namespace validation
