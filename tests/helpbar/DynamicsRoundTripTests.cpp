// Dynamics and accents agree: moving the dynamics to any value and back restores every step,
// whatever edits, saves and reloads happen in between, and an edit changes only the hits it
// touches.
#include "HelpBarRig.h"
#include "editor/EditorTestRig.h"
#include "editor/tabs/SequenceSettingsTab.h"
#include "editor/tabs/ShapeSettingsTab.h"

namespace
{
// A left-button event with at in c's own coordinates. Press and current position are equal, so
// handlers see a pointer that has not dragged.
juce::MouseEvent pointerOn (juce::Component& c, juce::Point<float> at)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, at, now, 1, false);
}

/** Step 0 plays 75 and 68 and is selected; the sequence tab is open. */
struct DynamicsRig : EditorRig
{
    DynamicsRig()
    {
        selectStepWithShape (model, 2);
        sequenceTab = std::make_unique<SequenceSettingsTab> (state, context());
        sequenceTab->setSize (179, 192);
    }

    void dynamics (int value) { sequenceTab->getDynamicsSlider().setValue (value, juce::sendNotificationSync); }

    // Turns a value into a pointer position by its share of 127: on a slider 254 wide, 76 gives x
    // = 152. The press goes through the slider's own mouse handling, unlike dynamics().
    void velocitySlider (int value)
    {
        auto& slider = sequenceTab->getVelocitySlider();
        const juce::Point<float> at ((float) value * (float) slider.getWidth() / 127.0f, (float) slider.getHeight() - 1.0f);
        slider.mouseDown (pointerOn (slider, at));
        slider.mouseUp (pointerOn (slider, at));
    }

    std::unique_ptr<ShapeSettingsTab> stepTab()
    {
        auto tab = std::make_unique<ShapeSettingsTab> (state, context());
        tab->setSize (179, 192);
        return tab;
    }

    // The tab goes before the state is replaced and a new one is built afterwards, so the slider's
    // next value comes from the restored state, not from the old component.
    void reload()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        sequenceTab.reset();
        processor.setStateInformation (block.getData(), (int) block.getSize());
        sequenceTab = std::make_unique<SequenceSettingsTab> (state, context());
        sequenceTab->setSize (179, 192);
    }

    std::array<int, 2> velocities() const { return { pattern.steps[0].velocityVec[0], pattern.steps[0].velocityVec[1] }; }
    std::array<int, 2> played() const { return { pattern.steps[0].getVelocity (0), pattern.steps[0].getVelocity (1) }; }

    // A member of the derived struct, so it is destroyed before the EditorRig base whose state it
    // was built on.
    std::unique_ptr<SequenceSettingsTab> sequenceTab;
};
}

// At -10 the hits go from 75, 68 to 65, 78: the first drops by 10, the second rises by 10, and
// their order flips. The velocity slider is then set to 76 and 75 before the dynamics return to 0.
TEST (DynamicsRoundTrip, TheVelocitySliderBetweenTwoMovesNoLongerInvertsTheStep)
{
    DynamicsRig rig;
    rig.dynamics (-10);
    EXPECT_EQ (rig.velocities(), (std::array<int, 2> { 65, 78 }));
    rig.velocitySlider (76);
    rig.velocitySlider (75);
    rig.dynamics (0);
    EXPECT_EQ (rig.velocities(), (std::array<int, 2> { 75, 68 }));
    EXPECT_EQ (rig.played(), (std::array<int, 2> { 75, 68 }));
}

TEST (DynamicsRoundTrip, EditsAndReloadsBetweenTwoMovesLeaveUntouchedHitsAsTheyWere)
{
    struct Case
    {
        const char* edit;
        std::function<void (DynamicsRig&)> run;
    };
    // The last row ends at -10 whatever the loop's amount was, so with -40 or 12 the way back to 0
    // starts from another value than the one first set.
    const Case cases[] = {
        { "mute hit 1 and unmute it", [] (DynamicsRig& r)
          {
              auto tab = r.stepTab();
              for (int i = 0; i < 2; ++i)
                  tab->getMuteButtons()[0]->mouseDown (pointerOn (*tab->getMuteButtons()[0], { 1, 1 }));
          } },
        { "tie the hits", [] (DynamicsRig& r)
          {
              auto tab = r.stepTab();
              tab->getTieButtons()[0]->mouseDown (pointerOn (*tab->getTieButtons()[0], { 1, 1 }));
          } },
        { "reset gates and ties", [] (DynamicsRig& r) { r.stepTab()->resetGatesAndTies(); } },
        { "velocity slider up and down", [] (DynamicsRig& r) { r.velocitySlider (80); r.velocitySlider (75); } },
        { "save and reload the state", [] (DynamicsRig& r) { r.reload(); } },
        { "another move and back", [] (DynamicsRig& r) { r.dynamics (35); r.dynamics (-10); } },
    };

    for (const int amount : { -10, -40, 12 })
    {
        for (const auto& c : cases)
        {
            DynamicsRig rig;
            const auto before = rig.pattern.steps;
            rig.dynamics (amount);
            c.run (rig);
            rig.dynamics (0);
            for (size_t i = 0; i < 2; ++i)
                EXPECT_EQ (rig.pattern.steps[0].velocityVec[i], before[0].velocityVec[i]) << c.edit << " at " << amount;
            // Read through getVelocity, so an edit that leaves the stored numbers right but alters
            // what is played fails here.
            EXPECT_EQ (rig.played(), (std::array<int, 2> { 75, 68 })) << c.edit << " at " << amount;
        }
    }
}

// One wheel move up takes hit 1 from 65 to 66. Back at 0 it is 75 + 1 = 76, while hit 2 returns
// from 78 to 68.
TEST (DynamicsRoundTrip, ABarEditMovesOnlyItsOwnHit)
{
    DynamicsRig rig;
    rig.dynamics (-10);                                   // 65, 78
    {
        auto tab = rig.stepTab();
        auto& bars = tab->getVelocityBars();
        const auto area = HitBarEditor::barArea (0, 2, (float) bars.getWidth(), (float) bars.getHeight(), 1.0f);
        juce::MouseWheelDetails up {};
        up.deltaY = 0.2f;
        bars.mouseWheelMove (pointerOn (bars, area.getCentre()), up);
    }
    EXPECT_EQ (rig.velocities(), (std::array<int, 2> { 66, 78 }));
    rig.dynamics (0);
    EXPECT_EQ (rig.velocities(), (std::array<int, 2> { 76, 68 })) << "hit 2 is as it was; hit 1 keeps its nudge";
}

// The reload builds a new tab, so the 32 has to come from the saved state. The move to 0 then
// shows that the state also kept what restoring 75 and 68 needs.
TEST (DynamicsRoundTrip, TheSliderShowsTheDynamicsOfARestoredState)
{
    DynamicsRig rig;
    rig.dynamics (32);
    rig.reload();
    EXPECT_EQ ((int) rig.sequenceTab->getDynamicsSlider().getValue(), 32);
    rig.dynamics (0);
    EXPECT_EQ (rig.velocities(), (std::array<int, 2> { 75, 68 }));
}
