#pragma once
#include "editor/shell/EditorContext.h"
#include <juce_gui_basics/juce_gui_basics.h>

class EditorState;

/** The editor's content area: shows one page, the main panel or the credits page,
    and fills itself with it. A page that is left is deleted; the main panel is built
    anew each time it returns. */
class MainWindow : public juce::Component
{
public:
    MainWindow (const EditorContext& context, EditorState& editorState);
    ~MainWindow() override;

    void resized() override;

    void createPluginWindow();
    void openCredits();
    void closeCredits();

    juce::Component* getContent() const noexcept { return content.get(); }

private:
    EditorContext context;
    EditorState& editorState;
    std::unique_ptr<juce::Component> content;
    bool returningFromCredits = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
