// Every test program starts here: HOME and the XDG folders move to a fresh
// temporary folder (tests never touch the real home), then JUCE's GUI
// environment is set up on this thread, which becomes the message thread.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdlib>

static juce::File makeTestHome()
{
    auto home = juce::File::createTempFile ("").getParentDirectory()
                    .getChildFile ("tindral-test-" + juce::String (juce::Time::getCurrentTime().toMilliseconds())
                                   + "-" + juce::String (juce::Random::getSystemRandom().nextInt (1000000)));
    home.createDirectory();
    return home;
}

int main (int argc, char** argv)
{
    const auto home = makeTestHome();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CACHE_HOME", home.getChildFile (".cache").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DOCUMENTS_DIR", home.getChildFile ("Documents").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DESKTOP_DIR", home.getChildFile ("Desktop").getFullPathName().toRawUTF8(), 1);
    unsetenv ("VST_PATH");
    unsetenv ("VST3_PATH");

    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }

    if (std::getenv ("TINDRAL_KEEP_TEST_HOME") == nullptr)
        home.deleteRecursively();
    return result;
}
