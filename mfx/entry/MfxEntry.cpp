// The framework's VST2 wrapper creates the MIDI-effect edition through this call.
#include "editor/shell/EditorWarmUp.h"
#include "mfx/MfxProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    EditorWarmUp::schedule();
    return new MfxProcessor();
}
