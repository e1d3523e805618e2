/*
 * Builds the components that fill the editor's top bar, middle and lower bands and help bar, one
 * factory function per part, and hands ownership of each to the caller. Every part gets the shared
 * EditorState; where the editions differ, the EditorContext supplies the measures or decides the
 * geometry. Some factories use others: the note-value row makes its tiles through
 * makeNoteValueTile, and the dice takes its box from makeCategoryBox. Of them all, only
 * makeSoundBrowser can return null.
 */
#include "editor/shell/EditorParts.h"
#include "editor/helpbar/HelpDisplay.h"
#include "editor/lowerband/ClearButton.h"
#include "editor/lowerband/MagicDice.h"
#include "editor/lowerband/NoteValuesHolder.h"
#include "editor/topbar/ModeToggle.h"
#include "editor/lowerband/NoteValueComp.h"
#include "editor/topbar/PatternLengthControls.h"
#include "editor/soundpage/SamplerMainGUI.h"
#include "editor/tabs/SequenceSettingsTab.h"
#include "editor/pages/SettingsPageWidgets.h"
#include "editor/pages/SettingsWindow.h"
#include "editor/tabs/ShapeSettingsTab.h"
#include "editor/browsers/SoundPresetSelComp.h"
#include "editor/grid/StepsHolder.h"
#include "engine/ProcessorModel.h"
#include "editor/topbar/TopBarButtons.h"
#include "editor/browsers/VarnPresetSelComp.h"
#include "model/EditorState.h"

PartPlaceholder::PartPlaceholder (const juce::String& name)
{
    setName (name);
    setComponentID (name);
    // Neither the placeholder nor its children take clicks, so a press reaches whatever lies
    // behind it.
    setInterceptsMouseClicks (false, false);
}

void PartPlaceholder::paint (juce::Graphics& g)
{
    // Half a pixel in, the one-pixel outline lies wholly inside the bounds; on the edge itself its
    // outer half would be clipped.
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    auto colour = findColour (100, true).withAlpha (0.35f);
    g.setColour (colour);
    g.drawRoundedRectangle (area, juce::jmin (4.0f, area.getHeight() / 4.0f), 1.0f);
    // A height of 24 gives text 10.8 high; heights below about 13 stay at 6 and those above about
    // 31 at 14.
    g.setFont (juce::jlimit (6.0f, 14.0f, (float) getHeight() * 0.45f));
    g.drawFittedText (getName(), getLocalBounds().reduced (2), juce::Justification::centred, 1);
}

namespace EditorParts
{
// Returns null when any sound part is absent, so the caller must test the result before adding it.
// state.model is tested before its members because the later tests read through it.
std::unique_ptr<juce::Component> makeSoundBrowser (EditorState& state, const EditorContext& context)
{
    // Only the instrument has sound sources; the MIDI-effect edition has no host manager.
    if (! context.edition->hasSoundControls || context.hostManager == nullptr || state.model == nullptr
        || state.model->hostManager == nullptr || state.model->soundPreset == nullptr)
        return nullptr;
    return std::make_unique<SoundPresetSelComp> (state);
}
std::unique_ptr<juce::Component> makeModeToggle (EditorState& state, const EditorContext& context)
{
    const bool midiEffect = ! context.edition->hasSoundControls;
    return std::make_unique<ModeToggle> (state, midiEffect ? ModeToggle::midiEffectGeometry : ModeToggle::instrumentGeometry);
}
std::unique_ptr<juce::Component> makeTimeSigSelector (EditorState& state) { return std::make_unique<TimeSigSelComp> (state); }
std::unique_ptr<juce::Component> makeBarSelector (EditorState& state) { return std::make_unique<BarSelComp> (state); }
std::unique_ptr<juce::Component> makePatternBrowser (EditorState& state, const EditorContext& context)
{
    // The edition's measures: the MIDI-effect edition's selector is wider, its zones lie further right.
    return std::make_unique<VarnPresetSelComp> (state, context.edition->presetSelector);
}
std::unique_ptr<juce::Component> makeSettingsButton (EditorState& state) { return std::make_unique<SettingsButton> (state); }
std::unique_ptr<juce::Component> makeArpButton (EditorState& state) { return std::make_unique<ARPButton> (state); }

std::unique_ptr<juce::Component> makeClearButton (EditorState& state) { return std::make_unique<ClearButton> (state); }
std::unique_ptr<juce::Component> makeNoteValues (EditorState& state)
{
    // The row receives a function for making tiles rather than the tiles themselves, so a change
    // in makeNoteValueTile reaches the row as well.
    return std::make_unique<NoteValuesHolder> (state, [] (EditorState& s, int index) { return makeNoteValueTile (s, index); });
}

std::unique_ptr<juce::Component> makeNoteValueTile (EditorState& state, int index)
{
    return std::make_unique<NoteValueComp> (state, index);
}
std::unique_ptr<juce::Component> makeDice (EditorState& state)
{
    // The category box is a combo box once the pattern browser brings it; a stand-in
    // gives the dice nothing to step through.
    auto made = makeCategoryBox (state);
    std::unique_ptr<juce::ComboBox> categories;
    if (auto* box = dynamic_cast<juce::ComboBox*> (made.get()))
    {
        // Ownership moves from the component pointer to the combo-box pointer: without the release
        // both would delete the same object. If the cast fails, made still owns the component and
        // deletes it on return, and the dice gets a null box.
        made.release();
        categories.reset (box);
    }
    return std::make_unique<MagicDice> (state, std::move (categories));
}
std::unique_ptr<juce::Component> makeCategoryBox (EditorState& state) { return std::make_unique<PresetCategorySelComp> (state); }

std::unique_ptr<juce::Component> makeSettingsWindow (EditorState& state, const EditorContext&)
{
    return std::make_unique<SettingsWindow> (state, makeSettingsPageWidgets());
}
std::unique_ptr<juce::Component> makeStepsHolder (EditorState& state) { return std::make_unique<StepsHolder> (state); }
std::unique_ptr<juce::Component> makeSequenceSettingsTab (EditorState& state, const EditorContext& context)
{
    return std::make_unique<SequenceSettingsTab> (state, context);
}
std::unique_ptr<juce::Component> makeShapeSettingsTab (EditorState& state, const EditorContext& context)
{
    return std::make_unique<ShapeSettingsTab> (state, context);
}
// Takes the sampler by reference, while the context holds a pointer that is null in the
// MIDI-effect edition: the caller must test it before dereferencing.
std::unique_ptr<juce::Component> makeSamplerPage (SamplerProcessor& sampler, EditorState& state)
{
    return std::make_unique<SamplerMainGUI> (sampler, state);
}

std::unique_ptr<juce::Component> makeHelpBar (EditorState& state, const EditorContext&) { return std::make_unique<HelpDisplay> (state); }
}
