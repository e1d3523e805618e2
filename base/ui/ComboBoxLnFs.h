#pragma once
#include "PluginLnF.h"

namespace QM
{
// The step between the editor's look and the sound selector's look; never built on its own.
class ArrowedComboBoxLnF : public PluginLnF
{
protected:
    using PluginLnF::PluginLnF;
};

// The sound selector's look: its own menu items with two icons, and a menu as wide as the selector.
class SoundSelComboBoxLnF : public ArrowedComboBoxLnF
{
public:
    explicit SoundSelComboBoxLnF (const int* themeIndex) : ArrowedComboBoxLnF (themeIndex) {}

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    /** The text a sound-menu item shows and where it goes. */
    static ItemText placeSoundItemText (const juce::String& text, juce::Rectangle<int> area, bool hasSubMenu);
};
}
