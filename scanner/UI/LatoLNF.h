#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace PluginScanner
{
    /** The scanner's look: JUCE's dark scheme on a deep blue-grey, orange menu highlight, Lato text. */
    class LatoLNF final : public juce::LookAndFeel_V4
    {
    public:
        LatoLNF();
    };
}
