#pragma once
#include "ScaledLayout.h"
#include <juce_audio_processors/juce_audio_processors.h>

class EditorState;
class ProcessorModel;
class HostManager;
class SamplerProcessor;
class Processor;

/** What differs between the instrument's editor and the MIDI-effect edition's. The
    editor is compiled once; the edition is chosen when it is created. */
struct EditorEdition
{
    /** The sound-preset browser, the sampler page, the sampler-page buttons and the
        hand-over of the hosted plug-in's window. */
    bool hasSoundControls = true;

    /** The frame picture behind the panel, per theme 1..3. */
    const char* frameImages[3] {};

    /** Top-bar rectangles in the main panel's 989 x 390 design. */
    struct TopBar
    {
        juce::Rectangle<float> soundCaption, soundBrowser, timeSigCaption, timeSigSelector, barsCaption, barSelector,
            patternCaption, patternBrowser, modeCaption, modeToggle, arpButton, settingsButton, creditsHotspot;
        float outlineWidth; // of the frame drawn around the top bar
    } topBar;

    /** Caption scale and justification of the randomiser category caption and label. */
    float categoryScale = 1.3f;
    int categoryJustification = juce::Justification::centredLeft;

    static const EditorEdition& instrument();
    static const EditorEdition& midiEffect();
};

/** Everything an editor borrows from its processor. The processor outlives the
    editor; the sound parts are null in the MIDI-effect edition. */
struct EditorContext
{
    juce::AudioProcessor& processor;
    EditorState& editorState;
    ProcessorModel& model;
    HostManager* hostManager = nullptr;
    SamplerProcessor* sampler = nullptr;
    juce::String formatName;
    const EditorEdition* edition = &EditorEdition::instrument();

    /** The instrument's processor, with its sound parts. */
    static EditorContext forInstrument (Processor& processor);
};
