#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/TempHome.h"

#include <cstdio>

int main (int argc, char** argv)
{
    // The plug-in writes its Default preset when an instance is created: keep it out of the real home.
    if (! testsupport::enterTempHome())
    {
        std::fprintf (stderr, "cannot create a temporary HOME\n");
        return 2;
    }

    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName();

    if (! testsupport::isInsideTempHome (documents.toStdString()))
    {
        std::fprintf (stderr, "refusing to run: documents folder %s lies outside the temporary HOME\n",
                      documents.toRawUTF8());
        return 2;
    }

    ::testing::InitGoogleTest (&argc, argv);

    // The test thread is the message thread: plug-ins are created, set up and destroyed here.
    juce::ScopedJuceInitialiser_GUI juceInit;
    return RUN_ALL_TESTS();
}
