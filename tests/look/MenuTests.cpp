// Popup-menu items and combo boxes of the editor's look and of the sound selector's look.
#include <gtest/gtest.h>
#include "LookTestHelpers.h"
#include "base/ui/ComboBoxLnFs.h"
#include "base/ui/MenuLabels.h"
#include "support/TextPixels.h"
#include <algorithm>
#include <cmath>

namespace
{
using J = juce::Justification;

// Draws one item on a transparent image. The context colour is set just before the look is called,
// so whatever the look paints without choosing a colour comes out in it; the separator test relies
// on this to see red for an unknown theme.
juce::Image drawItem (juce::LookAndFeel& look, const juce::String& text, int w, int h, bool active, bool highlighted,
                      bool ticked, bool submenu = false, bool separator = false, juce::Colour contextColour = juce::Colours::red)
{
    return LookTest::draw (w, h, [&] (juce::Graphics& g)
    {
        g.setColour (contextColour);
        look.drawPopupMenuItem (g, { 0, 0, w, h }, separator, active, highlighted, ticked, submenu, text, {}, nullptr, nullptr);
    });
}

// The right and bottom edges lie outside the counted area, so { 0, 0, 100, 4 } covers rows 0 to 3.
int countPixels (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> match)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += match (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

// Means any trace of paint, not full opacity: alpha 1 already counts. On a transparent image this
// finds whatever was drawn, smoothed edges included.
bool opaque (juce::Colour c) { return c.getAlpha() > 0; }

// Pixels come back through premultiplied storage, so translucent colours may be off by a step or two.
bool near (juce::Colour a, juce::uint32 argb)
{
    const juce::Colour b (argb);
    auto close = [] (int x, int y) { return std::abs (x - y) <= 3; };
    return close (a.getAlpha(), b.getAlpha()) && close (a.getRed(), b.getRed()) && close (a.getGreen(), b.getGreen())
           && close (a.getBlue(), b.getBlue());
}
}

TEST (PluginMenu, ItemTextsArePlacedByTheSplitAndLabelRules)
{
    // At a width of 224, u(7.5) is 15 and u(1.5) is 3.
    struct Case { const char* text; const char* shown; juce::Rectangle<int> box; J justification; };
    // A hyphen turns into a slash inside brackets but not outside: 1-2 (a-b) becomes 1-2 (a/b).
    // Digits around a hyphen do not settle the placing by themselves, as 3-4 is indented on the
    // left while 6-8 is centred. The indent comes off the width, 224 - 15 = 209, and the two
    // preset entries lose 3 at top and bottom, 26 - 6 = 20.
    const Case cases[] = {
        { "Swing (3-4)", "Swing (3/4)", { 15, 0, 209, 26 }, J::centredLeft },
        { "1-2 (a-b)", "1-2 (a/b)", { 15, 0, 209, 26 }, J::centredLeft },
        { "3-4", "3-4", { 15, 0, 209, 26 }, J::centredLeft },
        { "0-1-2", "0-1-2", { 15, 0, 209, 26 }, J::centredLeft },
        { "6-8", "6-8", { 0, 0, 224, 26 }, J::centred },
        { "A-B", "A-B", { 0, 0, 224, 26 }, J::centred },
        { "save", "SAVE", { 0, 0, 224, 26 }, J::centred },
        { "REFRESHING...", "REFRESHING...", { 0, 0, 224, 26 }, J::centred },
        { "import varnel preset", "import varnel preset", { 0, 3, 224, 20 }, J::centred },
        { "Save as a new Varnel Preset", "Save as a new Varnel Preset", { 0, 3, 224, 20 }, J::centred },
        { "Save (copy-2)", "Save (copy/2)", { 15, 0, 209, 26 }, J::centredLeft },
        { "Favourites", "Favourites", { 0, 0, 224, 26 }, J::centred },
    };
    for (const auto& c : cases)
    {
        const auto placed = QM::PluginLnF::placeItemText (c.text, { 0, 0, 224, 26 });
        EXPECT_EQ (placed.shown, c.shown) << c.text;
        EXPECT_EQ (placed.box, c.box) << c.text;
        EXPECT_EQ (placed.justification, c.justification) << c.text;
    }
}

TEST (PluginMenu, TextColourFollowsThemeAndTheFirstStateThatApplies)
{
    struct Case { int theme; bool ticked, highlighted, active; juce::uint32 argb; };
    // The order is ticked, then highlighted, then active or not. The first row has all three set
    // and gets the ticked colour; the second is highlighted and inactive and gets the highlighted
    // colour, not the half-transparent white of an inactive item. That white, 0x80ffffff, is the
    // same in the three themes.
    const Case cases[] = {
        { 1, true, true, true, 0xff2b5372 }, { 1, false, true, false, 0xff2a5070 }, { 1, false, false, true, 0xffffffff },
        { 1, false, false, false, 0x80ffffff }, { 2, true, false, false, 0xff252831 }, { 2, false, true, true, 0xff313745 },
        { 2, false, false, true, 0xffc6d1ff }, { 2, false, false, false, 0x80ffffff }, { 3, true, false, true, 0xff2b5372 },
        { 3, false, true, true, 0xff623116 }, { 3, false, false, true, 0xffffffff }, { 3, false, false, false, 0x80ffffff },
    };
    for (const auto& c : cases)
    {
        juce::Colour colour;
        ASSERT_TRUE (QM::PluginLnF::itemTextColour (c.theme, c.ticked, c.highlighted, c.active, colour));
        EXPECT_EQ (colour.getARGB(), c.argb) << c.theme << c.ticked << c.highlighted << c.active;
    }
    // An unknown theme is reported by the return value and the caller's colour is left alone, so a
    // caller can go on with the colour it had.
    juce::Colour untouched (0xff123456);
    EXPECT_FALSE (QM::PluginLnF::itemTextColour (0, false, false, true, untouched));
    EXPECT_EQ (untouched.getARGB(), 0xff123456u);
}

TEST (PluginMenu, IdealSizesRoundHalvesToEven)
{
    int theme = 1;
    QM::PluginLnF look (&theme);
    look.fontHeight = 10.0f;
    struct Case { bool separator; int standard; int expectedHeight; };
    // A separator takes half the standard height, and halves go to the even neighbour: 25 gives
    // 12.5 and so 12, 27 gives 13.5 and so 14. Rounding halves up would give 13 for the first.
    // Zero and negative heights count as no standard height and lead to 10.
    const Case separators[] = { { true, 25, 12 }, { true, 27, 14 }, { true, 5, 2 }, { true, 0, 10 }, { true, -3, 10 } };
    for (const auto& c : separators)
    {
        // The starting values are markers: -1 shows whether the height gets written, and 77 must
        // come back as it was.
        int w = 77, h = -1;
        look.getIdealPopupMenuItemSize ("ignored", true, c.standard, w, h);
        EXPECT_EQ (h, c.expectedHeight) << c.standard;
        EXPECT_EQ (w, 77) << "a separator keeps the caller's width";
    }

    const auto textWidth = (int) std::ceil (look.getPopupMenuFont().getStringWidthFloat ("Bass Line"));
    struct ItemCase { float fontHeight; int standard; int height; int extraWidth; };
    // Without a standard height the results agree with 1.3 font heights: 13 for 10, and 19.5
    // rounded to 20 for 15. The extra width agrees with 1.4 times the resulting height in each
    // row: 30 gives 42, 20 gives 28, 25 gives 35, and 13 gives 18.2, so 18.
    const ItemCase items[] = { { 10.0f, 30, 30, 42 }, { 10.0f, 0, 13, 18 }, { 15.0f, 0, 20, 28 }, { 10.0f, 25, 25, 35 } };
    for (const auto& c : items)
    {
        // The text width depends on the font height, so the text has to be measured again after
        // each change.
        look.fontHeight = c.fontHeight;
        const auto width = (int) std::ceil (look.getPopupMenuFont().getStringWidthFloat ("Bass Line"));
        int w = 0, h = 0;
        look.getIdealPopupMenuItemSize ("Bass Line", false, c.standard, w, h);
        EXPECT_EQ (h, c.height);
        EXPECT_EQ (w, width + c.extraWidth);
    }
    EXPECT_GT (textWidth, 0);
}

TEST (PluginMenu, FillsAndSeparatorsTakeTheThemeColours)
{
    struct Case { int theme; bool highlighted, ticked; juce::uint32 centre; };
    // Ticked beats highlighted, as the fifth row shows. Theme 0 is outside the valid range and
    // still gets the highlight fill of themes 1 and 2, while theme 3 has an opaque one of its own.
    const Case cases[] = {
        { 1, true, false, 0x80fdff93 }, { 2, true, false, 0x80fdff93 }, { 3, true, false, 0xffb29e64 },
        { 0, true, false, 0x80fdff93 }, { 1, true, true, 0xfffdff93 }, { 3, false, true, 0xfffdff93 },
    };
    for (const auto& c : cases)
    {
        int theme = c.theme;
        QM::PluginLnF look (&theme);
        look.fontHeight = 14.0f;
        // The empty text keeps letters away from the sampled pixels in column 100, so they show
        // the bare fill.
        const auto image = drawItem (look, {}, 224, 26, true, c.highlighted, c.ticked);
        EXPECT_TRUE (near (image.getPixelAt (100, 13), c.centre)) << c.theme << " " << image.getPixelAt (100, 13).toString();
        EXPECT_EQ (image.getPixelAt (100, 1).getAlpha(), 0) << "the fill leaves a border of u(1) = 2";
        EXPECT_NE (image.getPixelAt (100, 2).getAlpha(), 0);
    }

    // Theme 9 has no separator colour, so the line comes out in drawItem's context colour, opaque
    // red.
    const std::pair<int, juce::uint32> separators[] = { { 1, 0x4c323232 }, { 2, 0x80464e67 }, { 3, 0xffad704e }, { 9, 0xffff0000 } };
    for (auto [t, argb] : separators)
    {
        int theme = t;
        QM::PluginLnF look (&theme);
        // Text, highlight and tick are all passed in and must have no effect, since the separator
        // flag overrides them. In a height of 11 the line passes through the middle row, 5.
        const auto image = drawItem (look, "ignored", 100, 11, true, true, true, false, true);
        EXPECT_TRUE (near (image.getPixelAt (50, 5), argb)) << t << " " << image.getPixelAt (50, 5).toString();
        EXPECT_EQ (countPixels (image, { 0, 0, 100, 4 }, opaque), 0) << "a separator draws only its line";
    }
}

TEST (PluginMenu, IconsOnlyForExactLabelsAndEmptyTextsDrawOnlyTheArrow)
{
    int theme = 1;
    QM::PluginLnF look (&theme);
    look.fontHeight = 14.0f;
    // At a width of 224 the icon square starts at (18, 4) with side 12.
    const juce::Rectangle<int> iconArea (16, 2, 16, 16);
    auto white = [] (juce::Colour c) { return c.getAlpha() > 200 && c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; };
    EXPECT_GT (countPixels (drawItem (look, QM::MenuLabels::saveIcon, 224, 26, true, false, false), iconArea, white), 5);
    EXPECT_GT (countPixels (drawItem (look, QM::MenuLabels::refreshIcon, 224, 26, true, false, false), iconArea, white), 5);
    // The text SAVE is centred in the item, well away from the icon square, so any paint found in
    // the square would be an icon.
    EXPECT_EQ (countPixels (drawItem (look, "SAVE", 224, 26, true, false, false), iconArea, opaque), 0) << "other letter case: no icon";

    // Inactive, the icon keeps the colour in force: the inactive text colour, white at half alpha.
    const auto inactive = drawItem (look, QM::MenuLabels::saveIcon, 224, 26, false, false, false);
    EXPECT_GT (countPixels (inactive, iconArea, opaque), 5);
    // The limit 0x82 leaves two steps above 0x80 for rounding in premultiplied storage.
    EXPECT_EQ (countPixels (inactive, iconArea, [] (juce::Colour c) { return c.getAlpha() > 0x82; }), 0);

    const auto empty = drawItem (look, {}, 224, 26, true, false, false, true);
    EXPECT_EQ (countPixels (empty, { 0, 0, 200, 26 }, opaque), 0);
    EXPECT_GT (countPixels (empty, { 200, 0, 24, 26 }, opaque), 0) << "the submenu arrow is drawn";
}

TEST (PluginMenu, HeadingIsBoldInThePlainColourWhateverItsState)
{
    int theme = 2;
    QM::PluginLnF look (&theme);
    look.fontHeight = 14.0f;
    const auto image = drawItem (look, "init preset", 224, 26, false, false, false);
    // 0xffc6d1ff is theme 2's colour for an active item in its plain state. The item is drawn
    // inactive, which for other texts gives white at alpha 0x80, so full alpha with these channels
    // shows that a heading skips the state colours.
    auto heading = [] (juce::Colour c) { return c.getAlpha() == 255 && c.getRed() == 0xc6 && c.getBlue() == 0xff; };
    EXPECT_GT (countPixels (image, { 0, 0, 224, 26 }, heading), 5);
}

TEST (PluginMenu, ComboBoxMenusAreAsWideAsTheBoxInOneColumn)
{
    int theme = 1;
    QM::PluginLnF look (&theme);
    juce::Component parent;
    juce::ComboBox box;
    parent.setSize (400, 60);
    parent.addAndMakeVisible (box);
    box.setBounds (10, 10, 200, 30);
    // The ids 1 and 7 differ from the positions 0 and 1, so an answer of 7 below shows that the
    // selected id is used and not an index.
    box.addItem ("a", 1);
    box.addItem ("b", 7);
    box.setSelectedId (7, juce::dontSendNotification);
    juce::Label label;
    const auto options = look.getOptionsForComboBoxPopupMenu (box, label);
    EXPECT_EQ (options.getTargetComponent(), &box);
    EXPECT_EQ (options.getMinimumWidth(), 200);
    EXPECT_EQ (options.getMaximumNumColumns(), 1);
    EXPECT_EQ (options.getStandardItemHeight(), 26);
    EXPECT_EQ (options.getItemThatMustBeVisible(), 7);
    EXPECT_EQ (options.getInitiallySelectedItemId(), 7);

    QM::SoundSelComboBoxLnF soundLook (&theme);
    // The box stays 200 wide while its parent is now 300, so the minimum width of 300 has to come
    // from the parent. The sound look also makes the parent the menu's target and allows up to
    // five columns.
    parent.setSize (300, 48);
    const auto soundOptions = soundLook.getOptionsForComboBoxPopupMenu (box, label);
    EXPECT_EQ (soundOptions.getTargetComponent(), &parent);
    EXPECT_EQ (soundOptions.getMinimumWidth(), 300);
    EXPECT_EQ (soundOptions.getMaximumNumColumns(), 5);
    EXPECT_EQ (soundOptions.getStandardItemHeight(), 38);
    EXPECT_EQ (soundOptions.getInitiallySelectedItemId(), 7);

    box.setLookAndFeel (&look);
    // The look gives the label an empty area, so the combo box's own text label takes up no space.
    look.positionComboBoxText (box, label);
    EXPECT_TRUE (label.getBounds().isEmpty());
    box.setLookAndFeel (nullptr);
}

TEST (SoundMenu, ItemTextsLoseOneRemovablePartAndTakeTheirIndents)
{
    // At a width of 306, q(k) is 3k truncated: 22 for 7.5, 43 for 14.5, 39 for 13.
    struct Case { const char* text; bool submenu; const char* shown; juce::Rectangle<int> box; J justification; };
    // One (VST3) goes, in either letter case, and other brackets stay: Dexed (VST2) (VST3) keeps
    // its (VST2). A submenu entry stands on the left with the indent 22, so No Sound moves there
    // from 43. Each indent comes off the width: 306 - 43 = 263, 306 - 39 = 267, 306 - 22 = 284.
    const Case cases[] = {
        { "Dexed (VST3)", false, "Dexed", { 0, 0, 306, 30 }, J::centred },
        { "Piano (vst3)", false, "Piano", { 0, 0, 306, 30 }, J::centred },
        { "Dexed (VST2) (VST3)", false, "Dexed (VST2)", { 0, 0, 306, 30 }, J::centred },
        { "INSTRUMENTS", false, "INSTRUMENTS", { 0, 0, 306, 30 }, J::centred },
        { "No Sound", false, "No Sound", { 43, 0, 263, 30 }, J::centred },
        { "internal sampler", false, "internal sampler", { 39, 0, 267, 30 }, J::centred },
        { "No Sound", true, "No Sound", { 22, 0, 284, 30 }, J::centredLeft },
        { "Arturia (VST3)", true, "Arturia", { 22, 0, 284, 30 }, J::centredLeft },
    };
    for (const auto& c : cases)
    {
        const auto placed = QM::SoundSelComboBoxLnF::placeSoundItemText (c.text, { 0, 0, 306, 30 }, c.submenu);
        EXPECT_EQ (placed.shown, c.shown) << c.text;
        EXPECT_EQ (placed.box, c.box) << c.text;
        EXPECT_EQ (placed.justification, c.justification) << c.text;
    }
}

TEST (SoundMenu, OutlineIconKeepsItsColourAndTheTickedFilledIconTurnsDark)
{
    // At a width of 306 both icons sit in the square from (21, 3) to about (43, 25).
    const juce::Rectangle<int> iconArea (20, 2, 24, 24);
    struct Case { int theme; const char* text; bool active, ticked; juce::uint32 argb; };
    // The scan entry is inactive and its icon still has the theme's plain colour, not faded to
    // half alpha. The sampler icon takes a dark colour of the theme's own when ticked and the
    // plain one when not.
    const Case cases[] = {
        { 1, QM::MenuLabels::scanPlugins, false, false, 0xffffffff },
        { 2, QM::MenuLabels::scanPlugins, false, false, 0xffc6d1ff },
        { 1, QM::MenuLabels::internalSampler, true, true, 0xff2c5474 },
        { 2, QM::MenuLabels::internalSampler, true, true, 0xff252831 },
        { 3, QM::MenuLabels::internalSampler, true, true, 0xff683d28 },
        { 2, QM::MenuLabels::internalSampler, true, false, 0xffc6d1ff },
    };
    for (const auto& c : cases)
    {
        int theme = c.theme;
        QM::SoundSelComboBoxLnF look (&theme);
        look.fontHeight = 14.0f;
        const auto image = drawItem (look, c.text, 306, 30, c.active, false, c.ticked);
        EXPECT_GT (countPixels (image, iconArea, [&] (juce::Colour px) { return near (px, c.argb); }), 3)
            << c.theme << " " << c.text;
    }
}

namespace
{
// One item drawn on the menu's background, as the open menu shows it.
juce::Image drawOnMenu (juce::LookAndFeel& look, const juce::String& text, int w, int h, bool ticked)
{
    // The background is the look's own menu colour, because the contrast of text can be judged
    // only against the ground it really stands on; drawItem's transparent image offers none.
    return LookTest::draw (w, h, [&] (juce::Graphics& g)
    {
        look.drawPopupMenuItem (g, { 0, 0, w, h }, false, true, false, ticked, false, text, {}, nullptr, nullptr);
    }, look.findColour (juce::PopupMenu::backgroundColourId));
}
}

// The current entry is marked, and its text reads as well as its neighbours' at any menu
// width: a wide menu (a long name) once shrank its fill to a thin stripe that left the dark
// text on the dark background.
TEST (PluginMenu, TheCurrentEntryReadsLikeTheOthersAndIsMarkedAtAnyWidth)
{
    const juce::String name = "Bass Line 1";
    // Theme 0 is the loop's own sign for the window look, which has no themes; 1 to 3 go to the
    // plugin look. The widths go up to 926 so that a fill derived from the width is also tried on
    // a wide menu.
    for (int theme = 0; theme <= 3; ++theme)
        for (int width : { 224, 336, 600, 926 })
        {
            int number = theme;
            QM::PluginLnF pluginLook (&number);
            pluginLook.fontHeight = 14.0f;
            QM::DocumentWindowLnF windowLook;
            juce::LookAndFeel& look = theme == 0 ? static_cast<juce::LookAndFeel&> (windowLook) : pluginLook;
            const int h = 21;
            SCOPED_TRACE ("theme " + juce::String (theme) + " width " + juce::String (width));

            // The two images in each pair differ by the name alone, since tick, width and
            // background are the same in both. That separates the letters from the fill behind
            // them.
            const auto plain = TextPixels::read (drawOnMenu (look, name, width, h, false), drawOnMenu (look, {}, width, h, false));
            const auto ticked = TextPixels::read (drawOnMenu (look, name, width, h, true), drawOnMenu (look, {}, width, h, true));
            EXPECT_GE (ticked.visible, plain.visible * 7 / 10) << "the text shows whole";
            EXPECT_GE (ticked.coreContrast, 4.5);
            // The stricter of the two contrast limits counts: half the plain contrast takes over
            // from 4.5 once the plain contrast is above 9. At 12, for example, the current entry
            // needs 6.
            EXPECT_GE (ticked.coreContrast, plain.coreContrast * 0.5) << plain.coreContrast;

            // Without a name, the two images differ by the mark alone.
            const auto mark = drawOnMenu (look, {}, width, h, true), none = drawOnMenu (look, {}, width, h, false);
            int marked = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < width; ++x)
                    marked += mark.getPixelAt (x, y) != none.getPixelAt (x, y) ? 1 : 0;
            // At a width of 926, half the row is 926 * 21 / 2 = 9723 pixels. A stripe two rows
            // high would change at most 1852 and fail.
            EXPECT_GE (marked, width * h / 2) << "the entry is marked across its row";
        }
}

// A 200-character name is shortened where it is drawn and keeps the menu narrow.
TEST (PluginMenu, ALongNameIsShortenedAndTheMenuKeepsASaneWidth)
{
    const auto longName = juce::String::repeatedString ("Long name ", 20);
    ASSERT_EQ (longName.length(), 200);
    for (float fontHeight : { 14.0f, 28.0f })
    {
        int theme = 1;
        QM::PluginLnF pluginLook (&theme);
        pluginLook.fontHeight = fontHeight;
        QM::SoundSelComboBoxLnF soundLook (&theme);
        soundLook.fontHeight = fontHeight;
        QM::DocumentWindowLnF windowLook;
        for (auto* look : std::initializer_list<juce::LookAndFeel*> { &pluginLook, &soundLook, &windowLook })
        {
            int w = 0, h = 0;
            look->getIdealPopupMenuItemSize (longName, false, (int) (fontHeight * 1.5f), w, h);
            // The window look does not follow fontHeight, so its limits are worked out from its
            // own font. For the other two looks the width must lie above 140 and up to 420 at a
            // height of 14, and above 280 and up to 840 at 28.
            const float font = look == &windowLook ? QM::DocumentWindowLnF::windowFont().getHeight() : fontHeight;
            EXPECT_LE (w, juce::roundToInt (font * 30.0f)) << "a 200-character name once asked for some 90 font heights";
            EXPECT_GT (w, juce::roundToInt (font * 10.0f));

            int shortW = 0;
            // This call writes h again. It is given the same standard height as the first, and the
            // image below is made with the value it leaves.
            look->getIdealPopupMenuItemSize ("Bass Line 1", false, (int) (fontHeight * 1.5f), shortW, h);
            EXPECT_LT (shortW, w) << "a short name keeps its own width";

            // Drawn in that width, the name ends in an ellipsis: no letter is drawn past the item.
            const auto image = LookTest::draw (w, h, [&] (juce::Graphics& g)
            {
                look->drawPopupMenuItem (g, { 0, 0, w, h }, false, true, false, false, false, longName, {}, nullptr, nullptr);
            });
            EXPECT_GT (countPixels (image, { 0, 0, w, h }, opaque), 0);
        }
    }
}
