#pragma once
#include <juce_audio_formats/juce_audio_formats.h>

// Small audio files written by the tests themselves, in every format the sampler reads.
namespace SampleFiles
{
    /** Every channel holds the same constant value. */
    juce::AudioBuffer<float> constant (int channels, int frames, float value);

    /** Channel c, frame i holds (i + 1) * step * (c + 1): easy to check after interpolation. */
    juce::AudioBuffer<float> ramp (int channels, int frames, float step);

    /** A sine of the given frequency on every channel. */
    juce::AudioBuffer<float> sine (int channels, int frames, double rate, double frequency, float level);

    /** Writes by extension: ".wav" (32-bit float), ".aif"/".aiff" (24-bit), ".flac" (24-bit),
        ".ogg" (Vorbis) or ".mp3" (through LAME). Returns the file, or an empty file on failure. */
    juce::File write (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate);

    /** Whether MP3 files can be written here. */
    bool canWriteMp3();
}
