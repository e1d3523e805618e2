#pragma once
#include "base/serializing/Reflector.h"
#include <array>

/** One step of a pattern: its shape (how many hits it plays), the delay of its
    first hit, and per hit a velocity, a length, a gate and a tie.

    The per-hit lists have fixed sizes so that the audio thread can index them by
    hit number without checks and a copy never allocates; a saved step with other
    list lengths is padded or cut to these sizes when it is loaded, and every loaded
    number is kept to its range (a non-finite delay becomes 0). */
class StepSettings
{
public:
    static constexpr int maxHits = 8;
    static constexpr int defaultVelocity = 75;
    static constexpr int defaultLength = 1;
    static constexpr int defaultGate = 50;
    static constexpr int defaultTie = 0;

    /** The saved list of dynamics sides (absent while they equal the accents the saved
        velocities make). */
    static constexpr const char* dynamicsSidesKey = "dynamicsSideVec";

    /** The delay slider's range in ticks: a thirty-second note either way. */
    static constexpr float maxDelay = 120.0f;

    // Shown and played, velocities lie in 5..127 and gates in 5..100 (getVelocity, getGate).
    // The sequence-wide sliders shift the stored entries without limiting them (velocity by
    // up to 127, dynamics by up to 100 either way, gate by up to 100), so that moving a slider
    // back restores every step; a loaded entry is kept to what those shifts can reach.
    static constexpr int lowestStoredVelocity = 5 - 127 - 100;
    static constexpr int highestStoredVelocity = 127 + 127 + 100;
    static constexpr int lowestStoredGate = 5 - 100;
    static constexpr int highestStoredGate = 100 + 100;

    // The gate list has a ninth entry and the tie list only seven (ties lie between
    // consecutive hits); the saved form keeps these counts.
    using VelocityList = std::array<int, 8>;
    using LengthList = std::array<int, 8>;
    using GateList = std::array<int, 9>;
    using TieList = std::array<int, 7>;
    using AccentList = std::array<int, 8>;
    using SideList = std::array<int, 8>;

    StepSettings();

    int shapeValue = 0;
    int accentThreshold = 0;
    float delay = 0.0f;
    bool hasTiesOrRests = false;
    bool isRandom = false;
    VelocityList velocityVec;
    LengthList lengthVec;
    GateList gateVec;
    TieList tieVec;
    AccentList accents;

    /** Which way the pattern's dynamics moves each hit: 1 up, 0 down. Taken from the
        accents when the step's velocities are set as a whole (or edited while the
        dynamics is 0) and kept through every other change, so that moving the dynamics
        and moving it back restores each hit exactly, whatever the shifted velocities'
        accents became in between. */
    SideList dynamicsSides;

    /** Sets the velocities to the built-in pattern of the current shape (1..8), then
        recomputes the threshold, the accents and the dynamics sides. Other shapes keep
        their velocities. */
    void applyShapeDefaults();

    void updateAccentThreshold();
    void updateAccents();
    void updateHasTiesOrRests();

    /** The dynamics sides follow the current accents. */
    void takeDynamicsSidesFromAccents();

    /** The accents the shape and the velocities make, none beyond the shape (unlike the
        accents held, which keep what earlier content left there): what the saved form
        compares the dynamics sides with. */
    AccentList accentsFromVelocities() const;

    /** Moves every hit below the shape by delta along its dynamics side (up for side 1,
        down otherwise), then recomputes the threshold and the accents. */
    void shiftByDynamics (int delta);

    /** The velocity hit plays at: accented hits at least at the threshold, the others at
        most at it; always within 5..127. */
    int getVelocity (int hit) const noexcept;

    /** The hit's gate in percent of its length, limited to 5..100. */
    int getGate (int hit) const noexcept;

    /** Empties the step: shape 0, no delay, flags off, every list entry back to its
        default. The threshold and the accents stay as they are. */
    void reset();

    /** Copies another step's shape, delay, flags and per-hit lists (the dynamics sides
        among them) into this one and recomputes this step's threshold and accents. The source is left untouched, so
        a swap through a temporary keeps both steps whole. */
    void takeValuesFrom (const StepSettings& other);

    void reflect (ZB::Reflector& reflector);

    bool operator== (const StepSettings&) const = default;

    /** The built-in velocities of shape (1..8). */
    static const VelocityList& getShapeVelocities (int shape);
};
