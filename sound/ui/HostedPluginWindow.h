#pragma once
#include "LinkParamtersWindow.h"
#include "base/events/Subscription.h"
#include "base/ui/DocumentWindowLnF.h"
#include "platform/ForegroundWindow.h"
#include "sound/HostManager.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <memory>

/** The desktop window that shows the hosted plug-in's own editor (or the framework's
    generic one), floating above the host. It writes its position and open state
    straight into the host manager's fields, opens the link window from a button in
    its title bar, and hides itself while another program's window is in front.
    The host manager creates and deletes it; it never deletes itself. */
class HostedPluginWindow : public juce::DocumentWindow
{
public:
    explicit HostedPluginWindow (HostManager::WindowArgs args);
    ~HostedPluginWindow() override;

    /** Makes this window the one every host manager opens (unless it has its own factory). */
    static void installAsDefault();

    /** The factory the host manager calls. */
    static std::unique_ptr<juce::Component> create (HostManager::WindowArgs args);

    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override {}
    void resized() override;
    void closeButtonPressed() override;

    /** Runs the foreground rule once (the shared timer does so on every tick). */
    void applyForegroundRule();

    /** Whether the front window is another program's; tests give their own answer. */
    static std::function<bool (juce::Component& window)>& otherProgramInFront();

    static constexpr juce::uint32 keptColour = 0xFFFCC692, plainColour = 0xFF10171F;
    static constexpr int wideFrom = 619;

    static const char* captionAtConstruction();
    static const char* shortCaption();
    static const char* longCaption();

    juce::TextButton& getLinkButton() noexcept { return linkButton; }
    LinkParamtersWindow* getLinkWindow() const noexcept { return linkWindow.get(); }
    juce::Component* getEditorComponent() const noexcept { return editorComponent.get(); }

    /** The link button's action: opens the link window, or closes the open one. */
    void toggleLinkWindow();

private:
    void closeLinkWindow();

    QM::DocumentWindowLnF look;
    juce::AudioPluginInstance* instance = nullptr;
    int* savedPosX = nullptr;
    int* savedPosY = nullptr;
    bool* lastOpenState = nullptr;
    bool* keepWindow = nullptr;
    ForwardingParameterTable* forwardingTable = nullptr;
    std::function<void()> onFocusGained, onClose;
    std::function<bool()> isEditorShowing;
    std::unique_ptr<juce::Component> editorComponent;
    std::unique_ptr<LinkParamtersWindow> linkWindow;
    juce::TextButton linkButton;
    ZB::Events::Subscription timerSubscription;

    JUCE_DECLARE_NON_COPYABLE (HostedPluginWindow)
};
