/*
 * Two selectors edit the length of the pattern, one through its time signature and one through its
 * bar count. A user's choice is written to the pattern and published. The signature box also
 * stores the numerator in the model; the bar box watches that value and lists its items anew for
 * it. Refreshing a box queues a change notice as well, so each applySelection() compares with the
 * pattern first and edits only on a real difference.
 */
#include "editor/topbar/PatternLengthControls.h"
#include "editor/grid/PatternEdits.h"
#include "editor/shell/SelectorLook.h"

namespace
{
    const char* const timeSigHelp = "^1Time signature^2 - the beats of one bar. Fewer bars are offered where a bar holds more steps.";
    const char* const barsHelp = "^1Bars^2 - how many bars one cycle of the pattern lasts.";

    // Accepts text such as "6/8", giving 6 and 8, and rejects "4", "/4", "-3/4" and "0/4". The
    // outputs may already be written when it returns false, as with "0/4", so callers must test
    // the result first.
    bool parseTimeSignature (const juce::String& text, int& numerator, int& denominator)
    {
        if (! text.containsChar ('/'))
            return false;
        const auto top = text.upToFirstOccurrenceOf ("/", false, false).trim();
        const auto bottom = text.fromFirstOccurrenceOf ("/", false, false).trim();
        // An empty string passes containsOnly(), hence the separate isEmpty() tests; three digits
        // at most keep getIntValue() far from overflow.
        if (! top.containsOnly ("0123456789") || ! bottom.containsOnly ("0123456789")
            || top.isEmpty() || bottom.isEmpty() || top.length() > 3 || bottom.length() > 3)
            return false;
        numerator = top.getIntValue();
        denominator = bottom.getIntValue();
        return numerator > 0 && denominator > 0;
    }
}

//==============================================================================
PatternLengthBox::PatternLengthBox (EditorState& state, const char* helpText, float width)
    : editorState (state), designWidth (width)
{
    setWantsKeyboardFocus (false);
    // applySelection() is pure virtual here, so this must not fire during construction; the
    // derived constructors call refreshItems() themselves, and its notice comes later.
    onChange = [this] { applySelection(); };
    setHelpText (helpText);
}

PatternLengthBox::~PatternLengthBox()
{
    // The derived part is already gone at this point, so a late notice must find no callback that
    // would call applySelection().
    onChange = nullptr;
}

void PatternLengthBox::paint (juce::Graphics& g)
{
    const float u = (float) getWidth() / designWidth;
    SelectorLook::paintFrameAndBody (g, *this, u, 2.0f);
    SelectorLook::paintText (g, *this, 12.0f * u);
}

//==============================================================================
TimeSigSelComp::TimeSigSelComp (EditorState& state)
    : PatternLengthBox (state, timeSigHelp, 46.0f),
      patternReplacedWatcher (state.patternReplacedCounter, refreshOnChange()),
      timeSigWatcher (state.timeSigCounter, refreshOnChange())
{
    refreshItems();
}

void TimeSigSelComp::refreshItems()
{
    clear (juce::sendNotificationAsync);
    const auto& names = SequenceState::getTimeSignatureNames();
    for (int i = 0; i < names.size(); ++i)
        addItem (names[i], i + 1);

    const int index = editorState.pattern->timeSigIdx;
    if (juce::isPositiveAndBelow (index, names.size()))
        setSelectedItemIndex (index, juce::sendNotificationAsync);
}

void TimeSigSelComp::applySelection()
{
    const int selected = getSelectedItemIndex();
    if (selected < 0)
        return;

    int numerator = 0, denominator = 0;
    const bool parsed = parseTimeSignature (getText(), numerator, denominator);

    // False for the notice after a refresh: the pattern is then neither marked nor recorded, but
    // the numerator and denominator below are still stored, which brings the model in step with a
    // replaced pattern.
    const bool changed = selected != editorState.pattern->timeSigIdx;
    if (changed)
    {
        editorState.recordPendingEdits();
        PatternEdits::markPatternModified (editorState);
        PatternEdits::editAndPublish (editorState, [&] (SequenceState& pattern) {
            pattern.timeSigIdx = selected;
            // The same edit brings the bars within the new signature, so no published
            // pattern asks for more steps than it holds.
            if (parsed)
                pattern.noOfBarsIdx = juce::jmin (pattern.noOfBarsIdx, PatternEdits::maxBarIndexFor (numerator));
        });
    }

    if (parsed)
    {
        // Stored after the pattern is published, so when the bar box reacts to the numerator, the
        // bar index has already been lowered. With a limit of 1, an index of 3 became 1, that is
        // two bars; a smaller index is never raised.
        editorState.model->timeSigNumerator.store (numerator);
        editorState.model->timeSigDenominator.store (denominator);
    }

    if (changed)
        editorState.recordEdit();
}

//==============================================================================
BarSelComp::BarSelComp (EditorState& state)
    : PatternLengthBox (state, barsHelp, 40.0f),
      numeratorWatcher (state.model->timeSigNumerator, refreshOnChange()),
      barsWatcher (state.barsCounter, refreshOnChange()),
      patternReplacedWatcher (state.patternReplacedCounter, refreshOnChange())
{
    refreshItems();
}

void BarSelComp::refreshItems()
{
    clear (juce::sendNotificationAsync);
    const int lastIndex = PatternEdits::maxBarIndexFor (editorState.model->timeSigNumerator.load());
    for (int i = 0; i <= lastIndex; ++i)
        addItem (juce::String (i + 1), i + 1);

    // This correction goes without the markPatternModified() and recordEdit() calls that a user's
    // choice makes in applySelection().
    if (editorState.pattern->noOfBarsIdx > lastIndex)
        PatternEdits::editAndPublish (editorState, [&] (SequenceState& pattern) {
            pattern.noOfBarsIdx = juce::jmin (pattern.noOfBarsIdx, lastIndex);
        });

    // Read after the correction, so the index lies within the items just listed and the queued
    // notice finds no difference.
    const int index = editorState.pattern->noOfBarsIdx;
    if (index >= 0)
        setSelectedItemIndex (index, juce::sendNotificationAsync);
}

void BarSelComp::applySelection()
{
    const int selected = getSelectedItemIndex();
    if (selected < 0 || selected == editorState.pattern->noOfBarsIdx)
        return;

    editorState.recordPendingEdits();
    PatternEdits::markPatternModified (editorState);
    PatternEdits::editAndPublish (editorState, [&] (SequenceState& pattern) { pattern.noOfBarsIdx = selected; });
    editorState.recordEdit();
}
