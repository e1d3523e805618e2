#pragma once
#include <atomic>
#include <cstdint>

/** The random source of one plug-in instance's randomisers. Each draw is a few
    integer operations on one atomic word: no lock and no allocation, so the audio
    thread may draw too, and instances never disturb each other's sequences. Tests
    seed it to make a randomiser's result repeatable. */
class PatternRandom
{
public:
    /** Seeded differently for every instance, even for two made at the same moment. */
    PatternRandom();
    explicit PatternRandom (std::uint64_t seed) noexcept : state (seed) {}

    void setSeed (std::uint64_t seed) noexcept { state.store (seed, std::memory_order_relaxed); }

    /** A value in 0 .. n - 1 (0 when n is 1 or less). */
    int nextInt (int n) noexcept;

    /** A value in low .. high, both included (low when high is not above it). */
    int randomInt (int low, int high) noexcept;

private:
    std::uint64_t next() noexcept;

    std::atomic<std::uint64_t> state;
};
