// Figures of the editor in process (no plug-in wrapper): time from creating the
// editor to its first painted frame on screen, the message-thread CPU of an open idle
// editor, and the memory it adds. Run under Xvfb:
//   xvfb-run -a build/tests/editor/bench/tindral_bench_editor
#include "editor/shell/InstrumentEditor.h"
#include "editor/shell/SarvoVarnelEditor.h"
#include "engine/Processor.h"
#include "tests/support/ProcessFigures.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace juce
{
// The framework's own blocking wait for the next message (what its dispatch loop calls).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
using ProcessFigures::threadCpuSeconds;
using ProcessFigures::residentKilobytes;

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

/** Message-thread CPU over a stretch of the message loop, as a share of one core. The loop
    blocks until the next event, as a host's does, rather than polling. */
double idleShare (int ms)
{
    // A slow tick of our own, so that the wait returns even when nothing else happens.
    struct Tick : juce::Timer
    {
        void timerCallback() override {}
    } tick;
    tick.startTimer (100);
    const auto cpu = threadCpuSeconds();
    const auto wall = juce::Time::getMillisecondCounterHiRes();
    while (juce::Time::getMillisecondCounterHiRes() - wall < ms)
        juce::dispatchNextMessageOnSystemQueue (false);
    return (threadCpuSeconds() - cpu) / ((juce::Time::getMillisecondCounterHiRes() - wall) / 1000.0);
}

/** A desktop window that notes when it has painted itself and everything in it. */
struct Window : juce::Component
{
    double firstPainted = 0.0;
    void paintOverChildren (juce::Graphics&) override
    {
        if (firstPainted == 0.0)
            firstPainted = juce::Time::getMillisecondCounterHiRes();
    }
};
}

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;
    InstrumentEditor::install();
    int result = 0;
    {
        Processor processor (false);
        pump (500);
        const double without = idleShare (5000);
        const auto memoryBefore = residentKilobytes();

        Window window;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        const double created = juce::Time::getMillisecondCounterHiRes() - start;
        window.addAndMakeVisible (*editor);
        window.setBounds (0, 0, editor->getWidth(), editor->getHeight());
        window.addToDesktop (0);
        window.setVisible (true);
        while (window.firstPainted == 0.0 && juce::Time::getMillisecondCounterHiRes() - start < 10000.0)
            pump (1);
        const double firstFrameMs = window.firstPainted - start;
        pump (1500);
        const auto memoryOpen = residentKilobytes();
        const double with = idleShare (10000);

        std::printf ("createEditor alone: %.1f ms\n", created);
        std::printf ("createEditor to first painted frame at %d x %d: %.1f ms\n", editor->getWidth(), editor->getHeight(), firstFrameMs);
        std::printf ("message-thread CPU, open idle editor: %.2f %% of one core (without editor %.2f %%)\n", 100.0 * with,
                     100.0 * without);
        std::printf ("memory the open editor adds: %.1f MB resident\n", (memoryOpen - memoryBefore) / 1024.0);

        window.removeChildComponent (editor.get());
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        window.removeFromDesktop();
        pump (300);

        // Again in the same process: the framework's one-time font scan and the pictures'
        // decoding are done by now.
        Window again;
        const auto secondStart = juce::Time::getMillisecondCounterHiRes();
        editor.reset (processor.createEditorIfNeeded());
        again.addAndMakeVisible (*editor);
        again.setBounds (0, 0, editor->getWidth(), editor->getHeight());
        again.addToDesktop (0);
        again.setVisible (true);
        while (again.firstPainted == 0.0 && juce::Time::getMillisecondCounterHiRes() - secondStart < 10000.0)
            pump (1);
        std::printf ("the same, opened again: %.1f ms\n", again.firstPainted - secondStart);
        again.removeChildComponent (editor.get());
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        result = firstFrameMs > 0.0 ? 0 : 1;
    }
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
