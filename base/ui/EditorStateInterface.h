#pragma once

namespace QM
{
// What the widget kit's theme-aware pieces need of the editor's shared state. The editor's
// EditorState implements it, so the base library never depends on the engine.
class EditorStateInterface
{
public:
    virtual ~EditorStateInterface() = default;

    /** The colour theme, 1 to 3 (other values draw in whatever colour the context holds). */
    virtual int getThemeNumber() const = 0;

    /** Clears the flag that keeps the settings page open. */
    virtual void closeSettingsPage() = 0;

    /** True while one of the step controls' hover flags (value, tie, mute) is set. */
    virtual bool isAnyHoverHintShown() const = 0;
};
}
