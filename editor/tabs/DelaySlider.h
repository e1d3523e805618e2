#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

class EditorState;

/** Sets how far the selected step is shifted from its place on the grid, in ticks of
    the 960-per-quarter grid, from -120 (earlier) to +120 (later): a thirty-second note
    either way. It draws only its round thumb (the step tab draws the track); while it
    is dragged or hovered a bubble shows the delay in milliseconds at the current tempo.

    Opening it only shows the step's delay: nothing is written back, so a delay beyond
    the range or between whole ticks stays as it is until the musician moves the slider.
    Each move is written into the step at once; one gesture gives one undo step, 700 ms
    after the last change. */
class DelaySlider : public juce::Slider, private juce::Timer
{
public:
    explicit DelaySlider (EditorState& editorState);
    ~DelaySlider() override;

    void valueChanged() override;
    juce::String getTextFromValue (double value) override;
    void paint (juce::Graphics&) override;

    /** Moves the thumb to this value without writing it anywhere (the delay reset has
        already written it). A move still settling gets its undo step first. */
    void showValue (double value);

    /** Moves the thumb to the step's stored delay, writing nothing. */
    void showStoredDelay();

    /** The thumb's left edge in 1/138 of the width. */
    float getThumbX() const noexcept { return thumbX; }
    int getStepIndex() const noexcept { return stepIndex; }

    // -- Texts -------------------------------------------------------------------------

    /** The tempo the delay is measured at: the last block's tempo (multiplier applied)
        with the host's tempo, the internal tempo with the internal one; nothing when
        neither gives a positive, finite tempo. */
    static std::optional<double> tempoOf (const EditorState& editorState);

    /** Milliseconds of this many ticks (960 per quarter note) at this tempo. */
    static double ticksToMilliseconds (double ticks, double beatsPerMinute);

    /** The general floating-point form: at most six significant digits, no trailing zeros. */
    static juce::String formatGeneral (double value);

    /** Rounded to a tenth, with its one decimal: "53.6", "75.0", "-31.3". */
    static juce::String formatTenths (double value);

    /** The bubble's text: "62.5 ms" for 120 ticks at 120 bpm, milliseconds to a tenth;
        without a tempo, the ticks. */
    static juce::String delayText (double ticks, std::optional<double> beatsPerMinute);

    void parentHierarchyChanged() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    void timerCallback() override;
    /** Points the value bubble at the thumb (the framework points it at the slider's middle). */
    void placeTipAtThumb();
    static float thumbFor (double value) noexcept { return (float) (value + 120.0) * 0.41666666f * 1.26f; }

    // The value bubble's measures, in units of the slider at the editor's design size
    // (140 x 12): the range captions under the track end 21 below its top, and the
    // bubble's shadow reaches 6 beyond its body.
    static constexpr float designWidth = 140.0f;
    static constexpr float captionsBottom = 21.0f;
    static constexpr int shadowRoom = 6;

    EditorState& editorState;
    const int stepIndex;
    float thumbX = 63.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelaySlider)
};
