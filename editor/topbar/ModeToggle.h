#pragma once
#include "base/audio/ParameterWatcher.h"
#include "base/events/ValueWatcher.h"
#include "model/EditorState.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** The top bar's play-mode switch for the "Mode" parameter: the mode's name between a
    left and a right arrow. An arrow steps to the previous or next mode (wrapping) and
    lights for 100 ms; a press in the middle opens the list of the three modes. It follows
    the parameter, whoever changes it, within one shared-timer tick. */
class ModeToggle : public juce::ComboBox, private juce::Timer
{
public:
    /** Where the zones and arrows lie, in pixels of a reference width. */
    struct Geometry
    {
        float referenceWidth;
        float previousZoneEnd, nextZoneStart;  // a press at or left of / at or right of
        float leftArrowX, rightArrowX, arrowWidth;
    };

    /** The instrument's switch is 96 wide; the MIDI-effect edition's 132. */
    static const Geometry instrumentGeometry;
    static const Geometry midiEffectGeometry;

    explicit ModeToggle (EditorState& editorState, const Geometry& geometry = instrumentGeometry);
    ~ModeToggle() override;

    /** Rebuilds the three items and selects the parameter's mode (asynchronous notice). */
    void refreshItems();

    /** The help text of the mode shown (none is set for "PERFORM"). */
    void updateHelpText();

    /** 0 nothing lit, 1 the left arrow, 2 the right arrow. */
    int getArrowFlash() const noexcept { return arrowFlash; }

    static const juce::StringArray& getModeNames();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;
    void applySelection();
    int currentModeIndex() const;
    void stepMode (int delta);

    EditorState& editorState;
    const Geometry geometry;
    int arrowFlash = 0;
    ValueWatcher<std::atomic<int>> patternReplacedWatcher;
    ParameterWatcher modeWatcher;
    juce::Path leftArrow, rightArrow;

    JUCE_DECLARE_NON_COPYABLE (ModeToggle)
};
