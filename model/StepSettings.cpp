#include "StepSettings.h"
#include <algorithm>
#include <cmath>

namespace
{
    const std::array<StepSettings::VelocityList, 8> shapeVelocities { {
        { 75, 75, 75, 75, 75, 75, 75, 75 },
        { 75, 68, 75, 75, 75, 75, 75, 75 },
        { 75, 68, 68, 75, 75, 75, 75, 75 },
        { 75, 65, 68, 77, 75, 75, 75, 75 },
        { 77, 65, 65, 65, 75, 75, 75, 75 },
        { 75, 68, 65, 65, 74, 77, 75, 75 },
        { 75, 65, 71, 71, 68, 77, 77, 75 },
        { 75, 71, 71, 71, 68, 68, 71, 71 },
    } };

    /** Reads a saved int list into a fixed-size one: entries beyond the saved ones keep
        the default, saved entries beyond the size are never read. An absent list keeps the
        current entries. Every entry read is limited to lowest..highest. */
    template <size_t size>
    void reflectFixedList (ZB::Reflector& reflector, const juce::String& listKey, const juce::String& elementKey,
                           std::array<int, size>& list, int defaultValue, int lowest, int highest)
    {
        if (reflector.isSaving())
        {
            if (auto child = reflector.getChild (listKey))
            {
                std::vector<int> values (list.begin(), list.end());
                child->reflectIntList (elementKey, values);
            }
            return;
        }

        auto child = reflector.getChild (listKey);
        if (child == nullptr)
            return;

        const auto saved = (size_t) juce::jmax (0, child->getNumChildren());
        for (size_t i = 0; i < size; ++i)
        {
            auto value = defaultValue;
            if (i < saved)
                if (auto element = child->getChild ((int) i))
                    element->reflect ("value", value);
            list[i] = juce::jlimit (lowest, highest, value);
        }
    }
}

StepSettings::StepSettings()
{
    velocityVec.fill (defaultVelocity);
    lengthVec.fill (defaultLength);
    gateVec.fill (defaultGate);
    tieVec.fill (defaultTie);
    accents.fill (0);
    dynamicsSides.fill (0);
}

const StepSettings::VelocityList& StepSettings::getShapeVelocities (int shape)
{
    jassert (shape >= 1 && shape <= maxHits);
    return shapeVelocities[(size_t) juce::jlimit (1, maxHits, shape) - 1];
}

void StepSettings::applyShapeDefaults()
{
    if (shapeValue >= 1 && shapeValue <= maxHits)
        velocityVec = getShapeVelocities (shapeValue);

    updateAccentThreshold();
    updateAccents();
    takeDynamicsSidesFromAccents();
}

void StepSettings::takeDynamicsSidesFromAccents()
{
    dynamicsSides = accents;
}

void StepSettings::shiftByDynamics (int delta)
{
    const int hits = juce::jmin (shapeValue, maxHits);
    for (int i = 0; i < hits; ++i)
        velocityVec[(size_t) i] += dynamicsSides[(size_t) i] == 1 ? delta : -delta;

    updateAccentThreshold();
    updateAccents();
}

void StepSettings::updateAccentThreshold()
{
    const int hits = juce::jmin (shapeValue, maxHits);
    if (hits <= 0)
    {
        accentThreshold = 0;
        return;
    }

    const auto [lowest, highest] = std::minmax_element (velocityVec.begin(), velocityVec.begin() + hits);
    // Summed and halved in double: two velocities near the int limits must not overflow
    // (exact, as the float the sum once was, for every velocity the editor can make).
    accentThreshold = (int) (((double) *lowest + (double) *highest) * 0.5);
}

void StepSettings::updateAccents()
{
    const int hits = juce::jmin (shapeValue, maxHits);
    for (int i = 0; i < hits; ++i)
        accents[(size_t) i] = velocityVec[(size_t) i] >= accentThreshold ? 1 : 0;
}

void StepSettings::updateHasTiesOrRests()
{
    const int hits = juce::jmin (shapeValue, maxHits);
    bool found = false;

    for (int i = 0; i < hits - 1 && i < (int) tieVec.size(); ++i)
        found = found || tieVec[(size_t) i] == 1;

    for (int i = 0; i < hits; ++i)
        found = found || lengthVec[(size_t) i] == 0;

    hasTiesOrRests = found;
}

int StepSettings::getVelocity (int hit) const noexcept
{
    if (hit < 0 || hit >= maxHits)
        return 5;

    const int v = velocityVec[(size_t) hit];
    // Every hit lies within 5..127: an accented hit whose velocity and threshold lie at 0
    // or below would otherwise go out as a note-on of velocity 0, which is a note-off.
    if (accents[(size_t) hit] == 1)
        return juce::jlimit (5, 127, juce::jmax (v, accentThreshold));

    return juce::jlimit (5, 127, juce::jmin (v, accentThreshold));
}

int StepSettings::getGate (int hit) const noexcept
{
    if (hit < 0 || hit >= (int) gateVec.size())
        return defaultGate;

    return juce::jlimit (5, 100, gateVec[(size_t) hit]);
}

void StepSettings::reset()
{
    shapeValue = 0;
    delay = 0.0f;
    hasTiesOrRests = false;
    isRandom = false;
    velocityVec.fill (defaultVelocity);
    lengthVec.fill (defaultLength);
    gateVec.fill (defaultGate);
    tieVec.fill (defaultTie);
}

void StepSettings::takeValuesFrom (const StepSettings& other)
{
    if (&other == this)
        return;

    shapeValue = other.shapeValue;
    delay = other.delay;
    hasTiesOrRests = other.hasTiesOrRests;
    isRandom = other.isRandom;
    velocityVec = other.velocityVec;
    lengthVec = other.lengthVec;
    gateVec = other.gateVec;
    tieVec = other.tieVec;
    dynamicsSides = other.dynamicsSides;

    updateAccentThreshold();
    updateAccents();
}

void StepSettings::reflect (ZB::Reflector& reflector)
{
    reflector.reflect ("shapeValue", shapeValue);
    reflector.reflect ("delay", delay);
    reflector.reflect ("isRandom", isRandom);
    reflectFixedList (reflector, "velocityVec", "velocity", velocityVec, defaultVelocity, lowestStoredVelocity, highestStoredVelocity);
    reflectFixedList (reflector, "lengthVec", "length", lengthVec, defaultLength, 0, 1);
    reflectFixedList (reflector, "gateVec", "gate", gateVec, defaultGate, lowestStoredGate, highestStoredGate);
    reflectFixedList (reflector, "tieVec", "tie", tieVec, defaultTie, 0, 1);

    // The dynamics sides are written only where they differ from the accents the saved
    // shape and velocities make; a step without them (every file from before they existed)
    // takes them from those accents, which is the way the dynamics moved its hits then.
    // Not the accents held: beyond the shape, and in a cleared step, those are what earlier
    // content left, which a load cannot know.
    if (reflector.isSaving())
    {
        if (dynamicsSides != accentsFromVelocities())
            reflectFixedList (reflector, dynamicsSidesKey, "side", dynamicsSides, 0, 0, 1);
        return;
    }

    shapeValue = juce::jlimit (0, maxHits, shapeValue);
    delay = std::isfinite (delay) ? juce::jlimit (-maxDelay, maxDelay, delay) : 0.0f;

    if (reflector.getChild (dynamicsSidesKey) != nullptr)
    {
        reflectFixedList (reflector, dynamicsSidesKey, "side", dynamicsSides, 0, 0, 1);
    }
    else
    {
        updateAccentThreshold();
        updateAccents();
        dynamicsSides = accentsFromVelocities();
    }
}

StepSettings::AccentList StepSettings::accentsFromVelocities() const
{
    auto made = *this;
    made.accents.fill (0);
    made.updateAccentThreshold();
    made.updateAccents();
    return made.accents;
}
