#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/HeadlessApplication.h"
#include "support/TempHome.h"

#include <cstdio>

int main (int argc, char** argv)
{
    // The plug-in writes its Default preset when an instance is created: keep it out of the real home.
    if (! testsupport::enterRunnerTempHome())
        return 2;

    testsupport::installHeadlessApplication ("quillmoor_validation");
    ::testing::InitGoogleTest (&argc, argv);

    // The test thread is the message thread: plug-ins are created, set up and destroyed here.
    juce::ScopedJuceInitialiser_GUI juceInit;
    return RUN_ALL_TESTS();
}
