/*
 * Fills a sound from a reader or a ready buffer, setting length and rate only together with the
 * data, so that null data marks a rejected input.
 */
#include "SamplerSound.h"

QMSamplerSound::QMSamplerSound (juce::AudioFormatReader& source)
{
    midiNotes.setRange (0, 128, true);

    const auto rate = source.sampleRate;
    const auto frames = source.lengthInSamples;
    const auto channels = juce::jmin ((int) source.numChannels, 2);

    // The negated comparison also turns away a NaN rate, and the frame cap keeps the int casts
    // below in range.
    if (! (rate > 0.0) || ! std::isfinite (rate) || frames <= 0 || frames > maxFrames || channels <= 0)
        return;

    try
    {
        auto buffer = std::make_unique<juce::AudioBuffer<float>> (channels, (int) frames + guardFrames);
        source.read (buffer.get(), 0, (int) frames, 0, true, channels > 1);
        // Interpolation reads the frame after the current one, and a voice may stand exactly at
        // the length.
        buffer->clear ((int) frames, guardFrames);
        data = std::move (buffer);
        sourceSampleRate = rate;
        length = (int) frames;
    }
    catch (const std::bad_alloc&)
    {
        data.reset();
    }
}

QMSamplerSound::QMSamplerSound (std::unique_ptr<juce::AudioBuffer<float>> decoded, int lengthInFrames, double sampleRate)
{
    midiNotes.setRange (0, 128, true);

    // A length of 1000 needs at least 1004 samples; a refused buffer is freed with the parameter.
    if (decoded == nullptr || lengthInFrames <= 0 || ! (sampleRate > 0.0) || ! std::isfinite (sampleRate)
        || decoded->getNumSamples() < lengthInFrames + guardFrames || decoded->getNumChannels() <= 0)
        return;

    data = std::move (decoded);
    sourceSampleRate = sampleRate;
    length = lengthInFrames;
}

QMSamplerSound::~QMSamplerSound() = default;

bool QMSamplerSound::appliesToNote (int midiNoteNumber)
{
    // A sound without data must not take a voice: its envelope would run at a zero rate.
    return hasData() && midiNotes[midiNoteNumber];
}

bool QMSamplerSound::appliesToChannel (int)
{
    return true;
}
