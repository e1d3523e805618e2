#pragma once
#include "editor/shell/EditorContext.h"
#include "base/events/ValueWatcher.h"
#include <juce_gui_basics/juce_gui_basics.h>

class EditorState;

/** The shapes page in the main panel's middle band: the step row on the left and one
    settings panel on the right, chosen from the model whenever a watched value moves:
    the sampler page, the whole-sequence tab or the selected step's tab. The panel is
    made anew only when another one, another step or another number of hits is to be
    shown; otherwise it follows the model in place, so that playback (which moves the
    watched counters whenever it redraws a random step) never cuts a gesture short. */
class MainShapesWindow : public juce::Component
{
public:
    MainShapesWindow (EditorState& editorState, const EditorContext& context);
    ~MainShapesWindow() override;

    void resized() override;

    /** Which panel the model asks for. */
    enum class Panel { sampler, sequenceSettings, stepSettings };
    static Panel choosePanel (const EditorState& editorState, bool samplerPageAvailable);

    /** Builds the panel the model asks for, or lets the one shown follow the model when
        it is the same; the old one goes only after the new one is complete. */
    void updateLowerPanel();

    juce::Component* getLowerPanel() const noexcept { return panel.get(); }
    Panel getLowerPanelKind() const noexcept { return panelKind; }
    juce::Component& getStepsHolder() noexcept { return *stepsHolder; }

    /** Builds a new sequence tab into the slot, deleting what it held only afterwards. */
    static juce::Component* createSequenceSettingsTab (std::unique_ptr<juce::Component>& slot, EditorState& editorState,
                                                       const EditorContext& context);

private:
    EditorState& editorState;
    EditorContext context;
    std::unique_ptr<ValueWatcher<int>> pageWatcher; // only where the sampler page exists
    std::unique_ptr<juce::Component> stepsHolder;
    std::unique_ptr<juce::Component> panel;
    Panel panelKind = Panel::sequenceSettings;
    int shownStep = -1, shownHits = 0; // what the step tab was made for
    ValueWatcher<std::atomic<bool>> sequenceTabWatcher;
    ValueWatcher<int> selectionWatcher;
    ValueWatcher<std::atomic<int>> shapeChangedWatcher;
    ValueWatcher<int> settingsRefreshWatcher;
    ValueWatcher<int> editWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainShapesWindow)
};
