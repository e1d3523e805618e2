// The pattern's dynamics moves each hit along a side fixed when the step's velocities were set,
// so any move of it and back restores every hit, and a file written before the sides were saved
// plays and moves as it did.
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
    EXPECT_FALSE (tree.getChildWithName ("stepVec").getChild (1).getChildWithName (StepSettings::dynamicsSidesKey).isValid())
        << "sides that equal the accents are not written";

    SequenceState loaded;
    load (loaded, tree);
    EXPECT_EQ (loaded.dynamics, -10);
    loaded.setDynamics (0);
    EXPECT_EQ (played (loaded.steps[0]), (std::array<int, 2> { 75, 68 }));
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
