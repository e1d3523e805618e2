// Save-as in the sound browser asks before replacing the file it will really write and
// keeps the file inside the sound presets' user folder.
#include "SoundBrowserRig.h"

using namespace SoundBrowserTests;

namespace
{
    /** A browser on the sampler, no instruments known, its first scan shown. */
    struct SoundPresetSave : ::testing::Test
    {
        DialogSpy spy;
        BrowserRig rig;
        std::unique_ptr<SoundPresetSelComp> browserOwner;
        SoundPresetSelComp* browser = nullptr;

        void SetUp() override
        {
            SoundTests::removeKnownPlugins();
            browserOwner = std::make_unique<SoundPresetSelComp> (rig.state);
            browser = browserOwner.get();
            ASSERT_TRUE (rig.settle());
        }
    };
}

TEST_F (SoundPresetSave, saveAsAsksBeforeReplacingTheFileItWillReallyWrite)
{
    auto& browser = *this->browser;

    const auto folder = browser.getTargetFolder();
    const auto existing = folder.getChildFile ("Bass." + juce::String (SoundPreset::fileExtension));
    folder.createDirectory();

    struct Case { const char* typed; int answer; bool replaced; };
    for (auto c : { Case { "Bass", 0, false }, Case { "Bass.TindralSound", 0, false }, Case { "Bass", 1, true } })
    {
        SCOPED_TRACE (juce::String (c.typed) + " " + juce::String (c.answer));
        ASSERT_TRUE (existing.replaceWithText ("kept"));
        spy.messages.clear();

        browser.saveAsNewPreset();
        spy.chooseFile (folder.getChildFile (c.typed));
        ASSERT_EQ (spy.countTitled (PresetBrowserBase::replaceTitle), 1);
        EXPECT_EQ (existing.loadFileAsString(), "kept") << "nothing written before the answer";
        spy.messages.back().answer (c.answer);
        EXPECT_EQ (existing.loadFileAsString() != "kept", c.replaced);
    }
}

TEST_F (SoundPresetSave, saveAsStaysInsideTheUserFolder)
{
    auto& browser = *this->browser;

    const auto user = browser.getUserFolder();
    const auto outside = user.getParentDirectory().getParentDirectory().getChildFile ("x.TindralSound");
    outside.deleteFile();

    browser.saveAsNewPreset();
    spy.chooseFile (user.getChildFile ("../../x"));
    EXPECT_FALSE (outside.exists());
    const auto written = user.getChildFile ("x.TindralSound");
    EXPECT_TRUE (written.existsAsFile());
    EXPECT_EQ (rig.preset().getCurrentFile(), written.getFullPathName());
    written.deleteFile();

    browser.saveAsNewPreset();
    spy.chooseFile (user.getChildFile ("   "));
    EXPECT_EQ (spy.countTitled (PresetBrowserBase::noNameTitle), 1);
}
