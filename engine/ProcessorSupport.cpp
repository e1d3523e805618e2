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
        engine.setRandomStepPlayed ([&editorState] (int step) { editorState.randomiseStepShapeOnAudioThread (step); });
        capture.setTargetFile (editorState.captureFile);
    }

    bool restoreState (const void* data, int sizeInBytes, const std::function<void (ZB::Reflector&)>& reflectState,
                       MidiCapture& capture, EditorState& editorState)
    {
        editorState.beforePatternReplaced();
        const bool restored = PluginState::read (data, sizeInBytes, reflectState);
        if (restored)
            capture.setTargetFile (editorState.captureFile);
        return restored;
    }

    void patternRestored (ProcessorModel& model, EditorState& editorState)
    {
        model.patternPreset.bumpChangeCounter();
        if (model.soundPreset != nullptr)
            model.soundPreset->bumpChangeCounter();

        editorState.patternReplaced();
    }
}
