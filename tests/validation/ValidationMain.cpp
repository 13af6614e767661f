#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/TempHome.h"

#include <cstdio>

namespace
{
// Under Xvfb a process without a JUCE application object dies on an X error when it opens a window.
class ValidationApplication : public juce::JUCEApplicationBase
{
public:
    const juce::String getApplicationName() override { return "quillmoor_validation"; }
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

juce::JUCEApplicationBase* createValidationApplication() { return new ValidationApplication(); }
} // namespace

int main (int argc, char** argv)
{
    // The plug-in writes its Default preset when an instance is created: keep it out of the real home.
    if (! testsupport::enterRunnerTempHome())
        return 2;

    juce::JUCEApplicationBase::createInstance = &createValidationApplication;
    ::testing::InitGoogleTest (&argc, argv);

    // The test thread is the message thread: plug-ins are created, set up and destroyed here.
    juce::ScopedJuceInitialiser_GUI juceInit;
    return RUN_ALL_TESTS();
}
