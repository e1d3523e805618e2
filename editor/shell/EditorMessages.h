#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/** The notices and questions of the editor's parts, shown as the editor's own alert boxes. */
namespace EditorMessages
{
    struct Message
    {
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::InfoIcon;
        juce::String title, text;
        juce::StringArray buttons; // empty: one button with the framework's text
        juce::Component* associated = nullptr;
    };

    /** Shows the message, not modal, in the look of the component it is tied to (the
        owner when it names none): inside the editor that holds that component, in front of
        it and at its scale, when the message names its component or the owner lies in an
        editor; otherwise in a window of its own. A button closes the box and answers 1 (the
        first of two) or 0. Returns the box, which the caller deletes should it go first;
        null when none could be made. */
    juce::Component* show (const Message& message, juce::Component& owner, std::function<void (int)> onResult);
}
