// The settings page: which clicks write the preferences file, what each writes, when the
// page closes, and the page's own publish on opening.
#include "TopBarTestRig.h"
#include "editor/pages/SettingsWindow.h"

using namespace TopBarTest;

namespace
{
    // These numbers are handed to the page's getChild, so they have to follow the page's own
    // numbering of its children; a control put in ahead of them shifts them.
    enum { hostTempoChoice = 4, internalTempo = 6, helpSwitch = 11, followTransportSwitch = 13, blendSwitch = 16,
           hoverSwitch = 18, followPlayingSwitch = 20, sustain1 = 24, sustain2 = 25, theme1 = 28, theme2 = 30, theme3 = 32 };

    // An open settings page on its own rig, ready for clicks. The rig is declared first because
    // the page is built on its state and must be destroyed before it.
    struct Page
    {
        Rig rig;
        SettingsWindow page { rig.state };

        Page()
        {
            rig.state.settingsOpen = true;
            page.setSize (989, 206);
            settle();
            // What setting up wrote or published is cleared last, so a file or a publication seen
            // afterwards comes from a click.
            rig.state.preferencesFile.deleteFile();
            rig.drainPublished();
        }

        // The number must be that of a button, as the result of the cast is dereferenced at once.
        juce::Button& button (int number) { return *dynamic_cast<juce::Button*> (&page.getChild (number)); }

        void click (int number)
        {
            // triggerClick delivers the click asynchronously, so the effects can be checked only
            // after settle().
            button (number).triggerClick();
            settle();
        }

        // A missing file reads as an empty string.
        juce::String file() const { return rig.state.preferencesFile.loadFileAsString(); }
    };
}

TEST (SettingsPage, switchesThemesAndTheSustainPedalWriteTheFileTheTempoChoicesDoNot)
{
    // A null fileLine means that no content is checked. The switch rows expect the value after one
    // flip, so contextHelp:0 stands for a switch that starts on and selectLastPlayedStep:1 for one
    // that starts off.
    struct Case { int child; bool writesFile; bool closes; const char* fileLine; };
    const Case cases[] = {
        { hostTempoChoice, false, false, nullptr },
        { internalTempo, false, false, nullptr },
        { sustain2, true, false, "sustainPedalMode:2" },   // kept in the file, so it must be saved
        { sustain1, true, false, "sustainPedalMode:1" },
        { helpSwitch, true, false, "contextHelp:0" },
        { followTransportSwitch, true, false, "followTransport:0" },
        { blendSwitch, true, false, "blendInputVelocity:0" },
        { hoverSwitch, true, false, "hoverImages:0" },
        { followPlayingSwitch, true, false, "selectLastPlayedStep:1" },
        { theme3, true, true, "theme:3" },
        { theme2, true, true, "theme:2" },                // the theme already chosen: written and closed all the same
    };

    for (const auto& c : cases)
    {
        // Each row gets its own page: the file is gone and the page open again, so neither result
        // can be left over from the row before.
        Page p;
        p.click (c.child);
        EXPECT_EQ (p.rig.state.preferencesFile.existsAsFile(), c.writesFile) << "child " << c.child;
        // The line end is part of the match, so that "theme:3" would not be satisfied by a longer
        // value such as "theme:30".
        if (c.fileLine != nullptr)
            EXPECT_TRUE (p.file().contains (juce::String (c.fileLine) + "\r\n")) << p.file();
        EXPECT_EQ (p.rig.state.settingsOpen, ! c.closes) << "child " << c.child;
    }
}

TEST (SettingsPage, choicesWriteTheirFieldsAndPublish)
{
    Page p;
    p.click (internalTempo);
    EXPECT_EQ (p.rig.pattern.tempoSource, internalTempoSource);
    const auto* published = p.rig.takePublished();
    ASSERT_NE (published, nullptr);
    EXPECT_EQ (published->tempoSource, internalTempoSource);
    // The two tempo choices exclude each other: choosing the internal tempo has to switch the host
    // button off although it was not clicked.
    EXPECT_FALSE (p.button (hostTempoChoice).getToggleState());

    p.click (hostTempoChoice);
    EXPECT_EQ (p.rig.pattern.tempoSource, (int) TempoSource::hostTempo);

    p.click (sustain2);
    published = p.rig.takePublished();
    ASSERT_NE (published, nullptr);
    EXPECT_EQ (published->sustainPedalMode, 2);

    // A new editor reads the file: the pedal choice survives closing and reopening.
    p.rig.pattern.sustainPedalMode = 1;
    // The model was just set to 1 by hand, so the 2 expected below can come only from the file
    // that the sustain2 click wrote.
    p.rig.state.loadFromFile();
    EXPECT_EQ (p.rig.pattern.sustainPedalMode, 2);

    p.click (theme1);
    EXPECT_EQ (p.rig.state.theme, 1);
    EXPECT_TRUE (p.button (theme1).getToggleState());
    EXPECT_FALSE (p.button (theme2).getToggleState());
}

TEST (SettingsPage, openingPublishesOnceAndOnlyClicksOutsideThePanelClose)
{
    // Page is not used here, because its constructor drains the very publication this test counts.
    Rig rig;
    // Drained before the window exists, so that what the rig itself published is not taken for the
    // window's.
    rig.drainPublished();
    SettingsWindow page (rig.state);
    EXPECT_NE (rig.takePublished(), nullptr) << "opening publishes once";
    EXPECT_EQ (rig.takePublished(), nullptr);

    // Twice the 989 by 206 of the other tests, so the panel's edges below are in doubled
    // coordinates.
    page.setSize (1978, 412);
    // The cases sit right on both edges: 88 and 1888 still belong to the panel, 87 and 1889, one
    // unit further out, do not.
    struct Case { float x; bool closes; };
    for (auto c : { Case { 88.0f, false }, Case { 1888.0f, false }, Case { 1000.0f, false },
                    Case { 87.0f, true }, Case { 1889.0f, true }, Case { 2.0f, true } })
    {
        // Opened again for each case, as a closing click leaves it false for the next.
        rig.state.settingsOpen = true;
        page.mouseDown (mouseAt (page, { c.x, 400.0f }));
        EXPECT_EQ (rig.state.settingsOpen, ! c.closes) << "x " << c.x;
    }

    page.getCloseButton().mouseDown (mouseAt (page.getCloseButton(), { 1.0f, 1.0f }));
    EXPECT_FALSE (rig.state.settingsOpen);
}

TEST (SettingsPage, controlsStartFromTheModelAndSitAtTheirScaledPlaces)
{
    Rig rig;
    // The model is changed before the window is built and nothing is clicked, so the button states
    // below show what the constructor took from it.
    rig.state.theme = 3;
    rig.pattern.sustainPedalMode = 2;
    rig.state.hoverImages = false;
    SettingsWindow page (rig.state);
    page.setSize (989, 206);

    auto on = [&] (int n) { return dynamic_cast<juce::Button&> (page.getChild (n)).getToggleState(); };
    EXPECT_TRUE (on (theme3));
    EXPECT_FALSE (on (theme2));
    EXPECT_TRUE (on (sustain2));
    EXPECT_FALSE (on (hoverSwitch));
    // The help switch was not set above: on is its starting state.
    EXPECT_TRUE (on (helpSwitch));

    EXPECT_EQ (page.getChild (theme3).getBoundsInParent(), juce::Rectangle<int> (904, 107, 18, 18));
    EXPECT_EQ (page.getChild (7).getBoundsInParent(), juce::Rectangle<int> (272, 51, 56, 16));
    EXPECT_EQ (page.getCloseButton().getBoundsInParent(), juce::Rectangle<int> (921, 18, 16, 16));

    // Doubling the page doubles each number of the theme3 rectangle: 904, 107, 18, 18 becomes
    // 1808, 214, 36, 36.
    page.setSize (1978, 412);
    EXPECT_EQ (page.getChild (theme3).getBoundsInParent(), juce::Rectangle<int> (1808, 214, 36, 36));
}

TEST (SettingsPage, aClickOnThePageCommitsTheFocusedStepperFirstAlsoWhenItCloses)
{
    // Steppers with a text field, as the settings widgets bring them; the commit is recorded.
    struct Stepper : juce::Component
    {
        // The name tells the two steppers apart in the recorded commits.
        explicit Stepper (const juce::String& name) { setName (name); addAndMakeVisible (field); }
        void resized() override { field.setBounds (getLocalBounds()); }
        juce::TextEditor field;
    };
    // Declared before the page because the commit callback holds a reference to it and must not
    // outlive it.
    juce::StringArray commits;
    auto widgets = SettingsWidgets::standIns();
    widgets.makeTempoStepper = [] (EditorState&) { return std::make_unique<Stepper> ("tempo"); };
    widgets.makeTransposeStepper = [] (EditorState&) { return std::make_unique<Stepper> ("transpose"); };
    // The text is read at the moment of the commit, so the record shows what the field held when
    // the page asked for it.
    widgets.commitStepperText = [&] (juce::Component& stepper) {
        commits.add (stepper.getName() + " " + dynamic_cast<Stepper&> (stepper).field.getText());
    };

    Rig rig;
    rig.state.settingsOpen = true;
    SettingsWindow page (rig.state, widgets);
    page.setSize (989, 206);
    // A component can take the keyboard focus only while it is showing, which needs a real window
    // on the desktop.
    page.addToDesktop (0);
    page.setVisible (true);
    settle();

    auto& transpose = dynamic_cast<Stepper&> (page.getChild (9));
    // The window gets the focus when the X server says so, which on a busy machine takes a while.
    transpose.field.grabKeyboardFocus();
    // The argument true counts focus held by a child, here the text field inside the stepper. The
    // test stops if it never arrives, since the clicks below would have nothing to commit.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return transpose.hasKeyboardFocus (true); }));
    // The text is set without a change notification, so the commit recorded next is the work of
    // the click.
    transpose.field.setText ("7", false);

    page.mouseDown (mouseAt (page, { 500.0f, 100.0f }));
    EXPECT_EQ (commits, juce::StringArray ({ "transpose 7" }));
    EXPECT_FALSE (transpose.hasKeyboardFocus (true)) << "the page gives the focus away";
    EXPECT_TRUE (rig.state.settingsOpen);

    page.mouseDown (mouseAt (page, { 500.0f, 100.0f }));
    EXPECT_EQ (commits.size(), 1) << "without a focused field nothing is committed";

    auto& tempo = dynamic_cast<Stepper&> (page.getChild (7));
    tempo.field.grabKeyboardFocus();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return tempo.hasKeyboardFocus (true); }));
    tempo.field.setText ("133", false);
    // At this size the panel spans x 44 to 944, half of the 88 to 1888 tested at double size, so 2
    // lies outside while the 500 of the earlier clicks lies inside.
    page.mouseDown (mouseAt (page, { 2.0f, 100.0f }));
    EXPECT_EQ (commits[1], "tempo 133");
    EXPECT_FALSE (rig.state.settingsOpen) << "the click outside the panel still closes the page";

    page.removeFromDesktop();
}
