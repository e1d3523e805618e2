// An open editor with nothing happening draws nothing: no watcher or timer of its parts
// repaints without a change.
#include "EditorTestRig.h"
#include "editor/shell/BackgroundImages.h"
#include "editor/shell/SarvoVarnelEditor.h"
#include "base/events/Subscription.h"
#include "presets/PresetRefresher.h"

namespace
{
    /** Lies over the whole editor, in front: every repaint of any part of it paints this too. */
    struct PaintCounter : juce::Component
    {
        PaintCounter() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override { ++paints; }
        int paints = 0;
    };

    bool emptyListQuestionShows (juce::Component& editor)
    {
        for (auto* child : editor.getChildren())
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (child); alert != nullptr && alert->isVisible())
                return true;
        return false;
    }

    /** One tick of the shared timer, what it posted, and the repaints it asked for (the
        window paints again once the X server has taken its last picture: the loop runs a
        little for that answer). */
    void tickAndPaint (juce::Component& editor)
    {
        TestHelpers::tickSharedTimer();
        TestHelpers::dispatchPostedMessages();
        TestHelpers::runMessageLoop (10);
        if (auto* peer = editor.getPeer())
            peer->performAnyPendingRepaintsNow();
    }
}

TEST (IdleEditor, PaintsNothingOverManyTicks)
{
    for (const bool midiEffect : { false, true })
    {
        SCOPED_TRACE (midiEffect ? "midi effect" : "instrument");
        EditorRig rig;
        SarvoVarnelEditor editor (midiEffect ? rig.midiEffectContext() : rig.context());
        editor.addToDesktop (0);
        editor.setVisible (true);
        PaintCounter counter;
        counter.setAlwaysOnTop (true);
        editor.addAndMakeVisible (counter);
        counter.setBounds (editor.getLocalBounds());

        // What the start brings first: the pictures, the preset listings and (for the
        // instrument, which knows no instruments here) the question about an empty list.
        ASSERT_TRUE (BackgroundImages::waitUntilShown());
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&]
        {
            tickAndPaint (editor);
            return rig.model.patternRefreshState.load() == presetRefreshIdle
                   && (midiEffect || (rig.model.soundRefreshState.load() == presetRefreshIdle && emptyListQuestionShows (editor)));
        }, 60000));
        for (int i = 0; i < 5; ++i)
            tickAndPaint (editor);
        ASSERT_GT (counter.paints, 0) << "the counter sees the editor's paints";

        const int paintsBefore = counter.paints;
        for (int i = 0; i < 100; ++i)
            tickAndPaint (editor);
        EXPECT_EQ (counter.paints, paintsBefore) << "repaints of an idle editor over 100 ticks";

        // The count is real: a part that repaints on every tick is seen at each one.
        juce::Component* part = nullptr;
        for (auto* child : editor.getChildren())
            if (child != &counter && child->isShowing() && ! child->getBounds().isEmpty())
                part = child;
        ASSERT_NE (part, nullptr);
        ZB::Events::Subscription repainter ([part] { part->repaint (0, 0, 4, 4); });
        for (int i = 1; i <= 3; ++i)
        {
            TestHelpers::tickSharedTimer();
            EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return counter.paints >= paintsBefore + i; }));
        }
    }
}
