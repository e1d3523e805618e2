#include "SamplerVoice.h"
#include <cmath>
#include <cstring>
#include <limits>
#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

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
    silentStretch.usable = false;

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

    // Past the end, or (looping) at the loop end: one test covers both.
    const auto length = (float) sound->getLength();
    const double endPosition = (double) (int) (length * sound->getEnd());
    const double pastEnd = std::nextafter (endPosition, std::numeric_limits<double>::infinity());
    stopPosition = sound->isLooping() ? juce::jmin (pastEnd, (double) (int) (length * sound->getLoopEnd())) : pastEnd;
    restartPosition = (double) (int) (length * sound->getLoopStart());
    startedSound = sound;
    ratioNote = -1;
}

void QMSamplerVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
    {
        adsr.noteOff();
    }
    else
    {
        silentStretch.usable = false;
        clearCurrentNote();
    }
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

bool QMSamplerVoice::uniformStep (double position, double ratio, double& step, double& binadeEnd) noexcept
{
    // Between two powers of two, doubles lie one unit apart, so adding the ratio to a
    // position there always rounds to the same step: a whole number of units, unless the
    // ratio ends on exactly half a unit (a tie, rounded to even, depends on the position).
    std::uint64_t bits;
    std::memcpy (&bits, &position, sizeof (bits));
    const auto exponent = (std::uint64_t) (bits >> 52) & 0x7ff;

    if (! (ratio > 0.0 && ratio < position && exponent > 53 && exponent < 2046))
        return false;

    const auto fromExponent = [] (std::uint64_t e) { double d; const auto b = e << 52; std::memcpy (&d, &b, sizeof (d)); return d; };
    const double unit = fromExponent (exponent - 52);
    // Both quotients are below 2^53, so truncating them to whole numbers is exact.
    const double units = ratio / unit;
    const double whole = (double) (std::int64_t) units;

    if (units - whole == 0.5)
        return false;

    step = (units - whole < 0.5 ? whole : whole + 1.0) * unit;
    binadeEnd = fromExponent (exponent + 1);
    return true;
}

double QMSamplerVoice::advancePosition (double position, double ratio, int steps) noexcept
{
    while (steps > 0)
    {
        double step = 0.0, binadeEnd = 0.0;
        if (uniformStep (position, ratio, step, binadeEnd))
        {
            if (step == 0.0)
                return position; // too small a ratio to move the position at all

            // Whole steps that keep every sum below the next power of two.
            const auto fits = (std::int64_t) ((binadeEnd - position) / step) - 1;
            if (fits >= 1)
            {
                const int n = fits < steps ? (int) fits : steps;
                position += (double) n * step;
                steps -= n;
                continue;
            }
        }

        position += ratio;
        --steps;
    }

    return position;
}

void QMSamplerVoice::startSilentStretch (const QMSamplerSound& sound) noexcept
{
    double step = 0.0, binadeEnd = 0.0;
    if (uniformStep (sourceSamplePosition, speedRatio, step, binadeEnd))
        silentStretch = { true, step, juce::jmin (binadeEnd, stopPosition), (double) sound.getLength() };
    else
        silentStretch.usable = false;
}

int QMSamplerVoice::stepsBeforeStop (double position, double stopAt, double ratio, int remaining) noexcept
{
    // Steps that certainly end before the stop point need no test each (two steps of
    // margin cover the rounding of the running sum over one stretch).
    const int wanted = juce::jmin (stretchLength, remaining);
    const double room = (stopAt - position) / ratio;
    return room >= wanted + 3.0 ? wanted : juce::jmax (0, (int) room - 2);
}

void QMSamplerVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    const auto playing = getCurrentlyPlayingSound();

    if (playing == nullptr)
    {
        playPosition.store (0.0f, std::memory_order_relaxed);
        envelopeLevel.store (0.0f, std::memory_order_relaxed);
        return;
    }

    // Only startNote hands this voice a sound it can play, and it keeps that sound's limits.
    const auto* sound = startedSound;
    if (playing.get() != sound || ! sound->hasData() || numSamples <= 0
        || outputBuffer.getNumChannels() <= 0 || ! (getSampleRate() > 0.0))
        return;

    // Transpose and bend are read once per rendered span; the synthesiser cuts
    // spans at every MIDI event, and the wheel only changes at block start.
    updateSpeedRatio (*sound);

    // A released note whose envelope has run out plays nothing until its sample ends; its
    // read position still moves on as if it played, without rendering the silence.
    if (! adsr.isActive())
    {
        waitSilently (*sound, numSamples);
        return;
    }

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

    const double lengthAsDouble = (double) sound.getLength();
    const bool loop = sound.isLooping();
    const double stopAt = stopPosition;
    const double ratio = speedRatio;
    double position = sourceSamplePosition;

    // Both gains are the note's velocity, so one factor serves both channels.
    const float gain = leftGain;
    jassert (leftGain == rightGain);

    float lastLevel = 0.0f; // the envelope alone, for the waveform view

    const auto mix = [&] (int s, double readPosition, float level)
    {
        const int index = (int) readPosition; // never past the length: the read position stays <= the end
        const float alpha = (float) (readPosition - (double) index);

        const float l = left[index] + alpha * (left[index + 1] - left[index]);
        const float r = stereoSource ? right[index] + alpha * (right[index + 1] - right[index]) : l;

        if constexpr (stereoOutput)
        {
            out0[s] += l * level;
            out1[s] += r * level;
        }
        else
        {
            out0[s] += (l + r) * (0.5f * level);
        }
    };

    // Four samples at once, each lane taking the operations mix takes, in its order.
    const auto mixFour = [&] (int s, const double* positions, const float* levels)
    {
       #if defined (__SSE2__)
        const __m128d p01 = _mm_load_pd (positions), p23 = _mm_load_pd (positions + 2);
        const __m128i i01 = _mm_cvttpd_epi32 (p01), i23 = _mm_cvttpd_epi32 (p23);
        const __m128 alpha = _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (p01, _mm_cvtepi32_pd (i01))),
                                            _mm_cvtpd_ps (_mm_sub_pd (p23, _mm_cvtepi32_pd (i23))));
        const int index[4] = { _mm_cvtsi128_si32 (i01), _mm_cvtsi128_si32 (_mm_shuffle_epi32 (i01, 1)),
                               _mm_cvtsi128_si32 (i23), _mm_cvtsi128_si32 (_mm_shuffle_epi32 (i23, 1)) };

        // Each sample's two neighbours come in one load; the four pairs are then
        // sorted into the samples at the indices and the ones after them.
        const auto interpolate = [&] (const float* channel)
        {
            const auto pair = [&] (int k) { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (channel + index[k]))); };
            const __m128 u01 = _mm_unpacklo_ps (pair (0), pair (1));
            const __m128 u23 = _mm_unpacklo_ps (pair (2), pair (3));
            const __m128 a = _mm_movelh_ps (u01, u23);
            const __m128 b = _mm_movehl_ps (u23, u01);
            return _mm_add_ps (a, _mm_mul_ps (alpha, _mm_sub_ps (b, a)));
        };

        const __m128 l = interpolate (left);
        const __m128 r = stereoSource ? interpolate (right) : l;
        const __m128 level = _mm_load_ps (levels);

        if constexpr (stereoOutput)
        {
            _mm_storeu_ps (out0 + s, _mm_add_ps (_mm_loadu_ps (out0 + s), _mm_mul_ps (l, level)));
            _mm_storeu_ps (out1 + s, _mm_add_ps (_mm_loadu_ps (out1 + s), _mm_mul_ps (r, level)));
        }
        else
        {
            const __m128 half = _mm_mul_ps (_mm_set1_ps (0.5f), level);
            _mm_storeu_ps (out0 + s, _mm_add_ps (_mm_loadu_ps (out0 + s), _mm_mul_ps (_mm_add_ps (l, r), half)));
        }
       #else
        for (int k = 0; k < 4; ++k)
            mix (s + k, positions[k], levels[k]);
       #endif
    };

    int done = 0;
    while (done < numSamples)
    {
        const int safe = stepsBeforeStop (position, stopAt, ratio, numSamples - done);

        if (safe > 0)
        {
            // The envelope steps once per sample, velocity included.
            float level = 0.0f;
            int s = 0;
            for (; s + 4 <= safe; s += 4)
            {
                alignas (16) double positions[4];
                alignas (16) float levels[4];
                for (int k = 0; k < 4; ++k)
                {
                    levels[k] = gain * adsr.getNextSample();
                    positions[k] = position;
                    position += ratio;
                }

                mixFour (done + s, positions, levels);
                level = levels[3];
            }

            for (; s < safe; ++s)
            {
                level = gain * adsr.getNextSample();
                mix (done + s, position, level);
                position += ratio;
            }

            lastLevel = gain > 0.0f ? level / gain : 0.0f;
            done += safe;
            continue;
        }

        // Close to the end: one sample at a time, testing each step.
        const double readPosition = position;
        const float level = adsr.getNextSample();
        mix (done, readPosition, level * gain);
        position += ratio;

        if (position >= stopAt)
        {
            if (! loop)
            {
                // The sample is over: publish the last sample played and free the voice.
                if (done > 0)
                {
                    playPosition.store ((float) (readPosition / lengthAsDouble), std::memory_order_relaxed);
                    envelopeLevel.store (lastLevel, std::memory_order_relaxed);
                }

                sourceSamplePosition = position;
                stopNote (0.0f, false);
                return;
            }

            position = restartPosition;
        }

        lastLevel = level;
        ++done;
    }

    sourceSamplePosition = position;
    playPosition.store ((float) (position / lengthAsDouble), std::memory_order_relaxed);
    envelopeLevel.store (lastLevel, std::memory_order_relaxed);
}

void QMSamplerVoice::waitSilently (const QMSamplerSound& sound, int numSamples)
{
    // The same steps as rendering takes (the read position is a running sum, so it lands
    // on the same values and ends the note on the same sample), only without the mixing.
    const double ratio = speedRatio;
    const double stopAt = stopPosition;
    double position = sourceSamplePosition;

    int done = 0;
    while (done < numSamples)
    {
        int safe = stepsBeforeStop (position, stopAt, ratio, numSamples - done);

        if (safe > 0)
        {
            position = advancePosition (position, ratio, safe);
            done += safe;
            continue;
        }

        const double readPosition = position;
        position += ratio;

        if (position >= stopAt)
        {
            if (! sound.isLooping())
            {
                if (done > 0)
                {
                    playPosition.store ((float) (readPosition / (double) sound.getLength()), std::memory_order_relaxed);
                    envelopeLevel.store (0.0f, std::memory_order_relaxed);
                }

                sourceSamplePosition = position;
                stopNote (0.0f, false);
                return;
            }

            position = restartPosition;
        }

        ++done;
    }

    sourceSamplePosition = position;
    playPosition.store ((float) (position / (double) sound.getLength()), std::memory_order_relaxed);
    envelopeLevel.store (0.0f, std::memory_order_relaxed);

    // The blocks that follow, up to the end or the next power of two, take the short way.
    startSilentStretch (sound);
}
