/*
 * Hosts the whole interface: a background picture, the main window and the help bar, drawn with
 * one look that the editor owns. A theme change runs through refreshTheme, which changes the
 * picture, applies the theme to the look and then tells the children. Size changes go through
 * resized, which also sets the look's font height. Where the edition has sound controls, the
 * editor registers with the host manager when it comes on screen, and follows the keyboard focus
 * to bring the hosted plug-in's window forward.
 */
#include "editor/shell/SarvoVarnelEditor.h"
#include "editor/shell/BackgroundImages.h"
#include "editor/shell/EditorParts.h"
#include "editor/shell/MainWindow.h"
#include "base/ui/AsyncCalls.h"
#include "base/ui/FloatBounds.h"
#include "model/EditorState.h"
#include "engine/SavedStateWatch.h"
#include "sound/HostManager.h"
#include "sound/ui/HostedPluginWindow.h"

SarvoVarnelEditor::SarvoVarnelEditor (const EditorContext& contextToUse)
    : juce::AudioProcessorEditor (contextToUse.processor),
      context (contextToUse),
      editorState (contextToUse.editorState),
      pluginLookAndFeel (&contextToUse.editorState.theme),
      themeWatcher (contextToUse.editorState.theme, [this] (const auto&) { refreshTheme(); }),
      // Inside a host's window (the plug-in forms), not in one of the standalone program's own.
      hostKeyboard (*this, contextToUse.processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone
                               && contextToUse.processor.wrapperType != juce::AudioProcessor::wrapperType_Undefined)
{
    ++openCount;
    setName ("SarvoVarnelEditor");
    if (auto* host = context.edition->hasSoundControls ? context.hostManager : nullptr)
    {
        host->editorTest = [] (juce::Component& c) { return dynamic_cast<SarvoVarnelEditor*> (&c) != nullptr; };
        HostedPluginWindow::installAsDefault();
    }

    const auto& preferences = editorState.preferencesFile;
    if (preferences != juce::File() && preferences.existsAsFile())
        editorState.loadFromFile();
    else
        editorState.saveToFile();

    if (&getLookAndFeel() != &pluginLookAndFeel)
        setLookAndFeel (&pluginLookAndFeel);
    setOpaque (true);
    // A click anywhere in the editor takes the keyboard into it, which is what brings the
    // hosted plug-in's window forward (the step row then gets the keyboard itself).
    setWantsKeyboardFocus (true);

    updateLogo();
    backgroundImage.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (backgroundImage);

    setResizeLimits (minimumWidth, minimumHeight, 32768, 32768);
    getConstrainer()->setFixedAspectRatio (aspectRatio);
    setResizable (true, true);
    // Runs resized while mainWindow is still null, which is one reason resized tests for it.
    setSize (designWidth, designHeight);

    // The help bar must exist before showMainWindow, whose resized call places both parts once
    // mainWindow is set.
    helpBar = EditorParts::makeHelpBar (editorState, context);
    addAndMakeVisible (*helpBar);
    showMainWindow();
}

SarvoVarnelEditor::~SarvoVarnelEditor()
{
    // An edit made just before the editor closes is told to the host now: without the
    // editor nothing keeps the shared timer's ticks coming.
    if (context.savedStateWatch != nullptr)
        context.savedStateWatch->check (true);
    if (auto* host = context.edition->hasSoundControls ? context.hostManager : nullptr)
    {
        host->closeWindowUnlessKept();
        // Undoes the setEditor call in parentHierarchyChanged, so the manager is not left with a
        // deleted editor.
        host->setEditor (nullptr);
    }
    // The look is a member, so it is detached before the members are destroyed.
    setLookAndFeel (nullptr);
    // Goes from 2 back to 1, so focus changes while the children are deleted no longer reach
    // pluginWindowToFront.
    --openCount;
    helpBar.reset();
    mainWindow.reset();
}

std::optional<juce::Colour> SarvoVarnelEditor::backgroundColourFor (int theme)
{
    switch (theme)
    {
        case 1: return juce::Colour (0xff2c5474);
        case 2: return juce::Colour (0xff2b303c);
        case 3: return juce::Colour (0xff54240d);
        default: return std::nullopt;
    }
}

void SarvoVarnelEditor::refreshTheme()
{
    updateLogo();
    // The look must have the new theme before the children are told, because parts such as
    // PluginWindow fetch their colours in lookAndFeelChanged.
    pluginLookAndFeel.applyTheme();
    sendLookAndFeelChange();
    resized();
    repaint();
}

void SarvoVarnelEditor::updateLogo()
{
    const int theme = editorState.theme;
    // Theme numbers start at 1 and the images at 0: theme 3 shows frameImages[2]. Other values
    // keep the current picture.
    if (theme >= 1 && theme <= 3)
        BackgroundImages::show (backgroundImage, context.edition->frameImages[theme - 1]);
}

void SarvoVarnelEditor::showMainWindow()
{
    // Posted, so although it stands first it runs once the main window is in place and reaches its
    // children too.
    QM::callAsyncIfAlive (this, [this] { refreshTheme(); });
    auto next = std::make_unique<MainWindow> (context, editorState);
    mainWindow = std::move (next);
    editorState.mainWindowShown = true;
    addAndMakeVisible (*mainWindow);
    resized();
}

void SarvoVarnelEditor::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    if (backgroundImage.getParentComponent() == this)
        setFloatBounds (backgroundImage, { 0.0f, 0.0f, w, h * (390.0f / 430.0f) });
    if (mainWindow != nullptr && mainWindow->isVisible())
    {
        Layout::editorWindow.setBoundsScaled (mainWindow.get(), 0, 0, 989, 390);
        Layout::editorWindow.setBoundsScaled (helpBar.get(), 0, 390, 989, 40);
    }
    // Gives 14 at the design width of 989 and 28 at 1978.
    pluginLookAndFeel.fontHeight = w * fontHeightPerWidth;
}

void SarvoVarnelEditor::paint (juce::Graphics& g)
{
    if (const auto colour = backgroundColourFor (editorState.theme))
        g.fillAll (*colour);
}

void SarvoVarnelEditor::parentHierarchyChanged()
{
    hostKeyboard.windowChanged();
    auto* host = context.edition->hasSoundControls ? context.hostManager : nullptr;
    if (host == nullptr)
        return;
    if (isVisible() && isShowing())
        host->setEditor (this);
    else
        host->closeWindowUnlessKept();
}

void SarvoVarnelEditor::focusGained (FocusChangeType)
{
    followKeyboardFocus();
    // The step row keeps the keyboard: a click that lands on the editor itself passes it on.
    if (auto traverser = createKeyboardFocusTraverser())
        if (auto* child = traverser->getDefaultComponent (this); child != nullptr && isParentOf (child))
            child->grabKeyboardFocus();
}

void SarvoVarnelEditor::focusLost (FocusChangeType)
{
    followKeyboardFocus();
}

void SarvoVarnelEditor::focusOfChildComponentChanged (FocusChangeType)
{
    followKeyboardFocus();
}

bool SarvoVarnelEditor::mayTakeFocusUnasked (const juce::Component& part)
{
    const auto* editor = part.findParentComponentOfClass<SarvoVarnelEditor>();
    // A part that sits in no editor may take the focus, as there is no keyboard state to ask.
    return editor == nullptr || editor->hostKeyboard.mayTakeFocusUnasked();
}

void SarvoVarnelEditor::followKeyboardFocus()
{
    hostKeyboard.focusChanged();
    const bool inside = hasKeyboardFocus (true);
    // True just on the change from outside to inside. Focus moving from one child to another
    // leaves focusInside true, so the hosted window is not raised again.
    const bool entered = inside && ! focusInside;
    focusInside = inside;

    auto* host = context.edition->hasSoundControls ? context.hostManager : nullptr;
    if (entered && host != nullptr && openCount > 1 && host->getPluginWindow() != nullptr)
        host->pluginWindowToFront();
}
