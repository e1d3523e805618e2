#include "StepSettings.h"
#include <algorithm>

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
        the default, saved entries beyond the size are dropped. An absent list keeps the
        current entries. */
    template <size_t size>
    void reflectFixedList (ZB::Reflector& reflector, const juce::String& listKey,
                           const juce::String& elementKey, std::array<int, size>& list, int defaultValue)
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

        std::vector<int> values;
        child->reflectIntList (elementKey, values);
        for (size_t i = 0; i < size; ++i)
            list[i] = i < values.size() ? values[i] : defaultValue;
    }
}

StepSettings::StepSettings()
{
    velocityVec.fill (defaultVelocity);
    lengthVec.fill (defaultLength);
    gateVec.fill (defaultGate);
    tieVec.fill (defaultTie);
    accents.fill (0);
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
    accentThreshold = (int) ((float) (*lowest + *highest) * 0.5f);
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
    if (accents[(size_t) hit] == 1)
        return v > 127 ? 127 : juce::jmax (v, accentThreshold);

    return v < 5 ? 5 : juce::jmin (v, accentThreshold);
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

    updateAccentThreshold();
    updateAccents();
}

void StepSettings::reflect (ZB::Reflector& reflector)
{
    reflector.reflect ("shapeValue", shapeValue);
    reflector.reflect ("delay", delay);
    reflector.reflect ("isRandom", isRandom);
    reflectFixedList (reflector, "velocityVec", "velocity", velocityVec, defaultVelocity);
    reflectFixedList (reflector, "lengthVec", "length", lengthVec, defaultLength);
    reflectFixedList (reflector, "gateVec", "gate", gateVec, defaultGate);
    reflectFixedList (reflector, "tieVec", "tie", tieVec, defaultTie);

    if (reflector.isLoading())
        shapeValue = juce::jlimit (0, maxHits, shapeValue);
}
