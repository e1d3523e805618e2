#pragma once
#include "editor/helpbar/KeyLimit.h"
#include "editor/helpbar/UndoRedoButton.h"
#include "base/audio/ParameterWatcher.h"
#include "base/events/Subscription.h"
#include "base/ui/Labels.h"
#include <optional>

/** The small key-range reset button of the help bar: a filled icon; a press runs the
    click action unless the key range is switched off. */
class ResetBtn : public juce::Component
{
public:
    ResetBtn (EditorState& editorState, std::function<void()> onClick);
    ~ResetBtn() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    EditorState& editorState;
    std::function<void()> onClick;
    juce::Path icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResetBtn)
};

/** Help texts may switch font and colour inline: "^1" bold, "^2" regular, ">1" the
    theme's normal colour, ">2" the highlight colour. Markers are not shown. */
namespace HelpMarkup
{
    /** A piece of text in one font (0 bold, 1 regular) and one colour (0 normal, 1 highlighted). */
    struct Run
    {
        juce::String text;
        int font = 0;
        int colour = 0;
        bool operator== (const Run&) const = default;
    };

    /** Splits a help text into runs. The current font and colour start from, and are
        left in, the two indices: a text may carry its look over to the next one. A
        marker at the very end, without its digit, is dropped. A backslash before a marker
        or another backslash shows that character as it is. */
    std::vector<Run> parse (const juce::String& text, int& fontIndex, int& colourIndex);

    /** Text from outside the program (what was typed) made to show as it is, markers and
        backslashes included. */
    juce::String literal (const juce::String& text);

    /** The runs with no word split between two of them: a line may break between runs, so
        a word's shorter piece (a bracket, a colon) moves into the run that holds the rest. */
    std::vector<Run> keepWordsWhole (std::vector<Run> runs);
}

/** The strip along the bottom of the editor: undo and redo, the help text of the control
    under the mouse, the step-view and tempo-multiplier selectors, the key-range switch
    and the key-range fields with their reset button. It follows the model by polling. */
class HelpDisplay : public juce::Component
{
public:
    explicit HelpDisplay (EditorState& editorState);
    ~HelpDisplay() override;

    /** Shown when nothing under the mouse has a help text of its own. */
    static const juce::String fallbackHelpText;
    /** A help text that leaves the bar showing what it shows. */
    static const juce::String keepHelpText;
    /** The reset button's range. */
    static constexpr const char* resetLowKey = "C-2";
    static constexpr const char* resetHighKey = "G8";

    /** Whether a window of another process is in front (then the bar ignores the mouse).
        By default the window system is asked: the active window is ours when it declares
        our process or holds the editor; no active window at all counts as none in front. */
    void setForegroundCheck (std::function<bool()> isOtherProcessInFront);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void showChildren();
    void dimKeyLimitCaptions();
    void colourTempoChoices();
    void updateContextHelp();
    void resetKeyLimits();

    // For tests and the editor's own use.
    const juce::String& getCurrentHelpText() const noexcept { return currentHelpText; }
    juce::String getShownHelpText() const { return helpLayout.getText(); }
    const juce::AttributedString& getHelpLayout() const noexcept { return helpLayout; }
    KeyLimit& getKeyLimit() noexcept { return keyLimit; }
    UndoRedoButton& getUndoButton() noexcept { return historyButtons[0]; }
    UndoRedoButton& getRedoButton() noexcept { return historyButtons[1]; }
    ResetBtn& getResetButton() noexcept { return resetButton; }
    const QM::LockedLabel& getTempoChoiceLabel (int index) const { return tempoChoiceLabels[(size_t) index]; }
    const QM::LockedLabel& getKeyLimitCaption() const noexcept { return keyLimitCaption; }

    /** Rebuilds the shown text from a help text, as the context help does. */
    void showHelpText (const juce::String& text);

    /** Shows a text that answers what the musician just did (why a key was refused), in
        help mode or not. It stays for noticeMs, or in help mode until the pointer reaches
        a control with another help text. */
    void showNotice (const juce::String& text);
    static constexpr int noticeMs = 6000;

    /** Where the help text is drawn in a bar of this size: all the room between the redo
        button and the step-view selector, three lines high, two of the bar's 39 units
        clear of its top and bottom edges. */
    static juce::Rectangle<float> helpTextArea (float width, float height);
    /** The text's font height in a bar of this height: 12/39 of it, less (down to the
        smallest) for a text that needs more than the area's three lines. */
    static float normalHelpFontHeight (float barHeight) { return barHeight * 12.0f / 39.0f; }
    static float smallestHelpFontHeight (float barHeight) { return barHeight * 10.0f / 39.0f; }
    /** The font height the shown text is laid out with. */
    float getHelpFontHeight() const noexcept { return helpFonts[0].getHeight(); }

private:
    ProcessorModel& getModel() const noexcept;
    bool isAnotherProcessInFront() const;
    /** The help text of the control under the pointer (or the fallback); none for a touch
        or with no component of ours under it. */
    std::optional<juce::String> helpTextUnderMouse() const;
    bool keepsNotice() const;
    void rebuildLayout();
    int tempoIndex() const;

    juce::String currentHelpText;
    juce::AttributedString helpLayout;
    std::vector<juce::Font> helpFonts;
    int fontIndex = 0;
    std::vector<juce::uint32> helpColours { 0xffa5daff, 0xffff6363, 0xff9ca4c2, 0xffee8b4e };
    int colourIndex = 0;
    ZB::Events::Subscription helpSubscription;
    EditorState* editorState;
    std::array<UndoRedoButton, 2> historyButtons;
    QM::LockedLabel stepViewCaption;
    juce::Path stepViewIcon1, stepViewIcon3;
    QM::LockedLabel tempoCaption;
    std::array<QM::LockedLabel, 3> tempoChoiceLabels;
    QM::LockedLabel keyLimitCaption;
    KeyLimit keyLimit;
    ResetBtn resetButton;
    ValueWatcher<int> themeWatcher;
    ValueWatcher<std::atomic<int>> patternReplacedWatcher;
    ValueWatcher<bool> shownWatcher;
    ValueWatcher<std::atomic<bool>> bypassWatcher;
    ParameterWatcher tempoWatcher;

    std::vector<HelpMarkup::Run> helpRuns;
    int layoutTheme = 0;
    juce::Path keyLimitIcon;
    std::function<bool()> otherProcessInFront;
    bool noticeShown = false;
    juce::String noticeAnchor;
    juce::uint32 noticeStart = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpDisplay)
};
