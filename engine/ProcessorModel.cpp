/*
 * Saves and restores the processor's model through one reflect pass that serves both directions:
 * parameters first, then the sound preset, then the pattern preset, whose metre goes into the
 * atomic time signature fields. The forwarding values share the parameters' child, but on loading
 * they are read into a local set and applied to the slots only at the end. Until
 * attachSoundSources has run there is no sound preset, and that part is skipped.
 */
#include "ProcessorModel.h"
#include "sound/HostManager.h"
#include "PluginState.h"
#include "sound/ForwardingParameter.h"
#include <cmath>

ProcessorModel::ProcessorModel (HostManager* hostManagerToUse, bool runsStandalone)
    : channel (SequenceState (runsStandalone)),
      patternPreset (channel, parameters)
{
    // Null is allowed: the Processor's host manager is built after its base class, so it attaches
    // the sound sources later from its own constructor.
    if (hostManagerToUse != nullptr)
        attachSoundSources (*hostManagerToUse);

    // The preview's note-on and note-off are the only events ever queued here.
    pendingMidi.ensureSize (256);
}

ProcessorModel::~ProcessorModel() = default;

void ProcessorModel::attachSoundSources (HostManager& manager)
{
    hostManager = &manager;
    // Made before the selections, which each take a reference to it.
    soundPreset = std::make_unique<SoundPreset> (manager);
    for (auto& selection : soundSelections)
        selection = std::make_unique<SoundPresetSelection> (*soundPreset, manager.knownPlugins);
}

bool ProcessorModel::getTimeSignature (int index, int& numerator, int& denominator) noexcept
{
    // An index outside the table leaves both outputs untouched.
    if (! juce::isPositiveAndBelow (index, SequenceState::numTimeSignatures))
        return false;

    numerator = SequenceState::timeSignatures[index].numerator;
    denominator = SequenceState::timeSignatures[index].denominator;
    return true;
}

void ProcessorModel::applyTimeSignatureOf (const SequenceState& pattern) noexcept
{
    // The zeros are never stored: when the index is refused, the model keeps the metre it had.
    int numerator = 0, denominator = 0;
    if (getTimeSignature (pattern.timeSigIdx, numerator, denominator))
    {
        timeSigNumerator.store (numerator);
        timeSigDenominator.store (denominator);
    }
}

void ProcessorModel::reflect (ZB::Reflector& reflector)
{
    const bool loading = reflector.isLoading();
    // Starts with every slot empty, so a state without a parameters child sends all slots to their
    // default below.
    ForwardingValues forwardingValues;

    if (auto child = reflector.getChild (PluginState::paramsKey))
    {
        if (loading)
        {
            parameters.restore (child.get());
            forwardingValues = readForwardingValues (*child);
        }
        else
        {
            parameters.reflect (*child);
            writeForwardingValues (*child);
        }
    }
    else if (loading)
    {
        parameters.restore (nullptr);
    }

    if (soundPreset != nullptr)
        if (auto child = reflector.getChild (PluginState::soundPresetKey))
            soundPreset->reflect (*child);

    if (auto child = reflector.getChild (PluginState::patternPresetKey))
    {
        patternPreset.reflect (*child, false);

        // A restored pattern plays in its own metre even when no editor sets it.
        if (loading)
        {
            // The working pattern is read under the writer lock.
            const SequenceStateChannel::ScopedWrite lock (channel.getWriterLock());
            applyTimeSignatureOf (channel.working);
        }
    }

    // After the sound child: restoring it may link or unlink forwarding slots.
    if (loading)
        restoreForwardingValues (forwardingValues);
}

void ProcessorModel::restoreParameterDefaults()
{
    parameters.restore (nullptr);
    restoreForwardingValues ({});
}

//==============================================================================
namespace
{
    // Fixed names: saved states load back only while these stay as they are.
    juce::String forwardingValueName (int slot)
    {
        return "SynthParam" + juce::String (slot + 1);
    }
}

void ProcessorModel::writeForwardingValues (ZB::Reflector& params)
{
    for (int slot = 0; slot < ForwardingParameterTable::numSlots; ++slot)
    {
        if (auto* parameter = parameters.forwardingParameters.getSlot (slot))
        {
            if (auto child = params.getChild ("Param"))
            {
                child->reflect ("Name", forwardingValueName (slot));
                float value = parameter->getValue();
                child->reflect ("Value", value);
            }
        }
    }
}

ProcessorModel::ForwardingValues ProcessorModel::readForwardingValues (ZB::Reflector& params)
{
    ForwardingValues values;
    const juce::String prefix ("SynthParam");

    for (int i = 0; i < params.getNumChildren(); ++i)
    {
        auto child = params.getChild (i);
        if (child == nullptr)
            continue;

        // Children that don't carry the prefix are passed over here.
        const auto name = child->getProperty ("Name").toString();
        if (! name.startsWith (prefix))
            continue;

        // "SynthParam7" gives slot 6. Comparing with the rebuilt name refuses spellings such as
        // "SynthParam07", which parse to the same slot. If a name occurs twice, the last usable
        // value wins.
        const int slot = name.substring (prefix.length()).getIntValue() - 1;
        if (! juce::isPositiveAndBelow (slot, ForwardingParameterTable::numSlots) || name != forwardingValueName (slot))
            continue;

        const auto value = child->getProperty ("Value");
        if (value.isVoid())
            continue;

        const double number = value.toString().getDoubleValue();
        // 1.5 is stored as 1.0; a number that is not finite leaves the slot as it was.
        if (std::isfinite (number))
            values[(size_t) slot] = (float) juce::jlimit (0.0, 1.0, number);
    }
    return values;
}

// Writes to every existing slot, so one with no saved value goes back to the unlinked default
// instead of keeping its value from before the load.
void ProcessorModel::restoreForwardingValues (const ForwardingValues& values)
{
    for (int slot = 0; slot < ForwardingParameterTable::numSlots; ++slot)
        if (auto* parameter = parameters.forwardingParameters.getSlot (slot))
            parameter->restoreValue (values[(size_t) slot].value_or (ForwardingParameter::unlinkedDefaultValue));
}
