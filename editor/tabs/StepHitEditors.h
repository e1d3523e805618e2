#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

class EditorState;
class StepSettings;

/** One vertical bar per hit of the selected step: a press or drag sets a hit's value
    from the height, the wheel nudges it by one, the right button mutes or unmutes the
    hit, a Ctrl press sets the default value, and hovering shows the value in the step
    tab's value tip. The gate and velocity editors differ only in the value they edit.

    The editor binds to the step selected when it is made and reaches it by its index
    (never by a pointer into the step's lists); every edit goes through the one step
    edit rule and is handed to the engine at once. One gesture (press to release, or a
    run of wheel events) asks for one undo step, 700 ms after it ends. */
class HitBarEditor : public juce::Component, private juce::Timer
{
public:
    enum class Kind { gate, velocity };

    HitBarEditor (EditorState& editorState, Kind kind);
    ~HitBarEditor() override;

    /** The common edit rule for a press, a drag or a wheel event at (x, y) in whole pixels. */
    void editAt (int x, int y);

    // -- Rules, free of any component --------------------------------------------------

    /** The bar under x in an editor of this width with this many hits, or -1 (the gaps
        between the bars, and the bars' own edges, belong to no hit). */
    static int barAt (float x, float width, int hits);

    /** Bar i's rectangle in an editor of width x height for a value drawn at this fraction
        of the full height. */
    static juce::Rectangle<float> barArea (int hit, int hits, float width, float height, float fraction);

    /** The value a press sets at y in an editor of this height (Ctrl gives the default). */
    static int gateFromPress (int y, int height, bool ctrl);
    static int velocityFromPress (int y, int height, bool ctrl);

    /** What one wheel notch stores, or nothing at the limits. */
    static std::optional<int> gateAfterWheel (int storedGate, bool up);
    static std::optional<int> velocityAfterWheel (const StepSettings& step, int hit, bool up);

    /** The value tip's place (the bar's centre, and a little above its top) in the
        editors' 140 x 40 design, for a shown value of this kind. */
    static juce::Point<float> hintPosition (Kind kind, int hit, int hits, int shownValue);

    /** The value shown for a hit: the gate limited to 5..100, or the velocity played. */
    static int shownValueOf (Kind kind, const StepSettings& step, int hit);

    // -- State, for the tab and for tests ------------------------------------------------

    Kind getKind() const noexcept { return kind; }
    int getStepIndex() const noexcept { return stepIndex; }
    int getHitCount() const noexcept { return hitCount; }
    int getDraggedHit() const noexcept { return draggedHit; }
    bool isInteracting() const noexcept { return interacting; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

    /** The gesture's end: one undo entry when the gesture changed the pattern. */
    void timerCallback() override;

private:
    const StepSettings* step() const;
    void showHint (int hit);

    EditorState& editorState;
    const Kind kind;
    const int stepIndex;
    const int hitCount;
    int draggedHit = -1;
    bool wheelMode = false;
    bool wheelUp = false;
    bool rightButtonPress = false;
    bool interacting = false;
    bool ctrlPress = false;
    juce::Path barPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HitBarEditor)
};

/** The gate editor: percent of the hit's length; a value spreads along tied hits, and
    muting a hit unties it from both neighbours. */
class NoteGateSettings : public HitBarEditor
{
public:
    explicit NoteGateSettings (EditorState& editorState) : HitBarEditor (editorState, Kind::gate) {}

    /** Copies a gate value to every hit tied to this one, left and right, so a chain of
        tied hits always has one gate. */
    static void propagateAlongTies (StepSettings& step, int hit, int value);
};

/** The velocity editor: the velocity the hit plays at (accents follow the new values). */
class StepVelocitySettings : public HitBarEditor
{
public:
    explicit StepVelocitySettings (EditorState& editorState) : HitBarEditor (editorState, Kind::velocity) {}
};
