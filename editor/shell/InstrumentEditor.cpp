/*
 * Connects the engine to its editor: installs the hosted plug-in's window, queues the warm-up and
 * sets the function that makes each processor's editor.
 */
#include "editor/shell/InstrumentEditor.h"
#include "editor/shell/EditorWarmUp.h"
#include "editor/shell/SarvoVarnelEditor.h"
#include "engine/Processor.h"
#include "sound/ui/HostedPluginWindow.h"

namespace InstrumentEditor
{
void install()
{
    // The hosted plug-in's own window, for every host manager of this program.
    HostedPluginWindow::installAsDefault();
    EditorWarmUp::schedule();
    TypicalProcessor::editorMaker() = [] (TypicalProcessor& processor) -> juce::AudioProcessorEditor*
    {
        if (auto* sequencer = dynamic_cast<SequencerProcessor*> (&processor))
            return new SarvoVarnelEditor (EditorContext::forProcessor (*sequencer));
        // Without a SequencerProcessor no EditorContext can be made, so the framework's generic
        // editor stands in.
        return new juce::GenericAudioProcessorEditor (processor);
    };
}
}
