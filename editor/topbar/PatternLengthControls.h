#pragma once
#include "base/events/ValueWatcher.h"
#include "model/EditorState.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** What the two pattern-length boxes of the top bar share: no keyboard focus, a help
    text, every change handed to the box's own edit, the items listed anew (and redrawn)
    whenever a value they depend on moves, and the selector look scaled from the width
    the box was drawn for. */
class PatternLengthBox : public juce::ComboBox
{
public:
    ~PatternLengthBox() override;

    /** Lists the items and selects the pattern's value (asynchronous notice). */
    virtual void refreshItems() = 0;

    void paint (juce::Graphics&) override;

protected:
    PatternLengthBox (EditorState& editorState, const char* helpText, float designWidth);

    /** The change callback: writes the selected value into the pattern. */
    virtual void applySelection() = 0;

    /** The call back of a watcher whose value decides the items. */
    auto refreshOnChange() { return [this] (const auto&) { refreshItems(); repaint(); }; }

    EditorState& editorState;

private:
    const float designWidth;

    JUCE_DECLARE_NON_COPYABLE (PatternLengthBox)
};

/** The top bar's time-signature selector: eleven signatures for the pattern's
    "timeSigIdx", kept in step with the model's numerator and denominator. A change that
    leaves room for fewer bars lowers the bar count in the same edit, so a published
    pattern never holds a cycle longer than its sixteen steps. */
class TimeSigSelComp : public PatternLengthBox
{
public:
    explicit TimeSigSelComp (EditorState& editorState);

    /** Rebuilds the items and selects the pattern's signature (asynchronous notice);
        an index outside the list selects nothing. */
    void refreshItems() override;

    /** The change callback: writes a new signature (lowering the bars to fit) and
        publishes; in every case sets numerator and denominator from the shown text. */
    void applySelection() override;

private:
    ValueWatcher<std::atomic<int>> patternReplacedWatcher;
    ValueWatcher<int> timeSigWatcher;

    JUCE_DECLARE_NON_COPYABLE (TimeSigSelComp)
};

/** The top bar's bar-count selector ("noOfBarsIdx" = bars - 1): four, two or one bar by
    the numerator, so that one cycle holds at most sixteen steps. */
class BarSelComp : public PatternLengthBox
{
public:
    explicit BarSelComp (EditorState& editorState);

    /** Offers the bar counts the numerator allows, lowers a bar index above them (and
        publishes), then selects the pattern's bar index. */
    void refreshItems() override;

private:
    void applySelection() override;

    ValueWatcher<std::atomic<int>> numeratorWatcher;
    ValueWatcher<int> barsWatcher;
    ValueWatcher<std::atomic<int>> patternReplacedWatcher;

    JUCE_DECLARE_NON_COPYABLE (BarSelComp)
};
