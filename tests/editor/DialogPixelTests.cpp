// The dialogs the editor shows, each opened the way the musician meets it, read from its
// pixels in every theme at both editor sizes and both pixel scales: the icon whole inside
// the box and clear of the title and text, and no large empty band inside the box.
#include "EditorTestRig.h"
#include "editor/browsers/SoundPresetSelComp.h"
#include "editor/browsers/VarnPresetSelComp.h"
#include "editor/shell/SarvoVarnelEditor.h"
#include "presets/PresetTexts.h"
#include "presets/VarnelPreset.h"
#include "support/AlertPixels.h"

namespace
{
/** On the screen, as an editor a host shows (the notices of a restore wait for one). */
void showOnScreen (juce::Component& editor)
{
    // Style flags 0 ask for a plain native window. A top-level component counts as showing only
    // when it has such a window and is visible, so both calls are needed.
    editor.addToDesktop (0);
    editor.setVisible (true);
}

// Searches depth first and tests the root itself before its children, so the first match in child
// order wins. The component stays owned by the tree, and null means that no component of the type
// was found.
template <typename Type>
Type* findChild (juce::Component& root)
{
    if (auto* found = dynamic_cast<Type*> (&root))
        return found;
    for (auto* child : root.getChildren())
        if (auto* found = findChild<Type> (*child))
            return found;
    return nullptr;
}

/** Every alert box shown now: inside the editor or on the desktop. */
std::vector<juce::AlertWindow*> shownAlerts (juce::Component& editor)
{
    // A box can sit among the editor's direct children or be a desktop window of its own, so both
    // places are read. Deeper descendants of the editor are not searched. The pointers are
    // borrowed and hold only while the boxes live.
    std::vector<juce::AlertWindow*> found;
    for (auto* child : editor.getChildren())
        if (auto* box = dynamic_cast<juce::AlertWindow*> (child); box != nullptr && box->isVisible())
            found.push_back (box);
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); box != nullptr && box->isVisible())
            found.push_back (box);
    return found;
}

/** The question about an empty instrument list, once it shows: it comes when the sound
    browser's listing, made on the browser's own thread, is in. */
juce::AlertWindow* emptyListQuestion (juce::Component& editor)
{
    juce::AlertWindow* found = nullptr;
    // The shared timer is ticked inside the condition, so whatever depends on it moves on while
    // the messages run. If the time limit passes first, found is still null, which the callers
    // test for.
    TestHelpers::runMessageLoopUntil ([&]
    {
        TestHelpers::tickSharedTimer();
        for (auto* shown : shownAlerts (editor))
            if (shown->getName() == "No instruments found")
                found = shown;
        return found != nullptr;
    }, 20000);
    return found;
}

// Works on the copied list, so closing a box cannot upset the loop. A modal box is ended with
// result 0. Its callback and any deletion follow later from the message loop, which is why the box
// can still be hidden here and why the loop runs briefly at the end.
void closeAll (juce::Component& editor)
{
    for (auto* box : shownAlerts (editor))
    {
        if (box->isCurrentlyModal())
            box->exitModalState (0);
        box->setVisible (false);
    }
    TestHelpers::runMessageLoop (20);
}

/** The tallest run of rows inside the box, between its title and its buttons, that shows
    nothing but the box's own ground (in pixels of the image). */
int tallestEmptyBand (juce::AlertWindow& box, float scale)
{
    // Two pictures of the same box are compared at equal coordinates: one as shown with all its
    // content, the other of the box drawn alone. A pixel that differs belongs to the content.
    const auto r = AlertPixels::read (box, scale);
    const auto bare = AlertPixels::drawBox (box, scale);
    // Both start at the image height, which stands for "not found": without a visible button the
    // search runs to the bottom edge. A button's position is in component units and is scaled to
    // image pixels, so y 120 at scale 2 becomes row 240.
    int top = r.box.getHeight(), buttonsTop = r.box.getHeight();
    for (auto* child : box.getChildren())
        if (child->isVisible() && dynamic_cast<juce::Button*> (child) != nullptr)
            buttonsTop = juce::jmin (buttonsTop, (int) ((float) child->getY() * scale));
    // Finds the first row with any content, so the margin above the title is not counted. The
    // break leaves only the inner loop; the test on top ends the outer one. If no row differs, top
    // stays at the height, the next loop has no rows and the result is 0.
    for (int y = 0; y < buttonsTop && top == r.box.getHeight(); ++y)
        for (int x = 0; x < r.box.getWidth(); ++x)
            if (AlertPixels::differs (r.whole.getPixelAt (x, y), bare.getPixelAt (x, y)))
            {
                top = y;
                break;
            }
    // Counts empty rows in succession and starts again at each row with content: empty, empty,
    // drawn, empty gives runs of 1, 2, 0, 1 and a tallest of 2. The gap between the last text and
    // the buttons counts too.
    int tallest = 0, run = 0;
    for (int y = top; y < buttonsTop; ++y)
    {
        bool empty = true;
        for (int x = 0; x < r.box.getWidth() && empty; ++x)
            empty = ! AlertPixels::differs (r.whole.getPixelAt (x, y), bare.getPixelAt (x, y));
        run = empty ? run + 1 : 0;
        tallest = juce::jmax (tallest, run);
    }
    return tallest;
}

// One dialog to check: open brings it up, and title is the name its alert window is then found by.
// Titles may repeat in the list, so they do not identify an entry.
struct Opened
{
    juce::String title;
    std::function<void (EditorRig&, SarvoVarnelEditor&)> open;
};
}

// Each of the seven dialogs is opened in three themes and three size and scale pairs, 63 rounds in
// all, each with its own processor and editor. A round first clears the question about the empty
// list, then opens the dialog, measures it and saves its picture.
TEST (EditorDialogs, EveryDialogKeepsItsIconWholeAndClearAndHasNoEmptyBand)
{
    const auto pictures = juce::File (TINDRAL_BUILD_DIR).getChildFile ("dialogs");
    pictures.createDirectory();

    const Opened dialogs[] = {
        { "Replace preset?", [] (EditorRig& rig, SarvoVarnelEditor& editor)
          {
              auto* browser = findChild<VarnPresetSelComp> (editor);
              // A failed assertion returns from this lambda only. The test itself goes on and ends
              // where the expected box is not found.
              ASSERT_NE (browser, nullptr);
              const auto user = rig.model.patternPreset.getRootFolder (ZB::Presets::Texts::userLabel);
              user.createDirectory();
              // The preset has to exist before the save, or there would be nothing to replace. The
              // chooser below answers "Bass" without the extension, so the question also depends
              // on the browser matching that name to the existing file.
              rig.model.patternPreset.saveAs (user.getChildFile ("Bass." + juce::String (VarnelPreset::extension)));
              // Stands in for the file chooser and answers at once. The folder is captured by
              // value because the function stays in the browser after this lambda has returned.
              browser->chooseFile = [user] (const PresetBrowserBase::FileRequest&, std::function<void (const juce::File&)> done)
              {
                  done (user.getChildFile ("Bass"));
              };
              browser->saveAsNewPreset();
          } },
        { "No preset name", [] (EditorRig& rig, SarvoVarnelEditor& editor)
          {
              auto* browser = findChild<VarnPresetSelComp> (editor);
              ASSERT_NE (browser, nullptr);
              const auto user = rig.model.patternPreset.getRootFolder (ZB::Presets::Texts::userLabel);
              browser->chooseFile = [user] (const PresetBrowserBase::FileRequest&, std::function<void (const juce::File&)> done)
              {
                  // The name is a space and a dot: not an empty string, yet one that has to be
                  // answered as no name at all.
                  done (user.getChildFile (" ."));
              };
              browser->saveAsNewPreset();
          } },
        { "Replace preset?", [] (EditorRig& rig, SarvoVarnelEditor& editor)
          {
              auto* browser = findChild<SoundPresetSelComp> (editor);
              ASSERT_NE (browser, nullptr);
              const auto folder = browser->getTargetFolder();
              folder.createDirectory();
              // The text is no real preset; the file only has to be there for the question to come
              // up.
              folder.getChildFile ("Bass." + juce::String (SoundPreset::fileExtension)).replaceWithText ("kept");
              browser->chooseFile = [folder] (const PresetBrowserBase::FileRequest&, std::function<void (const juce::File&)> done)
              {
                  done (folder.getChildFile ("Bass"));
              };
              browser->saveAsNewPreset();
          } },
        { "Cannot load the instrument Alpha", [] (EditorRig& rig, SarvoVarnelEditor&)
          {
              HostManager::Alert alert;
              alert.title = "Cannot load the instrument Alpha";
              alert.message = "The plug-in file is missing or damaged.";
              // The alert is built by hand and given straight to the presenter, so no instrument
              // has to be loaded or fail.
              rig.processor.hostManager.alertPresenter (alert);
          } },
        { "Instrument not found", [] (EditorRig& rig, SarvoVarnelEditor& editor)
          {
              showOnScreen (editor);
              HostManager::Alert alert;
              // The entry before leaves this at its default, so both kinds of alert are drawn.
              alert.isQuestion = true;
              alert.title = "Instrument not found";
              alert.message = "The instrument Alpha is not where it was. Look for it again?";
              rig.processor.hostManager.alertPresenter (alert);
          } },
        // What a restored sound leaves for the editor when its instrument is missing.
        // Shown only by an editor on the screen.
        { "Cannot load the instrument Kars-vst", [] (EditorRig& rig, SarvoVarnelEditor& editor)
          {
              showOnScreen (editor);
              juce::PluginDescription kars;
              kars.name = "Kars-vst";
              kars.pluginFormatName = "VST";
              kars.fileOrIdentifier = "/usr/lib/vst/Kars-vst.so";
              auto& host = rig.processor.hostManager;
              host.setPluginDescription (kars);
              host.errorText = HostManager::missingPluginFileNotice (kars.name, kars.fileOrIdentifier);
              // Nothing is presented directly here: the notice is left in errorText, and the box
              // comes from the tick. The tick therefore has to follow once all the host's fields
              // are set.
              TestHelpers::tickSharedTimer();
          } },
        { "Instrument not found", [] (EditorRig& rig, SarvoVarnelEditor& editor)
          {
              showOnScreen (editor);
              auto& host = rig.processor.hostManager;
              // Takes the same route as the entry before, but also fills in the missing file and
              // name, and the box expected has the other title.
              host.missingPluginFile = "/opt/elsewhere/lib/vst/Kars-vst.so";
              host.missingPluginName = "Kars-vst";
              host.errorText = HostManager::pluginNotInstalledNotice (host.missingPluginName, host.missingPluginFile);
              TestHelpers::tickSharedTimer();
          } },
    };

    struct Size { int width; float scale; };
    // The scale applies to the picture only, not to the editor's size: 989 at scale 2 and 1978 at
    // scale 1 both cover 1978 pixels, but with different layouts behind them.
    for (auto size : { Size { 989, 1.0f }, Size { 1978, 1.0f }, Size { 989, 2.0f } })
        for (int theme = 1; theme <= 3; ++theme)
        {
            int index = 0;
            for (const auto& dialog : dialogs)
            {
                SCOPED_TRACE (dialog.title + " theme " + juce::String (theme) + " width " + juce::String (size.width)
                              + " scale " + juce::String (size.scale));
                EditorRig rig;
                rig.state.theme = theme;
                SarvoVarnelEditor editor (rig.context());
                // Multiplying first keeps the integer division exact: 1978 * 430 / 989 is 860,
                // whereas 430 / 989 alone would be 0.
                editor.setSize (size.width, size.width * 430 / 989);
                // This question comes up late in every new editor. Waiting for it and closing it
                // here keeps it from appearing over the dialog under test.
                ASSERT_NE (emptyListQuestion (editor), nullptr);
                closeAll (editor);

                dialog.open (rig, editor);
                TestHelpers::runMessageLoop (20);
                juce::AlertWindow* box = nullptr;
                for (auto* shown : shownAlerts (editor))
                    if (shown->getName() == dialog.title)
                        box = shown;
                ASSERT_NE (box, nullptr);

                EXPECT_TRUE (AlertPixels::iconIsWholeAndClear (*box, size.scale));
                // The limit is 40 units of the layout, so 40 pixels at scale 1 and 80 at scale 2.
                EXPECT_LT (tallestEmptyBand (*box, size.scale), juce::roundToInt (40.0f * size.scale));
                // The number keeps apart dialogs that share a title. The first picture is
                // "1-theme1-989-x1.png"; the cast to int loses nothing, as the scales used are
                // whole.
                AlertPixels::save (*box, size.scale, pictures.getChildFile (juce::String (++index) + "-theme" + juce::String (theme) + "-"
                                                                            + juce::String (size.width) + "-x" + juce::String ((int) size.scale)
                                                                            + ".png"));
                // A box left on the desktop would still be listed among the shown alerts of the
                // next round.
                closeAll (editor);
            }
        }
}

// The question about an empty instrument list comes up as the editor opens and stays while the
// musician resizes the editor: laid out once, it is scaled with the editor as a whole, so at
// twice the width it is the same box twice as large, its captions on one line each.
TEST (EditorDialogs, TheEmptyListQuestionScalesWithTheEditorAsAWhole)
{
    const auto pictures = juce::File (TINDRAL_BUILD_DIR).getChildFile ("dialogs");
    pictures.createDirectory();

    for (int theme = 1; theme <= 3; ++theme)
    {
        SCOPED_TRACE ("theme " + juce::String (theme));
        EditorRig rig;
        rig.state.theme = theme;
        SarvoVarnelEditor editor (rig.context());
        editor.setSize (989, 430);
        auto* box = emptyListQuestion (editor);
        ASSERT_NE (box, nullptr);
        // Screen bounds include the transforms of the box and its parents. Plain bounds would not
        // show a change made by scaling alone.
        const auto small = box->getScreenBounds();

        editor.setSize (1978, 860);
        TestHelpers::runMessageLoop (20);
        // The same pointer means that the box was scaled and not closed and built again.
        ASSERT_EQ (emptyListQuestion (editor), box);
        const auto large = box->getScreenBounds();
        // The bounds are whole pixels, so rounding can move them a little away from the exact
        // double.
        EXPECT_NEAR (large.getWidth(), small.getWidth() * 2, 4);
        EXPECT_NEAR (large.getHeight(), small.getHeight() * 2, 4);

        for (auto* child : box->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
            {
                // The font and the width are both in the button's own units, before any scaling,
                // so the comparison does not depend on the editor's size.
                const auto font = button->getLookAndFeel().getTextButtonFont (*button, button->getHeight());
                EXPECT_LT (font.getStringWidthFloat (button->getButtonText()), (float) button->getWidth())
                    << button->getButtonText() << " fits its button on one line";
            }
        EXPECT_TRUE (AlertPixels::iconIsWholeAndClear (*box, 1.0f));
        AlertPixels::save (*box, 1.0f, pictures.getChildFile ("empty-list-theme" + juce::String (theme) + "-989-to-1978.png"));
        closeAll (editor);
    }
}
