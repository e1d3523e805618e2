#pragma once
#include "EditorStateInterface.h"
#include "Labels.h"

// The small white bubble with a centred text that step controls show while hovered.
class ToolTip : public juce::Component
{
public:
    explicit ToolTip (QM::EditorStateInterface* editorState);

    QM::LockedLabel label;

    /** True when the bubble is drawn: a hover flag is set and there is text. */
    bool isBubbleShown() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    QM::EditorStateInterface* editorState;
};
