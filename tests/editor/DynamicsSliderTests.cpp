/*
 * Checks that moving the dynamics slider shifts the velocities stored in the pattern: accented
 * hits by the amount, other hits the opposite way. A small known pattern is prepared first, then a
 * slider is built on the rig's editor state and the pattern is read back after each move. Opening
 * a slider must change nothing, and the label and range are checked as well.
 */
#include "EditorTestRig.h"
#include "editor/tabs/DynamicsSlider.h"

namespace
{
/** Two steps: one with an accented and an unaccented hit, one empty. */
void makeSteps (SequenceState& pattern)
{
    // Empties every step first, so that step 0 is the only one with hits whatever the pattern held
    // before.
    for (auto& step : pattern.steps)
        step.shapeValue = 0;
    auto& step = pattern.steps[0];
    step.shapeValue = 2;
    step.velocityVec[0] = 100;
    step.velocityVec[1] = 60;
    step.velocityVec[2] = 77; // beyond the shape: never touched
    // Follows the velocities, since the accents derive from them: 100 has to count as accented and
    // 60 not.
    step.updateAccentThreshold();
    step.updateAccents();
    pattern.steps[1].velocityVec[0] = 90;
}
}

TEST (DynamicsSlider, AppliesOnlyTheDifferenceToAccentedAndOtherHits)
{
    // Every row equals 100 + to and 60 - to, whatever came before, because only the change is
    // applied: from 10 to -5 is -15, so 110 becomes 95 and 50 becomes 65. The 150 must not be cut
    // to 127, or the last move of -100 would give 27 instead of 50.
    struct Move
    {
        double to;
        int accented, other; // velocities of step 0's two hits afterwards
    } moves[] = { { 10, 110, 50 }, { -5, 95, 65 }, { -5, 95, 65 }, { 0, 100, 60 }, { 50, 150, 10 }, { -50, 50, 110 } };

    EditorRig rig;
    makeSteps (rig.pattern);
    DynamicsSlider slider (rig.state);
    for (const auto& m : moves)
    {
        slider.setValue (m.to, juce::sendNotificationSync);
        SCOPED_TRACE (m.to);
        EXPECT_EQ (rig.pattern.dynamics, (int) m.to);
        EXPECT_EQ (rig.pattern.steps[0].velocityVec[0], m.accented);
        EXPECT_EQ (rig.pattern.steps[0].velocityVec[1], m.other);
        EXPECT_EQ (rig.pattern.steps[0].velocityVec[2], 77);
        EXPECT_EQ (rig.pattern.steps[1].velocityVec[0], 90) << "an empty step keeps its velocities";
        EXPECT_FLOAT_EQ (slider.getThumbPosition(), ((float) m.to + 50.0f) * 1.33f);
    }
    EXPECT_TRUE (rig.model.patternPreset.isModified());
}

TEST (DynamicsSlider, OpensOnTheStoredAmountWithoutApplyingOrMarkingIt)
{
    for (int stored : { 0, 12, -30 })
    {
        EditorRig rig;
        makeSteps (rig.pattern);
        // Set behind the slider's back, with the velocities left at 100: a slider that applied the
        // stored 12 on opening would make them 112.
        rig.pattern.dynamics = stored;
        rig.model.patternPreset.setModified (false);
        DynamicsSlider slider (rig.state);
        TestHelpers::runMessageLoop (50); // nothing arrives later either
        EXPECT_EQ (slider.getValue(), stored);
        EXPECT_EQ (rig.pattern.steps[0].velocityVec[0], 100);
        EXPECT_FALSE (rig.model.patternPreset.isModified()) << stored;
        EXPECT_EQ (slider.getValueLabel().getText(), DynamicsSlider::formatValue (stored));
    }
}

TEST (DynamicsSlider, LabelsAndControls)
{
    EXPECT_EQ (DynamicsSlider::formatValue (0), "0");
    EXPECT_EQ (DynamicsSlider::formatValue (12), juce::String (DynamicsSlider::positivePrefix) + "12");
    EXPECT_EQ (DynamicsSlider::formatValue (-12), "-12");

    EditorRig rig;
    DynamicsSlider slider (rig.state);
    slider.setValue (20, juce::sendNotificationSync);
    EXPECT_EQ (slider.getDoubleClickReturnValue(), 0.0);
    EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
    EXPECT_EQ (slider.getMinimum(), -50.0);
    EXPECT_EQ (slider.getMaximum(), 50.0);
    slider.setValue (80, juce::sendNotificationSync);
    EXPECT_EQ (rig.pattern.dynamics, 50) << "the range limits the amount";
}
