/*
 * Saves and restores the sampler through its reflect method, which writes into a tree when given a
 * saver and reads from one when given a loader. Some tests pass a saved tree through XML text,
 * others build a tree by hand to leave out keys or insert bad values. The results are checked in
 * the engine's getters, in the sounds and voices of the synthesiser, and in the order of events a
 * recorder hears. A recorder has to be attached just before the restore, so that earlier loads and
 * settings stay out of its list.
 */
#include "SamplerTestKit.h"

using namespace SamplerTestKit;

namespace
{
    struct State : SamplerFixture
    {
        juce::ValueTree save (SamplerProcessor& p)
        {
            ZB::Serializing::TreeSaver saver ("wrapper");
            p.reflect (saver);
            return saver.tree;
        }

        // The plug-in state travels as XML text: every value comes back as a string.
        static juce::ValueTree throughXml (const juce::ValueTree& tree)
        {
            auto xml = tree.createXml();
            return juce::ValueTree::fromXml (*juce::parseXML (xml->toString()));
        }

        void restore (SamplerProcessor& p, const juce::ValueTree& tree)
        {
            ZB::Serializing::TreeLoader loader (tree);
            p.reflect (loader);
        }

        // Builds the same wrapper and child shape that a save gives, holding only the listed keys.
        // The values keep their own types here unless the tree is also sent through XML.
        juce::ValueTree stateWith (std::initializer_list<std::pair<const char*, juce::var>> values)
        {
            juce::ValueTree wrapper ("wrapper"), child ("sampler");
            for (auto& [key, value] : values)
                child.setProperty (key, value, nullptr);
            wrapper.appendChild (child, nullptr);
            return wrapper;
        }
    };
}

TEST_F (State, settingsAndSampleSurviveARoundTrip)
{
    const auto sample = file ("round.wav", SampleFiles::constant (2, 3000, 0.25f));
    engine().loadSample (sample);
    engine().setAttack (0.2f);
    engine().setDecay (0.4f);
    engine().setGainDb (-3.5f);
    engine().setTranspose (7);

    const auto tree = throughXml (save (sampler));
    ASSERT_TRUE (tree.getChildWithName ("sampler").isValid());

    // Has no default sample, so a sound found after the restore can only come from the stored
    // path.
    SamplerProcessor other { juce::File() };
    Recorder recorder (other.getEngine());
    restore (other, tree);

    auto& e = other.getEngine();
    EXPECT_FLOAT_EQ (e.getAttack(), 0.2f);
    EXPECT_FLOAT_EQ (e.getDecay(), 0.4f);
    // Only the decay was set above; the release is expected to carry the same value.
    EXPECT_FLOAT_EQ (e.getRelease(), 0.4f);
    EXPECT_FLOAT_EQ (e.getSustain(), 1.0f);
    EXPECT_FLOAT_EQ (e.getGainDb(), -3.5f);
    EXPECT_EQ (e.getTranspose(), 7);
    EXPECT_EQ (e.getCurrentFile(), sample);
    ASSERT_EQ (e.getSynthesiser().getNumSounds(), 1);
    EXPECT_EQ (dynamic_cast<QMSamplerSound*> (e.getSynthesiser().getSound (0).get())->getTranspose(), 7);
    // Order matters here: the envelope is announced once for its four values and before the load,
    // while transpose and gain follow it.
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "envelope", "loaded", "transpose", "gain" }));
    // The engine's getters alone would not show that the voices received the envelope, so one
    // voice is asked as well.
    EXPECT_FLOAT_EQ (dynamic_cast<QMSamplerVoice*> (e.getSynthesiser().getVoice (0))->getEnvelopeParameters().attack, 0.2f);
}

// An empty path is a sampler without a sample, and comes back so: only a state without the
// key (written before an empty sampler was saved as such) loads the default sample.
TEST_F (State, anEmptySamplerSavesAnEmptyPathAndComesBackEmpty)
{
    const auto tree = throughXml (save (sampler));
    const auto child = tree.getChildWithName ("sampler");
    // The seven are attack, decay, sustain, release, gainDb, transpose and samplePath. Saving
    // another value means raising this count.
    EXPECT_EQ (child.getNumProperties(), 7);
    ASSERT_TRUE (child.hasProperty ("samplePath"));
    EXPECT_EQ (child["samplePath"].toString(), "");

    const auto defaultFile = file ("default.wav", SampleFiles::constant (1, 500, 0.5f));
    // The default file exists on disk, so a restore that wrongly fell back on it would show up as
    // one loaded sound.
    SamplerProcessor p { defaultFile };
    restore (p, tree);
    EXPECT_EQ (p.getEngine().getCurrentFile(), juce::File());
    EXPECT_EQ (p.getEngine().getSynthesiser().getNumSounds(), 0);
}

// Without the child not even an unchanged value is announced, so listeners hear nothing.
TEST_F (State, aStateWithoutTheSamplerChildChangesNothing)
{
    const auto sample = loadConstant();
    engine().setGainDb (-2.0f);
    Recorder recorder (engine());
    restore (sampler, juce::ValueTree ("wrapper"));
    EXPECT_EQ (engine().getCurrentFile(), sample);
    EXPECT_FLOAT_EQ (engine().getGainDb(), -2.0f);
    EXPECT_TRUE (recorder.events.empty());
}

TEST_F (State, aStateWithoutAPathLoadsTheDefaultSample)
{
    const auto defaultFile = file ("default.wav", SampleFiles::constant (1, 500, 0.5f));
    SamplerProcessor p { defaultFile };
    // Another file is loaded first, so finding the default afterwards proves that the restore
    // itself switched to it.
    p.getEngine().loadSample (file ("other.wav", SampleFiles::constant (1, 500, 0.5f)));
    restore (p, stateWith ({ { "gainDb", -1.0 } }));
    EXPECT_EQ (p.getEngine().getCurrentFile(), defaultFile);
    EXPECT_FLOAT_EQ (p.getEngine().getGainDb(), -1.0f);
}

// An equal path is no reason to skip the load: one load is announced and the synthesiser holds a
// different sound object.
TEST_F (State, restoringTheLoadedFileLoadsItAgain)
{
    const auto sample = loadConstant();
    auto* before = engine().getSynthesiser().getSound (0).get();
    Recorder recorder (engine());
    restore (sampler, save (sampler));
    EXPECT_EQ (recorder.count ("loaded"), 1);
    EXPECT_NE (engine().getSynthesiser().getSound (0).get(), before);
    EXPECT_EQ (engine().getCurrentFile(), sample);
}

// A restored sampler is the sound it was saved as, whatever its sample is called: the envelope
// a built-in sample's name brings is for a sample newly chosen, not for one a state names.
TEST_F (State, aBuiltInSampleKeepsTheStoredEnvelope)
{
    for (const auto& builtIn : SamplerEngine::builtInSamples)
    {
        SCOPED_TRACE (builtIn.fileName);
        const auto sample = file (builtIn.fileName, SampleFiles::constant (1, 500, 0.5f));
        // Restored before the fresh sampler's own first load has run, and after it.
        SamplerProcessor p { folder.getChildFile (SamplerEngine::builtInSamples[0].fileName) };
        const auto state = stateWith ({ { "attack", 0.35 }, { "decay", 2.5 }, { "release", 2.5 }, { "sustain", 0.5 },
                                        { "samplePath", sample.getFullPathName() } });
        restore (p, state);
        // Gives the processor's deferred first load time to run between the two restores; it must
        // not replace the restored sample or its envelope.
        TestHelpers::runMessageLoop (30);
        restore (p, throughXml (save (p)));

        auto& e = p.getEngine();
        EXPECT_EQ (e.getCurrentFile(), sample);
        // Compared exactly, since the second restore reads numbers that went through text and must
        // give back the same floats.
        EXPECT_EQ (e.getAttack(), 0.35f);
        EXPECT_EQ (e.getDecay(), 2.5f);
        EXPECT_EQ (e.getRelease(), 2.5f);
        EXPECT_EQ (e.getSustain(), 0.5f);
        EXPECT_EQ (dynamic_cast<QMSamplerVoice*> (e.getSynthesiser().getVoice (3))->getEnvelopeParameters().decay, 2.5f);
        const auto saved = save (p).getChildWithName ("sampler");
        EXPECT_EQ ((float) saved["attack"], 0.35f);
        EXPECT_EQ ((float) saved["decay"], 2.5f);
        EXPECT_EQ ((float) saved["release"], 2.5f);
    }
}

TEST_F (State, aMissingSampleKeepsTheSoundAndStillAppliesTheRestoredEnvelope)
{
    loadConstant();
    auto* sound = engine().getSynthesiser().getSound (0).get();
    Recorder recorder (engine());
    const auto missing = folder.getChildFile ("gone.wav");

    restore (sampler, stateWith ({ { "attack", 0.4 }, { "samplePath", missing.getFullPathName() } }));

    // The current file takes the missing path while the old sound stays in place, so the two can
    // name different samples. No load is announced, yet envelope, transpose and gain are.
    EXPECT_EQ (engine().getCurrentFile(), missing);
    EXPECT_EQ (engine().getSynthesiser().getSound (0).get(), sound);
    EXPECT_FLOAT_EQ (voice (5)->getEnvelopeParameters().attack, 0.4f);
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "envelope", "transpose", "gain" }));
}

// Each value is judged by itself: the release of 0.5 is taken although the decay beside it is
// refused. The transpose stays at 3 instead of moving to some limit, and the attack keeps its
// earlier value. The relative path leaves the loaded sample current.
TEST_F (State, damagedValuesAreRefusedAndTheRestIsRestored)
{
    const auto sample = loadConstant();
    engine().setTranspose (3);
    const auto before = engine().getAttack();

    restore (sampler, stateWith ({ { "attack", std::numeric_limits<double>::quiet_NaN() }, { "decay", -1.0 }, { "sustain", 5.0 }, { "release", 0.5 },
                                   { "gainDb", 1.0e9 }, { "transpose", 100000 }, { "samplePath", "relative/elsewhere.wav" } }));

    EXPECT_FLOAT_EQ (engine().getAttack(), before);
    EXPECT_FLOAT_EQ (engine().getDecay(), 0.09f);
    EXPECT_FLOAT_EQ (engine().getSustain(), 1.0f);
    EXPECT_FLOAT_EQ (engine().getRelease(), 0.5f);
    EXPECT_FLOAT_EQ (engine().getGainDb(), 0.0f);
    EXPECT_EQ (engine().getTranspose(), 3);
    EXPECT_EQ (engine().getCurrentFile(), sample);

    // The getters could look right while a bad number sits in a voice, so a note is rendered too.
    const auto out = render (512, { { 0, on (60) } });
    EXPECT_TRUE (std::isfinite (TestHelpers::peak (out)));
}

TEST_F (State, aRestoreBeforeTheDeferredLoadWinsOverTheDefault)
{
    const auto defaultFile = file ("default.wav", SampleFiles::constant (1, 500, 0.5f));
    const auto stored = file ("stored.wav", SampleFiles::constant (1, 700, 0.5f));
    SamplerProcessor p { defaultFile };
    // The restore has to come before the message loop runs, while the default load is still
    // waiting; running the loop afterwards gives that load its chance to overwrite the stored
    // sample.
    restore (p, stateWith ({ { "samplePath", stored.getFullPathName() } }));
    TestHelpers::runMessageLoop (30);
    EXPECT_EQ (p.getEngine().getCurrentFile(), stored);
    // The lengths differ, 700 frames against 500, so this shows which audio is really held and not
    // just which path is remembered.
    EXPECT_EQ (dynamic_cast<QMSamplerSound*> (p.getEngine().getSynthesiser().getSound (0).get())->getLength(), 700);
}
