#pragma once
#include "EditorStateInterface.h"
#include <juce_gui_basics/juce_gui_basics.h>

// The stroked cross that closes the settings page.
class CloseButton : public juce::Component
{
public:
    explicit CloseButton (QM::EditorStateInterface* editorState);

    /** The icon's path data (SVG syntax), parsed at every paint. */
    static const char* const iconPathData;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    QM::EditorStateInterface* editorState;
};
