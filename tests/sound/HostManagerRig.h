/*
 * Builds a host manager together with everything it talks to, so that a test can choose a source,
 * render blocks, save and restore in one call each. Audio and MIDI go in through the manager,
 * which plays either the fake sampler or the instance held by the forwarder. What would reach the
 * host ends up in counters on the owner, and what would be shown to the user ends up in a list of
 * alerts. The parts hold references to one another, so a rig has to stay where it was built.
 */
#pragma once
#include "SoundTestSupport.h"
#include "sound/HostManager.h"
#include "base/audio/ParamHolder.h"

namespace SoundTests
{
    /** The instrument side as the processor lays it out: the manager is built first
        and goes last, the forwarder is built last and goes first. */
    struct HostRig
    {
        // Listens to itself, so the counters see what this processor tells its host. The table
        // holds plain pointers to slots that the processor owns once they are added.
        struct Owner : FakePluginInstance, juce::AudioProcessorListener
        {
            ForwardingParameterTable table;
            ZB::Audio::ParamHolder<juce::AudioParameterBool> dummy { new juce::AudioParameterBool ({ "dummy", 1 }, "dummy", false) };
            // The host's refreshes, and the requests among them to mark the project changed.
            std::atomic<int> hostUpdates { 0 }, marks { 0 };

            Owner()
            {
                // The cast reaches the base class's addParameter, whatever a derived class
                // declares under that name. The dummy goes in first, so slot i sits i + 1 places
                // after it.
                static_cast<juce::AudioProcessor&> (*this).addParameter (dummy.get());
                dummy.releaseToProcessor();
                for (int i = 0; i < ForwardingParameterTable::numSlots; ++i)
                {
                    auto* p = new ForwardingParameter (i);
                    table.slots[(size_t) i] = p;
                    static_cast<juce::AudioProcessor&> (*this).addParameter (p);
                }
                addListener (this);
            }
            ~Owner() override { removeListener (this); }
            void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
            void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails& details) override
            {
                ++hostUpdates;
                marks += details.nonParameterStateChanged ? 1 : 0;
            }
            ForwardingParameter& slot (int i) { return *table.slots[(size_t) i]; }
        };

        Owner owner;
        ZB::Audio::ProjectChangeReporter reporter { owner, *owner.dummy.get() };
        FakePluginInstance sampler;
        // The forwarder is not built yet when its reference is passed here, so the manager's
        // constructor must not call into it.
        HostManager manager { forwarder, sampler, owner, &reporter, &owner.table };
        ZB::Audio::ForwardingProcessor forwarder;
        std::vector<HostManager::Alert> alerts;

        HostRig()
        {
            forwarder.setOuterProcessor (&owner);
            manager.alertPresenter = [this] (HostManager::Alert a) { alerts.push_back (std::move (a)); };
            manager.isLogicHost = [] { return false; };
            owner.setRateAndBufferSizeDetails (48000.0, 512);
            manager.prepareToPlay (48000.0, 512);
        }

        juce::AudioPluginInstance* instance() const { return forwarder.getPluginUnlocked(); }

        bool choose (const juce::PluginDescription& d)
        {
            // The description has to be set first, because setting the type is what loads the
            // plug-in. A failed load leaves another type selected, which is how the caller learns
            // of it.
            manager.setPluginDescription (d);
            manager.setHostType (HostManager::hostPlugin);
            return manager.getHostType() == HostManager::hostPlugin;
        }

        juce::ValueTree save (bool asFile)
        {
            ZB::Serializing::TreeSaver saver ("hostManager");
            manager.reflect (saver, asFile);
            return saver.tree;
        }

        void load (const juce::ValueTree& tree, bool asFile)
        {
            ZB::Serializing::TreeLoader loader (tree);
            manager.reflect (loader, asFile);
        }

        /** Renders blocks with one held note and returns the loudest sample. */
        float play (int blocks = 20)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            float loudest = 0.0f;
            for (int b = 0; b < blocks; ++b)
            {
                juce::MidiBuffer midi;
                // One note-on in the first block and no note-off, so the note is held throughout.
                // The default 20 blocks of 512 samples last about 0.21 s at 48 kHz.
                if (b == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 0);
                buffer.clear();
                manager.renderBlock (buffer, midi);
                loudest = std::max (loudest, TestHelpers::peak (buffer));
            }
            return loudest;
        }
    };
}
