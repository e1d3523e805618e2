// What the saved-state watch tells a processor's host for each kind of change, asked to
// look as the shared timer's ticks ask it while an editor is open: a change of what the
// project keeps is an edit, a change of how the instance only looks or of what playing
// redraws is none, and neither is a restore.
#include "engine/Processor.h"
#include "mfx/MfxProcessor.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

namespace
{
    /** What the processor's host hears: edit gestures and requests to mark its project changed. */
    struct HostSide : juce::AudioProcessorListener
    {
        int gestures = 0, stateChanges = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            stateChanges += details.nonParameterStateChanged ? 1 : 0;
        }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    };

    struct PatternCase
    {
        const char* name;
        bool isEdit;
        std::function<void (SequenceState&)> change;
    };

    void changePattern (SequencerProcessor& processor, const std::function<void (SequenceState&)>& change)
    {
        const SequenceStateChannel::ScopedWrite writing (processor.model.channel.getWriterLock());
        change (processor.model.channel.working);
        processor.model.channel.publish();
    }

    /** The processor's own state given back to it, as a host opening the project does. */
    void reopen (SequencerProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }
}

TEST (SavedStateWatch, tellsTheHostOfWhatTheProjectKeepsAndOfNothingElse)
{
    const std::vector<PatternCase> cases {
        { "the lower-panel page", false, [] (SequenceState& p) { p.pageSelector = 1; } },
        { "the selected step", false, [] (SequenceState& p) { p.selectedStep = 2; } },
        { "a settings-page preference", false, [] (SequenceState& p) { p.blendInputVelocity = ! p.blendInputVelocity; } },
        { "the shape playing drew for a random step", false, [] (SequenceState& p)
          {
              p.steps[5].shapeValue = p.steps[5].shapeValue == 3 ? 4 : 3;
              p.steps[5].updateAccentThreshold();
              p.steps[5].updateAccents();
          } },
        { "an empty category as the editor shows it", false, [] (SequenceState& p) { p.randomiserType = "Synth"; } },
        { "a step's hits", true, [] (SequenceState& p) { p.steps[6].shapeValue = 5; } },
        { "a step marked random", true, [] (SequenceState& p) { p.steps[7].isRandom = true; } },
        { "the bars", true, [] (SequenceState& p) { p.noOfBarsIdx = 1; } },
        { "the internal tempo", true, [] (SequenceState& p) { p.internalTempo = 121.0; } },
        { "the tempo source", true, [] (SequenceState& p) { p.tempoSource = internalTempoSource; } },
        { "the key range", true, [] (SequenceState& p) { p.lowKey = 60; } },
        { "the swing", true, [] (SequenceState& p) { p.globalSwing = 20; } },
    };

    using Way = ZB::Audio::ProjectChangeReporter::Way;
    for (const auto way : { Way::request, Way::markerMove })
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + (way == Way::request ? ", as VST3 does" : ", as VST2 does"));
        MfxProcessor processor (false);
        processor.changeReporter.setWay (way);
        changePattern (processor, [] (SequenceState& p)
        {
            p.randomiserType = {};
            p.steps[5].isRandom = true;
            p.steps[5].shapeValue = 3;
        });
        reopen (processor);

        HostSide host;
        processor.addListener (&host);
        processor.savedStateWatch.check (true);
        EXPECT_EQ (host.gestures + host.stateChanges, 0) << "the reopened project was told as an edit";

        changePattern (processor, c.change);
        processor.savedStateWatch.check (true);
        if (c.isEdit)
        {
            // The request is made either way; only VST2 moves the marker, in a gesture.
            EXPECT_EQ (host.stateChanges, 1);
            EXPECT_EQ (host.gestures, way == Way::markerMove ? 1 : 0);
        }
        else
        {
            EXPECT_EQ (host.gestures + host.stateChanges, 0);
        }

        // A restore of the project as it was opened is no edit either.
        host.gestures = host.stateChanges = 0;
        reopen (processor);
        processor.savedStateWatch.check (true);
        EXPECT_EQ (host.gestures + host.stateChanges, 0) << "a restore was told as an edit";
        processor.removeListener (&host);
    }
}

TEST (SavedStateWatch, theMarkerMovesOnceBetweenTwoTimesTheHostTakesTheState)
{
    // A VST2 host keeps each move of the marker as a step of its history: a run of edits
    // between two saves is one, and the first edit after a save or an open is one again.
    MfxProcessor processor (false);
    processor.changeReporter.setWay (ZB::Audio::ProjectChangeReporter::Way::markerMove);
    reopen (processor);
    HostSide host;
    processor.addListener (&host);
    processor.savedStateWatch.check (true);

    int gate = 60;
    const auto edit = [&] (int times)
    {
        for (int i = 0; i < times; ++i)
        {
            changePattern (processor, [&] (SequenceState& p) { p.globalGate = ++gate; });
            processor.savedStateWatch.check (true);
        }
    };

    edit (4);
    EXPECT_EQ (host.gestures, 1);
    EXPECT_EQ (host.stateChanges, 4);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved); // a save
    edit (3);
    EXPECT_EQ (host.gestures, 2);

    processor.setStateInformation (saved.getData(), (int) saved.getSize()); // the project opened again
    processor.savedStateWatch.check (true);
    EXPECT_EQ (host.gestures, 2) << "the open was told as an edit";
    edit (2);
    EXPECT_EQ (host.gestures, 3);

    // A state refused changes nothing the host holds: the project stays marked.
    const char junk[] = "not a state";
    processor.setStateInformation (junk, (int) sizeof (junk));
    edit (1);
    EXPECT_EQ (host.gestures, 3);
    processor.removeListener (&host);
}

TEST (SavedStateWatch, aRunOfChangesIsToldAtMostEveryIntervalAndItsLastOneAsTheEditorGoes)
{
    MfxProcessor processor (false);
    reopen (processor);
    HostSide host;
    processor.addListener (&host);
    processor.savedStateWatch.check();

    // A drag: a change on every tick, quicker than the interval (unless the machine
    // held this thread back for longer than that).
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (int i = 0; i < 5; ++i)
    {
        changePattern (processor, [i] (SequenceState& p) { p.globalGate = 60 + i; });
        processor.savedStateWatch.check();
    }
    if (juce::Time::getMillisecondCounterHiRes() - start < SavedStateWatch::reportIntervalMs)
        EXPECT_EQ (host.stateChanges, 1);
    else
        EXPECT_GE (host.stateChanges, 1);

    // The editor goes: what waits is told at once, and nothing more after it.
    processor.savedStateWatch.check (true);
    const int told = host.stateChanges;
    EXPECT_GE (told, 2);
    processor.savedStateWatch.check (true);
    EXPECT_EQ (host.stateChanges, told);
    processor.removeListener (&host);
}

TEST (SavedStateWatch, theSamplersSettingsAreWhatTheProjectKeepsToo)
{
    Processor processor (false);
    reopen (processor);
    HostSide host;
    processor.addListener (&host);
    processor.savedStateWatch.check (true);
    EXPECT_EQ (host.stateChanges, 0);

    processor.sampler.getEngine().setGainDb (-6.0f);
    processor.savedStateWatch.check (true);
    EXPECT_EQ (host.stateChanges, 1);
    processor.removeListener (&host);
}
