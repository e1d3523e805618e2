// The MIDI-effect edition: no buses, any layout, silent buffers, and a state
// without the instrument's sound parts that still reads the instrument's.
#include "HostingSupport.h"
#include "engine/PluginState.h"
#include "engine/Processor.h"
#include "mfx/MfxProcessor.h"
#include <gtest/gtest.h>

TEST (MfxProcessor, hasNoBusesAcceptsEveryLayoutAndLeavesTheAudioSilent)
{
    MfxProcessor processor;
    EXPECT_EQ (processor.getBusCount (true), 0);
    EXPECT_EQ (processor.getBusCount (false), 0);
    EXPECT_TRUE (processor.isMidiEffect());
    EXPECT_EQ (processor.getName(), "Tindral MFX");

    // No buses at all, an output alone, and unequal inputs and outputs: a processor that compared
    // layouts with its own would refuse some of these.
    juce::AudioProcessor::BusesLayout empty, stereo, several;
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    several.inputBuses.add (juce::AudioChannelSet::quadraphonic());
    several.outputBuses.add (juce::AudioChannelSet::mono());
    several.outputBuses.add (juce::AudioChannelSet::create5point1());
    for (const auto* layout : { &empty, &stereo, &several })
        EXPECT_TRUE (processor.isBusesLayoutSupported (*layout));

    // The defaults hold note 60 from sample 100 at 120 bpm and 48000 Hz. A beat is 48000 * 60 /
    // 120 = 24000 samples, so the second hit falls at 24100 and a third, at 48100, would lie
    // beyond the run.
    HostingSupport::Run run;
    run.length = 30000;
    const auto played = run.play (processor);
    EXPECT_EQ (HostingSupport::noteOnPositions (played), (std::vector<juce::int64> { 100, 24100 }));
    // The run still passes a two-channel buffer to a processor without buses, so there is
    // somewhere for stray sound to show.
    EXPECT_EQ (run.loudest, 0.0f);
    EXPECT_EQ (processor.getParameters().size(), 8);
}

TEST (MfxProcessor, stateHasNoSoundPartsAndReadsTheInstrumentsPattern)
{
    MfxProcessor edition;
    juce::MemoryBlock own;
    edition.getStateInformation (own);
    // Parsed back and printed as text, so that a part can be looked for by name wherever it sits
    // in the state.
    const auto text = PluginState::parse (own.getData(), (int) own.getSize())->toString();
    EXPECT_FALSE (text.contains ("TindralSoundPreset"));
    EXPECT_FALSE (text.contains ("sampler"));
    EXPECT_TRUE (text.contains ("TindralPreset"));

    Processor instrument;
    {
        // The lock is held across both edits and the publish, so they go out as one change.
        const SequenceStateChannel::ScopedWrite write (instrument.model.channel.getWriterLock());
        instrument.model.channel.working.steps[3].shapeValue = 8;
        instrument.model.channel.working.timeSigIdx = 4; // 6/8
        instrument.model.channel.publish();
    }
    // The transpose is a parameter and not part of the pattern, so it checks a second path through
    // the state.
    instrument.model.parameters.globalTranspose.set (-5);
    juce::MemoryBlock block;
    instrument.getStateInformation (block);

    // Read before the restore, since only a change of the counter matters and not its value.
    const int replaced = edition.editorState.patternReplacedCounter.load();
    ASSERT_TRUE (edition.restoreState (block.getData(), (int) block.getSize()));
    EXPECT_EQ (edition.model.channel.working.steps[3].shapeValue, 8);
    EXPECT_EQ (edition.model.parameters.globalTranspose->get(), -5);
    // The model keeps the metre in its own two atomics beside the pattern's index, so a restore
    // has to update them as well.
    EXPECT_EQ (edition.model.timeSigNumerator.load(), 6) << "a restored pattern plays in its own metre";
    EXPECT_EQ (edition.model.timeSigDenominator.load(), 8);
    EXPECT_NE (edition.editorState.patternReplacedCounter.load(), replaced);
}

TEST (ProcessorEditions, everyPartFollowsTheStandaloneFlagTheProcessorWasBuiltWith)
{
    // This test program is no standalone application: a part that asked the framework
    // instead of taking the processor's flag would say "plug-in" in the standalone rows.
    auto check = [] (auto& processor, bool standalone, const char* edition)
    {
        SCOPED_TRACE (juce::String (edition) + (standalone ? " standalone" : " plug-in"));
        EXPECT_EQ (processor.editorState.runsStandalone, standalone);
        EXPECT_EQ (processor.engine.isRunningStandalone(), standalone);
        const auto& pattern = processor.model.channel.working;
        EXPECT_EQ (pattern.tempoSource, standalone ? (int) internalTempoSource : (int) hostTempo);
        EXPECT_EQ (pattern.followTransport, ! standalone);
        // No block has been processed yet, so the engine must hold the matching tempo source from
        // construction on.
        EXPECT_EQ (processor.engine.getPlayingState().tempoSource, pattern.tempoSource);
    };

    // Two flags and two editions give four rows, and the trace in the check names the one that
    // failed.
    for (bool standalone : { false, true })
    {
        Processor instrument (standalone);
        check (instrument, standalone, "instrument");
        MfxProcessor effect (standalone);
        check (effect, standalone, "midi effect");
    }
}
