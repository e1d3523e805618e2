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
#define audioMasterUpdateDisplay tindralFstUpdateDisplayUnnumbered
#include <pluginterfaces/fst/fst.h>
#undef audioMasterUpdateDisplay
#undef VstSpeakerArrangement

/*  The clean-room header knows no number for a plug-in's request that the host
    refresh its display (it makes one up above 100000, which no host answers). VST 2.4
    hosts know it as 42, between audioMasterGetDirectory (41) and audioMasterBeginEdit
    (43): a plug-in asks with it after a restore, when the host must read the values
    again, and a hosted plug-in's request is recognised by it.
*/
inline constexpr AudioMasterOpcodesX audioMasterUpdateDisplay = static_cast<AudioMasterOpcodesX> (42);

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};

static_assert (sizeof (VstSpeakerArrangement) == 2 * sizeof (int) + 8 * sizeof (VstSpeakerProperties),
               "JUCE expects eight inline speaker entries");
