/*
 * Swaps the two pages held by content, which owns whichever is on display. createPluginWindow puts
 * the main panel there; openCredits and closeCredits switch to the credits page and back. Both
 * switches are posted, since each starts in a callback of the page it deletes.
 */
#include "editor/shell/MainWindow.h"
#include "editor/pages/CreditsWindow.h"
#include "editor/shell/PluginWindow.h"
#include "base/ui/AsyncCalls.h"
#include "base/ui/FloatBounds.h"
#include "model/EditorState.h"

MainWindow::MainWindow (const EditorContext& contextToUse, EditorState& state)
    : context (contextToUse), editorState (state)
{
    setName ("MainWindow");
    createPluginWindow();
}

MainWindow::~MainWindow() = default;

void MainWindow::createPluginWindow()
{
    auto panel = std::make_unique<PluginWindow> (editorState, [this] { openCredits(); }, context);
    content = std::move (panel);
    editorState.mainWindowShown = true;
    addAndMakeVisible (*content);
    resized();
    if (returningFromCredits)
    {
        // The new panel takes its theme colours in lookAndFeelChanged, which this triggers. At the
        // first opening the editor's refreshTheme does it.
        QM::callAsyncIfAlive (this, [this] { sendLookAndFeelChange(); });
        returningFromCredits = false;
    }
}

void MainWindow::openCredits()
{
    // Runs from inside the panel's hotspot: the panel is deleted after the press returns.
    QM::callAsyncIfAlive (this, [this]
    {
        auto credits = std::make_unique<CreditsWindow> (&editorState.theme, context.formatName, [this]
        {
            QM::callAsyncIfAlive (this, [this] { closeCredits(); });
        }, context.edition->hasSoundControls);
        content = std::move (credits);
        editorState.mainWindowShown = false;
        removeAllChildren();
        addAndMakeVisible (*content);
        resized();
    });
}

void MainWindow::closeCredits()
{
    // Set before createPluginWindow, which reads and clears it.
    returningFromCredits = true;
    createPluginWindow();
}

void MainWindow::resized()
{
    if (content != nullptr && content->getParentComponent() == this)
        setFloatBounds (*content, getLocalBounds().toFloat());
}
