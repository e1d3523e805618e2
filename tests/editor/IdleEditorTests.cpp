// An open editor with nothing happening asks for no repaint: no watcher or timer of its
// parts repaints without a change.
#include "EditorTestRig.h"
#include "base/events/SharedTimer.h"
#include "base/events/Subscription.h"
#include "editor/shell/BackgroundImages.h"
#include "editor/shell/SarvoVarnelEditor.h"
#include "presets/PresetRefresher.h"

namespace
{
    /** Set on the editor, it is told of every repaint any part asks for (they all pass up
        through the editor) and lets none reach the window: what the X server would show
        of other windows (exposures) does not count. */
    struct RepaintCounter : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++requests; return false; }
        bool invalidate (const juce::Rectangle<int>&) override { ++requests; return false; }
        void releaseResources() override {}
        int requests = 0;
    };

    bool emptyListQuestionShows (juce::Component& editor)
    {
        for (auto* child : editor.getChildren())
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (child); alert != nullptr && alert->isVisible())
                return true;
        return false;
    }

    /** One tick of the shared timer and what it posted. */
    void tick()
    {
        TestHelpers::tickSharedTimer();
        TestHelpers::dispatchPostedMessages();
    }
}

TEST (IdleEditor, AsksForNoRepaintOverManyTicks)
{
    for (const bool midiEffect : { false, true })
    {
        SCOPED_TRACE (midiEffect ? "midi effect" : "instrument");
        EditorRig rig;
        SarvoVarnelEditor editor (midiEffect ? rig.midiEffectContext() : rig.context());
        editor.addToDesktop (0);
        editor.setVisible (true);
        auto* counter = new RepaintCounter(); // the editor owns it
        editor.setCachedComponentImage (counter);

        // What the start brings first: the pictures, the preset listings and (for the
        // instrument, which knows no instruments here) the question about an empty list,
        // the sound browser's first look at the known-plug-in list (a second's ticks in) and
        // the listing that may follow it, until ticks go by without a repaint.
        ASSERT_TRUE (BackgroundImages::waitUntilShown());
        const auto started = [&]
        {
            tick();
            return rig.model.patternRefreshState.load() == presetRefreshIdle
                   && (midiEffect || (rig.model.soundRefreshState.load() == presetRefreshIdle && emptyListQuestionShows (editor)));
        };
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil (started, 60000));
        for (int i = 0; i < 2 * 1000 / ZB::Events::SharedTimer::intervalMs; ++i)
            tick();
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil (started, 60000));
        for (int quiet = 0, ticks = 0; quiet < 5 && ticks < 1000; ++ticks)
        {
            const int before = counter->requests;
            tick();
            quiet = counter->requests == before ? quiet + 1 : 0;
        }
        ASSERT_GT (counter->requests, 0) << "the counter sees the editor's repaints";

        const int requestsBefore = counter->requests;
        for (int i = 0; i < 100; ++i)
            tick();
        EXPECT_EQ (counter->requests, requestsBefore) << "repaints an idle editor asked for over 100 ticks";

        // The count is real: a part that repaints on every tick is seen at each one.
        juce::Component* part = nullptr;
        for (auto* child : editor.getChildren())
            if (child->isVisible() && ! child->getBounds().isEmpty())
                part = child;
        ASSERT_NE (part, nullptr);
        ZB::Events::Subscription repainter ([part] { part->repaint (0, 0, 4, 4); });
        for (int i = 0; i < 3; ++i)
        {
            const int before = counter->requests;
            tick();
            EXPECT_GT (counter->requests, before) << "tick " << i;
        }
        editor.setCachedComponentImage (nullptr);
    }
}
