#include "ProcessorModel.h"
#include "sound/HostManager.h"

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
      hostManager (hostManagerToUse),
      patternPreset (channel, parameters)
{
    if (hostManager != nullptr)
    {
        soundPreset = std::make_unique<SoundPreset> (*hostManager);
        for (auto& selection : soundSelections)
            selection = std::make_unique<SoundPresetSelection> (*soundPreset, hostManager->knownPlugins);
    }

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

    if (auto child = reflector.getChild ("TindralSoundPreset"))
        if (soundPreset != nullptr)
            soundPreset->reflect (*child);

    if (auto child = reflector.getChild ("TindralPreset"))
    {
        patternPreset.reflect (*child, false);

        // A restored pattern plays in its own metre even when no editor sets it.
        if (reflector.isLoading())
        {
            const SequenceStateChannel::ScopedWrite lock (channel.getWriterLock());
            applyTimeSignatureOf (channel.working);
        }
    }
}
