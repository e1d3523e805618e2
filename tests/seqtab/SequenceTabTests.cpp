// The sequence tab: the sequence-wide sliders and their round trips, the header click,
// the bypass, the edition's form, and the capture row's three states with the engine's
// real write.
#include "editor/EditorTestRig.h"
#include "editor/shell/MainShapesWindow.h"
#include "editor/shell/ScaledLayout.h"
#include "editor/tabs/SequenceSettingsTab.h"
#include "processor/HostingSupport.h"
#include "platform/AppDataFolder.h"

namespace
{
// The position is local to the component and also serves as the point of the press; no button or
// modifier is set. Tests pass the event straight to a handler, so hit testing plays no part, and a
// control has to check position and enabled state itself.
juce::MouseEvent mouseAt (juce::Component& c, float x, float y)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> p (x, y);
    return juce::MouseEvent (source, p, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), p,
                             juce::Time::getCurrentTime(), 1, false);
}

/** A tab laid out at its design size inside a parent that stands in for the shapes page. */
struct TabRig : EditorRig
{
    // Declared before the tab, so the tab is destroyed first, while its parent still exists.
    juce::Component page;
    std::unique_ptr<SequenceSettingsTab> tab;

    explicit TabRig (bool midiEffect = false)
    {
        // Random, distinct entries in every step, so a round trip shows any lost value.
        juce::Random random (1234);
        for (auto& step : pattern.steps)
        {
            // The end of a juce::Range is excluded: shape values run from 0 to 8, velocities from
            // 5 to 127 and gates from 5 to 100.
            step.shapeValue = random.nextInt ({ 0, 9 });
            for (auto& v : step.velocityVec) v = random.nextInt ({ 5, 128 });
            for (auto& g : step.gateVec) g = random.nextInt ({ 5, 101 });
            // The entries were written directly, so the values derived from them are brought up to
            // date here, in the same order as in expectAccentsFollowVelocities. Otherwise that
            // check would fail on the starting pattern.
            step.updateAccentThreshold();
            step.updateAccents();
        }
        // The direct edits reach published() only through the channel, so they are sent before the
        // tab is built.
        model.channel.publish();
        page.setSize (179, 192);
        tab = std::make_unique<SequenceSettingsTab> (state, midiEffect ? midiEffectContext() : context());
        page.addAndMakeVisible (*tab);
        tab->setBounds (0, 0, 179, 192);
    }

    /** Presses the slider's track at the x that stands for value (all ranges start at 0). */
    static void dragTo (GlobalSlider& slider, int value, bool press)
    {
        // The inverse of GlobalSlider::valueAt. With a width of 140 and a range of 0 to 100, value
        // 50 gives x = 70. The y used below is the last pixel row, which belongs to the track.
        const float x = (float) value * (float) slider.getWidth() / (float) (slider.getMaximum() - slider.getMinimum());
        const auto e = mouseAt (slider, x, (float) slider.getHeight() - 1.0f);
        if (press)
            slider.mouseDown (e);
        else
            slider.mouseDrag (e);
    }

    const SequenceState& published()
    {
        // Reads the pattern from the channel and not from the rig's own copy, so a test notices an
        // edit that was made but not published.
        auto* latest = model.channel.acquireLatest();
        return *latest;
    }
};

/** Every step keeps the rule the engine relies on: threshold and accents follow the velocities. */
void expectAccentsFollowVelocities (const SequenceState& pattern, const juce::String& where)
{
    for (int i = 0; i < SequenceState::numSteps; ++i)
    {
        // Recomputes on a copy and compares it with the original; updating the original in place
        // would hide a stale threshold or accent.
        auto check = pattern.steps[(size_t) i];
        check.updateAccentThreshold();
        check.updateAccents();
        EXPECT_EQ (check.accentThreshold, pattern.steps[(size_t) i].accentThreshold) << where << ", step " << i;
        EXPECT_EQ (check.accents, pattern.steps[(size_t) i].accents) << where << ", step " << i;
    }
}
}

TEST (GlobalSlider, ARoundTripRestoresEveryStep)
{
    // The slider is dragged from start to via and back. The far ends matter most: Gate from 50 to
    // 100 adds 50 to every gate, so a stored 80 becomes 130, beyond what may be played.
    struct Case { const char* slider; int start, via; };
    const Case cases[] = { { "Gate", 50, 70 }, { "Gate", 50, 0 }, { "Gate", 50, 100 }, { "Velocity", 100, 127 },
                           { "Velocity", 100, 3 }, { "Swing", 0, 60 } };
    for (const auto& c : cases)
    {
        TabRig rig;
        auto& slider = juce::String (c.slider) == "Gate" ? rig.tab->getGateSlider()
                     : juce::String (c.slider) == "Velocity" ? rig.tab->getVelocitySlider() : rig.tab->getSwingSlider();
        slider.setValue (c.start);
        // Closes the gesture that setValue may have opened, so its undo step is not counted with
        // the drag below.
        slider.finishGestureNow();
        const auto before = rig.pattern;
        const int snapshots = rig.state.snapshotRequests;
        const juce::String where = juce::String (c.slider) + " " + juce::String (c.start) + " -> " + juce::String (c.via);

        // One gesture there and back, in small moves as a drag makes them.
        TabRig::dragTo (slider, c.start, true);
        // Moves of 3 need not land on the target: from 50 towards 70 the loop stops after 68. The
        // separate drag after the loop therefore goes to the exact value.
        const int stride = c.via > c.start ? 3 : -3;
        for (int v = c.start; (stride > 0 ? v < c.via : v > c.via); v += stride)
            TabRig::dragTo (slider, v, false);
        TabRig::dragTo (slider, c.via, false);
        EXPECT_EQ (slider.getValue(), c.via) << where;

        const auto& there = rig.published();
        // The steps move by the slider's distance and are not scaled: Gate from 50 to 0 turns a
        // stored 30 into -20. Swing expects no change in either list, since it is kept beside the
        // steps.
        const int delta = c.via - c.start;
        for (int s = 0; s < SequenceState::numSteps; ++s)
        {
            const auto& was = before.steps[(size_t) s];
            const auto& now = there.steps[(size_t) s];
            for (size_t g = 0; g < was.gateVec.size(); ++g)
                EXPECT_EQ (now.gateVec[g], was.gateVec[g] + (juce::String (c.slider) == "Gate" ? delta : 0)) << where;
            for (size_t v = 0; v < was.velocityVec.size(); ++v)
                EXPECT_EQ (now.velocityVec[v], was.velocityVec[v] + (juce::String (c.slider) == "Velocity" ? delta : 0)) << where;
            // The stored entries may leave their ranges; what plays stays inside them.
            for (int hit = 0; hit < now.shapeValue; ++hit)
            {
                EXPECT_TRUE (now.getGate (hit) >= 5 && now.getGate (hit) <= 100) << where;
                EXPECT_TRUE (now.getVelocity (hit) >= 5 && now.getVelocity (hit) <= 127) << where;
            }
        }
        expectAccentsFollowVelocities (there, where + " (published)");
        EXPECT_EQ (rig.state.snapshotRequests, snapshots) << where << ": no undo step in the middle of a gesture";

        // Returns in a single jump, which must undo all the small moves. This works only because
        // stored entries are not limited on the way: a gate of 30 cut to 5 at the far end would
        // come back as 55.
        TabRig::dragTo (slider, c.start, false);
        slider.mouseUp (mouseAt (slider, 0, 0));
        EXPECT_EQ (rig.pattern.steps, before.steps) << where << ": back at the start, every step is restored";
        EXPECT_EQ (rig.published().steps, before.steps) << where;
        EXPECT_EQ (rig.pattern.globalSwing, before.globalSwing + 0) << where;

        // Ends the gesture explicitly, so the count below does not depend on how long after the
        // release it would otherwise end.
        slider.finishGestureNow();
        EXPECT_EQ (rig.state.snapshotRequests, snapshots + 1) << where << ": one undo step per gesture";
        // Being back at the start value does not clear the modified mark.
        EXPECT_TRUE (rig.model.patternPreset.isModified()) << where;
    }
}

TEST (GlobalSlider, ValuesLabelsAndPointerZones)
{
    TabRig rig;
    auto& gate = rig.tab->getGateSlider();
    const float w = (float) gate.getWidth(), h = (float) gate.getHeight();
    ASSERT_GT (w, 0.0f);

    // Above the track a press does nothing; on it the value under the pointer is set at once.
    gate.mouseDown (mouseAt (gate, w * 0.7f, h * 16.0f / 23.0f - 1.0f));
    EXPECT_EQ (rig.pattern.globalGate, 50);
    gate.mouseDown (mouseAt (gate, w * 0.7f, h - 1.0f));
    EXPECT_EQ (rig.pattern.globalGate, 70);
    EXPECT_EQ (gate.getValueLabel().getText(), "70%");
    // A drag goes on outside the component's bounds, so x may be larger than the width or
    // negative.
    gate.mouseDrag (mouseAt (gate, w * 3.0f, h - 1.0f));
    EXPECT_EQ (rig.pattern.globalGate, 100) << "beyond the end the value stops at the maximum";
    gate.mouseDrag (mouseAt (gate, -w, h - 1.0f));
    EXPECT_EQ (rig.pattern.globalGate, 0);
    gate.mouseUp (mouseAt (gate, 0, 0));
    gate.mouseDrag (mouseAt (gate, w * 0.5f, h - 1.0f));
    EXPECT_EQ (rig.pattern.globalGate, 0) << "after the release a drag does nothing";

    // Wheel: one step per event, downward movement (negative delta) raises the value.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -0.1f;
    gate.mouseWheelMove (mouseAt (gate, 10, h - 1.0f), wheel);
    EXPECT_EQ (rig.pattern.globalGate, 1);
    wheel.deltaY = 0.3f;
    // The first event takes the value from 1 to 0, and the second meets the minimum.
    gate.mouseWheelMove (mouseAt (gate, 10, h - 1.0f), wheel);
    gate.mouseWheelMove (mouseAt (gate, 10, h - 1.0f), wheel);
    EXPECT_EQ (rig.pattern.globalGate, 0) << "stops at the minimum";
    gate.mouseWheelMove (mouseAt (gate, 10, 1.0f), wheel);
    wheel.deltaY = 0.0f;
    wheel.deltaX = 0.5f;
    gate.mouseWheelMove (mouseAt (gate, 10, h - 1.0f), wheel);
    EXPECT_EQ (rig.pattern.globalGate, 0) << "above the track, and a sideways wheel, change nothing";

    // The velocity slider shows the parameter in percent of 0..127.
    struct Label { int value; const char* text; };
    // The share is rounded to the nearest percent: 64 of 127 is 50.4 and shows 50%, 1 is 0.8 and
    // shows 1%, 100 is 78.7 and shows 79%. The parameter itself keeps the raw value.
    for (auto [value, text] : { Label { 127, "100%" }, Label { 64, "50%" }, Label { 0, "0%" }, Label { 1, "1%" }, Label { 100, "79%" } })
    {
        rig.tab->getVelocitySlider().setValue (value);
        EXPECT_EQ (rig.tab->getVelocitySlider().getValueLabel().getText(), text) << value;
        EXPECT_EQ (rig.model.parameters.globalVelocity->get(), value);
    }
    EXPECT_EQ (GlobalSlider::labelTextFor (50.5f), "51%") << "halves round away from zero";
    EXPECT_EQ (GlobalSlider::valueAt (70.0f, 140.0f, 0, 100), 50);
    // 1/140 of 127 is about 0.9, so the result 1 shows that the position is rounded and not cut
    // down to 0.
    EXPECT_EQ (GlobalSlider::valueAt (1.0f, 140.0f, 0, 127), 1);

    // Host automation moves the label and writes no step.
    const auto steps = rig.pattern.steps;
    // The parameter is set past the slider, as a host does it, and takes a value from 0 to 1.
    // After one tick given by hand the label must show 20 of 127, which is 15.7 and so 16%.
    rig.model.parameters.globalVelocity->setValueNotifyingHost (rig.model.parameters.globalVelocity->convertTo0to1 (20));
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (rig.tab->getVelocitySlider().getValueLabel().getText(), "16%");
    EXPECT_EQ (rig.pattern.steps, steps);
}

TEST (SequenceTab, HeaderClickOpensTheStepToEdit)
{
    // In the step fields -1 means none; as opened it means that the click changes nothing. A
    // selected step comes before the playing one, and that before the first with hits. The strip's
    // edges at x 42 and 150 and y 11 and 31 lie outside it, while 43, 12 is just inside.
    struct Case { int selected, playing, firstWithHits; float x, y; int opened; };
    const Case cases[] = {
        { -1, -1, -1, 90, 20, -1 },  // nothing plays and every step is empty: nothing
        { -1, 5, -1, 90, 20, 5 },    // the playing step, even an empty one
        { -1, -1, 3, 90, 20, 3 },    // the first step with hits
        { -1, 5, 3, 90, 20, 5 },
        { 2, 5, 3, 90, 20, 2 },      // a step is selected already: the click does nothing
        { -1, 5, 3, 42, 20, -1 },    // on the strip's ends and outside it
        { -1, 5, 3, 150, 20, -1 },
        { -1, 5, 3, 90, 11, -1 },
        { -1, 5, 3, 90, 31, -1 },
        { -1, 5, 3, 43, 12, 5 },
    };
    for (const auto& c : cases)
    {
        TabRig rig;
        // The rig fills the steps with random hits. They are cleared so that the step named by the
        // case is the only one with hits.
        for (auto& step : rig.pattern.steps)
            step.shapeValue = 0;
        if (c.firstWithHits >= 0)
            rig.pattern.steps[(size_t) c.firstWithHits].shapeValue = 2;
        rig.pattern.selectedStep = c.selected;
        rig.model.currentStep = c.playing;
        // Starts as true, so a click that opens a step is seen to clear it.
        rig.model.sequenceTabShown = true;
        rig.tab->mouseDown (mouseAt (*rig.tab, c.x, c.y));
        const int expected = c.opened == -1 ? c.selected : c.opened;
        EXPECT_EQ (rig.pattern.selectedStep, expected) << c.x << ", " << c.y << " playing " << c.playing;
        // The flag falls only when the click itself opened a step. In the case with step 2 already
        // selected, opened is 2 as well, yet the flag has to stay set.
        EXPECT_EQ (rig.model.sequenceTabShown.load(), ! (c.opened >= 0 && c.selected == -1));
    }
}

TEST (SequenceTab, TheBypassDisablesAllButItsTwoButtons)
{
    TabRig rig;
    auto& tab = *rig.tab;
    ASSERT_NE (tab.getInternalButton(), nullptr);
    EXPECT_EQ (tab.getInternalButton()->getBounds(), juce::Rectangle<int> (147, 9, 24, 24));
    EXPECT_TRUE (tab.getGateSlider().isEnabled());

    rig.bypass().setValueNotifyingHost (1.0f);
    TestHelpers::tickSharedTimer();
    for (juce::Component* c : std::initializer_list<juce::Component*> { &tab.getGateSlider(), &tab.getSwingSlider(), &tab.getVelocitySlider(),
                                                                         &tab.getDynamicsSlider(), &tab.getCaptureButton(), &tab.getRetryButton() })
        EXPECT_FALSE (c->isEnabled()) << c->getName();
    EXPECT_TRUE (tab.getBypassButton().isEnabled());
    EXPECT_TRUE (tab.getInternalButton()->isEnabled());
    // Half of the full alpha: 127.5 rounded up to 128.
    EXPECT_EQ (tab.getRowTitle (0).getTextColour().getAlpha(), 128);
    EXPECT_EQ (tab.getGateSlider().getValueLabel().getTextColour().getAlpha(), 128);
    EXPECT_EQ (tab.getCaptureButton().getCaption().getTextColour().getAlpha(), 128);

    // Disabled controls ignore the mouse.
    const float h = (float) tab.getGateSlider().getHeight();
    // The handler is called directly, so the refusal has to come from the slider itself and not
    // from the way events are delivered.
    tab.getGateSlider().mouseDown (mouseAt (tab.getGateSlider(), 10, h - 1));
    EXPECT_EQ (rig.pattern.globalGate, 50);
    tab.getCaptureButton().mouseDown (mouseAt (tab.getCaptureButton(), 5, 5));
    EXPECT_FALSE (rig.pattern.captureToMidiFile);

    // The bypass button still works and brings them back.
    tab.getBypassButton().mouseDown (mouseAt (tab.getBypassButton(), 2, 2));
    // The click changes the bypass; the enabled states and text colours are looked at after the
    // next tick, as when the bypass was switched on.
    TestHelpers::tickSharedTimer();
    EXPECT_TRUE (tab.getGateSlider().isEnabled());
    EXPECT_TRUE (tab.getCaptureButton().isEnabled());
    EXPECT_EQ (tab.getRowTitle (0).getTextColour().getAlpha(), 255);
}

TEST (SequenceTab, TheMidiEffectEditionHasNoSoundSourceButton)
{
    TabRig rig (true);
    EXPECT_EQ (rig.tab->getInternalButton(), nullptr);
    // The place the button takes in the instrument. A hidden child may lie there, but no visible
    // one may cover the gap.
    const auto slot = Layout::settingsTab.scaled ({ 147, 9, 24, 24 }, 179.0f, 192.0f).toNearestInt();
    for (auto* child : rig.tab->getChildren())
        EXPECT_FALSE (child->isVisible() && child->getBounds().intersects (slot)) << child->getName();
    // Everything else is the instrument's.
    EXPECT_EQ (rig.tab->getChildren().size(), 13);
}

//==============================================================================
// The capture row.

TEST (MidiCapture, TheThreeStatesFollowTheModelAndTheEnginesWrite)
{
    TabRig rig;
    auto& button = rig.tab->getCaptureButton();
    const auto file = rig.state.captureFile;
    // Checked before anything is written or deleted, so the test stops here if the path lies
    // outside the app data folder.
    ASSERT_EQ (file.getParentDirectory(), ZB::getAppDataFolder());
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    auto caption = [&] { return button.getCaption().getText(); };
    auto tick = [] { TestHelpers::tickSharedTimer(); };

    // A file the state does not own, beside the capture file, is never touched.
    const auto foreign = file.getSiblingFile ("elsewhere_TindralCapture.mid");
    ASSERT_TRUE (foreign.replaceWithText ("MThd"));
    // An old capture file: the start deletes it.
    ASSERT_TRUE (file.replaceWithText ("MThd old"));
    rig.tab->updateCaptureState();
    EXPECT_EQ (caption(), "DRAG & DROP") << "a file left from before is ready at once";
    rig.tab->getRetryButton().mouseDown (mouseAt (rig.tab->getRetryButton(), 2, 2));
    tick();
    EXPECT_EQ (caption(), "CAPTURE MIDI");
    EXPECT_FALSE (rig.state.captureFileReady);

    int counter = rig.state.captureWrittenCounter.load();
    button.mouseDown (mouseAt (button, 5, 5));
    EXPECT_TRUE (rig.pattern.captureToMidiFile);
    EXPECT_TRUE (rig.published().captureToMidiFile);
    // A start moves the counter too, so a change in it does not by itself mean that a file has
    // been written.
    EXPECT_EQ (rig.state.captureWrittenCounter.load(), counter + 1);
    tick();
    EXPECT_EQ (caption(), "STOP CAPTURING...");
    EXPECT_EQ (button.getShownState(), MidiCaptureButton::State::capturing);

    // A file showing up while the capture runs (one the start could not delete) changes nothing.
    ASSERT_TRUE (file.replaceWithText ("MThd stale"));
    rig.tab->updateCaptureState();
    EXPECT_EQ (caption(), "STOP CAPTURING...");

    // Stop: until the engine has written, the file at the path is not the capture.
    button.mouseDown (mouseAt (button, 5, 5));
    // The flag is published by the click itself, before any tick, while the caption is checked
    // after one.
    EXPECT_FALSE (rig.published().captureToMidiFile);
    tick();
    // The stale file still lies at the path here, so its existence alone must not make the row
    // ready while a write is awaited.
    EXPECT_EQ (caption(), "CAPTURE MIDI");
    EXPECT_FALSE (rig.state.captureFileReady);

    // The engine's write moves the counter once the file is complete.
    ASSERT_TRUE (file.replaceWithText ("MThd new"));
    // Takes the engine's part. The file is put in place first and the counter moved second; the
    // other way round, a tick in between could take the stale file for the capture.
    rig.state.captureWrittenCounter.fetch_add (1);
    tick();
    EXPECT_EQ (caption(), "DRAG & DROP");
    EXPECT_TRUE (rig.state.captureFileReady);
    // -1 means that no write is awaited any more.
    EXPECT_EQ (rig.state.captureWriteAwaited, -1);

    // While ready, clicks do nothing.
    counter = rig.state.captureWrittenCounter.load();
    button.mouseDown (mouseAt (button, 5, 5));
    EXPECT_FALSE (rig.pattern.captureToMidiFile);
    EXPECT_EQ (rig.state.captureWrittenCounter.load(), counter);

    // The retry throws it away: idle again.
    rig.tab->getRetryButton().mouseDown (mouseAt (rig.tab->getRetryButton(), 2, 2));
    EXPECT_FALSE (file.exists());
    tick();
    EXPECT_EQ (caption(), "CAPTURE MIDI");

    // A start deletes only the derived file.
    ASSERT_TRUE (file.replaceWithText ("MThd"));
    // Both flags are set to idle by hand so that the next toggle is a start; with a capture
    // running it would be a stop.
    rig.pattern.captureToMidiFile = false;
    rig.state.captureFileReady = false;
    MidiCaptureButton::toggleCapture (rig.state);
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (foreign.existsAsFile());
    foreign.deleteFile();

    // A folder at the path counts as no file.
    MidiCaptureButton::toggleCapture (rig.state);
    ASSERT_TRUE (file.createDirectory());
    rig.state.captureWrittenCounter.fetch_add (1);
    tick();
    EXPECT_EQ (caption(), "CAPTURE MIDI");
    file.deleteRecursively();
}

TEST (MidiCapture, DraggingOutStartsOneDragOfTheReadyFileOnly)
{
    TabRig rig;
    auto& button = rig.tab->getCaptureButton();
    std::vector<juce::String> started;
    std::function<void()> finish;
    // dragStarter() returns a reference to a function that all buttons share. The copy is put back
    // at the end, since the replacements refer to locals of this test and must not outlive it.
    auto saved = MidiCaptureButton::dragStarter();
    // Reports a started drag but keeps its end callback, so the test decides when the drag is
    // over.
    MidiCaptureButton::dragStarter() = [&] (const juce::String& uri, juce::Component&, std::function<void()> onEnd)
    {
        started.push_back (uri);
        finish = onEnd;
        return true;
    };

    // Idle and capturing: dragging does nothing.
    button.mouseDrag (mouseAt (button, 5, 5));
    MidiCaptureButton::toggleCapture (rig.state);
    // The toggle above changed the state without going through the button, so the row is told to
    // look again.
    rig.tab->updateCaptureState();
    button.mouseDrag (mouseAt (button, 5, 5));
    EXPECT_TRUE (started.empty());
    MidiCaptureButton::toggleCapture (rig.state);

    ASSERT_TRUE (rig.state.captureFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (rig.state.captureFile.replaceWithText ("MThd"));
    rig.state.captureWrittenCounter.fetch_add (1);
    TestHelpers::tickSharedTimer();
    ASSERT_TRUE (rig.state.captureFileReady);

    // One drag; the drag events that follow while it runs start nothing.
    for (int i = 0; i < 5; ++i)
        button.mouseDrag (mouseAt (button, 5.0f + (float) i, 5));
    ASSERT_EQ (started.size(), 1u);
    EXPECT_EQ (started[0], MidiCaptureButton::fileUriOf (rig.state.captureFile));
    EXPECT_TRUE (started[0].startsWith ("file:///"));
    // Turning the URI back into a file shows that the escaping loses nothing.
    EXPECT_EQ (juce::URL (started[0]).getLocalFile(), rig.state.captureFile);
    finish();
    button.mouseDrag (mouseAt (button, 5, 5));
    EXPECT_EQ (started.size(), 2u) << "after the drag ends, the next one may start";

    // A drag the platform refuses leaves nothing running.
    MidiCaptureButton::dragStarter() = [&] (const juce::String&, juce::Component&, std::function<void()>) { return false; };
    // Ends the second drag, begun just above. Were it still running, the flag checked below would
    // be set whatever the refused drag did.
    finish();
    button.mouseDrag (mouseAt (button, 5, 5));
    EXPECT_FALSE (rig.state.captureDragActive);
    MidiCaptureButton::dragStarter() = saved;

    // The slashes stay as separators, while the space and the plus sign inside the names are
    // escaped as %20 and %2B.
    EXPECT_EQ (MidiCaptureButton::fileUriOf (juce::File ("/tmp/a b/c+d.mid")), "file:///tmp/a%20b/c%2Bd.mid");
}

TEST (MidiCapture, DragAndDropShowsOnceTheEngineHasWrittenTheCapture)
{
    TabRig rig;
    // Replaces the rig's random steps by a single hit in the first one, so the capture comes from
    // a small, known pattern. As in the rig, the derived accents are updated by hand and the
    // result is published for the processor.
    for (auto& step : rig.pattern.steps)
        step.reset();
    rig.pattern.steps[0].shapeValue = 1;
    rig.pattern.steps[0].updateAccentThreshold();
    rig.pattern.steps[0].updateAccents();
    rig.model.channel.publish();
    rig.processor.setHostType (1);

    auto& button = rig.tab->getCaptureButton();
    // Twice, with the retry between, and the gate moved before the second.
    for (int round = 0; round < 2; ++round)
    {
        button.mouseDown (mouseAt (button, 5, 5));
        HostingSupport::Run run;
        run.length = 48000;
        run.play (rig.processor);
        TestHelpers::tickSharedTimer();
        EXPECT_EQ (button.getCaption().getText(), "STOP CAPTURING...");

        // Read before the click on stop. The wait below asks for two moves beyond this value, so a
        // single one, such as a click on start makes, is not taken for the finished write.
        const int before = rig.state.captureWrittenCounter.load();
        button.mouseDown (mouseAt (button, 5, 5));
        TestHelpers::tickSharedTimer();
        EXPECT_EQ (button.getCaption().getText(), "CAPTURE MIDI") << "not at the click: the engine has not written yet";
        // The same Run object plays again, so settings not changed here carry over from the first
        // play.
        run.pressAt = -1;
        run.releaseAt = 0;
        run.length = 4096;
        run.play (rig.processor);
        // The message loop has to run while waiting, and the limit on the wait turns a write that
        // never comes into a failure of this round.
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rig.state.captureWrittenCounter.load() > before + 1; }))
            << "round " << round;
        TestHelpers::tickSharedTimer();
        EXPECT_EQ (button.getCaption().getText(), "DRAG & DROP");

        juce::FileInputStream in (rig.state.captureFile);
        ASSERT_TRUE (in.openedOk());
        juce::MidiFile midi;
        ASSERT_TRUE (midi.readFrom (in));
        // One event alone could be just the end marker of the track, so more than one is asked
        // for.
        EXPECT_GT (midi.getTrack (0)->getNumEvents(), 1);

        // Removes the file, so the second round cannot pass on the capture of the first.
        rig.tab->getRetryButton().mouseDown (mouseAt (rig.tab->getRetryButton(), 2, 2));
        TestHelpers::tickSharedTimer();
        EXPECT_EQ (button.getCaption().getText(), "CAPTURE MIDI");
        rig.tab->getGateSlider().setValue (52);
    }
}

TEST (MidiCapture, ANewTabShowsTheStateAtOnce)
{
    // Uses the plain rig, because the file has to exist before the tab is built. No tick follows
    // either, so the constructor itself must read the state.
    EditorRig rig;
    ASSERT_TRUE (rig.state.captureFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (rig.state.captureFile.replaceWithText ("MThd"));
    {
        SequenceSettingsTab tab (rig.state, rig.context());
        EXPECT_EQ (tab.getCaptureButton().getCaption().getText(), "DRAG & DROP");
    }
    rig.state.captureFile.deleteFile();
    rig.pattern.captureToMidiFile = true;
    SequenceSettingsTab tab (rig.state, rig.context());
    EXPECT_EQ (tab.getCaptureButton().getCaption().getText(), "STOP CAPTURING...");
}

TEST (MidiCapture, TheCaptureButtonTakesClicksAtItsRightEndWhileNoRetryIsShown)
{
    EditorRig rig;
    // An earlier test may have left a file at this path, and this one has to begin without it.
    rig.state.captureFile.deleteFile();
    juce::Component page;
    page.setSize (179, 192);
    SequenceSettingsTab tab (rig.state, rig.context());
    page.addAndMakeVisible (tab);
    tab.setBounds (page.getLocalBounds());
    const auto rightEnd = tab.getRetryButton().getBounds().getCentre();
    // The two buttons must overlap at this point, or the lookups below would not show which of
    // them gives way.
    ASSERT_TRUE (tab.getCaptureButton().getBounds().contains (rightEnd));

    EXPECT_EQ (tab.getComponentAt (rightEnd), &tab.getCaptureButton()) << "no file: the retry button is not there";
    ASSERT_TRUE (rig.state.captureFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (rig.state.captureFile.replaceWithText ("MThd"));
    // Nothing is ticked or updated after the file is written, so the hit test has to follow the
    // file itself and not a state stored earlier.
    EXPECT_EQ (tab.getComponentAt (rightEnd), &tab.getRetryButton()) << "a file: the retry button is drawn and takes it";
    rig.state.captureFile.deleteFile();
}

TEST (SequenceTab, TheShapesPageShowsItForNoSelection)
{
    EditorRig rig;
    MainShapesWindow page (rig.state, rig.context());
    page.setSize (989, 206);
    ASSERT_NE (page.getLowerPanel(), nullptr);
    // The cast checks the real type of the panel; the component name compared below is a separate
    // string that could differ from it.
    EXPECT_NE (dynamic_cast<SequenceSettingsTab*> (page.getLowerPanel()), nullptr);
    EXPECT_EQ (page.getLowerPanel()->getName(), "SequenceSettingsTab");
}
