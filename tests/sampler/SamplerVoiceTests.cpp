/*
 * Checks the sampler voice from file to output: what a sound keeps of its file, how fast a note
 * reads it, how interpolation, envelope and velocity form each sample, and when a voice ends. Most
 * tests load a synthetic ramp or constant, render a few blocks and compare with values worked out
 * from the frame index. Several demand bit-exact equality, so their reference loops repeat the
 * same additions and float operations instead of a shorter formula. Tests that play several notes
 * in turn stop all voices between them, since a leftover voice would mix into the next result or
 * be picked up in its place.
 */
#include "SamplerTestKit.h"
#include <cmath>
#include <random>

using namespace SamplerTestKit;

namespace
{
    struct Voice : SamplerFixture
    {
        // Attack 0 and sustain 1: the envelope is 1 from the first sample on.
        void flatEnvelope() { engine().setAttack (0.0f); }
    };

    // The caller owns the reader. It is null when no registered format can open the file, so
    // callers check it before use.
    std::unique_ptr<juce::AudioFormatReader> readerFor (const juce::File& f)
    {
        juce::AudioFormatManager m;
        m.registerBasicFormats();
        return std::unique_ptr<juce::AudioFormatReader> (m.createReaderFor (f));
    }
}

// Frame i of the ramp on channel ch holds (i + 1) * (ch + 1) * 0.001, so frame 99 gives 0.1 and
// 0.2. A third channel is dropped. The buffer has four zero frames beyond the reported length of
// 100, so interpolation at frame 99 can read a following frame without leaving the buffer.
TEST_F (Voice, aSoundHoldsTheWholeFileAtMostTwoChannelsAndSilentGuardFrames)
{
    struct Case { int channels; int expectedChannels; };
    for (auto c : { Case { 1, 1 }, Case { 2, 2 }, Case { 3, 2 } })
    {
        auto f = file ("s" + juce::String (c.channels) + ".wav", SampleFiles::ramp (c.channels, 100, 0.001f), 22050.0);
        auto reader = readerFor (f);
        ASSERT_NE (reader, nullptr);
        QMSamplerSound sound (*reader);

        ASSERT_TRUE (sound.hasData());
        EXPECT_EQ (sound.getAudioData()->getNumChannels(), c.expectedChannels);
        EXPECT_EQ (sound.getLength(), 100);
        EXPECT_EQ (sound.getSourceSampleRate(), 22050.0);
        EXPECT_EQ (sound.getAudioData()->getNumSamples(), 104);
        for (int ch = 0; ch < c.expectedChannels; ++ch)
        {
            EXPECT_FLOAT_EQ (sound.getAudioData()->getSample (ch, 99), 0.1f * (float) (ch + 1));
            for (int i = 100; i < 104; ++i)
                EXPECT_EQ (sound.getAudioData()->getSample (ch, i), 0.0f);
        }
        EXPECT_TRUE (sound.appliesToNote (0));
        EXPECT_TRUE (sound.appliesToNote (127));
        EXPECT_TRUE (sound.appliesToChannel (16));
    }
}

// The empty sound is still installed and reported as loaded, but neither note may claim a voice.
// Without that rule a voice would run on a sound that has no frames to read.
TEST_F (Voice, aSoundWithoutDataStartsNoVoice)
{
    Recorder recorder (engine());
    engine().loadSample (file ("empty.wav", juce::AudioBuffer<float> (1, 0)));

    ASSERT_EQ (engine().getSynthesiser().getNumSounds(), 1);
    EXPECT_EQ (recorder.count ("loaded"), 1);

    const auto out = render (1024, { { 0, on (60) }, { 10, on (64) } });
    EXPECT_EQ (activeVoices(), 0);
    EXPECT_EQ (TestHelpers::peak (out), 0.0f);
}

// Semitones from note, transpose and wheel add up, then the file rate is scaled to the output
// rate. For note 67, a 22050 Hz file and 48000 Hz output: 2^(7/12) * 22050 / 48000 = 0.6883, so
// 256 output samples advance about 176.2 frames.
TEST_F (Voice, speedRatioPlacesTheNoteRelativeToNote60)
{
    struct Case { int note; int transpose; int wheel; double fileRate; double outputRate; double semitones; };
    const Case cases[] = {
        { 60, 0, 8192, 48000.0, 48000.0, 0.0 },
        { 72, 0, 8192, 48000.0, 48000.0, 12.0 },
        { 48, 0, 8192, 48000.0, 48000.0, -12.0 },
        { 0, 0, 8192, 48000.0, 48000.0, -60.0 },
        { 60, 5, 8192, 48000.0, 48000.0, 5.0 },
        { 60, 0, 0, 48000.0, 48000.0, -2.0 },
        { 60, 0, 16383, 48000.0, 48000.0, 2.0 },
        { 60, -3, 16383, 48000.0, 48000.0, -1.0 },
        { 60, 0, 8192, 48000.0, 44100.0, 0.0 },
        { 67, 0, 8192, 22050.0, 48000.0, 7.0 },
    };

    for (const auto& c : cases)
    {
        // Prepared anew for each case, because the output rate is part of the ratio and differs
        // between cases.
        sampler.prepareToPlay (c.outputRate, 512);
        loadConstant (48000, c.fileRate, "ratio.wav");
        engine().setTranspose (c.transpose);

        std::vector<std::pair<int, juce::MidiMessage>> events { { 0, on (c.note) } };
        // Queued after the note-on at the same offset, so the bend reaches a note that has already
        // started.
        if (c.wheel != 8192)
            events.push_back ({ 0, juce::MidiMessage::pitchWheel (1, c.wheel) });
        render (256, events);

        auto* v = firstActiveVoice();
        ASSERT_NE (v, nullptr) << c.note;
        const auto expected = std::exp2 (c.semitones / 12.0) * c.fileRate / c.outputRate;
        EXPECT_NEAR (v->getSpeedRatio(), expected, 1e-9) << c.note << " " << c.transpose << " " << c.wheel;
        EXPECT_NEAR (v->getSourceSamplePosition(), 256 * expected, 1e-6);

        // The synthesiser remembers the last wheel value of each channel and hands it to new
        // notes, so the wheel is centred again before the next case.
        render (64, { { 0, off (c.note) }, { 0, juce::MidiMessage::pitchWheel (1, 8192) }, { 0, juce::MidiMessage::allNotesOff (1) } });
        // Channel 0 means all channels, and false cuts the notes without a release. A voice left
        // in its release would still be active, and firstActiveVoice could return it for the next
        // case.
        engine().getSynthesiser().allNotesOff (0, false);
    }
}

// The top wheel value is 8191 steps above the centre, one short of the 8192 below it. Over a range
// of 2 semitones that is 8191 / 8192 * 2 = 1.99976, which rounding to thousandths turns into
// exactly 2.
TEST_F (Voice, bendValuesRoundToAThousandthOfASemitone)
{
    EXPECT_EQ (QMSamplerVoice::bendSemitones (8192, 2.0), 0.0);
    EXPECT_EQ (QMSamplerVoice::bendSemitones (0, 2.0), -2.0);
    EXPECT_EQ (QMSamplerVoice::bendSemitones (16383, 2.0), 2.0);
    EXPECT_DOUBLE_EQ (QMSamplerVoice::bendSemitones (12288, 2.0), 1.0);
}

// Frame i holds (i + 1) * 0.0001, so every position has a known value. For note 48 at k = 37 the
// position is 18.5, halfway between frames 18 and 19: (0.5 * 19 + 0.5 * 20) * 0.0001 = 0.00195.
// The furthest read, note 72 at k = 999, is frame 1998, well inside the 4000 frames.
TEST_F (Voice, readsTheFileWithLinearInterpolation)
{
    flatEnvelope();
    auto f = file ("ramp.wav", SampleFiles::ramp (1, 4000, 0.0001f));
    engine().loadSample (f);

    struct Case { int note; double ratio; };
    for (auto c : { Case { 60, 1.0 }, Case { 72, 2.0 }, Case { 48, 0.5 } })
    {
        const auto out = render (1000, { { 0, on (c.note) } });
        for (int k = 0; k < 1000; k += 37)
        {
            const double p = k * c.ratio;
            const int i = (int) p;
            const double expected = ((1.0 - (p - i)) * (i + 1) + (p - i) * (i + 2)) * 0.0001;
            ASSERT_NEAR (out.getSample (0, k), expected, 1e-6) << "note " << c.note << " sample " << k;
            ASSERT_EQ (out.getSample (1, k), out.getSample (0, k));
        }
        engine().getSynthesiser().allNotesOff (0, false);
    }
}

TEST_F (Voice, everyLayoutRendersTheInterpolatedSampleTimesTheEnvelopeToTheBit)
{
    // A 44.1 kHz file played a fifth up at 48 kHz, through attack, sustain and release:
    // each output sample is what the interpolation and the envelope give for it, exactly.
    constexpr int frames = 6000, length = 4000, offAt = 2500;
    // The two channels differ in frequency and phase, so swapped or wrongly mixed channels cannot
    // pass unnoticed.
    juce::AudioBuffer<float> audio (2, frames);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, (float) (0.7 * std::sin (i * (0.37 + 0.11 * c) + c)));

    engine().setAttack (0.004f);
    engine().setRelease (0.01f);
    const auto noteOn = on (67, 0.8f);

    struct Case { int fileChannels, outputChannels; };
    for (auto c : { Case { 1, 1 }, Case { 1, 2 }, Case { 2, 1 }, Case { 2, 2 } })
    {
        SCOPED_TRACE ("file channels " + std::to_string (c.fileChannels) + ", output channels " + std::to_string (c.outputChannels));
        juce::AudioBuffer<float> fileAudio (c.fileChannels, frames);
        for (int ch = 0; ch < c.fileChannels; ++ch)
            fileAudio.copyFrom (ch, 0, audio, ch, 0, frames);
        engine().loadSample (file ("layout" + juce::String (c.fileChannels) + ".wav", fileAudio, 44100.0));

        // The note-off at 2500 falls inside a block, 452 samples into the fifth, so the release
        // has to start on that very sample. At a ratio of about 1.3766 the 4000 samples reach
        // frame 5506 of 6000, so the note does not run out of sample.
        const auto out = render (length, { { 0, noteOn }, { offAt, off (67) } }, 512, c.outputChannels);
        auto* v = voice (0);
        ASSERT_NE (v, nullptr);

        const auto* sound = dynamic_cast<QMSamplerSound*> (engine().getSynthesiser().getSound (0).get());
        ASSERT_NE (sound, nullptr);
        const float* left = sound->getAudioData()->getReadPointer (0);
        // For a mono file this is channel 0 again, so left and right are the same data.
        const float* right = sound->getAudioData()->getReadPointer (c.fileChannels - 1);

        juce::ADSR envelope;
        // The envelope is clocked at the file's rate, yet it advances once per output sample.
        // Setting 48000 here would give different levels during attack and release.
        envelope.setSampleRate (44100.0);
        envelope.setParameters (v->getEnvelopeParameters());
        envelope.noteOn();
        // Taken from the message and not from 0.8, because MIDI stores it in seven bits: 102 / 127
        // = 0.80315.
        const float velocity = noteOn.getFloatVelocity();
        const double ratio = v->getSpeedRatio();
        ASSERT_NEAR (ratio, std::exp2 (7.0 / 12.0) * 44100.0 / 48000.0, 1e-12);

        double position = 0.0;
        for (int k = 0; k < length; ++k)
        {
            // Released before the level for this sample is drawn, so sample 2500 is already the
            // first of the release.
            if (k == offAt)
                envelope.noteOff();
            const float level = velocity * envelope.getNextSample();
            const int i = (int) position;
            // The fraction is taken in double and only then narrowed to float. The comparisons
            // below are exact, so types and order of operations here matter as much as the
            // formula.
            const float alpha = (float) (position - (double) i);
            const float l = left[i] + alpha * (left[i + 1] - left[i]);
            const float r = right[i] + alpha * (right[i + 1] - right[i]);
            // Summed step by step, since k * ratio rounds differently and would not match the
            // voice's position to the last bit.
            position += ratio;

            if (c.outputChannels == 2)
            {
                ASSERT_EQ (out.getSample (0, k), l * level) << "sample " << k;
                ASSERT_EQ (out.getSample (1, k), r * level) << "sample " << k;
            }
            else
            {
                ASSERT_EQ (out.getSample (0, k), (l + r) * (0.5f * level)) << "sample " << k;
            }
        }
        engine().getSynthesiser().allNotesOff (0, false);
    }
}

TEST_F (Voice, velocityScalesTheOutput)
{
    flatEnvelope();
    loadConstant();
    for (float velocity : { 1.0f, 0.5f, 0.25f })
    {
        const auto out = render (512, { { 0, on (60, velocity) } });
        // MIDI carries seven bits of velocity.
        EXPECT_NEAR (out.getSample (0, 300), juce::MidiMessage::floatValueToMidiByte (velocity) / 127.0f, 1e-6);
        engine().getSynthesiser().allNotesOff (0, false);
    }
}

TEST_F (Voice, theAttackRunsAtTheFileRate)
{
    // A 48 kHz file at a 44.1 kHz output: 0.01 s of attack last 480 output samples.
    sampler.prepareToPlay (44100.0, 512);
    loadConstant (48000, 48000.0);
    ASSERT_FLOAT_EQ (engine().getAttack(), 0.01f);

    const auto out = render (1024, { { 0, on (60) } });
    // The envelope steps before it returns a level, so index 239 is the 240th step: 240 / 480 =
    // 0.5. Clocked at the output rate the attack would last 441 samples and give 0.544 here. The
    // checks at 477 and 482 leave a few samples of room around the end of the attack.
    EXPECT_NEAR (out.getSample (0, 239), 0.5f, 1e-3);
    EXPECT_LT (out.getSample (0, 477), 1.0f);
    EXPECT_EQ (out.getSample (0, 482), 1.0f);
    EXPECT_EQ (firstActiveVoice()->getEnvelopeLevel(), 1.0f);
}

TEST_F (Voice, aReleasedNoteFadesOverTheReleaseThenWaitsSilentlyForTheSampleEnd)
{
    flatEnvelope();
    loadConstant (20000);
    // 0.09 s at 48 kHz: 4320 samples of release.
    const auto out = render (16000, { { 0, on (60) }, { 1024, off (60) } });
    // Halfway through the release the level has fallen from 1 to about 0.5. The silence check
    // starts ten samples after the nominal end to allow for accumulated rounding.
    EXPECT_NEAR (out.getSample (0, 1024 + 2160), 0.5f, 2e-3);
    float afterRelease = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        afterRelease = juce::jmax (afterRelease, out.getMagnitude (ch, 1024 + 4330, 16000 - 1024 - 4330));
    EXPECT_EQ (afterRelease, 0.0f);
    // Silence alone does not free the voice: at 16000 of 20000 frames it is still active. The next
    // 4096 samples carry it past the end, to 20096.
    EXPECT_EQ (activeVoices(), 1);

    render (4096);
    EXPECT_EQ (activeVoices(), 0);
}

TEST_F (Voice, aSilentReleasedNoteMovesOnAtItsSpeedAndEndsOnTheSampleItWould)
{
    // A 44.1 kHz file at 48 kHz: the read position moves by a ratio that is not a whole number.
    flatEnvelope();
    loadConstant (20000, 44100.0);
    render (6000, { { 0, on (60) }, { 512, off (60) } }); // the release is over after 3,969 samples
    auto* v = firstActiveVoice();
    ASSERT_NE (v, nullptr);
    ASSERT_EQ (v->getEnvelopeLevel(), 0.0f);

    // The position as rendering each sample would have summed it, up to the sample's end.
    const double ratio = v->getSpeedRatio();
    // The smallest double above 20000, so the loop accepts a position of exactly 20000 and stops
    // only before going beyond it. At a ratio of 0.91875 that gives 21768 samples, ending near
    // 19999.35; one more step would pass the end.
    const double stopAt = std::nextafter (20000.0, 30000.0);
    double position = 0.0;
    int samples = 0;
    while (position + ratio < stopAt)
    {
        position += ratio;
        ++samples;
    }

    // Stops on the last sample at which the voice may still be active. The position must equal the
    // stepwise sum exactly, even though nothing audible was produced on the way.
    render (samples - 6000);
    EXPECT_TRUE (v->isVoiceActive());
    EXPECT_EQ (v->getSourceSamplePosition(), position);
    EXPECT_EQ (v->getPlayPosition(), (float) (position / 20000.0));
    EXPECT_EQ (v->getEnvelopeLevel(), 0.0f);

    // The first of these samples takes the position past the end and frees the voice. The pointer
    // v stays usable, as the synthesiser keeps its voice objects.
    const auto last = render (64);
    EXPECT_FALSE (v->isVoiceActive());
    EXPECT_EQ (last.getMagnitude (0, 64), 0.0f);
}

TEST_F (Voice, aSilentNoteTakesATransposeAtOnceAndEndsOnTheSampleItWould)
{
    flatEnvelope();
    loadConstant (40000, 44100.0);
    // The release takes 3969 samples from 512 on, so it is over at 4481 and the voice is silent
    // before the first check.
    render (6144, { { 0, on (60) }, { 512, off (60) } });
    auto* v = firstActiveVoice();
    ASSERT_NE (v, nullptr);
    ASSERT_EQ (v->getEnvelopeLevel(), 0.0f);

    const auto sum = [] (double position, double ratio, int steps)
    {
        for (int i = 0; i < steps; ++i)
            position += ratio;
        return position;
    };

    const double before = v->getSpeedRatio();
    render (4096);
    // Counted from the note's start at position 0, over both render calls together.
    double position = sum (0.0, before, 6144 + 4096);
    EXPECT_EQ (v->getSourceSamplePosition(), position);

    engine().setTranspose (5);
    render (512);
    const double after = v->getSpeedRatio();
    EXPECT_NEAR (after, before * std::exp2 (5.0 / 12.0), 1e-12);
    // Continues from the position already reached, so the new ratio applies only to samples
    // rendered after the transpose. Recomputing the whole path with the new ratio would make the
    // note jump.
    position = sum (position, after, 512);
    EXPECT_EQ (v->getSourceSamplePosition(), position);
    EXPECT_EQ (v->getPlayPosition(), (float) (position / 40000.0));

    const double stopAt = std::nextafter (40000.0, 50000.0);
    int samples = 0;
    while (position + after < stopAt)
    {
        position += after;
        ++samples;
    }

    render (samples);
    EXPECT_TRUE (v->isVoiceActive());
    EXPECT_EQ (v->getSourceSamplePosition(), position);
    // A single sample is enough to end the voice, which pins the end to that exact sample and not
    // just to a block.
    render (1);
    EXPECT_FALSE (v->isVoiceActive());
}

// Each addition rounds to the spacing of doubles at the current size, and that spacing doubles at
// each power of two. One multiplication by the step count therefore does not give the same bits,
// and the fast path has to reproduce the stepwise sum exactly.
TEST (VoicePosition, movingOnManyStepsAtOnceLandsWhereStepByStepSumsLand)
{
    const auto stepByStep = [] (double position, double ratio, int steps)
    {
        for (int i = 0; i < steps; ++i)
            position += ratio;
        return position;
    };

    struct Case { double position, ratio; int steps; };
    std::vector<Case> cases {
        { 0.0, 44100.0 / 48000.0, 4096 },                        // from the start, through many powers of two
        { 1000.0, 44100.0 / 48000.0 * std::exp2 (7.0 / 12.0), 64 },
        { 1020.3, 44100.0 / 48000.0, 64 },                       // across 1024
        { 131071.9, 1.0, 64 },                                    // a whole-number ratio across 2^17
        { 3.0e6, 1.0e-9, 64 },                                    // a ratio too small to move the position
        { 1048576.5, 0.5 + std::ldexp (1.0, -33), 64 },           // half a unit over: ties round to even
        { 5.0, 7.0, 3 },                                          // a ratio larger than the position
    };
    // The fixed seed makes the generator repeat its sequence on each run. The drawn ratios span
    // 2^-8 to 2^6, and a step count of 0 can occur, which must leave the position unchanged.
    std::mt19937 random (7);
    for (int i = 0; i < 2000; ++i)
        cases.push_back ({ std::uniform_real_distribution<double> (0.0, 1.0e6) (random),
                           std::exp2 (std::uniform_real_distribution<double> (-8.0, 6.0) (random)),
                           std::uniform_int_distribution<int> (0, 600) (random) });

    for (const auto& c : cases)
        ASSERT_EQ (QMSamplerVoice::advancePosition (c.position, c.ratio, c.steps), stepByStep (c.position, c.ratio, c.steps))
            << c.position << " + " << c.ratio << " x " << c.steps;
}

// No note-off is sent, so the voice can become free only by reaching the end. At ratio 1 output
// sample 999 reads the last frame, still at full level.
TEST_F (Voice, aNoteHeldPastTheEndOfTheSampleStopsByItself)
{
    flatEnvelope();
    loadConstant (1000);
    const auto out = render (2048, { { 0, on (60) } });
    EXPECT_EQ (out.getSample (0, 999), 1.0f);
    EXPECT_EQ (out.getSample (0, 1002), 0.0f);
    EXPECT_EQ (activeVoices(), 0);
}

// At frame 100 the left channel holds 101 * 0.0001 = 0.0101 and the right twice that, 0.0202. A
// single output channel gets their mean, 0.01515, which is the factor 1.5 below.
TEST_F (Voice, monoFilesFeedBothChannelsAndStereoFilesAverageIntoMono)
{
    flatEnvelope();
    engine().loadSample (file ("stereo.wav", SampleFiles::ramp (2, 2000, 0.0001f)));
    auto stereoOut = render (512, { { 0, on (60) } });
    EXPECT_NEAR (stereoOut.getSample (0, 100), 101 * 0.0001f, 1e-6);
    EXPECT_NEAR (stereoOut.getSample (1, 100), 202 * 0.0001f, 1e-6);
    engine().getSynthesiser().allNotesOff (0, false);

    auto monoOut = render (512, { { 0, on (60) } }, 512, 1);
    EXPECT_NEAR (monoOut.getSample (0, 100), 1.5f * 101 * 0.0001f, 1e-6);
}

TEST_F (Voice, transposeAndBendChangeASoundingNoteAtOnce)
{
    flatEnvelope();
    loadConstant();
    render (512, { { 0, on (60) } });
    auto* v = firstActiveVoice();
    ASSERT_NE (v, nullptr);
    EXPECT_DOUBLE_EQ (v->getSpeedRatio(), 1.0);

    engine().setTranspose (12);
    render (512);
    EXPECT_DOUBLE_EQ (v->getSpeedRatio(), 2.0);
    // 512 frames at speed 1 and then 512 samples at speed 2 give 1536, so the transpose takes
    // effect from the start of the block.
    EXPECT_DOUBLE_EQ (v->getSourceSamplePosition(), 512.0 + 1024.0);

    // Two bends in one block: the last one is heard, from the start of the block.
    render (512, { { 10, juce::MidiMessage::pitchWheel (1, 0) }, { 300, juce::MidiMessage::pitchWheel (1, 16383) } });
    // The transpose of 12 and the full bend of 2 add up to 14 semitones, a ratio of about 2.2449.
    // Since it holds for the whole block, the position ends near 2685.4.
    EXPECT_NEAR (v->getSpeedRatio(), std::exp2 (14.0 / 12.0), 1e-12);
    EXPECT_NEAR (v->getSourceSamplePosition(), 1536.0 + 512.0 * std::exp2 (14.0 / 12.0), 1e-6);
}

TEST_F (Voice, publishesPositionAndEnvelopeLevelForTheWaveformView)
{
    flatEnvelope();
    loadConstant (4000);
    render (1000, { { 0, on (60) } });
    auto* v = firstActiveVoice();
    ASSERT_NE (v, nullptr);
    // The position is published as a fraction of the sample's length, here 0.25, and not in
    // frames.
    EXPECT_NEAR (v->getPlayPosition(), 1000.0f / 4000.0f, 1e-6);
    EXPECT_EQ (v->getEnvelopeLevel(), 1.0f);

    engine().getSynthesiser().allNotesOff (0, false);
    render (64);
    // Both values have to return to 0 once the voice has stopped, otherwise a view reading them
    // would go on showing a note that is gone.
    EXPECT_EQ (v->getPlayPosition(), 0.0f);
    EXPECT_EQ (v->getEnvelopeLevel(), 0.0f);
}

TEST_F (Voice, everyChannelPlaysAndStealingFreesAVoiceForTheSeventeenthNote)
{
    flatEnvelope();
    loadConstant();
    std::vector<std::pair<int, juce::MidiMessage>> events;
    // Channels run from 1 to 16 and then wrap, so the last note, 56, is on channel 1 again. The
    // offsets rise by one, so it arrives when the other sixteen notes already hold all the voices.
    for (int i = 0; i < 17; ++i)
        events.push_back ({ i, juce::MidiMessage::noteOn (1 + i % 16, 40 + i, 0.5f) });
    render (512, events);
    EXPECT_EQ (activeVoices(), 16);

    // Searches all voices, because the test does not fix which one is taken over, only that the
    // newest note sounds.
    bool newest = false;
    for (int i = 0; i < 16; ++i)
        newest = newest || voice (i)->getCurrentlyPlayingNote() == 56;
    EXPECT_TRUE (newest);
}
