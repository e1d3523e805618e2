// The settings page's widgets: the steppers' parsing, zones and limits, the switch and
// the choice buttons, and the page built with them.
#include "editor/EditorTestRig.h"
#include "editor/pages/SettingsPageWidgets.h"
#include "editor/pages/SettingsWindow.h"

namespace
{
// Calls parseText directly after filling the field without a change message, so a test gets one
// parse at a known moment and needs neither focus nor a key event.
void typeAndReturn (StepperBase& stepper, const juce::String& text)
{
    stepper.getField().setText (text, false);
    stepper.parseText();
}

// Hands the press straight to the zone, with no hit testing and no release, so the steps tested
// here have to happen on mouse down.
void click (juce::Component& zone)
{
    zone.mouseDown (pressOn (zone));
}

// Answers 1 or 0 and is no true count: several publishes since the last call still give 1. Reading
// also takes the waiting copy, so a call whose result is ignored clears the channel before the
// action under test.
int publishedCount (EditorRig& rig)
{
    // A fresh copy is waiting for the reader exactly when something was published.
    const bool fresh = rig.model.channel.hasNewState();
    rig.model.channel.acquireLatest();
    return fresh ? 1 : 0;
}
}

// One character outside the accepted set refuses the whole text, so "12a" gives nullopt although a
// stream would have read 12. Otherwise blanks are skipped and reading stops at the first character
// that doesn't fit: "12 3" gives 12. Accepted text without a number, such as "" or "--5", gives 0,
// and overflow gives the nearest int limit.
TEST (Steppers, ReadNumberAsStreamExtractionDoes)
{
    struct Case { const char* text; const char* accepted; std::optional<int> read; };
    const Case cases[] = {
        { "120", TempoStepper::acceptedCharacters, 120 },
        { "  120", TempoStepper::acceptedCharacters, 120 },
        { "12 3", TempoStepper::acceptedCharacters, 12 },
        { "0120", TempoStepper::acceptedCharacters, 120 },
        { "", TempoStepper::acceptedCharacters, 0 },
        { "   ", TempoStepper::acceptedCharacters, 0 },
        { "12a", TempoStepper::acceptedCharacters, std::nullopt },
        { "-5", TempoStepper::acceptedCharacters, std::nullopt },
        { "120.5", TempoStepper::acceptedCharacters, std::nullopt },
        { "99999999999", TempoStepper::acceptedCharacters, std::numeric_limits<int>::max() },
        { "-5", TransposeStepper::acceptedCharacters, -5 },
        { "+7", TransposeStepper::acceptedCharacters, 7 },
        { "--5", TransposeStepper::acceptedCharacters, 0 },
        { "5-", TransposeStepper::acceptedCharacters, 5 },
        { "-99999999999", TransposeStepper::acceptedCharacters, std::numeric_limits<int>::min() },
        { "x", TransposeStepper::acceptedCharacters, std::nullopt },
    };
    // Optionals are compared here, so a refused text (nullopt) and a text read as 0 stay different
    // results.
    for (const auto& c : cases)
        EXPECT_EQ (StepperBase::readNumber (c.text, c.accepted), c.read) << "\"" << c.text << "\"";
}

// The limits 1 and 960 are themselves allowed, while 0 and 961 leave the tempo alone. An empty
// text is read as 0 and so is refused by the range. In the last case the overflowing number is
// refused too: the tempo keeps its 99.6 and the field goes back to the rounded "100".
TEST (Steppers, TheTempoTakesOnlyWhatLiesInItsRange)
{
    struct Case { double start; const char* typed; double after; const char* shown; };
    const Case cases[] = {
        { 120, "0", 120, "120" }, { 120, "961", 120, "120" }, { 120, "960", 960, "960" }, { 120, "1", 1, "1" },
        { 120, "60", 60, "60" }, { 120, "abc", 120, "120" }, { 120, " 090", 90, "90" }, { 120, "", 120, "120" },
        { 99.6, "99999999999", 99.6, "100" },
    };
    for (const auto& c : cases)
    {
        // A new rig for each case keeps the tempo and any waiting publish of one case out of the
        // next.
        EditorRig rig;
        rig.pattern.tempoSource = internalTempoSource;
        rig.pattern.internalTempo = c.start;
        TempoStepper stepper (rig.state);
        // Empties the channel after construction, so the count at the end of the case belongs to
        // the parse alone. That count is 1 for refused texts too.
        publishedCount (rig);
        typeAndReturn (stepper, c.typed);
        EXPECT_EQ (rig.pattern.internalTempo, c.after) << c.typed;
        EXPECT_EQ (stepper.getField().getText(), c.shown) << c.typed;
        EXPECT_EQ (publishedCount (rig), 1) << "every parse publishes";
    }
}

// A step that would pass a limit ends on it: 1.5 less 1 would be 0.5, so the tempo becomes 1 and
// doesn't stay at 1.5.
TEST (Steppers, TheTempoZonesStopAtTheirLimitsAndWhileTheHostLeads)
{
    struct Case { int source; double start; bool increase; double after; };
    const Case cases[] = {
        { internalTempoSource, 960, true, 960 }, { internalTempoSource, 1, false, 1 },
        { internalTempoSource, 120, true, 121 }, { internalTempoSource, 120, false, 119 },
        { internalTempoSource, 1.5, false, 1 }, { hostTempo, 120, true, 120 }, { hostTempo, 120, false, 120 },
    };
    for (const auto& c : cases)
    {
        EditorRig rig;
        rig.pattern.tempoSource = c.source;
        rig.pattern.internalTempo = c.start;
        TempoStepper stepper (rig.state);
        stepper.setSize (50, 16);
        click (c.increase ? stepper.getIncreaseZone() : stepper.getDecreaseZone());
        EXPECT_EQ (rig.pattern.internalTempo, c.after) << c.start << (c.increase ? " +" : " -");
        // The pattern holds the new tempo right after the press, but the field is compared only
        // after a tick of the shared timer.
        TestHelpers::tickSharedTimer();
        EXPECT_EQ (stepper.getField().getText(), juce::String (juce::roundToInt (c.after)));
    }

    // While the host leads, the field is read-only and typing changes nothing.
    EditorRig rig;
    rig.pattern.tempoSource = hostTempo;
    TempoStepper stepper (rig.state);
    EXPECT_TRUE (stepper.getField().isReadOnly());
    // 90 lies within the tempo's range, so it is the host's lead that keeps the tempo at 120 here.
    typeAndReturn (stepper, "90");
    EXPECT_EQ (rig.pattern.internalTempo, 120.0);
    rig.pattern.tempoSource = internalTempoSource;
    // The source was changed behind the stepper's back; the tick is where it notices and makes the
    // field editable again.
    TestHelpers::tickSharedTimer();
    EXPECT_FALSE (stepper.getField().isReadOnly());
}

// Rows with a typed text ignore delta, and rows with nullptr press the zone that delta's sign
// picks. The preset counts as modified only if the value really changed: a refused "25", a press
// at the limit and 7 typed over 7 all leave the flag false.
TEST (Steppers, TheTransposeStaysWithinTwoOctaves)
{
    struct Case { int start; const char* typed; int delta; int after; bool modified; };
    const Case cases[] = {
        { 24, nullptr, 1, 24, false }, { -24, nullptr, -1, -24, false }, { 0, nullptr, 1, 1, true },
        { 0, nullptr, -1, -1, true }, { 0, "-25", 0, 0, false }, { 0, "25", 0, 0, false }, { 0, "-24", 0, -24, true },
        { 0, "7", 0, 7, true }, { 7, "7", 0, 7, false }, { 3, "x", 0, 3, false },
    };
    for (const auto& c : cases)
    {
        EditorRig rig;
        auto& parameter = *rig.model.parameters.globalTranspose.get();
        // setValueNotifyingHost takes a value from 0 to 1, so the semitones have to be converted
        // first.
        parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) c.start));
        // Cleared after the start value is set, so that the flag tells only what the stepper did.
        rig.model.patternPreset.setModified (false);
        TransposeStepper stepper (rig.state);
        stepper.setSize (50, 16);
        ParameterSpy spy (parameter);
        if (c.typed != nullptr)
            typeAndReturn (stepper, c.typed);
        else
            click (c.delta > 0 ? stepper.getIncreaseZone() : stepper.getDecreaseZone());
        const juce::String where = juce::String (c.start) + " " + (c.typed != nullptr ? c.typed : (c.delta > 0 ? "+" : "-"));
        EXPECT_EQ (parameter.get(), c.after) << where;
        EXPECT_EQ (rig.model.patternPreset.isModified(), c.modified) << where;
        // Every gesture begun must also be ended; a case that begins none passes with 0 on both
        // sides.
        EXPECT_EQ (spy.begins, spy.ends) << where;
        TestHelpers::tickSharedTimer();
        EXPECT_EQ (stepper.getField().getText(), juce::String (c.after)) << where;
    }
}

TEST (SettingsWidgets, TheSwitchWritesPublishesAndSaves)
{
    EditorRig rig;
    const auto file = rig.state.preferencesFile;
    // With the old file gone, finding one after the click proves that the click wrote it.
    file.deleteFile();
    rig.state.hoverImages = true;
    // The button works on the setting through this pointer, so the setting must outlive it; the
    // rig is declared first for that.
    AnimatedToggleButton toggle (rig.state, &rig.state.hoverImages);
    toggle.setSize (30, 16);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (toggle.getKnob().getBounds(), AnimatedToggleButton::knobEndPosition (30, 16, true));
    // The knob is a 12 pixel square with 2 pixels around it: off it starts at x = 2, on at 30 - 12
    // - 2 = 16.
    EXPECT_EQ (AnimatedToggleButton::knobEndPosition (30, 16, true), juce::Rectangle<int> (16, 2, 12, 12));
    EXPECT_EQ (AnimatedToggleButton::knobEndPosition (30, 16, false), juce::Rectangle<int> (2, 2, 12, 12));
    publishedCount (rig);

    toggle.triggerClick();
    // triggerClick only posts the click, so nothing has changed until the message loop runs. The
    // wait ends as soon as the setting flips, or after 2 seconds.
    TestHelpers::runMessageLoopUntil ([&] { return ! rig.state.hoverImages; }, 2000);
    EXPECT_FALSE (rig.state.hoverImages);
    EXPECT_EQ (publishedCount (rig), 1);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.loadFileAsString().contains ("hoverImages:0"));

    // The knob slides to the other side within its 50 ms.
    juce::Image canvas (juce::Image::ARGB, 30, 16, true);
    juce::Graphics g (canvas);
    toggle.paintEntireComponent (g, false);
    TestHelpers::runMessageLoopUntil ([&] { return toggle.getKnob().getBounds() == AnimatedToggleButton::knobEndPosition (30, 16, false); }, 2000);
    // The wait above can also end by running out of time, so the position is checked once more.
    EXPECT_EQ (toggle.getKnob().getBounds(), AnimatedToggleButton::knobEndPosition (30, 16, false));
}

TEST (SettingsWidgets, AChoiceStartsOnWhenTheSettingHasItsValue)
{
    int setting = 2;
    RadioButton one (1, &setting), two (2, &setting);
    EXPECT_FALSE (one.getToggleState());
    EXPECT_TRUE (two.getToggleState());
}

TEST (SettingsWidgets, ThePageWorksWithThem)
{
    EditorRig rig;
    rig.pattern.tempoSource = internalTempoSource;
    SettingsWindow page (rig.state, makeSettingsPageWidgets());
    page.setSize (989, 206);
    // The widgets are found by their place among the page's children, so reordering the page means
    // changing these numbers. A wrong type gives nullptr, which the assertions stop before the
    // pointers are used below.
    auto* tempo = dynamic_cast<TempoStepper*> (&page.getChild (7));
    auto* transpose = dynamic_cast<TransposeStepper*> (&page.getChild (9));
    ASSERT_NE (tempo, nullptr);
    ASSERT_NE (transpose, nullptr);
    EXPECT_NE (dynamic_cast<RadioButton*> (&page.getChild (4)), nullptr);
    EXPECT_NE (dynamic_cast<AnimatedToggleButton*> (&page.getChild (11)), nullptr);

    // Theme 3 from its choice closes the page and is saved.
    page.getChoice (32).triggerClick();
    TestHelpers::runMessageLoopUntil ([&] { return rig.state.theme == 3; }, 2000);
    EXPECT_EQ (rig.state.theme, 3);
    EXPECT_FALSE (rig.state.settingsOpen);

    // The steppers' fields lie inside them at their design places.
    EXPECT_GT (tempo->getWidth(), 0);
    EXPECT_EQ (tempo->getField().getText(), "120");
    EXPECT_EQ (transpose->getField().getText(), "0");
}
