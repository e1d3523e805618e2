#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace PluginScanner
{
    /** The scanner's look: JUCE's dark scheme on a deep blue-grey, orange menu highlight, Lato text. */
    class LatoLNF final : public juce::LookAndFeel_V4
    {
    public:
        LatoLNF();

        /** The alert box with its icon whole in a column of its own, clear of the title
            and text (the framework's draws it half outside the box, under the title). */
        void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    };
}
