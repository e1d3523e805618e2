/*
 * Wires a step engine to its collaborators and covers a state load in two parts: one reads the
 * block, the other publishes the loaded pattern to the engine and then raises the change counters.
 */
#include "ProcessorSupport.h"
#include "PluginState.h"

namespace ProcessorSupport
{
    void connectEngine (StepEngine& engine, MidiCapture& capture, ZB::Audio::ForwardingProcessor& forwarder,
                        EditorState& editorState, bool runsStandalone)
    {
        engine.setRunsStandalone (runsStandalone);
        engine.setCapture (&capture);
        engine.setForwarder (&forwarder);
        // The callback keeps a reference to the editor state, which must outlive the engine's use
        // of it.
        engine.setRandomStepPlayed ([&editorState] (SequenceState& playing, int step) { editorState.redrawPlayedStep (playing, step); });
        capture.setTargetFile (editorState.captureFile);
    }

    bool restoreState (const void* data, int sizeInBytes, const std::function<void (ZB::Reflector&)>& reflectState,
                       MidiCapture& capture, EditorState& editorState)
    {
        const bool restored = PluginState::read (data, sizeInBytes, reflectState);
        // The visitor can replace the capture file, so the capture's target is set again.
        if (restored)
            capture.setTargetFile (editorState.captureFile);
        return restored;
    }

    void patternRestored (ProcessorModel& model, EditorState& editorState)
    {
        {
            const SequenceStateChannel::ScopedWrite write (model.channel.getWriterLock());
            // Limiting comes first, so the time signature and the published copy both come from
            // the limited pattern.
            model.channel.working.limitRanges();
            model.applyTimeSignatureOf (model.channel.working);
            model.channel.publish();
        }

        model.patternPreset.bumpChangeCounter();
        if (model.soundPreset != nullptr)
            model.soundPreset->bumpChangeCounter();

        ++editorState.patternReplacedCounter;
    }
}
