// The sound sources inside the whole instrument: the saved state with each source,
// the built VST3 restoring a hosted Debian synth, teardown order and the block
// counter's page mirror.
#include "../processor/HostingSupport.h"
#include "support/PluginStateXml.h"
#include "support/TestHelpers.h"
#include "SoundTestSupport.h"
#include "engine/Processor.h"
#include "tools/factory-content/FactorySounds.h"
#include <gtest/gtest.h>
#include <chrono>
#include <iostream>
#include <thread>

using namespace SoundTests;

namespace
{
    struct Instrument : ::testing::Test
    {
        void SetUp() override { removeKnownPlugins(); }
        void TearDown() override { removeKnownPlugins(); }

        static void quiet (Processor& p)
        {
            p.hostManager.alertPresenter = [] (HostManager::Alert) { ADD_FAILURE() << "unexpected alert"; };
        }
    };

    juce::MemoryBlock stateOf (Processor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    /** The processor's own state block out of the framework's VST3 envelope. */
    juce::String innerStateText (juce::AudioPluginInstance& plugin)
    {
        const auto xml = innerVst3State (plugin);
        return xml != nullptr ? xml->toString() : juce::String();
    }
}

TEST_F (Instrument, theFullStateRoundTripsEverySoundSource)
{
    auto fixture = toneFixtureDescription();
    ASSERT_TRUE (fixture);
    writeKnownPlugins ({ *fixture });

    for (int type : { HostManager::hostSampler, HostManager::hostNone, HostManager::hostPlugin })
    {
        juce::MemoryBlock saved;
        {
            Processor source (false);
            quiet (source);
            source.hostManager.setPluginDescription (*fixture);
            source.setHostType (HostManager::hostPlugin);
            ASSERT_EQ (source.getHostType(), HostManager::hostPlugin);
            auto* instance = source.forwarder.getPluginUnlocked();
            instance->getParameters()[0]->setValueNotifyingHost (0.8f);
            source.model.parameters.forwardingParameters.unlinkAll();
            source.model.parameters.forwardingParameters.link (instance->getParameters()[1], 7);
            if (type != HostManager::hostPlugin)
                source.setHostType (type);
            source.hostManager.savedPluginWindowPosX = 77;
            saved = stateOf (source);
        }

        Processor restored (false);
        quiet (restored);
        restored.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (restored.getHostType(), type);
        EXPECT_EQ (restored.hostManager.savedPluginWindowPosX, 77);
        EXPECT_EQ (restored.hostManager.getIdentifierString(), CustomKnownPluginList::createIdentifierString (*fixture));

        if (type == HostManager::hostPlugin)
        {
            auto* instance = restored.forwarder.getPluginUnlocked();
            ASSERT_NE (instance, nullptr);
            EXPECT_NEAR (instance->getParameters()[0]->getValue(), 0.8f, 1e-4);
            auto& table = restored.model.parameters.forwardingParameters;
            EXPECT_EQ (table.getSlot (7)->getTargetIndex(), 1);
            EXPECT_EQ (table.getSlot (0)->getTargetIndex(), -1);
            // The host sees the linked hosted parameter's name in the forwarding slot.
            EXPECT_EQ (table.getSlot (7)->getName (100), instance->getParameters()[1]->getName (100));
        }
        else
        {
            EXPECT_EQ (restored.forwarder.getPluginUnlocked(), nullptr);
        }
    }
}

TEST_F (Instrument, theBuiltVst3RestoresAHostedDebianSynthAndPlaysThePatternThroughIt)
{
    auto synth = vst2Description (nekobiPath);
    if (! synth)
        GTEST_SKIP() << nekobiPath << " is not installed";
    writeKnownPlugins ({ *synth });

    // The state a session saved after choosing the synth.
    juce::MemoryBlock state;
    {
        Processor session (false);
        quiet (session);
        session.hostManager.setPluginDescription (*synth);
        session.setHostType (HostManager::hostPlugin);
        ASSERT_EQ (session.getHostType(), HostManager::hostPlugin);
        state = stateOf (session);
    }

    juce::VST3PluginFormat format;
    auto plugin = HostingSupport::loadBuilt (format, "Tindral.vst3");
    ASSERT_NE (plugin, nullptr) << "Tindral.vst3 was not built";
    size_t firstSlotIndex = 0;
    while (firstSlotIndex < (size_t) plugin->getParameters().size()
           && plugin->getParameters()[(int) firstSlotIndex]->getName (100) != "Synth Param 1")
        ++firstSlotIndex;
    ASSERT_LT (firstSlotIndex, (size_t) plugin->getParameters().size());

    juce::XmlElement envelope ("VST3PluginState");
    envelope.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (envelope, wrapped);
    plugin->setStateInformation (wrapped.getData(), (int) wrapped.getSize());

    EXPECT_TRUE (innerStateText (*plugin).contains (CustomKnownPluginList::createIdentifierString (*synth)));

    // Inside the plug-in the framework runs a message thread of its own, so the restore
    // (which creates the synth there) may finish a moment later: the first forwarding
    // parameter takes the synth's first parameter's name once it has.
    auto* firstSlot = plugin->getParameters()[(int) firstSlotIndex];
    const bool linked = TestHelpers::runMessageLoopUntil ([&] { return firstSlot->getName (100) != "Synth Param 1"; }, 20000);
    ASSERT_TRUE (linked) << "the hosted synth was not restored";
    // The restore goes on (the synth's own state) after the links; saving takes the host
    // manager's lock, which the restore holds until it has finished.
    innerStateText (*plugin);

    // Key down at sample 100 with the host playing at 120 BPM: the default pattern plays
    // one hit on step 0 and two on step 1 (24000 samples a step, gates at half length).
    HostingSupport::TestPlayHead playHead;
    playHead.playing = true;
    plugin->setPlayHead (&playHead);
    plugin->setRateAndBufferSizeDetails (48000.0, 500);
    plugin->prepareToPlay (48000.0, 500);
    juce::AudioBuffer<float> buffer (juce::jmax (2, plugin->getTotalNumOutputChannels()), 500);
    std::vector<float> peaks;
    for (int block = 0; block < 96; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 100);
        buffer.clear();
        playHead.samples = block * 500;
        plugin->processBlock (buffer, midi);
        peaks.push_back (TestHelpers::peak (buffer));
    }
    plugin->releaseResources();
    plugin->setPlayHead (nullptr);

    // Sounding while a hit's gate is open, silent between hits: the synth plays the pattern.
    struct Span { int firstBlock, lastBlock; bool sounding; };
    for (auto span : { Span { 1, 20, true }, Span { 27, 46, false }, Span { 50, 58, true },
                       Span { 63, 71, false }, Span { 74, 82, true } })
        for (int b = span.firstBlock; b <= span.lastBlock; ++b)
        {
            if (span.sounding)
                EXPECT_GT (peaks[(size_t) b], 0.01f) << "block " << b;
            else
                EXPECT_LT (peaks[(size_t) b], 0.001f) << "block " << b;
        }
}

TEST_F (Instrument, theBuiltVst3SoundsTheRestoredHostedInstrumentFromTheFirstBlockAfterTheRestore)
{
    auto fixture = toneFixtureDescription();
    ASSERT_TRUE (fixture);
    writeKnownPlugins ({ *fixture });

    juce::MemoryBlock state;
    {
        Processor session (false);
        quiet (session);
        session.hostManager.setPluginDescription (*fixture);
        session.setHostType (HostManager::hostPlugin);
        ASSERT_EQ (session.getHostType(), HostManager::hostPlugin);
        state = stateOf (session);
    }

    juce::VST3PluginFormat format;
    auto plugin = HostingSupport::loadBuilt (format, "Tindral.vst3");
    ASSERT_NE (plugin, nullptr) << "Tindral.vst3 was not built";

    // A host that has prepared the plug-in, restores a project and plays at once, in real
    // time: 64-sample blocks at 48 kHz, one key down from the first sample.
    constexpr int blockSize = 64;
    HostingSupport::TestPlayHead playHead;
    playHead.playing = true;
    plugin->setPlayHead (&playHead);
    plugin->setRateAndBufferSizeDetails (48000.0, blockSize);
    plugin->prepareToPlay (48000.0, blockSize);

    // The first forwarding slot shows the hosted instrument's parameter once it is in place.
    juce::AudioProcessorParameter* firstSlot = nullptr;
    for (auto* p : plugin->getParameters())
        if (firstSlot == nullptr && p->getName (100) == "Synth Param 1")
            firstSlot = p;
    ASSERT_NE (firstSlot, nullptr);

    juce::XmlElement envelope ("VST3PluginState");
    envelope.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (envelope, wrapped);
    plugin->setStateInformation (wrapped.getData(), (int) wrapped.getSize());

    juce::AudioBuffer<float> buffer (juce::jmax (2, plugin->getTotalNumOutputChannels()), blockSize);
    int silentBlocks = -1, blocksWithoutInstrument = -1;
    for (int block = 0; block < 400 && silentBlocks < 0; ++block)
    {
        if (blocksWithoutInstrument < 0 && firstSlot->getName (100) != "Synth Param 1")
            blocksWithoutInstrument = block;
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);
        buffer.clear();
        playHead.samples = block * blockSize;
        plugin->processBlock (buffer, midi);
        if (TestHelpers::peak (buffer) > 0.01f)
            silentBlocks = block;
        std::this_thread::sleep_for (std::chrono::microseconds (blockSize * 1000000 / 48000));
    }
    plugin->releaseResources();
    plugin->setPlayHead (nullptr);

    // Without the instrument in place the pattern's first hit is lost, and the next one
    // sounds a whole step later.
    std::cout << "blocks after the restore without the hosted instrument: " << blocksWithoutInstrument
              << ", until it sounds: " << silentBlocks << std::endl;
    EXPECT_EQ (blocksWithoutInstrument, 0);
    EXPECT_EQ (silentBlocks, 0);
}

// The built instrument reads back a sampler state exactly as it was given, whatever the
// sample is called: a bell with a slow attack and a long ring, and every factory sound.
TEST_F (Instrument, theBuiltVst3ReadsBackTheSamplerEnvelopeItWasGiven)
{
    juce::VST3PluginFormat format;
    auto plugin = HostingSupport::loadBuilt (format, "Tindral.vst3");
    ASSERT_NE (plugin, nullptr) << "Tindral.vst3 was not built";

    struct Case { juce::String label; int sample; float attack, decay, gainDb; };
    std::vector<Case> cases { { "slow bell", 2, 0.35f, 2.5f, 0.0f } };
    for (const auto& sound : FactorySounds::all())
        cases.push_back ({ sound.name, sound.sample, sound.attack, sound.decay, sound.gainDb });

    const auto samples = TestHelpers::makeTempFolder ("built-in-samples");
    const auto sine = TestHelpers::writeSineWav (4800);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label.toStdString());
        const auto sample = samples.getChildFile (SamplerEngine::builtInSamples[c.sample].fileName);
        ASSERT_TRUE (sample.existsAsFile() || sine.copyFileTo (sample));

        juce::MemoryBlock state;
        {
            Processor source (false);
            auto& engine = source.sampler.getEngine();
            ASSERT_TRUE (engine.chooseSample (sample));
            engine.setAttack (c.attack);
            engine.setDecay (c.decay);
            engine.setGainDb (c.gainDb);
            state = stateOf (source);
        }

        juce::XmlElement hostForm ("VST3PluginState");
        hostForm.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());
        juce::MemoryBlock wrapped;
        juce::AudioProcessor::copyXmlToBinary (hostForm, wrapped);
        plugin->setStateInformation (wrapped.getData(), (int) wrapped.getSize());
        TestHelpers::runMessageLoop (30); // whatever the plug-in posted while restoring

        const auto xml = innerVst3State (*plugin);
        ASSERT_NE (xml, nullptr);
        const juce::XmlElement* sampler = nullptr;
        std::function<void (const juce::XmlElement&)> find = [&] (const juce::XmlElement& e)
        {
            for (auto* child : e.getChildIterator())
            {
                if (child->hasTagName ("sampler"))
                    sampler = child;
                else if (sampler == nullptr)
                    find (*child);
            }
        };
        find (*xml);
        ASSERT_NE (sampler, nullptr);
        EXPECT_EQ (sampler->getStringAttribute ("samplePath"), sample.getFullPathName());
        EXPECT_EQ ((float) sampler->getDoubleAttribute ("attack"), c.attack);
        EXPECT_EQ ((float) sampler->getDoubleAttribute ("decay"), c.decay);
        EXPECT_EQ ((float) sampler->getDoubleAttribute ("release"), c.decay);
        EXPECT_EQ ((float) sampler->getDoubleAttribute ("gainDb"), c.gainDb);
    }
}

TEST_F (Instrument, thePluginWindowGoesBeforeTheHostedInstanceWhenTheProcessorIsDeleted)
{
    auto fixture = toneFixtureDescription();
    ASSERT_TRUE (fixture);
    int withInstance = 0, without = 0;

    struct Probe : juce::Component
    {
        Probe (ZB::Audio::ForwardingProcessor& f, int& w, int& wo) : forwarder (f), with (w), withoutInstance (wo) {}
        ~Probe() override { ++(forwarder.getPluginUnlocked() != nullptr ? with : withoutInstance); }
        ZB::Audio::ForwardingProcessor& forwarder;
        int& with;
        int& withoutInstance;
    };

    auto processor = std::make_unique<Processor> (false);
    quiet (*processor);
    auto* forwarder = &processor->forwarder;
    processor->hostManager.windowFactory = [&, forwarder] (HostManager::WindowArgs) { return std::make_unique<Probe> (*forwarder, withInstance, without); };
    processor->hostManager.setPluginDescription (*fixture);
    processor->setHostType (HostManager::hostPlugin);
    processor->hostManager.openPluginWindow();
    ASSERT_NE (processor->hostManager.getPluginWindow(), nullptr);

    processor.reset();
    EXPECT_EQ (withInstance, 1);
    EXPECT_EQ (without, 0);
}

TEST_F (Instrument, theBlockCounterFollowsThePublishedPageNotTheWorkingPattern)
{
    Processor processor (false);
    processor.setHostType (HostManager::hostNone);
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    auto blocksCounted = [&]
    {
        const int before = processor.model.blockCounter.load();
        processor.processBlock (buffer, midi);
        return processor.model.blockCounter.load() - before;
    };

    EXPECT_EQ (blocksCounted(), 1);
    {
        const SequenceStateChannel::ScopedWrite write (processor.model.channel.getWriterLock());
        processor.model.channel.working.pageSelector = -1;
        processor.model.channel.publish();
    }
    EXPECT_EQ (blocksCounted(), 0);
    {
        // An edit in progress on the message thread is not what the audio thread reads.
        const SequenceStateChannel::ScopedWrite write (processor.model.channel.getWriterLock());
        processor.model.channel.working.pageSelector = 1;
    }
    EXPECT_EQ (blocksCounted(), 0);
}
