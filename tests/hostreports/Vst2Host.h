#pragma once
// A VST2 host of the smallest kind, as a sequencer is one: it loads a plug-in module
// with dlopen, talks to it through the effect record and its dispatcher only, and
// counts what the plug-in reports through the host callback, on whichever thread.
#include "platform/vst2sdk/pluginterfaces/vst2.x/aeffectx.h"
#include <juce_core/juce_core.h>
#include <dlfcn.h>
#include <array>
#include <atomic>
#include <vector>

namespace HostReports
{
    // The opcode VST 2.4 hosts know as audioMasterUpdateDisplay, written out here rather
    // than taken from the header the plug-in is built with, so that the number it sends
    // is checked too.
    constexpr int updateDisplayOpcode = 42;

    /** What a plug-in told its host, counted by kind and, for edits, by parameter. */
    struct Vst2Reports
    {
        static constexpr int maxParameters = 64;
        std::array<std::atomic<int>, maxParameters> automated {}, begun {}, ended {};
        std::atomic<int> displayUpdates { 0 };

        int total (const std::array<std::atomic<int>, maxParameters>& counts) const
        {
            int sum = 0;
            for (auto& c : counts)
                sum += c.load();
            return sum;
        }

        int edits() const { return total (automated) + total (begun) + total (ended); }

        void clear()
        {
            for (auto* counts : { &automated, &begun, &ended })
                for (auto& c : *counts)
                    c = 0;
            displayUpdates = 0;
        }
    };

    class Vst2Host
    {
    public:
        explicit Vst2Host (const juce::File& module)
        {
            library = dlopen (module.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
            if (library == nullptr)
                return;
            using Entry = AEffect* (*) (audioMasterCallback);
            if (auto entry = reinterpret_cast<Entry> (dlsym (library, "VSTPluginMain")))
            {
                current() = this;
                effect = entry (&Vst2Host::callback);
                current() = nullptr;
            }
            if (effect == nullptr)
                return;
            effect->user = this;
            dispatch (effOpen);
            dispatch (effSetSampleRate, 0, 0, nullptr, 48000.0f);
            dispatch (effSetBlockSize, 0, blockSize);
            dispatch (effMainsChanged, 0, 1);
        }

        ~Vst2Host()
        {
            if (effect != nullptr)
            {
                dispatch (effMainsChanged, 0, 0);
                dispatch (effClose);
            }
            if (library != nullptr)
                dlclose (library);
        }

        bool isLoaded() const { return effect != nullptr; }
        int numParameters() const { return effect->numParams; }
        float parameter (int index) const { return effect->getParameter (effect, index); }

        juce::String parameterName (int index)
        {
            char name[256] = {};
            dispatch (effGetParamName, index, 0, name);
            return juce::String (name);
        }

        /** The plug-in's whole state, as a host saves it into its project. */
        juce::MemoryBlock chunk()
        {
            void* data = nullptr;
            const auto size = dispatch (effGetChunk, 0, 0, &data);
            return data != nullptr && size > 0 ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
        }

        /** Gives the plug-in a saved state, as a host does when it opens a project. */
        void restore (const juce::MemoryBlock& state)
        {
            dispatch (effSetChunk, 0, (VstIntPtr) state.getSize(), const_cast<void*> (state.getData()));
        }

        /** A few blocks of silence and no MIDI, as a host plays while a project opens. */
        void play (int blocks)
        {
            std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
            float* ins[] { left.data(), right.data() };
            float* outs[] { left.data(), right.data() };
            for (int i = 0; i < blocks; ++i)
                effect->processReplacing (effect, ins, outs, blockSize);
        }

        /** One block with MIDI in (sample offset, message), as a sequencer plays a track
            with its transport at `time`; what the plug-in sends back is kept in midiOut,
            on the host's timeline. */
        void playMidi (int numSamples, const std::vector<std::pair<int, juce::MidiMessage>>& input)
        {
            std::vector<VstMidiEvent> events (input.size());
            std::vector<char> list (sizeof (VstEvents) + (input.size() + 1) * sizeof (VstEvent*));
            auto* vstEvents = reinterpret_cast<VstEvents*> (list.data());
            vstEvents->numEvents = (int) input.size();
            for (size_t i = 0; i < input.size(); ++i)
            {
                auto& e = events[i];
                e = {};
                e.type = kVstMidiType;
                e.byteSize = (int) sizeof (VstMidiEvent);
                e.deltaFrames = input[i].first;
                for (int b = 0; b < juce::jmin (3, input[i].second.getRawDataSize()); ++b)
                    e.midiData[b] = (char) input[i].second.getRawData()[b];
                vstEvents->events[i] = reinterpret_cast<VstEvent*> (&e);
            }
            dispatch (effProcessEvents, 0, 0, vstEvents);

            time.samplePos = (double) position;
            std::vector<float> left ((size_t) numSamples), right ((size_t) numSamples);
            float* ins[] { left.data(), right.data() };
            float* outs[] { left.data(), right.data() };
            effect->processReplacing (effect, ins, outs, numSamples);
            position += numSamples;
        }

        /** The transport the plug-in asks for: playing at 120 bpm in 4/4 unless changed. */
        VstTimeInfo time = []
        {
            VstTimeInfo t {};
            t.sampleRate = 48000.0;
            t.tempo = 120.0;
            t.timeSigNumerator = 4;
            t.timeSigDenominator = 4;
            t.flags = kVstTransportPlaying | kVstTempoValid | kVstTimeSigValid;
            return t;
        }();
        juce::int64 position = 0;
        std::vector<std::pair<juce::int64, juce::MidiMessage>> midiOut;

        Vst2Reports reports;

    private:
        VstIntPtr dispatch (int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
        {
            return effect->dispatcher (effect, opcode, index, value, ptr, opt);
        }

        static Vst2Host*& current()
        {
            static Vst2Host* host = nullptr;
            return host;
        }

        static VstIntPtr callback (AEffect* from, int opcode, int index, VstIntPtr, void* ptr, float)
        {
            // The entry asks for the host's version before its effect record exists.
            auto* host = from != nullptr && from->user != nullptr ? static_cast<Vst2Host*> (from->user) : current();
            if (opcode == audioMasterVersion)
                return kVstVersion;
            if (host == nullptr)
                return 0;

            auto count = [index] (std::array<std::atomic<int>, Vst2Reports::maxParameters>& counts)
            {
                if (juce::isPositiveAndBelow (index, Vst2Reports::maxParameters))
                    ++counts[(size_t) index];
            };
            if (opcode == audioMasterGetTime)
                return (VstIntPtr) &host->time;
            if (opcode == audioMasterProcessEvents && ptr != nullptr)
            {
                const auto* list = static_cast<const VstEvents*> (ptr);
                for (int i = 0; i < list->numEvents; ++i)
                    if (const auto* e = list->events[i]; e != nullptr && e->type == kVstMidiType)
                    {
                        const auto* midi = reinterpret_cast<const VstMidiEvent*> (e);
                        host->midiOut.push_back ({ host->position + midi->deltaFrames,
                                                   juce::MidiMessage ((juce::uint8) midi->midiData[0], (juce::uint8) midi->midiData[1],
                                                                      (juce::uint8) midi->midiData[2]) });
                    }
                return 0;
            }

            auto& r = host->reports;
            if (opcode == updateDisplayOpcode)
            {
                ++r.displayUpdates;
                return 1;
            }
            switch (opcode)
            {
                case audioMasterAutomate:     count (r.automated); break;
                case audioMasterBeginEdit:    count (r.begun); break;
                case audioMasterEndEdit:      count (r.ended); break;
                default: break;
            }
            return 0;
        }

        static constexpr int blockSize = 512;
        void* library = nullptr;
        AEffect* effect = nullptr;
    };
}
