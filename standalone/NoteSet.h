#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <cstdint>

namespace QM
{
    /** Which notes are on, for each of the 16 MIDI channels: fed with the messages that
        went out (or came in), it tells which note-offs would silence them all. A fixed
        bit set: usable on the audio thread. */
    class NoteSet
    {
    public:
        /** Follows one message: a note-on sets its note, a note-off (or a note-on of
            velocity 0) clears it, all-notes-off and all-sound-off clear the channel. */
        void follow (const juce::uint8* data, int numBytes) noexcept
        {
            if (numBytes < 3)
                return;
            const auto status = data[0] & 0xf0;
            const auto channel = data[0] & 0x0f;
            const auto number = data[1] & 0x7f;

            if (status == 0x90 && data[2] != 0)
                set (channel, number, true);
            else if (status == 0x80 || status == 0x90)
                set (channel, number, false);
            else if (status == 0xb0 && (number == 120 || number == 123))
                for (int n = 0; n < 128; ++n)
                    set (channel, n, false);
        }

        void follow (const juce::MidiMessage& message) noexcept { follow (message.getRawData(), message.getRawDataSize()); }

        bool isEmpty() const noexcept
        {
            for (auto word : bits)
                if (word != 0)
                    return false;
            return true;
        }

        /** Calls send (the three bytes of a note-off) for every note that is on, then forgets them. */
        template <typename Send>
        void releaseAll (Send&& send) noexcept
        {
            for (int channel = 0; channel < 16; ++channel)
                for (int n = 0; n < 128; ++n)
                    if (isOn (channel, n))
                    {
                        const juce::uint8 noteOff[3] = { (juce::uint8) (0x80 | channel), (juce::uint8) n, 0 };
                        send (noteOff);
                    }
            bits.fill (0);
        }

        bool isOn (int channel, int note) const noexcept
        {
            const auto index = channel * 128 + note;
            return (bits[(size_t) (index / 64)] >> (index % 64)) & 1u;
        }

    private:
        void set (int channel, int note, bool on) noexcept
        {
            const auto index = channel * 128 + note;
            const auto mask = std::uint64_t { 1 } << (index % 64);
            auto& word = bits[(size_t) (index / 64)];
            word = on ? (word | mask) : (word & ~mask);
        }

        std::array<std::uint64_t, 16 * 128 / 64> bits {};
    };
}
