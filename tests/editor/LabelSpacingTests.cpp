// The room between captions and what stands beside them, read from rendered pixels in the
// three themes at the design size and at twice it: the tab title clear of its bypass mark,
// the capture caption clear of its record mark, the credits' link separators halfway
// between their links.
#include "EditorTestRig.h"
#include "../look/LookTestHelpers.h"
#include "editor/pages/CreditsWindow.h"
#include "editor/tabs/SequenceSettingsTab.h"
#include "editor/topbar/MidiCaptureButton.h"

namespace
{
    /** The columns where a child's pixels show: the parent rendered with it and without it. */
    juce::Range<int> inkColumns (juce::Component& parent, juce::Component& child)
    {
        const auto with = LookTest::render (parent);
        child.setVisible (false);
        const auto without = LookTest::render (parent);
        child.setVisible (true);
        juce::Range<int> columns;
        // One differing pixel settles a column, hence the break. The union spans gaps between
        // letters: differences in columns 10 and 14 give 10 to 15, the end being exclusive. If
        // nothing differs the range stays empty at 0. The child must be visible beforehand and is
        // left visible.
        for (int x = 0; x < with.getWidth(); ++x)
            for (int y = 0; y < with.getHeight(); ++y)
                if (TestHelpers::clearlyDiffer (with.getPixelAt (x, y), without.getPixelAt (x, y)))
                {
                    columns = columns.isEmpty() ? juce::Range<int> (x, x + 1) : columns.getUnionWith ({ x, x + 1 });
                    break;
                }
        return columns;
    }

    juce::Component* childNamed (juce::Component& parent, const juce::String& name, int skip = 0)
    {
        // skip is counted down only on a name that matches, since && stops before it otherwise:
        // with skip 1 the second "|" is returned. Too few matches give nullptr.
        for (auto* child : parent.getChildren())
            if (child->getName() == name && skip-- == 0)
                return child;
        return nullptr;
    }

    void save (juce::Component& c, const juce::String& name)
    {
        juce::PNGImageFormat png;
        const auto file = LookTest::outputFolder ("screenshots/labels").getChildFile (name + ".png");
        // A juce::FileOutputStream appends to a file that exists, so an earlier picture has to go
        // first. The pictures are for looking at; no check reads them.
        file.deleteFile();
        juce::FileOutputStream out (file);
        png.writeImageToStream (LookTest::render (c), out);
    }
}

TEST (LabelSpacing, CaptionsStandClearOfTheirMarksAndSeparatorsHalfwayBetweenTheirLinks)
{
    for (int theme = 1; theme <= 3; ++theme)
        for (int k = 1; k <= 2; ++k)
        {
            const auto label = juce::String (theme) + "-" + juce::String (k) + "x";
            SCOPED_TRACE (label.toStdString());
            EditorRig rig;
            rig.state.theme = theme;
            // No capture file and capturing switched on: the capture button is to show its
            // capturing state, asserted below before its caption is measured.
            rig.state.captureFile.deleteFile();
            rig.pattern.captureToMidiFile = true;

            juce::Component page;
            page.setSize (179 * k, 192 * k);
            SequenceSettingsTab tab (rig.state, rig.context());
            page.addAndMakeVisible (tab);
            tab.setBounds (page.getLocalBounds());
            save (tab, "tab-" + label);

            auto* title = childNamed (tab, "SEQUENCER");
            ASSERT_NE (title, nullptr);
            const auto titleInk = inkColumns (tab, *title), markInk = inkColumns (tab, tab.getBypassButton());
            // Range ends are exclusive, so the difference is the number of blank columns: a mark
            // ending at 17 and a title starting at 20 leave 3, enough at k = 1.
            EXPECT_GE (titleInk.getStart() - markInk.getEnd(), 2 * k) << "SEQUENCER " << titleInk.getStart() << ", its mark ends " << markInk.getEnd();

            auto& capture = tab.getCaptureButton();
            ASSERT_EQ (capture.getShownState(), MidiCaptureButton::State::capturing);
            ASSERT_EQ (capture.getCaption().getText(), "STOP CAPTURING...");
            // The caption is handed out as const, but inkColumns has to hide it for one rendering
            // and show it again.
            auto* caption = const_cast<QM::LockedLabel*> (&capture.getCaption());
            const auto captionInk = inkColumns (capture, *caption);
            // The mark's end is reckoned from the button's width, not measured: a button 140 wide
            // gives 32, one 280 wide gives 64.
            const auto markEnd = juce::roundToInt (32.0f / 140.0f * (float) capture.getWidth());
            EXPECT_GE (captionInk.getStart() - markEnd, 2 * k) << "STOP CAPTURING... " << captionInk.getStart() << ", the mark ends " << markEnd;
            EXPECT_LT (captionInk.getEnd(), capture.getWidth() - k) << "the caption ends inside the button";

            // The window takes a pointer to the theme number, so the number is declared first and
            // outlives it.
            const int themeNumber = theme;
            CreditsWindow credits (&themeNumber, "VST3", [] {});
            credits.setSize (989 * k, 390 * k);
            save (credits, "credits-" + label);
            for (int i = 0; i < 2; ++i)
            {
                // The first separator stands between Website and Online Manual, the second between
                // Online Manual and Support.
                auto* separator = childNamed (credits, "|", i);
                auto* left = childNamed (credits, i == 0 ? "Website" : "Online Manual");
                auto* right = childNamed (credits, i == 0 ? "Online Manual" : "Support");
                ASSERT_TRUE (separator != nullptr && left != nullptr && right != nullptr);
                const auto bar = inkColumns (credits, *separator);
                const auto before = bar.getStart() - inkColumns (credits, *left).getEnd();
                const auto after = inkColumns (credits, *right).getStart() - bar.getEnd();
                // With the left link ending at 100, the bar from 108 to 109 and the right link
                // starting at 118, the gaps are 8 and 9. At k = 1 they may differ by 2 and must
                // each be at least 4.
                EXPECT_NEAR (before, after, 2 * k) << "separator " << i;
                EXPECT_GE (juce::jmin (before, after), 4 * k) << "separator " << i;
            }
        }
}
