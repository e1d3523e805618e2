#include "editor/helpbar/KeyLimit.h"
#include "editor/shell/ScaledLayout.h"
#include "base/ui/FontManager.h"
#include "engine/ProcessorModel.h"
#include "model/EditorState.h"

namespace
{
    constexpr const char* allowedCharacters = "-abcdefgABCDEFG012345678";

    const std::array<juce::String, 128>& noteNames()
    {
        static const auto names = []
        {
            std::array<juce::String, 128> list;
            for (int note = 0; note < 128; ++note)
                list[(size_t) note] = juce::MidiMessage::getMidiNoteName (note, true, true, 3).trim().toLowerCase();
            return list;
        }();
        return names;
    }

    juce::Colour frameColour (int theme)
    {
        switch (theme)
        {
            case 1: return juce::Colour (0xff4a7597);
            case 2: return juce::Colour (0xff464e67);
            default: return juce::Colour (0xffe88758);
        }
    }

    juce::Colour fieldTextColour (int theme)
    {
        switch (theme)
        {
            case 1: return juce::Colour (0xffc8e8ff);
            case 2: return juce::Colour (0xff9ca4c2);
            default: return juce::Colour (0xffff9e6a);
        }
    }
}

KeyLimit::KeyLimit (EditorState& state)
    : editorState (state),
      model (*state.model),
      lowField (0.85f, getNamedFont ("NimbusSanL-Regu.ttf", 15.0f), [] {}, [this] { commitLow (lowField.getText()); }),
      highField (0.85f, getNamedFont ("NimbusSanL-Regu.ttf", 15.0f), [] {}, [this] { commitHigh (highField.getText()); }),
      bypassWatcher (model.keyRangeOff, [this] (const auto&) { applyEnabledState(); }),
      patternReplacedWatcher (state.patternReplacedCounter, [this] (const auto&)
      {
          showModelValue (Field::low);
          showModelValue (Field::high);
      })
{
    applyEnabledState();
    // The fields take the focus when clicked, never as the window's first focus.
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    setHelpText ("^1Key range^2: only notes from the left to the right key drive the pattern; "
                 "all others pass through. Type a note name such as ^1C3^2 and press Return.");

    for (auto* field : { &lowField, &highField })
    {
        addAndMakeVisible (*field);
        field->setInputRestrictions (3, allowedCharacters);
        field->setJustification (juce::Justification::centred);
        field->setIndents (0, 0);
        field->setBorder ({});
    }

    lowField.setKeptText (noteName (editorState.pattern->lowKey));
    highField.setKeptText (noteName (editorState.pattern->highKey));

    lowField.onFocusLost = [this] { commitLow (lowField.getText()); };
    highField.onFocusLost = [this] { commitHigh (highField.getText()); };
}

KeyLimit::~KeyLimit() = default;

int KeyLimit::parseNoteName (const juce::String& text)
{
    const auto wanted = text.trim().toLowerCase();
    const auto& names = noteNames();
    for (int note = 0; note < 128; ++note)
        if (names[(size_t) note] == wanted)
            return note;
    return 128;
}

juce::String KeyLimit::noteName (int note)
{
    return juce::MidiMessage::getMidiNoteName (juce::jlimit (0, 127, note), true, true, 3).toUpperCase();
}

void KeyLimit::commitLow (const juce::String& text)  { commit (Field::low, text); }
void KeyLimit::commitHigh (const juce::String& text) { commit (Field::high, text); }

void KeyLimit::commit (Field which, const juce::String& text)
{
    const int note = parseNoteName (text);
    if (note > 127)
    {
        showModelValue (which);
        return;
    }

    {
        auto& channel = model.channel;
        const SequenceStateChannel::ScopedWrite editing (channel.getWriterLock());
        (which == Field::low ? editorState.pattern->lowKey : editorState.pattern->highKey) = note;
        channel.publish();
    }

    fieldFor (which).setKeptText (noteName (note));
    giveAwayFocus();
}

void KeyLimit::showModelValue (Field which)
{
    const int note = which == Field::low ? editorState.pattern->lowKey : editorState.pattern->highKey;
    fieldFor (which).setKeptText (noteName (note));
    giveAwayFocus();
    resized();
}

void KeyLimit::giveAwayFocus()
{
    if (hasKeyboardFocus (true))
        juce::Component::unfocusAllComponents();
}

bool KeyLimit::isBypassed() const
{
    return model.keyRangeOff.load();
}

void KeyLimit::applyEnabledState()
{
    const bool locked = isBypassed();
    for (auto* field : { &lowField, &highField })
    {
        field->setReadOnly (locked);
        field->setCaretVisible (! locked);
        field->setSelectAllWhenFocused (! locked);
    }
}

void KeyLimit::applyTextColour()
{
    const auto colour = fieldTextColour (editorState.theme).withAlpha (isBypassed() ? 0.5f : 1.0f);
    if (colour == appliedTextColour)
        return;   // recolouring the fields repaints them, and with them this control

    appliedTextColour = colour;
    setColour (juce::TextEditor::textColourId, colour);
    for (auto* field : { &lowField, &highField })
    {
        field->setColour (juce::TextEditor::textColourId, colour);
        field->applyColourToAllText (colour, true);
    }
}

void KeyLimit::paint (juce::Graphics& g)
{
    applyTextColour();

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto e = 0.05f * h;

    g.setColour (frameColour (editorState.theme).withAlpha (isBypassed() ? 0.5f : 1.0f));
    g.drawRoundedRectangle (e, e, std::max (w - 2.0f * e, 0.0f), std::max (h - 2.0f * e, 0.0f), 0.25f * h, e);

    if (e < 0.95f * h)
        g.fillRect (juce::Rectangle<float> ((float) (int) (0.5f * w - e), e, 1.0f, 0.95f * h - e));
}

void KeyLimit::resized()
{
    Layout::keyLimitField.setBoundsScaled (lowField, 5, 4, 23, 12);
    Layout::keyLimitField.setBoundsScaled (highField, 31, 4, 23, 12);
}
