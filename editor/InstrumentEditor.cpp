/*
 * Queues the font warm-up and registers the function that creates an editor for a processor.
 */
#include "InstrumentEditor.h"
#include "EditorWarmUp.h"
#include "SarvoVarnelEditor.h"
#include "engine/Processor.h"

namespace InstrumentEditor
{
void install()
{
    EditorWarmUp::schedule();
    TypicalProcessor::editorMaker() = [] (TypicalProcessor& processor) -> juce::AudioProcessorEditor*
    {
        // A processor of another type gets JUCE's generic parameter editor instead.
        if (auto* instrument = dynamic_cast<Processor*> (&processor))
            return new SarvoVarnelEditor (EditorContext::forInstrument (*instrument));
        return new juce::GenericAudioProcessorEditor (processor);
    };
}
}
