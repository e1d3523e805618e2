#include "FactorySounds.h"

namespace FactorySounds
{
    const std::vector<Entry>& all()
    {
        // Samples: 0 the felt piano, 1 the glass pluck, 2 the long bell. Every time and gain is
        // one the sampler page's knobs can show and set: 0 to 2 s in steps of 0.01 s, -24 to
        // +6 dB in steps of 0.1 dB.
        static const std::vector<Entry> entries {
            { "Felt Keys Soft", 0, 0.03f, 0.45f, -4.0f },
            { "Felt Keys Staccato", 0, 0.01f, 0.06f, 0.0f },
            { "Felt Keys Ringing", 0, 0.01f, 1.4f, -2.0f },
            { "Glass Pluck Tight", 1, 0.0f, 0.04f, 0.0f },
            { "Glass Pluck Airy", 1, 0.03f, 0.7f, -3.0f },
            { "Glass Pluck Loud Pop", 1, 0.0f, 0.12f, 3.0f },
            { "Long Bell Full Ring", 2, 0.01f, 2.0f, -2.0f },
            { "Long Bell Soft Swell", 2, 0.35f, 1.6f, -5.0f },
            { "Long Bell Short Chime", 2, 0.01f, 0.25f, 0.0f },
        };
        return entries;
    }
}
