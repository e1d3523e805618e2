// The settings page's captions read as rows: the captions of one row (the same height on
// the page) are drawn in one font size at every size the editor takes, in both editions.
#include "EditorTestRig.h"
#include "base/ui/Labels.h"
#include "editor/pages/SettingsWindow.h"
#include "editor/shell/MainWindow.h"
#include "editor/shell/PluginWindow.h"
#include "editor/shell/SarvoVarnelEditor.h"

TEST (SettingsRows, TheCaptionsOfARowShareOneFontSizeAtEverySize)
{
    const juce::Point<int> sizes[] = { { 700, 305 }, { 760, 330 }, { 850, 370 }, { 989, 430 }, { 1232, 536 }, { 1978, 860 } };
    // The instrument, the MIDI effect, and the standalone program's page (the help switch
    // moves up into the sustain pedal's row there).
    for (int edition = 0; edition < 3; ++edition)
    {
        const bool midiEffect = edition == 1, standalone = edition == 2;
        const char* editionName = midiEffect ? "MIDI effect" : (standalone ? "standalone" : "instrument");
        EditorRig rig;
        rig.state.settingsOpen = true;
        rig.state.runsStandalone = standalone;
        SarvoVarnelEditor editor (midiEffect ? rig.midiEffectContext() : rig.context());
        TestHelpers::tickSharedTimer (3);
        for (auto size : sizes)
        {
            editor.setSize (size.x, size.y);
            TestHelpers::tickSharedTimer();
            auto* panel = dynamic_cast<PluginWindow*> (editor.getMainWindow()->getContent());
            ASSERT_NE (panel, nullptr);
            auto* page = dynamic_cast<SettingsWindow*> (panel->getOverlay());
            ASSERT_NE (page, nullptr);

            // Each caption's font height on the screen, and its row: its box's middle on
            // the page, in the page's 206 design units.
            struct Caption { juce::String text; float row, fontHeight; };
            std::vector<Caption> captions;
            for (int n = 1; n <= SettingsWindow::numChildren; ++n)
            {
                auto* label = dynamic_cast<QM::LockedLabel*> (&page->getChild (n));
                if (label == nullptr || ! label->isVisible())
                    continue;
                const auto onScreen = editor.getLocalArea (label, label->getLocalBounds().toFloat());
                const float toScreen = onScreen.getHeight() / (float) label->getHeight();
                const auto onPage = page->getLocalArea (label, label->getLocalBounds().toFloat());
                captions.push_back ({ label->getText(), onPage.getCentreY() / (float) page->getHeight() * 206.0f,
                                      label->getFont().getHeight() * toScreen });
            }
            ASSERT_EQ (captions.size(), standalone ? 17u : 18u);
            for (const auto& a : captions)
                for (const auto& b : captions)
                    if (&a < &b && std::abs (a.row - b.row) < 6.0f)
                        EXPECT_NEAR (a.fontHeight, b.fontHeight, 0.01f * a.fontHeight)
                            << editionName << " at " << size.x << " x " << size.y << ": \""
                            << a.text << "\" and \"" << b.text << "\" in one row";
        }
    }
}
