#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "support/TempHome.h"

#include <dlfcn.h>

namespace
{
// Under Xvfb a process without a JUCE application object dies on an X error at start-up.
class TestApplication : public juce::JUCEApplicationBase
{
public:
    const juce::String getApplicationName() override { return "quillmoor_tests"; }
    const juce::String getApplicationVersion() override { return "0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String&) override {}
    void shutdown() override {}
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override {}
    void suspended() override {}
    void resumed() override {}
    void unhandledException (const std::exception*, const juce::String&, int) override {}
};

juce::JUCEApplicationBase* createTestApplication() { return new TestApplication(); }
} // namespace

int main (int argc, char** argv)
{
    if (! testsupport::enterRunnerTempHome())
        return 2;

    juce::JUCEApplicationBase::createInstance = &createTestApplication;
    ::testing::InitGoogleTest (&argc, argv);

    // JUCE loads Xlib at run time and unloads it at exit, after which the caches that Xlib keeps
    // in its own globals look leaked to LeakSanitizer. Keeping the library loaded keeps them reachable.
    ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NODELETE);

    juce::ScopedJuceInitialiser_GUI juceInit;
    return RUN_ALL_TESTS();
}
