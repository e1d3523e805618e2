#include "HelpBarRig.h"
#include <limits>

namespace
{
    /** A help bar whose key range is set to the two names, with no other program's window
        in front of it, so that it shows what it is told. */
    struct KeyRangeBar
    {
        KeyRangeBar (const char* low, const char* high)
        {
            bar.setBounds (0, 0, 989, 39);
            bar.setForegroundCheck ([] { return false; });
            keys.commitLow (low);
            keys.commitHigh (high);
        }

        ProcessorRig rig;
        HelpDisplay bar { rig.state };
        KeyLimit& keys = bar.getKeyLimit();
    };
}

TEST (KeyLimit, NoteNamesParse)
{
    struct Case { const char* text; int note; };
    const Case cases[] = {
        { "c3", 60 }, { "C3", 60 }, { " c3 ", 60 }, { "C-2", 0 }, { "c-2", 0 }, { "G8", 127 },
        { "c#3", 61 }, { "A#-2", 10 }, { "B-2", 11 }, { "C-1", 12 }, { "F#8", 126 },
        { "G#8", 128 }, { "A8", 128 }, { "C9", 128 }, { "C-3", 128 }, { "H3", 128 }, { "", 128 },
        { "3", 128 }, { "C", 128 }, { "Db3", 128 }, { "c 3", 128 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (KeyLimit::parseNoteName (c.text), c.note) << c.text;

    EXPECT_EQ (KeyLimit::noteName (0), "C-2");
    EXPECT_EQ (KeyLimit::noteName (60), "C3");
    EXPECT_EQ (KeyLimit::noteName (61), "C#3");
    EXPECT_EQ (KeyLimit::noteName (127), "G8");
}

TEST (KeyLimit, CommitsWriteTheRangePublishAndShowTheName)
{
    ProcessorRig rig;
    KeyLimit keys (rig.state);
    EXPECT_EQ (keys.getLowField().getText(), "C-2");
    EXPECT_EQ (keys.getHighField().getText(), "G8");
    rig.takePublished();

    struct Case { bool low; const char* typed; int expectedKey; const char* shown; };
    const Case cases[] = {
        { true, "c3", 60, "C3" },
        { false, "e5", 88, "E5" },
        { true, "x", 60, "C3" },       // no note: the model's value comes back
        { false, "", 88, "E5" },
        { true, "g8", 60, "C3" },      // above the high key: refused, the kept name comes back
        { true, "d#1", 39, "D#1" },    // a committed sharp is accepted
        { false, "D#1", 39, "D#1" },   // low and high the same key: that key alone drives
    };
    for (const auto& c : cases)
    {
        auto& field = c.low ? keys.getLowField() : keys.getHighField();
        field.setText (c.typed, false);
        if (c.low) keys.commitLow (field.getText()); else keys.commitHigh (field.getText());
        EXPECT_EQ (c.low ? rig.pattern().lowKey : rig.pattern().highKey, c.expectedKey) << c.typed;
        EXPECT_EQ (field.getText(), c.shown) << c.typed;
        EXPECT_EQ (field.getKeptText(), c.shown) << c.typed;
    }
    ASSERT_TRUE (rig.model.channel.hasNewState());
    EXPECT_EQ (rig.model.channel.acquireLatest()->lowKey, 39);
}

// The fields take every name they show, the sharps and the four-character names (C#-2 to
// A#-1) included: each of the 128 names typed back gives its key.
TEST (KeyLimit, FieldsTakeEveryNameTheyShow)
{
    ProcessorRig rig;
    KeyLimit keys (rig.state);
    // Typed over the whole text, as a field selects it when it takes the focus.
    auto type = [] (QM::CustomTextEditor& field, const juce::String& text)
    {
        field.selectAll();
        field.insertTextAtCaret (text);
        return field.getText();
    };

    // What is typed stays as typed (a slip is refused by name when committed), up to a few
    // characters more than the longest name.
    EXPECT_EQ (type (keys.getLowField(), "c#3x"), "c#3x");
    EXPECT_EQ (type (keys.getLowField(), "C#-2x"), "C#-2x");
    EXPECT_EQ (type (keys.getLowField(), "C#-2 and more"), "C#-2 and");

    for (int note = 0; note < 128; ++note)
    {
        const auto name = KeyLimit::noteName (note);
        SCOPED_TRACE (name);
        ASSERT_EQ (type (keys.getLowField(), name), name);
        keys.commitLow (keys.getLowField().getText());
        EXPECT_EQ (rig.pattern().lowKey, note);
        keys.commitLow ("C-2");

        ASSERT_EQ (type (keys.getHighField(), name.toLowerCase()), name.toLowerCase());
        keys.commitHigh (keys.getHighField().getText());
        EXPECT_EQ (rig.pattern().highKey, note);
        keys.commitHigh ("G8");
    }

    // Typed and committed with Return, as the musician does it.
    struct Case { const char* typed; int key; const char* shown; };
    const Case cases[] = { { "c#3", 61, "C#3" }, { "C#-2", 1, "C#-2" }, { "a#-1", 22, "A#-1" } };
    for (const auto& c : cases)
    {
        // What the commits above and the field's making posted settles first, as it has
        // by the time a musician types.
        TestHelpers::runMessageLoop (20);
        auto& field = keys.getLowField();
        TestHelpers::runMessageLoop (20);
        type (field, c.typed);
        field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rig.pattern().lowKey == c.key; }, 20000)) << c.typed;
        EXPECT_EQ (keys.getLowField().getText(), c.shown) << c.typed;
    }
}

// A low key above the high key would leave no key to drive the pattern: the pair is refused,
// the field shows its kept name again and the help bar says why.
TEST (KeyLimit, ALowKeyAboveTheHighKeyIsRefusedAndTheHelpBarSaysWhy)
{
    KeyRangeBar range ("D4", "E5");
    auto& [rig, bar, keys] = range;
    ASSERT_EQ (rig.pattern().lowKey, 74);
    ASSERT_EQ (rig.pattern().highKey, 88);

    struct Case { bool low; const char* typed; const char* kept; const char* words; };
    const Case cases[] = {
        { false, "B2", "E5", "B2" },
        { true, "F5", "D4", "F5" },
        { true, "g8", "D4", "G8" },
        { false, "C#-2", "E5", "C#-2" },
    };
    for (const bool helpMode : { true, false })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.typed) + (helpMode ? ", help mode" : ", no help mode"));
            rig.state.contextHelp = helpMode;
            bar.showHelpText ({});
            auto& field = c.low ? keys.getLowField() : keys.getHighField();
            field.setText (c.typed, false);
            if (c.low) keys.commitLow (field.getText()); else keys.commitHigh (field.getText());

            EXPECT_EQ (rig.pattern().lowKey, 74);
            EXPECT_EQ (rig.pattern().highKey, 88);
            EXPECT_EQ ((c.low ? keys.getLowField() : keys.getHighField()).getText(), c.kept);
            EXPECT_EQ ((c.low ? keys.getLowField() : keys.getHighField()).getKeptText(), c.kept);

            // Told at once, and still told a few ticks on.
            for (int tick = 0; tick < 5; ++tick)
                TestHelpers::tickSharedTimer();
            const auto told = bar.getShownHelpText();
            EXPECT_TRUE (told.contains (c.words)) << told;
            EXPECT_TRUE (told.contains (c.low ? "above the high key E5" : "below the low key D4")) << told;
        }
}

// A text that names no key is refused with words, as a key out of order is: what was typed,
// and the key that stays; a name that is taken is told nothing.
TEST (KeyLimit, ANameThatIsNoKeyIsRefusedWithWords)
{
    ProcessorRig rig;
    KeyLimit keys (rig.state);
    juce::StringArray told;
    keys.onRefusal = [&] (const juce::String& why) { told.add (why); };
    keys.commitLow ("D4");
    keys.commitHigh ("B5");
    ASSERT_TRUE (told.isEmpty());

    struct Case { bool low; const char* text; const char* words; };
    const Case cases[] = {
        { true, "bb8z", "bb8z names no key" }, { false, "#", "# names no key" }, { true, "zzzz", "zzzz names no key" },
        { false, "  ", "an empty field names no key" }, { true, "H3", "H3 names no key" },
    };
    for (const auto& c : cases)
    {
        told.clear();
        if (c.low) keys.commitLow (c.text); else keys.commitHigh (c.text);
        ASSERT_EQ (told.size(), 1) << c.text;
        EXPECT_TRUE (told[0].contains (c.words)) << told[0];
        EXPECT_TRUE (told[0].contains (c.low ? "The low key stays ^1D4" : "The high key stays ^1B5")) << told[0];
        EXPECT_EQ (rig.pattern().lowKey, 74);
        EXPECT_EQ (rig.pattern().highKey, 95);
    }
}

// What is typed into a field, key by key, stays there until it is committed, and a refusal
// names it whole, the characters no key name holds included (the help bar's markers too).
TEST (KeyLimit, ATypedTextThatNamesNoKeyIsToldAsItWasTyped)
{
    KeyRangeBar range ("D4", "B5");
    auto& [rig, bar, keys] = range;

    struct Case { bool low; const char* typed; };
    const Case cases[] = { { true, "zzzz" }, { false, "G#9" }, { true, "c#3x" }, { false, "Db3" }, { true, "C^23" },
                           { false, "a>1" }, { true, "\\^1" }, { false, "H 3" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        bar.showHelpText ({});
        // What the commits before posted settles first, as it has by the time a musician types.
        TestHelpers::runMessageLoop (20);
        auto& field = c.low ? keys.getLowField() : keys.getHighField();
        TestHelpers::runMessageLoop (20);
        field.selectAll();
        for (const auto key : juce::String (c.typed))
            field.insertTextAtCaret (juce::String::charToString (key));   // as each key press does
        EXPECT_EQ (field.getText(), c.typed) << "the field holds what was typed";
        field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));   // answered on the next message

        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&shown = bar] { return shown.getShownHelpText().contains ("names no key"); }));
        const auto told = bar.getShownHelpText();
        EXPECT_TRUE (told.contains (juce::String (c.typed) + " names no key")) << told;
        EXPECT_TRUE (told.contains (c.low ? "The low key stays D4" : "The high key stays B5")) << told;
        EXPECT_EQ (rig.pattern().lowKey, 74);
        EXPECT_EQ (rig.pattern().highKey, 95);
        EXPECT_EQ ((c.low ? keys.getLowField() : keys.getHighField()).getText(), c.low ? "D4" : "B5");
    }
}

// The widest names (a loaded range such as C#-2 to F#8) are set smaller so that they stay
// inside their fields, drawn or being edited, clear of the divider between them.
TEST (KeyLimit, TheWidestNamesStayInsideTheirFields)
{
    ProcessorRig rig;
    rig.pattern().lowKey = 1;
    rig.pattern().highKey = 126;
    struct Size { int w, h; };
    const Size sizes[] = { { 112, 42 }, { 336, 126 }, { 168, 60 } };   // the editor's at twice and six times its size
    for (const int theme : { 1, 2, 3 })
        for (const auto size : sizes)
        {
            SCOPED_TRACE (juce::String (theme) + ": " + juce::String (size.w) + " x " + juce::String (size.h));
            rig.state.theme = theme;
            KeyLimit keys (rig.state);
            keys.setBounds (0, 0, size.w, size.h);
            keys.applyTextColour();
            const auto text = keys.findColour (juce::TextEditor::textColourId);

            // The columns that hold text: pixels near the text colour (the frame is darker).
            const auto image = keys.createComponentSnapshot (keys.getLocalBounds(), true, 1.0f);
            const int divider = size.w / 2;
            int lowRight = -1, highLeft = image.getWidth();
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto pixel = image.getPixelAt (x, y);
                    if (pixel.getAlpha() < 128 || TestHelpers::clearlyDiffer (pixel, text))
                        continue;
                    if (x < divider)
                        lowRight = std::max (lowRight, x);
                    else
                        highLeft = std::min (highLeft, x);
                }
            EXPECT_GT (lowRight, divider / 2) << "the low name is drawn";
            EXPECT_LT (lowRight, divider - 1) << "the low name ends before the divider";
            EXPECT_GT (highLeft, divider + 1) << "the high name starts after the divider";

            for (auto* field : { &keys.getLowField(), &keys.getHighField() })
                EXPECT_LE (field->getFont().getStringWidthFloat (field->getText()), (float) field->getWidth() - 2.0f)
                    << field->getText() << " fits its field as it is edited";
        }
}

// A slip typed past the longest name (the field takes a few characters more) is set no
// smaller than the smallest a name is set in, so it stays legible while it is edited.
TEST (KeyLimit, ASlipTypedPastTheLongestNameIsSetNoSmallerThanAName)
{
    ProcessorRig rig;
    KeyLimit keys (rig.state);
    keys.setBounds (0, 0, 112, 42);
    auto& field = keys.getLowField();
    const auto typedHeight = [&field] (const juce::String& text)
    {
        field.selectAll();
        field.insertTextAtCaret (text);
        field.onTextChange();   // as the change's message, posted by the field, does
        return field.getFont().getHeight();
    };

    float smallestName = std::numeric_limits<float>::max();
    for (int note = 0; note < 128; ++note)
        smallestName = std::min (smallestName, typedHeight (KeyLimit::noteName (note)));
    for (const auto* slip : { "zzzzzzzz", "C#-2 and", "WWWWW" })
        EXPECT_GE (typedHeight (slip), smallestName - 0.01f) << slip;
}

TEST (KeyLimit, AStateLoadShowsTheLoadedRangeSoFocusLossKeepsIt)
{
    ProcessorRig source;
    source.pattern().lowKey = 36;
    source.pattern().highKey = 72;
    juce::MemoryBlock saved;
    source.processor.getStateInformation (saved);

    ProcessorRig rig;
    KeyLimit keys (rig.state);
    keys.commitLow ("c3");
    keys.getHighField().setText ("A4", false);   // typed, not committed yet

    rig.processor.setStateInformation (saved.getData(), (int) saved.getSize());
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (keys.getLowField().getText(), "C1");
    EXPECT_EQ (keys.getHighField().getText(), "C4");

    // The focus loss that follows commits what the fields show: the loaded range.
    keys.commitLow (keys.getLowField().getText());
    keys.commitHigh (keys.getHighField().getText());
    EXPECT_EQ (rig.pattern().lowKey, 36);
    EXPECT_EQ (rig.pattern().highKey, 72);

    // Escape brings back the loaded name, not the one shown before the load.
    keys.getLowField().setText ("d2", false);
    keys.getLowField().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    TestHelpers::runMessageLoop (20);   // the editor answers Escape through a posted message
    EXPECT_EQ (keys.getLowField().getText(), "C1");
}

TEST (KeyLimit, BypassLocksAndDimsTheFieldsAndKeepsTheRange)
{
    ProcessorRig rig;
    HelpDisplay bar (rig.state);
    bar.setBounds (0, 0, 989, 39);
    auto& keys = bar.getKeyLimit();
    keys.commitLow ("c2");

    rig.model.toggleKeyRangeOff();
    TestHelpers::tickSharedTimer();
    EXPECT_TRUE (keys.getLowField().isReadOnly());
    EXPECT_FALSE (keys.getHighField().isCaretVisible());
    keys.applyTextColour();
    EXPECT_EQ (keys.getLowField().findColour (juce::TextEditor::textColourId).getAlpha(), 0x80);
    EXPECT_EQ (bar.getKeyLimitCaption().getTextColour().getAlpha(), 0x80);

    // The reset button does nothing while the range is off.
    bar.getResetButton().mouseDown (clickAt (bar.getResetButton(), 2, 2));
    EXPECT_EQ (rig.pattern().lowKey, 48);

    rig.model.toggleKeyRangeOff();
    TestHelpers::tickSharedTimer();
    EXPECT_FALSE (keys.getLowField().isReadOnly());
    keys.applyTextColour();
    EXPECT_EQ (keys.getLowField().findColour (juce::TextEditor::textColourId).getAlpha(), 0xff);
    EXPECT_EQ (rig.pattern().lowKey, 48);

    bar.getResetButton().mouseDown (clickAt (bar.getResetButton(), 2, 2));
    EXPECT_EQ (rig.pattern().lowKey, 0);
    EXPECT_EQ (rig.pattern().highKey, 127);
}
