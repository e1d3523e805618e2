#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace PluginScanner
{
    /** The orange "Scan" button of the list window: scans the default and remembered folders. */
    class ScanButton final : public juce::Component
    {
    public:
        std::function<void()> onClick;
        juce::Colour colour;

        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics& g) override;
        void resized() override {}
    };

    /** The dark "Add Custom Plugin Locations" button: scans after the folder chooser. */
    class CustomScanButton final : public juce::Component
    {
    public:
        std::function<void()> onClick;
        juce::Colour colour;

        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics& g) override;
        void resized() override {}
    };
}
