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
        bool invalidateAll() override { ++requests; areas.push_back ({}); return false; }
        bool invalidate (const juce::Rectangle<int>& area) override { ++requests; areas.push_back (area); return false; }
        void releaseResources() override {}
        int requests = 0;
        std::vector<juce::Rectangle<int>> areas;   // of each request, empty for the whole editor
    };

    /** The kinds of the deepest visible parts that cover an area of the editor, for a message. */
    juce::String partsAt (juce::Component& editor, juce::Rectangle<int> area)
    {
        if (area.isEmpty())
            return "the whole editor";
        juce::StringArray names;
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
        {
            bool deeper = false;
            const auto children = c.getChildren();
            for (auto* child : children)
                if (child->isVisible() && editor.getLocalArea (child, child->getLocalBounds()).contains (area))
                {
                    visit (*child);
                    deeper = true;
                }
            if (! deeper)
                names.addIfNotAlreadyThere (typeid (c).name());
        };
        visit (editor);
        return area.toString() + " in " + names.joinIntoString (", ");
    }

    /** Counts the pointer events that reach the editor or any part of it, and changes of the
        keyboard focus. The test's X server
        is shared with other test programs: their windows come and go over this one (an enter
        or a leave) and the pointer is moved by some of them, and the editor rightly answers
        with a hover or a help text. */
    struct PointerWatcher : juce::MouseListener, juce::FocusChangeListener
    {
        PointerWatcher()  { juce::Desktop::getInstance().addFocusChangeListener (this); }
        ~PointerWatcher() override { juce::Desktop::getInstance().removeFocusChangeListener (this); }
        // The keyboard focus too: a window of another program that goes can give this one the
        // X server's focus, and a modal question then takes it and shows it.
        void globalFocusChanged (juce::Component*) override { ++events; }
        void mouseEnter (const juce::MouseEvent&) override { ++events; }
        void mouseExit (const juce::MouseEvent&) override { ++events; }
        void mouseMove (const juce::MouseEvent&) override { ++events; }
        void mouseDown (const juce::MouseEvent&) override { ++events; }
        void mouseDrag (const juce::MouseEvent&) override { ++events; }
        void mouseUp (const juce::MouseEvent&) override { ++events; }
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++events; }
        int events = 0;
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
        // Every text editor keeps a global mouse listener, and while one exists the desktop
        // asks the X server where the pointer is ten times a second: an idle editor holds none.
        EXPECT_TRUE (TestHelpers::findParts<juce::TextEditor> (editor).empty());

        // Idle means no input either: 100 ticks count only when no pointer event or focus
        // change came from outside from a few ticks before them (a help text follows at the
        // next tick) to a few ticks after them; otherwise they are taken again.
        PointerWatcher pointer;
        editor.addMouseListener (&pointer, true);
        int repaintsWhileIdle = -1;
        for (int attempt = 0; attempt < 50 && repaintsWhileIdle < 0; ++attempt)
        {
            const int eventsBefore = pointer.events;
            for (int i = 0; i < 5; ++i)
                tick();
            const int requestsBefore = counter->requests;
            for (int i = 0; i < 100; ++i)
                tick();
            const int requestsAfter = counter->requests;
            for (int i = 0; i < 5; ++i)   // a focus change is told through a posted message
                tick();
            if (pointer.events == eventsBefore)
            {
                repaintsWhileIdle = requestsAfter - requestsBefore;
                for (int i = requestsBefore; i < requestsAfter; ++i)
                    ADD_FAILURE() << "an idle editor asked for a repaint of " << partsAt (editor, counter->areas[(size_t) i]);
            }
        }
        editor.removeMouseListener (&pointer);
        ASSERT_GE (repaintsWhileIdle, 0) << "the pointer or the focus never kept still for 100 ticks";
        EXPECT_EQ (repaintsWhileIdle, 0) << "repaints an idle editor asked for over 100 ticks";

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
