#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "support/HeadlessApplication.h"
#include "support/TempHome.h"

#include <dlfcn.h>

int main (int argc, char** argv)
{
    if (! testsupport::enterRunnerTempHome())
        return 2;

    testsupport::installHeadlessApplication ("quillmoor_tests");
    ::testing::InitGoogleTest (&argc, argv);

    // JUCE loads Xlib at run time and unloads it at exit, after which the caches that Xlib keeps
    // in its own globals look leaked to LeakSanitizer. Keeping the library loaded keeps them reachable.
    ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NODELETE);

    juce::ScopedJuceInitialiser_GUI juceInit;
    return RUN_ALL_TESTS();
}
