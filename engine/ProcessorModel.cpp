#include "ProcessorModel.h"

namespace
{
    struct TimeSignature
    {
        int numerator, denominator;
    };

    // The selector's list, in the order `timeSigIdx` counts it.
    constexpr TimeSignature timeSignatures[] = {
        { 4, 4 }, { 3, 4 }, { 5, 4 }, { 5, 8 }, { 6, 8 }, { 7, 8 },
        { 9, 8 }, { 10, 8 }, { 11, 8 }, { 13, 8 }, { 15, 8 }
    };
}

ProcessorModel::ProcessorModel (HostManager* hostManagerToUse, bool runsStandalone)
    : channel (SequenceState (runsStandalone)),
      hostManager (hostManagerToUse)
{
    // The preview's note-on and note-off are the only events ever queued here.
    pendingMidi.ensureSize (256);
}

ProcessorModel::~ProcessorModel() = default;

bool ProcessorModel::getTimeSignature (int index, int& numerator, int& denominator) noexcept
{
    if (! juce::isPositiveAndBelow (index, (int) std::size (timeSignatures)))
        return false;

    numerator = timeSignatures[(size_t) index].numerator;
    denominator = timeSignatures[(size_t) index].denominator;
    return true;
}

void ProcessorModel::applyTimeSignatureOf (const SequenceState& pattern) noexcept
{
    int numerator = 0, denominator = 0;
    if (getTimeSignature (pattern.timeSigIdx, numerator, denominator))
    {
        timeSigNumerator.store (numerator);
        timeSigDenominator.store (denominator);
    }
}

void ProcessorModel::reflect (ZB::Reflector& reflector)
{
    if (auto child = reflector.getChild ("Params"))
        parameters.reflect (*child);

    // PRESETS: "TindralSoundPreset" (the sound preset) and "TindralPreset" (the pattern
    // preset in plug-in-state mode) are visited here once the preset code exists. Until
    // then the pattern is restored by whoever restores the state, who must then call
    // applyTimeSignatureOf on the working pattern.
    if (reflector.isSaving())
    {
        reflector.getChild ("TindralSoundPreset");
        reflector.getChild ("TindralPreset");
    }
}
