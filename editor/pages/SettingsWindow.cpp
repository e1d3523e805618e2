/*
 * Builds and runs the settings page from 32 numbered children; the number links the enum, the
 * layout table, the label texts and the switch that creates each child. The constructor makes the
 * children with the given makers, adds them, groups the round choices, adapts the page for
 * standalone use and only then attaches actions and colours. Switches and steppers write their own
 * settings, while the page writes those of the round choices. Layout and painting share one
 * design, 989 units wide. A theme choice or a press beside the panel closes the page by clearing
 * settingsOpen.
 */
#include "editor/pages/SettingsWindow.h"
#include "editor/grid/PatternEdits.h"
#include "editor/shell/SelectorLook.h"
#include "editor/shell/EditorParts.h"
#include "editor/shell/SarvoVarnelEditor.h"
#include "editor/shell/ScaledLayout.h"
#include "base/ui/AsyncCalls.h"
#include "base/ui/FontManager.h"
#include "base/ui/PluginLnF.h"

namespace
{
    // Numbering starts at 1. The layout table and the children array are indexed by n - 1, the
    // label texts by n. A new child therefore needs its number here, a row in both tables at the
    // matching place, an entry in the constructor's add calls and a larger numChildren.
    enum Child
    {
        tempoHeading = 1, tempoSourceCaption, hostTempoText, hostTempoChoice, internalTempoText, internalTempoChoice,
        tempoStepper, transposeCaption, transposeStepper, helpCaption, helpSwitch, followTransportCaption,
        followTransportSwitch, playingHeading, blendCaption, blendSwitch, hoverCaption, hoverSwitch,
        followPlayingCaption, followPlayingSwitch, sustainCaption, sustainText1, sustainText2, sustainChoice1,
        sustainChoice2, themeHeading, theme1Text, theme1Choice, theme2Text, theme2Choice, theme3Text, theme3Choice
    };

    // Child n has row n - 1, as x, y, width and height in design units: tempoStepper is 7, so row
    // 6 puts it at 272, 51. Rows follow the numbers and not the screen, so the help caption (10,
    // at y 166) comes before the transport caption (12, at y 139) that stands above it.
    const juce::Rectangle<float> layout[SettingsWindow::numChildren] = {
        { 65, 26, 158, 16 }, { 65, 51, 116, 16 }, { 167, 72, 60, 16 }, { 238, 72, 18, 18 },
        { 167, 51, 60, 16 }, { 238, 51, 18, 18 }, { 272, 51, 56, 16 }, { 65, 108, 116, 16 },
        { 272, 108, 56, 16 }, { 65, 166, 207, 16 }, { 298, 166, 30, 16 }, { 65, 139, 207, 16 },
        { 298, 139, 30, 16 }, { 369, 26, 158, 16 }, { 369, 54, 190, 16 }, { 596, 54, 30, 16 },
        { 369, 80, 190, 16 }, { 596, 80, 30, 16 }, { 369, 108, 190, 16 }, { 596, 108, 30, 16 },
        { 369, 136, 85, 16 }, { 457, 136, 149, 16 }, { 457, 162, 149, 16 }, { 610, 136, 18, 18 },
        { 610, 161, 18, 18 }, { 667, 26, 158, 16 }, { 667, 51, 90, 16 }, { 904, 51, 18, 18 },
        { 667, 79, 92, 16 }, { 904, 79, 18, 18 }, { 667, 107, 130, 16 }, { 904, 107, 18, 18 }
    };

    // Indexed by the child number itself, which leaves slot 0 unused. Null stands for children
    // that have their own case in buildChildren; a number without a case becomes a label and needs
    // its text here.
    const char* const labelTexts[SettingsWindow::numChildren + 1] = {
        nullptr,
        "TEMPO AND HELP", "Tempo source", "Host", nullptr, "Internal", nullptr, nullptr,
        "Global transpose", nullptr, "Context help", nullptr, "Follow the host transport", nullptr,
        "PLAYING", "Blend input velocity", nullptr, "Note-value hover images", nullptr,
        "Selection follows the playing step", nullptr, "Sustain pedal", "Bypasses the sequencer",
        "Switches the key limits off", nullptr, nullptr,
        "THEME", "Blue", nullptr, "Slate", nullptr, "Amber", nullptr
    };

    bool isHeading (int n) { return n == tempoHeading || n == playingHeading || n == themeHeading; }

    // The colours for theme 1 and for numbers other than 2 and 3. Labels are built with them, and
    // applyThemeColours replaces them where the theme asks for others.
    constexpr juce::uint32 headingColour = 0xffc7e8ff;
    constexpr juce::uint32 textColour = 0xffaad0ea;

    void placeScaled (juce::Component& child, juce::Rectangle<float> r)
    {
        Layout::middlePage.setBoundsScaled (child, r.getX(), r.getY(), r.getWidth(), r.getHeight());
    }

    //==========================================================================
    /** A round choice: a ring, with a dot while on. */
    class StandInChoice : public juce::Button
    {
    public:
        // The target is only read, to find the first state; the page's onClick does the writing.
        StandInChoice (int value, const int* target) : juce::Button ("RadioButton")
        {
            setClickingTogglesState (true);
            setToggleState (target != nullptr && *target == value, juce::dontSendNotification);
        }

        void paintButton (juce::Graphics& g, bool, bool) override
        {
            const float w = (float) getWidth();
            // Half strength shows a choice that clicks cannot turn on, as the host tempo is when
            // running standalone.
            const float alpha = getClickingTogglesState() ? 1.0f : 0.5f;
            g.setColour (findColour (getToggleState() ? QM::PluginLnF::radioOnColourId : QM::PluginLnF::radioOffColourId)
                             .withMultipliedAlpha (alpha));
            g.drawEllipse (0.05f * w, 0.05f * w, 0.8f * w, 0.8f * w, 0.1f * w);
            if (getToggleState())
                g.fillEllipse (0.25f * w, 0.25f * w, 0.4f * w, 0.4f * w);
        }
    };

    /** An on/off switch that writes its preference, publishes and saves the file. */
    class StandInSwitch : public juce::Button
    {
    public:
        StandInSwitch (EditorState& s, bool* targetToUse) : juce::Button ("AnimatedToggleButton"), state (s), target (targetToUse)
        {
            setClickingTogglesState (true);
            setToggleState (target != nullptr && *target, juce::dontSendNotification);
        }

        // JUCE has already flipped the toggle state when this runs, so the value written is the
        // new one. Without a target a click changes only the picture.
        void clicked() override
        {
            if (target == nullptr)
                return;
            PatternEdits::editAndPublish (state, [this] (SequenceState&) { *target = getToggleState(); });
            state.saveToFile();
        }

        void paintButton (juce::Graphics& g, bool, bool) override
        {
            // At 30 x 16 the body is 28 x 14 and the knob 12 wide, with x at 2 when off and at 29
            // - 12 - 1 = 16 when on.
            const auto area = getLocalBounds().toFloat().reduced (1.0f);
            const float r = area.getHeight() * 0.5f;
            const bool on = getToggleState();
            g.setColour (findColour (on ? QM::PluginLnF::toggleOnColourId : QM::PluginLnF::toggleOffColourId));
            g.fillRoundedRectangle (area, r);
            g.setColour (findColour (on ? QM::PluginLnF::switchOnColourId : QM::PluginLnF::switchOffColourId));
            const float knob = area.getHeight() - 2.0f;
            g.fillEllipse (on ? area.getRight() - knob - 1.0f : area.getX() + 1.0f, area.getY() + 1.0f, knob, knob);
        }

    private:
        EditorState& state;
        bool* target;
    };
}

SettingsWidgets SettingsWidgets::standIns()
{
    SettingsWidgets widgets;
    widgets.makeChoice = [] (EditorState&, int value, int* target) { return std::make_unique<StandInChoice> (value, target); };
    widgets.makeSwitch = [] (EditorState& s, bool* target) { return std::make_unique<StandInSwitch> (s, target); };
    // The steppers become placeholders without a text field, so the commit function below has
    // nothing to do.
    widgets.makeTempoStepper = [] (EditorState&) { return std::make_unique<PartPlaceholder> ("TempoStepper"); };
    widgets.makeTransposeStepper = [] (EditorState&) { return std::make_unique<PartPlaceholder> ("TransposeStepper"); };
    widgets.commitStepperText = [] (juce::Component&) {};
    return widgets;
}

//==============================================================================
SettingsWindow::SettingsWindow (EditorState& state, const SettingsWidgets& widgets)
    : editorState (state),
      commitStepperText (widgets.commitStepperText),
      closeButton (&state),
      followPlayingStepWatcher (state.pattern->selectLastPlayedStep, [this] (const auto&) { editorState.model->channel.publish(); }, true),
      standalone (state.runsStandalone)
{
    // Comes first because the calls below reach the children by number and need each slot filled.
    buildChildren (widgets);

    addControlsInOrder (*this, getChild (1), getChild (2), getChild (3), getChild (4), getChild (5), getChild (6),
                        getChild (7), getChild (8), getChild (9), getChild (10), getChild (11), getChild (12), getChild (13));
    addControlsInOrder (*this, getChild (14), getChild (15), getChild (16), getChild (17), getChild (18), getChild (19),
                        getChild (20), getChild (21), getChild (22), getChild (23), getChild (24), getChild (25));
    addControlsInOrder (*this, getChild (26), getChild (27), getChild (28), getChild (29), getChild (30),
                        getChild (31), getChild (32), closeButton);

    // Each set of choices has its own group number, because all of them share this page as parent
    // and JUCE turns off the siblings of the same group. Grouping is done before attachActions, so
    // that a button it turns off has no action to run yet.
    for (int n : { theme1Choice, theme2Choice, theme3Choice })
        getChoice (n).setRadioGroupId (1001);
    for (int n : { hostTempoChoice, internalTempoChoice })
        getChoice (n).setRadioGroupId (1002);
    for (int n : { sustainChoice1, sustainChoice2 })
        getChoice (n).setRadioGroupId (1003);

    if (standalone)
    {
        // The host choice stays visible but can no longer be turned on, while the transport row is
        // hidden altogether. The resized method closes the gap this leaves.
        getChoice (hostTempoChoice).setClickingTogglesState (false);
        getChild (followTransportCaption).setVisible (false);
        getChild (followTransportSwitch).setVisible (false);
    }

    attachActions();
    applyThemeColours();

    // The page is not yet inside the editor while its constructor runs and cannot take the focus.
    // The request is put off, is dropped if the page has gone by then, and is made only when the
    // page shows and the editor allows it.
    QM::callAsyncIfAlive (this, [this] {
        if (isShowing() && SarvoVarnelEditor::mayTakeFocusUnasked (*this))
            grabKeyboardFocus();
    });
}

SettingsWindow::~SettingsWindow()
{
    // The actions hold references to the editor state and, for the host choice, to the button
    // itself. They are removed first, so that no click raised while the members are destroyed can
    // still write a setting.
    for (int n : { hostTempoChoice, internalTempoChoice, sustainChoice1, sustainChoice2,
                   theme1Choice, theme2Choice, theme3Choice })
        getChoice (n).onClick = nullptr;
}

juce::Button& SettingsWindow::getChoice (int number) const
{
    // The maker of choices has to return a juce::Button, because groups, actions and the
    // destructor all come through here. The assertion speaks up in debug builds only.
    auto* button = dynamic_cast<juce::Button*> (&getChild (number));
    jassert (button != nullptr);
    return *button;
}

void SettingsWindow::buildChildren (const SettingsWidgets& widgets)
{
    // The controls get plain pointers into this pattern and into the editor state, so both have to
    // stay in place for as long as the page lives.
    auto& pattern = *editorState.pattern;
    auto choice = [&] (int value, int* target) -> std::unique_ptr<juce::Component> { return widgets.makeChoice (editorState, value, target); };
    auto toggle = [&] (bool* target) -> std::unique_ptr<juce::Component> { return widgets.makeSwitch (editorState, target); };

    for (int n = 1; n <= numChildren; ++n)
    {
        std::unique_ptr<juce::Component> child;
        switch (n)
        {
            case hostTempoChoice:       child = choice (hostTempo, &pattern.tempoSource); break;
            case internalTempoChoice:   child = choice (internalTempoSource, &pattern.tempoSource); break;
            case tempoStepper:          child = widgets.makeTempoStepper (editorState); break;
            case transposeStepper:      child = widgets.makeTransposeStepper (editorState); break;
            case helpSwitch:            child = toggle (&editorState.contextHelp); break;
            case followTransportSwitch: child = toggle (&pattern.followTransport); break;
            case blendSwitch:           child = toggle (&pattern.blendInputVelocity); break;
            case hoverSwitch:           child = toggle (&editorState.hoverImages); break;
            case followPlayingSwitch:   child = toggle (&pattern.selectLastPlayedStep); break;
            case sustainChoice1:        child = choice (1, &pattern.sustainPedalMode); break;
            case sustainChoice2:        child = choice (2, &pattern.sustainPedalMode); break;
            case theme1Choice:          child = choice (1, &editorState.theme); break;
            case theme2Choice:          child = choice (2, &editorState.theme); break;
            case theme3Choice:          child = choice (3, &editorState.theme); break;
            default:
                child = std::make_unique<QM::LockedLabel> (labelTexts[n], 0.7f, juce::Justification::centredLeft,
                                                           juce::Colour (isHeading (n) ? headingColour : textColour),
                                                           getNamedFont (isHeading (n) ? "NimbusSanL-Bold.ttf" : "NimbusSanL-Regu.ttf", 15.0f));
                break;
        }
        // A maker may return null. A placeholder then fills the slot, since the later loops go
        // through all the children without testing for gaps.
        if (child == nullptr)
            child = std::make_unique<PartPlaceholder> ("settings control " + juce::String (n));
        children[(size_t) n - 1] = std::move (child);
    }
}

void SettingsWindow::attachActions()
{
    auto& state = editorState;

    auto& host = getChoice (hostTempoChoice);
    host.onClick = [&state, &host] {
        // JUCE still reports a click when clicking does not toggle, so without this test a press
        // in standalone use would select the host tempo.
        if (host.getClickingTogglesState())
            PatternEdits::editAndPublish (state, [] (SequenceState& p) { p.tempoSource = hostTempo; });
    };
    getChoice (internalTempoChoice).onClick = [&state] {
        PatternEdits::editAndPublish (state, [] (SequenceState& p) { p.tempoSource = internalTempoSource; });
    };

    // The pedal choice is one of the kept preferences: it is saved as well, or the next
    // editor would read the old choice back from the file.
    getChoice (sustainChoice1).onClick = [&state] { state.chooseSustainPedalMode (1); };
    getChoice (sustainChoice2).onClick = [&state] { state.chooseSustainPedalMode (2); };

    const std::pair<int, int> themes[] = { { theme1Choice, 1 }, { theme2Choice, 2 }, { theme3Choice, 3 } };
    // The number is captured as "theme = theme" because C++17 lambdas cannot capture a structured
    // binding by its plain name.
    for (auto [number, theme] : themes)
        getChoice (number).onClick = [&state, theme = theme] {
            // The theme belongs to the editor state and not to the pattern, so it is written
            // directly and no pattern is published. Clearing settingsOpen comes last, when the
            // choice is already saved.
            state.theme = theme;
            state.saveToFile();
            state.settingsOpen = false;
        };
}

void SettingsWindow::applyThemeColours()
{
    juce::Colour heading (headingColour), text (textColour);
    if (editorState.theme == 2)
    {
        heading = juce::Colour (0xffb7c1eb);
        text = juce::Colour (0xffc6cce6);
    }
    else if (editorState.theme == 3)
    {
        heading = juce::Colour (0xffc07b4a).withAlpha (0.9f);
        text = juce::Colour (0xffff9e6a);
    }

    for (int n = 1; n <= numChildren; ++n)
    {
        // The cast picks out the captions and headings; other controls are passed over. The hidden
        // transport caption needs no colour in standalone use.
        auto* label = dynamic_cast<QM::LockedLabel*> (&getChild (n));
        if (label == nullptr || (standalone && n == followTransportCaption))
            continue;
        label->setTextColour (isHeading (n) ? heading : text);
        // An alpha of 0x80 is about half, which matches the half-strength ring of the host choice
        // beside it.
        if (standalone && n == hostTempoText)
            label->setTextColour (text.withAlpha ((juce::uint8) 0x80));
    }
}

void SettingsWindow::resized()
{
    for (int n = 1; n <= numChildren; ++n)
    {
        auto area = layout[n - 1];
        // With the transport row hidden, the help row moves up from y 166 to 136 to take its
        // place.
        if (standalone && n == helpCaption)
            area = { 65, 136, 207, 16 };
        else if (standalone && n == helpSwitch)
            area = { 298, 136, 30, 16 };
        placeScaled (getChild (n), area);
    }
    // The close button is a member outside the numbering, so its place is given here and not in
    // the table.
    placeScaled (closeButton, { 921, 18, 16, 16 });
}

void SettingsWindow::paint (juce::Graphics& g)
{
    // The width alone sets the scale for both directions, so the drawing meets the placed controls
    // as long as the page keeps the proportions of its design. At a width of 1978 the scale is 2
    // and the panel starts at x 88.
    const float s = (float) getWidth() / 989.0f;
    const int theme = editorState.theme;

    // The gradients span the panel exactly, from its top at 11 to its bottom at 11 + 184 = 195.
    if (theme == 1)
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xde0e3d65), 11.0f * s, juce::Colour (0xff0e3d65), 195.0f * s));
    else if (theme == 2)
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff434e66), 11.0f * s, juce::Colour (0xff384154), 195.0f * s));
    else if (theme == 3)
        g.setColour (juce::Colour (0xff010101));
    g.fillRoundedRectangle (44.0f * s, 11.0f * s, 900.0f * s, 184.0f * s, 10.0f * s);

    g.setColour (juce::Colour (theme == 1 ? 0x99aad0ea : (theme == 2 ? 0x66a4accc : 0x66e88758)));
    // The two dividers stand in the gaps left of the second and third columns, whose headings
    // start at 369 and 667.
    g.fillRect (348.0f * s, 26.0f * s, 1.0f * s, 154.0f * s);
    g.fillRect (646.0f * s, 26.0f * s, 1.0f * s, 154.0f * s);

    struct Swatch { float y; juce::uint32 top, bottom; };
    // One sample square per theme, at the y of that theme's row in the layout table; a row moved
    // there has to be moved here too. The gradient runs on to the panel's bottom at 195, so the
    // first square, 16 high from 51, shows only the first 16 / 144, about a ninth, of its blend.
    const Swatch swatches[] = { { 51, 0xff80bde9, 0xff43a4e1 }, { 79, 0xff4a566d, 0xff465169 }, { 107, 0xffffa764, 0xffff8863 } };
    for (const auto& swatch : swatches)
    {
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (swatch.top), swatch.y * s, juce::Colour (swatch.bottom), 195.0f * s));
        g.fillRoundedRectangle (881.0f * s, swatch.y * s, 16.0f * s, 16.0f * s, 5.0f * s);
    }
}

void SettingsWindow::commitFocusedStepper (int number)
{
    auto& stepper = getChild (number);
    // True also counts a focused child, which is needed because the text field inside the stepper
    // holds the focus and not the stepper itself.
    if (! stepper.hasKeyboardFocus (true))
        return;
    if (commitStepperText != nullptr)
        commitStepperText (stepper);
    // The focus is dropped after the commit, whether the text was accepted or not, and also when
    // the commit function does nothing.
    juce::Component::unfocusAllComponents();
}

void SettingsWindow::mouseDown (const juce::MouseEvent& e)
{
    // Typed text is committed before the test below can close the page, so a press beside the
    // panel still applies it.
    commitFocusedStepper (transposeStepper);
    commitFocusedStepper (tempoStepper);

    const int x = juce::roundToInt (e.position.x);
    const float w = (float) getWidth();
    // The panel runs from 44 to 944 of the 989 units. At that width a press at x 43 or 945 closes
    // the page, and one at 44 or 944 does not. Height plays no part, so a press above or below the
    // panel leaves the page open.
    if ((float) x < w * 44.0f / 989.0f || (float) x > w * 944.0f / 989.0f)
        editorState.settingsOpen = false;
}
