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

        /** A bar as the framework draws it, its share done in progressShare (the framework's
            grey between the track's and the fill's colours reads on neither). */
        void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                              const juce::String& textToShow) override;
        static juce::Colour progressShare() { return juce::Colours::white; }
    };
}
