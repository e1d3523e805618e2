/*
 * Offers a virtual MIDI output by wrapping one juce::MidiOutput, which open creates and the other
 * methods use. Until open succeeds, send drops its message and the identifier is empty. send reads
 * the pointer without a lock, so open has to be finished before the audio thread starts sending.
 */
#include "VirtualMidiBackend.h"

namespace ZB
{
    namespace
    {
        class AlsaVirtualMidiBackend : public VirtualMidiBackend
        {
        public:
            bool open (const juce::String& portName) override
            {
               #if JUCE_LINUX || JUCE_MAC || JUCE_IOS
                output = juce::MidiOutput::createNewDevice (portName);
               #else
                juce::ignoreUnused (portName);
               #endif
                return output != nullptr;
            }

            void send (const juce::uint8* data, int numBytes) noexcept override
            {
                // MidiMessage needs at least one byte, so an empty message ends here too.
                if (output == nullptr || numBytes <= 0)
                    return;
                // JUCE's ALSA client writes to a non-blocking sequencer handle.
                output->sendMessageNow (juce::MidiMessage (data, numBytes));
            }

            juce::String getIdentifier() const override
            {
                return output != nullptr ? output->getIdentifier() : juce::String();
            }

        private:
            std::unique_ptr<juce::MidiOutput> output;
        };
    }

    std::unique_ptr<VirtualMidiBackend> createSystemVirtualMidiBackend()
    {
        return std::make_unique<AlsaVirtualMidiBackend>();
    }
}
