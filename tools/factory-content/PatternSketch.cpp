/*
 * Turns the text of a sketch into a complete sequencer pattern. The build first checks time
 * signature, bar count and token count, then sets the pattern-wide values, and lastly parses one
 * token per step, scaling velocities if a crescendo is asked for. A failure at any stage returns
 * false with a message in error.
 */
#include "PatternSketch.h"

namespace
{
    bool parseStep (const juce::String& token, const PatternSketch& sketch, StepSettings& step, juce::String& error)
    {
        // Clears what an earlier pattern left in the step, since the code below sets only the
        // entries the token names.
        step.reset();
        auto hits = token.upToFirstOccurrenceOf ("@", false, false);
        int gate = sketch.gate;
        if (token.containsChar ('@'))
        {
            const auto gateText = token.fromFirstOccurrenceOf ("@", false, false);
            if (! gateText.containsOnly ("0123456789") || gateText.isEmpty())
            {
                error = "bad gate in \"" + token + "\"";
                return false;
            }
            gate = gateText.getIntValue();
        }

        // A gate after the dot is still checked above, but is not stored, because this returns
        // first.
        if (hits == ".")
        {
            step.shapeValue = 0;
            return true;
        }

        int count = 0;
        for (auto c : hits)
        {
            if (c == '~')
            {
                // count is the number of hits read so far, so a tie belongs to hit count - 1: in
                // "A~x" the mark arrives with count 1 and sets tieVec[0].
                if (count == 0 || count > (int) step.tieVec.size())
                {
                    error = "a tie needs a hit before and after it in \"" + token + "\"";
                    return false;
                }
                step.tieVec[(size_t) count - 1] = 1;
                continue;
            }

            if (count == StepSettings::maxHits)
            {
                error = "more than eight hits in \"" + token + "\"";
                return false;
            }

            const auto hit = (size_t) count++;
            step.gateVec[hit] = gate;
            switch (c)
            {
                case 'A': step.velocityVec[hit] = sketch.levels.accent; break;
                case 'x': step.velocityVec[hit] = sketch.levels.plain; break;
                case 'g': step.velocityVec[hit] = sketch.levels.ghost; break;
                case '-': step.velocityVec[hit] = sketch.levels.plain; step.lengthVec[hit] = 0; break;
                default:
                    error = juce::String ("unknown mark '") + juce::String::charToString (c) + "' in \"" + token + "\"";
                    return false;
            }
        }

        if (count == 0)
        {
            error = "empty step \"" + token + "\"";
            return false;
        }
        // Catches a trailing tie such as "A~", where count is 1 and tieVec[0] is set. The size
        // test comes first to keep the index inside tieVec.
        if (count - 1 < (int) step.tieVec.size() && step.tieVec[(size_t) count - 1] == 1)
        {
            error = "the last hit cannot be tied in \"" + token + "\"";
            return false;
        }

        step.shapeValue = count;
        step.updateHasTiesOrRests();
        return true;
    }
}

bool PatternSketch::build (SequenceState& pattern, juce::String& error) const
{
    // Must precede the table lookup below, which uses the index directly.
    if (! juce::isPositiveAndBelow (timeSigIdx, SequenceState::numTimeSignatures))
    {
        error = "no such time signature";
        return false;
    }

    const int numerator = SequenceState::timeSignatures[timeSigIdx].numerator;
    if (bars < 1 || bars > 4 || bars * numerator > SequenceState::numSteps)
    {
        error = juce::String (bars) + " bars of " + juce::String (numerator) + " do not fit sixteen steps";
        return false;
    }

    auto tokens = juce::StringArray::fromTokens (steps, " |", "");
    tokens.removeEmptyStrings();
    if (tokens.isEmpty() || tokens.size() > SequenceState::numSteps)
    {
        error = "a sketch holds 1 to 16 steps";
        return false;
    }

    const int played = bars * numerator;
    if (tokens.size() > played)
    {
        error = juce::String (tokens.size()) + " steps for " + juce::String (played) + " played steps";
        return false;
    }

    // From here on the pattern is modified, so a bad token found later leaves it partly
    // overwritten.
    pattern.timeSigIdx = timeSigIdx;
    pattern.noOfBarsIdx = bars - 1;
    pattern.globalGate = gate;
    pattern.globalSwing = swing;
    pattern.dynamics = 0;

    for (int i = 0; i < SequenceState::numSteps; ++i)
    {
        auto& step = pattern.steps[(size_t) i];
        // Wraps round the tokens: with three, step 3 takes token 0 again. The empty check above
        // keeps the divisor from being zero.
        if (! parseStep (tokens[i % tokens.size()], *this, step, error))
            return false;

        if (crescendo && i < played)
        {
            // With 4 played steps the factors are 0.6, 0.73, 0.87 and 1.0, so an accent of 105
            // starts at 63. A single played step keeps its full level, which also avoids dividing
            // by zero.
            const double rise = played > 1 ? 0.6 + 0.4 * i / (played - 1) : 1.0;
            for (auto& velocity : step.velocityVec)
                velocity = juce::roundToInt (velocity * rise);
        }
    }

    // Comes last, once the crescendo has settled the velocities.
    pattern.updateAllAccents();
    return true;
}
