#include "PluginLnF.h"
#include "LayoutScreen.h"
#include "AlertBoxDrawing.h"
#include "FontManager.h"

namespace QM
{
namespace
{
    struct ThemedColour
    {
        int id;
        juce::uint32 argb[3];
    };

    // The colours each theme sets over the window look's table, in the order they are set.
    const ThemedColour themedColours[] = {
        { juce::PopupMenu::backgroundColourId, { 0xff2b5372, 0xff252831, 0xff683d28 } },
        { juce::PopupMenu::textColourId, { 0xffffffff, 0xffffffff, 0xffffffff } },
        { juce::PopupMenu::highlightedTextColourId, { 0xffffffff, 0xffffffff, 0xff623114 } },
        { juce::TextButton::textColourOnId, { 0xffffffff, 0xffffffff, 0xffffffff } },
        { juce::TextButton::textColourOffId, { 0xffffffff, 0xffffffff, 0xffffffff } },
        { juce::TextEditor::textColourId, { 0xffffffff, 0xffffffff, 0xffffffff } },
        { juce::TextEditor::highlightedTextColourId, { 0xff666666, 0xff666666, 0xff666666 } },
        { juce::TextEditor::backgroundColourId, { 0x00000000, 0x00000000, 0x00000000 } },
        { juce::TextEditor::highlightColourId, { 0xffb7d8ff, 0xffb7d8ff, 0xffb7d8ff } },
        { juce::TextEditor::outlineColourId, { 0x00000000, 0x00000000, 0x00000000 } },
        { juce::TextEditor::focusedOutlineColourId, { 0x00000000, 0x00000000, 0x00000000 } },
        { PluginLnF::switchOnColourId, { 0xfffdff93, 0xfffdff93, 0xffecee89 } },
        { PluginLnF::switchOffColourId, { 0xff8fabbe, 0xff8b92ae, 0xff828282 } },
        { PluginLnF::toggleOffColourId, { 0xff2e4253, 0xff323c47, 0x7a92401a } },
        { PluginLnF::toggleOnColourId, { 0xff082843, 0xff252831, 0x33ff9e6a } },
        { PluginLnF::controlOutlineColourId, { 0xff99cdf1, 0xff8b92ae, 0x99c97c4f } },
        { PluginLnF::radioOnColourId, { 0xfffdff93, 0xfffdff93, 0xffecee89 } },
        { PluginLnF::radioOffColourId, { 0xffc5e4fe, 0xff8b92ae, 0x99c97c4f } },
        { PluginLnF::selectorTextColourId, { 0xff013563, 0xff9ca4c2, 0xff3d1707 } },
        { PluginLnF::selectorFillColourId, { 0xff57ade8, 0xff252831, 0xffee8b4e } },
        { PluginLnF::selectorHighlightColourId, { 0xff82c4fa, 0xff3e4452, 0xffff9e6a } },
        { PluginLnF::selectorOutlineColourId, { 0xffa5daff, 0xff464e67, 0xffe98758 } },
    };

    juce::Font scaled (const char* fileName, float height) { return getNamedFont (fileName, height); }

    /** The font height an alert box was laid out at, kept in the box's properties. */
    const juce::Identifier alertFontHeightProperty ("alertFontHeight");
}

PluginLnF::PluginLnF (const int* theme) : themeIndex (theme)
{
    applyTheme();
}

void PluginLnF::applyTheme()
{
    const int t = theme();
    if (t < 1 || t > 3)
        return;
    for (const auto& entry : themedColours)
        setColour (entry.id, juce::Colour (entry.argb[t - 1]));
}

juce::Font PluginLnF::getBoldFont() const { return scaled ("NimbusSanL-Bold.ttf", fontHeight); }
juce::Font PluginLnF::getTextButtonFont (juce::TextButton& button, int)
{
    // A box is laid out once at the font height of its day and shown scaled as a whole
    // (see createAlertWindow): its captions keep that height and grow only with the box.
    if (auto* box = button.findParentComponentOfClass<juce::AlertWindow>())
        if (const auto* laidOut = box->getProperties().getVarPointer (alertFontHeightProperty))
            return scaled ("NimbusSanL-Regu.ttf", (float) *laidOut);
    return scaled ("NimbusSanL-Regu.ttf", fontHeight);
}
juce::Font PluginLnF::getAlertWindowTitleFont() { return scaled ("Roboto-Bold.ttf", fontHeight * 0.95f); }
juce::Font PluginLnF::getAlertWindowMessageFont() { return scaled ("Roboto-Regular.ttf", fontHeight * 0.95f); }
juce::Font PluginLnF::getAlertWindowFont() { return scaled ("Roboto-Regular.ttf", fontHeight * 0.95f); }
juce::Font PluginLnF::getPopupMenuFont() { return scaled ("NimbusSanL-Regu.ttf", fontHeight); }
juce::Font PluginLnF::getComboBoxFont (juce::ComboBox&) { return scaled ("Roboto-Regular.ttf", fontHeight); }
juce::Font PluginLnF::getLabelFont (juce::Label& label) { return label.getFont().withHeight (fontHeight); }

juce::AlertWindow* PluginLnF::createAlertWindow (const juce::String& title, const juce::String& message,
                                                 const juce::String& button1, const juce::String& button2,
                                                 const juce::String& button3, juce::MessageBoxIconType iconType,
                                                 int numButtons, juce::Component* associatedComponent)
{
    // Laid out (here, and again when the look is installed) against the screen of the
    // component's window, or inside that window when no screen is known.
    const ScopedLayoutScreen screen (associatedComponent);
    const int s = associatedComponent != nullptr ? (int) ((float) associatedComponent->getWidth() * 0.0625f) : 0;
    auto* window = juce::LookAndFeel_V2::createAlertWindow (title, message, button1, button2, button3, iconType,
                                                            numButtons, associatedComponent);
    if (&window->getLookAndFeel() != this)
        window->setLookAndFeel (this);
    window->getProperties().set (alertFontHeightProperty, fontHeight);

    // Wider by s around its centre, the buttons moved along to stay centred. The height is
    // the framework's: grown, with the buttons moved down, it left a large empty band under
    // the text (largest in a box tied to a narrow component such as a browser).
    auto bounds = window->getBounds();
    bounds = { bounds.getX() + (bounds.getWidth() - (bounds.getWidth() + s)) / 2, bounds.getY(), bounds.getWidth() + s,
               bounds.getHeight() };

    // Buttons wider than the window still get room, keeping the window's margin around them.
    juce::Rectangle<int> buttons;
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            button->setTopLeftPosition (button->getPosition() + juce::Point<int> (s / 2, 0));
            buttons = buttons.isEmpty() ? button->getBounds() : buttons.getUnion (button->getBounds());
        }

    if (! buttons.isEmpty())
    {
        // The framework leaves some 5 % of the height under its buttons.
        const int margin = 10, marginBelow = 4;
        const int extraW = juce::jmax (0, buttons.getRight() + margin - bounds.getWidth());
        const int extraH = juce::jmax (0, buttons.getBottom() + marginBelow - bounds.getHeight());
        bounds = { bounds.getX() - extraW / 2, bounds.getY() - extraH / 2,
                   bounds.getWidth() + extraW, bounds.getHeight() + extraH };
    }
    window->setBounds (bounds);
    return window;
}

void PluginLnF::drawAlertBox (juce::Graphics& g, juce::AlertWindow& window, const juce::Rectangle<int>& textArea,
                              juce::TextLayout& layout)
{
    const int W = window.getWidth(), H = window.getHeight();
    g.setColour (window.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (0.0f, 0.0f, (float) W, (float) H, 4.0f, 2.0f);

    const juce::Rectangle<int> b (1, 1, juce::jmax (0, W - 2), juce::jmax (0, H - 2));
    g.reduceClipRegion (b);
    g.setColour (window.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (b.toFloat(), 4.0f);

    AlertBoxDrawing::drawIconAndText (g, window, layout, b, getAlertWindowButtonHeight(), scaled ("NimbusSanL-Bold.ttf", 20.0f));
}

void PluginLnF::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    if (isMouseDragging)
        return;
    const float thickness = fontHeight * 0.08f;
    if (thickness <= 0.0f)
        return;
    g.setColour (isMouseOver ? juce::Colour (0x806f6f6f) : juce::Colour (0xff6f6f6f));
    for (float f = 0.0f; f < 1.0f; f += 0.4f)
        g.drawLine ((float) w * f, (float) (h + 1), (float) (w + 1), (float) h * f, thickness);
}
}
