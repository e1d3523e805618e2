#pragma once
/*  VST2 interface for JUCE's VST2 hosting and plug-in wrapper, on top of
    Debian's clean-room header (fst-dev).

    JUCE allocates VstSpeakerArrangement with eight speaker entries held inline
    and writes into all of them, while the clean-room header declares the
    entries as a flexible array (a struct of 8 bytes). Using that declaration,
    JUCE would write past its allocation. We therefore rename the header's
    type and declare the layout JUCE allocates for: the same two leading ints,
    followed by eight inline speaker entries.
*/

#define FST2VST 1
#define FST_DONT_DEPRECATE_UNKNOWN 1
#define VstSpeakerArrangement TindralFstSpeakerArrangementFlexible
#include <pluginterfaces/fst/fst.h>
#undef VstSpeakerArrangement

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};

static_assert (sizeof (VstSpeakerArrangement) == 2 * sizeof (int) + 8 * sizeof (VstSpeakerProperties),
               "JUCE expects eight inline speaker entries");
