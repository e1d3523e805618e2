#pragma once
#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

/** Decodes a whole sample file into memory for the sampler, trusting the file's header
    only as far as the file can back it: the frames are capped by what a file of its size
    can hold, and decoding stops where the file runs out of data instead of padding. */
namespace SampleDecoder
{
    struct Result
    {
        bool readerFound = false;       // some format opened the file
        double sampleRate = 0.0;        // as the header states
        int numChannels = 0;            // as the header states
        juce::int64 claimedFrames = 0;  // as the header states
        std::unique_ptr<juce::AudioBuffer<float>> data; // min (channels, 2) channels, length + guard frames
        int length = 0;                 // frames actually decoded
    };

    /** Opens the file with the first format that claims its extension and accepts it (as
        the format manager does), then decodes at most maxFrames frames of its first two
        channels, followed by guardFrames of silence. No data when the header claims no
        audio, more than maxFrames, or when memory runs out. */
    Result decode (juce::AudioFormatManager& formats, const juce::File& file, juce::int64 maxFrames, int guardFrames);

    /** The most frames a compressed file may decode to per byte of file: far beyond real
        material (long digital silence in the best lossless coding), but bounded. */
    inline constexpr juce::int64 compressedFramesPerByte = 4096;
}
