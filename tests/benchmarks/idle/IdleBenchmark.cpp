// What an idle instance costs while the message loop runs: the process's context switches
// a second (all threads) and the shared timer's ticks a second, for a bare process, an
// instance without an editor and one with an idle open editor. Run under an X server:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" bash scripts/with-xsettings.sh \
//       build/tests/benchmarks/idle/tindral_bench_idle
//
// The figures are the counters; the time is only the length of each measured stretch.
#include "base/events/SharedTimer.h"
#include "base/events/Subscription.h"
#include "editor/shell/EditorContext.h"
#include "editor/shell/SarvoVarnelEditor.h"
#include "engine/Processor.h"
#include "support/ProcessFigures.h"
#include <benchmark/benchmark.h>
#include <memory>

namespace
{
    constexpr int stretchMs = 500;

    void pump (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** Runs the message loop in stretches and reports what it woke and ticked. */
    void measureStretches (benchmark::State& state)
    {
        int ticks = 0;
        // Rides along: counts the ticks something else needs, and keeps none running.
        ZB::Events::Subscription tickCounter (ZB::Events::Subscription::RidesAlong {}, [&] { ++ticks; });
        double switches = 0.0, seconds = 0.0;
        for (auto _ : state)
        {
            ticks = 0;
            const auto before = ProcessFigures::contextSwitches();
            const auto start = juce::Time::getMillisecondCounterHiRes();
            pump (stretchMs);
            seconds += (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
            switches += (double) (ProcessFigures::contextSwitches() - before);
            state.counters["ticks_per_s"] = ticks * 1000.0 / stretchMs;
        }
        state.counters["wakeups_per_s"] = switches / seconds;
    }

    struct Instance
    {
        Instance()
        {
            processor.prepareToPlay (48000.0, 512);
        }

        /** Shows the editor and lets its start (pictures, preset listings) settle. */
        void openEditor()
        {
            editor = std::make_unique<SarvoVarnelEditor> (EditorContext::forProcessor (processor));
            editor->addToDesktop (0);
            editor->setVisible (true);
        }

        Processor processor { false };
        std::unique_ptr<SarvoVarnelEditor> editor;
    };

    void settle()
    {
        pump (3000);
    }
}

static void BM_BareProcess (benchmark::State& state)
{
    settle();
    measureStretches (state);
}

static void BM_IdleInstanceWithoutEditor (benchmark::State& state)
{
    Instance instance;
    settle();
    measureStretches (state);
}

static void BM_IdleInstanceWithOpenEditor (benchmark::State& state)
{
    Instance instance;
    instance.openEditor();
    settle();
    measureStretches (state);
}

BENCHMARK (BM_BareProcess)->Iterations (8)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_IdleInstanceWithoutEditor)->Iterations (8)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_IdleInstanceWithOpenEditor)->Iterations (8)->Unit (benchmark::kMillisecond)->UseRealTime();

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
