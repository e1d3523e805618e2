#include "editor/shell/EditorMessages.h"
#include "editor/browsers/MessagePlacement.h"

juce::Component* EditorMessages::show (const Message& message, juce::Component& owner, std::function<void (int)> onResult)
{
    const auto buttons = message.buttons.isEmpty() ? juce::StringArray (TRANS ("OK")) : message.buttons;
    // In the editor's look, whose alert box keeps the icon whole and clear of the text (the
    // framework's default look would draw the icon half outside the box, under the title).
    auto* associated = message.associated != nullptr ? message.associated : &owner;
    auto& look = associated->getLookAndFeel();
    auto* box = look.createAlertWindow (
        message.title, message.text, buttons[0], buttons[1], {}, message.icon, juce::jlimit (1, 2, buttons.size()), associated);
    if (box == nullptr)
        return nullptr;

    juce::Component::SafePointer<juce::Component> safeBox (box);
    for (auto* child : box->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            // Two buttons answer 1 (the first) and 0 (the second), as the framework's boxes do.
            const int result = buttons.size() >= 2 && button->getButtonText() == buttons[0] ? 1 : 0;
            button->onClick = [safeBox, onResult, result]
            {
                if (auto* shown = safeBox.getComponent())
                {
                    shown->setVisible (false);
                    juce::MessageManager::callAsync ([safeBox] { delete safeBox.getComponent(); });
                }
                if (onResult)
                    onResult (result);
            };
        }

    // Inside the editor's own window, in front of it: a window of its own may open behind
    // the host's window that holds the editor, where the musician never sees it.
    juce::Component* top = associated;
    while (top != nullptr && dynamic_cast<juce::AudioProcessorEditor*> (top) == nullptr && top->getParentComponent() != nullptr)
        top = top->getParentComponent();
    if (top != nullptr && (message.associated != nullptr || dynamic_cast<juce::AudioProcessorEditor*> (top) != nullptr))
    {
        box->removeFromDesktop();
        top->addChildComponent (box);
        MessagePlacement::followEditor (*box, *top);
    }
    box->setVisible (true);
    box->toFront (false);
    return box;
}
