#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "controls/MComboBox.h"
#include "processor/PluginProcessor.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace
{
using controltest::mouseEventOn;
using controltest::runMessageLoop;

struct CountingListener : MComboBox::Listener
{
    void comboBoxChanged (MComboBox*) override { ++calls; }
    int calls = 0;
};

void fillTimeSigns (MComboBox& box)
{
    for (int i = 0; i < Globals::TimeSigns.size(); ++i)
        box.addItem (Globals::TimeSigns[i], i + 1);

    box.setBounds (0, 0, 100, 160);
}

int choiceIndex (PluginProcessor& processor, const juce::String& id)
{
    return dynamic_cast<juce::AudioParameterChoice&> (*processor.apvts.getParameter (id)).getIndex();
}
} // namespace

TEST (MComboBox, RowsListAndInsertion)
{
    MComboBox box;
    EXPECT_EQ (box.header.getButtonText(), "1");
    EXPECT_EQ (box.selectedIndex, -1);

    fillTimeSigns (box);
    EXPECT_EQ (box.items[6]->getButtonText(), "1/64"); // 1-based numbers past the end append
    EXPECT_EQ (box.header.getBounds(), juce::Rectangle<int> (0, 0, 100, 20));
    EXPECT_EQ (box.items[0]->getBounds(), juce::Rectangle<int> (0, 20, 100, 20));
    EXPECT_EQ (box.items[6]->getBounds(), juce::Rectangle<int> (0, 140, 100, 20));
    EXPECT_FALSE (box.isOpen());

    // Closed rows let clicks through to what lies below; the header takes them.
    juce::Component panel;
    panel.setBounds (0, 0, 200, 200);
    panel.setVisible (true);
    panel.addAndMakeVisible (box);
    EXPECT_EQ (panel.getComponentAt (50, 100), &panel);
    EXPECT_EQ (panel.getComponentAt (50, 10), &box.header);

    box.header.triggerClick();
    runMessageLoop();
    EXPECT_TRUE (box.isOpen());
    EXPECT_EQ (box.headerClicked, 1);
    EXPECT_EQ (panel.getComponentAt (50, 100), box.items[4]);

    // A mouse-down on the drop-down's own buttons leaves the decision to their clicks; one
    // anywhere else closes the list.
    box.mouseDown (mouseEventOn (*box.items[2]));
    EXPECT_TRUE (box.isOpen());
    box.mouseDown (mouseEventOn (panel));
    EXPECT_FALSE (box.isOpen());

    box.header.triggerClick();
    runMessageLoop();
    ASSERT_TRUE (box.isOpen());
    box.header.triggerClick();
    runMessageLoop();
    EXPECT_FALSE (box.isOpen());
    EXPECT_EQ (box.headerClicked, 1);

    box.header.triggerClick();
    runMessageLoop();
    box.addItem ("first", 0); // a smaller index inserts, and adding closes the list
    EXPECT_EQ (box.items[0]->getButtonText(), "first");
    EXPECT_EQ (box.items[1]->getButtonText(), "1/1");
    EXPECT_FALSE (box.isOpen());
}

TEST (MComboBox, ChoosingAnItemUpdatesHeaderIndexAndParameter)
{
    PluginProcessor processor;
    const auto& id = PluginProcessor::pK482_timeSignBox;

    MComboBox box;
    fillTimeSigns (box);
    CountingListener listener;
    int onChangeCalls = 0;
    box.addListener (&listener);
    box.addListener (&listener);
    box.onChange = [&] {
        ++onChangeCalls;
    };

    // The parameter's default ("1/4") shows as soon as the attachment exists.
    auto attachment = std::make_unique<MComboBoxAttachment> (processor.apvts, id, box);
    ASSERT_NE (attachment->attachment, nullptr);
    EXPECT_EQ (box.selectedIndex, 2);
    EXPECT_EQ (box.header.getButtonText(), "1/4");
    EXPECT_EQ (listener.calls, 1); // told at once, registered once
    EXPECT_EQ (onChangeCalls, 1);
    runMessageLoop();
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (choiceIndex (processor, id), 2);
    EXPECT_TRUE (box.items[2]->getToggleState());

    // A user's choice: one notification, however the radio group reports it.
    box.items[1]->setColour (juce::TextButton::textColourOnId, juce::Colours::red);
    box.header.triggerClick();
    runMessageLoop();
    listener.calls = onChangeCalls = 0;
    box.items[5]->triggerClick();
    runMessageLoop();
    EXPECT_EQ (box.selectedIndex, 5);
    EXPECT_EQ (box.header.getButtonText(), "1/32");
    EXPECT_EQ (choiceIndex (processor, id), 5);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (onChangeCalls, 1);
    EXPECT_FALSE (box.isOpen());
    EXPECT_EQ (box.header.findColour (juce::TextButton::buttonColourId), juce::Colour (0x00000000));
    EXPECT_EQ (box.header.findColour (juce::TextButton::textColourOffId), juce::Colours::yellow);

    // The header takes a recoloured item's colours.
    listener.calls = 0;
    box.items[1]->triggerClick();
    runMessageLoop();
    EXPECT_EQ (box.header.findColour (juce::TextButton::textColourOnId), juce::Colours::red);
    EXPECT_EQ (listener.calls, 1);

    // Choosing the chosen item notifies again and changes nothing.
    listener.calls = 0;
    box.items[1]->triggerClick();
    runMessageLoop();
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (choiceIndex (processor, id), 1);

    // A parameter change to the shown index does nothing at all.
    auto* parameter = processor.apvts.getParameter (id);
    listener.calls = 0;
    parameter->setValueNotifyingHost (parameter->getValue());
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (1.0f) + 0.01f);
    runMessageLoop();
    EXPECT_EQ (listener.calls, 0);
    EXPECT_EQ (box.selectedIndex, 1);

    // Another index shows, and the listeners hear of it, at once.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (6.0f));
    EXPECT_EQ (box.header.getButtonText(), "1/64");
    EXPECT_TRUE (box.items[6]->getToggleState());
    EXPECT_FALSE (box.items[1]->getToggleState());
    EXPECT_EQ (listener.calls, 1);
    runMessageLoop();
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (choiceIndex (processor, id), 6);

    // Destroyed before the drop-down: later choices change no parameter.
    attachment.reset();
    box.items[0]->triggerClick();
    runMessageLoop();
    EXPECT_EQ (choiceIndex (processor, id), 6);
    box.removeListener (&listener);
}

// A selection made in code is reported as asked (now, later or not at all), ticks its item and
// shows its colours, and leaves the list open or closed as it was.
TEST (MComboBox, SelectionInCodeNotifiesAsAsked)
{
    MComboBox box;
    fillTimeSigns (box);
    box.items[4]->setColour (juce::TextButton::textColourOnId, juce::Colours::red);
    CountingListener listener;
    box.addListener (&listener);

    box.setSelectedItemIndex (4, juce::dontSendNotification);
    EXPECT_EQ (box.selectedIndex, 4);
    EXPECT_EQ (box.header.getButtonText(), "1/16");
    EXPECT_EQ (box.header.findColour (juce::TextButton::textColourOnId), juce::Colours::red);
    EXPECT_TRUE (box.items[4]->getToggleState());
    runMessageLoop();
    EXPECT_EQ (listener.calls, 0);

    box.setSelectedItemIndex (2, juce::sendNotificationAsync);
    EXPECT_EQ (listener.calls, 0);
    runMessageLoop();
    EXPECT_EQ (listener.calls, 1);
    EXPECT_FALSE (box.items[4]->getToggleState());

    // A synchronous report takes the place of one still waiting.
    box.header.triggerClick();
    runMessageLoop();
    ASSERT_TRUE (box.isOpen());
    box.setSelectedItemIndex (3, juce::sendNotificationAsync);
    box.setSelectedItemIndex (5, juce::sendNotificationSync);
    EXPECT_EQ (listener.calls, 2);
    runMessageLoop();
    EXPECT_EQ (listener.calls, 2);
    EXPECT_TRUE (box.isOpen());

    box.removeListener (&listener);
}

// The host writes 3, and 5 while the box is still reporting its 3 (its automation runs on another
// thread). The box's echo of 3 went out after its guard had ended: it wrote the stale 3 over the
// host's 5, as a user's gesture.
TEST (MComboBox, HostValuesAreNeverWrittenBack)
{
    PluginProcessor processor;
    const auto& id = PluginProcessor::pDuckingPosBox;
    auto* parameter = processor.apvts.getParameter (id);

    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { gestures += starting ? 1 : 0; }
        std::atomic<int> gestures { 0 };
    } counter;
    parameter->addListener (&counter);

    MComboBox box;
    for (int i = 0; i < Globals::DuckingPos.size(); ++i)
        box.addItem (Globals::DuckingPos[i], i + 1);
    box.setBounds (0, 0, 100, 100);
    MComboBoxAttachment attachment (processor.apvts, id, box);

    auto hostWrites = [parameter] (float plain) {
        std::thread ([parameter, plain] {
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        }).join();
    };

    struct NextHostWrite : MComboBox::Listener
    {
        void comboBoxChanged (MComboBox* b) override
        {
            if (b->selectedIndex == 3 && next)
                std::exchange (next, nullptr)();
        }
        std::function<void()> next;
    } nextWrite;
    nextWrite.next = [&] {
        hostWrites (1.0f);
    };
    box.addListener (&nextWrite);

    // Two ticks of the controls' poll: the first shows the 3 (and the host writes 1 meanwhile),
    // the second the 1. With the fault the box's echo of 3 stands, and the box shows it.
    hostWrites (3.0f);
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] {
        return nextWrite.next == nullptr && box.selectedIndex == choiceIndex (processor, id);
    }));

    EXPECT_EQ (choiceIndex (processor, id), 1);
    EXPECT_EQ (box.selectedIndex, 1);
    EXPECT_EQ (counter.gestures.load(), 0);

    box.removeListener (&nextWrite);
    parameter->removeListener (&counter);
}

TEST (MComboBox, UnboundAndSingleItemBoxes)
{
    PluginProcessor processor;

    MComboBox unbound;
    fillTimeSigns (unbound);
    MComboBoxAttachment missing (processor.apvts, "no_such_parameter", unbound);
    EXPECT_EQ (missing.attachment, nullptr);
    EXPECT_EQ (unbound.selectedIndex, -1);

    // Out-of-range indices touch no item.
    unbound.setSelectedItemIndex (7);
    unbound.setSelectedItemIndex (-1);
    EXPECT_EQ (unbound.header.getButtonText(), "1");

    // One item: choosing it sends the normalised value 0.
    auto* parameter = processor.apvts.getParameter (PluginProcessor::pDuckingPosBox);
    parameter->setValueNotifyingHost (1.0f);
    MComboBox single;
    single.addItem ("DLY", 1);
    MComboBoxAttachment attachment (processor.apvts, PluginProcessor::pDuckingPosBox, single);
    EXPECT_EQ (single.selectedIndex, 0);
    runMessageLoop();
    EXPECT_EQ (parameter->getValue(), 1.0f) << "following the parameter writes nothing back";
    single.items[0]->triggerClick();
    runMessageLoop();
    EXPECT_EQ (parameter->getValue(), 0.0f);
}

TEST (MComboBox, DeletedByItsListener)
{
    auto box = std::make_unique<MComboBox>();
    box->addItem ("a", 1);
    box->addItem ("b", 2);

    struct Deleter : MComboBox::Listener
    {
        void comboBoxChanged (MComboBox*) override { owner.reset(); }
        std::unique_ptr<MComboBox>& owner;
        explicit Deleter (std::unique_ptr<MComboBox>& o) : owner (o) {}
    } deleter (box);

    bool onChangeRan = false;
    box->addListener (&deleter);
    box->onChange = [&] {
        onChangeRan = true;
    };
    box->setSelectedItemIndex (1);
    runMessageLoop();
    EXPECT_EQ (box, nullptr);
    EXPECT_FALSE (onChangeRan);
}

TEST (MComboBoxLAF, ItemTextAreaAndTick)
{
    // A chosen 100 x 20 item: the tick in (0, 4, 20, 12), left-aligned text from x = 14.
    MComboBox box;
    box.addItem ("1/8", 1);
    auto& item = *box.items[0];
    item.setBounds (0, 0, 100, 20);
    item.setToggleState (true, juce::dontSendNotification);
    item.setButtonText ("");

    juce::Image image (juce::Image::ARGB, 100, 20, true);
    {
        juce::Graphics g (image);
        box.itemLAF.drawButtonText (g, item, false, false);
    }

    auto inkIn = [&] (juce::Rectangle<int> r) {
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    return true;
        return false;
    };
    EXPECT_TRUE (inkIn ({ 0, 4, 20, 12 }));
    EXPECT_FALSE (inkIn ({ 0, 0, 100, 3 }));
    EXPECT_FALSE (inkIn ({ 21, 0, 79, 20 }));

    image.clear (image.getBounds());
    item.setButtonText ("WWWWWWWWWW");
    item.setToggleState (false, juce::dontSendNotification);
    {
        juce::Graphics g (image);
        box.itemLAF.drawButtonText (g, item, false, false);
    }
    EXPECT_FALSE (inkIn ({ 0, 0, 14, 20 }));
    EXPECT_TRUE (inkIn ({ 14, 4, 86, 12 }));
}
