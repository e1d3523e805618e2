#include "editor/helpbar/KeyLimit.h"
#include "editor/helpbar/HelpDisplay.h"
#include "editor/shell/ScaledLayout.h"
#include "base/ui/FloatBounds.h"
#include "base/ui/FontManager.h"
#include "engine/ProcessorModel.h"
#include "model/EditorState.h"

namespace
{
    // Any character is taken as it is typed, so that a refusal names what was typed, not
    // what was left of it; a name is at most four characters (C#-2 to A#-1), and a little
    // more room lets a slip show whole.
    constexpr int longestTyped = 8;
    constexpr float fieldScale = 0.85f;   // the font's height in the field's
    constexpr int caretRoom = 2;          // a text editor keeps this much free at the right of its text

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
      bypassWatcher (model.keyRangeOff, [this] (const auto&) { applyEnabledState(); }),
      patternReplacedWatcher (state.patternReplacedCounter, [this] (const auto&)
      {
          showModelValue (Field::low);
          showModelValue (Field::high);
      })
{
    // The fields take the focus when clicked, never as the window's first focus.
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    setHelpText ("^1Key range^2: only notes from the left to the right key drive the pattern; "
                 "all others pass through. Type a note name such as ^1C3^2 or ^1F#2^2 and press Return.");
}

KeyLimit::~KeyLimit() = default;

QM::CustomTextEditor& KeyLimit::fieldFor (Field which)
{
    auto& slot = slotFor (which);
    if (slot != nullptr)
        return *slot;

    auto onReturn = [this, which] { commit (which, slotFor (which)->getText()); };
    auto onTextChange = [this, which] { fitFieldFont (which); };
    slot = std::make_unique<QM::CustomTextEditor> (fieldScale, fieldFont(), onTextChange, onReturn);
    auto& field = *slot;
    field.setInputRestrictions (longestTyped);
    field.setJustification (juce::Justification::centred);
    field.setIndents (0, 0);
    field.setBorder ({});
    field.setKeptText (noteName (which == Field::low ? editorState.pattern->lowKey : editorState.pattern->highKey));
    field.onFocusLost = onReturn;
    applyEnabledState (field);
    const auto colour = textColour();
    field.setColour (juce::TextEditor::textColourId, colour);
    field.applyColourToAllText (colour, true);
    addAndMakeVisible (field);
    placeField (which);
    repaint();
    return field;
}

void KeyLimit::commitOpenFields()
{
    for (const auto which : { Field::low, Field::high })
        if (auto* field = slotFor (which).get())
            commit (which, field->getText());
}

void KeyLimit::releaseFieldsLater()
{
    // Never deleted from inside its own callback (Return, focus loss): the next message does it.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<KeyLimit> (this)]
    {
        if (safe != nullptr)
            safe->releaseIdleFields();
    });
}

void KeyLimit::releaseIdleFields()
{
    for (const auto which : { Field::low, Field::high })
    {
        auto& slot = slotFor (which);
        // A field that lost the focus with a name not yet committed waits for its commit.
        if (slot != nullptr && ! slot->hasKeyboardFocus (true) && slot->getText() == slot->getKeptText())
        {
            slot.reset();
            repaint();
        }
    }
}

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
        if (onRefusal != nullptr)
            onRefusal (describeUnknownName (which, text));
        return;
    }

    if (const auto why = describeDisorder (which, note); why.isNotEmpty())
    {
        showModelValue (which);
        if (onRefusal != nullptr)
            onRefusal (why);
        return;
    }

    {
        auto& channel = model.channel;
        const SequenceStateChannel::ScopedWrite editing (channel.getWriterLock());
        (which == Field::low ? editorState.pattern->lowKey : editorState.pattern->highKey) = note;
        channel.publish();
    }

    if (auto* field = slotFor (which).get())
        field->setKeptText (noteName (note));
    giveAwayFocus (which);
    releaseFieldsLater();
    repaint();
}

juce::String KeyLimit::describeDisorder (Field which, int note) const
{
    const auto& pattern = *editorState.pattern;
    const bool low = which == Field::low;
    const int other = low ? pattern.highKey : pattern.lowKey;
    if (low ? note <= other : note >= other)
        return {};

    const auto kept = noteName (low ? pattern.lowKey : pattern.highKey);
    return "^1Key range^2: " + noteName (note) + (low ? " lies above the high key " : " lies below the low key ")
           + noteName (other) + ", so no key would play the pattern. The " + (low ? "low" : "high") + " key stays ^1"
           + kept + "^2.";
}

juce::String KeyLimit::describeUnknownName (Field which, const juce::String& text) const
{
    // Shown as typed, every character of it (the help bar's markers too); a field holds
    // no more than a few, a longer text from elsewhere is shortened visibly.
    auto typed = text.trim();
    if (typed.length() > longestTyped)
        typed = typed.substring (0, longestTyped) + "...";
    const bool low = which == Field::low;
    const auto kept = noteName (low ? editorState.pattern->lowKey : editorState.pattern->highKey);
    return "^1Key range^2: " + (typed.isEmpty() ? juce::String ("an empty field") : HelpMarkup::literal (typed)) + " names no key; keys run from "
           + noteName (0) + " to " + noteName (127) + ", such as C3 or F#2. The " + (low ? "low" : "high") + " key stays ^1"
           + kept + "^2.";
}

void KeyLimit::showModelValue (Field which)
{
    const int note = which == Field::low ? editorState.pattern->lowKey : editorState.pattern->highKey;
    if (auto* field = slotFor (which).get())
        field->setKeptText (noteName (note));
    giveAwayFocus (which);
    resized();
    releaseFieldsLater();
    repaint();
}

void KeyLimit::giveAwayFocus (Field which)
{
    // Only the field just committed lets go: a focus loss arrives after the click that
    // moved the focus, and the field clicked keeps it.
    if (auto* field = slotFor (which).get(); field != nullptr && field->hasKeyboardFocus (true))
        juce::Component::unfocusAllComponents();
}

bool KeyLimit::isBypassed() const
{
    return model.keyRangeOff.load();
}

void KeyLimit::applyEnabledState()
{
    for (auto* field : { lowField.get(), highField.get() })
        if (field != nullptr)
            applyEnabledState (*field);
}

void KeyLimit::applyEnabledState (QM::CustomTextEditor& field)
{
    const bool locked = isBypassed();
    field.setReadOnly (locked);
    field.setCaretVisible (! locked);
    field.setSelectAllWhenFocused (! locked);
}

juce::Colour KeyLimit::textColour() const
{
    return fieldTextColour (editorState.theme).withAlpha (isBypassed() ? 0.5f : 1.0f);
}

juce::Font KeyLimit::fieldFont()
{
    return getNamedFont ("NimbusSanL-Regu.ttf", 15.0f);
}

void KeyLimit::applyTextColour()
{
    const auto colour = textColour();
    if (colour == appliedTextColour)
        return;   // recolouring the fields repaints them, and with them this control

    appliedTextColour = colour;
    setColour (juce::TextEditor::textColourId, colour);
    for (auto* field : { lowField.get(), highField.get() })
    {
        if (field != nullptr)
        {
            field->setColour (juce::TextEditor::textColourId, colour);
            field->applyColourToAllText (colour, true);
        }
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

    for (const auto which : { Field::low, Field::high })
        if (slotFor (which) == nullptr)
            paintName (g, which);
}

void KeyLimit::paintName (juce::Graphics& g, Field which)
{
    // Drawn as the field draws its text: the field sits in whole pixels scaled onto its
    // fractional area, its font is scaled to its height, and a centred line leaves room
    // for the caret at the right.
    const auto area = fieldArea (which);
    const auto box = area.getSmallestIntegerContainer();
    if (area.isEmpty() || box.isEmpty())
        return;

    const float sx = area.getWidth() / (float) box.getWidth();
    const float sy = area.getHeight() / (float) box.getHeight();
    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform (sx, 0.0f, area.getX() - (float) box.getX() * sx,
                                           0.0f, sy, area.getY() - (float) box.getY() * sy));
    g.setOrigin (box.getPosition());

    const auto text = noteName (which == Field::low ? editorState.pattern->lowKey : editorState.pattern->highKey);
    const auto font = fittedFont (text, box);
    const float lineWidth = font.getStringWidthFloat (text);
    const float textWidth = (float) std::max (1, box.getWidth() - caretRoom);
    const float x = std::max (0.0f, 0.5f * (textWidth - lineWidth));
    const float lineHeight = font.getHeight();
    const float yOffset = std::max (0.0f, 0.5f * ((float) box.getHeight() - lineHeight));

    g.setColour (textColour());
    g.setFont (font);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, x, (float) juce::roundToInt (lineHeight - font.getDescent()));
    glyphs.draw (g, juce::AffineTransform::translation (0.0f, yOffset));
}

juce::Rectangle<float> KeyLimit::fieldArea (Field which) const
{
    const float x = which == Field::low ? 5.0f : 31.0f;
    return Layout::keyLimitField.scaled ({ x, 4.0f, 23.0f, 12.0f }, (float) getWidth(), (float) getHeight());
}

juce::Font KeyLimit::fittedFont (const juce::String& text, juce::Rectangle<int> box)
{
    // The field's height sets the font; the widest names (C#-2, A#-1) would run past the
    // field's width at that size, and are set smaller instead.
    const auto fitted = [box] (const juce::String& line)
    {
        auto font = fieldFont().withHeight ((float) box.getHeight() * fieldScale);
        const float room = (float) std::max (1, box.getWidth() - caretRoom);
        // Widths do not shrink quite in proportion with the height: a second look settles it.
        for (int look = 0; look < 3; ++look)
        {
            const float width = font.getStringWidthFloat (line);
            if (width <= room)
                break;
            font = font.withHeight (font.getHeight() * room / width * (look == 0 ? 1.0f : 0.99f));
        }
        return font;
    };

    // A slip typed past the longest name is set no smaller than that name, so that it stays
    // legible: the field scrolls with its caret instead.
    static const juce::String widestName = []
    {
        const auto font = fieldFont();
        juce::String widest;
        for (int note = 0; note < 128; ++note)
            if (const auto name = noteName (note); font.getStringWidthFloat (name) > font.getStringWidthFloat (widest))
                widest = name;
        return widest;
    }();
    const auto font = fitted (text);
    const auto smallest = fitted (widestName);
    return font.getHeight() < smallest.getHeight() ? smallest : font;
}

void KeyLimit::fitFieldFont (Field which)
{
    if (auto* field = slotFor (which).get())
    {
        const auto font = fittedFont (field->getText(), field->getLocalBounds());
        if (font != field->getFont())
            field->applyFontToAllText (font, true);
    }
}

void KeyLimit::placeField (Field which)
{
    if (auto* field = slotFor (which).get())
    {
        setFloatBounds (*field, fieldArea (which));
        fitFieldFont (which);   // the field sets its font from its height as it is laid out
    }
}

void KeyLimit::resized()
{
    placeField (Field::low);
    placeField (Field::high);
}

bool KeyLimit::keyPressed (const juce::KeyPress& key)
{
    // Tab (either way) ends the edit of one field and moves to the other. The framework's
    // own traversal would find no other field to go to (a field exists only while edited)
    // and leave the focus where it is. Moving the focus commits what was typed, through the
    // field's focus loss, and keeps the focus inside the control meanwhile.
    if (! key.isKeyCode (juce::KeyPress::tabKey))
        return false;

    for (const auto which : { Field::low, Field::high })
        if (auto* field = slotFor (which).get(); field != nullptr && field->hasKeyboardFocus (true))
        {
            if (isBypassed())
                juce::Component::unfocusAllComponents();   // a locked field is not opened
            else
                fieldFor (which == Field::low ? Field::high : Field::low).grabKeyboardFocus();
            return true;
        }
    return false;
}

void KeyLimit::mouseDown (const juce::MouseEvent& event)
{
    if (isBypassed())
        return;

    for (const auto which : { Field::low, Field::high })
        if (fieldArea (which).contains (event.position))
            fieldFor (which).grabKeyboardFocus();
}
