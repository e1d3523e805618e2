// The selected step's tab: its bar editors, delay slider, mute and tie buttons, resets
// and page switch, on a real processor's model.
#include "editor/EditorTestRig.h"
#include "editor/tabs/ShapeSettingsTab.h"
#include "editor/shell/MainShapesWindow.h"

namespace
{
// Builds an event for calling a mouse handler directly, with p in the component's own coordinates.
// The press position equals the current position and the drag flag is false, so a handler that
// needs a real drag distance must be given an event made by hand, as the value bubble test does.
juce::MouseEvent eventAt (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods = {})
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1, false);
}

// The braces zero the other fields, so the turn has no horizontal part and is neither reversed,
// smooth nor inertial.
juce::MouseWheelDetails wheel (float deltaY)
{
    juce::MouseWheelDetails w {};
    w.deltaY = deltaY;
    return w;
}

/** A processor whose step `index` has these velocities (the shape is their count) and is
    selected, with the step's tab open at twice the design size. */
struct TabRig : EditorRig
{
    // Declared in the derived struct, so it is destroyed before the base's state and model, which
    // the tab is built on.
    std::unique_ptr<ShapeSettingsTab> tab;
    // Not zero, so an edit that landed on the first step by mistake would fail the checks.
    int index = 5;

    // Writes the step, publishes it and builds the tab on it, replacing any earlier tab. Only the
    // velocities, the shape and the values derived from them are set: a delay, rest or tie that a
    // test stored beforehand is kept and published too. At most eight velocities fit.
    ShapeSettingsTab& open (std::vector<int> velocities, bool midiEffect = false)
    {
        {
            // The lock covers the edit and the publish as one unit and is released at the closing
            // brace, before the tab is built.
            const SequenceStateChannel::ScopedWrite write (model.channel.getWriterLock());
            auto& s = pattern.steps[(size_t) index];
            s.shapeValue = (int) velocities.size();
            for (size_t i = 0; i < velocities.size(); ++i)
                s.velocityVec[i] = velocities[i];
            // The threshold comes first because the accents are worked out from it: { 100, 90 }
            // gives 95, and only the 100 is accented.
            s.updateAccentThreshold();
            s.updateAccents();
            s.updateHasTiesOrRests();
            pattern.selectedStep = index;
            model.channel.publish();
        }
        // Both flags are cleared after the setup, so whatever a test finds set later was caused by
        // its own actions.
        model.sequenceTabShown = false;
        model.patternPreset.setModified (false);
        tab = std::make_unique<ShapeSettingsTab> (state, midiEffect ? midiEffectContext() : context());
        tab->setSize (358, 384);
        return *tab;
    }

    // This is the pattern being edited, without lock or publish. A value written through it is not
    // in published() until some edit of the tab publishes the pattern.
    StepSettings& step() { return pattern.steps[(size_t) index]; }
    // Asks the channel anew on every call, so each check sees the version of the latest publish.
    const StepSettings& published() { return model.channel.acquireLatest()->steps[(size_t) index]; }

    /** A point on hit `hit`'s bar, at this height fraction from its top. */
    static juce::Point<int> onBar (HitBarEditor& bars, int hit, float fromTop)
    {
        // The x comes from the editor's own bar layout for its present hit count, so the point
        // stays on the bar for any shape. The height is a fraction of the whole editor, not of the
        // filled part: 0.25 from the top means a gate of 75.
        const auto area = HitBarEditor::barArea (hit, bars.getHitCount(), (float) bars.getWidth(), (float) bars.getHeight(), 1.0f);
        return { juce::roundToInt (area.getCentreX()), juce::roundToInt (fromTop * (float) bars.getHeight()) };
    }
};
}

//==============================================================================
TEST (HitBars, APositionIsOnABarOnlyStrictlyInsideIt)
{
    // An expected -1 means no bar. Bar i starts at gap + i * (gap + 12) in a width of 140, so with
    // 8 hits bar 1 starts at 4.89 + 16.89 = 21.78: x 17 lies in the gap before it and x 22 on it.
    // No hits or no width must also give -1.
    struct Case { float x, width; int hits, expected; };
    // 2 hits in 140: bars 12 wide, gaps 38.67: bar 0 spans 38.67..50.67, bar 1 89.33..101.33.
    const Case cases[] = { { 38.0f, 140, 2, -1 }, { 39.0f, 140, 2, 0 }, { 50.0f, 140, 2, 0 }, { 51.0f, 140, 2, -1 },
                           { 70.0f, 140, 2, -1 }, { 90.0f, 140, 2, 1 }, { 101.0f, 140, 2, 1 }, { 102.0f, 140, 2, -1 },
                           // 8 hits: gaps of (140 - 96) / 9 = 4.89; bar 0 spans 4.89..16.89, bar 7 123.11..135.11
                           { 5.0f, 140, 8, 0 }, { 4.0f, 140, 8, -1 }, { 135.0f, 140, 8, 7 }, { 136.0f, 140, 8, -1 },
                           { 17.0f, 140, 8, -1 }, { 22.0f, 140, 8, 1 },
                           // the bar's own edges belong to no hit: 1 hit in 140 spans 64..76
                           { 64.0f, 140, 1, -1 }, { 64.5f, 140, 1, 0 }, { 76.0f, 140, 1, -1 },
                           // scaled: 1 hit in 280 spans 128..152
                           { 129.0f, 280, 1, 0 }, { 127.0f, 280, 1, -1 },
                           { 50.0f, 140, 0, -1 }, { 50.0f, 0, 2, -1 } };
    for (const auto& c : cases)
        EXPECT_EQ (HitBarEditor::barAt (c.x, c.width, c.hits), c.expected) << "x " << c.x << " width " << c.width << " hits " << c.hits;
}

TEST (HitBars, PressWheelAndHintValuesFollowTheirScales)
{
    // A press gives the share of the height below it, times 100 or 127, and not less than 5.
    // Heights outside the editor end at the limits. The two scales treat fractions differently: y
    // 1 of 80 is a gate of 98.75, expected as 99, while y 30 of 40 is a velocity of 31.75,
    // expected as 31. With ctrl the height does not matter and the defaults 50 and 75 come back.
    struct Press { int y, height; bool ctrl; int gate, velocity; };
    const Press presses[] = { { 0, 40, false, 100, 127 }, { 40, 40, false, 5, 5 }, { 20, 40, false, 50, 63 },
                              { 39, 40, false, 5, 5 },   { 38, 40, false, 5, 6 },   { 30, 40, false, 25, 31 },
                              { -5, 40, false, 100, 127 }, { 45, 40, false, 5, 5 }, { 3, 40, true, 50, 75 },
                              { 1, 80, false, 99, 125 } };
    for (const auto& p : presses)
    {
        EXPECT_EQ (HitBarEditor::gateFromPress (p.y, p.height, p.ctrl), p.gate) << "y " << p.y << " of " << p.height;
        EXPECT_EQ (HitBarEditor::velocityFromPress (p.y, p.height, p.ctrl), p.velocity) << "y " << p.y << " of " << p.height;
    }

    // An empty result means that nothing is stored. Otherwise the gate is first brought into 5 to
    // 100 and then moved by one, so 3 goes up to 6 and 120 goes down to 99. Turning further past a
    // limit leaves even an out-of-range value such as 130 as it is.
    struct Wheel { int gate; bool up; std::optional<int> stored; };
    const Wheel wheels[] = { { 3, true, 6 },    { 4, true, 6 },     { 5, true, 6 },   { 50, true, 51 }, { 99, true, 100 },
                             { 100, true, {} }, { 130, true, {} },  { 120, false, 99 }, { 101, false, 99 },
                             { 100, false, 99 }, { 6, false, 5 },    { 5, false, {} }, { -3, false, {} } };
    for (const auto& w : wheels)
        EXPECT_EQ (HitBarEditor::gateAfterWheel (w.gate, w.up), w.stored) << "gate " << w.gate << (w.up ? " up" : " down");

    // The wheel starts from the velocity that the hit plays, not from the stored one, so the
    // threshold and then the accents must be up to date before velocityAfterWheel is asked.
    StepSettings s;
    s.shapeValue = 3;
    s.velocityVec = { 127, 60, 4, 75, 75, 75, 75, 75 };
    s.updateAccentThreshold(); // (127 + 4) / 2 = 65
    s.updateAccents();
    EXPECT_EQ (HitBarEditor::velocityAfterWheel (s, 0, true), std::nullopt);         // stored 127: nothing
    EXPECT_EQ (HitBarEditor::velocityAfterWheel (s, 0, false), 126);
    EXPECT_EQ (HitBarEditor::velocityAfterWheel (s, 1, true), 61);
    EXPECT_EQ (HitBarEditor::velocityAfterWheel (s, 2, true), 6);                     // plays at 5
    EXPECT_EQ (HitBarEditor::velocityAfterWheel (s, 2, false), std::nullopt);        // stored 4: nothing

    // The tip sits on the bar's centre, 7 units above its top (140 x 40 design).
    const auto gateTip = HitBarEditor::hintPosition (HitBarEditor::Kind::gate, 0, 1, 50);
    // A single hit spans 64 to 76, which puts its centre at 70. A gate of 50 fills half of the 40
    // units, so the bar's top is at 20 and the tip at 20 - 7 = 13.
    EXPECT_FLOAT_EQ (gateTip.x, 70.0f);
    EXPECT_FLOAT_EQ (gateTip.y, 13.0f);
    const auto velocityTip = HitBarEditor::hintPosition (HitBarEditor::Kind::velocity, 1, 2, 127);
    // Bar 1 of 2 starts at 89.33 and its centre is 6 further on. A velocity of 127 reaches the top
    // edge, so the tip lands above the editor, at -7.
    EXPECT_NEAR (velocityTip.x, 95.33333f, 1e-4f);
    EXPECT_FLOAT_EQ (velocityTip.y, -7.0f);
}

TEST (HitBars, AGateSpreadsAlongEveryTiedNeighbourAndStopsAtTheFirstUntiedPair)
{
    // Entry i of the ties joins hits i and i + 1, so eight hits have seven ties. In the second row
    // hit 3 reaches back over ties 2 and 1 to hit 1; tie 3 is off, so the tie between hits 4 and 5
    // is never reached.
    struct Case { std::array<int, 7> ties; int hit; std::array<int, 9> expected; };
    const Case cases[] = {
        { { 1, 1, 0, 0, 0, 0, 0 }, 1, { 80, 80, 80, 50, 50, 50, 50, 50, 50 } },
        { { 0, 1, 1, 0, 1, 0, 0 }, 3, { 50, 80, 80, 80, 50, 50, 50, 50, 50 } },
        { { 0, 0, 0, 0, 0, 0, 1 }, 7, { 50, 50, 50, 50, 50, 50, 80, 80, 50 } },
        { { 1, 1, 1, 1, 1, 1, 1 }, 0, { 80, 80, 80, 80, 80, 80, 80, 80, 50 } }, // the ninth entry is no hit's
        { { 0, 0, 0, 0, 0, 0, 0 }, 4, { 50, 50, 50, 50, 80, 50, 50, 50, 50 } },
    };
    for (const auto& c : cases)
    {
        StepSettings s;
        s.tieVec = c.ties;
        // The hit's own gate is stored here and the call spreads the value to its neighbours. The
        // 50s expected elsewhere are the gates of a fresh StepSettings.
        s.gateVec[(size_t) c.hit] = 80;
        NoteGateSettings::propagateAlongTies (s, c.hit, 80);
        EXPECT_EQ (s.gateVec, c.expected) << "hit " << c.hit;
    }
}

//==============================================================================
TEST (HitBars, AVelocityPressRecomputesTheAccentsBeforeTheTipAndThePublish)
{
    TabRig rig;
    auto& tab = rig.open ({ 100, 90 }); // threshold 95, hit 0 accented
    auto& bars = tab.getVelocityBars();
    // Counted after the tab is open, so that only requests caused by the gestures below are
    // measured.
    const int requestsBefore = rig.state.snapshotRequests;
    const auto top = TabRig::onBar (bars, 1, 0.0f);

    bars.mouseDown (eventAt (bars, top.toFloat()));

    EXPECT_EQ (rig.step().velocityVec[1], 127);
    // (127 + 100) / 2 = 113 after truncation. Hit 0 with its 100 is now below the threshold and
    // loses the accent, and hit 1 takes it over.
    EXPECT_EQ (rig.step().accentThreshold, 113);
    EXPECT_EQ (rig.step().accents[0], 0);
    EXPECT_EQ (rig.step().accents[1], 1);
    // The tip shows what the hit now plays (with the old accents it would read 95).
    EXPECT_TRUE (rig.state.valueShown);
    EXPECT_EQ (rig.state.shownValue, 127);
    EXPECT_EQ (rig.step().getVelocity (1), 127);
    // The engine's copy carries the new threshold and accents.
    EXPECT_EQ (rig.published().velocityVec[1], 127);
    EXPECT_EQ (rig.published().accentThreshold, 113);
    EXPECT_EQ (rig.published().getVelocity (1), 127);
    EXPECT_EQ (rig.published().getVelocity (0), 100);
    EXPECT_TRUE (rig.model.patternPreset.isModified());
    EXPECT_EQ (bars.getDraggedHit(), 1);

    // A drag is part of the gesture; the undo step comes once, when the gesture settles.
    bars.mouseDrag (eventAt (bars, TabRig::onBar (bars, 1, 0.5f).toFloat()));
    // Half the height gives 63.5, stored as 63. The drag goes on editing the hit found by the
    // press.
    EXPECT_EQ (rig.step().velocityVec[1], 63);
    bars.mouseUp (eventAt (bars, top.toFloat()));
    // Releasing the button does not end the gesture. It counts as settled only when the timer
    // fires, which the test triggers by hand instead of waiting.
    EXPECT_EQ (rig.state.snapshotRequests, requestsBefore);
    EXPECT_TRUE (bars.isInteracting());
    bars.timerCallback();
    EXPECT_EQ (rig.state.snapshotRequests, requestsBefore + 1);
    EXPECT_FALSE (bars.isInteracting());

    // A press on the gap edits nothing and hides the tip; its gesture asks for no undo step.
    const int hintsBefore = rig.state.hintCounter.load();
    bars.mouseDown (eventAt (bars, { 2.0f, 10.0f }));
    EXPECT_FALSE (rig.state.valueShown);
    EXPECT_EQ (rig.state.hintCounter.load(), hintsBefore + 1);
    bars.mouseUp (eventAt (bars, { 2.0f, 10.0f }));
    bars.timerCallback();
    EXPECT_EQ (rig.state.snapshotRequests, requestsBefore + 1);

    // Hovering shows the played value without editing; leaving the bars takes the tip away.
    bars.mouseMove (eventAt (bars, TabRig::onBar (bars, 0, 0.9f).toFloat()));
    EXPECT_TRUE (rig.state.valueShown);
    // Hovering uses only the horizontal position to find the hit: at 0.9 from the top a press
    // would store a low velocity, but the tip must show the 100 that hit 0 plays.
    EXPECT_EQ (rig.state.shownValue, rig.step().getVelocity (0));
    bars.mouseExit (eventAt (bars, { -5.0f, 10.0f }));
    EXPECT_FALSE (rig.state.valueShown);
    EXPECT_EQ (rig.state.snapshotRequests, requestsBefore + 1);
}

TEST (HitBars, GateEditsFollowTiesWheelAndCtrl)
{
    TabRig rig;
    auto& tab = rig.open ({ 75, 75, 75 });
    // Ties 0 and 1 chain all three hits together, so an edit of one gate must show on the others.
    // Each check below therefore looks at a hit other than the one under the pointer, or at the
    // whole chain.
    rig.step().tieVec[0] = 1;
    rig.step().tieVec[1] = 1;
    auto& bars = tab.getGateBars();

    bars.mouseDown (eventAt (bars, TabRig::onBar (bars, 1, 0.25f).toFloat())); // 75 %
    bars.mouseUp (eventAt (bars, {}));
    EXPECT_EQ ((std::vector<int> { rig.step().gateVec[0], rig.step().gateVec[1], rig.step().gateVec[2] }), (std::vector<int> { 75, 75, 75 }));
    EXPECT_EQ (rig.state.shownValue, 75);

    // This height alone would give a gate of about 10; ctrl makes it the default 50, and hit 0 at
    // the far end of the chain must get it as well.
    bars.mouseDown (eventAt (bars, TabRig::onBar (bars, 2, 0.9f).toFloat(), juce::ModifierKeys::ctrlModifier));
    bars.mouseUp (eventAt (bars, {}));
    EXPECT_EQ (rig.step().gateVec[0], 50);

    bars.mouseWheelMove (eventAt (bars, TabRig::onBar (bars, 0, 0.5f).toFloat()), wheel (0.1f));
    EXPECT_EQ (rig.step().gateVec[2], 51);
    // Each wheel event moves the gate by one whatever its delta: 51 goes to 50 and then to 49.
    bars.mouseWheelMove (eventAt (bars, TabRig::onBar (bars, 0, 0.5f).toFloat()), wheel (-0.1f));
    bars.mouseWheelMove (eventAt (bars, TabRig::onBar (bars, 0, 0.5f).toFloat()), wheel (-0.1f));
    EXPECT_EQ (rig.step().gateVec[1], 49);
    EXPECT_EQ (rig.published().gateVec[1], 49);
}

TEST (HitBars, RightClickMutesTheVelocityBarKeepsTiesTheGateBarUntiesBothSides)
{
    TabRig rig;
    auto& tab = rig.open ({ 75, 75, 75 });
    rig.step().tieVec = { 1, 1, 0, 0, 0, 0, 0 };
    rig.step().updateHasTiesOrRests();
    const auto right = juce::ModifierKeys::rightButtonModifier;

    auto& velocity = tab.getVelocityBars();
    // In lengthVec 0 is a rest and 1 a sounding hit. From the velocity bars a right press changes
    // only this, so both ties around hit 1 must survive.
    velocity.mouseDown (eventAt (velocity, TabRig::onBar (velocity, 1, 0.5f).toFloat(), right));
    EXPECT_EQ (rig.step().lengthVec[1], 0);
    EXPECT_EQ (rig.step().tieVec[0], 1);
    EXPECT_EQ (rig.step().tieVec[1], 1);
    // Dragging during a right press edits nothing; nor does a left press on a rest.
    velocity.mouseDrag (eventAt (velocity, TabRig::onBar (velocity, 1, 0.0f).toFloat(), right));
    velocity.mouseUp (eventAt (velocity, {}));
    const int before = rig.step().velocityVec[1];
    velocity.mouseDown (eventAt (velocity, TabRig::onBar (velocity, 1, 0.0f).toFloat()));
    // The wheel follows the same rule: hit 1 is still a rest, so its velocity must not move.
    velocity.mouseWheelMove (eventAt (velocity, TabRig::onBar (velocity, 1, 0.0f).toFloat()), wheel (0.5f));
    velocity.mouseUp (eventAt (velocity, {}));
    EXPECT_EQ (rig.step().velocityVec[1], before);

    auto& gate = tab.getGateBars();
    gate.mouseDown (eventAt (gate, TabRig::onBar (gate, 1, 0.5f).toFloat(), right)); // unmutes, unties 0-1 and 1-2
    gate.mouseUp (eventAt (gate, {}));
    EXPECT_EQ (rig.step().lengthVec[1], 1);
    EXPECT_EQ (rig.step().tieVec[0], 0);
    EXPECT_EQ (rig.step().tieVec[1], 0);
    // With the rest and both ties gone nothing is left to mark, so the flag has to be worked out
    // again after the edit and before the publish, or the engine's copy would keep the old one.
    EXPECT_FALSE (rig.step().hasTiesOrRests);
    EXPECT_FALSE (rig.published().hasTiesOrRests);
    EXPECT_GE (rig.state.editedStepCounter, 1);
    EXPECT_EQ (rig.state.editedStep, rig.index);
}

//==============================================================================
TEST (StepTab, ButtonsPerHitAndPageSwitching)
{
    // There is one mute button per hit but a tie only between neighbours, so n hits have n - 1
    // ties, and an empty step has neither kind.
    struct Case { std::vector<int> velocities; size_t mutes, ties; };
    const Case cases[] = { { {}, 0, 0 }, { { 75 }, 1, 0 }, { { 75, 75 }, 2, 1 }, { std::vector<int> (8, 75), 8, 7 } };
    for (const auto& c : cases)
    {
        TabRig rig;
        auto& tab = rig.open (c.velocities);
        EXPECT_EQ (tab.getMuteButtons().size(), c.mutes);
        EXPECT_EQ (tab.getTieButtons().size(), c.ties);
        EXPECT_FALSE (tab.isDelayPageShown());
        EXPECT_EQ (tab.getSectionTitle().getText(), "NOTE LENGTH");
        EXPECT_TRUE (tab.getGateBars().isVisible());
        EXPECT_FALSE (tab.getDelaySlider().isVisible());

        auto* firstReset = tab.getLowerReset();
        tab.getRightSwitch().mouseDown (eventAt (tab.getRightSwitch(), {}));
        EXPECT_TRUE (tab.isDelayPageShown());
        EXPECT_EQ (tab.getSectionTitle().getText(), "NOTE DELAY");
        // The tie buttons are removed on the delay page rather than hidden, so a reference to one
        // must not be kept across a page switch.
        EXPECT_TRUE (tab.getTieButtons().empty());
        EXPECT_TRUE (tab.getDelaySlider().isVisible() && tab.getDelaySlider().isEnabled());
        EXPECT_FALSE (tab.getGateBars().isVisible());
        // The lower reset belongs to the page that is shown. Ask for it again after a switch
        // instead of keeping the pointer.
        EXPECT_EQ (tab.getLowerReset()->getName(), "DelayReset");

        tab.getLeftSwitch().mouseDown (eventAt (tab.getLeftSwitch(), {}));
        EXPECT_FALSE (tab.isDelayPageShown());
        EXPECT_EQ (tab.getTieButtons().size(), c.ties);
        EXPECT_EQ (tab.getLowerReset()->getName(), "GateReset");
        EXPECT_NE (tab.getLowerReset(), nullptr);
        (void) firstReset;
        // Ties made again on the way back must be children of the tab, otherwise they would be
        // neither drawn nor clicked.
        for (const auto& t : tab.getTieButtons())
            EXPECT_EQ (t->getParentComponent(), &tab);
    }
}

TEST (StepTab, TheThreeResetsLeaveTheStepWholeWithOneUndoStepEach)
{
    TabRig rig;
    auto& tab = rig.open ({ 20, 30, 40 });
    {
        // The step gets a rest, a tie, uneven gates and a delay at once, so each reset can be
        // checked both for what it clears and for what it leaves to the others.
        auto& s = rig.step();
        s.lengthVec[1] = 0;
        s.tieVec[0] = 1;
        s.gateVec = { 10, 20, 30, 40, 50, 60, 70, 80, 90 };
        s.delay = 60.0f;
        s.updateHasTiesOrRests();
    }

    int requests = rig.state.snapshotRequests;
    tab.getVelocityReset().mouseDown (eventAt (tab.getVelocityReset(), {}));
    // The velocities return to the defaults of the three-hit shape and the rest on hit 1 goes, as
    // lengthVec is all ones again. Gates, ties and delay are outside this reset.
    EXPECT_EQ (rig.step().velocityVec, StepSettings::getShapeVelocities (3));
    EXPECT_EQ (rig.step().lengthVec, (StepSettings::LengthList { 1, 1, 1, 1, 1, 1, 1, 1 }));
    EXPECT_TRUE (rig.step().hasTiesOrRests) << "the tie is still there";
    EXPECT_EQ (rig.state.snapshotRequests, ++requests);
    EXPECT_TRUE (rig.model.patternPreset.isModified());

    tab.getLowerReset()->mouseDown (eventAt (*tab.getLowerReset(), {}));
    EXPECT_EQ (rig.step().gateVec, (StepSettings::GateList { 50, 50, 50, 50, 50, 50, 50, 50, 50 }));
    EXPECT_EQ (rig.step().tieVec, (StepSettings::TieList {}));
    EXPECT_FALSE (rig.step().hasTiesOrRests) << "no stale rest marker";
    EXPECT_FALSE (rig.published().hasTiesOrRests);
    EXPECT_EQ (rig.state.snapshotRequests, ++requests);

    // A rest alone, cleared by the velocity reset: the marker goes too.
    rig.step().lengthVec[2] = 0;
    rig.step().updateHasTiesOrRests();
    tab.getVelocityReset().mouseDown (eventAt (tab.getVelocityReset(), {}));
    EXPECT_FALSE (rig.step().hasTiesOrRests);
    EXPECT_FALSE (rig.published().hasTiesOrRests);
    // The reset just made asked for an undo step too, so the running count has to include it
    // before the last comparison.
    ++requests;

    // The delay reset: one undo step, also after the slider's gesture time has passed.
    tab.togglePage();
    EXPECT_EQ (rig.step().delay, 60.0f);
    tab.getLowerReset()->mouseDown (eventAt (*tab.getLowerReset(), {}));
    EXPECT_EQ (rig.step().delay, 0.0f);
    EXPECT_EQ (rig.published().delay, 0.0f);
    EXPECT_EQ (tab.getDelaySlider().getValue(), 0.0);
    // The thumb's travel is (delay + 120) * 0.41666666 * 1.26, which is 120 * 0.525 = 63 for a
    // delay of zero.
    EXPECT_FLOAT_EQ (tab.getDelaySlider().getThumbX(), 63.0f);
    // Moving the slider back to zero could start a gesture of its own. The wait lets that time
    // pass, so a second undo request would be seen.
    TestHelpers::runMessageLoop (900);
    EXPECT_EQ (rig.state.snapshotRequests, requests + 1);
}

TEST (StepTab, OpeningTheDelayPageOnlyShowsTheStoredDelay)
{
    // Two of these lie outside the slider's range of -120 to 120 and 30.5 is not a whole number,
    // so a slider that wrote back what it shows would change the step.
    for (const float stored : { 0.0f, 480.0f, 30.5f, -200.0f })
    {
        TabRig rig;
        rig.step().delay = stored;
        auto& tab = rig.open ({ 75, 75 });
        const int requests = rig.state.snapshotRequests;
        const int edits = rig.state.editedStepCounter;
        tab.togglePage();
        // A late write or undo request could come from a timer, so the message loop and the shared
        // timer both run before the checks.
        TestHelpers::runMessageLoop (900);
        TestHelpers::tickSharedTimer (2);
        EXPECT_EQ (rig.step().delay, stored) << "no clamping or rounding by looking";
        EXPECT_FALSE (rig.model.patternPreset.isModified()) << stored;
        EXPECT_EQ (rig.state.snapshotRequests, requests) << stored;
        EXPECT_EQ (rig.state.editedStepCounter, edits) << stored;
        // Only the display is limited and rounded: 480 shows as 120, 30.5 as 31 and -200 as -120,
        // while the step keeps its own value.
        EXPECT_EQ (tab.getDelaySlider().getValue(), juce::jlimit (-120.0, 120.0, std::round ((double) stored)));
    }
}

TEST (StepTab, MovingTheDelaySliderWritesPublishesAndGivesOneUndoStepPerGesture)
{
    TabRig rig;
    auto& tab = rig.open ({ 75 });
    tab.togglePage();
    auto& slider = tab.getDelaySlider();
    const int requests = rig.state.snapshotRequests;
    // The synchronous notification runs the listeners inside setValue, so the step can be checked
    // straight away. No message loop runs between the three values, which keeps them in one
    // gesture.
    for (const double v : { 10.0, 30.0, -45.0 })
        slider.setValue (v, juce::sendNotificationSync);
    EXPECT_EQ (rig.step().delay, -45.0f);
    EXPECT_EQ (rig.published().delay, -45.0f);
    // For -45 this is 75 * 0.41666666 * 1.26 = 39.375.
    EXPECT_FLOAT_EQ (slider.getThumbX(), (-45.0f + 120.0f) * 0.41666666f * 1.26f);
    EXPECT_TRUE (rig.model.patternPreset.isModified());
    EXPECT_EQ (rig.state.snapshotRequests, requests);
    TestHelpers::runMessageLoop (900);
    EXPECT_EQ (rig.state.snapshotRequests, requests + 1);
}

TEST (StepTab, TheDelayTipPointsAtTheThumbNotTheMiddle)
{
    // At 100 ticks either way the thumb is about 0.38 of the width from the middle, so a tip
    // centred on the slider would fail both position checks.
    for (const float stored : { -100.0f, 100.0f })
    {
        TabRig rig;
        rig.step().delay = stored;
        auto& tab = rig.open ({ 75 });
        tab.togglePage();
        // The tab goes on the desktop at a known place because thumb and tip are compared in
        // screen coordinates.
        tab.addToDesktop (0);
        tab.setTopLeftPosition (300, 300);
        tab.setVisible (true);
        auto& slider = tab.getDelaySlider();
        slider.mouseDown (pressOn (slider));
        auto* tip = slider.getCurrentPopupDisplay();
        ASSERT_NE (tip, nullptr);
        const float w = (float) slider.getWidth();
        // getThumbX gives the thumb's left edge on a track 138 units wide. Adding 6 reaches its
        // centre, and the division scales that to the slider's real width.
        const auto thumbCentre = slider.localPointToGlobal (juce::Point<float> ((slider.getThumbX() + 6.0f) / 138.0f * w, 0.0f));
        const auto tipCentre = tip->getScreenBounds().getCentreX();
        EXPECT_NEAR ((float) tipCentre, thumbCentre.x, 0.1f * w) << stored;
        EXPECT_GT (std::abs ((float) tipCentre - (float) slider.getScreenBounds().getCentreX()), 0.2f * w) << stored;
        slider.mouseUp (pressOn (slider));
        tab.removeFromDesktop();
    }
}

TEST (StepTab, DelayTextsAtTheTempoInUse)
{
    // There are 960 ticks to a quarter note, so 120 ticks at 120 bpm are an eighth of 500 ms, or
    // 62.5 ms. Rounding goes away from zero, -31.25 to -31.3, and a value that rounds to zero
    // carries no minus sign. Without a tempo the text falls back to ticks.
    struct Case { double ticks; std::optional<double> bpm; const char* text; };
    // Milliseconds to a tenth (a value tip reads "53.6 ms", not "53.5714 ms").
    const Case cases[] = { { 120, 120.0, "62.5 ms" },  { -60, 120.0, "-31.3 ms" }, { 120, 140.0, "53.6 ms" },
                           { 120, 100.0, "75.0 ms" },  { 0, 120.0, "0.0 ms" },     { 1, 120.0, "0.5 ms" },
                           { 120, 60.0, "125.0 ms" },  { 89, 120.0, "46.4 ms" },   { -0.05, 120.0, "0.0 ms" },
                           { 60, std::nullopt, "60 ticks" } };
    for (const auto& c : cases)
        EXPECT_EQ (DelaySlider::delayText (c.ticks, c.bpm), juce::String (c.text)) << c.ticks;

    // The labels name the slider's ends, 120 ticks either way. That is an eighth of a quarter
    // note, hence 1/32 when there is no tempo to convert with.
    struct Range { std::optional<double> bpm; const char* minus; const char* plus; };
    const Range ranges[] = { { 120.0, "-62.5 ms", "+62.5 ms" }, { 100.0, "-75.0 ms", "+75.0 ms" },
                             { 140.0, "-53.6 ms", "+53.6 ms" }, { std::nullopt, "-1/32", "+1/32" } };
    for (const auto& r : ranges)
    {
        const auto [minus, plus] = ShapeSettingsTab::delayRangeTexts (r.bpm);
        EXPECT_EQ (minus, juce::String (r.minus));
        EXPECT_EQ (plus, juce::String (r.plus));
    }

    // Which tempo: the internal one unchanged, or the last block's (multiplier applied).
    TabRig rig;
    // The two tempos differ, so each text shows which one was used: 120 ticks are 75 ms at 100 bpm
    // but 31.25 ms at 240.
    rig.pattern.tempoSource = internalTempoSource;
    rig.pattern.internalTempo = 100.0;
    rig.model.currentTempo = 240.0;
    auto& tab = rig.open ({ 75 });
    tab.togglePage();
    EXPECT_EQ (tab.getPlusRangeLabel().getText(), "+75.0 ms");
    EXPECT_EQ (tab.getMinusRangeLabel().getText(), "-75.0 ms");
    EXPECT_EQ (tab.getDelaySlider().getTextFromValue (-60), "-37.5 ms");
    rig.pattern.tempoSource = hostTempo;
    EXPECT_EQ (tab.getDelaySlider().getTextFromValue (120), "31.3 ms");
    // The slider's text takes the tempo at every call, whereas the range labels are checked only
    // after the delay page has been left and opened again.
    tab.togglePage();
    tab.togglePage();
    EXPECT_EQ (tab.getPlusRangeLabel().getText(), "+31.3 ms");
    // A tempo of zero counts as none, as does a tempo source that is neither the host nor the
    // internal one.
    rig.model.currentTempo = 0.0;
    EXPECT_EQ (tab.getDelaySlider().getTextFromValue (120), "120 ticks");
    rig.pattern.tempoSource = 7;
    EXPECT_EQ (DelaySlider::tempoOf (rig.state), std::nullopt);
}

TEST (StepTab, MuteAndTieButtonsEditTheStepAtOnce)
{
    TabRig rig;
    auto& tab = rig.open ({ 75, 75, 75 });
    // Both hits that the first tie joins start as rests, since a tie between silent hits has to
    // make them sound.
    rig.step().lengthVec[0] = 0;
    rig.step().lengthVec[1] = 0;
    rig.step().updateHasTiesOrRests();
    int requests = rig.state.snapshotRequests;
    const int edits = rig.state.editCounter;

    auto& tie = *tab.getTieButtons()[0];
    tie.mouseDown (eventAt (tie, {}));
    EXPECT_EQ (rig.step().lengthVec[0], 1);
    EXPECT_EQ (rig.step().lengthVec[1], 1);
    EXPECT_EQ (rig.step().tieVec[0], 1);
    EXPECT_TRUE (rig.published().hasTiesOrRests);
    EXPECT_EQ (rig.state.snapshotRequests, ++requests);
    tie.mouseDown (eventAt (tie, {}));
    EXPECT_EQ (rig.step().tieVec[0], 0);
    // Removing the tie does not bring the rests back: the first click overwrote them and their
    // former state is not remembered.
    EXPECT_EQ (rig.step().lengthVec[0], 1);
    EXPECT_FALSE (rig.published().hasTiesOrRests);
    EXPECT_EQ (rig.state.snapshotRequests, ++requests);

    auto& mute = *tab.getMuteButtons()[2];
    mute.mouseDown (eventAt (mute, {}));
    EXPECT_EQ (rig.step().lengthVec[2], 0);
    EXPECT_TRUE (rig.published().hasTiesOrRests);
    EXPECT_EQ (rig.state.snapshotRequests, ++requests);
    // A click is a whole edit by itself: the three clicks give three edits and three undo requests
    // at once, with no gesture timer to wait for.
    EXPECT_EQ (rig.state.editCounter, edits + 3);
    EXPECT_EQ (rig.state.editedStep, rig.index);
    EXPECT_TRUE (rig.model.patternPreset.isModified());

    mute.mouseEnter (eventAt (mute, {}));
    // The tip's text is brought up to date by the shared timer, not by the mouse handler, so a
    // tick is needed after each move.
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (tab.getMuteTip().label.getText(), "MUTE");
    mute.mouseExit (eventAt (mute, {}));
    tie.mouseEnter (eventAt (tie, {}));
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (tab.getMuteTip().label.getText(), "");
    EXPECT_EQ (tab.getTieTip().label.getText(), "TIE");
    tie.mouseExit (eventAt (tie, {}));
}

TEST (StepTab, ValueTipShowsPercentOnlyForGates)
{
    TabRig rig;
    auto& tab = rig.open ({ 75 });
    // The tab is driven through the shared state alone. Raising hintCounter announces a change,
    // and the next tick of the shared timer puts it into the label.
    rig.state.shownValue = 37;
    rig.state.valueShown = true;
    rig.state.velocityAreaActive = true;
    ++rig.state.hintCounter;
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (tab.getValueTip().label.getText(), "37");
    rig.state.velocityAreaActive = false;
    ++rig.state.hintCounter;
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (tab.getValueTip().label.getText(), "37%");
    rig.state.valueShown = false;
    ++rig.state.hintCounter;
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (tab.getValueTip().label.getText(), "");

    // The pointer's half of the tab: over the velocity bars (above 110 of 192) or below.
    tab.mouseMove (eventAt (tab, { 100.0f, 220.0f }));
    // The tab is at twice the design size: y 220 is exactly 110 and still counts as the velocity
    // half, while 221 is 110.5 and does not.
    EXPECT_TRUE (rig.state.velocityAreaActive);
    tab.mouseMove (eventAt (tab, { 100.0f, 221.0f }));
    EXPECT_FALSE (rig.state.velocityAreaActive);
}

TEST (StepTab, TheHeaderLeavesTheStepOnlyInsideItsStrip)
{
    struct Case { float x, y; bool leaves; };
    // The strip runs from 42 to 150 across and from 11 to 31 down, and its edges do not belong to
    // it. The points are in design units and are doubled for the event.
    const Case cases[] = { { 42, 20, false }, { 42.5f, 20, true }, { 149.5f, 20, true }, { 150, 20, false },
                           { 100, 11, false }, { 100, 11.5f, true }, { 100, 30.5f, true }, { 100, 31, false }, { 20, 20, false } };
    for (const auto& c : cases)
    {
        // Leaving the step changes the selection, so each point needs a fresh rig.
        TabRig rig;
        auto& tab = rig.open ({ 75 });
        tab.mouseDown (eventAt (tab, { c.x * 2.0f, c.y * 2.0f }));
        EXPECT_EQ (rig.pattern.selectedStep == -1, c.leaves) << c.x << ", " << c.y;
        EXPECT_EQ (rig.model.sequenceTabShown.load(), c.leaves) << c.x << ", " << c.y;
    }
}

TEST (StepTab, TheSoundSourceButtonOnlyWhereTheEditionHasSoundControls)
{
    for (const bool midiEffect : { false, true })
    {
        TabRig rig;
        auto& tab = rig.open ({ 75, 75 }, midiEffect);
        const auto slot = Layout::settingsTab.scaled ({ 147, 9, 24, 24 }, 358.0f, 384.0f);
        if (midiEffect)
        {
            EXPECT_EQ (tab.getInternalButton(), nullptr);
            // A missing button is not enough: no other visible child may reach into the place
            // where it would be.
            for (auto* child : tab.getChildren())
                EXPECT_FALSE (child->isVisible() && child->getBoundsInParent().toFloat().intersects (slot)) << child->getName();
        }
        else
        {
            ASSERT_NE (tab.getInternalButton(), nullptr);
            // The hundredth of a pixel keeps float rounding in the scaled slot from failing the
            // containment check.
            EXPECT_TRUE (tab.getInternalButton()->getBoundsInParent().toFloat().expanded (0.01f).contains (slot));
        }
    }
}

TEST (StepTab, TheShapesPageShowsTheSelectedStepsTab)
{
    TabRig rig;
    rig.open ({ 75, 75 });
    // open() was needed only for the step's data and the selection. Its tab is dropped, so the one
    // checked below is the page's own.
    rig.tab.reset();
    MainShapesWindow page (rig.state, rig.context());
    page.setSize (989, 206);
    EXPECT_EQ (page.getLowerPanelKind(), MainShapesWindow::Panel::stepSettings);
    auto* tab = dynamic_cast<ShapeSettingsTab*> (page.getLowerPanel());
    ASSERT_NE (tab, nullptr);
    EXPECT_EQ (tab->getStepIndex(), rig.index);
    EXPECT_EQ (tab->getMuteButtons().size(), 2u);
}

//==============================================================================
// The X server's wheel: button 4 (up) must reach the bars as a positive delta.
TEST (StepTabOnScreen, TheWheelTurnedUpUnderX11RaisesTheVelocity)
{
    TabRig rig;
    auto& tab = rig.open ({ 60, 60 });
    // Declared after the rig, so the window is destroyed first. It only shows the tab, which the
    // rig owns.
    juce::Component window;
    window.setOpaque (true);
    window.setBounds (120, 90, 358, 384);
    window.addAndMakeVisible (tab);
    window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window.setVisible (true);
    // Real pointer input reaches only a component that is on screen, so the test waits for that
    // and then gives the window some time to settle.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return tab.isShowing(); }));
    TestHelpers::runMessageLoop (300);

    auto& bars = tab.getVelocityBars();
    const auto target = bars.localPointToGlobal (TabRig::onBar (bars, 0, 0.5f));
    // Goes through the shell and returns its status, so a missing xdotool fails the assertions on
    // 0 instead of passing unnoticed.
    const auto xdotool = [] (const juce::String& args) { return std::system (("xdotool " + args).toRawUTF8()); };
    ASSERT_EQ (xdotool ("mousemove " + juce::String (target.x) + " " + juce::String (target.y)), 0);
    TestHelpers::runMessageLoop (200);

    ASSERT_EQ (xdotool ("click 4"), 0);
    // The click arrives through the X server's event queue, so the loop runs until the velocity
    // changes, for at most three seconds. The exact value is checked separately, as a click must
    // move it by one only.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rig.step().velocityVec[0] != 60; }, 3000));
    EXPECT_EQ (rig.step().velocityVec[0], 61) << "wheel up gives a positive delta";

    ASSERT_EQ (xdotool ("click 5"), 0);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rig.step().velocityVec[0] != 61; }, 3000));
    EXPECT_EQ (rig.step().velocityVec[0], 60) << "wheel down gives a negative delta";

    window.removeFromDesktop();
    window.removeChildComponent (&tab);
}

// Pictures of the tab for looking at by hand: TINDRAL_STEPTAB_SHOTS=<folder>.
TEST (StepTabPictures, BothPagesInEveryThemeAndEdition)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("TINDRAL_STEPTAB_SHOTS", {});
    // Without the variable the test is reported as skipped, so a normal run writes no pictures.
    if (folder.isEmpty())
        GTEST_SKIP() << "set TINDRAL_STEPTAB_SHOTS to a folder to write the pictures";
    for (const bool midiEffect : { false, true })
        for (int theme = 1; theme <= 3; ++theme)
        {
            TabRig rig;
            rig.state.theme = theme;
            // The rest, the tie and the delay are stored before open(), which keeps them and
            // publishes them with the velocities.
            rig.step().lengthVec[2] = 0;
            rig.step().tieVec[0] = 1;
            rig.step().delay = -40.0f;
            auto& tab = rig.open ({ 110, 60, 90, 40, 127 }, midiEffect);
            juce::Component back;
            back.setSize (358, 384);
            back.addAndMakeVisible (tab);
            auto& bars = tab.getVelocityBars();
            bars.mouseMove (eventAt (bars, TabRig::onBar (bars, 1, 0.6f).toFloat()));
            TestHelpers::tickSharedTimer();
            // The length page must come first: togglePage flips whatever is shown, and it is
            // called once, for the second picture.
            for (const bool delayPage : { false, true })
            {
                if (delayPage)
                    tab.togglePage();
                juce::Image image (juce::Image::RGB, 358, 384, true);
                {
                    juce::Graphics g (image);
                    // The plain colour goes under the snapshot, since the picture has no alpha
                    // channel and transparent parts of the tab would have nothing behind them.
                    g.fillAll (juce::Colour (theme == 1 ? 0xff4b8fc8 : (theme == 2 ? 0xff1d2230 : 0xff2a1408)));
                    g.drawImageAt (back.createComponentSnapshot (back.getLocalBounds(), true, 1.0f), 0, 0);
                }
                juce::File out (folder + "/steptab-" + (midiEffect ? "mfx-" : "") + "theme" + juce::String (theme)
                                + (delayPage ? "-delay" : "-length") + ".png");
                // juce::FileOutputStream writes on at the end of an existing file, so an old
                // picture must be deleted first.
                out.deleteFile();
                juce::FileOutputStream stream (out);
                juce::PNGImageFormat().writeImageToStream (image, stream);
            }
            back.removeChildComponent (&tab);
        }
}

TEST (DelaySlider, TheValueBubbleIsDrawnInsideTheWindowClearOfTheNoteDelayCaption)
{
    for (int k = 1; k <= 2; ++k)
    {
        SCOPED_TRACE (k);
        TabRig rig;
        auto& tab = rig.open ({ 100, 100 });
        // The tab as it sits in the editor, with more of the editor below it.
        juce::Component window;
        // The window is taller than the tab, 300 against 192 units, which leaves room below the
        // slider for the bubble. setBounds then replaces the size that open() gave the tab.
        window.setSize (179 * k, 300 * k);
        window.addAndMakeVisible (tab);
        tab.setBounds (0, 0, 179 * k, 192 * k);
        tab.togglePage();
        window.addToDesktop (0);
        window.setVisible (true);
        ASSERT_EQ (tab.getSectionTitle().getText(), "NOTE DELAY");

        auto& slider = tab.getDelaySlider();
        ASSERT_TRUE (slider.isShowing());
        const auto thumb = juce::Point<float> ((slider.getThumbX() + 6.0f) / 138.0f * (float) slider.getWidth(), (float) slider.getHeight() / 2.0f);
        // Taken before the press, so the bubble is the expected difference from the later
        // snapshot.
        const auto before = window.createComponentSnapshot (window.getLocalBounds());
        const auto now = juce::Time::getCurrentTime();
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        // Made by hand because the drag that follows needs the left button, a press position apart
        // from the current one and the drag flag set, none of which eventAt gives without being
        // asked or at all.
        slider.mouseDown (juce::MouseEvent (source, thumb, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                            &slider, &slider, now, thumb, now, 1, false));
        const auto moved = thumb + juce::Point<float> (10.0f * (float) k, 0.0f);
        slider.mouseDrag (juce::MouseEvent (source, moved, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                            &slider, &slider, now, thumb, now, 1, true));

        auto* bubble = slider.getCurrentPopupDisplay();
        ASSERT_NE (bubble, nullptr) << "dragging shows the value";
        EXPECT_FALSE (bubble->isOnDesktop()) << "no window of its own, whose background would be opaque";
        EXPECT_TRUE (window.isParentOf (bubble));

        // The caption's pixels are the same with the bubble shown.
        const auto during = window.createComponentSnapshot (window.getLocalBounds());
        // The caption's bounds are relative to the tab and the snapshots to the window, so they
        // are converted before pixels are read.
        const auto caption = window.getLocalArea (&tab, tab.getSectionTitle().getBoundsInParent());
        int changed = 0;
        for (int y = caption.getY(); y < caption.getBottom(); ++y)
            for (int x = caption.getX(); x < caption.getRight(); ++x)
                changed += before.getPixelAt (x, y) != during.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (changed, 0) << "the bubble at " << window.getLocalArea (bubble->getParentComponent(), bubble->getBoundsInParent()).toString()
                               << ", the caption at " << caption.toString();
        juce::PNGImageFormat png;
        const auto file = juce::File (TINDRAL_BUILD_DIR).getChildFile ("screenshots/labels/delay-bubble-" + juce::String (k) + "x.png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        png.writeImageToStream (during, out);
        // The release comes after the snapshot and the picture, as the bubble is needed for as
        // long as it is being measured.
        slider.mouseUp (juce::MouseEvent (source, moved, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &slider, &slider, now, thumb, now, 1, true));
    }
}
