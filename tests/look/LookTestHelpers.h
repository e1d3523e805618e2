#pragma once
#include "base/ui/EditorStateInterface.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace LookTest
{
    // The editor state as the widget kit sees it, with fields a test can set.
    struct FakeEditorState : QM::EditorStateInterface
    {
        int theme = 2;
        bool settingsOpen = true;
        bool hoverHint = false;

        int getThemeNumber() const override { return theme; }
        void closeSettingsPage() override { settingsOpen = false; }
        bool isAnyHoverHintShown() const override { return hoverHint; }
    };

    /** A mouse event on the component at a local position, as the framework would deliver it. */
    inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position = { 1.0f, 1.0f })
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, 1.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &component, &component, now, position, now, 1, false);
    }

    /** Paints the component and its children into an image of its size. */
    inline juce::Image render (juce::Component& component, float scale = 1.0f)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    }

    /** Runs a drawing function on a cleared ARGB image. */
    template <typename Draw>
    juce::Image draw (int width, int height, Draw&& drawing, juce::Colour background = juce::Colours::transparentBlack)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        g.fillAll (background);
        drawing (g);
        return image;
    }

    /** Where test output files go (inside the build folder). */
    inline juce::File outputFolder (const juce::String& name)
    {
        auto folder = juce::File (TINDRAL_BUILD_DIR).getChildFile (name);
        folder.createDirectory();
        return folder;
    }
}
