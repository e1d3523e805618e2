/*
 * Draws two top-bar buttons and handles their presses: one flips the arpeggiator parameter, the
 * other flips the shared flag for the settings page. Neither keeps an on/off state of its own;
 * painting reads it afresh from the parameter or the editor state, and watchers ask for a repaint
 * when it moves. Sizes are given in design units and scaled from the current width, 30 units for
 * the first button and 28 for the second.
 */
#include "editor/topbar/TopBarButtons.h"
#include "editor/grid/PatternEdits.h"
#include "editor/shell/SelectorLook.h"
#include "base/ui/PluginLnF.h"

namespace
{
    const char* const arpCaption = "ARP";
    const char* const arpHelp = "^1Arpeggiator^2 - each hit plays one of the held notes in turn instead of all of them.";
    const char* const settingsHelp = "^1Settings^2 - tempo, transposition, playing behaviour and colour theme.";

    // A cog with eight teeth around a round hole.
    const char* const settingsIconPath =
        "M 20.20 12.00 L 22.95 13.04 L 22.51 15.23 L 19.58 15.14 L 17.80 17.80 L 19.01 20.48 L 17.15 21.72 "
        "L 15.14 19.58 L 12.00 20.20 L 10.96 22.95 L 8.77 22.51 L 8.86 19.58 L 6.20 17.80 L 3.52 19.01 "
        "L 2.28 17.15 L 4.42 15.14 L 3.80 12.00 L 1.05 10.96 L 1.49 8.77 L 4.42 8.86 L 6.20 6.20 L 4.99 3.52 "
        "L 6.85 2.28 L 8.86 4.42 L 12.00 3.80 L 13.04 1.05 L 15.23 1.49 L 15.14 4.42 L 17.80 6.20 L 20.48 4.99 "
        "L 21.72 6.85 L 19.58 8.86 Z "
        "M 15.60 12.00 L 15.33 10.62 L 14.55 9.45 L 13.38 8.67 L 12.00 8.40 L 10.62 8.67 L 9.45 9.45 "
        "L 8.67 10.62 L 8.40 12.00 L 8.67 13.38 L 9.45 14.55 L 10.62 15.33 L 12.00 15.60 L 13.38 15.33 "
        "L 14.55 14.55 L 15.33 13.38 Z";

    constexpr juce::uint32 litColour = 0xfffdff93;

    // Themes 1 and 3 have a lit body of their own. In any other theme the body looks the same on
    // and off, so only the outline and the caption or icon show the state.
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
    // The call goes through the base class because JUCE's concrete parameter classes declare
    // getValue() private. The value is normalised to 0..1, so half and above counts as on.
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
    // Runs while the switch still has its old value; recordEdit() below follows once the new value
    // is set.
    editorState.recordPendingEdits();
    const bool wasOn = isArpOn();
    holder->beginChangeGesture();
    // Opening the gesture calls listeners at once. If one of them has already flipped the switch,
    // there is nothing left to set, and the gesture is still closed.
    if (isArpOn() == wasOn)
        holder.set (! wasOn);
    holder->endChangeGesture();

    // The switch is saved with the pattern preset, and so undo and redo bring it back.
    PatternEdits::markPatternModified (editorState);
    editorState.recordEdit();
    updateCaptionColour();
    repaint();
}

void ARPButton::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float u = w / 30.0f;
    const bool on = isArpOn();

    g.setColour (on ? juce::Colour (litColour) : findColour (QM::PluginLnF::selectorOutlineColourId));
    // The height follows the control but stops at 22 units: at 30 by 24 pixels the outline is 28
    // by 22, and at 30 by 48 it is still 22 high. The lower limit of 0 keeps a tiny control from
    // giving a negative size.
    g.drawRoundedRectangle ({ u, u, juce::jmax (0.0f, w - 2.0f * u), juce::jlimit (0.0f, 22.0f * u, h - 2.0f * u) }, 6.0f * u, u);

    g.setColour (on ? litBody (*this, editorState.theme) : findColour (QM::PluginLnF::selectorFillColourId));
    g.fillRoundedRectangle ({ 2.0f * u, 2.0f * u, juce::jmax (0.0f, w - 4.0f * u), juce::jlimit (0.0f, 20.0f * u, h - 4.0f * u) }, 5.0f * u);
}

void ARPButton::resized()
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // The caption box is laid out for 30 by 24 units, with width and height scaled separately: at
    // 60 by 48 pixels it becomes x 7, y 14, 48 wide and 20 high.
    caption.setBounds (juce::Rectangle<float> (3.5f / 30.0f * w, 7.0f / 24.0f * h, 24.0f / 30.0f * w, 10.0f / 24.0f * h).toNearestInt());
}

void ARPButton::lookAndFeelChanged()
{
    // The caption stores its colour instead of looking it up when drawn, so a new look and feel
    // has to be passed on to it here.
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
    // No repaint is needed here: settingsOpenWatcher sees the flag move, whoever flips it.
    editorState.settingsOpen = ! editorState.settingsOpen;
}

void SettingsButton::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float u = w / 28.0f;
    const bool open = editorState.settingsOpen;

    // Shrinks the control's bounds equally on all sides. At 28 by 24 pixels the outline gets 26 by
    // 22 and the body 24 by 20, which leaves the outline visible around the body.
    auto inset = [&] (float by) {
        return juce::Rectangle<float> (by, by, juce::jmax (0.0f, w - 2.0f * by), juce::jmax (0.0f, h - 2.0f * by));
    };

    g.setColour (open ? juce::Colour (litColour) : findColour (QM::PluginLnF::selectorOutlineColourId));
    g.drawRoundedRectangle (inset (u), 6.0f * u, u);

    g.setColour (open ? litBody (*this, editorState.theme) : findColour (QM::PluginLnF::selectorFillColourId));
    g.fillRoundedRectangle (inset (2.0f * u), 5.0f * u);

    g.setColour (open ? juce::Colour (litColour) : findColour (QM::PluginLnF::selectorTextColourId));
    // The 12-unit box is centred at 14, 12 in a 28 by 24 control. The cog's hole is drawn in the
    // opposite direction to its teeth; with both in the same direction, the non-zero winding rule
    // that JUCE paths start with would fill the hole.
    SelectorLook::fillPathInto (g, icon, { 8.0f * u, 6.0f * u, 12.0f * u, 12.0f * u });
}
