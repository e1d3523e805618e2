/*
 * Draws and runs the lower panel's page for one selected step, together with the mute and tie
 * buttons that sit on it. The tab and its buttons take the step's index when they are built and
 * read the step through the shared EditorState, so they hold no copy of its values. Clicks and
 * resets change the step through PatternEdits::editStep and then repaint. Hover handlers write
 * marks into EditorState first and raise hintCounter second; a watcher in the tab answers by
 * refreshing the tips. Switching between the length and delay pages rebuilds the tie buttons and
 * the lower reset button, while the bars and the slider are only shown or hidden.
 */
#include "editor/tabs/ShapeSettingsTab.h"
#include "editor/shell/ThemeColours.h"
#include "editor/grid/PatternEdits.h"
#include "base/ui/FloatBounds.h"
#include "base/ui/FontManager.h"
#include "engine/ProcessorModel.h"
#include "model/EditorState.h"
#include "base/ui/PathStretch.h"

namespace
{
using namespace ThemeColours;
// The centre mark over the delay slider: a thin upright with small feet, 5 x 50.
const char* const delayMarkerData = "M 0 0 L 5 0 L 3 5 L 3 45 L 5 50 L 0 50 L 2 45 L 2 5 Z";

// Positions in this page are given in a 179 x 192 design and scaled to the real size when they are
// used.
const auto& design = Layout::settingsTab;

QM::LockedLabel makeLabel (const juce::String& text, juce::uint32 colour, bool bold = false)
{
    return QM::LockedLabel (text, 0.9f, juce::Justification::centred, juce::Colour (colour),
                            getNamedFont (bold ? "NimbusSanL-Bold.ttf" : "NimbusSanL-Regu.ttf", 15.0f));
}

// Turns the stored selection into a usable index or -1, so later code needs to test only for a
// negative value. A selection equal to numSteps already counts as none.
int selectedStepOf (const EditorState& state)
{
    const int selected = state.pattern->selectedStep;
    return juce::isPositiveAndBelow (selected, SequenceState::numSteps) ? selected : -1;
}

/** The gap between the 12-wide hit columns of the 140-wide bar area. */
float columnGap (int hits) { return (140.0f - 12.0f * (float) hits) / (float) (hits + 1); }

/** The common end of a mute or tie click: the step and the shapes page redraw. */
void afterHitButtonEdit (EditorState& state, juce::Component& button)
{
    // The counter announces the edit to whatever watches it; the repaint below covers the page,
    // including its child buttons. The parent is looked up because a button may not sit in a page.
    ++state.editCounter;
    if (auto* tab = button.getParentComponent())
        tab->repaint();
}
}

//==============================================================================
HitButton::HitButton (EditorState& state, int indexToUse, const juce::String& kind, const char* helpText, bool EditorState::* mark)
    : editorState (state), stepIndex (selectedStepOf (state)), index (indexToUse), hoverMark (mark)
{
    // Names count from 1 while the index counts from 0: index 0 gives "MuteButton 1".
    setName (kind + " " + juce::String (index + 1));
    setHelpText (helpText);
}

void HitButton::mouseEnter (const juce::MouseEvent&)
{
    // The member pointer picks the mark, muteHovered or tieHovered, so one handler serves both
    // kinds of button. The mark is set before the counter moves because the counter's watcher
    // reads the mark to fill the tips.
    editorState.*hoverMark = true;
    ++editorState.hintCounter;
}

void HitButton::mouseExit (const juce::MouseEvent&)
{
    editorState.*hoverMark = false;
    ++editorState.hintCounter;
}

//==============================================================================
MuteButton::MuteButton (EditorState& state, int hit)
    : HitButton (state, hit, "MuteButton", "MUTE: click to silence this hit or to let it sound again.", &EditorState::muteHovered)
{
}

void MuteButton::mouseDown (const juce::MouseEvent&)
{
    if (stepIndex < 0 || ! juce::isPositiveAndBelow (index, StepSettings::maxHits))
        return;
    PatternEdits::editStep (editorState, stepIndex, [this] (StepSettings& s)
    {
        // A length of 0 means muted. Any other length becomes 0, and unmuting gives 1, not the
        // earlier length: 3 goes to 0 and then to 1.
        auto& length = s.lengthVec[(size_t) index];
        length = length == 0 ? 1 : 0;
    });
    afterHitButtonEdit (editorState, *this);
}

void MuteButton::paint (juce::Graphics& g)
{
    if (stepIndex < 0 || ! juce::isPositiveAndBelow (index, StepSettings::maxHits))
        return;
    const float w = (float) getWidth(), h = (float) getHeight();
    // A sounding hit is a filled bar and a muted one an outline. The insets are fractions of the
    // height, so the width is held at 0 or more in case the button is narrower than its insets.
    setByTheme (g, editorState.theme, 0xff2c5474, 0xff8b92ae, 0xffff9e6a);
    if (editorState.pattern->steps[(size_t) stepIndex].lengthVec[(size_t) index] != 0)
        g.fillRoundedRectangle (0.05f * h, 0.35f * h, juce::jmax (0.0f, w - 0.1f * h), 0.5f * h, h / 8.0f);
    else
        g.drawRoundedRectangle (0.1f * h, 0.4f * h, juce::jmax (0.0f, w - 0.2f * h), 0.4f * h, h / 8.0f, 0.1f * h);
}

//==============================================================================
TieButton::TieButton (EditorState& state, int tie)
    : HitButton (state, tie, "TieButton", "TIE: click to join this hit to the next one (one longer note), or to part them again.",
                 &EditorState::tieHovered)
{
}

void TieButton::mouseDown (const juce::MouseEvent&)
{
    // The limit is the size of the tie list itself, not maxHits as for the mute buttons, because
    // the index here selects a tie.
    if (stepIndex < 0 || ! juce::isPositiveAndBelow (index, (int) StepSettings::TieList().size()))
        return;
    PatternEdits::editStep (editorState, stepIndex, [this] (StepSettings& s)
    {
        // A tie always joins two sounding hits.
        for (const int hit : { index, index + 1 })
            if (s.lengthVec[(size_t) hit] == 0)
                s.lengthVec[(size_t) hit] = 1;
        // The unmuting above runs in both directions, so parting two hits also leaves both
        // sounding. With lengths 1 and 0 and the tie at 0, a click gives lengths 1 and 1 and the
        // tie at 1; the next click changes only the tie.
        auto& tied = s.tieVec[(size_t) index];
        tied = tied == 0 ? 1 : 0;
    });
    afterHitButtonEdit (editorState, *this);
}

void TieButton::paint (juce::Graphics& g)
{
    if (stepIndex < 0 || ! juce::isPositiveAndBelow (index, (int) StepSettings::TieList().size()))
        return;
    const float w = (float) getWidth(), h = (float) getHeight();
    const bool tied = editorState.pattern->steps[(size_t) stepIndex].tieVec[(size_t) index] == 1;
    if (tied)
        setByTheme (g, editorState.theme, 0xff2c5474, 0xffb7c1eb, 0xffff9e6a);
    else
        setByTheme (g, editorState.theme, 0x992c5474, 0x99b7c1eb, 0xff54240d);
    // Two small feet hang below the ends of a bar and form a bracket. At a height of 10 the bar
    // covers 3.5 to 5.5 and the feet 5.5 to 7.5.
    g.fillRect (juce::Rectangle<float> (0.0f, 0.55f * h, 0.2f * h, 0.2f * h));
    g.fillRect (juce::Rectangle<float> (w - 0.2f * h, 0.55f * h, 0.2f * h, 0.2f * h));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.35f * h, w, 0.2f * h));
}

//==============================================================================
ShapeSettingsTab::ShapeSettingsTab (EditorState& state, const EditorContext& context)
    : editorState (state),
      stepIndex (selectedStepOf (state)),
      sequencerTitle (makeLabel ("SEQUENCER", 0xff73b3ea, true)),
      shapeTitle (makeLabel ("SHAPE", 0xff024176, true)),
      velocityTitle (makeLabel ("NOTE VELOCITY", 0xff2c5474)),
      sectionTitle (makeLabel ({}, 0xff2c5474)),
      minusRangeLabel (makeLabel ({}, 0xff024176)),
      plusRangeLabel (makeLabel ({}, 0xff024176)),
      velocityBars (state),
      delaySlider (state),
      gateBars (state),
      velocityReset (state, [this] { resetVelocitiesAndLengths(); }),
      bypass (state),
      internalButton (context.edition->hasSoundControls && ! context.edition->internalSourceButton.isEmpty()
                          ? std::make_unique<InternalButton> (state)
                          : nullptr),
      internalButtonArea (context.edition->internalSourceButton),
      valueTip (&state),
      tieTip (&state),
      muteTip (&state),
      leftSwitch (state, "Left", [this] { togglePage(); }),
      rightSwitch (state, "Right", [this] { togglePage(); }),
      delayMarkerPath (juce::Drawable::parseSVGPath (delayMarkerData)),
      hintWatcher (state.hintCounter, [this] (const auto&) { refreshToolTips(); }),
      themeWatcher (state.theme, [this] (const auto&) { applyTheme(); })
{
    // Members are built in the order the class declares them. The two watchers come after the
    // labels, tips and buttons their callbacks touch, and are destroyed before them; keep that
    // order when adding members.
    setName ("ShapeSettingsTab");
    applyTheme();

    // Later children lie in front of earlier ones, so the value tip must follow the velocity and
    // gate bars to be drawn over them.
    for (auto* c : std::initializer_list<juce::Component*> { &sequencerTitle, &shapeTitle, &velocityTitle, &sectionTitle,
                                                             &minusRangeLabel, &plusRangeLabel, &velocityBars, &delaySlider,
                                                             &gateBars, &velocityReset, &valueTip, &leftSwitch, &rightSwitch,
                                                             &bypass, &tieTip, &muteTip })
        addAndMakeVisible (c);
    if (internalButton != nullptr)
        addAndMakeVisible (*internalButton);

    velocityReset.setName ("VelocityReset");
    tieTip.label.setText ({});
    muteTip.label.setText ({});

    // Builds the length page, as delayPageShown starts false. Its layout pass runs before the mute
    // buttons exist, which is why the constructor lays out again at its end.
    updateDelayLengthSection();

    for (int i = 0; i < hitCount(); ++i)
    {
        muteButtons.push_back (std::make_unique<MuteButton> (state, i));
        addAndMakeVisible (*muteButtons.back());
    }
    // With true, the listener also hears the events of nested children, which a component's own
    // mouseMove does not receive.
    addMouseListener (&childHover, true);
    resized();
}

ShapeSettingsTab::~ShapeSettingsTab()
{
    // The listener is a member and dies before the Component base, so it has to be taken off the
    // list here.
    removeMouseListener (&childHover);
}

void ShapeSettingsTab::ChildHover::mouseMove (const juce::MouseEvent& e)
{
    // The listener also hears the tab's own moves, which the tab's mouseMove handles already. A
    // child's y counts from the child's top, so it is converted before it is compared with the
    // dividing line.
    if (e.eventComponent != &tab)
        tab.setVelocityAreaFrom (e.getEventRelativeTo (&tab).position.y);
}

void ShapeSettingsTab::setVelocityAreaFrom (float y)
{
    // The velocity bars sit above this line, the gate bars or the delay slider below it.
    const bool overVelocities = y <= (float) getHeight() * 110.0f / 192.0f;
    // Only a crossing of the line goes on, so moving within one half causes no repaint. At a
    // height of 384 the line lies at 220, and 220 itself still belongs to the velocities.
    if (overVelocities == editorState.velocityAreaActive)
        return;
    editorState.velocityAreaActive = overVelocities;
    repaint();
}

const StepSettings* ShapeSettingsTab::step() const
{
    // The pattern is looked up on each call, so the result follows a replaced pattern. Don't keep
    // the pointer, and expect null when no step was selected.
    return stepIndex >= 0 ? &editorState.pattern->steps[(size_t) stepIndex] : nullptr;
}

int ShapeSettingsTab::hitCount() const
{
    const auto* s = step();
    // The limit keeps a stored shape value outside the range from creating buttons for hits that
    // have no entry; without a step the count is 0.
    return s != nullptr ? juce::jlimit (0, StepSettings::maxHits, s->shapeValue) : 0;
}

std::pair<juce::String, juce::String> ShapeSettingsTab::delayRangeTexts (std::optional<double> beatsPerMinute)
{
    if (! beatsPerMinute.has_value())
        return { "-1/32", "+1/32" };
    // One number serves both ends, as the range is symmetrical. At 120 bpm a beat lasts 500 ms and
    // a 1/32 note is an eighth of it, 62.5 ms.
    const auto n = DelaySlider::formatTenths (DelaySlider::ticksToMilliseconds (StepSettings::maxDelay, *beatsPerMinute));
    return { "-" + n + " ms", "+" + n + " ms" };
}

void ShapeSettingsTab::updateDelayLengthSection()
{
    delaySlider.setEnabled (delayPageShown);
    delaySlider.setVisible (delayPageShown);
    gateBars.setEnabled (! delayPageShown);
    gateBars.setVisible (! delayPageShown);

    if (delayPageShown)
    {
        // The assignment destroys the previous page's button, which thereby leaves the tab; the
        // new one is added further down. Code that runs from this button's callback must therefore
        // not call this method.
        lowerResetButton = std::make_unique<ResetButton> (editorState, [this] { resetDelay(); });
        const auto [minus, plus] = delayRangeTexts (DelaySlider::tempoOf (editorState));
        plusRangeLabel.setText (plus);
        minusRangeLabel.setText (minus);
        sectionTitle.setText ("NOTE DELAY");
        tieButtons.clear();
    }
    else
    {
        lowerResetButton = std::make_unique<ResetButton> (editorState, [this] { resetGatesAndTies(); });
        plusRangeLabel.setText ({});
        minusRangeLabel.setText ({});
        sectionTitle.setText ("NOTE LENGTH");
        // Calling showDelayPage (false) on the length page arrives here with buttons still in the
        // list, and clearing keeps them from doubling.
        tieButtons.clear(); // empty already: the delay page empties it
        // Ties lie between neighbours: three hits give two buttons, and one hit or none gives no
        // button.
        for (int i = 0; i < hitCount() - 1; ++i)
        {
            tieButtons.push_back (std::make_unique<TieButton> (editorState, i));
            addAndMakeVisible (*tieButtons.back());
        }
    }
    lowerResetButton->setName (delayPageShown ? "DelayReset" : "GateReset");
    addAndMakeVisible (*lowerResetButton);
    // The tab's size has not changed, so nothing else would place the new buttons.
    resized();
    repaint();
}

void ShapeSettingsTab::togglePage()
{
    // With two pages both arrows can do the same. The rebuild leaves the arrows alone, so the one
    // clicked outlives its own callback.
    showDelayPage (! delayPageShown);
}

void ShapeSettingsTab::showDelayPage (bool delayPage)
{
    delayPageShown = delayPage;
    updateDelayLengthSection();
}

void ShapeSettingsTab::showStoredValues()
{
    // The slider has to be told to take over the stored delay; the mute and tie buttons read the
    // step as they paint, so a repaint is enough for them.
    delaySlider.showStoredDelay();
    repaint();
}

//==============================================================================
void ShapeSettingsTab::resetVelocitiesAndLengths()
{
    PatternEdits::editStep (editorState, stepIndex, [] (StepSettings& s)
    {
        s.applyShapeDefaults();
        // Also unmutes the hits, since 0 stands for muted. It comes after the shape defaults, so
        // the lengths end at 1 whatever those set.
        s.lengthVec.fill (1);
    });
    repaint();
}

void ShapeSettingsTab::resetGatesAndTies()
{
    PatternEdits::editStep (editorState, stepIndex, [] (StepSettings& s)
    {
        // Fills the whole arrays, including entries beyond the step's present number of hits.
        // Lengths are left alone, so muted hits stay muted.
        s.gateVec.fill (StepSettings::defaultGate);
        s.tieVec.fill (0);
    });
    repaint();
}

void ShapeSettingsTab::resetDelay()
{
    // One undo step: the reset writes the step; the slider only shows the new value.
    PatternEdits::editStep (editorState, stepIndex, [] (StepSettings& s) { s.delay = 0.0f; });
    delaySlider.showValue (0.0);
    repaint();
}

//==============================================================================
void ShapeSettingsTab::refreshToolTips()
{
    juce::String value;
    // Values in the lower half carry a percent sign, velocities are plain numbers. When no value
    // is shown the text stays empty.
    if (editorState.valueShown)
        value = juce::String (editorState.shownValue) + (editorState.velocityAreaActive ? "" : "%");
    valueTip.label.setText (value);
    tieTip.label.setText (editorState.tieHovered ? "TIE" : "");
    muteTip.label.setText (editorState.muteHovered ? "MUTE" : "");
    valueTip.repaint();
    tieTip.repaint();
    muteTip.repaint();
    // The value tip's place depends on the shown value, so it must be laid out again. A
    // shownValueX of 40 puts its left edge at 49.5 and its centre at 60, because the bars begin at
    // 20 and the tip is 21 wide.
    resized();
}

void ShapeSettingsTab::applyTheme()
{
    const int theme = editorState.theme;
    // A theme without an entry gives the default colour, which is fully transparent, so these
    // labels would not be visible.
    const auto colour = byTheme (theme, 0xff2c5474, 0xffb7c1eb, 0xffff9e6a).value_or (juce::Colour());
    for (auto* label : { &velocityTitle, &sectionTitle, &minusRangeLabel, &plusRangeLabel })
        label->setTextColour (colour);
    sequencerTitle.setTextColour (ThemeColours::inactiveTabTitle (theme, sequencerTitle.getTextColour()));
    if (theme == 2 || theme == 3)
        shapeTitle.setTextColour (juce::Colour (0xfffdff93));
    repaint();
}

//==============================================================================
bool ShapeSettingsTab::isOnHeader (juce::Point<float> p) noexcept
{
    // The edges themselves do not count. The area is narrower than the painted strip, which runs
    // from 11 to 169 and holds the bypass button at its left end.
    return p.x > 42.0f && p.x < 150.0f && p.y > 11.0f && p.y < 31.0f;
}

void ShapeSettingsTab::mouseMove (const juce::MouseEvent& e)
{
    setVelocityAreaFrom (e.position.y);
}

void ShapeSettingsTab::mouseEnter (const juce::MouseEvent&)
{
    // Entering the tab's own surface, also when coming off a child, ends the display of a value.
    // The flag changes before the counter so that the watcher sees it.
    editorState.valueShown = false;
    ++editorState.hintCounter;
}

void ShapeSettingsTab::mouseDown (const juce::MouseEvent& e)
{
    // Guards the divisions below against an empty tab.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    // Converts to design units so the header test holds at any size: in a 358 x 384 tab, a press
    // at (200, 40) becomes (100, 20) and hits the header.
    const juce::Point<float> designPoint (e.position.x * design.width / (float) getWidth(),
                                          e.position.y * design.height / (float) getHeight());
    if (isOnHeader (designPoint))
        PatternEdits::dropStepSelection (editorState); // the shapes page then shows the sequence settings
}

//==============================================================================
void ShapeSettingsTab::resized()
{
    const auto place = [] (juce::Component& c, float x, float y, float w, float h) { design.setBoundsScaled (c, x, y, w, h); };
    place (bypass, 14, 15.1f, 12, 12);
    Layout::placeTabTitles (sequencerTitle, shapeTitle);
    if (internalButton != nullptr)
        place (*internalButton, internalButtonArea.getX(), internalButtonArea.getY(), internalButtonArea.getWidth(),
               internalButtonArea.getHeight());
    place (velocityTitle, 20, 42, 92, 12);
    place (velocityBars, 20, 65, 140, 40);
    place (velocityReset, 152, 45.5f, 7, 7);
    place (leftSwitch, 7, 115, 16, 10);
    place (sectionTitle, 23, 114, 81, 12);
    place (rightSwitch, 104, 115, 16, 10);
    // The button is null until updateDelayLengthSection has made it.
    if (lowerResetButton != nullptr)
        place (*lowerResetButton, 152, 117, 7, 7);
    place (gateBars, 20, 139, 140, 40);
    place (delaySlider, 20, 150, 140, 12);
    place (minusRangeLabel, 20, 163, 30, 8);
    place (plusRangeLabel, 130, 163, 30, 8);
    // The hint is the bar's centre 7 units above its top: the tip sits centred on it,
    // just above the bar, so it never hides the value it shows.
    place (valueTip, (float) editorState.shownValueX + 20.0f - 10.5f,
           editorState.shownValueY + (editorState.velocityAreaActive ? 65.0f : 139.0f) - 7.0f, 21, 14);
    place (tieTip, 5, 134, 21, 14);
    place (muteTip, 3, 56, 19, 12);

    const int hits = hitCount();
    // The gap lies before, between and after the columns. Four hits give (140 - 48) / 5 = 18.4, so
    // the first column starts at 38.4 and the second at 68.8.
    const float c = columnGap (hits);
    // A tie runs from one column's centre to the next, 1.5 units short at both ends. With four
    // hits the centres are 44.4 and 74.8, and the first tie covers 45.9 to 73.3.
    for (size_t i = 0; i < tieButtons.size(); ++i)
        place (*tieButtons[i], 27.5f + c + (float) i * (c + 12.0f), 129, c + 9.0f, 10);

    const float W = (float) getWidth(), H = (float) getHeight();
    // Float bounds keep the buttons in line with columns that rarely start on whole pixels. The
    // top is 54 of 192 and the height 9, which ends just above the velocity bars at 65.
    for (size_t i = 0; i < muteButtons.size(); ++i)
        setFloatBounds (*muteButtons[i], { (20.0f + c + (float) i * (c + 12.0f)) / 179.0f * W, 0.28125f * H,
                                           12.0f / 179.0f * W, 9.0f / 192.0f * H });
}

void ShapeSettingsTab::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    if (W <= 0.0f || H <= 0.0f)
        return;
    const float e = W / 179.0f;
    const int theme = editorState.theme;
    const auto area = [&] (float x, float y, float w, float h) { return design.scaled ({ x, y, w, h }, W, H); };
    const auto bounds = getLocalBounds().toFloat();
    const float corner = 20.0f / 192.0f * H;

    // Border and body.
    if (setByTheme (g, theme, 0xffa3d7fb, 0xff535b77, 0xff92401a))
        g.drawRoundedRectangle (bounds.reduced (e / 2.0f), corner, 2.0f * e);
    // The body is painted over the inner part of the border stroke, leaving about one design unit
    // of it visible. Its corner radius shrinks by the same inset, so the two curves stay parallel.
    if (theme == 1 || theme == 2)
    {
        const juce::Colour top (theme == 1 ? 0xffe6eda6 : 0xff384154), bottom (theme == 1 ? 0xff99d5af : 0xff465169);
        g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, H, false));
        g.fillRoundedRectangle (bounds.reduced (e), juce::jmax (0.0f, corner - e));
    }
    else if (theme == 3)
    {
        g.setColour (juce::Colour (0xff010101));
        g.fillRoundedRectangle (bounds.reduced (e), juce::jmax (0.0f, corner - e));
    }

    // Header strip, with the highlight behind "SHAPE".
    if (setByTheme (g, theme, 0xff9dd5ae, 0xff525b78, 0xffc07b4a))
        g.fillRoundedRectangle (area (11, 11, 158, 20), 10.0f / 179.0f * W);
    if (setByTheme (g, theme, 0xff7ea88b, 0xff8b92ae, 0xff54240d, theme == 3 ? 76 : 71))
        g.fillRoundedRectangle (area (Layout::tabHeaderSplit, 11, 50, 20), 11.0f / 179.0f * W);

    // Base lines: the half under the pointer at full strength, the other dimmed.
    const bool velocityActive = editorState.velocityAreaActive;
    // The dash lengths stay at 2 on and 2 off whatever the size, while the line's thickness grows
    // with the width.
    const float dashes[] { 2.0f, 2.0f };
    const auto dashed = [&] (float x1, float x2, float y, bool dim)
    {
        // Without a colour for the theme the line is skipped; it would otherwise take the colour
        // of the previous drawing.
        if (! setByTheme (g, theme, 0xff2c5474, 0xffe7e7e7, 0xffff9e6a, dim ? 153 : 255))
            return;
        const auto a = area (x1, y, x2 - x1, 1.0f);
        g.drawDashedLine ({ a.getX(), a.getY(), a.getRight(), a.getY() }, dashes, 2, 2.0f / 179.0f * W);
    };
    // The heights follow the controls: 105 is the bottom of the velocity bars (65 + 40), 179 that
    // of the gate bars (139 + 40), and 156 the middle of the delay slider (150 + 6). Move them
    // together.
    dashed (20, 160, 105, ! velocityActive);
    if (delayPageShown)
        dashed (21, 159, 156, velocityActive);
    else
        dashed (20, 160, 179, velocityActive);

    // The centre mark over the delay slider.
    if (delayPageShown && ! delayMarkerPath.isEmpty() && ! g.getClipBounds().isEmpty())
    {
        if (setByTheme (g, theme, 0xff024176, 0xff8b92ae, 0xffff9e6a, velocityActive ? 153 : 255))
        {
            // The target is centred on the slider: 87.5 + 2.5 = 90 is the middle of 20 to 160, and
            // 131 + 25 = 156 is its centre line.
            g.fillPath (delayMarkerPath, QM::stretchOnto (delayMarkerPath, area (87.5f, 131, 5, 50)));
        }
    }
}
