/*
 * Reads and writes a pattern preset's body: four parameter values and the working pattern. One
 * method serves both directions, working on local copies of the values, then on the pattern, and
 * writing the parameters back only after a load.
 */
#include "VarnelPreset.h"
#include "PresetFolders.h"
#include "PresetTexts.h"

namespace
{
    struct Values
    {
        bool arp;
        int tempoMultiplier, transpose, velocity;
    };

    Values currentValues (const Parameters& p)
    {
        return { p.arp->get(), p.tempoMultiplier->getIndex(), p.globalTranspose->get(), p.globalVelocity->get() };
    }
}

// The delegated constructor leaves writerLock null, which means no locking; only this one sets it.
VarnelPreset::VarnelPreset (SequenceStateChannel& channel, Parameters& p)
    : VarnelPreset (channel.working, p)
{
    writerLock = &channel.getWriterLock();
}

VarnelPreset::VarnelPreset (SequenceState& s, Parameters& p)
    : sequence (s), parameters (p)
{
    setFolders (getRootFolders(), getFileExtension());
    setName (ZB::Presets::Texts::defaultName);
}

juce::String VarnelPreset::getFileExtension() const
{
    return extension;
}

ZB::Presets::RootFolders VarnelPreset::getRootFolders() const
{
    return ZB::kindRootFolders ("Patterns");
}

void VarnelPreset::reflectBody (ZB::Reflector& reflector, bool asFile)
{
    // When saving, these are the values written; when loading, they are the starting values handed
    // to the reflector.
    auto values = currentValues (parameters);
    reflector.reflect ("Arp", values.arp);
    reflector.reflect ("TempoMultiplier", values.tempoMultiplier);
    reflector.reflect ("GlobalTranspose", values.transpose);
    reflector.reflect ("GlobalVelocity", values.velocity);

    if (auto child = reflector.getChild (sequenceKey))
    {
        // The optional allows the lock to be taken only when there is one. It is released at the
        // end of this block, so the parameter calls below, which may notify the host, run without
        // it.
        std::optional<juce::CriticalSection::ScopedLockType> hold;
        if (writerLock != nullptr)
            hold.emplace (*writerLock);

        sequence.reflect (*child);
    }

    // Saving must not touch the parameters, so it ends here.
    if (reflector.isSaving())
        return;

    // Kept to each parameter's own range, whatever the file says. A preset chosen by the
    // musician is an edit the host hears of; the same body inside a restored plug-in
    // state is not (the host reads the restored values itself).
    auto apply = [asFile] (auto& holder, auto value)
    {
        if (asFile)
            holder.set (value);
        else
            holder.restore (value);
    };
    apply (parameters.arp, values.arp);
    // The stored value is an index into the choices. With four choices the limits are 0 and 3, so
    // 7 becomes 3 and -1 becomes 0.
    apply (parameters.tempoMultiplier, juce::jlimit (0, parameters.tempoMultiplier->choices.size() - 1, values.tempoMultiplier));
    apply (parameters.globalTranspose, juce::jlimit (parameters.globalTranspose->getRange().getStart(),
                                                     parameters.globalTranspose->getRange().getEnd(), values.transpose));
    apply (parameters.globalVelocity, juce::jlimit (parameters.globalVelocity->getRange().getStart(),
                                                    parameters.globalVelocity->getRange().getEnd(), values.velocity));
}
