#pragma once

// Under Xvfb a process without a JUCE application object dies on an X error when it opens a
// window. The test runners and tools install this one, which does nothing.

#include <juce_events/juce_events.h>

namespace testsupport
{
class HeadlessApplication : public juce::JUCEApplicationBase
{
public:
    explicit HeadlessApplication (const char* applicationName) : name (applicationName) {}

    const juce::String getApplicationName() override { return name; }
    const juce::String getApplicationVersion() override { return "0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String&) override {}
    void shutdown() override {}
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override {}
    void suspended() override {}
    void resumed() override {}
    void unhandledException (const std::exception*, const juce::String&, int) override {}

private:
    const char* name;
};

/** Has JUCE create a HeadlessApplication of the given name (a string that outlives the process's
    use of JUCE). Call before JUCE starts. */
inline void installHeadlessApplication (const char* name)
{
    static const char* applicationName = nullptr;
    applicationName = name;
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* {
        return new HeadlessApplication (applicationName);
    };
}
} // namespace testsupport
