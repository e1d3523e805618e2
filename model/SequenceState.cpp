/*
 * Builds the default pattern, saves and loads it, and keeps its numbers within range. Loading
 * reads the values, limits the pattern-wide ones and only then rebuilds what the steps derive from
 * their shapes and velocities. Velocities are stored with the dynamics shift already in them, so a
 * load sets the dynamics without moving a hit, while setDynamics moves the hits by the difference.
 */
#include "SequenceState.h"

const juce::StringArray& SequenceState::getTimeSignatureNames()
{
    static const juce::StringArray names = []
    {
        juce::StringArray texts;
        for (auto signature : timeSignatures)
            texts.add (juce::String (signature.numerator) + "/" + juce::String (signature.denominator));
        return texts;
    }();
    return names;
}

SequenceState::SequenceState() : SequenceState (false)
{
}

SequenceState::SequenceState (bool runsStandalone)
{
    if (runsStandalone)
    {
        tempoSource = internalTempoSource;
        followTransport = false;
    }

    // The first four steps start with shapes 1, 2, 3 and 4; the other twelve stay at shape 0 and
    // keep their default velocities through applyShapeDefaults.
    for (int i = 0; i < 4; ++i)
        steps[(size_t) i].shapeValue = i + 1;

    for (auto& step : steps)
        step.applyShapeDefaults();
}

void SequenceState::reflect (ZB::Reflector& reflector)
{
    reflector.reflect ("noOfBarsIdx", noOfBarsIdx);
    reflector.reflect ("timeSigIdx", timeSigIdx);
    reflector.reflect ("randomiserType", randomiserType);
    reflector.reflect ("globalGate", globalGate);
    reflector.reflect ("globalSwing", globalSwing);
    reflector.reflect ("dynamics", dynamics);

    if (reflector.isSaving())
    {
        if (auto list = reflector.getChild ("stepVec"))
            for (auto& step : steps)
                if (auto child = list->appendChild ("stepSettings"))
                    step.reflect (*child);
        return;
    }

    if (auto list = reflector.getChild ("stepVec"))
    {
        // Steps the saved list does not hold become empty steps; saved steps beyond
        // sixteen are dropped.
        const int saved = juce::jmax (0, list->getNumChildren());
        for (int i = 0; i < numSteps; ++i)
        {
            auto& step = steps[(size_t) i];
            if (i < saved)
            {
                if (auto child = list->getChild (i))
                    step.reflect (*child);
            }
            else
            {
                step = StepSettings();
            }
        }
    }

    limitRanges();
    updateAllAccents();
    // The step grid draws the tie-or-rest marker: it follows the loaded lists too.
    for (auto& step : steps)
        step.updateHasTiesOrRests();
}

void SequenceState::updateAllAccents()
{
    for (auto& step : steps)
    {
        // The threshold comes first because the accents compare against it. Shape 4 with
        // velocities 75, 65, 68, 77 gives (65 + 77) / 2 = 71, so its first and last hits are
        // accented.
        step.updateAccentThreshold();
        step.updateAccents();
    }
}

void SequenceState::setDynamics (int amount)
{
    const int target = juce::jlimit (-50, 50, amount);
    // From 10 to a requested 80 the target stops at 50 and delta is 40: a hit of 75 on side 1 goes
    // to 115, one of 65 on side 0 to 25. The results are not limited here, so the opposite move
    // restores them.
    const int delta = target - dynamics;
    if (delta != 0)
        for (auto& step : steps)
            step.shiftByDynamics (delta);
    dynamics = target;
}

void SequenceState::limitBarsToTimeSignature() noexcept
{
    // An index of -1 names no table entry and leaves the bar count alone. In 7/8 a bar index of 3
    // drops to 1: two bars make 14 steps, three would need 21.
    if (juce::isPositiveAndBelow (timeSigIdx, numTimeSignatures))
        noOfBarsIdx = juce::jmin (noOfBarsIdx, maxBarIndexFor (timeSignatures[timeSigIdx].numerator));
}

void SequenceState::limitRanges()
{
    noOfBarsIdx = juce::jlimit (0, 3, noOfBarsIdx);
    timeSigIdx = juce::jlimit (-1, getTimeSignatureNames().size() - 1, timeSigIdx);
    globalGate = juce::jlimit (0, 100, globalGate);
    globalSwing = juce::jlimit (0, 100, globalSwing);
    dynamics = juce::jlimit (-50, 50, dynamics);
    selectedStep = juce::jlimit (-1, numSteps - 1, selectedStep);
    limitKeyRange();
}

void SequenceState::limitKeyRange() noexcept
{
    lowKey = juce::jlimit (0, 127, lowKey);
    highKey = juce::jlimit (0, 127, highKey);
    // A low key above the high key would leave no key to drive the pattern: such a pair
    // is taken as the range it names.
    if (lowKey > highKey)
        std::swap (lowKey, highKey);
}

void SequenceState::copyAllButCategoryFrom (const SequenceState& other) noexcept
{
    juce::String kept;
    // Moves this pattern's text out first, so the assignment below has none of it to release.
    kept.swapWith (randomiserType);
    *this = other;
    // The swap hands back the other's text, whose reference the other still holds.
    randomiserType.swapWith (kept);
}
