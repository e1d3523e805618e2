#include "SamplerVoice.h"
#include <cmath>

QMSamplerVoice::QMSamplerVoice()
{
    envelopeParameters = { 0.01f, 0.09f, 1.0f, 0.09f };
    adsr.setParameters (envelopeParameters);
}

QMSamplerVoice::~QMSamplerVoice() = default;

bool QMSamplerVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<QMSamplerSound*> (sound) != nullptr;
}

void QMSamplerVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* s, int)
{
    auto* sound = dynamic_cast<QMSamplerSound*> (s);
    if (sound == nullptr)
        return;

    if (! sound->hasData())
    {
        // Nothing to play, and an envelope at a zero rate would divide by zero: free the voice.
        clearCurrentNote();
        return;
    }

    playingNote = midiNoteNumber;
    leftGain = rightGain = velocity;
    sourceSamplePosition = (double) (int) ((float) sound->getLength() * sound->getStart());

    // The envelope runs at the file's rate, not the output's: its times are in file seconds.
    adsr.setSampleRate (sound->getSourceSampleRate());
    adsr.setParameters (envelopeParameters);
    adsr.noteOn();

    ratioNote = -1;
}

void QMSamplerVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
        adsr.noteOff();
    else
        clearCurrentNote();
}

void QMSamplerVoice::pitchWheelMoved (int) {}
void QMSamplerVoice::controllerMoved (int, int) {}

void QMSamplerVoice::setEnvelope (const juce::ADSR::Parameters& parameters)
{
    envelopeParameters = parameters;
    adsr.setParameters (parameters);
}

double QMSamplerVoice::bendSemitones (int wheelValue, double range) noexcept
{
    const auto raw = ((wheelValue * 2.0 / 16383.0) - 1.0) * range;
    const auto rounded = std::round (raw * 1000.0) / 1000.0;
    return std::abs (rounded) < 0.001 ? 0.0 : rounded;
}

void QMSamplerVoice::updateSpeedRatio (const QMSamplerSound& sound) noexcept
{
    const auto transpose = sound.getTranspose();
    const auto wheel = sound.getWheelValue();
    const auto sourceRate = sound.getSourceSampleRate();
    const auto outputRate = getSampleRate();

    if (ratioNote == playingNote && ratioTranspose == transpose && ratioWheel == wheel
        && ratioSourceRate == sourceRate && ratioOutputRate == outputRate)
        return;

    ratioNote = playingNote;
    ratioTranspose = transpose;
    ratioWheel = wheel;
    ratioSourceRate = sourceRate;
    ratioOutputRate = outputRate;

    const auto semitones = (double) (playingNote - sound.getMidiRootNote() + transpose) + bendSemitones (wheel, bendRange);
    speedRatio = std::exp2 (semitones / 12.0) * sourceRate / outputRate;
}

void QMSamplerVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    const auto* sound = dynamic_cast<const QMSamplerSound*> (getCurrentlyPlayingSound().get());

    if (sound == nullptr)
    {
        playPosition.store (0.0f, std::memory_order_relaxed);
        envelopeLevel.store (0.0f, std::memory_order_relaxed);
        return;
    }

    if (! sound->hasData() || numSamples <= 0 || outputBuffer.getNumChannels() <= 0 || ! (getSampleRate() > 0.0))
        return;

    // Transpose and bend are read once per rendered span; the synthesiser cuts
    // spans at every MIDI event, and the wheel only changes at block start.
    updateSpeedRatio (*sound);

    const bool stereoSource = sound->getAudioData()->getNumChannels() > 1;
    const bool stereoOutput = outputBuffer.getNumChannels() > 1;

    if (stereoSource)
    {
        if (stereoOutput) renderSpan<true, true> (*sound, outputBuffer, startSample, numSamples);
        else              renderSpan<true, false> (*sound, outputBuffer, startSample, numSamples);
    }
    else
    {
        if (stereoOutput) renderSpan<false, true> (*sound, outputBuffer, startSample, numSamples);
        else              renderSpan<false, false> (*sound, outputBuffer, startSample, numSamples);
    }
}

template <bool stereoSource, bool stereoOutput>
void QMSamplerVoice::renderSpan (const QMSamplerSound& sound, juce::AudioBuffer<float>& outputBuffer,
                                 int startSample, int numSamples)
{
    const auto& data = *sound.getAudioData();
    const float* const left = data.getReadPointer (0);
    const float* const right = stereoSource ? data.getReadPointer (1) : left;
    float* const out0 = outputBuffer.getWritePointer (0, startSample);
    float* const out1 = stereoOutput ? outputBuffer.getWritePointer (1, startSample) : out0;

    const int length = sound.getLength();
    const double endPosition = (double) (int) ((float) length * sound.getEnd());
    const bool loop = sound.isLooping();
    const double loopStartPosition = (double) (int) ((float) length * sound.getLoopStart());
    const double loopEndPosition = (double) (int) ((float) length * sound.getLoopEnd());

    const double ratio = speedRatio;
    const float gainL = leftGain, gainR = rightGain;
    double position = sourceSamplePosition;
    float lastLevel = 0.0f;

    for (int s = 0; s < numSamples; ++s)
    {
        const double readPosition = position;
        const int index = juce::jmin ((int) readPosition, length);
        const float alpha = (float) (readPosition - (double) index);

        float l = left[index] + alpha * (left[index + 1] - left[index]);
        float r = stereoSource ? right[index] + alpha * (right[index + 1] - right[index]) : l;

        const float level = adsr.getNextSample();
        l *= level * gainL;
        r *= level * gainR;

        if constexpr (stereoOutput)
        {
            out0[s] += l;
            out1[s] += r;
        }
        else
        {
            out0[s] += (l + r) * 0.5f;
        }

        position += ratio;

        if (position > endPosition || (loop && position >= loopEndPosition))
        {
            if (! loop)
            {
                // The sample is over: publish the last sample played and free the voice.
                if (s > 0)
                {
                    playPosition.store ((float) (readPosition / length), std::memory_order_relaxed);
                    envelopeLevel.store (lastLevel, std::memory_order_relaxed);
                }

                sourceSamplePosition = position;
                stopNote (0.0f, false);
                return;
            }

            position = loopStartPosition;
        }

        lastLevel = level;
    }

    sourceSamplePosition = position;
    playPosition.store ((float) (position / length), std::memory_order_relaxed);
    envelopeLevel.store (lastLevel, std::memory_order_relaxed);
}
