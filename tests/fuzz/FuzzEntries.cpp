#include "FuzzEntries.h"
#include "engine/Processor.h"
#include "presets/Description.h"
#include "presets/PresetSelection.h"
#include "presets/SoundPreset.h"
#include <climits>
#include <unistd.h>

namespace FuzzEntries
{
    namespace
    {
        struct PlayHead : public juce::AudioPlayHead
        {
            juce::int64 samples = 0;

            juce::Optional<PositionInfo> getPosition() const override
            {
                PositionInfo info;
                info.setBpm (120.0);
                info.setIsPlaying (true);
                info.setTimeInSamples (samples);
                info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
                return info;
            }
        };

        struct Rig
        {
            static constexpr int blockSize = 512;

            Processor processor { false };
            PlayHead playHead;
            juce::MemoryBlock defaultState;
            juce::AudioBuffer<float> buffer { 2, blockSize };
            juce::MidiBuffer midi;
            juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getChildFile ("tindral-fuzz-" + juce::String ((int) getpid()));

            Rig()
            {
                folder.createDirectory();
                // Nobody answers a question here: a missing instrument asks none.
                processor.hostManager.alertPresenter = [] (HostManager::Alert) {};
                processor.setPlayHead (&playHead);
                processor.prepareToPlay (48000.0, blockSize);
                processor.getStateInformation (defaultState);
                midi.ensureSize (4096);
            }

            ~Rig()
            {
                processor.releaseResources();
                processor.setPlayHead (nullptr);
                folder.deleteRecursively();
            }

            void reset()
            {
                processor.setStateInformation (defaultState.getData(), (int) defaultState.getSize());
            }

            /** A key held for a few blocks, then released. */
            void play()
            {
                for (int block = 0; block < 12; ++block)
                {
                    midi.clear();
                    if (block == 0)
                        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
                    if (block == 11)
                        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
                    buffer.clear();
                    processor.processBlock (buffer, midi);
                    playHead.samples += blockSize;
                }
            }
        };

        std::unique_ptr<Rig>& rigPointer()
        {
            static std::unique_ptr<Rig> rig;
            return rig;
        }

        Rig& rig()
        {
            auto& r = rigPointer();
            if (r == nullptr)
                r = std::make_unique<Rig>();
            return *r;
        }
    }

    void restoreState (const std::uint8_t* data, std::size_t size)
    {
        auto& r = rig();
        r.reset();
        if (size > (std::size_t) INT_MAX)
            return;
        r.processor.setStateInformation (data, (int) size);
        r.play();
    }

    void readPresetFile (const std::uint8_t* data, std::size_t size)
    {
        auto& r = rig();
        r.reset();

        const auto pattern = r.folder.getChildFile ("Input.SVNPreset");
        if (! pattern.replaceWithData (data, size))
            return;

        auto& model = r.processor.model;
        juce::ignoreUnused (ZB::Presets::Description::fromFile (pattern),
                            readPatternPresetDescription (pattern, model.patternPreset));
        model.patternPreset.loadPresetFile (pattern);

        if (model.soundPreset != nullptr)
        {
            const auto sound = r.folder.getChildFile ("Input" + model.soundPreset->getFileExtension());
            if (pattern.copyFileTo (sound))
                model.soundPreset->loadPresetFile (sound);
        }

        {
            const SequenceStateChannel::ScopedWrite write (model.channel.getWriterLock());
            model.channel.working.limitRanges();
            model.channel.publish();
        }
        r.play();
    }

    void writeSeeds (const char* folder)
    {
        auto& r = rig();
        r.reset();
        const juce::File root (folder);
        root.getChildFile ("state").createDirectory();
        root.getChildFile ("preset").createDirectory();
        root.getChildFile ("state/default").replaceWithData (r.defaultState.getData(), r.defaultState.getSize());
        r.processor.model.patternPreset.saveToFile (root.getChildFile ("preset/default"));
    }

    void prepare()
    {
        juce::ignoreUnused (rig());
    }

    void shutdown()
    {
        rigPointer().reset();
    }
}
