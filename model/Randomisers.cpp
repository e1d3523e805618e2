#include "Randomisers.h"

namespace Randomisers
{
    namespace
    {
        constexpr int numSteps = SequenceState::numSteps;

        // A shape is never drawn for ever: after this many draws the last one stands.
        constexpr int maxDraws = 256;

        int smallShape (PatternRandom& random) noexcept { return random.randomInt (1, 4); }
        int largeShape (PatternRandom& random) noexcept { return random.randomInt (5, 8); }

        StepSettings stepWithShape (int shape)
        {
            StepSettings step;
            step.shapeValue = shape;
            return step;
        }

        int shapeAt (const SequenceState& pattern, int index) noexcept
        {
            return index >= 0 && index < numSteps ? pattern.steps[(size_t) index].shapeValue : 0;
        }

        /** A shape for a step of randomiseSteps, or 0 to keep the step. */
        int drawStepsShape (PatternRandom& random, int beat, int numerator, int denominator)
        {
            const int r = random.nextInt (101);
            const int t = random.nextInt (101);
            const bool eighths = denominator >= 8;

            if (beat == numerator - 1)
                return r < (eighths ? 70 : 40) ? smallShape (random) : largeShape (random);

            if (beat == numerator / 2 - 1)
            {
                if (r >= 50)
                    return 0;
                return t < (eighths ? 95 : 80) ? smallShape (random) : largeShape (random);
            }

            if (r >= 20)
                return 0;
            if (! eighths)
                return random.nextInt (8) + 1;
            return random.nextInt (101) < 90 ? smallShape (random) : largeShape (random);
        }
    }

    int activeSteps (const SequenceState& pattern, int numerator) noexcept
    {
        return juce::jlimit (0, numSteps, (pattern.noOfBarsIdx + 1) * juce::jmax (1, numerator));
    }

    void randomiseSequence (SequenceState& pattern, PatternRandom& random, int numerator, int denominator)
    {
        const int beats = juce::jmax (1, numerator);
        const auto name = juce::String (numerator) + "/" + juce::String (denominator);
        pattern.timeSigIdx = SequenceState::getTimeSignatureNames().indexOf (name, true);

        pattern.noOfBarsIdx = pattern.timeSigIdx > 1 ? random.randomInt (0, 1) : random.randomInt (0, 3);
        while (pattern.noOfBarsIdx > 0 && (pattern.noOfBarsIdx + 1) * beats > numSteps)
            --pattern.noOfBarsIdx;

        const auto source = pattern.steps;
        const int active = activeSteps (pattern, beats);

        for (int j = 0; j < numSteps; ++j)
        {
            const int bar = j / beats;
            const int beat = j % beats;
            const int sourceIndex = 4 * bar + beat;
            auto& step = pattern.steps[(size_t) j];

            if (j >= active)
                step = stepWithShape (0);
            else if (j < 4 * (bar + 1) && sourceIndex < numSteps)
                step = source[(size_t) sourceIndex];
            else
                step = stepWithShape (random.nextInt (101) > 79 ? largeShape (random) : smallShape (random));
        }
    }

    void randomiseSteps (SequenceState& pattern, PatternRandom& random, const Situation& situation,
                         const StepSettings& savedStep)
    {
        const int beats = juce::jmax (1, situation.numerator);
        const int active = activeSteps (pattern, beats);

        for (int i = 0; i < numSteps; ++i)
        {
            auto& step = pattern.steps[(size_t) i];

            if (i >= active)
            {
                step.reset();
                continue;
            }

            if (situation.notesHeld && i == situation.currentStep)
            {
                step = savedStep;
                continue;
            }

            if (step.shapeValue < 1)
            {
                step.reset();
                continue;
            }

            for (int draw = 0; draw < maxDraws; ++draw)
            {
                const int shape = drawStepsShape (random, i % beats, beats, situation.denominator);
                if (shape == 0)
                {
                    step.updateHasTiesOrRests();
                    break;
                }

                const int before = shapeAt (pattern, i - 1);
                const int after = shapeAt (pattern, i + 1);
                const bool repeatsNeighbour = (before > 0 && shape == before) || (after > 0 && shape == after);
                if (! repeatsNeighbour || draw == maxDraws - 1)
                {
                    step = stepWithShape (shape);
                    break;
                }
            }
        }
    }

    void generateSequence (SequenceState& pattern, PatternRandom& random, const Situation& situation,
                           StepSettings& savedStep)
    {
        const int playing = situation.currentStep;
        if (playing >= 0 && playing < numSteps)
            savedStep = pattern.steps[(size_t) playing];

        const int beats = juce::jmax (1, situation.numerator);
        const int phrase = 2 * beats;
        const int active = activeSteps (pattern, beats);
        const bool eighths = situation.denominator >= 8;

        int previous = 0;
        int restAt = random.nextInt (phrase);
        SequenceState::StepList built;

        auto drawOtherThanPrevious = [&] (int smallChance)
        {
            int shape = previous;
            for (int draw = 0; draw < maxDraws && shape == previous; ++draw)
                shape = random.nextInt (100) < smallChance ? smallShape (random) : largeShape (random);
            return shape;
        };

        for (int i = 0; i < numSteps; ++i)
        {
            auto& step = built[(size_t) i];

            if (i >= active)
            {
                step = stepWithShape (0);
                continue;
            }

            if (situation.notesHeld && i == playing)
            {
                step = savedStep;
                continue;
            }

            const int w = i % phrase;
            const int r = random.nextInt (100);

            if (w == restAt && r <= 48)
            {
                step = stepWithShape (0);
                previous = 0;
            }
            else if (i < phrase || built[(size_t) w].shapeValue < 1)
            {
                step = stepWithShape (drawOtherThanPrevious (eighths ? 94 : 84));
                previous = step.shapeValue;
                if (w == phrase - 1)
                    restAt = random.nextInt (phrase);
            }
            else
            {
                step = built[(size_t) w];
                if (random.nextInt (100) < 29 || step.shapeValue == previous)
                    step.shapeValue = drawOtherThanPrevious (eighths ? 94 : 69);
                previous = step.shapeValue;
            }
        }

        pattern.steps = built;
    }

    bool randomiseStepShape (SequenceState& pattern, PatternRandom& random, int denominator, int index) noexcept
    {
        if (index < 0 || index >= numSteps || ! pattern.steps[(size_t) index].isRandom)
            return false;

        auto& step = pattern.steps[(size_t) index];
        const int current = step.shapeValue;

        int before = 9;
        for (int j = index - 1; j >= 0; --j)
        {
            if (pattern.steps[(size_t) j].shapeValue > 0)
            {
                before = pattern.steps[(size_t) j].shapeValue;
                break;
            }
        }

        int shape = current;
        for (int draw = 0; draw < maxDraws && shape == current; ++draw)
        {
            if (denominator >= 8)
                shape = random.nextInt (100) < 94 ? random.randomInt (1, 5) : random.randomInt (6, 8);
            else if (before >= 5)
                shape = random.nextInt (100) < 69 ? smallShape (random) : largeShape (random);
            else
                shape = random.nextInt (100) < 74 ? largeShape (random) : smallShape (random);
        }

        step.shapeValue = shape;
        // The derived fields follow the new hit count, as after every edit of a step.
        step.updateAccentThreshold();
        step.updateAccents();
        step.updateHasTiesOrRests();
        return true;
    }
}
