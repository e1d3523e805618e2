#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace QM
{
// The plain dark look of the program's own windows and dialogs, with Roboto 13 for every text.
class DocumentWindowLnF : public juce::LookAndFeel_V4
{
public:
    DocumentWindowLnF();

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getMenuBarFont (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX, int titleSpaceW,
                                     const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Font getTabButtonFont (juce::TabBarButton&, float height) override;
    juce::Font getSidePanelTitleFont (juce::SidePanel&) override;

    /** "Roboto-Regular.ttf" at height 13, the font of every text of this look. */
    static juce::Font windowFont();

    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    /** A menu item's width limited to maxMenuItemEms times the font's height: a long name
        is shortened with an ellipsis where the item draws it, and the menu stays narrow. */
    static int limitMenuItemWidth (const juce::Font& font, int idealWidth);
    static constexpr float maxMenuItemEms = 24.0f;

protected:
    /** Draws the arrow of an item with a submenu in the current colour. */
    static void drawSubmenuArrow (juce::Graphics&, juce::Rectangle<int> area, float fontHeight);
};
}
