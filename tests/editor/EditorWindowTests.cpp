/*
 * Exercises the whole editor window without a host: its size and scaling, the preferences file,
 * the themes, the main panel and the credits page with its link. Most tests build a rig, open an
 * editor on it, change the shared state or call a mouse handler, and then run the message loop or
 * tick the shared timer before looking at the result. The link tests put a small script named
 * xdg-open on the PATH, so that no real browser is started.
 */
#include "EditorTestRig.h"
#include "editor/shell/BackgroundImages.h"
#include "editor/pages/CreditsWindow.h"
#include "editor/shell/MainShapesWindow.h"
#include "editor/shell/MainWindow.h"
#include "editor/shell/PluginWindow.h"
#include "editor/shell/SarvoVarnelEditor.h"
#include "base/ui/FontManager.h"
#include "platform/ChildProcesses.h"

namespace
{
// A component's bounds leave out its own transform. With it applied, bounds of 989 by 390 under a
// scale of 2 read as 1978 by 780 in the parent.
juce::Rectangle<float> drawnBounds (const juce::Component& c)
{
    return c.getBounds().toFloat().transformedBy (c.getTransform());
}

// Null while the main window shows something else, such as the credits page, so it also serves to
// tell which page is up.
PluginWindow* panelOf (SarvoVarnelEditor& editor)
{
    return dynamic_cast<PluginWindow*> (editor.getMainWindow()->getContent());
}
}

TEST (EditorWindow, OpensAtItsDesignSizeAndScalesAsOnePicture)
{
    EditorRig rig;
    SarvoVarnelEditor editor (rig.context());
    EXPECT_EQ (editor.getWidth(), 989);
    EXPECT_EQ (editor.getHeight(), 430);
    EXPECT_TRUE (rig.state.mainWindowShown);
    // The main window takes 390 of the 430 rows; the other 40 belong to the help bar, which is why
    // the bar starts at 780 and is 80 high at twice the size.
    EXPECT_EQ (drawnBounds (*editor.getMainWindow()), juce::Rectangle<float> (0, 0, 989, 390));

    editor.setSize (1978, 860);
    EXPECT_EQ (drawnBounds (*editor.getMainWindow()), juce::Rectangle<float> (0, 0, 1978, 780));
    EXPECT_EQ (drawnBounds (*editor.getHelpBar()), juce::Rectangle<float> (0, 780, 1978, 80));
    EXPECT_FLOAT_EQ (editor.getPluginLookAndFeel().fontHeight, 28.0f);

    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 700);
    EXPECT_EQ (constrainer->getMinimumHeight(), 273);
    // The design size has exactly this ratio: 430 * 2.3 is 989.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 2.3);
    EXPECT_TRUE (editor.isResizable());
}

TEST (EditorWindow, WritesThePreferencesFirstAndReadsThemAfterwards)
{
    EditorRig rig;
    // Without a file the first editor has nothing to read and has to write one, with theme 2.
    rig.state.preferencesFile.deleteFile();
    {
        SarvoVarnelEditor editor (rig.context());
    }
    ASSERT_TRUE (rig.state.preferencesFile.existsAsFile());
    EXPECT_TRUE (rig.state.preferencesFile.loadFileAsString().contains ("theme:2"));

    rig.state.preferencesFile.replaceWithText ("theme:3\r\n");
    {
        // The theme has to be in the shared state as soon as the constructor returns; no tick is
        // run.
        SarvoVarnelEditor editor (rig.context());
        EXPECT_EQ (rig.state.theme, 3);
    }
    // A damaged file keeps the theme the editor has.
    rig.state.preferencesFile.replaceWithText ("theme:7\r\n");
    {
        SarvoVarnelEditor editor (rig.context());
        EXPECT_EQ (rig.state.theme, 3);
    }
    rig.state.preferencesFile.deleteFile();
}

TEST (EditorWindow, FollowsTheTheme)
{
    EditorRig rig;
    rig.state.theme = 1;
    SarvoVarnelEditor editor (rig.context());
    // Pictures may still be decoding when the editor opens, so the test waits before it keeps one
    // to compare with.
    ASSERT_TRUE (BackgroundImages::waitUntilShown());
    // Comparing juce::Image objects compares the pixel data they share, not the pixels one by one.
    // Equality with this copy further down therefore means that the very same decoded picture is
    // back.
    const auto first = editor.getBackgroundImage().getImage();
    ASSERT_TRUE (first.isValid());

    // The colours change within one tick; a picture not decoded yet follows when it is.
    rig.state.theme = 3;
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (editor.getPluginLookAndFeel().findColour (100), juce::Colour (0xff3d1707));
    ASSERT_TRUE (BackgroundImages::waitUntilShown());
    const auto third = editor.getBackgroundImage().getImage();
    EXPECT_TRUE (third.isValid());
    EXPECT_NE (third, first);

    // A picture decoded before is back within the same tick.
    rig.state.theme = 1;
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (editor.getBackgroundImage().getImage(), first);

    EXPECT_EQ (SarvoVarnelEditor::backgroundColourFor (3), juce::Colour (0xff54240d));
    // The empty optional is the answer for a theme without colours, which the tick below has to
    // survive with the old picture in place.
    EXPECT_FALSE (SarvoVarnelEditor::backgroundColourFor (7).has_value());
    rig.state.theme = 7; // outside 1..3: the picture stays
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (editor.getBackgroundImage().getImage(), first);
}

TEST (EditorWindow, CreditsPageReplacesThePanelAndGivesItBack)
{
    EditorRig rig;
    SarvoVarnelEditor editor (rig.context());
    auto* main = editor.getMainWindow();
    main->openCredits();
    // The page may be swapped only once messages run, so the test waits for the content instead of
    // reading it right after the call.
    TestHelpers::runMessageLoopUntil ([&] { return dynamic_cast<CreditsWindow*> (main->getContent()) != nullptr; });
    auto* credits = dynamic_cast<CreditsWindow*> (main->getContent());
    ASSERT_NE (credits, nullptr);
    EXPECT_FALSE (rig.state.mainWindowShown);
    // One child means that the panel was taken out and does not lie hidden under the page.
    EXPECT_EQ (main->getNumChildComponents(), 1);
    EXPECT_TRUE (credits->getTitle().getText().endsWith (rig.processor.wrapperTypeName));

    editor.setSize (1978, 860);
    EXPECT_EQ (drawnBounds (*credits), juce::Rectangle<float> (0, 0, 1978, 780));

    // A link opens its target and leaves the page open.
    juce::String launched;
    // The launcher is shared by all credits pages, so a copy is kept and put back straight after
    // the press. The replacement refers to a local variable and must not outlive this test.
    auto saved = CreditsWindow::linkLauncher();
    CreditsWindow::linkLauncher() = [&] (const juce::String& target, std::function<void (bool)> done) { launched = target; done (true); };
    credits->getWebLink().mouseDown (pressOn (credits->getWebLink()));
    CreditsWindow::linkLauncher() = saved;
    EXPECT_EQ (launched, CreditsWindow::webTarget);
    TestHelpers::runMessageLoop (20);
    EXPECT_EQ (main->getContent(), credits);

    // A press on the page brings the panel back.
    credits->mouseDown (pressOn (*credits));
    // From here on the credits pointer must not be used, as the page may be gone once the panel is
    // back.
    TestHelpers::runMessageLoopUntil ([&] { return panelOf (editor) != nullptr; });
    EXPECT_NE (panelOf (editor), nullptr);
    EXPECT_TRUE (rig.state.mainWindowShown);
}

// A link hands its address to the desktop's opener (xdg-open). Where there is none, or it
// fails, the musician is told the address, as a folder that cannot be shown is named;
// where it opens the link, nothing else is shown.
TEST (CreditsWindow, aLinkNoProgramOpensIsNamedInANotice)
{
    // The page receives a pointer to the theme, so the variable is declared first and outlives it.
    int theme = 1;
    CreditsWindow credits (&theme, "VST3", [] {});
    std::vector<EditorMessages::Message> notices;
    credits.presentMessage = [&] (const EditorMessages::Message& m) { notices.push_back (m); };

    // A null script means that no xdg-open is put in the folder at all. The opens flag tells which
    // outcome the loop checks: silence or one notice.
    struct Opener { const char* label; const char* script; bool opens; };
    const Opener openers[] = {
        { "no opener", nullptr, false },
        { "an opener that fails", "exit 4", false },
        { "an opener that opens it", "exit 0", true },
    };
    // Copied into a string because the pointer getenv returns may no longer hold after setenv.
    const juce::String savedPath (getenv ("PATH"));
    for (const auto& opener : openers)
    {
        SCOPED_TRACE (opener.label);
        const auto bin = TestHelpers::makeTempFolder ("link-opener");
        // The script writes its first argument here, which shows both that it ran and which
        // address it was given.
        const auto ran = bin.getChildFile ("ran");
        if (opener.script != nullptr)
        {
            const auto script = bin.getChildFile ("xdg-open");
            // The line ending is given because JUCE writes "\r\n" by default, and with that the
            // first line would name an interpreter called "/bin/sh\r".
            ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\necho \"$1\" > '" + ran.getFullPathName() + "'\n" + opener.script + "\n",
                                                 false, false, "\n"));
            ASSERT_TRUE (script.setExecutePermission (true));
        }
        notices.clear();
        // The PATH holds nothing but this folder, so an opener installed on the machine cannot be
        // found. The script manages without a PATH, as it uses an absolute shell path and the
        // shell's own echo and exit. The old value is back before any waiting starts.
        setenv ("PATH", bin.getFullPathName().toRawUTF8(), 1);
        credits.getWebLink().mouseDown (pressOn (credits.getWebLink()));
        setenv ("PATH", savedPath.toRawUTF8(), 1);

        // The file alone is not enough: it is written before the script exits, and the exit code
        // decides the outcome. So the wait also asks for the child to have ended and been reaped.
        if (opener.script != nullptr)
            ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ran.existsAsFile() && ZB::ChildProcesses::getInstance().reapAndCountRunning() == 0; }, 60000));
        if (opener.opens)
        {
            // A notice would come through the message loop, so the loop gets some time before the
            // list is expected to be empty.
            TestHelpers::runMessageLoop (50);
            EXPECT_TRUE (notices.empty());
            EXPECT_EQ (ran.loadFileAsString().trim(), CreditsWindow::webTarget);
            continue;
        }
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! notices.empty(); }, 60000));
        ASSERT_EQ (notices.size(), 1u);
        EXPECT_EQ (notices[0].title, CreditsWindow::linkNotOpenedTitle);
        EXPECT_TRUE (notices[0].text.contains (CreditsWindow::webTarget)) << notices[0].text;
    }
}

TEST (CreditsWindow, ColoursByTheme)
{
    EXPECT_EQ (CreditsWindow::captionColourFor (3), juce::Colour (0xff54240d));
    EXPECT_EQ (CreditsWindow::textColourFor (3), juce::Colour (0xff6e2a0c));
    EXPECT_EQ (CreditsWindow::captionColourFor (1), juce::Colour (0xfffdff93));
    EXPECT_EQ (CreditsWindow::textColourFor (1), juce::Colour (0xff1a3550));
    // The expected channels are two thirds of the text colour's: for theme 1, 0x1a, 0x35 and 0x50
    // (26, 53, 80) become 0x11, 0x23 and 0x35 (17, 35, 53).
    EXPECT_EQ (CreditsWindow::darkened (CreditsWindow::textColourFor (1)), juce::Colour (0xff112335));
    EXPECT_EQ (CreditsWindow::darkened (CreditsWindow::textColourFor (2)), juce::Colour (0xff848baa));
    EXPECT_EQ (CreditsWindow::darkened (CreditsWindow::textColourFor (3)), juce::Colour (0xff491c08));
}

TEST (CreditsWindow, LinksAreUnderlinedInTheEmbeddedBoldFace)
{
    int theme = 1;
    CreditsWindow credits (&theme, "VST3", [] {});
    const auto* link = dynamic_cast<QM::LockedLabel*> (&credits.getWebLink());
    ASSERT_NE (link, nullptr);
    const auto embedded = getNamedFont ("NimbusSanL-Bold.ttf", 15.0f);
    EXPECT_TRUE (link->getFont().isUnderlined());
    // The pointers are compared because a name could also be matched by a font installed on the
    // system; the same pointer means the same loaded typeface.
    EXPECT_EQ (link->getFont().getTypefacePtr(), embedded.getTypefacePtr());
    EXPECT_EQ (link->getFont().getTypefaceName(), embedded.getTypefaceName());
}

TEST (MainPanel, TakesTheFirstSnapshotAndRebuildsTheMiddleBand)
{
    EditorRig rig;
    // Starts from an empty history, so the single entry counted after the tick is the one the
    // opening editor caused.
    rig.state.undoHistory.clear();
    SarvoVarnelEditor editor (rig.context());
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (rig.state.undoHistory.size(), 1u) << "the pattern as the editor opens";
    auto* panel = panelOf (editor);
    ASSERT_NE (panel, nullptr);
    auto* overlay = panel->getOverlay();
    EXPECT_NE (dynamic_cast<MainShapesWindow*> (overlay), nullptr);

    // A second editor with a history adds none.
    {
        // Opened while the first editor is still alive on the same state, so the tick can reach
        // both and the history still has to stay at one entry.
        SarvoVarnelEditor second (rig.context());
        TestHelpers::tickSharedTimer();
        EXPECT_EQ (rig.state.undoHistory.size(), 1u);
    }

    // The settings page replaces the shapes page and back.
    rig.state.settingsOpen = true;
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (dynamic_cast<MainShapesWindow*> (panel->getOverlay()), nullptr);
    rig.state.settingsOpen = false;
    TestHelpers::tickSharedTimer();
    EXPECT_NE (dynamic_cast<MainShapesWindow*> (panel->getOverlay()), nullptr);

    // A replaced pattern rebuilds the shapes page and asks for one snapshot.
    overlay = panel->getOverlay();
    // Remembered before the counter changes, so the check counts only the request that this
    // replacement causes.
    const int requests = rig.state.snapshotRequests;
    ++rig.state.patternReplacedCounter;
    TestHelpers::tickSharedTimer();
    // The old pointer is only compared, never read, since the page it pointed to may be gone.
    EXPECT_NE (panel->getOverlay(), overlay);
    EXPECT_EQ (rig.state.snapshotRequests, requests + 1);

    // The category follows the pattern's randomiser type.
    rig.pattern.randomiserType = "Latin";
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (panel->getCategoryLabel().getText(), "Latin");
}

TEST (MainPanel, ABackgroundClickDropsTheStepSelection)
{
    EditorRig rig;
    SarvoVarnelEditor editor (rig.context());
    auto* panel = panelOf (editor);
    rig.pattern.selectedStep = 3;
    // Lowered first, so that the click's effect can be seen. It is lowered again before the second
    // click, which finds the selection at -1, meaning none, and has to leave the flag alone.
    rig.model.sequenceTabShown = false;
    panel->mouseDown (pressOn (*panel));
    EXPECT_EQ (rig.pattern.selectedStep, -1);
    EXPECT_TRUE (rig.model.sequenceTabShown.load());
    rig.model.sequenceTabShown = false;
    panel->mouseDown (pressOn (*panel));
    EXPECT_FALSE (rig.model.sequenceTabShown.load()) << "nothing selected: nothing happens";
}

TEST (MainPanel, TheMidiEffectEditionHasNoSoundControls)
{
    EditorRig rig;
    SarvoVarnelEditor editor (rig.midiEffectContext());
    auto* panel = panelOf (editor);
    ASSERT_NE (panel, nullptr);
    for (auto* child : panel->getChildren())
        EXPECT_NE (child->getName(), "SoundPresetSelComp");
    EXPECT_EQ (EditorEdition::midiEffect().topBar.creditsHotspot, juce::Rectangle<float> (849, 11, 119, 34));
}

TEST (EditorWindow, TheProcessorsGiveTheEditorOnlyWhenItIsInstalled)
{
    EditorRig rig;
    // No editor has been installed in the processor here, so some other editor has to come back.
    // The caller owns what createEditor returns, hence the unique_ptr.
    std::unique_ptr<juce::AudioProcessorEditor> generic (rig.processor.createEditor());
    EXPECT_EQ (dynamic_cast<SarvoVarnelEditor*> (generic.get()), nullptr);
}

TEST (CreditsWindow, TheEditionWithoutSoundHasNoSamplerLineAndTheColumnsShareTheirEdges)
{
    // Both editions go through the same checks: the one without sound has four lines, the full one
    // five, and the sampler line makes the difference.
    for (bool midiEffect : { false, true })
    {
        EditorRig rig;
        SarvoVarnelEditor editor (midiEffect ? rig.midiEffectContext() : rig.context());
        auto* main = editor.getMainWindow();
        main->openCredits();
        TestHelpers::runMessageLoopUntil ([&] { return dynamic_cast<CreditsWindow*> (main->getContent()) != nullptr; });
        auto* credits = dynamic_cast<CreditsWindow*> (main->getContent());
        ASSERT_NE (credits, nullptr);

        const auto lines = credits->getCreditLines();
        EXPECT_EQ (lines.size(), midiEffect ? 4u : 5u);
        bool samplerLine = false;
        for (const auto& [caption, text] : lines)
        {
            // Gathered over all the lines and compared after the loop, as a single line cannot
            // tell whether the sampler is missing.
            samplerLine = samplerLine || caption->getText().containsIgnoreCase ("Sampler");
            // Captions end on one edge, texts start on one edge, each pair on one line.
            EXPECT_EQ (caption->getRight(), lines[0].first->getRight());
            EXPECT_EQ (text->getX(), lines[0].second->getX());
            EXPECT_EQ (caption->getY(), text->getY());
            EXPECT_TRUE (caption->getJustification().testFlags (juce::Justification::right));
            EXPECT_TRUE (text->getJustification().testFlags (juce::Justification::left));
        }
        EXPECT_EQ (samplerLine, ! midiEffect);
    }
}

namespace
{
/** This process's children, running or ended and never reaped ("zombies" only). */
int countChildren (bool zombiesOnly)
{
    int children = 0;
    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        // "pid (name) state ppid ...": the name may hold spaces, so it is read from its last ')'.
        const auto stat = entry.getChildFile ("stat").loadFileAsString();
        // After the last ')' the state comes first and the parent's id second: "123 (my prog) S 45
        // ..." leaves "S 45 ...", so fields[0] is "S" and fields[1] is "45".
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
        // Folders in /proc that are not processes, and processes that ended during the listing,
        // give no text and so fewer than two fields; they are passed over.
        if (fields.size() > 1 && fields[1].getIntValue() == (int) ::getpid() && (! zombiesOnly || fields[0] == "Z"))
            ++children;
    }
    return children;
}
}

// The link opens its target with the desktop's opener, which ends at once (it hands the link
// to the browser): every click left one ended shell behind in the program until it quit.
TEST (CreditsWindow, ALinkClickLeavesNoEndedChildBehind)
{
    EditorRig rig; // first: it starts a home of its own
    const auto folder = TestHelpers::makeTempFolder ("opener");
    const auto opened = folder.getChildFile ("opened.txt");
    const auto opener = folder.getChildFile ("xdg-open");
    // Appends with >> instead of overwriting, so the file gains one line per run and its line
    // count can be compared with the number of clicks.
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\necho \"$1\" >> '" + opened.getFullPathName() + "'\n", false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));
    const juce::String savedPath (getenv ("PATH"));
    // The folder goes in front of the old PATH, so this xdg-open is found first while everything
    // else stays reachable.
    setenv ("PATH", (folder.getFullPathName() + ":" + savedPath).toRawUTF8(), 1);

    SarvoVarnelEditor editor (rig.context());
    editor.getMainWindow()->openCredits();
    TestHelpers::runMessageLoopUntil ([&] { return dynamic_cast<CreditsWindow*> (editor.getMainWindow()->getContent()) != nullptr; });
    auto* credits = dynamic_cast<CreditsWindow*> (editor.getMainWindow()->getContent());
    ASSERT_NE (credits, nullptr);

    // Counted only after the editor and the page are open, so children started by then are not
    // taken for openers.
    const auto before = countChildren (false);
    for (int click = 1; click <= 3; ++click)
    {
        credits->getWebLink().mouseDown (pressOn (credits->getWebLink()));
        // Each click is waited for before the next, so the line count always belongs to one known
        // click.
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return juce::StringArray::fromLines (opened.loadFileAsString().trim()).size() == click; }))
            << "the opener ran for click " << click;
    }
    // Each opener has ended (and so has whatever it started) once this process has no more
    // children than before: an ended child that is never reaped stays a child for good.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return countChildren (false) <= before; }))
        << countChildren (true) << " ended children left behind";
    setenv ("PATH", savedPath.toRawUTF8(), 1);
    // Exactly three lines with the target: every click passed the address on once.
    EXPECT_EQ (opened.loadFileAsString().trim(), juce::StringArray ({ CreditsWindow::webTarget, CreditsWindow::webTarget, CreditsWindow::webTarget }).joinIntoString ("\n"));
}
