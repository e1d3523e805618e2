#pragma once
#include "editor/shell/EditorContext.h"
#include "base/events/ValueWatcher.h"
#include "base/ui/Buttons.h"
#include "base/ui/InstantImage.h"
#include "base/ui/Labels.h"
#include <juce_gui_basics/juce_gui_basics.h>

class EditorState;

/** The editor's main panel: the top bar of browsers, selectors and switches, the
    middle band (shapes page or settings page), the note-value row with the clear
    button, and the dice with its category. It rebuilds the middle band when the
    settings page opens or closes or the pattern is replaced, takes the undo
    snapshots, carries the drags that start inside it, and drops the step selection
    on a click on its background. */
class PluginWindow : public juce::Component,
                     public juce::DragAndDropContainer
{
public:
    PluginWindow (EditorState& editorState, std::function<void()> onCredits, const EditorContext& context);
    ~PluginWindow() override;

    void mouseDown (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&) override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&) override;

    /** Rebuilds the middle band: the settings page while it is open, else the shapes page. */
    void showOverlay();
    void updateThemeImages();
    void updateCaptionColours();

    juce::Component* getOverlay() const noexcept { return overlay.get(); }
    const QM::LockedLabel& getCategoryLabel() const noexcept { return categoryLabel; }

    static const char* const categoryIconData;

    /** The rounded frame drawn around the top bar, for a panel of this width. */
    static juce::Rectangle<float> topBarFrame (const EditorEdition& edition, float panelWidth);

private:
    void addChildrenInOrder (std::initializer_list<juce::Component*> children);
    void place (juce::Component* child, juce::Rectangle<float> area);

    EditorState& editorState;
    EditorContext context;
    std::unique_ptr<QM::LockedLabel> soundCaption;
    std::unique_ptr<juce::Component> soundBrowser;
    QM::LockedLabel modeCaption;
    std::unique_ptr<juce::Component> modeToggle;
    QM::LockedLabel timeSigCaption;
    std::unique_ptr<juce::Component> timeSigSelector;
    QM::LockedLabel barsCaption;
    std::unique_ptr<juce::Component> barSelector;
    QM::LockedLabel patternCaption;
    std::unique_ptr<juce::Component> patternBrowser;
    std::unique_ptr<juce::Component> settingsButton;
    QM::CallbackSwitch creditsHotspot;
    std::unique_ptr<juce::Component> arpButton;
    std::unique_ptr<juce::Component> overlay;
    QM::LockedLabel noteValuesCaption;
    std::unique_ptr<juce::Component> clearButton;
    std::unique_ptr<juce::Component> noteValues;
    QM::LockedLabel categoryCaption;
    QM::LockedLabel categoryLabel;
    QM::InstantImage panelImage;
    std::unique_ptr<juce::Component> dice;
    juce::Path categoryIcon;
    ValueWatcher<bool> settingsOpenWatcher;
    ValueWatcher<std::atomic<int>> patternReplacedWatcher;
    ValueWatcher<juce::String> categoryWatcher;
    ValueWatcher<int> snapshotRequestWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindow)
};
