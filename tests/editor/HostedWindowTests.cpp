// The editor ties the hosted plug-in's window to its own visibility through the host
// manager's window seam: a stand-in window stands for the plug-in's own.
#include "EditorTestRig.h"
#include "../sound/SoundTestSupport.h"
#include "editor/shell/SarvoVarnelEditor.h"

namespace
{
struct HostedRig : EditorRig
{
    int windowsMade = 0, windowsAlive = 0;

    struct StandIn : juce::Component
    {
        explicit StandIn (int& alive) : count (alive) { ++count; }
        ~StandIn() override { --count; }
        int& count;
    };

    // Returns false when the tone fixture is missing, which the tests report by an assertion. The
    // alert presenter and the window factory are set before the plug-in is chosen, so no real
    // alert or plug-in window comes up on the way.
    bool choosePlugin()
    {
        auto description = SoundTests::toneFixtureDescription();
        if (! description)
            return false;
        auto& host = processor.hostManager;
        host.alertPresenter = [] (HostManager::Alert) {};
        host.windowFactory = [this] (HostManager::WindowArgs) -> std::unique_ptr<juce::Component>
        {
            ++windowsMade;
            return std::make_unique<StandIn> (windowsAlive);
        };
        host.setPluginDescription (*description);
        host.setHostType (HostManager::hostPlugin);
        // Recorded as open last time, so that showing an editor has a window to reopen.
        host.hostedPluginWindowLastOpenState = true;
        return host.getHostType() == HostManager::hostPlugin;
    }
};

/** A desktop window holding the editor, as a host shows it. */
struct Shown
{
    explicit Shown (juce::Component& editor)
    {
        // The window is on the desktop and visible before the editor joins it, so the editor is
        // showing from the moment it is added. The window does not own the editor.
        window.setBounds (0, 0, editor.getWidth(), editor.getHeight());
        window.addToDesktop (0);
        window.setVisible (true);
        window.addAndMakeVisible (editor);
    }
    juce::Component window;
};
}

TEST (HostedWindow, FollowsTheEditorUnlessKept)
{
    HostedRig rig;
    ASSERT_TRUE (rig.choosePlugin()) << "the tone fixture was not built";
    auto& host = rig.processor.hostManager;

    for (bool keep : { false, true })
    {
        host.keepPluginWindow = keep;
        auto editor = std::make_unique<SarvoVarnelEditor> (rig.context());
        {
            Shown shown (*editor);
            // The window need not be there at once: the message loop runs until it is, for at most
            // three seconds.
            ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return host.getPluginWindow() != nullptr; }, 3000))
                << "showing the editor reopens the hosted window";
            // Focus on an editor that is complete brings the hosted window forward (and keeps it).
            editor->focusGained (juce::Component::focusChangedDirectly);
            EXPECT_NE (host.getPluginWindow(), nullptr);

            shown.window.removeChildComponent (editor.get()); // the host hides the editor
            EXPECT_EQ (host.getPluginWindow() != nullptr, keep) << "keep " << keep;
        }
        editor.reset();
        EXPECT_EQ (host.getPluginWindow() != nullptr, keep);
        // With keep true the window has outlived the editor, so it is closed here before the count
        // of living windows can be zero.
        host.closePluginWindow (true);
        TestHelpers::runMessageLoop (20);
        EXPECT_EQ (rig.windowsAlive, 0);
    }
}

TEST (HostedWindow, TwentyOpenResizeCloseCyclesLeaveNoWindow)
{
    HostedRig rig;
    ASSERT_TRUE (rig.choosePlugin()) << "the tone fixture was not built";
    auto& host = rig.processor.hostManager;
    for (int i = 0; i < 20; ++i)
    {
        // True for i = 1, 4, ... 19, so seven of the twenty cycles keep their window, the last one
        // among them. That is why a close follows the loop.
        host.keepPluginWindow = (i % 3) == 1;
        auto editor = std::make_unique<SarvoVarnelEditor> (rig.context());
        Shown shown (*editor);
        TestHelpers::runMessageLoop (5);
        // Widths run from 700 to 1840 in steps of 60, with heights from 304 to 800.
        editor->setSize (700 + i * 60, juce::roundToInt ((700 + i * 60) / 2.3));
        TestHelpers::tickSharedTimer();
        shown.window.removeChildComponent (editor.get());
        editor.reset();
        if (! host.keepPluginWindow)
            EXPECT_EQ (host.getPluginWindow(), nullptr) << "cycle " << i;
    }
    host.closePluginWindow (true);
    TestHelpers::runMessageLoop (50);
    EXPECT_EQ (rig.windowsAlive, 0);
    EXPECT_GT (rig.windowsMade, 0);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0) << "no window left on the desktop";
}

TEST (HostedWindow, TheMidiEffectEditionHandsNothingOver)
{
    HostedRig rig;
    ASSERT_TRUE (rig.choosePlugin()) << "the tone fixture was not built";
    auto editor = std::make_unique<SarvoVarnelEditor> (rig.midiEffectContext());
    {
        Shown shown (*editor);
        // The plug-in and its open state are as in the other tests and only the context differs.
        // The wait gives a late opening time to happen, and windowsMade at 0 then also rules out a
        // window that came and went.
        TestHelpers::runMessageLoop (100);
        EXPECT_EQ (rig.processor.hostManager.getPluginWindow(), nullptr);
        shown.window.removeChildComponent (editor.get());
    }
    editor.reset();
    EXPECT_EQ (rig.windowsMade, 0);
}
