/*
 * Tests the sampler engine and its processor from outside: settings go in through the setters,
 * samples through files on disk, and results are read from rendered blocks, voices and recorded
 * listener calls. Most tests use the fixture's engine; those that depend on a first block, default
 * settings or start-up loading build a fresh processor. Notices from the test's own thread arrive
 * at once, while those from other threads and the default sample need the message loop to run, so
 * such tests pump it before checking.
 */
#include "SamplerTestKit.h"
#include <cmath>
#include <thread>
#include <atomic>
#include <cstring>
#include "platform/PresetRoots.h"

using namespace SamplerTestKit;

namespace
{
    struct Engine : SamplerFixture
    {
        // With no attack a note has its full level from the first frame, so rendered values can be
        // compared directly with sample value times gain.
        Engine() { engine().setAttack (0.0f); }
    };
}

// At -100 dB and below the output must be exactly zero, while -99.9 dB still lets through
// 10^(-99.9 / 20), about 0.00001. Each case gets a new processor because a later gain change ramps
// over a block, and here the target must already hold at frame 200.
TEST_F (Engine, gainInDecibelsScalesTheOutputAndSilencesAtMinus100)
{
    struct Case { float db; double expected; };
    for (auto c : { Case { -100.0f, 0.0 }, Case { -130.0f, 0.0 }, Case { -99.9f, std::pow (10.0, -4.995) },
                    Case { -6.0f, std::pow (10.0, -0.3) }, Case { 6.0f, std::pow (10.0, 0.3) } })
    {
        SamplerProcessor fresh { juce::File() };
        fresh.prepareToPlay (rate, 512);
        fresh.getEngine().setAttack (0.0f);
        fresh.getEngine().loadSample (file ("g.wav", SampleFiles::constant (1, 4000, 1.0f)));
        fresh.getEngine().setGainDb (c.db);

        // The buffer starts with undefined contents, so the silent cases also prove that
        // processBlock clears what it is given.
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (on (60), 0);
        fresh.processBlock (block, midi);

        // Dividing by the expected value makes the tolerance relative. At -99.9 dB the whole
        // signal is about 1e-5, so an absolute tolerance of that size would accept near silence.
        if (c.expected == 0.0)
            EXPECT_EQ (TestHelpers::peak (block), 0.0f) << c.db;
        else
            EXPECT_NEAR (block.getSample (0, 200) / c.expected, 1.0, 1e-5) << c.db;
    }
}

// Frame n of the 512-frame block after the change has the gain 1 + (target - 1) * n / 512. For -6
// dB the target is about 0.501, so frame 256 is near 0.751. Frame 511 is one step short of the
// target, which the next block starts on and keeps.
TEST_F (Engine, aGainChangeRampsOverOneBlockThenHolds)
{
    loadConstant();
    render (512, { { 0, on (60) } });
    engine().setGainDb (-6.0f);

    const auto ramp = render (512);
    const auto target = (float) std::pow (10.0, -0.3);
    EXPECT_NEAR (ramp.getSample (0, 0), 1.0f, 1e-6);
    EXPECT_NEAR (ramp.getSample (0, 256), 1.0f + (target - 1.0f) * 0.5f, 1e-5);
    EXPECT_NEAR (ramp.getSample (1, 511), 1.0f + (target - 1.0f) * 511.0f / 512.0f, 1e-5);

    // A second block shows that the ramp does not start over and that its last step leaves no
    // jump.
    const auto held = render (512);
    EXPECT_NEAR (held.getSample (0, 0), target, 1e-6);
    EXPECT_NEAR (held.getSample (0, 511), target, 1e-6);
}

TEST_F (Engine, settersNotifyOnlyRealChangesExceptTranspose)
{
    Recorder recorder (engine());

    // These three repeat values already in force: the attack from the fixture's constructor, the
    // gain and release from the engine's defaults. None may produce a notice.
    engine().setAttack (0.0f);
    engine().setGainDb (0.0f);
    engine().setRelease (0.09f);
    EXPECT_TRUE (recorder.events.empty());

    engine().setAttack (0.5f);
    engine().setGainDb (-3.0f);
    // Transpose is announced even when the value stays 0, so both calls must appear in the list.
    engine().setTranspose (0);
    engine().setTranspose (0);
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "envelope", "gain", "transpose", "transpose" }));
    EXPECT_EQ (recorder.gains, std::vector<float> { -3.0f });
    EXPECT_EQ (recorder.offMessageThread, 0);
    EXPECT_FLOAT_EQ (engine().getAttack(), 0.5f);
}

// Setting the decay carries the release along, but only when the decay really changes. A new
// engine has a decay of 0.09, so the first row stops before the release and leaves it at 0.5. The
// other rows allow one notice in total, not one for each value.
TEST_F (Engine, theDecayAlsoSetsTheRelease)
{
    struct Case { float releaseBefore; float decay; float decayAfter; float releaseAfter; int envelopeNotices; };
    const Case cases[] = {
        { 0.5f, 0.09f, 0.09f, 0.5f, 0 },  // equal decay: nothing, the release is not touched either
        { 0.09f, 0.2f, 0.2f, 0.2f, 1 },   // release differed: both move, one notice
        { 0.2f, 0.2f, 0.2f, 0.2f, 1 },    // release already there: one notice
    };

    for (const auto& c : cases)
    {
        SamplerProcessor fresh { juce::File() };
        auto& e = fresh.getEngine();
        // This runs before the recorder exists, so a notice for the preparation is not counted.
        e.setRelease (c.releaseBefore);
        Recorder recorder (e);
        e.setDecay (c.decay);
        EXPECT_FLOAT_EQ (e.getDecay(), c.decayAfter);
        EXPECT_FLOAT_EQ (e.getRelease(), c.releaseAfter);
        EXPECT_EQ (recorder.count ("envelope"), c.envelopeNotices) << c.releaseBefore << " " << c.decay;
        EXPECT_EQ ((int) recorder.events.size(), c.envelopeNotices);
    }
}

// The tolerance scales with the smaller value. The float after 1.0 is exactly 2^-23 away and still
// counts as equal, so the limit is inclusive. Next to 0 the tolerance is itself 0, so even 1e-30
// is a change.
TEST_F (Engine, settingsEqualWithinOnePartIn2To23OfTheSmaller)
{
    EXPECT_TRUE (SamplerEngine::settingsEqual (0.0f, 0.0f));
    EXPECT_TRUE (SamplerEngine::settingsEqual (1.0f, std::nextafter (1.0f, 2.0f)));
    EXPECT_FALSE (SamplerEngine::settingsEqual (0.0f, 1e-30f));
    EXPECT_FALSE (SamplerEngine::settingsEqual (1.0f, 1.001f));
}

// The release is never set here: its 0.4 follows from the decay. The voice count is checked as
// well, since the loop would pass without testing anything on an engine with no voices.
TEST_F (Engine, theEnvelopeReachesEveryVoice)
{
    engine().setAttack (0.3f);
    engine().setDecay (0.4f);
    for (int i = 0; i < engine().getNumVoices(); ++i)
    {
        const auto& p = voice (i)->getEnvelopeParameters();
        EXPECT_FLOAT_EQ (p.attack, 0.3f);
        EXPECT_FLOAT_EQ (p.decay, 0.4f);
        EXPECT_FLOAT_EQ (p.sustain, 1.0f);
        EXPECT_FLOAT_EQ (p.release, 0.4f);
    }
    EXPECT_EQ (engine().getSynthesiser().getNumVoices(), 16);
}

// Paths that are not existing files are ignored completely: the current file, the sound and the
// listeners stay as they were. Comparing the sound's address also catches a reload that would
// produce an equal sound.
TEST_F (Engine, aMissingFileAFolderOrAnEmptyPathChangesNothing)
{
    const auto loaded = loadConstant();
    auto* sound = engine().getSynthesiser().getSound (0).get();
    Recorder recorder (engine());

    for (const auto& f : { folder.getChildFile ("nothing.wav"), folder, juce::File() })
    {
        engine().loadSample (f);
        EXPECT_EQ (engine().getCurrentFile(), loaded);
        EXPECT_EQ (engine().getSynthesiser().getSound (0).get(), sound);
    }
    EXPECT_TRUE (recorder.events.empty());
}

// Unlike a missing file, one that exists but cannot be decoded becomes the current file and sends
// the envelope notice. No "loaded" notice follows, and the earlier sound object stays in place and
// playable.
TEST_F (Engine, aDamagedFileKeepsTheSoundButTakesThePath)
{
    loadConstant();
    auto* sound = engine().getSynthesiser().getSound (0).get();
    Recorder recorder (engine());

    const auto text = folder.getChildFile ("notes.wav");
    text.replaceWithText ("these are words, not audio");
    engine().loadSample (text);

    EXPECT_EQ (engine().getCurrentFile(), text);
    ASSERT_EQ (engine().getSynthesiser().getNumSounds(), 1);
    EXPECT_EQ (engine().getSynthesiser().getSound (0).get(), sound);
    EXPECT_EQ (recorder.events, std::vector<std::string> { "envelope" });

    const auto out = render (512, { { 0, on (60) } });
    EXPECT_GT (TestHelpers::peak (out), 0.5f);
}

// The claimed 0xfffffff0 bytes are 1,073,741,820 mono float frames, while the file holds 16. The
// engine must turn this down and keep the old sound, whereas the smaller false claims in the table
// further down are decoded as far as the data goes.
TEST_F (Engine, aHeaderClaimingMoreAudioThanWeHoldIsRefused)
{
    loadConstant();
    auto* sound = engine().getSynthesiser().getSound (0).get();

    // A float WAV whose data chunk claims about 2^30 frames.
    auto f = file ("huge.wav", SampleFiles::constant (1, 16, 0.5f));
    juce::MemoryBlock bytes;
    f.loadFileAsData (bytes);
    auto* data = static_cast<char*> (bytes.getData());
    // RIFF chunks start at byte 12, after "RIFF", the size and "WAVE". Each has an 8-byte header,
    // its data and a pad byte when the size is odd, so a 16-byte chunk at 12 puts the next one at
    // 36. The loop condition keeps the header read inside the file.
    for (size_t i = 12; i + 8 <= bytes.getSize(); )
    {
        const auto size = juce::ByteOrder::littleEndianInt (data + i + 4);
        if (std::memcmp (data + i, "data", 4) == 0)
        {
            const juce::uint32 claimed = 0xfffffff0u;
            std::memcpy (data + i + 4, &claimed, 4);
            break;
        }
        i += 8 + size + (size & 1);
    }
    f.replaceWithData (bytes.getData(), bytes.getSize());

    engine().loadSample (f);
    EXPECT_EQ (engine().getSynthesiser().getSound (0).get(), sound);
}

namespace
{
    /** Offset of the "data" chunk's size field in a WAV file's bytes (0 when there is none). */
    size_t wavDataSizeOffset (const juce::MemoryBlock& bytes)
    {
        // 0 can stand for "not found" because the search starts at 12, so a real result is at
        // least 16.
        const auto* data = static_cast<const char*> (bytes.getData());
        for (size_t i = 12; i + 8 <= bytes.getSize();)
        {
            const auto size = juce::ByteOrder::littleEndianInt (data + i + 4);
            if (std::memcmp (data + i, "data", 4) == 0)
                return i + 4;
            i += 8 + size + (size & 1);
        }
        return 0;
    }

    // Lets a test choose the bit depth, which SampleFiles::write fixes by extension. The header is
    // completed when the writer is destroyed on return, so the file can be read back as soon as
    // this function has finished.
    juce::File writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, int bits)
    {
        file.deleteFile();
        auto stream = file.createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, (unsigned int) audio.getNumChannels(), bits, {}, 0));
        if (writer == nullptr)
            return {};
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        return file;
    }
}

// Writes each file correctly, then damages its bytes by overstating the data size or cutting the
// end, and checks that the loaded length follows the data really present. The decoded frames are
// compared with the source signal, so a load that gets the length right but the contents wrong
// fails too.
TEST_F (Engine, aHeaderIsTrustedOnlyAsFarAsTheFileBacksIt)
{
    // A damaged or truncated file: its header claims far more audio than the file holds.
    struct Case
    {
        const char* name;
        int channels, bits, frames;
        juce::int64 claimedDataBytes; // 0: the header is left alone
        double keptFraction;          // of the written audio, what the file still holds
        int expectedLength;           // -1: shorter than written, but not empty
    };
    // 480,000,000 bytes of 16-bit stereo would be 120 million frames, yet 200 are there. Half of
    // 4000 mono float frames is 8000 bytes, or 2000 frames. The 24-bit stereo WAV keeps 499 * 6 +
    // 1 = 2995 audio bytes: 499 whole frames and a stray byte that must not become a frame.
    const Case cases[] = {
        { "int16 stereo claiming 480,000,000 bytes.wav", 2, 16, 200, 480000000, 1.0, 200 },
        { "float stereo claiming 1 GB.wav", 2, 32, 100, 1000000000, 1.0, 100 },
        { "float mono cut in half.wav", 1, 32, 4000, 0, 0.5, 2000 },
        { "int24 stereo cut mid-frame.wav", 2, 24, 1000, 0, 0.5, 499 },
        { "intact int16 mono.wav", 1, 16, 3000, 0, 1.0, 3000 },
        { "flac cut short.flac", 2, 24, 48000, 0, 0.4, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The case name is also the file name, so its extension decides how the file is written
        // and cut.
        const bool flac = juce::String (c.name).endsWith (".flac");
        auto audio = SampleFiles::sine (c.channels, c.frames, 48000.0, 441.0, 0.5f);
        if (flac)
        {
            // Noise: a compressed file whose every part carries audio.
            juce::Random random (7);
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < c.frames; ++i)
                    audio.setSample (ch, i, random.nextFloat() - 0.5f);
        }
        const auto f = flac ? file (c.name, audio) : writeWav (folder.getChildFile (c.name), audio, c.bits);
        ASSERT_TRUE (f.existsAsFile());

        juce::MemoryBlock bytes;
        f.loadFileAsData (bytes);
        if (c.claimedDataBytes > 0)
        {
            const auto at = wavDataSizeOffset (bytes);
            // Without a data chunk the offset would be 0, and the patch would overwrite the "RIFF"
            // mark instead.
            ASSERT_GT (at, 0u);
            const auto claimed = (juce::uint32) c.claimedDataBytes;
            std::memcpy (static_cast<char*> (bytes.getData()) + at, &claimed, 4);
        }
        if (c.keptFraction < 1.0)
        {
            // Cut the audio part; for the 24-bit case one byte into the next frame.
            const auto dataStart = juce::String (c.name).endsWith (".wav") ? wavDataSizeOffset (bytes) + 4 : 0;
            const auto audioBytes = bytes.getSize() - dataStart;
            auto keep = dataStart + (size_t) ((double) audioBytes * c.keptFraction);
            if (c.bits == 24)
                keep = dataStart + (size_t) (c.frames / 2 - 1) * 6 + 1;
            bytes.setSize (keep);
        }
        f.replaceWithData (bytes.getData(), bytes.getSize());

        // A failed load leaves the previous sound in place, so without a reset the sound of the
        // case before could pass the checks below.
        engine().reset();
        engine().loadSample (f);
        ASSERT_EQ (engine().getSynthesiser().getNumSounds(), 1);
        auto* sound = dynamic_cast<QMSamplerSound*> (engine().getSynthesiser().getSound (0).get());
        ASSERT_NE (sound, nullptr);
        ASSERT_TRUE (sound->hasData());

        if (c.expectedLength >= 0)
            EXPECT_EQ (sound->getLength(), c.expectedLength);
        else
            EXPECT_LT (sound->getLength(), c.frames);
        EXPECT_GT (sound->getLength(), 0);
        // Memory holds what was decoded, not what the header claimed.
        EXPECT_EQ (sound->getAudioData()->getNumSamples(), sound->getLength() + QMSamplerSound::guardFrames);

        // What the file held is there, up to its last frame.
        const auto* decoded = sound->getAudioData();
        // One 16-bit step is 1 / 32768, about 0.00003, so those files need the wider tolerance.
        // 24-bit and float files are far finer.
        const auto tolerance = c.bits == 16 ? 1.0e-4f : 1.0e-5f;
        // The last frame matters most, as a wrong length or a badly handled cut shows there first.
        // For 200 frames the checks fall on 0, 1, 17, 100 and 199, in the last channel of each
        // buffer.
        for (int i : { 0, 1, 17, sound->getLength() / 2, sound->getLength() - 1 })
            EXPECT_NEAR (decoded->getSample (decoded->getNumChannels() - 1, i), audio.getSample (c.channels - 1, i), tolerance) << i;
    }
}

// Stops a load in the middle of decoding and changes the gain from another thread meanwhile. If
// loadSample held the lock that setGainDb needs, the gain thread would stay blocked until the
// reader was let go, and gainSet would still be false when checked.
TEST_F (Engine, decodingASampleDoesNotHoldTheEngineLock)
{
    // A reader that stops in the middle of decoding until the test lets it go on.
    struct Gate
    {
        juce::WaitableEvent entered, release;
    };
    // A local class cannot use the automatic variables of the function around it, so the reader
    // reaches the gate through a static pointer.
    static Gate* gate = nullptr;

    struct GatedReader final : juce::AudioFormatReader
    {
        explicit GatedReader (juce::InputStream* in) : juce::AudioFormatReader (in, "Gated")
        {
            sampleRate = 48000.0;
            bitsPerSample = 32;
            lengthInSamples = 1000;
            numChannels = 1;
            usesFloatingPointData = true;
        }

        // JUCE passes the channels as int pointers even when the reader declares floating-point
        // data, hence the cast. A channel the caller does not want is null and is skipped. The
        // timeout on the wait lets the loader thread end even if the test never signals.
        bool readSamples (int* const* dest, int numDestChannels, int offset, juce::int64, int numSamples) override
        {
            gate->entered.signal();
            gate->release.wait (20000);
            for (int c = 0; c < numDestChannels; ++c)
                if (dest[c] != nullptr)
                    for (int i = 0; i < numSamples; ++i)
                        reinterpret_cast<float*> (dest[c])[offset + i] = 0.25f;
            return true;
        }
    };

    struct GatedFormat final : juce::AudioFormat
    {
        GatedFormat() : juce::AudioFormat ("Gated", ".gated") {}
        juce::Array<int> getPossibleSampleRates() override { return { 48000 }; }
        juce::Array<int> getPossibleBitDepths() override { return { 32 }; }
        bool canDoStereo() override { return false; }
        bool canDoMono() override { return true; }
        // The reader takes ownership of the stream, as the AudioFormatReader base class deletes
        // its input.
        juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool) override { return new GatedReader (in); }
        juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int) override { return nullptr; }
        using juce::AudioFormat::createWriterFor;
    };

    Gate g;
    gate = &g;
    // The format manager owns the registered format and deletes it. The engine hands the manager
    // out as const, so adding a format needs the cast.
    const_cast<juce::AudioFormatManager&> (engine().getFormatManager()).registerFormat (new GatedFormat(), false);
    const auto f = folder.getChildFile ("slow.gated");
    // The text is never parsed, since the gated reader makes up its own audio. The file only has
    // to exist for the load to go ahead.
    f.replaceWithText ("stands for a large file");

    std::thread loader ([&] { engine().loadSample (f); });
    ASSERT_TRUE (g.entered.wait (10000));

    // The page changes the gain while the sample decodes: it does not wait for the load.
    std::atomic<bool> gainSet { false };
    std::thread page ([&] { engine().setGainDb (-6.0f); gainSet = true; });
    // Waits up to 500 * 10 ms = 5 seconds, so a blocked setter leads to a failed check instead of
    // a hang.
    for (int i = 0; i < 500 && ! gainSet; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    EXPECT_TRUE (gainSet.load());

    // The result above must be checked before this signal, because afterwards even a blocked
    // setter could finish. The signal must also come before the joins, or the loader would sit out
    // its timeout. The pointer is cleared last, when no thread can use it.
    g.release.signal();
    page.join();
    loader.join();
    gate = nullptr;
    EXPECT_FLOAT_EQ (engine().getGainDb(), -6.0f);
    ASSERT_EQ (engine().getSynthesiser().getNumSounds(), 1);
    EXPECT_EQ (dynamic_cast<QMSamplerSound*> (engine().getSynthesiser().getSound (0).get())->getLength(), 1000);
}

TEST_F (Engine, builtInSampleNamesBringTheirEnvelope)
{
    engine().setAttack (0.5f);
    engine().setDecay (0.6f);
    struct Case { juce::String name; float attack, decay, release; };
    const Case cases[] = {
        { SamplerEngine::builtInSamples[0].fileName, 0.01f, 0.0f, 0.09f },
        { SamplerEngine::builtInSamples[1].fileName, 0.01f, 0.03f, 0.03f },
        { SamplerEngine::builtInSamples[2].fileName, 0.01f, 0.3f, 0.3f },
        { "other.wav", 0.01f, 0.3f, 0.3f }, // any other name keeps what it finds
        { juce::String (SamplerEngine::builtInSamples[2].fileName).toLowerCase(), 0.01f, 0.3f, 0.3f },
    };

    for (const auto& c : cases)
    {
        Recorder recorder (engine());
        ASSERT_TRUE (engine().chooseSample (file (c.name, SampleFiles::constant (1, 100, 0.5f))));
        EXPECT_FLOAT_EQ (engine().getAttack(), c.attack) << c.name;
        EXPECT_FLOAT_EQ (engine().getDecay(), c.decay) << c.name;
        EXPECT_FLOAT_EQ (engine().getRelease(), c.release) << c.name;
        EXPECT_FLOAT_EQ (engine().getSustain(), 1.0f);
        // The envelope notice comes before "loaded", and it is sent even for a name that leaves
        // the values alone.
        EXPECT_EQ (recorder.events, (std::vector<std::string> { "envelope", "loaded" })) << c.name;
        EXPECT_FLOAT_EQ (voice (3)->getEnvelopeParameters().decay, c.decay);
    }
}

// The transpose is set while there is no sample, so it must be remembered and applied to a note
// started later. Five semitones give a speed ratio of 2^(5 / 12), about 1.335.
TEST_F (Engine, aNewSampleTakesTheTransposeAtOnce)
{
    engine().setTranspose (5);
    loadConstant();
    render (128, { { 0, on (60) } });
    EXPECT_NEAR (firstActiveVoice()->getSpeedRatio(), std::exp2 (5.0 / 12.0), 1e-12);
}

// Reset removes the sound and restores the defaults, announcing them in a fixed order with
// "cleared" first. A sounding voice holds its own reference to the sound, so the note that is
// already playing does not need the synthesiser's list.
TEST_F (Engine, resetForgetsTheSampleWhileSoundingNotesPlayOn)
{
    loadConstant();
    engine().setGainDb (-3.0f);
    engine().setTranspose (4);
    engine().setAttack (0.7f);
    // Attack goes back to 0 so that the note below is at full level when the reset comes.
    engine().setAttack (0.0f);
    render (512, { { 0, on (60) } });

    Recorder recorder (engine());
    engine().reset();

    EXPECT_EQ (recorder.events, (std::vector<std::string> { "cleared", "gain", "transpose", "envelope" }));
    EXPECT_EQ (engine().getCurrentFile(), juce::File());
    EXPECT_EQ (engine().getSynthesiser().getNumSounds(), 0);
    EXPECT_EQ (engine().getGainDb(), 0.0f);
    EXPECT_EQ (engine().getTranspose(), 0);
    EXPECT_FLOAT_EQ (engine().getAttack(), 0.01f);
    EXPECT_FLOAT_EQ (engine().getDecay(), 0.09f);
    EXPECT_FLOAT_EQ (engine().getRelease(), 0.09f);

    // The sounding note goes on; a new one finds no sound.
    const auto out = render (512, { { 0, on (64) } });
    EXPECT_GT (out.getSample (0, 100), 0.5f);
    // One voice is the held note 60. Note 64 must not have started another.
    EXPECT_EQ (activeVoices(), 1);
}

// The other thread's changes are only posted, so nothing is recorded until the loop runs. The gain
// set here is announced first and at once. The posted gain notice then reads the value in force on
// arrival, which is why -6 appears twice and -3 never does.
TEST_F (Engine, changesFromOtherThreadsArriveOnTheMessageThreadWithCurrentValues)
{
    Recorder recorder (engine());
    std::thread other ([this] { engine().setGainDb (-3.0f); engine().setTranspose (2); });
    other.join();
    EXPECT_TRUE (recorder.events.empty());

    engine().setGainDb (-6.0f);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return recorder.events.size() >= 3; }));
    // Keeps the loop running a little longer, so that a surplus notice would arrive and break the
    // exact comparison.
    TestHelpers::runMessageLoop (20);

    EXPECT_EQ (recorder.events, (std::vector<std::string> { "gain", "gain", "transpose" }));
    EXPECT_EQ (recorder.gains, (std::vector<float> { -6.0f, -6.0f }));
    EXPECT_EQ (recorder.transposes, std::vector<int> { 2 });
    EXPECT_EQ (recorder.offMessageThread, 0);
}

// Both recorders are already listening once constructed, so adding the first again must neither
// register it twice nor move it to the front. One gain change then gives 2, 1.
TEST_F (Engine, theLastListenerAddedHearsFirstAndEachIsAddedOnce)
{
    std::vector<int> order;
    struct Ordered : Recorder
    {
        Ordered (SamplerEngine& e, std::vector<int>& o, int id) : Recorder (e), log (o), tag (id) {}
        void gainChanged (SamplerEngine* e, float db) override { Recorder::gainChanged (e, db); log.push_back (tag); }
        std::vector<int>& log;
        int tag;
    };
    Ordered first (engine(), order, 1), second (engine(), order, 2);
    engine().addListener (&first);
    engine().setGainDb (-1.0f);
    EXPECT_EQ (order, (std::vector<int> { 2, 1 }));
}

// The setters run on another thread, so their notices are still queued when the engine is
// destroyed. Running the loop afterwards would deliver them to a dead object if they were not
// dropped, so the test passes by getting to its end.
TEST_F (Engine, postedCallsDoNotOutliveTheEngine)
{
    auto e = std::make_unique<SamplerEngine> (folder.getChildFile ("missing.wav"));
    std::thread other ([&] { e->setGainDb (-9.0f); e->setTranspose (3); });
    other.join();
    e.reset();
    TestHelpers::runMessageLoop (50);
    SUCCEED();
}

// Construction only records the path. The decoding waits for the message loop, so a new processor
// has a current file but no sound yet.
TEST_F (Engine, theDefaultSampleLoadsOnceTheMessageLoopRuns)
{
    const auto defaultFile = file ("default.wav", SampleFiles::constant (1, 2000, 0.5f));
    SamplerProcessor fresh { defaultFile };
    EXPECT_EQ (fresh.getEngine().getSynthesiser().getNumSounds(), 0);
    EXPECT_EQ (fresh.getEngine().getCurrentFile(), defaultFile);

    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return fresh.getEngine().getSynthesiser().getNumSounds() == 1; }));
}

TEST_F (Engine, aMissingDefaultSampleLeavesAQuietEmptySampler)
{
    SamplerProcessor fresh { folder.getChildFile ("Samples/none.wav") };
    fresh.prepareToPlay (rate, 256);
    // Gives the deferred load its chance to run, so the checks that follow see its outcome and not
    // merely the state before it.
    TestHelpers::runMessageLoop (30);
    EXPECT_EQ (fresh.getEngine().getSynthesiser().getNumSounds(), 0);

    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (on (60), 0);
    fresh.processBlock (block, midi);
    EXPECT_EQ (TestHelpers::peak (block), 0.0f);
}

TEST_F (Engine, theDefaultSampleLivesBelowTheFactoryRoot)
{
    const auto root = folder.getChildFile ("factory");
    EXPECT_EQ (SamplerEngine::getDefaultSampleFileIn (root),
               root.getChildFile (SamplerEngine::defaultSampleFolder).getChildFile (SamplerEngine::builtInSamples[0].fileName));
    // An empty root must give an empty file, not a path made from the subfolder names alone.
    EXPECT_EQ (SamplerEngine::getDefaultSampleFileIn (juce::File()), juce::File());
}

TEST_F (Engine, aPlainSamplerStartsWithTheFactorySample)
{
    const auto root = folder.getChildFile ("factory");
    // The roots must be redirected before the processor is built, because its constructor works
    // out the default sample path from them.
    const ZB::ScopedPresetRoots roots (root, folder.getChildFile ("user"));
    const auto expected = SamplerEngine::getDefaultSampleFileIn (root);
    // JUCE does not create missing folders when it opens an output file, so the write would fail
    // without this.
    expected.getParentDirectory().createDirectory();
    SampleFiles::write (expected, SampleFiles::constant (1, 300, 0.5f), rate);

    SamplerProcessor plain;
    EXPECT_EQ (plain.getEngine().getCurrentFile(), expected);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return plain.getEngine().getSynthesiser().getNumSounds() == 1; }));
    // The first built-in name brings its own envelope.
    EXPECT_FLOAT_EQ (plain.getEngine().getDecay(), 0.0f);
}

// Pins what a host sees: an instrument with no audio input, one stereo output, a single program
// and no editor.
TEST_F (Engine, theProcessorAnswersLikeAnInstrument)
{
    EXPECT_EQ (sampler.getName(), juce::String ("Tindral Internal Sampler"));
    EXPECT_EQ (sampler.getTotalNumInputChannels(), 0);
    EXPECT_EQ (sampler.getBusCount (false), 1);
    EXPECT_EQ (sampler.getBus (false, 0)->getName(), juce::String ("Output"));
    EXPECT_EQ (sampler.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (sampler.acceptsMidi());
    EXPECT_TRUE (sampler.producesMidi());
    EXPECT_FALSE (sampler.isMidiEffect());
    EXPECT_EQ (sampler.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (sampler.getNumPrograms(), 1);
    EXPECT_EQ (sampler.getCurrentProgram(), 0);
    EXPECT_EQ (sampler.createEditor(), nullptr);

    juce::AudioProcessor::BusesLayout layout;
    for (auto [set, accepted] : { std::pair { juce::AudioChannelSet::mono(), true }, std::pair { juce::AudioChannelSet::stereo(), true },
                                  std::pair { juce::AudioChannelSet::create5point1(), false } })
    {
        // The layout lists no inputs and one output, matching the processor's own buses, so the
        // channel set alone decides. Mono is accepted although stereo is the default, and 5.1 is
        // refused.
        layout.outputBuses = { set };
        EXPECT_EQ (sampler.checkBusesLayoutSupported (layout), accepted);
    }
}
