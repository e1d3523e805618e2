/*
 * Checks how a step's shape, the number of hits it plays from 0 to 8, drives its fixed-size lists
 * and the values derived from them. The helpers build a step from a shape and carry it to a value
 * tree and back, with the same reflect method serving both directions. Writing a list entry
 * directly leaves accentThreshold, accents and hasTiesOrRests as they were, so such an edit needs
 * the matching update call before they are read. The later tests load hand-built trees to show
 * what missing, short, long or out-of-range data does to a step.
 */
#include "model/StepSettings.h"
#include <gtest/gtest.h>

namespace
{
    // The shape has to be set first, because applyShapeDefaults takes the velocities for the
    // current shapeValue and derives the threshold and accents from them.
    StepSettings stepWithShape (int shape)
    {
        StepSettings step;
        step.shapeValue = shape;
        step.applyShapeDefaults();
        return step;
    }

    juce::ValueTree save (StepSettings& step)
    {
        ZB::Serializing::TreeSaver saver ("stepSettings");
        step.reflect (saver);
        return saver.tree;
    }

    // Fields whose keys the tree lacks keep what the step held before, so the values a caller puts
    // in the step beforehand are part of the test.
    void load (StepSettings& step, const juce::ValueTree& tree)
    {
        ZB::Serializing::TreeLoader loader (tree);
        step.reflect (loader);
    }
}

TEST (StepSettings, DefaultsHaveTheFixedListSizes)
{
    StepSettings step;
    EXPECT_EQ (step.shapeValue, 0);
    EXPECT_EQ (step.velocityVec.size(), 8u);
    EXPECT_EQ (step.lengthVec.size(), 8u);
    EXPECT_EQ (step.gateVec.size(), 9u);
    EXPECT_EQ (step.tieVec.size(), 7u);
    EXPECT_EQ (step.accents.size(), 8u);
    for (auto v : step.velocityVec) EXPECT_EQ (v, 75);
    for (auto v : step.gateVec) EXPECT_EQ (v, 50);
}

TEST (StepSettings, ShapeDefaultsGiveThresholdAndAccents)
{
    // accents lists just the hits that the shape plays, so its length equals shape and the
    // unplayed entries of the step go unchecked.
    struct Case { int shape; int threshold; std::vector<int> accents; };
    // The threshold is the midpoint of the highest and lowest velocity, and a hit that reaches it
    // is an accent. With one hit both ends are the same value, 75, so the hit equals the threshold
    // and still counts.
    const Case cases[] = {
        { 1, 75, { 1 } },
        { 4, 71, { 1, 0, 0, 1 } },
        { 5, 71, { 1, 0, 0, 0, 1 } },
        { 8, 71, { 1, 1, 1, 1, 0, 0, 1, 1 } },
    };

    for (const auto& c : cases)
    {
        const auto step = stepWithShape (c.shape);
        EXPECT_EQ (step.accentThreshold, c.threshold) << "shape " << c.shape;
        for (size_t i = 0; i < c.accents.size(); ++i)
            EXPECT_EQ (step.accents[i], c.accents[i]) << "shape " << c.shape << " hit " << i;
    }

    const auto five = stepWithShape (5);
    EXPECT_EQ (five.getVelocity (0), 77);
    EXPECT_EQ (five.getVelocity (1), 65);
}

TEST (StepSettings, EffectiveVelocityAndGateLimits)
{
    StepSettings step;
    step.shapeValue = 2;
    step.velocityVec[0] = 3;
    step.velocityVec[1] = 100;
    step.updateAccentThreshold();
    step.updateAccents();
    // The threshold uses the stored velocities, before they are limited: (3 + 100) / 2 is 51 in
    // integer division, while the limited value 5 would give 52. The range of 5 to 127 is applied
    // when getVelocity reads the hit.
    EXPECT_EQ (step.accentThreshold, 51);
    EXPECT_EQ (step.getVelocity (0), 5);
    EXPECT_EQ (step.getVelocity (1), 100);

    step.velocityVec[1] = 200;
    step.updateAccentThreshold();
    step.updateAccents();
    EXPECT_EQ (step.getVelocity (1), 127);

    step.gateVec[0] = 0;
    step.gateVec[1] = 150;
    EXPECT_EQ (step.getGate (0), 5);
    EXPECT_EQ (step.getGate (1), 100);

    // Hit numbers outside the lists never read past them.
    EXPECT_EQ (step.getVelocity (8), 5);
    // Index 9 is one past the nine gates and gives the default 50. Index -1 gives 50 as well, not
    // the 5 of entry 0, so a bad index is not moved to the nearest entry.
    EXPECT_EQ (step.getGate (9), 50);
    EXPECT_EQ (step.getGate (-1), 50);
}

TEST (StepSettings, EmptyShapeKeepsVelocitiesAndZeroesThreshold)
{
    auto step = stepWithShape (4);
    step.shapeValue = 0;
    step.applyShapeDefaults();
    EXPECT_EQ (step.velocityVec, StepSettings::getShapeVelocities (4));
    EXPECT_EQ (step.accentThreshold, 0);
}

TEST (StepSettings, ResetEmptiesButKeepsDerivedFields)
{
    auto step = stepWithShape (6);
    step.isRandom = true;
    step.delay = 40.0f;
    step.lengthVec[2] = 0;
    // reset leaves the threshold of shape 6 in place although the velocities return to 75. A
    // caller that needs it to match the new values has to run updateAccentThreshold afterwards.
    const auto threshold = step.accentThreshold;
    step.reset();

    EXPECT_EQ (step.shapeValue, 0);
    EXPECT_FALSE (step.isRandom);
    EXPECT_EQ (step.delay, 0.0f);
    EXPECT_EQ (step.lengthVec[2], 1);
    for (auto v : step.velocityVec) EXPECT_EQ (v, 75);
    EXPECT_EQ (step.accentThreshold, threshold);
}

TEST (StepSettings, TiesAndRestsOnlyCountPlayedHits)
{
    StepSettings step;
    step.shapeValue = 3;
    step.tieVec[2] = 1;   // between hits 2 and 3: beyond a three-hit step
    // A length of 0 is a rest. Hit 5 is not played with shape 3, so it must not raise the flag.
    step.lengthVec[5] = 0;
    step.updateHasTiesOrRests();
    EXPECT_FALSE (step.hasTiesOrRests);

    step.tieVec[1] = 1;
    step.updateHasTiesOrRests();
    EXPECT_TRUE (step.hasTiesOrRests);

    // The tie is cleared so that the rest on hit 2, the last one played, is the sole cause of the
    // flag.
    step.tieVec[1] = 0;
    step.lengthVec[2] = 0;
    step.updateHasTiesOrRests();
    EXPECT_TRUE (step.hasTiesOrRests);

    step.shapeValue = 8;
    step.tieVec.fill (1);
    step.updateHasTiesOrRests();
    EXPECT_TRUE (step.hasTiesOrRests);
}

TEST (StepSettings, TakeValuesFromLeavesTheSourceWhole)
{
    auto a = stepWithShape (3);
    // Set without an update call, so the threshold in a is still the one for the default
    // velocities when takeValuesFrom reads the step.
    a.velocityVec[0] = 110;
    a.gateVec[8] = 33;
    a.tieVec[1] = 1;
    a.isRandom = true;
    a.delay = 12.5f;
    auto b = stepWithShape (7);

    // Swap through a temporary, as the step grid does.
    StepSettings temp;
    temp.takeValuesFrom (a);
    a.takeValuesFrom (b);
    b.takeValuesFrom (temp);

    EXPECT_EQ (a.shapeValue, 7);
    EXPECT_EQ (a.velocityVec, StepSettings::getShapeVelocities (7));
    EXPECT_EQ (b.shapeValue, 3);
    EXPECT_EQ (b.velocityVec[0], 110);
    EXPECT_EQ (b.gateVec[8], 33);
    EXPECT_EQ (b.tieVec[1], 1);
    EXPECT_TRUE (b.isRandom);
    EXPECT_EQ (b.delay, 12.5f);
    EXPECT_EQ (temp.velocityVec[0], 110);

    // The target's accents follow its new velocities.
    EXPECT_EQ (b.accentThreshold, (110 + 68) / 2);
    // The midpoint 89 comes from the velocities that were handed over, not from the old threshold
    // in a. Hit 0 with 110 lies above it and hit 1 below.
    EXPECT_EQ (b.accents[0], 1);
    EXPECT_EQ (b.accents[1], 0);
    EXPECT_EQ (a.accentThreshold, stepWithShape (7).accentThreshold);
}

TEST (StepSettings, TreeFormRoundTrip)
{
    auto step = stepWithShape (5);
    step.delay = 119.25f;
    step.isRandom = true;
    step.lengthVec[1] = 0;
    step.gateVec[8] = 77;
    step.tieVec[6] = 1;

    const auto tree = save (step);
    EXPECT_EQ (tree.getChildWithName ("velocityVec").getNumChildren(), 8);
    EXPECT_EQ (tree.getChildWithName ("lengthVec").getNumChildren(), 8);
    EXPECT_EQ (tree.getChildWithName ("gateVec").getNumChildren(), 9);
    EXPECT_EQ (tree.getChildWithName ("tieVec").getNumChildren(), 7);
    EXPECT_EQ (tree.getChildWithName ("gateVec").getChild (0).getType().toString(), "gate");
    EXPECT_EQ ((int) tree.getChildWithName ("tieVec").getChild (6).getProperty ("value"), 1);

    StepSettings loaded;
    load (loaded, tree);
    EXPECT_EQ (loaded.shapeValue, 5);
    EXPECT_EQ (loaded.delay, 119.25f);
    EXPECT_TRUE (loaded.isRandom);
    EXPECT_EQ (loaded.velocityVec, step.velocityVec);
    EXPECT_EQ (loaded.lengthVec, step.lengthVec);
    EXPECT_EQ (loaded.gateVec, step.gateVec);
    EXPECT_EQ (loaded.tieVec, step.tieVec);
}

TEST (StepSettings, LoadedListsArePaddedOrCutToTheirSizes)
{
    juce::ValueTree tree ("stepSettings");
    tree.setProperty ("shapeValue", 8, nullptr);

    juce::ValueTree velocities ("velocityVec");   // two entries: the rest become defaults
    for (int v : { 90, 91 })
        velocities.appendChild (juce::ValueTree ("velocity").setProperty ("value", v, nullptr), nullptr);
    tree.appendChild (velocities, nullptr);

    juce::ValueTree ties ("tieVec");               // twelve entries: cut to seven
    for (int i = 0; i < 12; ++i)
        ties.appendChild (juce::ValueTree ("tie").setProperty ("value", 1, nullptr), nullptr);
    tree.appendChild (ties, nullptr);

    tree.appendChild (juce::ValueTree ("gateVec"), nullptr);   // empty: all defaults

    StepSettings step;
    // Neither 20 nor 0 is a default, so the checks can tell a list that was reset to defaults from
    // one that was left alone.
    step.gateVec.fill (20);
    step.lengthVec.fill (0);   // no "lengthVec" in the tree: kept
    load (step, tree);

    EXPECT_EQ (step.velocityVec[0], 90);
    EXPECT_EQ (step.velocityVec[1], 91);
    EXPECT_EQ (step.velocityVec[7], 75);
    for (auto v : step.tieVec) EXPECT_EQ (v, 1);
    for (auto v : step.gateVec) EXPECT_EQ (v, 50);
    for (auto v : step.lengthVec) EXPECT_EQ (v, 0);
}

TEST (StepSettings, LoadedShapeIsLimitedToTheHitCount)
{
    for (auto [saved, expected] : { std::pair { 12, 8 }, std::pair { -3, 0 }, std::pair { 6, 6 } })
    {
        juce::ValueTree tree ("stepSettings");
        tree.setProperty ("shapeValue", saved, nullptr);
        StepSettings step;
        load (step, tree);
        EXPECT_EQ (step.shapeValue, expected);
    }
}

TEST (StepSettings, AbsentKeysKeepValues)
{
    auto step = stepWithShape (2);
    step.delay = 9.0f;
    step.gateVec.fill (61);
    load (step, juce::ValueTree ("stepSettings"));
    EXPECT_EQ (step.shapeValue, 2);
    EXPECT_EQ (step.delay, 9.0f);
    for (auto v : step.gateVec) EXPECT_EQ (v, 61);
}

TEST (StepSettings, LoadedNumbersAreFiniteAndInTheirRanges)
{
    auto list = [] (const char* key, const char* element, std::initializer_list<const char*> values)
    {
        juce::ValueTree wrapper (key);
        for (auto* v : values)
            wrapper.appendChild (juce::ValueTree (element).setProperty ("value", v, nullptr), nullptr);
        return wrapper;
    };

    struct Case { const char* delay; float expectedDelay; };
    // Three outcomes for the delay: text that reads as nan or infinity becomes 0, a finite number
    // is limited to -120 to 120, and text that gives no usable number keeps the old value. 1e999
    // is too large for a double and falls in the last group with abc.
    const Case cases[] = { { "nan", 0.0f }, { "inf", 0.0f }, { "-inf", 0.0f }, { "1e30", 120.0f }, { "5000", 120.0f },
                           { "-5000", -120.0f }, { "1e999", 7.0f }, { "abc", 7.0f }, { "-33.5", -33.5f } };
    for (const auto& c : cases)
    {
        juce::ValueTree tree ("stepSettings");
        tree.setProperty ("shapeValue", "1e30", nullptr);
        tree.setProperty ("delay", c.delay, nullptr);
        tree.appendChild (list ("velocityVec", "velocity", { "2147483647", "-2147483648", "1e9", "80" }), nullptr);
        tree.appendChild (list ("lengthVec", "length", { "7", "-1" }), nullptr);
        tree.appendChild (list ("gateVec", "gate", { "1e9", "-1e9" }), nullptr);
        tree.appendChild (list ("tieVec", "tie", { "2", "-3" }), nullptr);

        StepSettings step;
        step.delay = 7.0f;
        load (step, tree);
        EXPECT_EQ (step.delay, c.expectedDelay) << c.delay;
        EXPECT_EQ (step.shapeValue, 8);
        EXPECT_EQ (step.velocityVec[0], StepSettings::highestStoredVelocity);
        EXPECT_EQ (step.velocityVec[1], StepSettings::lowestStoredVelocity);
        EXPECT_EQ (step.velocityVec[3], 80);
        EXPECT_EQ (step.lengthVec[0], 1);
        EXPECT_EQ (step.lengthVec[1], 0);
        EXPECT_EQ (step.gateVec[0], StepSettings::highestStoredGate);
        EXPECT_EQ (step.gateVec[1], StepSettings::lowestStoredGate);
        EXPECT_EQ (step.tieVec[0], 1);
        EXPECT_EQ (step.tieVec[1], 0);
    }

    // Velocities near the int limits set in place: the threshold is their midpoint, no overflow.
    StepSettings step;
    step.shapeValue = 2;
    step.velocityVec[0] = std::numeric_limits<int>::max();
    step.velocityVec[1] = std::numeric_limits<int>::max() - 1;
    step.updateAccentThreshold();
    // Added as plain ints the two values would overflow; with the usual wrap the sum is -3 and its
    // half -1. A positive threshold rules that out.
    EXPECT_GT (step.accentThreshold, 0);
}
