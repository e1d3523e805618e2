#include "MfxProcessor.h"
#include "editor/shell/SarvoVarnelEditor.h"
#include "engine/PluginState.h"
#include "base/audio/NoDenormals.h"

MfxProcessor::MfxProcessor (bool runsStandalone)
    : SequencerProcessor (Edition::midiEffect, runsStandalone)
{
}

MfxProcessor::~MfxProcessor() = default;

void MfxProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const ZB::Audio::ScopedNoDenormals noDenormals;
    sequenceBlock (buffer, midi);
}

juce::AudioProcessorEditor* MfxProcessor::createEditor()
{
    EditorContext context { *this, editorState, model };
    context.formatName = wrapperTypeName;
    context.edition = &EditorEdition::midiEffect();
    return new SarvoVarnelEditor (context);
}

void MfxProcessor::reflectState (ZB::Reflector& reflector)
{
    // The edition's model child holds the parameters and the pattern preset, nothing of sound.
    // A restore gives every parameter the state's value or its default.
    if (auto modelChild = reflector.getChild (PluginState::modelKey))
    {
        if (auto params = modelChild->getChild (PluginState::paramsKey))
        {
            if (reflector.isLoading())
                model.parameters.restore (params.get());
            else
                model.parameters.reflect (*params);
        }
        else if (reflector.isLoading())
        {
            model.parameters.restore (nullptr);
        }
        if (auto pattern = modelChild->getChild (PluginState::patternPresetKey))
            model.patternPreset.reflect (*pattern, false);
    }
    else if (reflector.isLoading())
    {
        model.parameters.restore (nullptr);
    }

    reflector.getChild (PluginState::spareKey);

    if (auto editorChild = reflector.getChild (PluginState::editorKey))
        editorState.reflect (*editorChild);

    // No sound child: the instrument's sampler settings, when a state carries them, are left alone.

    if (reflector.isLoading())
        patternRestored();
}
