#include "EditorParts.h"
#include "model/EditorState.h"

PartPlaceholder::PartPlaceholder (const juce::String& name)
{
    // The name is the text that paint() draws; the same string as component ID lets a parent find
    // the part with findChildWithID().
    setName (name);
    setComponentID (name);
    // Neither the placeholder nor a child of it takes clicks, so they reach whatever lies behind.
    setInterceptsMouseClicks (false, false);
}

void PartPlaceholder::paint (juce::Graphics& g)
{
    // Half a pixel of inset keeps the 1 px outline, which is centred on its path, inside the
    // bounds.
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    // The lookup also asks the parents, so a colour set on one of them applies here.
    auto colour = findColour (100, true).withAlpha (0.35f);
    g.setColour (colour);
    // The radius shrinks with low parts: at 9 px high the area is 8 px and the radius 2.
    g.drawRoundedRectangle (area, juce::jmin (4.0f, area.getHeight() / 4.0f), 1.0f);
    // At 20 px high the text is 9 px; it stops growing at 14 and shrinking at 6.
    g.setFont (juce::jlimit (6.0f, 14.0f, (float) getHeight() * 0.45f));
    g.drawFittedText (getName(), getLocalBounds().reduced (2), juce::Justification::centred, 1);
}

namespace EditorParts
{
namespace
{
std::unique_ptr<juce::Component> placeholder (const char* name) { return std::make_unique<PartPlaceholder> (name); }
}

std::unique_ptr<juce::Component> makeSoundBrowser (EditorState&, const EditorContext&) { return placeholder ("SoundPresetSelComp"); }
std::unique_ptr<juce::Component> makeModeToggle (EditorState&) { return placeholder ("ModeToggle"); }
std::unique_ptr<juce::Component> makeTimeSigSelector (EditorState&) { return placeholder ("TimeSigSelComp"); }
std::unique_ptr<juce::Component> makeBarSelector (EditorState&) { return placeholder ("BarSelComp"); }
std::unique_ptr<juce::Component> makePatternBrowser (EditorState&, const EditorContext&) { return placeholder ("VarnPresetSelComp"); }
std::unique_ptr<juce::Component> makeSettingsButton (EditorState&) { return placeholder ("SettingsButton"); }
std::unique_ptr<juce::Component> makeArpButton (EditorState&) { return placeholder ("ARPButton"); }

std::unique_ptr<juce::Component> makeClearButton (EditorState&) { return placeholder ("ClearButton"); }
std::unique_ptr<juce::Component> makeNoteValues (EditorState&) { return placeholder ("NoteValuesHolder"); }
std::unique_ptr<juce::Component> makeDice (EditorState&) { return placeholder ("MagicDice"); }
std::unique_ptr<juce::Component> makeCategoryBox (EditorState&) { return placeholder ("PresetCategorySelComp"); }

std::unique_ptr<juce::Component> makeSettingsWindow (EditorState&, const EditorContext&) { return placeholder ("SettingsWindow"); }
std::unique_ptr<juce::Component> makeStepsHolder (EditorState&) { return placeholder ("StepsHolder"); }
std::unique_ptr<juce::Component> makeSequenceSettingsTab (EditorState&, const EditorContext&) { return placeholder ("SequenceSettingsTab"); }
std::unique_ptr<juce::Component> makeShapeSettingsTab (EditorState&, const EditorContext&) { return placeholder ("ShapeSettingsTab"); }
std::unique_ptr<juce::Component> makeSamplerPage (SamplerProcessor&, EditorState&) { return placeholder ("SamplerMainGUI"); }

std::unique_ptr<juce::Component> makeHelpBar (EditorState&, const EditorContext&) { return placeholder ("HelpDisplay"); }
}
