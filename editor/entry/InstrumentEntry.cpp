// The framework's plug-in wrappers create the instrument through this call.
#include "editor/shell/InstrumentEditor.h"
#include "engine/Processor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    InstrumentEditor::install();
    return new Processor();
}
