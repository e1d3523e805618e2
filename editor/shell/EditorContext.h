#pragma once
#include "editor/shell/ScaledLayout.h"
#include <juce_audio_processors/juce_audio_processors.h>

class EditorState;
class ProcessorModel;
class HostManager;
class SamplerProcessor;
class SequencerProcessor;
class SavedStateWatch;

/** The pattern-preset selector's press zones and drawing measures, and those of the
    drop-down it holds, as fractions of the selector's width. */
struct PresetSelectorMeasures
{
    // Press zones: the favourite icon up to leftZoneEnd, the menu up to menuZoneEnd,
    // then the previous-preset arrow, and from nextZoneStart the next-preset arrow.
    float leftZoneEnd, menuZoneEnd, nextZoneStart;
    float outlineCorner, fillCorner, inset, dividerX, dividerHeight, leftArrowX, arrowWidth, rightArrowX;
    float fileIconHeight, fileIconWidth, fileIconX;
    // The preset name's box and font in the drop-down, which is as wide as the selector.
    juce::Rectangle<float> nameBox;
    float nameFontHeight;

    enum class Zone { favourite, menu, previous, next };

    /** The zone of a press at x (already rounded to a whole pixel) in a selector of this
        width. A press on a limit belongs to the zone the limit names: the favourite and
        menu zones end at their limits, the next-preset zone begins at its limit. */
    Zone zoneAt (float x, float width) const noexcept;
};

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

    /** The pattern-preset selector's and its drop-down's measures. */
    PresetSelectorMeasures presetSelector;

    /** Where the step and sequence tabs place their internal-sound-source button, in
        their 179 x 192 design; empty where the edition has no such button. */
    juce::Rectangle<float> internalSourceButton;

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
    EditorContext (juce::AudioProcessor& p, EditorState& state, ProcessorModel& m) noexcept
        : processor (p), editorState (state), model (m) {}

    juce::AudioProcessor& processor;
    EditorState& editorState;
    ProcessorModel& model;
    HostManager* hostManager = nullptr;
    SamplerProcessor* sampler = nullptr;
    /** Looks once more at what the project keeps as the editor goes (null in editor tests
        without a processor). */
    SavedStateWatch* savedStateWatch = nullptr;
    juce::String formatName;
    const EditorEdition* edition = &EditorEdition::instrument();

    /** The one place an editor's context is made: the processor's edition, its
        wrapper's name and, for the instrument, its sound parts. */
    static EditorContext forProcessor (SequencerProcessor& processor);
};
