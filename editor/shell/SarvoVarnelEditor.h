#pragma once
#include "editor/shell/EditorContext.h"
#include "base/events/ValueWatcher.h"
#include "base/ui/HostKeyboard.h"
#include "base/ui/InstantImage.h"
#include "base/ui/PluginLnF.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <optional>

class EditorState;
class MainWindow;

/** The plug-in's editor: a fixed 989 x 430 design that scales with the window. It
    shows the theme's background picture, the main window in the upper 989 x 390 and
    the help bar below; installs the look all editor parts draw with and follows the
    colour theme; reads (or first writes) the preferences file; and ties the hosted
    plug-in's window to its own visibility. Everything it shows lives in the
    processor, which outlives it. */
class SarvoVarnelEditor : public juce::AudioProcessorEditor
{
public:
    explicit SarvoVarnelEditor (const EditorContext& context);
    ~SarvoVarnelEditor() override;

    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void focusOfChildComponentChanged (FocusChangeType) override;
    void resized() override;

    void refreshTheme();
    void updateLogo();
    void showMainWindow();

    static constexpr int designWidth = 989, designHeight = 430;
    static constexpr int minimumWidth = 700, minimumHeight = 273;
    static constexpr double aspectRatio = 2.3;
    static constexpr float fontHeightPerWidth = 14.0f / 989.0f;

    /** The theme's background colour, or nothing for a theme outside 1..3. */
    static std::optional<juce::Colour> backgroundColourFor (int theme);

    MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }
    juce::Component* getHelpBar() const noexcept { return helpBar.get(); }
    QM::PluginLnF& getPluginLookAndFeel() noexcept { return pluginLookAndFeel; }
    const QM::InstantImage& getBackgroundImage() const noexcept { return backgroundImage; }

    int getOpenCount() const noexcept { return openCount; }
    const QM::HostKeyboard& getHostKeyboard() const noexcept { return hostKeyboard; }

    /** Whether a part may take the keyboard focus as it opens (no click asked for it): inside
        a host only while the editor's window has the keyboard, which stays the host's until
        the musician works in the editor. */
    static bool mayTakeFocusUnasked (const juce::Component& part);

private:
    EditorContext context;
    EditorState& editorState;
    QM::PluginLnF pluginLookAndFeel;
    QM::InstantImage backgroundImage;
    ValueWatcher<int> themeWatcher;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<juce::Component> helpBar;
    QM::HostKeyboard hostKeyboard;

    /** Brings the hosted plug-in's window forward when the keyboard focus has just come
        into the editor (a click into it) from elsewhere. */
    void followKeyboardFocus();

    // 1 while the editor is being built, 2 once it is complete: only a complete
    // editor brings the hosted plug-in's window forward when it gains focus.
    int openCount = 1;
    bool focusInside = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SarvoVarnelEditor)
};
