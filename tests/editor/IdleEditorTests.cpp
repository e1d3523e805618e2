// An open editor with nothing happening asks for no repaint: no watcher or timer of its
// parts repaints without a change.
#include "EditorTestRig.h"
#include "base/events/SharedTimer.h"
#include "base/events/Subscription.h"
#include "editor/helpbar/KeyLimit.h"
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

    /** The parts below a component of a kind, found on a copy of each child list. */
    template <typename Part>
    std::vector<Part*> findParts (juce::Component& root)
    {
        std::vector<Part*> found;
        const auto children = root.getChildren();
        for (auto* child : children)
        {
            if (auto* part = dynamic_cast<Part*> (child))
                found.push_back (part);
            const auto below = findParts<Part> (*child);
            found.insert (found.end(), below.begin(), below.end());
        }
        return found;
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

// Every text editor keeps a global mouse listener, and while one exists the desktop asks the
// X server where the pointer is ten times a second: an idle editor holds none.
TEST (IdleEditor, HoldsNoTextEditorUntilAKeyFieldIsClicked)
{
    EditorRig rig;
    SarvoVarnelEditor editor (rig.context());
    editor.addToDesktop (0);
    editor.setVisible (true);
    TestHelpers::dispatchPostedMessages();
    EXPECT_TRUE (findParts<juce::TextEditor> (editor).empty());

    const auto keyLimits = findParts<KeyLimit> (editor);
    ASSERT_EQ (keyLimits.size(), 1u);
    auto& keys = *keyLimits.front();
    ASSERT_FALSE (keys.getBounds().isEmpty());

    // The window is in front, as it is when clicked.
    editor.toFront (true);
    editor.grabKeyboardFocus();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return editor.hasKeyboardFocus (true); }));
    // The start's pattern listing may replace the pattern, and the fields show it then.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&]
    {
        tick();
        return rig.model.patternRefreshState.load() == presetRefreshIdle;
    }, 60000));
    for (int i = 0; i < 5; ++i)
        tick();

    // A click on a name makes a field there that has the focus; what a click posts is
    // answered before the first key arrives.
    const auto clickName = [&] (float x) -> juce::TextEditor*
    {
        const juce::Point<float> at { x * (float) keys.getWidth(), 0.5f * (float) keys.getHeight() };
        const auto now = juce::Time::getCurrentTime();
        keys.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {},
                                          juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                          &keys, &keys, now, at, now, 1, false));
        TestHelpers::dispatchPostedMessages();
        for (auto* field : findParts<juce::TextEditor> (keys))
            if (field->getBounds().toFloat().contains (at))
                return field;
        return nullptr;
    };

    auto* low = clickName (0.3f);
    ASSERT_NE (low, nullptr);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([low] { return low->hasKeyboardFocus (false); }));
    low->insertTextAtCaret ("c3");
    low->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));   // answered through a posted message
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rig.state.pattern->lowKey == 60; }));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return findParts<juce::TextEditor> (editor).empty(); }));

    // From one field straight to the other: the first commits what was typed in it, and the
    // second keeps the focus and takes the typing.
    auto* high = clickName (0.7f);
    ASSERT_NE (high, nullptr);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([high] { return high->hasKeyboardFocus (false); }));
    high->insertTextAtCaret ("e5");
    low = clickName (0.3f);
    ASSERT_NE (low, nullptr);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rig.state.pattern->highKey == 88; }));
    TestHelpers::dispatchPostedMessages();
    ASSERT_TRUE (low->hasKeyboardFocus (false)) << "the clicked field keeps the focus";
    low->insertTextAtCaret ("d4");
    low->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rig.state.pattern->lowKey == 74; }));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return findParts<juce::TextEditor> (editor).empty(); }));
}
