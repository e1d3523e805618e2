#include "model/SequenceState.h"
#include <gtest/gtest.h>

namespace
{
    juce::ValueTree save (SequenceState& state)
    {
        ZB::Serializing::TreeSaver saver ("sequence");
        state.reflect (saver);
        return saver.tree;
    }

    void load (SequenceState& state, const juce::ValueTree& tree)
    {
        ZB::Serializing::TreeLoader loader (tree);
        state.reflect (loader);
    }

    juce::ValueTree stepTree (int shape, std::initializer_list<int> velocities)
    {
        juce::ValueTree step ("stepSettings");
        step.setProperty ("shapeValue", shape, nullptr);
        juce::ValueTree list ("velocityVec");
        for (int v : velocities)
            list.appendChild (juce::ValueTree ("velocity").setProperty ("value", v, nullptr), nullptr);
        step.appendChild (list, nullptr);
        return step;
    }
}

TEST (SequenceState, DefaultPattern)
{
    SequenceState state (false);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (state.steps[(size_t) i].shapeValue, i < 4 ? i + 1 : 0);

    const auto& four = state.steps[3];
    EXPECT_EQ (four.velocityVec, StepSettings::getShapeVelocities (4));
    EXPECT_EQ (four.accentThreshold, 71);
    EXPECT_EQ (state.selectedStep, -1);
    EXPECT_EQ (state.lowKey, 0);
    EXPECT_EQ (state.highKey, 127);
    EXPECT_EQ (state.globalGate, 50);
    EXPECT_EQ (state.internalTempo, 120.0);
}

TEST (SequenceState, StandaloneTakesItsOwnTempoAndIgnoresTransport)
{
    SequenceState plugin (false), standalone (true);
    EXPECT_EQ (plugin.tempoSource, 1);
    EXPECT_TRUE (plugin.followTransport);
    EXPECT_EQ (standalone.tempoSource, 2);
    EXPECT_FALSE (standalone.followTransport);
}

TEST (SequenceState, TreeFormHoldsOnlyThePattern)
{
    SequenceState state (false);
    state.noOfBarsIdx = 2;
    state.timeSigIdx = 4;
    state.randomiserType = "Short Strings";
    state.globalGate = 65;
    state.globalSwing = 12;
    state.dynamics = -7;
    state.steps[9].shapeValue = 6;
    state.steps[9].applyShapeDefaults();
    state.steps[9].gateVec[8] = 99;
    state.lowKey = 30;
    state.selectedStep = 4;

    const auto tree = save (state);
    const juce::StringArray expectedKeys { "noOfBarsIdx", "timeSigIdx", "randomiserType", "globalGate", "globalSwing", "dynamics" };
    ASSERT_EQ (tree.getNumProperties(), expectedKeys.size());
    for (int i = 0; i < expectedKeys.size(); ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), expectedKeys[i]);
    ASSERT_EQ (tree.getNumChildren(), 1);
    const auto list = tree.getChildWithName ("stepVec");
    ASSERT_EQ (list.getNumChildren(), 16);
    EXPECT_EQ (list.getChild (0).getType().toString(), "stepSettings");
    EXPECT_EQ (list.getChild (0).getChildWithName ("gateVec").getNumChildren(), 9);
    EXPECT_EQ (list.getChild (0).getChildWithName ("tieVec").getNumChildren(), 7);

    SequenceState loaded (false);
    load (loaded, tree);
    EXPECT_EQ (loaded.noOfBarsIdx, 2);
    EXPECT_EQ (loaded.timeSigIdx, 4);
    EXPECT_EQ (loaded.randomiserType, "Short Strings");
    EXPECT_EQ (loaded.globalGate, 65);
    EXPECT_EQ (loaded.globalSwing, 12);
    EXPECT_EQ (loaded.dynamics, -7);
    EXPECT_EQ (loaded.steps, state.steps);
    EXPECT_EQ (loaded.lowKey, 0);        // not part of the pattern
    EXPECT_EQ (loaded.selectedStep, -1);
}

TEST (SequenceState, AbsentKeysKeepValues)
{
    SequenceState state (false);
    state.dynamics = 9;
    state.steps[5].shapeValue = 7;
    state.steps[5].gateVec.fill (33);

    load (state, juce::ValueTree ("sequence"));
    EXPECT_EQ (state.dynamics, 9);
    EXPECT_EQ (state.steps[5].shapeValue, 7);

    // Sixteen steps without gate lists keep each step's gates.
    juce::ValueTree tree ("sequence");
    juce::ValueTree list ("stepVec");
    for (int i = 0; i < 16; ++i)
        list.appendChild (juce::ValueTree ("stepSettings"), nullptr);
    tree.appendChild (list, nullptr);
    load (state, tree);
    for (auto v : state.steps[5].gateVec)
        EXPECT_EQ (v, 33);
}

TEST (SequenceState, LoadedStepListIsPaddedOrCutToSixteen)
{
    SequenceState state (false);
    for (auto& step : state.steps)
        step.shapeValue = 8;

    juce::ValueTree shortTree ("sequence");
    juce::ValueTree shortList ("stepVec");
    shortList.appendChild (stepTree (2, { 80, 60 }), nullptr);
    shortList.appendChild (stepTree (1, { 90 }), nullptr);
    shortTree.appendChild (shortList, nullptr);
    load (state, shortTree);

    EXPECT_EQ (state.steps.size(), 16u);
    EXPECT_EQ (state.steps[0].shapeValue, 2);
    EXPECT_EQ (state.steps[0].accentThreshold, 70);
    EXPECT_EQ (state.steps[0].accents[0], 1);
    EXPECT_EQ (state.steps[0].accents[1], 0);
    EXPECT_EQ (state.steps[1].shapeValue, 1);
    for (size_t i = 2; i < 16; ++i)
        EXPECT_EQ (state.steps[i], StepSettings()) << i;

    juce::ValueTree longTree ("sequence");
    juce::ValueTree longList ("stepVec");
    for (int i = 0; i < 20; ++i)
        longList.appendChild (stepTree (i % 8 + 1, {}), nullptr);
    longTree.appendChild (longList, nullptr);
    load (state, longTree);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (state.steps[(size_t) i].shapeValue, i % 8 + 1);
}

TEST (SequenceState, LoadedRangesAreLimited)
{
    juce::ValueTree tree ("sequence");
    tree.setProperty ("noOfBarsIdx", 9, nullptr);
    tree.setProperty ("timeSigIdx", 40, nullptr);
    SequenceState state (false);
    load (state, tree);
    EXPECT_EQ (state.noOfBarsIdx, 3);
    EXPECT_EQ (state.timeSigIdx, 10);
}

TEST (SequenceState, CopyWithoutCategoryKeepsTheTarget)
{
    SequenceState source (false), target (false);
    source.randomiserType = "Synth";
    source.steps[3].shapeValue = 8;
    source.internalTempo = 99.0;
    target.randomiserType = "Bass";
    target.copyAllButCategoryFrom (source);

    EXPECT_EQ (target.randomiserType, "Bass");
    target.randomiserType = source.randomiserType;
    EXPECT_EQ (target, source);
}

//==============================================================================
// The dynamics moves each hit along a side fixed when the step's velocities were set, so any
// move of it and back restores every hit, and a file written before the sides were saved plays
// and moves as it did.
namespace
{
    /** Step 0 with two hits at 75 and 68 (accented, then not), everything else empty. */
    SequenceState twoHits()
    {
        SequenceState p;
        for (auto& step : p.steps)
            step.reset();
        p.steps[0].shapeValue = 2;
        p.updateAllAccents();
        p.steps[0].applyShapeDefaults();
        return p;
    }

    std::array<int, 2> played (const StepSettings& s) { return { s.getVelocity (0), s.getVelocity (1) }; }
}

TEST (DynamicsSides, AMoveAndBackRestoresEveryHitWhateverTheAccentsBecameBetween)
{
    for (const int amount : { -50, -10, -4, 3, 10, 50 })
    {
        auto p = twoHits();
        const auto before = p.steps;
        p.setDynamics (amount);
        // The velocity slider's shift up and down in between recomputes the accents.
        for (auto& v : p.steps[0].velocityVec) v += 1;
        p.updateAllAccents();
        for (auto& v : p.steps[0].velocityVec) v -= 1;
        p.updateAllAccents();
        p.setDynamics (0);
        EXPECT_TRUE (p.steps == before) << amount;
        EXPECT_EQ (played (p.steps[0]), (std::array<int, 2> { 75, 68 })) << amount;
    }
}

TEST (DynamicsSides, AMovedStepKeepsItsAccentsInLineWithItsVelocities)
{
    auto p = twoHits();
    p.setDynamics (-10);
    EXPECT_EQ (p.steps[0].velocityVec[0], 65);
    EXPECT_EQ (p.steps[0].velocityVec[1], 78);
    auto fresh = p.steps[0];
    fresh.updateAccentThreshold();
    fresh.updateAccents();
    EXPECT_EQ (fresh.accents, p.steps[0].accents);
    EXPECT_EQ (fresh.accentThreshold, p.steps[0].accentThreshold);
    EXPECT_EQ (played (p.steps[0]), (std::array<int, 2> { 65, 78 }));
}

TEST (DynamicsSides, SavedAndReloadedSidesStillLeadTheWayBack)
{
    auto p = twoHits();
    p.setDynamics (-10);          // accents now point the other way than the sides
    const auto tree = save (p);
    EXPECT_TRUE (tree.getChildWithName ("stepVec").getChild (0).getChildWithName (StepSettings::dynamicsSidesKey).isValid());
    EXPECT_FALSE (tree.getChildWithName ("stepVec").getChild (4).getChildWithName (StepSettings::dynamicsSidesKey).isValid())
        << "sides that equal the accents the velocities make are not written";
    // A load could not make these again: the step was cleared, the sides are its old content's.
    EXPECT_TRUE (tree.getChildWithName ("stepVec").getChild (1).getChildWithName (StepSettings::dynamicsSidesKey).isValid())
        << "a cleared step's sides are written";

    SequenceState loaded;
    load (loaded, tree);
    EXPECT_EQ (loaded.dynamics, -10);
    loaded.setDynamics (0);
    EXPECT_EQ (played (loaded.steps[0]), (std::array<int, 2> { 75, 68 }));
}

TEST (DynamicsSides, WhatALoadReadsTheNextSaveWritesWhateverThePatternHeldBefore)
{
    // Sides of every kind: moved away from the accents, beyond the shape, a cleared step's
    // (left by its content: here the other way than its old accents), and never set; loaded
    // into a fresh pattern and into one whose steps all held eight hits (a load leaves the
    // accents a step held beyond its shape).
    auto written = twoHits();
    written.setDynamics (-10);
    written.steps[1] = written.steps[0];
    written.steps[1].reset();
    written.steps[0].dynamicsSides[5] = 1;
    const auto tree = save (written);

    SequenceState fresh;
    auto filled = twoHits();
    for (auto& step : filled.steps)
    {
        step.shapeValue = 8;
        step.applyShapeDefaults();
    }
    for (auto* target : { &fresh, &filled })
    {
        load (*target, tree);
        EXPECT_EQ (save (*target).toXmlString(), tree.toXmlString());
    }
}

TEST (DynamicsSides, AFileWithoutSidesPlaysAndMovesAsItDidBefore)
{
    // A pattern saved at dynamics -10 whose velocities went 75, 68 -> 65, 78: the file holds
    // the shifted velocities and no sides.
    juce::ValueTree tree ("sequence");
    tree.setProperty ("dynamics", -10, nullptr);
    juce::ValueTree steps ("stepVec");
    juce::ValueTree step ("stepSettings");
    step.setProperty ("shapeValue", 2, nullptr);
    juce::ValueTree velocities ("velocityVec");
    for (int v : { 65, 78, 75, 75, 75, 75, 75, 75 })
        velocities.appendChild (juce::ValueTree ("velocity").setProperty ("value", v, nullptr), nullptr);
    step.appendChild (velocities, nullptr);
    steps.appendChild (step, nullptr);
    tree.appendChild (steps, nullptr);

    auto p = twoHits();
    load (p, tree);
    // Played from the stored velocities with accents recomputed from them, as before.
    EXPECT_EQ (played (p.steps[0]), (std::array<int, 2> { 65, 78 }));
    // The slider then moved the hits by those accents: hit 2 up, hit 1 down.
    EXPECT_EQ (p.steps[0].dynamicsSides[0], 0);
    EXPECT_EQ (p.steps[0].dynamicsSides[1], 1);
    p.setDynamics (0);
    EXPECT_EQ (p.steps[0].velocityVec[0], 55);
    EXPECT_EQ (p.steps[0].velocityVec[1], 88);
    // Saved again, it is written as it was read.
    EXPECT_FALSE (save (p).getChildWithName ("stepVec").getChild (0).getChildWithName (StepSettings::dynamicsSidesKey).isValid());
}

TEST (DynamicsSides, NewContentTakesItsSidesFromItsAccents)
{
    auto p = twoHits();
    p.setDynamics (-10);
    auto& step = p.steps[0];
    step.shapeValue = 4;
    step.applyShapeDefaults();
    EXPECT_EQ (step.dynamicsSides, step.accents);

    StepSettings copy;
    copy.takeValuesFrom (step);
    EXPECT_EQ (copy.dynamicsSides, step.dynamicsSides);
}
