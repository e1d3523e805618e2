// What an instance without an editor keeps running: nothing on the shared timer while it
// is idle, and what playing changed still reaches its saved state.
#include "HostingSupport.h"
#include "base/events/SharedTimer.h"
#include "engine/Processor.h"
#include "mfx/MfxProcessor.h"
#include "support/FakePluginInstance.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <thread>

namespace
{
    void playIdleBlocks (juce::AudioProcessor& processor, int blocks)
    {
        HostingSupport::TestPlayHead playHead;
        playHead.playing = true;
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int i = 0; i < blocks; ++i)
        {
            buffer.clear();
            midi.clear();
            processor.processBlock (buffer, midi);
            playHead.samples += 512;
        }
        processor.setPlayHead (nullptr);
    }
}

// Both editions, made, played with nothing held, saved and restored, without an editor:
// the shared timer has nothing that keeps it running, and it stops.
TEST (IdleInstance, keepsNoTimerRunningWithoutAnEditor)
{
    auto& timer = *ZB::Events::SharedTimer::getInstance();
    for (const bool midiEffect : { false, true })
    {
        SCOPED_TRACE (midiEffect ? "midi effect" : "instrument");
        std::unique_ptr<SequencerProcessor> processor;
        if (midiEffect)
            processor = std::make_unique<MfxProcessor>();
        else
            processor = std::make_unique<Processor>();

        playIdleBlocks (*processor, 20);
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        processor->setStateInformation (state.getData(), (int) state.getSize());
        TestHelpers::runMessageLoop (30);

        EXPECT_TRUE (timer.callbacks.isEmpty());
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! timer.isTicking(); }));
    }
}

// A hosted instance may report from any thread: its reports are polled for while it is
// installed, and no longer once it has gone.
TEST (IdleInstance, pollsForReportsOnlyWhileAnInstanceIsHosted)
{
    auto& timer = *ZB::Events::SharedTimer::getInstance();
    Processor processor;
    ASSERT_TRUE (timer.callbacks.isEmpty());

    processor.forwarder.setPlugin (std::make_unique<FakePluginInstance>(), &processor.hostManager);
    EXPECT_FALSE (timer.callbacks.isEmpty());
    EXPECT_TRUE (timer.isTicking());
    // The marker's move shows the report reaching the host.
    processor.changeReporter.setWay (ZB::Audio::ProjectChangeReporter::Way::markerMove);
    const bool dummyBefore = processor.model.parameters.dummy->get();
    std::thread other ([&] { processor.hostManager.audioProcessorChanged (processor.forwarder.getPlugin(),
                                                                          juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true)); });
    other.join();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return processor.model.parameters.dummy->get() != dummyBefore; }));

    processor.forwarder.setPlugin (nullptr, &processor.hostManager);
    EXPECT_TRUE (timer.callbacks.isEmpty());
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! timer.isTicking(); }));
}

// With no editor polling, a random step the engine redrew is taken into the saved state:
// a restore plays what was heard.
TEST (IdleInstance, aSaveWithoutAnEditorKeepsTheRandomStepAsItPlayed)
{
    Processor processor;
    auto& channel = processor.model.channel;
    {
        const SequenceStateChannel::ScopedWrite editing (channel.getWriterLock());
        channel.working.steps[1].isRandom = true;
        channel.working.steps[1].shapeValue = 8;
        channel.publish();
    }
    auto* playing = channel.acquireLatest();
    for (int tries = 0; tries < 64 && playing->steps[1].shapeValue == 8; ++tries)
        processor.editorState.redrawPlayedStep (*playing, 1);
    ASSERT_NE (playing->steps[1].shapeValue, 8);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    Processor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.model.channel.working.steps[1].shapeValue, playing->steps[1].shapeValue);
}
