#pragma once
#include "PresetBase.h"
#include "PresetTexts.h"
#include "model/Parameters.h"
#include "model/SequenceStateChannel.h"

/** The pattern preset: its body is the arpeggiator switch, the tempo multiplier, the global
    transpose and velocity, and the pattern. Loading writes straight into the working pattern
    and those four parameters (no gesture, no publish: the caller publishes). */
class VarnelPreset : public ZB::Presets::Base
{
public:
    /** Binds the channel's working pattern; every read and write of it holds the channel's writer lock. */
    VarnelPreset (SequenceStateChannel& channel, Parameters& parameters);

    /** Binds a pattern that no other thread writes. */
    VarnelPreset (SequenceState& sequence, Parameters& parameters);

    juce::String getFileExtension() const override;
    /** Factory, user and favourites folders below the roots' "Presets/Patterns". */
    ZB::Presets::RootFolders getRootFolders() const override;
    void reflectBody (ZB::Reflector& reflector, bool asFile) override;

    static constexpr const char* extension = ZB::Presets::Texts::patternExtension;
    static constexpr const char* sequenceKey = ZB::Presets::Texts::patternBodyChild;

private:
    SequenceState& sequence;
    Parameters& parameters;
    juce::CriticalSection* writerLock = nullptr;
};
