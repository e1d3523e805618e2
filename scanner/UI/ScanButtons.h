#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace PluginScanner
{
    /** A scan button of the list window, a rounded body with its caption: the orange
        "Scan" scans the default and remembered folders, the dark "Add Custom Plugin
        Locations" scans after the folder chooser. */
    class ScanButton final : public juce::Component
    {
    public:
        ScanButton (const juce::String& caption, juce::Colour captionColour);

        std::function<void()> onClick;
        juce::Colour colour;

        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics& g) override;
        void resized() override {}

    private:
        const juce::String caption;
        const juce::Colour captionColour;
    };
}
