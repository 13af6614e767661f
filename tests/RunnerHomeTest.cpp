#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

// The runner's temporary home is removed at exit, but a child process the framework started may
// outlive the runner: the theme query it starts when it connects to the display is abandoned,
// still running, after 200 ms. Such a child must write nothing into the home, or a late one
// leaves the removed folder behind.
TEST (RunnerHome, TheFrameworksDesktopSettingsQueryWritesNothingIntoIt)
{
    const juce::File gsettings ("/usr/bin/gsettings");
    if (! gsettings.existsAsFile())
        GTEST_SKIP() << "no " << gsettings.getFullPathName();

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    auto contents = [&home] {
        juce::StringArray paths;
        for (const auto& entry : juce::RangedDirectoryIterator (home, true, "*", juce::File::findFilesAndDirectories,
                                                                   juce::File::FollowSymlinks::no))
            paths.add (entry.getFile().getFullPathName());
        paths.sort (false);
        return paths;
    };
    const auto before = contents();

    // The framework's own query, run to its end.
    juce::ChildProcess query;
    ASSERT_TRUE (query.start (gsettings.getFullPathName() + " get org.gnome.desktop.interface gtk-theme", juce::ChildProcess::wantStdOut));
    query.readAllProcessOutput();
    ASSERT_TRUE (query.waitForProcessToFinish (60000));

    EXPECT_EQ (contents().joinIntoString ("\n"), before.joinIntoString ("\n"));
}
