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
