#pragma once
#include "model/EditorState.h"
#include "engine/MidiCapture.h"
#include "engine/ProcessorModel.h"
#include "engine/StepEngine.h"
#include "base/audio/ForwardingProcessor.h"

/** Steps both processor editions share. */
namespace ProcessorSupport
{
    /** Wires the step engine to the capture, the play-head hand-over and the
        random-step redraw, and points the capture at the editor state's file. */
    void connectEngine (StepEngine& engine, MidiCapture& capture, ZB::Audio::ForwardingProcessor& forwarder,
                        EditorState& editorState, bool runsStandalone);

    /** Reads a state block through the edition's visitor; a refused block changes nothing. */
    bool restoreState (const void* data, int sizeInBytes, const std::function<void (ZB::Reflector&)>& reflectState,
                       MidiCapture& capture, EditorState& editorState);

    /** After a state load: the engine gets the restored pattern at its next block
        without a sounding hit, and the editor and the preset browsers refresh. */
    void patternRestored (ProcessorModel& model, EditorState& editorState);
}
