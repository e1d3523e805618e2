// Every help text of the editor fits the help bar whole at the design size, and the bar
// keeps what it shows when the editor is resized.
#include "HelpBarRig.h"
#include "editor/shell/EditorContext.h"
#include "editor/shell/MainWindow.h"
#include "editor/shell/SarvoVarnelEditor.h"
#include "editor/browsers/SoundPresetSelComp.h"
#include <functional>
#include <set>

namespace
{
/** The context an editor of either edition borrows from the rig's processor. */
EditorContext editionContext (ProcessorRig& rig, bool midiEffect)
{
    auto context = EditorContext::forProcessor (rig.processor);
    if (midiEffect)
    {
        context.hostManager = nullptr;
        context.sampler = nullptr;
        context.edition = &EditorEdition::midiEffect();
    }
    return context;
}

void collectHelpTexts (juce::Component& root, std::set<juce::String>& texts)
{
    if (root.getHelpText().isNotEmpty())
        texts.insert (root.getHelpText());
    for (auto* child : root.getChildren())
        collectHelpTexts (*child, texts);
}

/** The help texts of every page of both editions, in every mode. */
std::set<juce::String> allHelpTexts()
{
    std::set<juce::String> texts { HelpDisplay::fallbackHelpText,
                                   SoundPresetSelComp::defaultHelp, SoundPresetSelComp::switchHelp,
                                   SoundPresetSelComp::noPluginHelp, SoundPresetSelComp::noSoundHelp,
                                   SoundPresetSelComp::unsavedPluginHelp };
    const std::function<void (ProcessorRig&)> pages[] = {
        [] (ProcessorRig&) {},
        [] (ProcessorRig& r) { r.pattern().selectedStep = 2; r.model.sequenceTabShown = false; },
        [] (ProcessorRig& r) { r.pattern().pageSelector = 1; },
        [] (ProcessorRig& r) { r.state.settingsOpen = true; },
    };
    for (bool midiEffect : { false, true })
        for (const auto& page : pages)
        {
            ProcessorRig rig;
            page (rig);
            SarvoVarnelEditor editor (editionContext (rig, midiEffect));
            for (int mode = 0; mode < 3; ++mode)
            {
                rig.model.parameters.mode.set (mode);
                TestHelpers::tickSharedTimer (3);
                collectHelpTexts (editor, texts);
            }
            editor.getMainWindow()->openCredits();
            TestHelpers::runMessageLoop (30);
            collectHelpTexts (editor, texts);
        }
    return texts;
}

juce::TextLayout layoutOf (const HelpDisplay& bar)
{
    juce::TextLayout layout;
    layout.createLayout (bar.getHelpLayout(), HelpDisplay::helpTextArea ((float) bar.getWidth(), (float) bar.getHeight()).getWidth());
    return layout;
}
}

TEST (HelpTextFit, EveryHelpTextFitsTheBarWholeAtTheDesignSize)
{
    const auto texts = allHelpTexts();
    EXPECT_GT (texts.size(), 25u);

    ProcessorRig rig;
    HelpDisplay bar (rig.state);
    bar.setBounds (0, 0, 989, 39);
    const auto area = HelpDisplay::helpTextArea (989.0f, 39.0f);
    for (const auto& text : texts)
    {
        bar.showHelpText (text);
        const auto layout = layoutOf (bar);
        EXPECT_LE (layout.getHeight(), area.getHeight()) << text << " needs " << layout.getNumLines() << " lines";
        EXPECT_GE (bar.getHelpFontHeight(), HelpDisplay::smallestHelpFontHeight (39.0f)) << text;
        EXPECT_EQ (bar.getShownHelpText().length() > 0, true) << text;
    }
}

TEST (HelpTextFit, ALongTextGetsASmallerFontAndAShortOneTheNormal)
{
    ProcessorRig rig;
    HelpDisplay bar (rig.state);
    bar.setBounds (0, 0, 989, 39);
    bar.showHelpText ("^1Short^2: one line.");
    EXPECT_FLOAT_EQ (bar.getHelpFontHeight(), HelpDisplay::normalHelpFontHeight (39.0f));

    bar.showHelpText ("^1Long^2: " + juce::String::repeatedString ("many words that need room ", 9));
    EXPECT_LT (bar.getHelpFontHeight(), HelpDisplay::normalHelpFontHeight (39.0f));
    EXPECT_LE (layoutOf (bar).getHeight(), HelpDisplay::helpTextArea (989.0f, 39.0f).getHeight());
}

TEST (HelpTextFit, AWordIsNeverSplitBetweenTwoFonts)
{
    using Runs = std::vector<HelpMarkup::Run>;
    const struct { Runs in, out; } cases[] = {
        { { { "drag swaps (", 1, 0 }, { "Ctrl", 0, 0 }, { " copies).", 1, 0 } },
          { { "drag swaps ", 1, 0 }, { "(Ctrl", 0, 0 }, { " copies).", 1, 0 } } },
        { { { "Step", 0, 0 }, { ": click selects", 1, 0 } }, { { "Step:", 0, 0 }, { " click selects", 1, 0 } } },
        { { { "Mode: DAW", 0, 0 }, { " - the pattern", 1, 0 } }, { { "Mode: DAW", 0, 0 }, { " - the pattern", 1, 0 } } },
        { { { "x", 0, 0 }, { ")", 1, 0 } }, { { "", 0, 0 }, { "x)", 1, 0 } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (HelpMarkup::keepWordsWhole (c.in), c.out) << c.in[0].text;
}

TEST (HelpTextFit, TheShownTextStaysThroughAResize)
{
    ProcessorRig rig;
    HelpDisplay bar (rig.state);
    bar.setBounds (0, 0, 989, 39);
    bar.showHelpText ("^1Undo^2: one edit back.");
    const auto shown = bar.getShownHelpText();
    ASSERT_TRUE (shown.isNotEmpty());

    bar.setBounds (0, 0, 1978, 78);
    EXPECT_EQ (bar.getShownHelpText(), shown);
    EXPECT_FLOAT_EQ (bar.getHelpFontHeight(), HelpDisplay::normalHelpFontHeight (78.0f));
}

// At the smallest size the editor takes, in both editions, every help text's lines lie inside
// the bar with a margin above and below; the picture shows the longest text over the
// settings page.
TEST (HelpTextFit, EveryHelpTextFitsWholeWithItsMarginInTheSmallestEditor)
{
    const auto texts = allHelpTexts();
    for (bool midiEffect : { false, true })
    {
        SCOPED_TRACE (midiEffect ? "MIDI effect" : "instrument");
        ProcessorRig rig;
        rig.state.settingsOpen = true;
        SarvoVarnelEditor editor (editionContext (rig, midiEffect));
        editor.setSize (700, 305);
        TestHelpers::tickSharedTimer (3);
        TestHelpers::runMessageLoop (50);   // the theme's colours come a message later
        auto* bar = dynamic_cast<HelpDisplay*> (editor.getHelpBar());
        ASSERT_NE (bar, nullptr);

        const float w = (float) bar->getWidth(), h = (float) bar->getHeight();
        const auto area = HelpDisplay::helpTextArea (w, h);
        // Two of the bar's 39 design units above the first line and below the last.
        const float margin = 2.0f / 39.0f * h;
        juce::String longest;   // the help text whose shown text is the longest
        int longestLength = 0;
        for (const auto& text : texts)
        {
            bar->showHelpText (text);
            const auto layout = layoutOf (*bar);
            // Drawn centred in the area, as the bar draws it.
            const float top = area.getY() + (area.getHeight() - layout.getHeight()) / 2.0f;
            for (int i = 0; i < layout.getNumLines(); ++i)
            {
                const auto line = layout.getLine (i).getLineBounds().translated (area.getX(), top);
                EXPECT_GE (line.getY(), margin) << text << ": line " << i + 1 << " of " << layout.getNumLines();
                EXPECT_LE (line.getBottom(), h - margin) << text << ": line " << i + 1 << " of " << layout.getNumLines()
                                                          << " in a bar " << h << " high";
                EXPECT_LE (line.getRight(), area.getRight() + 0.5f) << text;
            }
            if (bar->getShownHelpText().length() > longestLength)
            {
                longest = text;
                longestLength = bar->getShownHelpText().length();
            }
        }

        // The picture, with the longest text shown (the question the instrument asks
        // about its empty instrument list put aside).
        bar->showHelpText (longest);
        TestHelpers::hideAlertWindowsIn (editor);
        const auto file = juce::File (TINDRAL_BUILD_DIR).getChildFile ("screenshots/small-editor")
                              .getChildFile (juce::String (midiEffect ? "mfx" : "instrument") + "-700x305.png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (editor.createComponentSnapshot (editor.getLocalBounds()), out);
    }
}
