// Alert boxes read from their pixels: every look the programs draw boxes in keeps the icon
// whole inside the box and clear of the title and text, for every kind of box, at 1x and 2x.
#include <gtest/gtest.h>
#include "LookTestHelpers.h"
#include "base/ui/PluginLnF.h"
#include "base/ui/WindowAlerts.h"
#include "support/AlertPixels.h"
#include "support/TestHelpers.h"

namespace
{
const juce::MessageBoxIconType kinds[] = { juce::MessageBoxIconType::InfoIcon, juce::MessageBoxIconType::WarningIcon,
                                           juce::MessageBoxIconType::QuestionIcon };

struct Texts
{
    const char* title;
    const char* message;
    const char* first;
    const char* second;   // empty: one button
};

// A short question, a long notice, a report of several paragraphs.
const Texts texts[] = {
    { "Replace preset?", "A preset named \"Bass\" already exists. Replace it?", "Replace", "Cancel" },
    { "No preset name", "A preset name needs at least one letter, digit or sign other than spaces and dots. Nothing was saved.", "OK", "" },
    { "Scanning complete", "The following Instruments have been found:\n\nAlpha, Beta, Gamma\n\nThe following files appeared to be "
                           "plugin files, but failed to load correctly:\n\nempty.so", "Close Scanner", "Ok" },
};

juce::AlertWindow* make (juce::LookAndFeel& look, const Texts& t, juce::MessageBoxIconType kind, juce::Component* associated)
{
    const bool two = juce::String (t.second).isNotEmpty();
    auto* box = look.createAlertWindow (t.title, t.message, t.first, t.second, {}, kind, two ? 2 : 1, associated);
    if (&box->getLookAndFeel() != &look)
        box->setLookAndFeel (&look);
    return box;
}
}

// The former test compared the rectangles the drawing helper computes; the boxes the
// programs showed were drawn by looks that never call it (the framework's default look for
// boxes tied to no component, the scanner's look), so it passed while those icons sat half
// outside the box under the title. This reads pixels, whatever look drew them.
TEST (AlertIcon, ThePixelCheckCatchesTheFrameworksIconCutAndUnderTheTitle)
{
    juce::LookAndFeel_V4 framework;
    for (auto kind : kinds)
    {
        std::unique_ptr<juce::AlertWindow> box (make (framework, texts[0], kind, nullptr));
        EXPECT_FALSE (AlertPixels::iconIsWholeAndClear (*box, 1.0f));
        box->setLookAndFeel (nullptr);
    }
}

TEST (AlertIcon, EveryLookKeepsTheIconWholeAndClearOfTheTextAtBothSizes)
{
    const auto pictures = LookTest::outputFolder ("alert-icons");
    struct Size { int editorWidth; float scale; };
    for (auto size : { Size { 989, 1.0f }, Size { 1978, 1.0f }, Size { 989, 2.0f } })
    {
        juce::Component editor;
        editor.setSize (size.editorWidth, size.editorWidth * 430 / 989);

        int themes[3] = { 1, 2, 3 };
        std::vector<std::unique_ptr<juce::LookAndFeel>> looks;
        for (auto& theme : themes)
        {
            auto look = std::make_unique<QM::PluginLnF> (&theme);
            look->fontHeight = (float) size.editorWidth * 14.0f / 989.0f;
            looks.push_back (std::move (look));
        }
        looks.push_back (std::make_unique<QM::DocumentWindowLnF>());

        for (size_t l = 0; l < looks.size(); ++l)
            for (auto kind : kinds)
                for (const auto& t : texts)
                {
                    const bool window = l == 3;
                    std::unique_ptr<juce::AlertWindow> box (make (*looks[l], t, kind, window ? nullptr : &editor));
                    EXPECT_TRUE (AlertPixels::iconIsWholeAndClear (*box, size.scale)) << "look " << l;
                    AlertPixels::save (*box, size.scale, pictures.getChildFile ("look" + juce::String (l) + "-kind" + juce::String ((int) kind) + "-"
                                                                                + juce::String (t.title).retainCharacters ("abcdefghijklmnopqrstuvwxyz")
                                                                                + "-" + juce::String (size.editorWidth) + "-x"
                                                                                + juce::String ((int) size.scale) + ".png"));
                    box->setLookAndFeel (nullptr);
                }
    }
}

TEST (AlertIcon, ABoxTiedToNoComponentIsShownInTheWindowLook)
{
    for (auto kind : kinds)
    {
        int answer = -1;
        QM::WindowAlerts::showAsync (juce::MessageBoxOptions().withIconType (kind).withTitle ("Export failed")
                                         .withMessage ("\"Tindral log report.zip\" could not be written.").withButton ("OK"),
                                     [&answer] (int result) { answer = result; });
        juce::AlertWindow* box = nullptr;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* shown = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
                if (shown->getName() == "Export failed" && shown->isCurrentlyModal())
                    box = shown;
        ASSERT_NE (box, nullptr);
        EXPECT_NE (dynamic_cast<QM::DocumentWindowLnF*> (&box->getLookAndFeel()), nullptr);
        for (float scale : { 1.0f, 2.0f })
            EXPECT_TRUE (AlertPixels::iconIsWholeAndClear (*box, scale));
        box->exitModalState (0);
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&answer] { return answer == 0; }));
    }
}
