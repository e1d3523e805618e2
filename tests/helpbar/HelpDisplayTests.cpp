#include "HelpBarRig.h"

using MarkupRun = HelpMarkup::Run;

TEST (HelpMarkup, MarkersSwitchFontAndColourAndAreNotShown)
{
    struct Case
    {
        const char* text;
        int fontBefore, colourBefore;
        std::vector<MarkupRun> runs;
        int fontAfter, colourAfter;
    };
    const Case cases[] = {
        { "plain", 0, 0, { { "plain", 0, 0 } }, 0, 0 },
        { "^1Bold^2 regular", 1, 0, { { "Bold", 0, 0 }, { " regular", 1, 0 } }, 1, 0 },
        { ">2red>1 normal", 0, 0, { { "red", 0, 1 }, { " normal", 0, 0 } }, 0, 0 },
        { "ends regular^2", 0, 0, { { "ends regular", 0, 0 } }, 1, 0 },   // carries over to the next text
        { "carried", 1, 1, { { "carried", 1, 1 } }, 1, 1 },
        { "^x>7any other digit", 1, 1, { { "any other digit", 0, 0 } }, 0, 0 },
        { "trailing^", 1, 0, { { "trailing", 1, 0 } }, 1, 0 },
        { "trailing>", 0, 1, { { "trailing", 0, 1 } }, 0, 1 },
        { "^", 0, 0, {}, 0, 0 },
        { ">", 1, 1, {}, 1, 1 },
        { "^^2", 0, 0, { { "2", 0, 0 } }, 0, 0 },
        { "a\\^2b\\>1c\\\\d\\e", 0, 0, { { "a^2b>1c\\d\\e", 0, 0 } }, 0, 0 },   // a backslash shows what follows
        { "^1x\\^", 0, 0, { { "x^", 0, 0 } }, 0, 0 },
        { "", 1, 0, {}, 1, 0 },
        { "\xc3\xbc^2\xc3\xa9", 0, 0, { { juce::CharPointer_UTF8 ("\xc3\xbc"), 0, 0 }, { juce::CharPointer_UTF8 ("\xc3\xa9"), 1, 0 } }, 1, 0 },
    };

    // Any text shows as it is once made literal.
    for (const auto* text : { "C^2", "a>1b", "\\^1", "\\", "x\\y^" })
    {
        int font = 1, colour = 0;
        const auto runs = HelpMarkup::parse (HelpMarkup::literal (text), font, colour);
        ASSERT_EQ (runs.size(), 1u) << text;
        EXPECT_EQ (runs[0].text, text);
        EXPECT_EQ (font, 1);
    }

    for (const auto& c : cases)
    {
        int font = c.fontBefore, colour = c.colourBefore;
        const auto runs = HelpMarkup::parse (juce::CharPointer_UTF8 (c.text), font, colour);
        EXPECT_EQ (runs, c.runs) << c.text;
        EXPECT_EQ (font, c.fontAfter) << c.text;
        EXPECT_EQ (colour, c.colourAfter) << c.text;
    }
}

namespace
{
    juce::Colour colourOfFirstAttribute (const HelpDisplay& bar)
    {
        return bar.getHelpLayout().getAttribute (0).colour;
    }

    void paintOnce (HelpDisplay& bar)
    {
        juce::Image image (juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true);
        juce::Graphics g (image);
        bar.paintEntireComponent (g, false);
    }
}

TEST (HelpDisplay, NormalTextFollowsTheThemeHighlightStays)
{
    ProcessorRig rig;
    rig.state.theme = 3;
    HelpDisplay bar (rig.state);
    bar.setBounds (0, 0, 989, 39);
    bar.showHelpText ("normal >2red>1");
    ASSERT_EQ (bar.getHelpLayout().getNumAttributes(), 2);
    EXPECT_EQ (colourOfFirstAttribute (bar), juce::Colour (0xffee8b4e));
    EXPECT_EQ (bar.getHelpLayout().getAttribute (1).colour, juce::Colour (0xffff6363));

    // Drawn after a switch to theme 1, the same text takes theme 1's colour.
    for (auto [theme, colour] : { std::pair { 1, 0xffa5dafful }, std::pair { 2, 0xff9ca4c2ul }, std::pair { 3, 0xffee8b4eul } })
    {
        rig.state.theme = theme;
        paintOnce (bar);
        EXPECT_EQ (colourOfFirstAttribute (bar), juce::Colour ((juce::uint32) colour)) << theme;
        EXPECT_EQ (bar.getHelpLayout().getAttribute (1).colour, juce::Colour (0xffff6363));
    }

    // A new text after theme 3 starts in the theme's normal colour too.
    rig.state.theme = 1;
    bar.showHelpText ("next");
    EXPECT_EQ (colourOfFirstAttribute (bar), juce::Colour (0xffa5daff));
}

TEST (HelpDisplay, ClickZones)
{
    struct Case
    {
        float x, y;
        int view, tempo;
        bool keyRangeOff;
        const char* what;
    };
    // Reference units (989 x 39); the bar is drawn at twice the size.
    const Case cases[] = {
        { 600, 20, 1, 1, false, "view 1" },
        { 630, 20, 2, 1, false, "view 2" },
        { 660, 20, 3, 1, false, "view 3" },
        { 612, 20, 1, 1, false, "on a border: nothing" },
        { 640, 20, 1, 1, false, "on a border: nothing" },
        { 630, 10, 1, 1, false, "on the top edge: nothing" },
        { 630, 30, 1, 1, false, "on the bottom edge: nothing" },
        { 730, 20, 1, 0, false, "tempo 1/2x" },
        { 790, 20, 1, 2, false, "tempo 2x" },
        { 760, 20, 1, 1, false, "tempo 1x" },
        { 775, 20, 1, 1, false, "tempo border" },
        { 850, 20, 1, 1, true, "key range switch" },
        { 850, 11, 1, 1, false, "above the switch" },
        { 893, 20, 1, 1, false, "right of the switch" },
        { 300, 20, 1, 1, false, "help text" },
    };

    for (const auto& c : cases)
    {
        ProcessorRig rig;
        HelpDisplay bar (rig.state);
        bar.setBounds (0, 0, 1978, 78);
        rig.takePublished();

        bar.mouseDown (clickAt (bar, c.x * 2.0f, c.y * 2.0f));
        EXPECT_EQ (rig.state.stepDisplayStyle, c.view) << c.what;
        EXPECT_EQ (rig.model.parameters.tempoMultiplier->getIndex(), c.tempo) << c.what;
        EXPECT_EQ (rig.model.keyRangeOff.load(), c.keyRangeOff) << c.what;
        EXPECT_TRUE (rig.takePublished()) << c.what << ": every click publishes";
    }
}

TEST (HelpDisplay, TempoChoicesFollowTheParameter)
{
    ProcessorRig rig;
    HelpDisplay bar (rig.state);
    bar.setBounds (0, 0, 989, 39);
    EXPECT_EQ (bar.getTempoChoiceLabel (1).getTextColour(), juce::Colour (0xff2b303c));   // theme 2 dark
    EXPECT_EQ (bar.getTempoChoiceLabel (0).getTextColour(), juce::Colour (0xff9ca4c2));

    rig.model.parameters.tempoMultiplier.set (2);   // the host moves it
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (bar.getTempoChoiceLabel (2).getTextColour(), juce::Colour (0xff2b303c));
    EXPECT_EQ (bar.getTempoChoiceLabel (1).getTextColour(), juce::Colour (0xff9ca4c2));
}

TEST (HelpDisplay, BlankWhileTheMainWindowIsHidden)
{
    ProcessorRig rig;
    HelpDisplay bar (rig.state);
    bar.setBounds (0, 0, 989, 39);
    EXPECT_TRUE (bar.getUndoButton().isVisible());

    rig.state.mainWindowShown = false;
    TestHelpers::tickSharedTimer();
    EXPECT_FALSE (bar.getUndoButton().isVisible());
    EXPECT_FALSE (bar.getKeyLimit().isVisible());

    rig.state.mainWindowShown = true;
    TestHelpers::tickSharedTimer();
    EXPECT_TRUE (bar.getKeyLimit().isVisible());
}

//==============================================================================
namespace
{
    /** A window on the X server with the help bar under a panel of controls, and the
        real pointer moved over them. */
    struct OnScreen : ProcessorRig
    {
        OnScreen()
        {
            window.setBounds (100, 100, 989, 139);
            window.addAndMakeVisible (panel);
            panel.setBounds (0, 0, 989, 100);
            panel.setHelpText ("^1Panel");
            panel.addAndMakeVisible (group);
            group.setBounds (10, 10, 200, 80);
            group.addAndMakeVisible (knob);
            knob.setBounds (10, 10, 50, 50);
            knob.setHelpText ("^1Knob^2 turns");
            panel.addAndMakeVisible (keeper);
            keeper.setBounds (300, 10, 50, 50);
            keeper.setHelpText (HelpDisplay::keepHelpText);
            window.addAndMakeVisible (bar);
            bar.setBounds (0, 100, 989, 39);
            window.addToDesktop (0);
            window.setVisible (true);
            TestHelpers::runMessageLoop (200);
        }

        ~OnScreen() { window.removeFromDesktop(); }

        /** Moves the real pointer (the X server's) to a point of the window and lets the
            help bar poll. */
        juce::String pointAt (int x, int y)
        {
            const auto p = window.localPointToGlobal (juce::Point<int> (x, y));
            std::system (("xdotool mousemove " + juce::String (p.x) + " " + juce::String (p.y)).toRawUTF8());
            TestHelpers::runMessageLoopUntil ([&] { return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse() != nullptr; }, 2000);
            TestHelpers::runMessageLoop (60);
            TestHelpers::tickSharedTimer();
            return bar.getShownHelpText();
        }

        juce::Component window, panel, group, knob, keeper;
        HelpDisplay bar { state };
    };
}

TEST (HelpDisplay, ExplainsTheControlUnderThePointer)
{
    OnScreen screen;
    EXPECT_EQ (screen.pointAt (30, 30), "Knob turns");
    EXPECT_EQ (screen.pointAt (150, 50), "Panel");          // the group has no text of its own
    EXPECT_EQ (screen.pointAt (320, 30), "Panel");          // the keep marker changes nothing
    EXPECT_EQ (screen.pointAt (30, 30), "Knob turns");
    EXPECT_EQ (screen.pointAt (320, 30), "Knob turns");
    EXPECT_EQ (screen.pointAt (20, 120), "Undo: takes the pattern one edit back (Ctrl + Z).");

    // Help mode off blanks the text; on again over the same control it stays blank.
    screen.pointAt (30, 30);
    screen.state.contextHelp = false;
    EXPECT_EQ (screen.pointAt (30, 30), "");
    screen.state.contextHelp = true;
    EXPECT_EQ (screen.pointAt (30, 30), "");
    EXPECT_EQ (screen.pointAt (150, 50), "Panel");

    // A window of another process in front: the bar ignores the pointer.
    screen.bar.setForegroundCheck ([] { return true; });
    EXPECT_EQ (screen.pointAt (30, 30), "Panel");
    screen.bar.setForegroundCheck ([] { return false; });
    EXPECT_EQ (screen.pointAt (30, 30), "Knob turns");
}

TEST (HelpDisplay, AClickOnTheBarCommitsTheKeyFieldsFirst)
{
    OnScreen screen;
    auto& keys = screen.bar.getKeyLimit();

    // The window's first focus does not land in a key field (typing goes to the steps).
    screen.window.grabKeyboardFocus();
    TestHelpers::runMessageLoop (50);
    EXPECT_FALSE (keys.hasKeyboardFocus (true));

    keys.getLowField().grabKeyboardFocus();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return keys.hasKeyboardFocus (true); }));

    keys.getLowField().setText ("e2", false);
    keys.getHighField().setText ("a6", false);
    screen.bar.mouseDown (clickAt (screen.bar, 300, 20));
    EXPECT_EQ (screen.pattern().lowKey, 52);
    EXPECT_EQ (screen.pattern().highKey, 105);
    EXPECT_FALSE (keys.hasKeyboardFocus (true));
    EXPECT_EQ (keys.getHighField().getText(), "A6");
}

// The key fields exist only while a name is edited (an idle editor holds no text editor);
// the X server's own pointer and keyboard make one, type into it and commit.
TEST (HelpDisplay, AKeyNameClickedTakesWhatIsTypedAndTheFieldGoesAfterItsCommit)
{
    OnScreen screen;
    auto& keys = screen.bar.getKeyLimit();
    const auto textEditorsInKeys = [&] { return (int) TestHelpers::findParts<juce::TextEditor> (keys).size(); };
    const auto xdotool = [] (const juce::String& arguments)
    {
        EXPECT_EQ (std::system (("xdotool " + arguments).toRawUTF8()), 0) << arguments;
    };
    const auto clickName = [&] (float across)
    {
        const auto p = keys.localPointToGlobal (juce::Point<int> (juce::roundToInt (across * (float) keys.getWidth()),
                                                                  keys.getHeight() / 2));
        xdotool ("mousemove " + juce::String (p.x) + " " + juce::String (p.y) + " click 1");
    };
    const auto focusedField = [&]() -> juce::TextEditor*
    {
        return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    };
    EXPECT_EQ (textEditorsInKeys(), 0);

    clickName (0.3f);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return focusedField() != nullptr && keys.isParentOf (focusedField()); }));
    xdotool ("type --delay 20 c3");
    xdotool ("key Return");
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return screen.pattern().lowKey == 60; }));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return textEditorsInKeys() == 0; })) << "the field goes";

    // From one field straight to the other: the first commits what was typed in it, and the
    // second keeps the focus and takes the typing.
    clickName (0.7f);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return focusedField() != nullptr && keys.isParentOf (focusedField()); }));
    xdotool ("type --delay 20 e5");
    clickName (0.3f);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return screen.pattern().highKey == 88; }));
    xdotool ("type --delay 20 d4");
    xdotool ("key Return");
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return screen.pattern().lowKey == 74; }))
        << "typed into the field clicked second";
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return textEditorsInKeys() == 0; }));
}

// Typed with the X server's own keyboard: Tab ends the edit of one key field (taking what
// was typed, as Return does) and moves to the other, either way; a name that is no key is
// refused as a note out of order is, with the help bar saying why, and each refusal's words
// take the place of the one before.
TEST (HelpDisplay, TabMovesBetweenTheKeyFieldsAndEveryRefusedNameIsExplained)
{
    OnScreen screen;
    screen.bar.setForegroundCheck ([] { return false; });
    auto& keys = screen.bar.getKeyLimit();
    const auto xdotool = [] (const juce::String& arguments)
    {
        EXPECT_EQ (std::system (("xdotool " + arguments).toRawUTF8()), 0) << arguments;
    };
    const auto focusedField = [&]() -> juce::TextEditor*
    {
        auto* field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
        return field != nullptr && keys.isParentOf (field) ? field : nullptr;
    };
    const auto fieldAt = [&] (float across)
    {
        return keys.localPointToGlobal (juce::Point<int> (juce::roundToInt (across * (float) keys.getWidth()), keys.getHeight() / 2));
    };
    const auto clickName = [&] (float across)
    {
        const auto p = fieldAt (across);
        xdotool ("mousemove " + juce::String (p.x) + " " + juce::String (p.y) + " click 1");
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return focusedField() != nullptr; }));
    };
    const auto isLowField = [&] { return focusedField() != nullptr && focusedField()->getScreenBounds().contains (fieldAt (0.3f)); };
    const auto isHighField = [&] { return focusedField() != nullptr && focusedField()->getScreenBounds().contains (fieldAt (0.7f)); };
    const auto toldAfterAWhile = [&]
    {
        TestHelpers::runMessageLoop (60);
        for (int tick = 0; tick < 5; ++tick)
            TestHelpers::tickSharedTimer();
        return screen.bar.getShownHelpText();
    };

    clickName (0.3f);
    xdotool ("type --delay 20 D4");
    xdotool ("key Tab");
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil (isHighField)) << "Tab moves to the high key's field";
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return screen.pattern().lowKey == 74; }))
        << "Tab commits the low key typed; it reads " << screen.pattern().lowKey;
    xdotool ("type --delay 20 B5");
    xdotool ("key Return");
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return screen.pattern().highKey == 95; }))
        << "the high key is typed into the high key's field; it reads " << screen.pattern().highKey;
    EXPECT_EQ (screen.pattern().lowKey, 74);

    // Shift + Tab goes back, and Tab from the high key's field goes to the low key's.
    clickName (0.7f);
    xdotool ("key shift+Tab");
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil (isLowField)) << "Shift + Tab moves to the low key's field";
    xdotool ("key Tab");
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil (isHighField));
    xdotool ("key Tab");
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil (isLowField));
    xdotool ("key Return");
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return focusedField() == nullptr; }));
    EXPECT_EQ (screen.pattern().lowKey, 74);
    EXPECT_EQ (screen.pattern().highKey, 95);

    // Typed names that are no key, a note out of order, then no key again: each is refused,
    // the field shows its key again, and the bar tells the latest refusal alone.
    struct Case { float across; const char* typed; const char* key; const char* told; const char* notTold; };
    const Case cases[] = {
        { 0.3f, "#", "D4", "# names no key", "lies above" },
        { 0.7f, "bb8", "B5", "bb8 names no key", "# names no key" },
        { 0.3f, "F6", "D4", "F6 lies above the high key B5", "names no key" },
        { 0.3f, "g-3", "D4", "g-3 names no key", "lies above" },
        { 0.7f, "", "B5", "an empty field names no key", "g-3" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("typed \"") + c.typed + "\"");
        clickName (c.across);
        xdotool (*c.typed != 0 ? "type --delay 20 '" + juce::String (c.typed) + "'" : juce::String ("key BackSpace"));
        xdotool ("key Return");
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return focusedField() == nullptr; }));
        EXPECT_EQ (screen.pattern().lowKey, 74);
        EXPECT_EQ (screen.pattern().highKey, 95);
        const auto told = toldAfterAWhile();
        EXPECT_TRUE (told.contains (c.told)) << told;
        EXPECT_TRUE (told.contains (juce::String (c.across < 0.5f ? "The low key stays " : "The high key stays ") + c.key)) << told;
        EXPECT_FALSE (told.contains (c.notTold)) << told;
        EXPECT_EQ ((c.across < 0.5f ? keys.getLowField() : keys.getHighField()).getText(), c.key);
    }
}

TEST (HelpDisplay, AnIdleBarDoesNotRepaint)
{
    struct CountingBar : HelpDisplay
    {
        using HelpDisplay::HelpDisplay;
        void paint (juce::Graphics& g) override { ++paints; HelpDisplay::paint (g); }
        int paints = 0;
    };

    ProcessorRig rig;
    CountingBar bar (rig.state);
    bar.setBounds (200, 200, 989, 39);
    bar.addToDesktop (0);
    bar.setVisible (true);
    std::system ("xdotool mousemove 250 220");   // over the undo button
    TestHelpers::runMessageLoop (300);

    for (bool help : { true, false })
    {
        rig.state.contextHelp = help;
        TestHelpers::runMessageLoop (200);   // the change shows (or blanks) once
        bar.paints = 0;
        TestHelpers::runMessageLoop (500);   // fifty ticks with nothing new
        EXPECT_EQ (bar.paints, 0) << "help " << help;
    }
    bar.removeFromDesktop();
}
