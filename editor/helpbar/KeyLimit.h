#pragma once
#include "base/events/ValueWatcher.h"
#include "base/ui/CustomTextEditor.h"

class EditorState;
class ProcessorModel;

/** The help bar's two note-name fields that show and set the key range (`lowKey`,
    `highKey`) of the working pattern. A name is committed on Return, on focus loss,
    or when the help bar is clicked, and Tab moves from one field to the other; an unknown
    name, or one that would put the low key above the high key, puts the model's value back
    and is told through onRefusal.
    While the key range is switched off the fields are locked and dimmed. A pattern
    replaced as a whole (a state load) shows its range at once, so a later focus
    loss cannot write the old range back.

    A text editor exists only while a name is being edited: every juce::TextEditor
    keeps a global mouse listener, and while one exists the desktop polls the pointer
    ten times a second. Otherwise this control draws the names itself, just as the
    field shows them. */
class KeyLimit : public juce::Component
{
public:
    explicit KeyLimit (EditorState& editorState);
    ~KeyLimit() override;

    /** The note number of a name such as "C3", "c#3" or "C-2" (middle C is C3); 128
        when the text names no note. */
    static int parseNoteName (const juce::String& text);

    /** The upper-case name of a note 0..127. */
    static juce::String noteName (int note);

    /** Told why a name was refused (help-bar markup): one that names no key, or a note
        that would leave the range out of order. Each refusal is told anew. */
    std::function<void (const juce::String& why)> onRefusal;

    void commitLow (const juce::String& text);
    void commitHigh (const juce::String& text);

    enum class Field { low, high };
    void showModelValue (Field which);

    void applyEnabledState();
    void applyTextColour();

    /** The field of a name, made (showing the model's value) when there is none. */
    QM::CustomTextEditor& getLowField() { return fieldFor (Field::low); }
    QM::CustomTextEditor& getHighField() { return fieldFor (Field::high); }

    /** Commits what the fields being edited hold; one not being edited is left alone. */
    void commitOpenFields();

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    void commit (Field which, const juce::String& text);
    /** Why a text that names no note does not become the field's key. */
    juce::String describeUnknownName (Field which, const juce::String& text) const;
    /** Why this note may not become the field's key (empty when it may). */
    juce::String describeDisorder (Field which, int note) const;
    void giveAwayFocus (Field which);
    bool isBypassed() const;
    std::unique_ptr<QM::CustomTextEditor>& slotFor (Field which) noexcept { return which == Field::low ? lowField : highField; }
    QM::CustomTextEditor& fieldFor (Field which);
    void applyEnabledState (QM::CustomTextEditor&);
    void placeField (Field which);
    juce::Rectangle<float> fieldArea (Field which) const;
    void releaseFieldsLater();
    void releaseIdleFields();
    void paintName (juce::Graphics&, Field which);
    juce::Colour textColour() const;
    static juce::Font fieldFont();
    /** The font a name is shown in across a field of this size: the field's, or a smaller
        one when the name would not fit. */
    static juce::Font fittedFont (const juce::String& text, juce::Rectangle<int> box);
    void fitFieldFont (Field which);

    EditorState& editorState;
    ProcessorModel& model;
    std::unique_ptr<QM::CustomTextEditor> lowField;
    std::unique_ptr<QM::CustomTextEditor> highField;
    ValueWatcher<std::atomic<bool>> bypassWatcher;
    ValueWatcher<std::atomic<int>> patternReplacedWatcher;
    juce::Colour appliedTextColour { 0x00000000 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyLimit)
};
