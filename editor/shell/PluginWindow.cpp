/*
 * Assembles the main panel from parts made by EditorParts and keeps it in step with the edition,
 * the theme and the model. The edition decides whether the sound parts exist and where the top
 * bar's parts go; the layout follows a design 989 wide and 390 high, and the painting scales by
 * the width. Watchers rebuild the middle band through showOverlay and turn snapshot requests into
 * recordPendingEdits. Theme changes arrive through lookAndFeelChanged, which updates colours,
 * picture and layout.
 */
#include "editor/shell/PluginWindow.h"
#include "editor/shell/EditorParts.h"
#include "editor/shell/MainShapesWindow.h"
#include "editor/shell/ThemeColours.h"
#include "base/ui/FloatBounds.h"
#include "base/ui/FontManager.h"
#include "engine/ProcessorModel.h"
#include "model/EditorState.h"
#include "base/ui/PathStretch.h"

// The inner rectangle runs the opposite way round from the outline, so it stays open when the path
// is filled. The outline spans 15 x 12, the size paintOverChildren gives it at a panel width of
// 989.
const char* const PluginWindow::categoryIconData =
    "M 0 2 L 6 2 L 7 0 L 15 0 L 15 12 L 0 12 Z M 2 4 L 2 10 L 13 10 L 13 4 Z";

namespace
{
juce::Font captionFont() { return getNamedFont ("NimbusSanL-Regu.ttf", 15.0f); }

QM::LockedLabel topCaption (const juce::String& text)
{
    return QM::LockedLabel (text, 0.5f, juce::Justification::centred, juce::Colour (0xff024176), captionFont());
}

}

// The watchers are declared after the children in the class. Their callbacks reach showOverlay
// and, through resized, the placed children, so those must already exist; on destruction the
// watchers go first.
PluginWindow::PluginWindow (EditorState& state, std::function<void()> onCredits, const EditorContext& contextToUse)
    : editorState (state),
      context (contextToUse),
      soundCaption (context.edition->hasSoundControls ? std::make_unique<QM::LockedLabel> ("INST", 0.5f, juce::Justification::centred, juce::Colour (0xff024176), captionFont()) : nullptr),
      soundBrowser (context.edition->hasSoundControls ? EditorParts::makeSoundBrowser (state, context) : nullptr),
      modeCaption (topCaption ("MODE")),
      modeToggle (EditorParts::makeModeToggle (state, context)),
      timeSigCaption (topCaption ("TIME")),
      timeSigSelector (EditorParts::makeTimeSigSelector (state)),
      barsCaption (topCaption ("BARS")),
      barSelector (EditorParts::makeBarSelector (state)),
      patternCaption (topCaption ("PATTERN")),
      patternBrowser (EditorParts::makePatternBrowser (state, context)),
      settingsButton (EditorParts::makeSettingsButton (state)),
      creditsHotspot (std::move (onCredits)),
      arpButton (EditorParts::makeArpButton (state)),
      noteValuesCaption ("NOTE VALUES: DRAG ONTO A STEP", 0.95f, juce::Justification::centredLeft, juce::Colour (0xffa2c5e2),
                         captionFont()),
      clearButton (EditorParts::makeClearButton (state)),
      noteValues (EditorParts::makeNoteValues (state)),
      categoryCaption ("CATEGORY:", context.edition->categoryScale, juce::Justification (context.edition->categoryJustification),
                       juce::Colour (0xffa2c5e2), captionFont()),
      categoryLabel (state.pattern->randomiserType, context.edition->categoryScale,
                     juce::Justification (context.edition->categoryJustification), juce::Colour (0xffc8dda8), captionFont()),
      dice (EditorParts::makeDice (state)),
      categoryIcon (juce::Drawable::parseSVGPath (categoryIconData)),
      settingsOpenWatcher (state.settingsOpen, [this] (const auto&) { showOverlay(); }, true),
      patternReplacedWatcher (state.patternReplacedCounter, [this] (const auto&)
      {
          // Raising the counter leaves the recording to snapshotRequestWatcher, which calls
          // recordPendingEdits.
          ++editorState.snapshotRequests;
          showOverlay();
      }),
      categoryWatcher (state.pattern->randomiserType, [this] (const juce::String& text) { categoryLabel.setText (text); }),
      snapshotRequestWatcher (state.snapshotRequests, [this] (const auto&) { editorState.recordPendingEdits(); })
{
    setName ("PluginWindow");
    creditsHotspot.setName ("CreditsHotspot");
    updateThemeImages();
    // The category caption lies on the dice backdrop, so it goes in front of it.
    addChildrenInOrder ({ &modeCaption, &timeSigCaption, timeSigSelector.get(), &barsCaption, barSelector.get(),
                          &patternCaption, &noteValuesCaption, patternBrowser.get(), modeToggle.get(),
                          clearButton.get(), noteValues.get(), &panelImage, &categoryCaption, dice.get(), &creditsHotspot,
                          settingsButton.get(), &categoryLabel, arpButton.get() });
    if (soundCaption != nullptr)
        addAndMakeVisible (*soundCaption);
    if (soundBrowser != nullptr)
        addAndMakeVisible (*soundBrowser);
    // With an empty history a snapshot is requested at once, so that undo has a state to start
    // from. The history lives in editorState, so a panel built later finds it filled and asks for
    // nothing.
    if (editorState.undoHistory.empty())
        ++editorState.snapshotRequests;
}

PluginWindow::~PluginWindow() = default;

// Later entries are drawn over earlier ones and get the mouse first, so the order of the list
// matters. Null entries are skipped.
void PluginWindow::addChildrenInOrder (std::initializer_list<juce::Component*> children)
{
    for (auto* child : children)
        if (child != nullptr)
            addAndMakeVisible (child);
}

// The new page is complete before the assignment deletes the old one. It has no bounds yet, and
// the panel's own size does not change, so resized is called by hand.
void PluginWindow::showOverlay()
{
    std::unique_ptr<juce::Component> next;
    if (editorState.settingsOpen)
        next = EditorParts::makeSettingsWindow (editorState, context);
    else
        next = std::make_unique<MainShapesWindow> (editorState, context);
    overlay = std::move (next);
    addAndMakeVisible (*overlay);
    resized();
}

void PluginWindow::updateThemeImages()
{
    switch (editorState.theme)
    {
        // Themes 1 and 2 share one picture; a value outside 1 to 3 leaves the current picture in
        // place.
        case 1:
        case 2: panelImage.setImageFromResource ("magic-dice-bg-collector.png"); break;
        case 3: panelImage.setImageFromResource ("magic-dice-bg.png"); break;
        default: break;
    }
}

void PluginWindow::updateCaptionColours()
{
    // The top captions take colour id 100, searching the parents too, while the three labels below
    // use colours picked by theme number.
    const auto text = findColour (100, true);
    for (auto* label : { soundCaption.get(), &modeCaption, &timeSigCaption, &barsCaption, &patternCaption })
        if (label != nullptr)
            label->setTextColour (text);

    const int theme = editorState.theme;
    if (const auto c = ThemeColours::byTheme (theme, 0xffa2c5e2, 0xffa9b0ca, 0xff3d1707))
        noteValuesCaption.setTextColour (*c);
    if (const auto c = ThemeColours::byTheme (theme, 0xffa2c5e2, 0xffa9b0ca, 0xfff7c9a6))
        categoryCaption.setTextColour (*c);
    if (const auto c = ThemeColours::byTheme (theme, 0xffc8dda8, 0xffbdc07b, 0xfffdff93))
        categoryLabel.setTextColour (*c);
}

void PluginWindow::lookAndFeelChanged()
{
    auto& inherited = getLookAndFeel();
    // If this panel has a look of its own that differs from the parent's, it takes the parent's.
    // setLookAndFeel calls this method again, and on that second pass the two match, so the
    // updates run once.
    if (getParentComponent() != nullptr && &getParentComponent()->getLookAndFeel() != &inherited)
    {
        setLookAndFeel (&getParentComponent()->getLookAndFeel());
        return;
    }
    updateCaptionColours();
    updateThemeImages();
    resized();
}

// An empty area leaves the child's bounds alone, which lets an edition leave a part out of its top
// bar.
void PluginWindow::place (juce::Component* child, juce::Rectangle<float> area)
{
    if (child != nullptr && ! area.isEmpty())
        Layout::mainPanel.setBoundsScaled (child, area.getX(), area.getY(), area.getWidth(), area.getHeight());
}

void PluginWindow::resized()
{
    const auto& bar = context.edition->topBar;
    place (soundCaption.get(), bar.soundCaption);
    place (soundBrowser.get(), bar.soundBrowser);
    place (&timeSigCaption, bar.timeSigCaption);
    place (timeSigSelector.get(), bar.timeSigSelector);
    place (&barsCaption, bar.barsCaption);
    place (barSelector.get(), bar.barSelector);
    place (&patternCaption, bar.patternCaption);
    place (patternBrowser.get(), bar.patternBrowser);
    place (&modeCaption, bar.modeCaption);
    place (modeToggle.get(), bar.modeToggle);
    place (arpButton.get(), bar.arpButton);
    place (settingsButton.get(), bar.settingsButton);
    place (&creditsHotspot, bar.creditsHotspot);
    place (&noteValuesCaption, { 17, 267, 220, 12 });
    place (clearButton.get(), { 241, 268, 130, 13 });
    place (&categoryCaption, { 823, 266.5f, 62, 11 });
    place (&categoryLabel, { 888, 266.5f, 82, 11 });
    place (noteValues.get(), { 0, 286, 788, 104 });
    place (&panelImage, { 785, 255, 204, 135 });
    place (dice.get(), { 803, 292, 170, 79 });
    if (overlay != nullptr)
    {
        const auto w = (float) getWidth(), h = (float) getHeight();
        // The band covers design rows 49 to 255 of 390: in a panel 780 high it starts at 98 and is
        // 412 high.
        setFloatBounds (*overlay, { 0.0f, h * 49.0f / 390.0f, w, h * 206.0f / 390.0f });
    }
}

void PluginWindow::paint (juce::Graphics& g)
{
    const int theme = editorState.theme;
    ThemeColours::setByTheme (g, theme, 0xffa5daff, 0xff464e67, 0xffe88758);
    const float s = (float) getWidth() / 989.0f;
    g.drawRoundedRectangle (topBarFrame (*context.edition, (float) getWidth()), 14 * s, 1 * s);
}

void PluginWindow::paintOverChildren (juce::Graphics& g)
{
    // Over the children: the dice's backdrop picture would hide it.
    const int theme = editorState.theme;
    const float s = (float) getWidth() / 989.0f;
    ThemeColours::setByTheme (g, theme, 0xff98b8d4, 0xffa9b0ca, 0xfff7c9a6);
    if (g.getClipBounds().isEmpty() || categoryIcon.isEmpty())
        return;
    // Both axes use the width's scale: at a width of 1978, s is 2 and the icon covers 30 x 24 at
    // (1606, 534).
    g.fillPath (categoryIcon, QM::stretchOnto (categoryIcon, { 803 * s, 267 * s, 15 * s, 12 * s }));
}

// In design units the frame starts at 7 and is 42 high, so it ends at 49, where the middle band
// begins.
juce::Rectangle<float> PluginWindow::topBarFrame (const EditorEdition& edition, float panelWidth)
{
    const float s = panelWidth / 989.0f;
    return { 7 * s, 7 * s, edition.topBar.outlineWidth * s, 42 * s };
}

void PluginWindow::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent != this)
        return;
    auto& model = *editorState.model;
    auto& channel = model.channel;
    // The lock covers the test as well as the write, so no other writer holding it can change
    // selectedStep in between.
    const SequenceStateChannel::ScopedWrite lock (channel.getWriterLock());
    if (channel.working.selectedStep != -1)
    {
        channel.working.selectedStep = -1;
        model.sequenceTabShown.exchange (true);
    }
}

void PluginWindow::dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&)
{
    editorState.dragInProgress = true;
}

void PluginWindow::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& details)
{
    editorState.dragInProgress = false;
    // The source can be gone by the end of a drag, so it is tested before its name is read. The
    // counter rises without a check on where the drag ended.
    if (details.sourceComponent != nullptr && details.sourceComponent->getName() == "StepComp")
        ++editorState.stepDropCounter;
}
