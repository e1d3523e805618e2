// Windows of their own kept on the screen: the rule, and a window on the test's display
// that is moved and grown past the screen's edge.
#include <gtest/gtest.h>
#include "support/TestHelpers.h"
#include "base/ui/ScreenPlacement.h"

// keptInside takes the window's bounds without its frame, adds the frame to judge the fit, and
// answers with bounds without the frame again. In all these cases only the position changes, never
// the size.
TEST (ScreenPlacement, AWindowAndItsFrameAreKeptInsideTheArea)
{
    const juce::Rectangle<int> area (0, 0, 1920, 1050);   // a panel takes the bottom 30 pixels
    const juce::BorderSize<int> frame (32, 1, 1, 1);       // a title bar and thin borders
    struct Case { const char* what; juce::Rectangle<int> bounds; juce::BorderSize<int> frame; juce::Rectangle<int> expected; };
    // With the frame, the lowest y for a height of 400 is 1050 - 1 - 400 = 649, and the largest x
    // for a width of 600 is 1920 - 1 - 600 = 1319. When the height cannot fit, the top edge wins
    // and y becomes 32.
    const Case cases[] = {
        { "inside stays", { 100, 100, 600, 400 }, frame, { 100, 100, 600, 400 } },
        { "below the bottom edge", { 1000, 800, 600, 400 }, frame, { 1000, 649, 600, 400 } },
        { "past the right edge", { 1500, 100, 600, 400 }, frame, { 1319, 100, 600, 400 } },
        { "its title bar above the top", { 100, 10, 600, 400 }, frame, { 100, 32, 600, 400 } },
        { "left of the screen", { -50, 100, 600, 400 }, frame, { 1, 100, 600, 400 } },
        { "taller than the area keeps its title bar in", { 100, 300, 600, 1200 }, frame, { 100, 32, 600, 1200 } },
        { "no frame", { 1000, 800, 600, 400 }, {}, { 1000, 650, 600, 400 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (QM::ScreenPlacement::keptInside (c.bounds, c.frame, area), c.expected) << c.what;

    EXPECT_EQ (QM::ScreenPlacement::keptInside ({ 5000, 5000, 10, 10 }, frame, {}), juce::Rectangle<int> (5000, 5000, 10, 10))
        << "no area known: left as it is";
}

TEST (ScreenPlacement, AWindowOnTheDesktopStaysOnItsScreenAsItMovesAndGrows)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    const auto area = display->userArea;

    juce::Component window;
    // Starts fully inside, 100 pixels short of the right and bottom edges. Growing to a height of
    // 400 would then reach 200 past the bottom, and the later move 150 past the right.
    window.setBounds (area.getRight() - 300, area.getBottom() - 200, 200, 100);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    QM::ScreenPlacement::keepOnScreen (window);
    window.setVisible (true);
    TestHelpers::runMessageLoop (100);

    // Reads the peer's frame at each poll, so it may only run while the window is on the desktop.
    const auto inside = [&] { return area.contains (window.getPeer()->getFrameSize().addedTo (window.getBounds())); };
    window.setSize (200, 400);   // grows downwards past the bottom
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil (inside)) << window.getBounds().toString();
    window.setTopLeftPosition (area.getRight() - 50, area.getY() + 10);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil (inside)) << window.getBounds().toString();
    // The window was moved to fit, not shrunk.
    EXPECT_EQ (window.getHeight(), 400);
    window.removeFromDesktop();
}
