/*
 * Fills the space beside the step row with the one panel that suits the model, and swaps it when
 * the model moves. Watchers on the page selector, the sequence-tab flag, the selected step and two
 * counters call updateLowerPanel, which asks choosePanel what is wanted and compares the answer
 * with panelKind, shownStep and shownHits. An equal answer refreshes the existing tab; a different
 * one replaces it and lays it out. The edit counter just causes a repaint.
 */
#include "editor/shell/MainShapesWindow.h"
#include "editor/shell/EditorParts.h"
#include "editor/shell/SarvoVarnelEditor.h"
#include "editor/tabs/SequenceSettingsTab.h"
#include "editor/tabs/ShapeSettingsTab.h"
#include "base/ui/AsyncCalls.h"
#include "base/ui/FloatBounds.h"
#include "engine/ProcessorModel.h"
#include "model/EditorState.h"

MainShapesWindow::MainShapesWindow (EditorState& state, const EditorContext& contextToUse)
    : editorState (state),
      context (contextToUse),
      pageWatcher (context.edition->hasSoundControls && context.sampler != nullptr
                       ? std::make_unique<ValueWatcher<int>> (state.pattern->pageSelector, [this] (const auto&) { updateLowerPanel(); })
                       : nullptr),
      stepsHolder (EditorParts::makeStepsHolder (state)),
      sequenceTabWatcher (state.model->sequenceTabShown, [this] (const auto&) { updateLowerPanel(); }, true),
      selectionWatcher (state.pattern->selectedStep, [this] (const int& selected)
      {
          // A cleared selection (-1) is not acted on here: PluginWindow::mouseDown sets
          // sequenceTabShown along with it, and sequenceTabWatcher answers that. While that flag
          // is set, the selected step does not affect which panel is wanted.
          if (! editorState.model->sequenceTabShown.load() && selected != -1)
              updateLowerPanel();
      }),
      shapeChangedWatcher (state.shapeChangedCounter, [this] (const auto&) { updateLowerPanel(); }),
      settingsRefreshWatcher (state.settingsRefreshCounter, [this] (const auto&) { updateLowerPanel(); }),
      editWatcher (state.editCounter, [this] (const auto&) { repaint(); })
{
    setName ("MainShapesWindow");
    addAndMakeVisible (*stepsHolder);
    setWantsKeyboardFocus (false);
    // Posted, because this component has no parent yet: mayTakeFocusUnasked looks for the editor
    // among the parents and would answer true without finding one.
    QM::callAsyncIfAlive (this, [this]
    {
        if (isShowing() && SarvoVarnelEditor::mayTakeFocusUnasked (*this))
            grabKeyboardFocus();
    });
}

MainShapesWindow::~MainShapesWindow() = default;

// The sampler page wins, then the sequence tab, then the step tab. With steps[3] not random and
// sequenceTabShown false, selectedStep 3 gives stepSettings; selectedStep -1 gives
// sequenceSettings.
MainShapesWindow::Panel MainShapesWindow::choosePanel (const EditorState& state, bool samplerPageAvailable)
{
    const auto& pattern = *state.pattern;
    if (samplerPageAvailable && pattern.pageSelector == 1)
        return Panel::sampler;
    const int selected = pattern.selectedStep;
    const bool validStep = selected >= 0 && selected < SequenceState::numSteps;
    // The range test comes first, so an invalid selection never indexes steps.
    if (! validStep || pattern.steps[(size_t) selected].isRandom || state.model->sequenceTabShown.load())
        return Panel::sequenceSettings;
    return Panel::stepSettings;
}

juce::Component* MainShapesWindow::createSequenceSettingsTab (std::unique_ptr<juce::Component>& slot,
                                                              EditorState& state, const EditorContext& ctx)
{
    auto tab = EditorParts::makeSequenceSettingsTab (state, ctx);
    slot = std::move (tab); // the old tab is deleted only now, after the new one is complete
    return slot.get();
}

void MainShapesWindow::updateLowerPanel()
{
    const bool samplerPage = context.edition->hasSoundControls && context.sampler != nullptr;
    const auto wanted = choosePanel (editorState, samplerPage);
    // Outside the step tab these two stay at -1 and 0, so a selection that moves behind another
    // panel does not count as a change.
    const int step = wanted == Panel::stepSettings ? editorState.pattern->selectedStep : -1;
    const int hits = step >= 0 ? editorState.pattern->steps[(size_t) step].shapeValue : 0;

    if (panel != nullptr && wanted == panelKind && step == shownStep && hits == shownHits)
    {
        if (auto* stepTab = dynamic_cast<ShapeSettingsTab*> (panel.get()))
            stepTab->showStoredValues();
        else if (auto* sequenceTab = dynamic_cast<SequenceSettingsTab*> (panel.get()))
            sequenceTab->showStoredValues();
        return;
    }

    // A step whose hits changed keeps the page of its tab the musician chose.
    const auto* oldStepTab = dynamic_cast<ShapeSettingsTab*> (panel.get());
    // shownStep is -1 outside the step tab, so a match here means the same step with a new number
    // of hits. Moving to another step does not carry the delay page over.
    const bool keepDelayPage = oldStepTab != nullptr && step == shownStep && oldStepTab->isDelayPageShown();

    panelKind = wanted;
    shownStep = step;
    shownHits = hits;
    switch (panelKind)
    {
        case Panel::sampler:
        {
            auto next = EditorParts::makeSamplerPage (*context.sampler, editorState);
            panel = std::move (next);
            break;
        }
        case Panel::sequenceSettings:
            createSequenceSettingsTab (panel, editorState, context);
            break;
        case Panel::stepSettings:
        {
            auto next = EditorParts::makeShapeSettingsTab (editorState, context);
            if (keepDelayPage)
                if (auto* stepTab = dynamic_cast<ShapeSettingsTab*> (next.get()))
                    stepTab->showDelayPage (true);
            panel = std::move (next);
            break;
        }
    }
    if (panel != nullptr)
    {
        addAndMakeVisible (*panel);
        resized();
    }
}

void MainShapesWindow::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto place = [&] (juce::Component* c, juce::Rectangle<float> r)
    {
        // A part that is null or not yet a child of this window is passed over.
        if (c != nullptr && c->getParentComponent() == this)
            setFloatBounds (*c, Layout::middlePage.scaled (r, w, h));
    };
    place (stepsHolder.get(), { 7, 8, 785, 191 });
    place (panel.get(), { 803, 7, 179, 192 });
}
