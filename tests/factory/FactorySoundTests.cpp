// The internal sampler's factory sounds as the sound browser offers them: listed beside the
// sampler's entry, each bringing its sample, envelope and gain, read-only, and playing.
#include "FactoryFixture.h"
#include "processor/HostingSupport.h"
#include "soundbrowser/SoundBrowserRig.h"
#include "tools/factory-content/FactorySounds.h"
#include "platform/PresetRoots.h"
#include "presets/SamplerSoundBank.h"
#include "editor/soundpage/SamplerMainGUI.h"
#include "model/StepSettings.h"

using namespace SoundBrowserTests;

namespace
{
    /** Preset roots holding the generated content (set before the processor exists), the
        browser's dialogs answered by the test, and a processor. */
    struct SoundRig
    {
        juce::File base = TestHelpers::makeTempFolder ("factory-sounds");
        ZB::ScopedPresetRoots roots { base.getChildFile ("factory"), base.getChildFile ("user") };
        DialogSpy spy;
        BrowserRig rig;
        std::unique_ptr<SoundPresetSelComp> browser;

        SoundRig() { FactoryFixture::installInto (base.getChildFile ("factory")); }
        ~SoundRig() { browser.reset(); }

        SoundPresetSelComp& open()
        {
            browser = std::make_unique<SoundPresetSelComp> (rig.state);
            browser->setSize (115, 24);
            EXPECT_TRUE (rig.settle());
            return *browser;
        }

        void choose (const juce::String& name)
        {
            const int id = findItemId (*browser->getSoundMenu().getRootMenu(), name);
            ASSERT_GT (id, 0) << name;
            browser->getSoundMenu().popupFinished (id);
            TestHelpers::runMessageLoop (20);
        }

        const juce::PopupMenu* samplerSounds() const
        {
            for (juce::PopupMenu::MenuItemIterator it (*browser->getSoundMenu().getRootMenu()); it.next();)
                if (it.getItem().text == SoundBrowserTexts::samplerSoundsEntry)
                    return it.getItem().subMenu.get();
            return nullptr;
        }

        SamplerEngine& sampler() { return rig.processor.sampler.getEngine(); }
    };

    bool saveEnabled (const juce::PopupMenu& menu)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == SoundBrowserTexts::saveAction)
                return it.getItem().isEnabled;
        ADD_FAILURE() << "no Save entry";
        return true;
    }
}

// Each factory sound, chosen from the sound menu, makes the sampler the source with the
// sound's sample, envelope and gain, shows its name, cannot be saved over, and sounds.
TEST (FactorySounds, eachSoundLoadsItsSampleEnvelopeAndGainAndPlays)
{
    SoundRig s;
    s.open();
    ASSERT_NE (s.samplerSounds(), nullptr) << "the sound menu offers the sampler's sounds";
    EXPECT_EQ (s.samplerSounds()->getNumItems(), (int) FactorySounds::all().size());

    for (const auto& sound : FactorySounds::all())
    {
        SCOPED_TRACE (sound.name.toStdString());
        // Every choice rebuilds the menu, so entries are looked up afresh.
        const int id = findItemId (*s.samplerSounds(), sound.name);
        s.choose (sound.name);

        EXPECT_EQ (s.rig.host.getHostType(), HostManager::hostSampler);
        EXPECT_EQ (s.rig.preset().getName(), sound.name);
        EXPECT_TRUE (s.rig.preset().isReadOnly());
        EXPECT_EQ (s.browser->getShownId(), id);
        EXPECT_EQ (s.sampler().getCurrentFile().getFileName(), SamplerEngine::builtInSamples[sound.sample].fileName);
        EXPECT_NEAR (s.sampler().getAttack(), sound.attack, 1.0e-6);
        EXPECT_NEAR (s.sampler().getDecay(), sound.decay, 1.0e-6);
        EXPECT_NEAR (s.sampler().getRelease(), sound.decay, 1.0e-6);
        EXPECT_NEAR (s.sampler().getGainDb(), sound.gainDb, 1.0e-6);
        EXPECT_FALSE (saveEnabled (s.browser->getActionsMenu()));
        EXPECT_FALSE (saveEnabled (*s.browser->getSoundMenu().getRootMenu()));

        HostingSupport::Run run;
        run.length = 30000;
        run.play (s.rig.processor);
        EXPECT_GT (run.loudest, 0.001f);
    }

    // The sampler's own entry is the sampler as it is, no sound preset.
    s.browser->getSoundMenu().popupFinished (-3);
    TestHelpers::runMessageLoop (20);
    EXPECT_EQ (s.browser->getShownId(), -3);
    EXPECT_EQ (s.rig.preset().getName(), SoundBrowserTexts::samplerName);
}

// Every factory value is one the sampler page's knobs can show and keep (inside the knob's
// range, on its step), and one held triad played by the sampler at a step's default velocity
// leaves 6 dB of headroom, so that two instances together do not clip. The factory sounds and
// the factory samples as a user chooses them (with the envelope their names bring) alike.
TEST (FactorySounds, eachSoundFitsTheKnobsAndATriadPeaksAtMinusSixDecibels)
{
    SoundRig s;
    s.open();
    const float headroomPeak = juce::Decibels::decibelsToGain (-6.0f);

    const auto expectFitsAndLeavesHeadroom = [&]
    {
        auto& engine = s.sampler();
        SamplerMainGUI page (s.rig.processor.sampler, s.rig.state);
        struct Knob { const char* name; SamplerSlider& knob; double value; };
        for (auto k : { Knob { "attack", page.getAttackKnob(), engine.getAttack() }, Knob { "decay", page.getDecayKnob(), engine.getDecay() },
                        Knob { "gain", page.getGainKnob(), engine.getGainDb() } })
        {
            EXPECT_NEAR (k.knob.getValue(), k.value, 1.0e-6) << k.name << " shows as " << k.knob.getValueLabel().getText();
            EXPECT_EQ (k.knob.getValueLabel().getText(), k.knob.getTextFromValue (k.value)) << k.name;
        }

        // Held to the end of the longest sample (four seconds).
        HostingSupport::Run run;
        run.notes = { 60, 64, 67 };
        run.velocity = (juce::uint8) StepSettings::defaultVelocity;
        run.length = 5 * 48000;
        run.play (s.rig.processor.sampler);
        EXPECT_GT (run.loudest, 0.001f);
        EXPECT_LE (run.loudest, headroomPeak) << juce::Decibels::gainToDecibels (run.loudest) << " dBFS";
    };

    for (const auto& sound : FactorySounds::all())
    {
        SCOPED_TRACE (sound.name.toStdString());
        s.choose (sound.name);
        expectFitsAndLeavesHeadroom();
    }

    for (const auto& sample : SamplerEngine::builtInSamples)
    {
        SCOPED_TRACE (sample.fileName);
        ASSERT_TRUE (s.sampler().chooseSample (FactoryFixture::content().getChildFile (SamplerEngine::defaultSampleFolder)
                                                                         .getChildFile (sample.fileName)));
        s.sampler().setGainDb (0.0f);
        TestHelpers::runMessageLoop (20);
        expectFitsAndLeavesHeadroom();
    }
}

// A sampler sound the user saves goes to the sampler's folder of the user sounds, is listed
// after the factory's, and brings its settings back.
TEST (FactorySounds, aSavedSamplerSoundIsListedAndComesBack)
{
    SoundRig s;
    s.open();
    s.choose ("Glass Pluck Airy");
    const juce::File factoryFile (s.rig.preset().getCurrentFile());
    const auto factoryText = factoryFile.loadFileAsString();
    s.sampler().setGainDb (-9.0f);
    s.rig.preset().setModified (true);

    // Saving a factory sound, even without the menu, asks for a new file.
    s.browser->savePreset();
    ASSERT_EQ (s.spy.fileRequests.size(), 1u);
    const auto folder = s.spy.fileRequests.back().startFolder;
    EXPECT_EQ (folder, s.rig.preset().getRootFolder (ZB::Presets::Texts::userLabel).getChildFile (SamplerSoundBank::folderName));
    s.spy.chooseFile (folder.getChildFile ("My Pluck"));
    ASSERT_TRUE (s.rig.settle());
    ASSERT_NE (s.samplerSounds(), nullptr);
    EXPECT_EQ (s.samplerSounds()->getNumItems(), (int) FactorySounds::all().size() + 1);
    EXPECT_EQ (factoryFile.loadFileAsString(), factoryText);

    s.choose ("Long Bell Full Ring");
    ASSERT_TRUE (s.rig.settle());
    s.choose ("My Pluck");
    EXPECT_EQ (s.sampler().getCurrentFile().getFileName(), SamplerEngine::builtInSamples[1].fileName);
    EXPECT_NEAR (s.sampler().getGainDb(), -9.0f, 1.0e-6);
    EXPECT_FALSE (s.rig.preset().isReadOnly());
    EXPECT_TRUE (saveEnabled (s.browser->getActionsMenu()));
}
