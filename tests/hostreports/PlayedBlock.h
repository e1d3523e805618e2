#pragma once
// One block played by a bare host of either kind (Vst2Host, Vst3Host), with what the plug-in
// sent in it placed in the block, as the note watch reads a block.
#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

namespace HostReports
{
    template <typename Host>
    juce::MidiBuffer playBlock (Host& host, int numSamples, const std::vector<std::pair<int, juce::MidiMessage>>& input)
    {
        const auto blockStart = host.position;
        const auto before = host.midiOut.size();
        host.playMidi (numSamples, input);

        juce::MidiBuffer midi;
        for (auto i = before; i < host.midiOut.size(); ++i)
            midi.addEvent (host.midiOut[i].second, (int) (host.midiOut[i].first - blockStart));
        return midi;
    }
}
