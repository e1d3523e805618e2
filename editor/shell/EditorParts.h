#pragma once
#include "editor/shell/EditorContext.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class EditorState;
class SamplerProcessor;

/** A stand-in for a part of the editor that is not built yet: a named, empty
    component that outlines itself, so that the layout shows where it goes. */
class PartPlaceholder : public juce::Component
{
public:
    explicit PartPlaceholder (const juce::String& name);
    void paint (juce::Graphics&) override;
};

/** Makes the editor's parts. The shell asks here for every child it holds, so each
    part comes in by changing its one function. */
namespace EditorParts
{
// Top bar of the main panel.
std::unique_ptr<juce::Component> makeSoundBrowser (EditorState&, const EditorContext&);
std::unique_ptr<juce::Component> makeModeToggle (EditorState&, const EditorContext&);
std::unique_ptr<juce::Component> makeTimeSigSelector (EditorState&);
std::unique_ptr<juce::Component> makeBarSelector (EditorState&);
std::unique_ptr<juce::Component> makePatternBrowser (EditorState&, const EditorContext&);
std::unique_ptr<juce::Component> makeSettingsButton (EditorState&);
std::unique_ptr<juce::Component> makeArpButton (EditorState&);

// Lower band of the main panel.
std::unique_ptr<juce::Component> makeClearButton (EditorState&);
std::unique_ptr<juce::Component> makeNoteValues (EditorState&);
/** One tile of the note-value row: value index + 1 (1 to 8). */
std::unique_ptr<juce::Component> makeNoteValueTile (EditorState&, int index);
std::unique_ptr<juce::Component> makeDice (EditorState&);
/** The invisible randomiser-category box the dice steps through. */
std::unique_ptr<juce::Component> makeCategoryBox (EditorState&);

// Middle band: the settings page and the shapes page's parts.
std::unique_ptr<juce::Component> makeSettingsWindow (EditorState&, const EditorContext&);
std::unique_ptr<juce::Component> makeStepsHolder (EditorState&);
std::unique_ptr<juce::Component> makeSequenceSettingsTab (EditorState&, const EditorContext&);
std::unique_ptr<juce::Component> makeShapeSettingsTab (EditorState&, const EditorContext&);
std::unique_ptr<juce::Component> makeSamplerPage (SamplerProcessor&, EditorState&);

// The editor window's help bar.
std::unique_ptr<juce::Component> makeHelpBar (EditorState&, const EditorContext&);
}
