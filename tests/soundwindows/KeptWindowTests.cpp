// A kept hosted window outlives the editor, stays one window when the editor opens
// again, and goes with a switch to the sampler, whose page then shows.
#include "WindowTestRig.h"
#include "editor/grid/PatternEdits.h"
#include "editor/soundpage/SamplerMainGUI.h"
#include "editor/shell/SarvoVarnelEditor.h"

namespace
{
/** A desktop window holding the editor, as a host shows it. */
struct Shown
{
    explicit Shown (juce::Component& e) : editor (e)
    {
        window.setBounds (0, 0, editor.getWidth(), editor.getHeight());
        window.addToDesktop (0);
        window.setVisible (true);
        window.addAndMakeVisible (editor);
    }
    ~Shown() { window.removeChildComponent (&editor); }
    juce::Component& editor;
    juce::Component window;
};

juce::Component* findNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getName() == name)
            return child;
        if (auto* found = findNamed (*child, name))
            return found;
    }
    return nullptr;
}
}

TEST (KeptWindow, OutlivesTheEditorAndGoesWithTheSwitchToTheSampler)
{
    auto description = SoundTests::toneFixtureDescription();
    ASSERT_TRUE (description) << "the tone fixture was not built";
    HostedPluginWindow::installAsDefault();
    const int desktopBefore = juce::Desktop::getInstance().getNumComponents();

    auto rig = std::make_unique<EditorRig>();
    auto& host = rig->processor.hostManager;
    host.alertPresenter = [] (HostManager::Alert) {};
    host.setPluginDescription (*description);
    rig->processor.setHostType (HostManager::hostPlugin);
    ASSERT_EQ (rig->processor.getHostType(), HostManager::hostPlugin);
    PatternEdits::editAndPublish (rig->state, [] (SequenceState& p) { p.pageSelector = -1; });

    auto editor = std::make_unique<SarvoVarnelEditor> (rig->context());
    auto shown = std::make_unique<Shown> (*editor);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return host.getPluginWindow() != nullptr; }, 5000))
        << "the window opens with the editor";

    // The selector's switch with Shift: closes the window, then opens it kept.
    host.setHostedWindowVisible (true);
    EXPECT_EQ (host.getPluginWindow(), nullptr);
    host.setHostedWindowVisible (true);
    auto* kept = dynamic_cast<HostedPluginWindow*> (host.getPluginWindow());
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->getBackgroundColour(), juce::Colour (HostedPluginWindow::keptColour));
    kept->toggleLinkWindow();
    juce::Component::SafePointer<juce::Component> keptWindow (kept), linkWindow (kept->getLinkWindow());

    // The editor closes: the kept window (and its link window) stay.
    shown.reset();
    editor.reset();
    TestHelpers::runMessageLoop (50);
    EXPECT_NE (keptWindow, nullptr);
    EXPECT_NE (linkWindow, nullptr);

    // It opens again: still that one window.
    editor = std::make_unique<SarvoVarnelEditor> (rig->context());
    shown = std::make_unique<Shown> (*editor);
    TestHelpers::runMessageLoop (100);
    EXPECT_EQ (host.getPluginWindow(), keptWindow.getComponent());

    // The sound menu's sampler: the window, its link window and the instance go; the page shows.
    rig->processor.setHostType (HostManager::hostSampler);
    PatternEdits::editAndPublish (rig->state, [] (SequenceState& p) { p.pageSelector = 1; });
    TestHelpers::tickSharedTimer (3);
    EXPECT_EQ (keptWindow, nullptr);
    EXPECT_EQ (linkWindow, nullptr);
    EXPECT_EQ (host.getPluginWindow(), nullptr);
    EXPECT_NE (dynamic_cast<SamplerMainGUI*> (findNamed (*editor, "SamplerMainGUI")), nullptr) << "the sampler page shows";

    shown.reset();
    editor.reset();
    rig.reset();
    TestHelpers::runMessageLoop (50);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopBefore) << "no window left";
}
