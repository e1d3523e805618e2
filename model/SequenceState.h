#pragma once
#include "StepSettings.h"

/** Where the step engine takes its tempo from. */
enum TempoSource
{
    hostTempo = 1,
    internalTempoSource = 2
};

/** One pattern: sixteen steps over one to four bars, the sequence-wide gate, swing
    and dynamics, the key range that drives the sequencer, the tempo source and the
    playing options. A plain value: copying copies everything and never allocates
    (only the category text is shared by reference). */
class SequenceState
{
public:
    static constexpr int numSteps = 16;
    using StepList = std::array<StepSettings, numSteps>;

    struct TimeSignature
    {
        int numerator, denominator;
    };

    /** The selector's time signatures, in the order `timeSigIdx` counts them. */
    static constexpr TimeSignature timeSignatures[] = {
        { 4, 4 }, { 3, 4 }, { 5, 4 }, { 5, 8 }, { 6, 8 }, { 7, 8 },
        { 9, 8 }, { 10, 8 }, { 11, 8 }, { 13, 8 }, { 15, 8 }
    };
    static constexpr int numTimeSignatures = (int) std::size (timeSignatures);

    /** The selector's texts ("7/8"), made from the table above. */
    static const juce::StringArray& getTimeSignatureNames();

    /** A default pattern for the program this runs in (the standalone program keeps
        its own tempo and does not follow a host transport). Without the flag, the
        plug-in's default; the processor hands its own flag down. */
    SequenceState();
    explicit SequenceState (bool runsStandalone);

    int noOfBarsIdx = 0;
    int selectedStep = -1;
    int timeSigIdx = 0;
    juce::String randomiserType;
    int sustainPedalMode = 1;
    bool blendInputVelocity = true;
    bool collectAllNotes = true;
    bool followTransport = true;
    int pageSelector = 0;
    int tempoSource = hostTempo;
    double internalTempo = 120.0;
    /** The internal tempo's range in beats per minute: what the tempo stepper offers and a
        restored state is kept to. */
    static constexpr double lowestInternalTempo = 1.0, highestInternalTempo = 960.0;
    bool captureToMidiFile = false;
    bool selectLastPlayedStep = false;
    StepList steps;
    StepSettings previewStep;
    int lowKey = 0;
    int highKey = 127;
    int globalGate = 50;
    int globalSwing = 0;
    int dynamics = 0;

    /** The saved pattern: bars, time signature, category, gate, swing, dynamics and
        the steps. A loaded step list is padded with empty steps or cut to sixteen; every
        step then gets its threshold, accents and tie-or-rest marker recomputed. */
    void reflect (ZB::Reflector& reflector);

    /** Recomputes every step's accent threshold and accents (after velocities or shapes
        changed in more than one step). */
    void updateAllAccents();

    /** Sets the dynamics to amount (limited to -50..50), moving every hit by the change
        along its dynamics side. */
    void setDynamics (int amount);

    /** The largest bar index (bars - 1) offered for this numerator, so that one cycle
        never holds more steps than a pattern has. */
    static int maxBarIndexFor (int numerator) noexcept { return numerator <= 4 ? 3 : (numerator <= 8 ? 1 : 0); }

    /** Lowers the bar index to what the pattern's own time signature allows. */
    void limitBarsToTimeSignature() noexcept;

    /** Brings the bar index, the time-signature index, `selectedStep` and the key range
        back into their ranges, the key range in order (for values read from outside). */
    void limitRanges();

    /** Keeps both keys in 0..127 and the low key at or below the high key (swapped). */
    void limitKeyRange() noexcept;

    bool operator== (const SequenceState&) const = default;

    /** Copies every field but keeps this pattern's category text. The audio thread copies
        this way: replacing the text could release its last reference there and free it. */
    void copyAllButCategoryFrom (const SequenceState& other) noexcept;
};
