// The pattern browser's menu as it opens: the current preset marked and readable, a long
// name kept from widening the menu, and time-signature folders in the selector's order.
#include "BrowserRig.h"
#include "presets/FolderNode.h"

using namespace BrowserTest;

namespace
{
/** The menu the drop-down opens, its current entry ticked as the combo box ticks it. */
juce::PopupMenu menuAsOpened (VarnPresetSelComp& browser)
{
    // Copying a PopupMenu copies its sub-menus too, so the ticks set below stay in this copy and
    // the browser's own menu is left as it was.
    juce::PopupMenu menu (*browser.getPresetMenu().getRootMenu());
    const int selected = browser.getPresetMenu().getSelectedId();
    // The second argument makes the iterator descend into sub-menus, where the presets are.
    // Entries with id 0 are passed over: with nothing selected the selected id is 0 as well, and
    // they would all be ticked.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID != 0)
            it.getItem().isTicked = it.getItem().itemID == selected;
    return menu;
}

// Looks at the top level only, and returns null when no entry of that text has a sub-menu. The
// result belongs to the menu passed in and is valid only as long as that menu is.
const juce::PopupMenu* subMenuNamed (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text && it.getItem().subMenu != nullptr)
            return it.getItem().subMenu.get();
    return nullptr;
}

// Lists the top level in menu order, a sub-menu by its title alone, so that joining the texts
// compares both the entries and their order.
juce::StringArray textsOf (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            texts.add (it.getItem().text);
    return texts;
}

/** Opens a menu on the desktop in the browser's look and returns its window. */
juce::Component* openOnDesktop (juce::PopupMenu& menu, Rig& rig, VarnPresetSelComp& browser)
{
    auto& desktop = juce::Desktop::getInstance();
    // The menu's window is known only by being new: whatever is on the desktop now is remembered,
    // and the first check that finds another component ends the wait below.
    std::vector<juce::Component*> before;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        before.push_back (desktop.getComponent (i));

    menu.setLookAndFeel (&rig.look);
    juce::Label label;
    // The menu is placed against a strip one pixel high and as wide as the browser, in place of
    // the combo box component.
    const auto options = rig.look.getOptionsForComboBoxPopupMenu (browser.getPresetMenu(), label)
                             .withTargetComponent (nullptr)
                             .withTargetScreenArea ({ 900, 100, browser.getWidth(), 1 });
    menu.showMenuAsync (options);
    juce::Component* shown = nullptr;
    // showMenuAsync returns without waiting for a choice, so messages are run until the window
    // turns up. If none does, the result is null, which the caller has to check.
    TestHelpers::runMessageLoopUntil ([&]
    {
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (std::find (before.begin(), before.end(), desktop.getComponent (i)) == before.end())
                shown = desktop.getComponent (i);
        return shown != nullptr;
    });
    return shown;
}
}

// Runs six times, three themes at two scales, each with a rig of its own. The user folder's
// sub-menu is opened by itself, then measured by its window width and by the pixels of a snapshot.
TEST (PatternMenuLook, TheCurrentUserPresetIsMarkedAndALongNameKeepsTheMenuNarrow)
{
    // Twenty times ten characters is 200; trimEnd drops the last space, leaving 199, and the "!"
    // brings it back to 200. The name therefore does not end in a space.
    const auto longName = juce::String::repeatedString ("Long name ", 20).trimEnd() + "!";
    ASSERT_EQ (longName.length(), 200);
    const auto pictures = juce::File (TINDRAL_BUILD_DIR).getChildFile ("pattern-menu");
    pictures.createDirectory();

    for (int theme = 1; theme <= 3; ++theme)
        for (int scale : { 1, 2 })
        {
            SCOPED_TRACE ("theme " + juce::String (theme) + " x" + juce::String (scale));
            Rig rig;
            rig.state.theme = theme;
            rig.look.applyTheme();
            rig.look.fontHeight = 14.0f * (float) scale;
            writePreset (rig.user.getChildFile (presetFile ("Alpha")), "Alpha");
            writePreset (rig.user.getChildFile (presetFile (longName)), longName);
            writePreset (rig.user.getChildFile (presetFile ("Zeta")), "Zeta");
            auto& b = rig.openScanned (224 * scale);
            rig.choose (longName);
            ASSERT_TRUE (rig.waitForIdle());

            auto menu = menuAsOpened (b);
            auto* user = subMenuNamed (menu, Texts::userFolder);
            ASSERT_NE (user, nullptr);
            // Opens a copy, since openOnDesktop sets a look on the menu it is given.
            juce::PopupMenu shown (*user);
            bool ticked = false;
            for (juce::PopupMenu::MenuItemIterator it (shown); it.next();)
                ticked = ticked || (it.getItem().isTicked && it.getItem().text == longName);
            EXPECT_TRUE (ticked) << "the current preset is the ticked entry";

            auto* window = openOnDesktop (shown, rig, b);
            ASSERT_NE (window, nullptr);
            // The limit grows with the font: at scale 2 the font height is 28, so it is 28 times
            // maxMenuItemEms plus 16 pixels.
            const int sane = juce::roundToInt (rig.look.fontHeight * QM::DocumentWindowLnF::maxMenuItemEms) + 8 * scale;
            EXPECT_LE (window->getWidth(), sane) << "a 200-character name once made it 926 pixels wide";
            EXPECT_GE (window->getWidth(), b.getWidth());

            const auto image = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
            juce::FileOutputStream out (pictures.getChildFile ("user-menu-theme" + juce::String (theme) + "-x" + juce::String (scale) + ".png"));
            // The picture is only for looking at, so a file that cannot be opened does not fail
            // the test. A FileOutputStream starts at the end of an existing file; without going
            // back to 0 and truncating, a second run would append to the old picture.
            if (out.openedOk())
            {
                out.setPosition (0);
                out.truncate();
                juce::PNGImageFormat().writeImageToStream (image, out);
            }

            // The current entry's row: its yellow fill covers most of the row's height.
            int tallestYellow = 0;
            // Samples every seventh column in the middle half of the window. A column that crosses
            // a letter has its run cut short, so the longest run over all columns is the one that
            // counts.
            for (int x = window->getWidth() / 4; x < window->getWidth() * 3 / 4; x += 7)
            {
                int run = 0;
                for (int y = 0; y < image.getHeight(); ++y)
                {
                    const auto c = image.getPixelAt (x, y);
                    // A pixel counts as yellow with red and green above 230 and blue from 121 to
                    // 179. Any other pixel sets the run back to 0, so separate stripes never add
                    // up to a tall one.
                    run = (c.getRed() > 230 && c.getGreen() > 230 && c.getBlue() > 120 && c.getBlue() < 180) ? run + 1 : 0;
                    tallestYellow = juce::jmax (tallestYellow, run);
                }
            }
            // For a browser 24 pixels high the row is taken as 21 pixels, and the yellow run must
            // then be at least 14.
            const int itemHeight = (int) ((float) b.getHeight() * 0.89f);
            EXPECT_GE (tallestYellow, itemHeight * 2 / 3) << "the marked row, not a thin stripe";

            // The open menu uses the rig's look, and the rig is destroyed at the end of this pass.
            // The menu is dismissed and messages are run first, so that its window can go before
            // the look does.
            juce::PopupMenu::dismissAllActiveMenus();
            TestHelpers::runMessageLoop (30);
        }
}

// The expected order differs from sorting by text, which would put 10-8 before 4-4, and from
// sorting by number, which would put 3-4 before 4-4. The folders are written in a mixed order, so
// creation order does not give it either.
TEST (PatternMenuLook, TimeSignatureFoldersFollowTheSelectorInTheMenuAndTheListing)
{
    Rig rig;
    const auto strings = rig.factory.getChildFile ("Short Strings");
    const char* const onDisk[] = { "15-8", "3-4", "10-8", "4-4", "7-8", "13-8", "11-8", "5-8", "9-8", "5-4", "6-8" };
    for (auto* signature : onDisk)
    {
        const auto folder = "Short Strings (" + juce::String (signature) + ")";
        writePreset (strings.getChildFile (folder).getChildFile (presetFile ("S " + juce::String (signature))),
                     "S " + juce::String (signature), true, "0");
    }
    // A folder without a time signature in its name has to come after all those that have one.
    writePreset (strings.getChildFile ("Short Strings Extra").getChildFile (presetFile ("X")), "X", true);
    const juce::String expected = "Short Strings (4-4)|Short Strings (3-4)|Short Strings (5-4)|Short Strings (5-8)|"
                                  "Short Strings (6-8)|Short Strings (7-8)|Short Strings (9-8)|Short Strings (10-8)|"
                                  "Short Strings (11-8)|Short Strings (13-8)|Short Strings (15-8)|Short Strings Extra";

    // The listing of the folder.
    juce::StringArray listed;
    // The loop refers to a member of the temporary node, which keeps the whole node alive until
    // the loop ends. Reaching the children through a function that returns a reference would not.
    for (auto& child : ZB::Presets::FolderNode (strings, "*").children)
        listed.add (child.folder.getFileName());
    EXPECT_EQ (listed.joinIntoString ("|"), expected);

    // The drop-down's menu.
    auto& b = rig.openScanned();
    auto* folder = subMenuNamed (*b.getPresetMenu().getRootMenu(), "Short Strings");
    ASSERT_NE (folder, nullptr);
    EXPECT_EQ (textsOf (*folder).joinIntoString ("|"), expected);
}
