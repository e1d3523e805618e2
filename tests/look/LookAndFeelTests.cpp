// The two looks: the window look's colour table and fonts, the themes of the editor's look,
// its alerts and resize grip.
#include <gtest/gtest.h>
#include "LookTestHelpers.h"
#include "base/ui/PluginLnF.h"
#include "base/ui/AlertBoxDrawing.h"
#include "base/ui/DocumentWindowLnF.h"

namespace
{
struct ColourRow
{
    int id;
    juce::uint32 argb;
};

// The values are written out in full, so a change in the look's own table shows up here. Label
// background and outline are 0x00000000, fully transparent, and still need an entry: for an unset
// id JUCE's findColour falls back to opaque black.
const ColourRow windowColours[] = {
    { juce::ResizableWindow::backgroundColourId, 0xff10171f }, { juce::ComboBox::backgroundColourId, 0xffffffff },
    { juce::ComboBox::textColourId, 0xff323232 }, { juce::ComboBox::outlineColourId, 0xff323232 },
    { juce::ComboBox::arrowColourId, 0xfffba742 }, { juce::PopupMenu::backgroundColourId, 0xff2b5372 },
    { juce::PopupMenu::textColourId, 0xff323232 }, { juce::PopupMenu::highlightedBackgroundColourId, 0xfffbb764 },
    { juce::PopupMenu::highlightedTextColourId, 0xff323232 }, { juce::ListBox::backgroundColourId, 0xffffffff },
    { juce::ListBox::outlineColourId, 0xff323232 }, { juce::ListBox::textColourId, 0xff323232 },
    { juce::ToggleButton::tickDisabledColourId, 0xff323232 }, { juce::ToggleButton::tickColourId, 0xff323232 },
    { juce::ToggleButton::textColourId, 0xff323232 }, { juce::Label::textColourId, 0xff10171f },
    { juce::Label::backgroundColourId, 0x00000000 }, { juce::Label::outlineColourId, 0x00000000 },
    { juce::TextButton::buttonColourId, 0xff3a5570 }, { juce::TextButton::buttonOnColourId, 0xff3a5570 },
    { juce::TextButton::textColourOnId, 0xffffffff }, { juce::TextButton::textColourOffId, 0xffffffff },
    { juce::DocumentWindow::textColourId, 0xffffffff },
};

// One colour id with its value under each of the three themes. Themes count from 1 and the array
// from 0, so theme 3 is read as theme[2].
struct ThemeRow
{
    int id;
    juce::uint32 theme[3];
};

// What themes 1 to 3 put on top of the window look's colours. An id listed here and in
// windowColours ends up with the value from this table: the popup menu's text is 0xff323232 in the
// window look and 0xffffffff under all three themes.
const ThemeRow themeColours[] = {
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
    { 0x1B06000, { 0xfffdff93, 0xfffdff93, 0xffecee89 } },
    { 0x1B06003, { 0xff8fabbe, 0xff8b92ae, 0xff828282 } },
    { 0x1B06002, { 0xff2e4253, 0xff323c47, 0x7a92401a } },
    { 0x1B06001, { 0xff082843, 0xff252831, 0x33ff9e6a } },
    { 0x1B06006, { 0xff99cdf1, 0xff8b92ae, 0x99c97c4f } },
    { 0x1B06004, { 0xfffdff93, 0xfffdff93, 0xffecee89 } },
    { 0x1B06005, { 0xffc5e4fe, 0xff8b92ae, 0x99c97c4f } },
    { 100, { 0xff013563, 0xff9ca4c2, 0xff3d1707 } },
    { 101, { 0xff57ade8, 0xff252831, 0xffee8b4e } },
    { 102, { 0xff82c4fa, 0xff3e4452, 0xffff9e6a } },
    { 103, { 0xffa5daff, 0xff464e67, 0xffe98758 } },
};

// The name is read from the typeface that was really loaded, since the font itself would report
// the name it was asked for even after a fallback to another face. Comparing heights exactly works
// because 13 has an exact float value.
bool isRoboto13 (const juce::Font& font)
{
    return font.getTypefacePtr()->getName() == "Roboto" && font.getHeight() == 13.0f;
}

// The framework's own alert construction with the look installed afterwards, for comparison:
// installing the look lays the alert out again in the look's fonts.
struct PlainAlertLook : juce::LookAndFeel_V4
{
    // The qualified call skips the version in LookAndFeel_V4, which enlarges the alert and shifts
    // its buttons by amounts of its own, so the result would be no plain reference. The caller
    // owns the returned window and must take the look off it before that look is destroyed.
    juce::AlertWindow* make (juce::Component* associated, juce::LookAndFeel& installed)
    {
        auto* window = juce::LookAndFeel_V2::createAlertWindow ("Title", "A message of some length.", "Okay", "Cancel", {},
                                                               juce::MessageBoxIconType::WarningIcon, 2, associated);
        window->setLookAndFeel (&installed);
        return window;
    }
};

// Bounds are relative to the alert, so moving the window as a whole does not change them. The list
// follows the child order, which lets two alerts built with the same captions be compared index by
// index.
std::vector<juce::Rectangle<int>> buttonBounds (juce::AlertWindow& window)
{
    std::vector<juce::Rectangle<int>> list;
    for (auto* child : window.getChildren())
        if (dynamic_cast<juce::TextButton*> (child) != nullptr)
            list.push_back (child->getBounds());
    return list;
}
}

TEST (WindowLook, SetsItsColourTableAndSchemeEntries)
{
    QM::DocumentWindowLnF look;
    for (const auto& row : windowColours)
        EXPECT_EQ (look.findColour (row.id).getARGB(), row.argb) << std::hex << row.id;
    auto& scheme = look.getCurrentColourScheme();
    using Scheme = juce::LookAndFeel_V4::ColourScheme;
    // These scheme entries share the value of the window background. They are checked apart from
    // the table because parts of LookAndFeel_V4 draw from the scheme and not from a colour id.
    for (auto entry : { Scheme::widgetBackground, Scheme::defaultFill, Scheme::menuText })
        EXPECT_EQ (scheme.getUIColour (entry).getARGB(), 0xff10171fu);
}

TEST (WindowLook, EveryTextIsRobotoAtThirteen)
{
    QM::DocumentWindowLnF look;
    juce::TextButton button;
    juce::ComboBox box;
    juce::Label label;
    juce::Slider slider;
    // The button height of 40 must have no influence: LookAndFeel_V4's own rule takes 0.6 of it,
    // limited to 16, and would give 16 here instead of 13.
    for (const auto& font : { look.getTextButtonFont (button, 40), look.getAlertWindowTitleFont(), look.getAlertWindowMessageFont(),
                              look.getAlertWindowFont(), look.getPopupMenuFont(), look.getComboBoxFont (box),
                              look.getLabelFont (label), look.getSliderPopupFont (slider) })
        EXPECT_TRUE (isRoboto13 (font)) << font.getTypefacePtr()->getName() << " " << font.getHeight();
}

TEST (PluginLook, EachThemeSetsItsColumnOfColours)
{
    for (int theme = 1; theme <= 3; ++theme)
    {
        // The look keeps the pointer and reads the number through it again in applyTheme, so the
        // variable has to outlive the look. It is declared first and is therefore destroyed last.
        int number = theme;
        QM::PluginLnF look (&number);
        for (const auto& row : themeColours)
            EXPECT_EQ (look.findColour (row.id).getARGB(), row.theme[theme - 1]) << "theme " << theme << " id " << std::hex << row.id;
        // Colours no theme touches keep the window look's values.
        EXPECT_EQ (look.findColour (juce::ComboBox::arrowColourId).getARGB(), 0xfffba742u);
    }
}

TEST (PluginLook, ThemesOutsideOneToThreeSetNothingAndWidgetsChangeOnlyOnApply)
{
    // 0 and 4 are the nearest numbers on either side of the valid range. The window look's colours
    // are still in place then, which is why the popup text is 0xff323232 and not the white of the
    // themes.
    for (int outside : { 0, 4 })
    {
        int number = outside;
        QM::PluginLnF look (&number);
        EXPECT_FALSE (look.isColourSpecified (QM::PluginLnF::switchOnColourId));
        EXPECT_EQ (look.findColour (juce::PopupMenu::textColourId).getARGB(), 0xff323232u);
    }

    int number = 1;
    QM::PluginLnF look (&number);
    // Changing the number behind the pointer does nothing by itself. The colours were stored at
    // construction, so theme 1's 0xff57ade8 stays until applyTheme replaces it with theme 3's
    // 0xffee8b4e.
    number = 3;
    EXPECT_EQ (look.findColour (QM::PluginLnF::selectorFillColourId).getARGB(), 0xff57ade8u) << "unchanged until applyTheme";
    look.applyTheme();
    EXPECT_EQ (look.findColour (QM::PluginLnF::selectorFillColourId).getARGB(), 0xffee8b4eu);
    // An invalid number leaves the previous theme standing rather than clearing it, so theme 3's
    // value survives this second applyTheme.
    number = 7;
    look.applyTheme();
    EXPECT_EQ (look.findColour (QM::PluginLnF::selectorFillColourId).getARGB(), 0xffee8b4eu);
}

TEST (PluginLook, FontsFollowFontHeight)
{
    int number = 2;
    QM::PluginLnF look (&number);
    // The height is -1 until something sets it. JUCE limits font heights to at least 0.1, which is
    // how a negative number turns into the 0.1 expected of the popup font.
    EXPECT_FLOAT_EQ (look.fontHeight, -1.0f);
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 0.1f) << "before the first layout";

    look.fontHeight = 20.0f;
    juce::TextButton button;
    juce::ComboBox box;
    juce::Label label ({}, "x");
    // Both properties differ from the look's own: a result of 20 instead of 33 shows the look's
    // size winning, while italic shows that the rest of the label's font survives.
    label.setFont (juce::Font (33.0f, juce::Font::italic));
    struct Case { juce::Font font; const char* family; float height; };
    const Case cases[] = {
        { look.getTextButtonFont (button, 80), "Nimbus Sans", 20.0f },
        { look.getPopupMenuFont(), "Nimbus Sans", 20.0f },
        { look.getBoldFont(), "Nimbus Sans", 20.0f },
        { look.getComboBoxFont (box), "Roboto", 20.0f },
        { look.getAlertWindowTitleFont(), "Roboto", 19.0f },
        { look.getAlertWindowMessageFont(), "Roboto", 19.0f },
        { look.getAlertWindowFont(), "Roboto", 19.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.font.getTypefacePtr()->getName(), c.family);
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height);
    }
    // Both fonts carry the family name Nimbus Sans, so the name check above cannot tell them
    // apart. Different typeface objects show that the bold face is a separate one.
    EXPECT_NE (look.getBoldFont().getTypefacePtr(), look.getPopupMenuFont().getTypefacePtr());
    EXPECT_EQ (look.getAlertWindowTitleFont().getTypefacePtr()->getStyle(), "Bold");

    const auto labelFont = look.getLabelFont (label);
    EXPECT_FLOAT_EQ (labelFont.getHeight(), 20.0f);
    EXPECT_TRUE (labelFont.isItalic()) << "the label keeps its own font";
    juce::MenuBarComponent bar;
    EXPECT_TRUE (isRoboto13 (look.getMenuBarFont (bar, 0, {}))) << "inherited from the window look";
}

TEST (PluginLook, ResizeGripHidesWhileDraggingAndDimsUnderTheMouse)
{
    int number = 1;
    QM::PluginLnF look (&number);
    look.fontHeight = 14.0f;
    // Draws the grip on a transparent image and returns the strongest alpha found. The maximum
    // comes from fully covered pixels, so smoothed edges do not disturb the exact values expected
    // below, and 0 means that nothing visible was drawn.
    auto maxAlpha = [&] (bool over, bool dragging)
    {
        const auto image = LookTest::draw (20, 20, [&] (juce::Graphics& g) { look.drawCornerResizer (g, 20, 20, over, dragging); });
        int alpha = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                alpha = juce::jmax (alpha, (int) image.getPixelAt (x, y).getAlpha());
        return alpha;
    };
    EXPECT_EQ (maxAlpha (false, true), 0);
    // Dragging wins when both states hold, since hovering alone gives 128.
    EXPECT_EQ (maxAlpha (true, true), 0);
    EXPECT_EQ (maxAlpha (false, false), 255);
    EXPECT_EQ (maxAlpha (true, false), 128);
}

TEST (PluginLook, AlertGrowsByOneSixteenthOfAWideEditorInWidthAndKeepsItsButtonsUnderTheText)
{
    int number = 1;
    QM::PluginLnF look (&number);
    look.fontHeight = 14.0f;
    PlainAlertLook plain;
    juce::Component editor;
    // A width of 989 gives 989 / 16 = 61.8, cut to 61. Rounding to the nearest number would give
    // 62 and fail the checks below.
    editor.setSize (989, 430);

    std::unique_ptr<juce::AlertWindow> reference (plain.make (&editor, look));
    std::unique_ptr<juce::AlertWindow> alert (look.createAlertWindow ("Title", "A message of some length.", "Okay", "Cancel", {},
                                                                    juce::MessageBoxIconType::WarningIcon, 2, &editor));
    // The alert has no parent to take a look from, so this holds because createAlertWindow
    // installed the look itself.
    EXPECT_EQ (&alert->getLookAndFeel(), &look);
    EXPECT_EQ (alert->getWidth(), reference->getWidth() + 61);
    // Growing around the same centre moves the left edge by (W - (W + 61)) / 2 = -61 / 2 = -30, as
    // integer division cuts towards zero. The right edge takes the remaining 31.
    EXPECT_EQ (alert->getX(), reference->getX() + (reference->getWidth() - (reference->getWidth() + 61)) / 2);
    // Growing the height too, with the buttons moved down, left a large empty band under the text.
    EXPECT_EQ (alert->getHeight(), reference->getHeight());

    const auto moved = buttonBounds (*alert), original = buttonBounds (*reference);
    ASSERT_EQ (moved.size(), 2u);
    // The buttons move right by 30 inside a box whose left edge moved 30 to the left, so on the
    // screen they stay where they were. Comparing whole rectangles also fixes their size and their
    // distance from the top.
    for (size_t i = 0; i < moved.size(); ++i)
        EXPECT_EQ (moved[i], original[i].translated (61 / 2, 0)) << "centred in the wider box";
    // JUCE asserts when a look is destroyed while a component still uses it, so both windows give
    // it up first.
    alert->setLookAndFeel (nullptr);
    reference->setLookAndFeel (nullptr);
}

TEST (PluginLook, AlertButtonsStayInsideNarrowEditors)
{
    int number = 2;
    QM::PluginLnF look (&number);
    look.fontHeight = 14.0f;
    // A width of 0 stands for no editor at all: a null component is passed for it below. At 10 the
    // alert cannot fit inside the editor.
    for (int width : { 0, 10, 200, 500 })
    {
        juce::Component editor;
        editor.setSize (width, 200);
        std::unique_ptr<juce::AlertWindow> alert (look.createAlertWindow ("Title", "Message", "Okay", "Cancel", "Later",
                                                                        juce::MessageBoxIconType::QuestionIcon, 3,
                                                                        width > 0 ? &editor : nullptr));
        // Taking 4 off each side asks for a margin around the buttons, not just for buttons that
        // are not cut off.
        const auto inside = alert->getLocalBounds().reduced (4);
        for (auto& button : buttonBounds (*alert))
            EXPECT_TRUE (inside.contains (button)) << "width " << width << ": " << button.toString() << " in " << inside.toString();
        alert->setLookAndFeel (nullptr);
    }
}

// A box shown inside the editor is laid out once and then scaled with the editor as a whole;
// its buttons' captions must not also grow with the look's font height, or they grow twice
// (at twice the editor's width "Scan now" broke over two lines).
TEST (PluginLook, AlertButtonsKeepTheFontHeightOfTheirLayoutWhenTheEditorGrows)
{
    int number = 1;
    QM::PluginLnF look (&number);
    look.fontHeight = 14.0f;
    juce::Component editor;
    editor.setSize (989, 430);
    std::unique_ptr<juce::AlertWindow> alert (look.createAlertWindow ("Title", "Message", "Scan now", "Not now", {},
                                                                    juce::MessageBoxIconType::InfoIcon, 2, &editor));
    // This button belongs to no alert. It shows that the kept height is tied to the alert's
    // buttons and is not a property of the whole look.
    juce::TextButton outside ("Elsewhere");

    look.fontHeight = 28.0f; // the editor at twice its width
    // Counted so that the loop cannot pass without having met a button.
    int buttons = 0;
    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            ++buttons;
            EXPECT_FLOAT_EQ (look.getTextButtonFont (*button, button->getHeight()).getHeight(), 14.0f) << button->getButtonText();
        }
    EXPECT_EQ (buttons, 2);
    EXPECT_FLOAT_EQ (look.getTextButtonFont (outside, 24).getHeight(), 28.0f) << "other buttons follow the look";
    alert->setLookAndFeel (nullptr);
}

TEST (WindowLook, MenuItemsShowNoTickMarkOnlyDarkTextOnALightGroundAndAHighlightInsetByTwo)
{
    QM::DocumentWindowLnF look;
    // Draws one active item over mid grey, which is neither the highlight nor the light ground, so
    // a pixel in the border that still reads 0xff808080 was not painted.
    auto item = [&] (bool ticked, bool highlighted)
    {
        return LookTest::draw (200, 24, [&] (juce::Graphics& g)
        {
            look.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, highlighted, ticked, false, "Audio Settings", {}, nullptr, nullptr);
        }, juce::Colour (0xff808080));
    };
    auto count = [] (const juce::Image& image, juce::uint32 argb)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y).getARGB() == argb ? 1 : 0;
        return n;
    };
    const auto ticked = item (true, false);
    // Thin text at 13 pixels covers few pixels fully, so count those near the dark text colour.
    int dark = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 200; ++x)
        {
            // The limits lie well below the grey surround at 0x80 and the light ground 0xfffdff93,
            // so neither of those can be counted as text.
            const auto c = ticked.getPixelAt (x, y);
            dark += (c.getRed() < 0x40 && c.getGreen() < 0x40 && c.getBlue() < 0x48) ? 1 : 0;
        }
    EXPECT_GT (dark, 5);
    // The current entry's dark text stands on a light ground of its own (on the menu's dark
    // blue alone it could hardly be read), inset by two like the highlight; no tick mark.
    EXPECT_EQ (ticked.getPixelAt (190, 12).getARGB(), 0xfffdff93u) << "no tick mark at the right";
    EXPECT_EQ (ticked.getPixelAt (1, 1).getARGB(), 0xff808080u);

    const auto highlighted = item (false, true);
    // (2, 2) is the first pixel inside the inset and (1, 1) the last one outside, so the pair pins
    // the inset at this corner to exactly two. The fill is the highlighted background from
    // windowColours.
    EXPECT_EQ (highlighted.getPixelAt (2, 2).getARGB(), 0xfffbb764u);
    EXPECT_EQ (highlighted.getPixelAt (1, 1).getARGB(), 0xff808080u);
    EXPECT_GT (count (highlighted, 0xffffffff), 5) << "active text is white";
}

TEST (WindowLook, TitleBarFillsWithTheSchemeAndSkipsAnEmptyBar)
{
    QM::DocumentWindowLnF look;
    juce::DocumentWindow window ("Tindral", juce::Colours::black, juce::DocumentWindow::allButtons, false);
    // An image needs at least one pixel, so empty sizes are raised to 1 for the image alone; the
    // look still receives the 0 and has to cope with it. As the image starts transparent, alpha 0
    // afterwards means that nothing was painted.
    auto bar = [&] (int w, int h)
    {
        return LookTest::draw (juce::jmax (1, w), juce::jmax (1, h), [&] (juce::Graphics& g)
        {
            look.drawDocumentWindowTitleBar (window, g, w, h, 0, w, nullptr, true);
        });
    };
    EXPECT_EQ (bar (0, 20).getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (bar (300, 0).getPixelAt (0, 0).getAlpha(), 0);
    const auto drawn = bar (300, 24);
    // The rightmost column is far from the title on the left and shows the bare fill.
    EXPECT_EQ (drawn.getPixelAt (299, 2).getARGB(), 0xff10171fu);
    int white = 0;
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 24; ++y)
            white += drawn.getPixelAt (x, y).getARGB() == 0xffffffffu ? 1 : 0;
    EXPECT_GT (white, 5) << "the window's name in white on the left";
}

TEST (AlertBox, TheIconSitsWholeInItsColumnClearOfTheText)
{
    int theme = 1;
    QM::PluginLnF pluginLook (&theme);
    QM::DocumentWindowLnF windowLook;
    for (auto* look : std::initializer_list<juce::LookAndFeel*> { &pluginLook, &windowLook })
        for (auto type : { juce::MessageBoxIconType::InfoIcon, juce::MessageBoxIconType::WarningIcon, juce::MessageBoxIconType::QuestionIcon })
        {
            std::unique_ptr<juce::AlertWindow> window (look->createAlertWindow ("No Instruments found",
                                                                               "Seems like you have no Instruments installed",
                                                                               "OK", {}, {}, type, 1, nullptr));
            // Installing the look can lay the alert out again, so the box is measured after this
            // line and not before.
            window->setLookAndFeel (look);
            const auto box = window->getLocalBounds();
            const auto icon = QM::AlertBoxDrawing::iconArea (box);
            const auto text = QM::AlertBoxDrawing::textArea (box, true, look->getAlertWindowButtonHeight());
            EXPECT_TRUE (box.toFloat().contains (icon)) << icon.toString() << " in " << box.toString();
            EXPECT_LT (icon.getRight(), text.getX());
            // A lower limit is needed because an icon shrunk to nothing could pass the two checks
            // above.
            EXPECT_GT (icon.getWidth(), 20.0f);
            window->setLookAndFeel (nullptr);
        }
}
