#pragma once
#include "DocumentWindowLnF.h"

namespace QM
{
// The editor's look: three colour themes chosen by a theme number the editor state owns,
// fonts that follow the editor's size, and its own menus, combo boxes, alerts and resize grip.
class PluginLnF : public DocumentWindowLnF
{
public:
    enum ColourIds
    {
        selectorTextColourId = 100,
        selectorFillColourId = 101,
        selectorHighlightColourId = 102,
        selectorOutlineColourId = 103,
        switchOnColourId = 0x1B06000,
        toggleOnColourId = 0x1B06001,
        toggleOffColourId = 0x1B06002,
        switchOffColourId = 0x1B06003,
        radioOnColourId = 0x1B06004,
        radioOffColourId = 0x1B06005,
        controlOutlineColourId = 0x1B06006
    };

    explicit PluginLnF (const int* themeIndex);

    /** Sets the colour table for the current theme number; any number but 1..3 sets nothing. */
    void applyTheme();

    /** The height of every scalable font of this look; -1 until the owner lays out. */
    float fontHeight = -1.0f;

    /** "NimbusSanL-Bold.ttf" at fontHeight, used for menu headings. */
    juce::Font getBoldFont() const;

    /** The theme number as it is now (0 when the look has no number to read). */
    int theme() const noexcept { return themeIndex != nullptr ? *themeIndex : 0; }

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2, const juce::String& button3,
                                          juce::MessageBoxIconType iconType, int numButtons,
                                          juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override {}
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    /** The text an item of the editor's menus shows, and where it goes (the split rule and the label rules). */
    struct ItemText
    {
        juce::String shown;
        juce::Rectangle<int> box;
        juce::Justification justification = juce::Justification::centred;
    };
    static ItemText placeItemText (const juce::String& text, juce::Rectangle<int> area);

    /** The text colour of a menu item by theme and state; false when the theme sets none. */
    static bool itemTextColour (int theme, bool isTicked, bool isHighlighted, bool isActive, juce::Colour& colour);

    /** Draws a popup item's separator line, or its highlight and tick fills inset by
        fillInset; true when the item was a separator (nothing more to draw). */
    bool drawPopupItemBackground (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                  bool isHighlighted, bool isTicked, int fillInset) const;

    /** Sets the colour of a popup item's text and gives its font: bold for the menu's heading. */
    juce::Font preparePopupItemText (juce::Graphics& g, const juce::String& text, const juce::String& heading,
                                     bool isTicked, bool isHighlighted, bool isActive);

    /** Icon paths (SVG syntax) of the menus: A save, B refresh, C search, D sampler. */
    static const char* const iconA;
    static const char* const iconB;
    static const char* const iconC;
    static const char* const iconD;

protected:
    const int* themeIndex;
};
}
