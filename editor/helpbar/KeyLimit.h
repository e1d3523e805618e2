#pragma once
#include "base/events/ValueWatcher.h"
#include "base/ui/CustomTextEditor.h"

class EditorState;
class ProcessorModel;

/** The help bar's two note-name fields that show and set the key range (`lowKey`,
    `highKey`) of the working pattern. A name is committed on Return, on focus loss,
    or when the help bar is clicked; an unknown name puts the model's value back.
    While the key range is switched off the fields are locked and dimmed. A pattern
    replaced as a whole (a state load) shows its range at once, so a later focus
    loss cannot write the old range back. */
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

    void commitLow (const juce::String& text);
    void commitHigh (const juce::String& text);

    enum class Field { low, high };
    void showModelValue (Field which);

    void applyEnabledState();
    void applyTextColour();

    QM::CustomTextEditor& getLowField() noexcept { return lowField; }
    QM::CustomTextEditor& getHighField() noexcept { return highField; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void commit (Field which, const juce::String& text);
    void giveAwayFocus();
    bool isBypassed() const;
    QM::CustomTextEditor& fieldFor (Field which) noexcept { return which == Field::low ? lowField : highField; }

    EditorState& editorState;
    ProcessorModel& model;
    QM::CustomTextEditor lowField;
    QM::CustomTextEditor highField;
    ValueWatcher<std::atomic<bool>> bypassWatcher;
    ValueWatcher<std::atomic<int>> patternReplacedWatcher;
    juce::Colour appliedTextColour { 0x00000000 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyLimit)
};
