#include "ProcessorModel.h"
#include "sound/HostManager.h"
#include "PluginState.h"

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
    if (! juce::isPositiveAndBelow (index, SequenceState::numTimeSignatures))
        return false;

    numerator = SequenceState::timeSignatures[index].numerator;
    denominator = SequenceState::timeSignatures[index].denominator;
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
    if (auto child = reflector.getChild (PluginState::paramsKey))
        parameters.reflect (*child);

    if (auto child = reflector.getChild (PluginState::soundPresetKey))
        if (soundPreset != nullptr)
            soundPreset->reflect (*child);

    if (auto child = reflector.getChild (PluginState::patternPresetKey))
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
