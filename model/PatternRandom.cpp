#include "PatternRandom.h"
#include <chrono>
#include <random>

namespace
{
    std::uint64_t mix (std::uint64_t z) noexcept
    {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    std::uint64_t freshSeed()
    {
        // The clock alone repeats for instances built in the same tick; the
        // process-wide count and the system's entropy keep them apart.
        static std::atomic<std::uint64_t> instances { 0 };
        std::uint64_t entropy = 0;
        try
        {
            std::random_device device;
            entropy = ((std::uint64_t) device() << 32) ^ device();
        }
        catch (...) {}   // no entropy source: the clock and the count still differ
        const auto now = (std::uint64_t) std::chrono::steady_clock::now().time_since_epoch().count();
        return mix (entropy ^ mix (now + instances.fetch_add (1) * 0x9e3779b97f4a7c15ull));
    }
}

PatternRandom::PatternRandom() : state (freshSeed())
{
}

std::uint64_t PatternRandom::next() noexcept
{
    // Stepping the state is one atomic add, so draws from two threads never repeat
    // a value or tear the state.
    return mix (state.fetch_add (0x9e3779b97f4a7c15ull, std::memory_order_relaxed) + 0x9e3779b97f4a7c15ull);
}

int PatternRandom::nextInt (int n) noexcept
{
    if (n <= 1)
        return 0;
    return (int) (next() % (std::uint64_t) n);
}

int PatternRandom::randomInt (int low, int high) noexcept
{
    if (high <= low)
        return low;
    return low + nextInt (high - low + 1);
}
