#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#if JUCE_INTEL
 #include <xmmintrin.h>
#endif

namespace ZB::Audio
{
    /** Sets flush-to-zero and denormals-are-zero for its lifetime, then restores the
        previous floating-point mode: the framework's ScopedNoDenormals, read and written
        in place rather than through calls, as it runs at the top of every block. */
    class ScopedNoDenormals
    {
    public:
       #if JUCE_INTEL
        ScopedNoDenormals() noexcept : previous (_mm_getcsr()) { _mm_setcsr (previous | flushAndZeroMask); }
        ~ScopedNoDenormals() noexcept { _mm_setcsr (previous); }
       #else
        ScopedNoDenormals() noexcept = default;
       #endif

        ScopedNoDenormals (const ScopedNoDenormals&) = delete;
        ScopedNoDenormals& operator= (const ScopedNoDenormals&) = delete;

    private:
       #if JUCE_INTEL
        static constexpr unsigned int flushAndZeroMask = 0x8040; // FTZ (bit 15) and DAZ (bit 6)
        const unsigned int previous;
       #else
        juce::ScopedNoDenormals framework;
       #endif
    };
}
