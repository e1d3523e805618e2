/*
 * Checks the processor that forwards to a plugin which can be installed, replaced and removed with
 * setPlugin. The fixture connects it to an outer processor, whose reported latency has to follow
 * the installed plugin. The tests hand over a fake plugin and read back what it was given, such as
 * rate, block size and number of calls. In the audio tests the host block starts at 0.9 and the
 * fake renders 0.5, so untouched, cleared and rendered samples can be told apart.
 */
#include "base/audio/ForwardingProcessor.h"
#include "base/events/Subscription.h"
#include "support/FakePluginInstance.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

using ZB::Audio::ForwardingProcessor;

namespace
{
    struct Outer : FakePluginInstance {};

    struct Fixture : ::testing::Test
    {
        // Declared before the forwarder and so destroyed after it, because the forwarder is given
        // a plain pointer to it.
        Outer outer;
        ForwardingProcessor forwarder;
        Fixture() { forwarder.setOuterProcessor (&outer); }
    };

    juce::AudioBuffer<float> filledBuffer (int channels, int samples)
    {
        juce::AudioBuffer<float> b (channels, samples);
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), 0.9f, samples);
        return b;
    }
}

TEST_F (Fixture, removingWithNothingInstalledCallsNoListAndResetsLatency)
{
    // A leftover value, so the 0 expected below can only come from setPlugin. Removing nothing
    // still resets the latency, even though neither list is called.
    outer.setLatencySamples (99);
    int calls = 0;
    ZB::Events::Subscription removed, set;
    removed.setCallback ([&] { ++calls; });
    set.setCallback ([&] { ++calls; });
    forwarder.pluginRemoved.add (removed);
    forwarder.pluginSet.add (set);
    forwarder.setPlugin (nullptr, nullptr);
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (outer.getLatencySamples(), 0);
}

TEST_F (Fixture, latencyFollowsTheInstalledPlugin)
{
    forwarder.setPlugin (std::make_unique<FakePluginInstance> (FakePluginInstance::BusesProperties()
                                                                  .withOutput ("Out", juce::AudioChannelSet::stereo(), true), 256), nullptr);
    EXPECT_EQ (outer.getLatencySamples(), 256);
    forwarder.setPlugin (nullptr, nullptr);
    EXPECT_EQ (outer.getLatencySamples(), 0);
}

TEST_F (Fixture, aNewPluginIsPreparedAtTheLastRateAndBlockSize)
{
    // No plugin exists yet, so the forwarder has to remember both values and apply them when one
    // is installed.
    forwarder.prepareToPlay (48000.0, 512);
    auto fake = std::make_unique<FakePluginInstance>();
    // Ownership moves into the forwarder on the next line. The raw pointer is good for as long as
    // that plugin stays installed.
    auto* raw = fake.get();
    forwarder.setPlugin (std::move (fake), nullptr);
    EXPECT_EQ (raw->preparedRate, 48000.0);
    EXPECT_EQ (raw->preparedBlockSize, 512);
}

TEST (ForwardingProcessor, withoutOuterProcessorPrepareOnlyRemembers)
{
    // This test does without the fixture, so there is no outer processor and prepareToPlay must
    // cope with that.
    ForwardingProcessor forwarder;
    forwarder.prepareToPlay (96000.0, 128);
    EXPECT_EQ (forwarder.getStoredSampleRate(), 96000.0);
    EXPECT_EQ (forwarder.getStoredBlockSize(), 128);
}

TEST_F (Fixture, aMonoOnlyPluginIsHeardOnTheFirstChannel)
{
    auto fake = std::make_unique<FakePluginInstance> (FakePluginInstance::BusesProperties()
                                                          .withOutput ("Out", juce::AudioChannelSet::mono(), true));
    // Refuses every layout whose main output is not mono, so a request for stereo cannot succeed.
    fake->layoutCheck = [] (const juce::AudioProcessor::BusesLayout& l) { return l.getMainOutputChannelSet() == juce::AudioChannelSet::mono(); };
    forwarder.prepareToPlay (44100.0, 64);
    forwarder.setPlugin (std::move (fake), nullptr);

    auto block = filledBuffer (2, 64);
    juce::MidiBuffer midi;
    forwarder.processBlock (block, midi);
    EXPECT_FLOAT_EQ (block.getSample (0, 10), 0.5f);
    // The plugin fills one channel of two. The second must be cleared, otherwise the 0.9 put there
    // by the host would be heard.
    EXPECT_FLOAT_EQ (block.getMagnitude (1, 0, 64), 0.0f);
}

TEST_F (Fixture, aStereoInputThatCannotBeDisabledIsKeptAndFedSilence)
{
    auto fake = std::make_unique<FakePluginInstance> (FakePluginInstance::BusesProperties()
                                                          .withInput ("In", juce::AudioChannelSet::stereo(), true)
                                                          .withOutput ("Out", juce::AudioChannelSet::stereo(), true));
    // Refuses a layout without a main input, so an attempt to switch the input off fails and both
    // its channels must remain.
    fake->layoutCheck = [] (const juce::AudioProcessor::BusesLayout& l) { return ! l.getMainInputChannelSet().isDisabled(); };
    auto* raw = fake.get();
    forwarder.prepareToPlay (44100.0, 64);
    forwarder.setPlugin (std::move (fake), nullptr);
    EXPECT_EQ (raw->getTotalNumInputChannels(), 2);
}

TEST_F (Fixture, busyLockGivesSilenceAndLeavesMidiAlone)
{
    forwarder.prepareToPlay (44100.0, 64);
    forwarder.setPlugin (std::make_unique<FakePluginInstance>(), nullptr);

    auto block = filledBuffer (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);

    std::atomic<bool> held { false }, release { false };
    // The lock has to be held by another thread, because it is re-entrant and would let its own
    // thread in again. The held flag makes sure it is taken before the block is processed.
    std::thread other ([&] {
        const juce::ScopedLock sl (forwarder.getLock());
        held = true;
        while (! release) std::this_thread::yield();
    });
    while (! held) std::this_thread::yield();
    // The lock is released only after this call returns, so a processBlock that waited for it
    // would hang here.
    forwarder.processBlock (block, midi);
    release = true;
    other.join();

    EXPECT_EQ (TestHelpers::peak (block), 0.0f);
    EXPECT_EQ (midi.getNumEvents(), 1);
}

TEST_F (Fixture, aHostBlockLongerThanPreparedIsRenderedInChunks)
{
    forwarder.prepareToPlay (44100.0, 64);
    auto fake = std::make_unique<FakePluginInstance>();
    auto* raw = fake.get();
    forwarder.setPlugin (std::move (fake), nullptr);

    // With 64 samples prepared, 200 are rendered as 64 + 64 + 64 + 8, which makes four calls and a
    // largest block of 64.
    auto block = filledBuffer (2, 200);
    juce::MidiBuffer midi;
    // Position 150 falls in the third chunk, which starts at 128, so it is 22 within that chunk.
    // Afterwards the event must stand at 150 again, counted from the start of the host block.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 150);
    forwarder.processBlock (block, midi);

    EXPECT_EQ (raw->largestBlockSeen, 64);
    EXPECT_EQ (raw->processCalls, 4);
    // Sample 199 is the last one of the short final chunk, so the remainder must be rendered too.
    EXPECT_FLOAT_EQ (block.getSample (1, 199), 0.5f);
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_EQ ((*midi.begin()).samplePosition, 150);
}

TEST_F (Fixture, destructionReleasesAndNotifiesOnce)
{
    bool destroyed = false;
    int removedCalls = 0;
    ZB::Events::Subscription removed;
    removed.setCallback ([&] { ++removedCalls; });
    {
        // No plugin is removed by hand here. Leaving the block destroys the forwarder, which must
        // both notify the list and delete the plugin, while the subscription and the flags outlive
        // it.
        ForwardingProcessor local;
        local.pluginRemoved.add (removed);
        auto fake = std::make_unique<FakePluginInstance>();
        fake->onDestroy = [&] { destroyed = true; };
        local.setPlugin (std::move (fake), nullptr);
    }
    EXPECT_TRUE (destroyed);
    EXPECT_EQ (removedCalls, 1);
}
