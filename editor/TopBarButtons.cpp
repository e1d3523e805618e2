/*
 * Draws and runs three top-bar buttons: one clears the selected step or the whole pattern, one
 * toggles the arpeggiator parameter and one opens or closes the settings. They read the shared
 * EditorState and its model when painted or clicked, and watchers on that state update them when
 * it changes elsewhere. Clearing goes through PatternEdits, so the pattern is changed and
 * published under one writer lock; counters in EditorState are raised afterwards to announce the
 * change.
 */
#include "TopBarButtons.h"
#include "PatternEdits.h"
#include "SelectorLook.h"
#include "base/ui/PluginLnF.h"

namespace
{
    const char* const arpCaption = "ARP";
    const char* const arpHelp = "^1Arpeggiator^2 - each hit plays one of the held notes in turn instead of all of them.";
    const char* const settingsHelp = "^1Settings^2 - tempo, transposition, playing behaviour and colour theme.";

    // A circular arrow around a cross.
    const char* const clearIconPath =
        "m 4.5 0 c 7 0 9 5 9 9 c 0 5 -4 9 -9 9 c -5 0 -9 -4 -9 -9 l 2 0 c 0 4 3 7 7 7 c 4 0 7 -3 7 -7 "
        "c 0 -4 -3 -7 -7 -7 l 0 2.5 l -3.5 -3.5 l 3.5 -3.5 z "
        "m -2 7 l 1 -1 l 1 1 l 1 -1 l 1 1 l -1 1 l 1 1 l -1 1 l -1 -1 l -1 1 l -1 -1 l 1 -1 z";

    // A cog: a ring with six teeth.
    const char* const settingsIconPath =
        "m 5 0 l 7 0 l 7.5 2.2 l 9.3 3.2 l 11.4 2.3 l 12.8 3.7 l 11.9 5.8 l 12.8 7.6 l 15 8.2 l 15 10.2 "
        "l 12.8 10.8 l 11.9 12.6 l 12.8 14.7 l 11.4 16.1 l 9.3 15.2 l 7.5 16.2 l 7 18.4 l 5 18.4 l 4.5 16.2 "
        "l 2.7 15.2 l 0.6 16.1 l -0.8 14.7 l 0.1 12.6 l -0.8 10.8 l -3 10.2 l -3 8.2 l -0.8 7.6 l 0.1 5.8 "
        "l -0.8 3.7 l 0.6 2.3 l 2.7 3.2 l 4.5 2.2 z "
        "m 1 6.2 c -1.7 0 -3 1.3 -3 3 c 0 1.7 1.3 3 3 3 c 1.7 0 3 -1.3 3 -3 c 0 -1.7 -1.3 -3 -3 -3 z";

    constexpr juce::uint32 litColour = 0xfffdff93;

    // Themes 1 and 3 have their own lit fill. Any other theme gets the same fill as an unlit
    // button, so there the outline and the caption or icon alone show the lit state.
    juce::Colour litBody (const juce::Component& c, int theme)
    {
        if (theme == 1) return juce::Colour (0xff2470b0);
        if (theme == 3) return juce::Colour (0xff92401a);
        return c.findColour (QM::PluginLnF::selectorFillColourId);
    }

    juce::Font captionFont() { return SelectorLook::regularFont (15.0f); }

    juce::Path iconFromText (const char* text)
    {
        // Icon data is written in the SVG path syntax.
        return juce::Drawable::parseSVGPath (text);
    }
}

//==============================================================================
ClearButton::ClearButton (EditorState& state)
    : editorState (state),
      icon (iconFromText (clearIconPath)),
      caption ({}, 1.1f, juce::Justification::centredLeft, juce::Colour (0xffeceea1), captionFont()),
      sequenceTabWatcher (state.model->sequenceTabShown, [this] (const auto&) { updateText(); })
{
    // The caption was built with an empty text; this gives it the first one, and the watcher
    // handles later changes.
    updateText();
    addAndMakeVisible (caption);
}

// The caption tells what a click would do, from the same flag that mouseDown() reads.
void ClearButton::updateText()
{
    caption.setText (editorState.model->sequenceTabShown.load() ? clearAllText : clearStepText);
    caption.repaint();
}

void ClearButton::mouseDown (const juce::MouseEvent&)
{
    auto& model = *editorState.model;
    // Read once before the edit: clearing a single step sets this flag to true, and the counters
    // below still need the choice made at the click.
    const bool clearAll = model.sequenceTabShown.load();
    bool clearedOneStep = false;

    PatternEdits::markPatternModified (editorState);
    // The whole lambda runs with the writer lock held, so the cleared steps, the bar count and the
    // selection are published as one change.
    PatternEdits::editAndPublish (editorState, [&] (SequenceState& pattern) {
        if (clearAll)
        {
            for (auto& step : pattern.steps)
            {
                // The reset comes first so that both accent updates work from the cleared step.
                step.reset();
                step.updateAccentThreshold();
                step.updateAccents();
            }
            // The index is bars - 1, so 0 leaves a single bar.
            pattern.noOfBarsIdx = 0;
        }
        else if (juce::isPositiveAndBelow (pattern.selectedStep, SequenceState::numSteps))
        {
            // The range test above rejects -1, which stands for no selected step, so this index is
            // valid.
            auto& step = pattern.steps[(size_t) pattern.selectedStep];
            step.reset();
            step.updateAccentThreshold();
            step.updateAccents();
            // The step is about to lose its selection, so the whole-sequence settings take over;
            // the watcher then changes the caption too.
            model.sequenceTabShown.exchange (true);
            clearedOneStep = true;
        }

        pattern.selectedStep = -1;
        model.currentStep.store (-1);
    });

    // The step cells keep what they show, so every clear rebuilds them.
    if (clearAll)
        ++editorState.barsCounter;
    // Without a selected step nothing was cleared and this counter stays as it is, while the two
    // below are raised on every click.
    if (clearedOneStep)
        ++editorState.stepsChangedCounter;
    ++editorState.stepsRebuildCounter;
    ++editorState.snapshotRequests;
}

void ClearButton::paint (juce::Graphics& g)
{
    // Positions are ninetieths of the width: at 90 px the icon is 9 x 9 at x = 1, and resized()
    // puts the caption at x = 13 with a width of 72.
    const float w = (float) getWidth();
    g.setColour (juce::Colour (0xffeceea1));
    SelectorLook::fillPathInto (g, icon, { w / 90.0f, 0.0f, w / 10.0f, w / 10.0f });
}

void ClearButton::resized()
{
    const float w = (float) getWidth();
    caption.setBounds (juce::Rectangle<float> (13.0f / 90.0f * w, 0.0f, 0.8f * w, (float) getHeight()).toNearestInt());
}

//==============================================================================
ARPButton::ARPButton (EditorState& state)
    : editorState (state),
      caption (arpCaption, 1.0f, juce::Justification::centred, juce::Colour (0xff024176), captionFont()),
      patternReplacedWatcher (state.patternReplacedCounter, [this] (const auto&) { repaint(); }),
      arpWatcher (*state.model->parameters.arp.get(), [this] { repaint(); }, false)
{
    setHelpText (arpHelp);
    addAndMakeVisible (caption);
}

bool ARPButton::isArpOn() const
{
    // The cast makes the call through AudioProcessorParameter, whose getValue() is public and
    // gives the normalised value from 0 to 1.
    return static_cast<const juce::AudioProcessorParameter&> (*editorState.model->parameters.arp.get()).getValue() >= 0.5f;
}

void ARPButton::updateCaptionColour()
{
    caption.setTextColour (isArpOn() ? juce::Colour (litColour) : findColour (QM::PluginLnF::selectorTextColourId));
    caption.repaint();
}

void ARPButton::mouseDown (const juce::MouseEvent&)
{
    auto& holder = editorState.model->parameters.arp;
    const bool wasOn = isArpOn();
    // Hosts group automation by gesture, so this needs its matching end below even when no value
    // is set in between.
    holder->beginChangeGesture();
    // Starting the gesture can run host or listener code. The value is flipped only if it is still
    // what it was at the click, so a change made meanwhile is not undone.
    if (isArpOn() == wasOn)
        holder.set (! wasOn);
    holder->endChangeGesture();

    PatternEdits::markPatternModified (editorState);
    updateCaptionColour();
    repaint();
}

void ARPButton::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // The button is 30 units wide, and strokes, insets and corners are multiples of the unit.
    const float u = w / 30.0f;
    const bool on = isArpOn();

    g.setColour (on ? juce::Colour (litColour) : findColour (QM::PluginLnF::selectorOutlineColourId));
    // The frame is at most 22 units high: a 30 x 40 button gets a 22 px frame, not 38. The limits
    // at 0 keep tiny buttons from giving negative sizes.
    g.drawRoundedRectangle ({ u, u, juce::jmax (0.0f, w - 2.0f * u), juce::jlimit (0.0f, 22.0f * u, h - 2.0f * u) }, 6.0f * u, u);

    g.setColour (on ? litBody (*this, editorState.theme) : findColour (QM::PluginLnF::selectorFillColourId));
    // The outline is one unit thick around its path at 1 and so ends at 1.5; the fill starts at 2,
    // which leaves half a unit between them.
    g.fillRoundedRectangle ({ 2.0f * u, 2.0f * u, juce::jmax (0.0f, w - 4.0f * u), juce::jlimit (0.0f, 20.0f * u, h - 4.0f * u) }, 5.0f * u);
}

void ARPButton::resized()
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    caption.setBounds (juce::Rectangle<float> (3.5f / 30.0f * w, 7.0f / 24.0f * h, 24.0f / 30.0f * w, 10.0f / 24.0f * h).toNearestInt());
}

void ARPButton::lookAndFeelChanged()
{
    // paint() looks its colours up each time, but the caption stores its own, so a new look needs
    // it set again.
    updateCaptionColour();
}

//==============================================================================
SettingsButton::SettingsButton (EditorState& state)
    : editorState (state),
      settingsOpenWatcher (state.settingsOpen, [this] (const auto&) { repaint(); }),
      icon (iconFromText (settingsIconPath))
{
    setHelpText (settingsHelp);
}

void SettingsButton::mouseDown (const juce::MouseEvent&)
{
    // Changing the flag is enough, since settingsOpenWatcher repaints the button.
    editorState.settingsOpen = ! editorState.settingsOpen;
}

void SettingsButton::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float u = w / 28.0f;
    const bool open = editorState.settingsOpen;

    // Takes the same margin off all four sides and stops at an empty size when the button is
    // smaller than its margins.
    auto inset = [&] (float by) {
        return juce::Rectangle<float> (by, by, juce::jmax (0.0f, w - 2.0f * by), juce::jmax (0.0f, h - 2.0f * by));
    };

    g.setColour (open ? juce::Colour (litColour) : findColour (QM::PluginLnF::selectorOutlineColourId));
    g.drawRoundedRectangle (inset (u), 6.0f * u, u);

    g.setColour (open ? litBody (*this, editorState.theme) : findColour (QM::PluginLnF::selectorFillColourId));
    g.fillRoundedRectangle (inset (2.0f * u), 5.0f * u);

    g.setColour (open ? juce::Colour (litColour) : findColour (QM::PluginLnF::selectorTextColourId));
    // In a button of 28 x 24 units this 12-unit square is centred: 8 units remain left and right,
    // 6 above and below.
    SelectorLook::fillPathInto (g, icon, { 8.0f * u, 6.0f * u, 12.0f * u, 12.0f * u });
}
