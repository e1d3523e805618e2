// The screen an alert box of the editor's look measures itself against while it is made: the
// screen its component's window is on, or that window itself when the desktop knows no screen
// (a desktop first asked while no display was open).
#include <gtest/gtest.h>
#include "base/ui/LayoutScreen.h"
#include "base/ui/PluginLnF.h"

namespace
{
juce::Displays& screens()
{
    return const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
}

/** The desktop's screens replaced by these for the test's lifetime. */
struct Screens
{
    explicit Screens (juce::Array<juce::Displays::Display> list) : saved (screens().displays) { screens().displays = list; }
    ~Screens() { screens().displays = saved; }
    juce::Array<juce::Displays::Display> saved;
};

juce::Displays::Display screen (juce::Rectangle<int> area, bool main)
{
    juce::Displays::Display d {};
    d.isMain = main;
    d.totalArea = d.userArea = area;
    d.topLeftPhysical = area.getTopLeft();
    d.scale = 1.0;
    d.dpi = 96.0;
    return d;
}

// Long enough that the box would take far more than a small screen's width.
const char* const longText = "Instrument missing: Tone Fixture cannot be loaded here. The project keeps its sound, which does not "
                             "play. Choose another sound here. The file it was loaded from is gone: it was moved, renamed or "
                             "removed since the project was saved, and nothing of that name is known to the plug-in list either.";

std::unique_ptr<juce::AlertWindow> makeBox (QM::PluginLnF& look, juce::Component& associated)
{
    std::unique_ptr<juce::AlertWindow> box (look.createAlertWindow ("Instrument missing", longText, "OK", {}, {},
                                                                  juce::MessageBoxIconType::WarningIcon, 1, &associated));
    return box; // the look outlives it: installing another would lay it out again
}
}

TEST (AlertScreen, ABoxMadeWhileTheDesktopKnowsNoScreenIsLaidOutInsideItsWindow)
{
    int theme = 1;
    QM::PluginLnF look (&theme);
    look.fontHeight = 14.0f;
    juce::Component editor, browser;
    editor.setBounds (40, 30, 989, 430);
    editor.addAndMakeVisible (browser);
    browser.setBounds (56, 16, 115, 24);

    const Screens none ({});
    auto box = makeBox (look, browser);
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (editor.getScreenBounds().contains (box->getBounds())) << box->getBounds().toString();
    EXPECT_TRUE (screens().displays.isEmpty()) << "the desktop's list is given back as it was";
}

TEST (AlertScreen, ABoxIsLaidOutAgainstTheScreenItsWindowIsOn)
{
    int theme = 1;
    QM::PluginLnF look (&theme);
    look.fontHeight = 14.0f;
    juce::Component editor;
    editor.setBounds (1200, 300, 700, 300);

    // The editor on the large screen; a box not yet placed lies at the origin, on the small one.
    const Screens two ({ screen ({ 0, 0, 800, 600 }, true), screen ({ 800, 0, 2560, 1440 }, false) });
    auto box = makeBox (look, editor);
    ASSERT_NE (box, nullptr);
    // Wider than 70 % of the small screen (and the look's widening by a sixteenth of the
    // editor) allow: measured against the large one.
    EXPECT_GT (box->getWidth(), 560 + 700 / 16) << box->getBounds().toString();
    EXPECT_TRUE (juce::Rectangle<int> (800, 0, 2560, 1440).contains (box->getBounds())) << box->getBounds().toString();
    EXPECT_EQ (screens().displays.size(), 2) << "the desktop's list is given back as it was";
    EXPECT_EQ (screens().displays[1].totalArea, juce::Rectangle<int> (800, 0, 2560, 1440));

    // The stand-in screen is the window's own bounds only while no screen is known.
    const auto known = QM::ScopedLayoutScreen::screenFor (&editor);
    ASSERT_TRUE (known.has_value());
    EXPECT_EQ (known->totalArea, juce::Rectangle<int> (800, 0, 2560, 1440));
    EXPECT_FALSE (QM::ScopedLayoutScreen::screenFor (nullptr).has_value());
    {
        const Screens none ({});
        const auto standIn = QM::ScopedLayoutScreen::screenFor (&editor);
        ASSERT_TRUE (standIn.has_value());
        EXPECT_EQ (standIn->totalArea, editor.getScreenBounds());
    }
}
