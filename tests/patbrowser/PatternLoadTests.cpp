// A pattern preset chosen or imported replaces the working pattern whole: it plays in its own
// time signature with all its bars, and keeps its dynamics, whatever metre was in use before
// (also while notes are held, when the engine takes no new pattern).
#include "BrowserRig.h"
#include "editor/topbar/PatternLengthControls.h"

using namespace BrowserTest;

namespace
{
    /** 4/4 with four full bars and a dynamics shift already applied. */
    void makeFourBars (Rig& rig)
    {
        const SequenceStateChannel::ScopedWrite writing (rig.model.channel.getWriterLock());
        auto& p = rig.pattern;
        p.timeSigIdx = 0;
        p.noOfBarsIdx = 3;
        for (int i = 0; i < SequenceState::numSteps; ++i)
        {
            p.steps[(size_t) i].shapeValue = 1 + i % 4;
            p.steps[(size_t) i].applyShapeDefaults();
        }
        p.setDynamics (32);
        rig.model.applyTimeSignatureOf (p);
        rig.model.channel.publish();
    }

    /** What the time-signature selector leaves after choosing 7/8: two bars, numerator 7. */
    void switchToSevenEight (Rig& rig)
    {
        const SequenceStateChannel::ScopedWrite writing (rig.model.channel.getWriterLock());
        rig.pattern.timeSigIdx = 5;
        rig.pattern.noOfBarsIdx = 1;
        rig.model.applyTimeSignatureOf (rig.pattern);
        rig.model.channel.publish();
    }
}

TEST (PatternLoad, AChosenPresetKeepsItsBarsAndItsDynamicsWhileTheMetreInUseIsAnother)
{
    Rig rig;
    makeFourBars (rig);
    const auto saved = rig.pattern;
    ASSERT_TRUE (rig.preset.saveAs (rig.user.getChildFile (presetFile ("Four"))));
    rig.preset.setName ("Another");     // the browser shows another preset until "Four" is chosen
    rig.preset.setCurrentFile ({});

    auto& browser = rig.openScanned();
    BarSelComp bars (rig.state);
    TimeSigSelComp timeSig (rig.state);
    switchToSevenEight (rig);
    TestHelpers::tickSharedTimer (3);
    ASSERT_EQ (rig.pattern.noOfBarsIdx, 1);

    // No block runs: the engine, which holds a sounding chord, takes nothing new.
    rig.choose ("Four");
    TestHelpers::tickSharedTimer (3);

    EXPECT_EQ (rig.pattern.timeSigIdx, 0);
    EXPECT_EQ (rig.pattern.noOfBarsIdx, 3) << "all four bars";
    EXPECT_EQ (rig.model.timeSigNumerator.load(), 4);
    EXPECT_EQ (rig.model.timeSigDenominator.load(), 4);
    EXPECT_EQ (bars.getSelectedItemIndex(), 3);
    EXPECT_FALSE (rig.preset.isModified());
    EXPECT_EQ (rig.pattern.dynamics, 32) << "the velocities carry the shift; the amount stays with them";
    EXPECT_TRUE (rig.pattern.steps == saved.steps);

    // The shift can be taken out again, and only once.
    rig.pattern.setDynamics (0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (rig.pattern.steps[(size_t) i].velocityVec, StepSettings::getShapeVelocities (i + 1)) << "step " << i;
    juce::ignoreUnused (browser);
}

TEST (PatternLoad, AnImportedPresetKeepsItsBars)
{
    Rig rig;
    makeFourBars (rig);
    const auto file = rig.base.getChildFile (presetFile ("Elsewhere"));
    ASSERT_TRUE (rig.preset.saveAs (file));

    rig.openScanned();
    BarSelComp bars (rig.state);
    switchToSevenEight (rig);
    TestHelpers::tickSharedTimer (3);

    rig.nextChoice = file;
    rig.browser->importPreset ({});
    TestHelpers::tickSharedTimer (3);

    EXPECT_EQ (rig.pattern.timeSigIdx, 0);
    EXPECT_EQ (rig.pattern.noOfBarsIdx, 3);
    EXPECT_EQ (rig.model.timeSigNumerator.load(), 4);
}

TEST (PatternLoad, AListedPresetWhoseWholeFileIsRefusedIsToldAndChangesNothing)
{
    Rig rig;
    writePreset (rig.user.getChildFile (presetFile ("Good")), "Good", false, {}, "1.0.0", 60);

    // A header the listing accepts, and a body nested deeper than any file may be.
    juce::String body;
    for (int i = 0; i < 70; ++i)
        body << "<n>";
    for (int i = 0; i < 70; ++i)
        body << "</n>";
    const auto bad = rig.user.getChildFile (presetFile ("Bad"));
    ASSERT_TRUE (bad.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Tree><Info name=\"Bad\" category=\"Bass\" product=\""
                                      + juce::String (Texts::idB) + "\" version=\"1.0.0\" maker=\"" + Texts::idA
                                      + "\" readOnly=\"0\"/><sequenceState globalGate=\"80\">" + body + "</sequenceState></Tree>\r\n"));

    rig.openScanned();
    std::vector<PresetBrowserBase::Message> shown;
    rig.browser->presentMessage = [&shown] (const PresetBrowserBase::Message& m, std::function<void (int)> reply)
    {
        shown.push_back (m);
        reply (0);
    };
    rig.choose ("Good");
    ASSERT_EQ (rig.pattern.globalGate, 60);
    const int goodId = rig.idOf ("Good");

    rig.choose ("Bad");
    TestHelpers::tickSharedTimer (3);

    ASSERT_EQ (shown.size(), (size_t) 1);
    EXPECT_EQ (shown[0].title, juce::String (PresetBrowserBase::notLoadedTitle));
    EXPECT_TRUE (shown[0].text.contains (bad.getFullPathName()));
    EXPECT_EQ (rig.pattern.globalGate, 60);
    EXPECT_EQ (rig.preset.getName(), "Good");
    EXPECT_EQ (rig.preset.getCurrentFile(), rig.user.getChildFile (presetFile ("Good")).getFullPathName());
    EXPECT_FALSE (rig.preset.isModified());
    EXPECT_EQ (rig.browser->getPresetMenu().getSelectedId(), goodId);
}
