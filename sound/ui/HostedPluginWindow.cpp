#include "HostedPluginWindow.h"
#include "base/ui/ScreenPlacement.h"
#include <unistd.h>

HostedPluginWindow::HostedPluginWindow (HostManager::WindowArgs args)
    : juce::DocumentWindow (args.instance != nullptr
                                ? args.instance->getName() + " ("
                                      + juce::AudioProcessor::getWrapperTypeDescription (args.instance->wrapperType) + ")"
                                : juce::String(),
                            juce::Colour (args.keepWindow != nullptr && *args.keepWindow ? keptColour : plainColour),
                            juce::DocumentWindow::closeButton, false),
      instance (args.instance),
      savedPosX (args.savedPosX),
      savedPosY (args.savedPosY),
      lastOpenState (args.lastOpenState),
      keepWindow (args.keepWindow),
      forwardingTable (args.table),
      onFocusGained (std::move (args.onFocusGained)),
      onClose (std::move (args.onClose)),
      isEditorShowing (std::move (args.isEditorShowing)),
      timerSubscription ([this] { applyForegroundRule(); })
{
    // The button sits in the title bar, beside the window's own buttons, not in the content.
    linkButton.setButtonText (captionAtConstruction());
    linkButton.setWantsKeyboardFocus (false);
    linkButton.setMouseClickGrabsKeyboardFocus (false);
    linkButton.onClick = [this] { toggleLinkWindow(); };
    juce::Component::addAndMakeVisible (linkButton);

    // The shared window look draws the title bar in its scheme's widget background: this
    // window's own look takes the window's colour, so a kept window shows a light title bar
    // (with dark text on it).
    look.getCurrentColourScheme().setUIColour (juce::LookAndFeel_V4::ColourScheme::widgetBackground, getBackgroundColour());
    if (keepWindow != nullptr && *keepWindow)
        setColour (juce::DocumentWindow::textColourId, juce::Colour (plainColour));
    // The content is near-black whether kept or not: the generic editor's parameter names,
    // values and units (all labels) are written light on it, as the title is. The shared
    // look's dark label text is meant for light boxes.
    look.setColour (juce::Label::textColourId, juce::Colours::white);
    setLookAndFeel (&look);

    // Always on top before the window reaches the desktop: on X11 the framework can only
    // change it by making a new native window, which would pull the plug-in's embedded
    // editor window out from under it.
    setAlwaysOnTop (true);
    addToDesktop (getDesktopWindowStyleFlags());
    if (auto* peer = getPeer())
        peer->setTitle (getName()); // the native window takes the title when it is made later

    if (instance != nullptr)
    {
        editorComponent.reset (instance->createEditorIfNeeded());
        if (editorComponent == nullptr)
            editorComponent = std::make_unique<juce::GenericAudioProcessorEditor> (*instance);
    }
    else
    {
        editorComponent = std::make_unique<juce::Component>();
        editorComponent->setSize (300, 100);
    }

    editorComponent->setOpaque (true);
    editorComponent->setWantsKeyboardFocus (true);
    editorComponent->setAlwaysOnTop (false);
    setContentNonOwned (editorComponent.get(), true);

    setWantsKeyboardFocus (true);
    if (savedPosX != nullptr && savedPosY != nullptr)
        setTopLeftPosition (*savedPosX, *savedPosY);
    // A position saved on another screen, or an editor that grows, stays on this one.
    QM::ScreenPlacement::keepOnScreen (*this);
    setVisible (true);
    if (lastOpenState != nullptr)
        *lastOpenState = true;
}

HostedPluginWindow::~HostedPluginWindow()
{
    // The link window and the plug-in's editor go while the instance still exists
    // (the host manager deletes this window before it lets the instance go).
    setLookAndFeel (nullptr);
    closeLinkWindow();
    clearContentComponent();
    editorComponent.reset();
}

void HostedPluginWindow::installAsDefault()
{
    auto& factory = HostManager::defaultWindowFactory();
    if (! factory)
        factory = &HostedPluginWindow::create;
}

std::unique_ptr<juce::Component> HostedPluginWindow::create (HostManager::WindowArgs args)
{
    return std::make_unique<HostedPluginWindow> (std::move (args));
}

const char* HostedPluginWindow::captionAtConstruction() { return "Link"; }
const char* HostedPluginWindow::shortCaption() { return "Link"; }
const char* HostedPluginWindow::longCaption() { return "Link parameters"; }

void HostedPluginWindow::resized()
{
    const int t = isFullScreen() || isUsingNativeTitleBar() ? 0 : juce::jmin (getTitleBarHeight(), getHeight() - 4);
    if (getWidth() < wideFrom)
    {
        linkButton.setButtonText (shortCaption());
        linkButton.setBounds (t + 2, 2, 40, juce::jmax (0, t - 4));
    }
    else
    {
        linkButton.setButtonText (longCaption());
        linkButton.setBounds (86, 2, 105, juce::jmax (0, t - 4));
    }
    juce::DocumentWindow::resized();
}

bool HostedPluginWindow::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    juce::Component::SafePointer<HostedPluginWindow> alive (this);
    juce::MessageManager::callAsync ([alive]
    {
        if (alive != nullptr)
            alive->closeButtonPressed();
    });
    return true;
}

void HostedPluginWindow::focusGained (FocusChangeType)
{
    if (onFocusGained)
        onFocusGained();
}

void HostedPluginWindow::closeButtonPressed()
{
    if (isEditorShowing && isEditorShowing() && lastOpenState != nullptr)
        *lastOpenState = false;
    if (keepWindow != nullptr)
        *keepWindow = false;
    // Deletes this window: nothing of it is touched afterwards.
    if (auto close = onClose)
        close();
}

void HostedPluginWindow::toggleLinkWindow()
{
    if (linkWindow != nullptr)
    {
        closeLinkWindow();
        return;
    }
    if (forwardingTable == nullptr || instance == nullptr)
        return;
    linkWindow = std::make_unique<LinkParamtersWindow> (*forwardingTable, instance->getParameters(), instance->getName(),
                                                        getScreenPosition(), [this] { closeLinkWindow(); });
}

void HostedPluginWindow::closeLinkWindow()
{
    auto window = std::move (linkWindow);
    window.reset();
}

std::function<bool (juce::Component&)>& HostedPluginWindow::otherProgramInFront()
{
    static std::function<bool (juce::Component&)> test = [] (juce::Component& window)
    {
        const auto& x11 = ZB::Foreground::x11Query();
        const auto active = x11.activeWindow != nullptr ? x11.activeWindow() : std::nullopt;
        if (! active || *active == 0)
            return false; // no front window at all (no window manager): nothing hides us
        ZB::Foreground::Query asked = x11;
        asked.activeWindow = [active] { return active; };
        auto* peer = window.getPeer();
        const auto own = peer != nullptr ? (ZB::Foreground::WindowId) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
        return ! ZB::Foreground::isOursInFront (own, (long) getpid(), asked);
    };
    return test;
}

void HostedPluginWindow::applyForegroundRule()
{
    auto& test = otherProgramInFront();
    const bool hide = test != nullptr && test (*this);
    if (hide)
    {
        if (isVisible())
            setVisible (false);
    }
    else if (! isVisible())
    {
        setVisible (true);
        grabKeyboardFocus();
    }
}
