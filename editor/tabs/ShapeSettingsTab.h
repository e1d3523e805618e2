#pragma once
#include "editor/tabs/DelaySlider.h"
#include "editor/shell/EditorContext.h"
#include "editor/tabs/LowerPanelButtons.h"
#include "editor/tabs/StepHitEditors.h"
#include "base/events/ValueWatcher.h"
#include "base/ui/Labels.h"
#include "base/ui/ToolTip.h"
#include <memory>
#include <vector>

class EditorState;

/** What the mute and tie buttons of the selected step share: the step they act on (-1
    when none is selected), their index, their name ("<kind> <index + 1>") and help, and
    the hover mark the help bar reads while the pointer is over them. */
class HitButton : public juce::Component
{
public:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

protected:
    HitButton (EditorState& editorState, int index, const juce::String& kind, const char* helpText, bool EditorState::* hoverMark);

    EditorState& editorState;
    const int stepIndex;
    const int index;

private:
    bool EditorState::* const hoverMark;
};

/** Mutes or unmutes one hit of the selected step (drawn above its velocity bar). */
class MuteButton : public HitButton
{
public:
    MuteButton (EditorState& editorState, int hit);

    int getHit() const noexcept { return index; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
};

/** Ties hit i to hit i + 1 of the selected step, or unties them; a tie always joins two
    sounding hits. */
class TieButton : public HitButton
{
public:
    TieButton (EditorState& editorState, int tie);

    int getTie() const noexcept { return index; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
};

/** The lower panel's page for the one selected step: its velocity bars with a reset,
    and below them either the note length page (gate bars, tie buttons) or the note
    delay page (the delay slider and its range in milliseconds), switched by two arrows;
    a mute button above each hit, the value, tie and mute tips, the header that leaves
    the step for the sequence settings, the bypass button and, where the edition has
    sound controls, the internal-sound-source button.

    The tab binds to the step selected when it is made and reaches it by index; the
    number of hits is fixed then (the shapes page makes a new tab when the step or its
    shape changes, and otherwise asks the tab to show the step's values anew). Every edit goes through the one step-edit rule. */
class ShapeSettingsTab : public juce::Component
{
public:
    ShapeSettingsTab (EditorState& editorState, const EditorContext& context);
    ~ShapeSettingsTab() override;

    // Reached from the children and the watchers.
    void togglePage();
    void showDelayPage (bool delayPage);

    /** Follows a change of the step made elsewhere (undo, a redraw, a key) in place:
        a gesture under way in the tab goes on. */
    void showStoredValues();
    void resetVelocitiesAndLengths();
    void resetGatesAndTies();
    void resetDelay();
    void refreshToolTips();
    void applyTheme();

    /** The press area of the header strip that leaves the step (179 x 192 design). */
    static bool isOnHeader (juce::Point<float> designPoint) noexcept;

    /** The delay range's labels: "+62.5 ms" and "-62.5 ms" at 120 bpm; without a usable
        tempo the range in notes. */
    static std::pair<juce::String, juce::String> delayRangeTexts (std::optional<double> beatsPerMinute);

    // For tests and the editor host.
    bool isDelayPageShown() const noexcept { return delayPageShown; }
    int getStepIndex() const noexcept { return stepIndex; }
    StepVelocitySettings& getVelocityBars() noexcept { return velocityBars; }
    NoteGateSettings& getGateBars() noexcept { return gateBars; }
    DelaySlider& getDelaySlider() noexcept { return delaySlider; }
    ResetButton& getVelocityReset() noexcept { return velocityReset; }
    ResetButton* getLowerReset() noexcept { return lowerResetButton.get(); }
    SettingsSwitch& getLeftSwitch() noexcept { return leftSwitch; }
    SettingsSwitch& getRightSwitch() noexcept { return rightSwitch; }
    const std::vector<std::unique_ptr<MuteButton>>& getMuteButtons() const noexcept { return muteButtons; }
    const std::vector<std::unique_ptr<TieButton>>& getTieButtons() const noexcept { return tieButtons; }
    juce::Component* getInternalButton() noexcept { return internalButton.get(); }
    const QM::LockedLabel& getSectionTitle() const noexcept { return sectionTitle; }
    const QM::LockedLabel& getMinusRangeLabel() const noexcept { return minusRangeLabel; }
    const QM::LockedLabel& getPlusRangeLabel() const noexcept { return plusRangeLabel; }
    const ToolTip& getValueTip() const noexcept { return valueTip; }
    const ToolTip& getTieTip() const noexcept { return tieTip; }
    const ToolTip& getMuteTip() const noexcept { return muteTip; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    /** Tells the tab where the pointer is while it moves over one of the tab's children. */
    struct ChildHover : juce::MouseListener
    {
        explicit ChildHover (ShapeSettingsTab& t) : tab (t) {}
        void mouseMove (const juce::MouseEvent&) override;
        ShapeSettingsTab& tab;
    };

    void updateDelayLengthSection();
    void setVelocityAreaFrom (float y);
    const StepSettings* step() const;
    int hitCount() const;

    bool delayPageShown = false;
    EditorState& editorState;
    const int stepIndex;
    QM::LockedLabel sequencerTitle, shapeTitle, velocityTitle, sectionTitle, minusRangeLabel, plusRangeLabel;
    StepVelocitySettings velocityBars;
    DelaySlider delaySlider;
    NoteGateSettings gateBars;
    ResetButton velocityReset;
    std::unique_ptr<ResetButton> lowerResetButton;
    BypassButton bypass;
    std::unique_ptr<InternalButton> internalButton; // only where the edition has sound controls
    juce::Rectangle<float> internalButtonArea;
    ToolTip valueTip, tieTip, muteTip;
    SettingsSwitch leftSwitch, rightSwitch;
    std::vector<std::unique_ptr<TieButton>> tieButtons;
    std::vector<std::unique_ptr<MuteButton>> muteButtons;
    juce::Path delayMarkerPath;
    ValueWatcher<std::atomic<int>> hintWatcher;
    ValueWatcher<int> themeWatcher;
    ChildHover childHover { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShapeSettingsTab)
};
