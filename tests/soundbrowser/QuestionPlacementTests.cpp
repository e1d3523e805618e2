// The question about an empty instrument list, shown inside the editor, read from the
// editor's pixels: it stays inside the editor and centred at every size the editor takes
// after it opened, and its buttons answer clicks where they are drawn.
#include "SoundBrowserRig.h"
#include "../look/LookTestHelpers.h"
#include "editor/shell/SarvoVarnelEditor.h"
#include "platform/ChildProcesses.h"

using namespace SoundBrowserTests;

namespace
{
    juce::AlertWindow* findQuestion (juce::Component& editor)
    {
        for (auto* child : editor.getChildren())
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (child); alert != nullptr && alert->isVisible())
                return alert;
        return nullptr;
    }

    juce::TextButton* findButton (juce::Component& box, const juce::String& text)
    {
        for (auto* child : box.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
                return button;
        return nullptr;
    }

    /** The pixels that differ clearly between two pictures of the same size: where the box
        is drawn (its faint shadow aside). */
    juce::Rectangle<int> changedArea (const juce::Image& with, const juce::Image& without)
    {
        juce::Rectangle<int> area;
        for (int y = 0; y < with.getHeight(); ++y)
            for (int x = 0; x < with.getWidth(); ++x)
                if (TestHelpers::clearlyDiffer (with.getPixelAt (x, y), without.getPixelAt (x, y)))
                    area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
        return area;
    }
}

TEST (QuestionPlacement, TheEmptyListQuestionStaysCentredInsideTheEditorAtEverySizeAndAnswersWhereItIsDrawn)
{
    struct Case { int theme, openWidth, shownWidth; };
    const Case cases[] = {
        { 2, 989, 1308 }, // opened at the design size, then the window takes its saved, larger size
        { 2, 989, 706 },  // ... or a smaller one
        { 1, 706, 706 },  // opened small
        { 3, 1978, 989 }, // opened at twice the design size
        { 1, 989, 1978 },
    };
    const auto folder = LookTest::outputFolder ("screenshots/question");

    for (const auto& c : cases)
    {
        const auto label = juce::String (c.theme) + "-" + juce::String (c.openWidth) + "-" + juce::String (c.shownWidth);
        SCOPED_TRACE (label.toStdString());
        BrowserRig rig;
        SoundTests::removeKnownPlugins();
        ZB::ChildProcesses::getInstance().killAll();
        auto& dialogs = SoundPresetSelComp::dialogs();
        const auto savedShow = std::exchange (dialogs.showMessage, nullptr);
        rig.state.theme = c.theme;

        {
            SarvoVarnelEditor editor (rig.context());
            editor.setSize (c.openWidth, juce::roundToInt (c.openWidth / SarvoVarnelEditor::aspectRatio));
            editor.addToDesktop (0);
            editor.setVisible (true);
            rig.model.soundRefreshState = presetRefreshRequested;
            ASSERT_TRUE (rig.settle());
            auto* question = findQuestion (editor);
            ASSERT_NE (question, nullptr) << "the question shows inside the editor";
            ASSERT_EQ (question->getName(), "No instruments found");

            editor.setSize (c.shownWidth, juce::roundToInt (c.shownWidth / SarvoVarnelEditor::aspectRatio));
            TestHelpers::runMessageLoop (50);
            const auto shown = LookTest::render (editor);
            juce::PNGImageFormat png;
            juce::FileOutputStream out (folder.getChildFile (label + ".png"));
            out.setPosition (0);
            out.truncate();
            png.writeImageToStream (shown, out);

            question->setVisible (false);
            const auto area = changedArea (shown, LookTest::render (editor));
            question->setVisible (true);

            const auto bounds = editor.getLocalBounds();
            ASSERT_FALSE (area.isEmpty());
            EXPECT_TRUE (bounds.reduced (1).contains (area)) << "drawn at " << area.toString() << " in " << bounds.toString();
            EXPECT_NEAR (area.getCentreX(), bounds.getCentreX(), 2) << area.toString();
            EXPECT_NEAR (area.getCentreY(), bounds.getCentreY(), 2) << area.toString();
            EXPECT_GT (area.getWidth(), bounds.getWidth() / 4) << "it keeps its size to the editor";

            // The button's place in the box as laid out, scaled to where the box is drawn.
            auto* notNow = findButton (*question, "Not now");
            ASSERT_NE (notNow, nullptr);
            const auto inBox = notNow->getBounds().getCentre().toFloat();
            const juce::Point<float> drawn (area.getX() + inBox.x / (float) question->getWidth() * (float) area.getWidth(),
                                            area.getY() + inBox.y / (float) question->getHeight() * (float) area.getHeight());
            auto* hit = editor.getComponentAt (drawn.roundToInt());
            EXPECT_TRUE (hit == notNow || (hit != nullptr && notNow->isParentOf (hit)))
                << "a click at " << drawn.toString() << " reaches " << (hit != nullptr ? hit->getName() : juce::String ("nothing"));
        }
        dialogs.showMessage = savedShow;
    }
}

// A restore before the editor opens (a host's project, the standalone program's last session)
// whose instrument is missing leaves a notice naming it: the editor, as it opens, shows it
// inside itself, once. It was put inside the sound browser, which was not in the editor yet,
// and never seen.
TEST (QuestionPlacement, ANoticeARestoreLeftShowsInsideTheEditorAsItOpensOnce)
{
    SoundTests::SynthCopy synth;
    if (! synth.description)
        GTEST_SKIP() << SoundTests::karsPath << " is not installed";
    // Some other instrument is known either way, so that no question about an empty list
    // comes (described only: nothing is loaded from it).
    juce::PluginDescription other;
    other.name = "Other Synth";
    other.pluginFormatName = "VST3";
    other.fileOrIdentifier = "/opt/elsewhere/Other Synth.vst3";
    other.uniqueId = 7;
    other.isInstrument = true;
    juce::MemoryBlock state;
    {
        BrowserRig session;
        session.host.setPluginDescription (*synth.description);
        session.host.setHostType (HostManager::hostPlugin);
        ASSERT_EQ (session.host.getHostType(), HostManager::hostPlugin);
        session.preset().setName ("Kars Bright");
        session.processor.getStateInformation (state);
    }
    synth.remove();

    struct Case { const char* label; bool listed; const char* title; };
    for (auto c : { Case { "listed, its file gone", true, "Cannot load the instrument Kars-vst" },
                    Case { "neither listed nor present", false, "Instrument not found" } })
    {
        SCOPED_TRACE (c.label);
        SoundTests::writeKnownPlugins (c.listed ? juce::Array<juce::PluginDescription> { *synth.description, other }
                                                : juce::Array<juce::PluginDescription> { other });
        BrowserRig rig;
        auto& dialogs = SoundPresetSelComp::dialogs();
        const auto savedShow = std::exchange (dialogs.showMessage, nullptr);
        rig.processor.setStateInformation (state.getData(), (int) state.getSize());
        ASSERT_TRUE (rig.host.errorText.contains (synth.file.getFullPathName())) << rig.host.errorText;

        for (int opening : { 1, 2 })
        {
            SCOPED_TRACE ("opening " + juce::String (opening));
            SarvoVarnelEditor editor (rig.context());
            editor.setSize (989, juce::roundToInt (989 / SarvoVarnelEditor::aspectRatio));
            editor.addToDesktop (0);
            editor.setVisible (true);
            ASSERT_TRUE (rig.settle());
            TestHelpers::runMessageLoop (50);
            auto* notice = findQuestion (editor);
            if (opening == 2)
            {
                EXPECT_EQ (notice, nullptr) << "told once";
                continue;
            }
            ASSERT_NE (notice, nullptr) << "shown inside the editor";
            EXPECT_EQ (notice->getName(), c.title);
            EXPECT_TRUE (rig.host.errorText.isEmpty());

            const auto shown = LookTest::render (editor);
            notice->setVisible (false);
            const auto area = changedArea (shown, LookTest::render (editor));
            notice->setVisible (true);
            EXPECT_GT (area.getWidth(), editor.getWidth() / 4) << "drawn at its size in the editor: " << area.toString();
            EXPECT_TRUE (editor.getLocalBounds().contains (area)) << area.toString();
        }
        dialogs.showMessage = savedShow;
    }
}
