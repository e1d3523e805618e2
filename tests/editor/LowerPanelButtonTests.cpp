/*
 * Presses the small buttons of the lower panel by calling mouseDown directly and checks what each
 * press leaves behind: the bypass value and its gesture, the page and selected step, the capture
 * file and its counter. Each test builds its own EditorRig, gives its state to the button and
 * reads the result back from the same rig. The question of InternalButton goes through a presenter
 * shared by all its instances, so a test that replaces it puts the saved one back.
 */
#include "EditorTestRig.h"
#include "editor/tabs/LowerPanelButtons.h"
#include "platform/AppDataFolder.h"

TEST (BypassButton, EachClickIsOneGestureAndFlipsTheState)
{
    struct Case
    {
        float before, after;
        bool changes;
    } cases[] = { { 0.0f, 1.0f, true }, { 1.0f, 0.0f, true }, { 0.5f, 0.0f, true } /* 0.5 counts as on */ };
    for (const auto& c : cases)
    {
        EditorRig rig;
        rig.bypass().setValueNotifyingHost (c.before);
        BypassButton button (rig.state);
        // The spy is attached after the starting value is set, so it records the click alone.
        ParameterSpy spy (rig.bypass());
        button.mouseDown (pressOn (button));
        EXPECT_EQ (rig.bypass().getValue(), c.after) << "from " << c.before;
        EXPECT_EQ (spy.begins, 1);
        EXPECT_EQ (spy.ends, 1);
        EXPECT_EQ (spy.values.size(), c.changes ? 1u : 0u);
    }
}

TEST (BypassButton, DisabledIgnoresClicksAndDrawsItsDisabledColour)
{
    EditorRig rig;
    juce::Component parent;
    BypassButton button (rig.state);
    parent.addAndMakeVisible (button);
    // A juce component counts as enabled only while its parents are, so disabling the parent
    // reaches the button without touching its own flag.
    parent.setEnabled (false);
    ParameterSpy spy (rig.bypass());
    button.mouseDown (pressOn (button));
    EXPECT_EQ (rig.bypass().getValue(), 0.0f);
    EXPECT_EQ (spy.begins, 0);

    EXPECT_EQ (BypassButton::iconColour (1, true, false), juce::Colour (0xff73b3ea));
    EXPECT_EQ (BypassButton::iconColour (3, false, false), juce::Colour (0xff92401a));
    // The first byte is the alpha: 0x80 is about half transparent, while the other three colours
    // are opaque.
    EXPECT_EQ (BypassButton::iconColour (1, true, true), juce::Colour (0x802c5474));
    EXPECT_EQ (BypassButton::iconColour (2, false, true), juce::Colour (0xfffdff93));
}

TEST (BypassButton, RepaintsWhenTheHostAutomatesTheBypass)
{
    EditorRig rig;
    juce::Component parent;
    parent.setSize (100, 100);
    BypassButton button (rig.state);
    parent.addAndMakeVisible (button);
    button.setBounds (0, 0, 24, 24);
    // Taken while the bypass is still 0. The second picture follows the change and one tick of the
    // shared timer, and a single differing pixel is enough.
    auto before = button.createComponentSnapshot (button.getLocalBounds());
    rig.bypass().setValueNotifyingHost (1.0f);
    TestHelpers::tickSharedTimer();
    auto after = button.createComponentSnapshot (button.getLocalBounds());
    bool differs = false;
    for (int y = 0; y < 24 && ! differs; ++y)
        for (int x = 0; x < 24 && ! differs; ++x)
            differs = before.getPixelAt (x, y) != after.getPixelAt (x, y);
    EXPECT_TRUE (differs) << "the bypassed icon is drawn dimmed";
}

TEST (InternalButton, ShowsTheSamplerPageByWhatThePageIs)
{
    struct Case
    {
        int page, selected;
        bool answerOk;
        int expectedPage, expectedSelected;
        bool asked;
    } cases[] = {
        { 0, 3, false, 1, -1, false },   // plain: page 1, selection dropped
        { 0, -1, false, 1, -1, false },
        { 1, 3, false, 1, 3, false },    // already shown: nothing at all
        { -1, 3, false, -1, 3, true },   // no sound source: asked; Cancel leaves everything
        { -1, 3, true, 1, -1, true },    // OK shows the page and drops the selection
    };
    for (const auto& c : cases)
    {
        EditorRig rig;
        rig.pattern.pageSelector = c.page;
        rig.pattern.selectedStep = c.selected;
        // Starts as false, so that a true after the press can only come from the press.
        rig.model.sequenceTabShown = false;
        bool asked = false;
        auto saved = InternalButton::questionPresenter();
        InternalButton::questionPresenter() = [&] (juce::Component*, std::function<void (bool)> answer)
        {
            asked = true;
            // The answer is given inside mouseDown, so the outcome is settled when the press
            // returns. The presenter refers to locals of this pass and must be replaced before
            // they go.
            answer (c.answerOk);
        };
        InternalButton button (rig.state);
        button.mouseDown (pressOn (button));
        InternalButton::questionPresenter() = saved;

        SCOPED_TRACE ("page " + juce::String (c.page) + (c.answerOk ? " OK" : ""));
        EXPECT_EQ (asked, c.asked);
        EXPECT_EQ (rig.pattern.pageSelector, c.expectedPage);
        EXPECT_EQ (rig.pattern.selectedStep, c.expectedSelected);
        // The sequence tab comes forward only when a selection was dropped: step 3 going to -1
        // expects true, while -1 staying -1 expects false.
        EXPECT_EQ (rig.model.sequenceTabShown.load(), c.expectedSelected == -1 && c.selected != -1);
    }
}

TEST (InternalButton, AnAnswerAfterTheButtonIsGoneDoesNothing)
{
    EditorRig rig;
    rig.pattern.pageSelector = -1;
    // Holds the answer back beyond the button's life. The later OK would lead to page 1 with a
    // living button, as the table above shows; here the page has to stay -1.
    std::function<void (bool)> pending;
    auto saved = InternalButton::questionPresenter();
    InternalButton::questionPresenter() = [&] (juce::Component*, std::function<void (bool)> answer) { pending = answer; };
    {
        InternalButton button (rig.state);
        button.mouseDown (pressOn (button));
    }
    InternalButton::questionPresenter() = saved;
    ASSERT_TRUE (pending != nullptr);
    pending (true);
    EXPECT_EQ (rig.pattern.pageSelector, -1);
}

TEST (MidiRetryButton, DeletesOnlyTheInstancesOwnCaptureFile)
{
    EditorRig rig;
    MidiRetryButton button (rig.state);
    const auto captureFile = rig.state.captureFile;
    // Asserted before anything is created, as the test goes on to write and delete at this path.
    ASSERT_TRUE (captureFile.getParentDirectory() == ZB::getAppDataFolder());
    // The counter tells of a deletion: it must stand still when a press removes nothing and rise
    // by one when the file goes.
    const int counter = rig.state.captureWrittenCounter.load();

    // No file yet: nothing happens.
    button.mouseDown (pressOn (button));
    EXPECT_EQ (rig.state.captureWrittenCounter.load(), counter);

    // A folder in its place is never deleted.
    ASSERT_TRUE (captureFile.createDirectory());
    button.mouseDown (pressOn (button));
    EXPECT_TRUE (captureFile.isDirectory());
    EXPECT_EQ (rig.state.captureWrittenCounter.load(), counter);
    // The folder has to make way, since the capture file is written at the same path next.
    captureFile.deleteRecursively();

    // The capture file goes, even while the bypass dims the button.
    rig.bypass().setValueNotifyingHost (1.0f);
    ASSERT_TRUE (captureFile.replaceWithText ("MThd"));
    button.mouseDown (pressOn (button));
    EXPECT_FALSE (captureFile.exists());
    EXPECT_EQ (rig.state.captureWrittenCounter.load(), counter + 1);
}

TEST (MidiRetryButton, AFileTheStateDoesNotOwnIsNeverDeleted)
{
    EditorRig rig;
    MidiRetryButton button (rig.state);
    // An outside file under the capture field (as a damaged or foreign state could leave it).
    const auto outside = TestHelpers::makeTempFolder ("retry").getChildFile ("keep.mid");
    ASSERT_TRUE (outside.replaceWithText ("MThd"));
    const auto ownName = rig.state.captureFileName;
    // A full path, a name that climbs out of the folder and an empty name, each with captureFile
    // pointing at the outside file. For all three the lookup must give an empty juce::File and the
    // press must leave the file there.
    for (const auto& name : { outside.getFullPathName(), juce::String ("../keep.mid"), juce::String() })
    {
        rig.state.captureFileName = name;
        rig.state.captureFile = outside;
        EXPECT_EQ (MidiRetryButton::existingCaptureFile (rig.state), juce::File()) << name;
        button.mouseDown (pressOn (button));
        EXPECT_TRUE (outside.existsAsFile()) << name;
    }
    // The rig gets its own name and file back, so it is torn down with a state that matches.
    rig.state.captureFileName = ownName;
    rig.state.captureFile = ZB::getAppDataFile (ownName, EditorState::captureFileExtension);
}

TEST (ResetButtonAndSettingsSwitch, RunTheirActionOnAPress)
{
    EditorRig rig;
    int resets = 0, switches = 0;
    ResetButton reset (rig.state, [&] { ++resets; });
    SettingsSwitch settingsSwitch ([&] { ++switches; });
    reset.mouseDown (pressOn (reset));
    // The switch is pressed with the right button, which must work too. Neither button waits for
    // the release.
    settingsSwitch.mouseDown (pressOn (settingsSwitch, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (resets, 1);
    EXPECT_EQ (switches, 1);
}
