// The note delay's value bubble in the open editor, at the smallest size the editor takes,
// its design size and twice that: drawn whole inside the editor, as large as the editor's
// scale makes everything else, and clear of the range captions under the track.
#include "EditorTestRig.h"
#include "../look/LookTestHelpers.h"
#include "editor/shell/SarvoVarnelEditor.h"
#include "editor/tabs/DelaySlider.h"
#include "editor/tabs/ShapeSettingsTab.h"

namespace
{
template <typename Wanted>
Wanted* findChild (juce::Component& root)
{
    const auto parts = TestHelpers::findParts<Wanted> (root);
    return parts.empty() ? nullptr : parts.front();
}

/** The box of a picture's pixels that are more than faintly drawn. */
juce::Rectangle<int> inkOf (const juce::Image& image)
{
    juce::Rectangle<int> ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 40)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
    return ink;
}

juce::MouseEvent pressAt (juce::Component& c, juce::Point<float> p)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier,
                             1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1, false);
}
}

TEST (DelayBubble, ScalesWithTheEditorStaysInsideItAndLeavesTheRangeCaptionsInView)
{
    struct Size { int w, h; const char* name; };
    const Size sizes[] = { { 700, 305, "smallest" }, { 989, 430, "default" }, { 1978, 860, "twice" } };
    struct End { float delay; double tempo; const char* name; };
    // Both ends of the track, and a slow tempo's longer text.
    const End ends[] = { { 120.0f, 120.0, "right" }, { -120.0f, 120.0, "left" }, { 120.0f, 7.0, "right-slow" } };

    for (const auto& end : ends)
    {
        std::vector<juce::Point<float>> sizePerScale;
        for (const auto& size : sizes)
        {
            const auto name = juce::String (end.name) + "-" + size.name;
            SCOPED_TRACE (name.toStdString());
            EditorRig rig;
            rig.pattern.selectedStep = 2;
            rig.model.sequenceTabShown = false;
            rig.pattern.steps[2].delay = end.delay;
            rig.pattern.tempoSource = internalTempoSource;
            rig.pattern.internalTempo = end.tempo;
            SarvoVarnelEditor editor (rig.context());
            editor.addToDesktop (0);
            editor.setVisible (true);
            editor.setSize (size.w, size.h);
            TestHelpers::tickSharedTimer (3);
            TestHelpers::runMessageLoop (30);
            // The question the instrument asks about its empty instrument list, put aside.
            TestHelpers::hideAlertWindowsIn (editor);

            auto* tab = findChild<ShapeSettingsTab> (editor);
            ASSERT_NE (tab, nullptr);
            tab->togglePage();
            ASSERT_EQ (tab->getSectionTitle().getText(), "NOTE DELAY");
            auto& slider = tab->getDelaySlider();
            ASSERT_TRUE (slider.isShowing());

            const auto before = LookTest::render (editor);
            const float w = (float) slider.getWidth();
            const juce::Point<float> thumb ((slider.getThumbX() + 6.0f) / 138.0f * w, (float) slider.getHeight() / 2.0f);
            slider.mouseDown (pressAt (slider, thumb));
            auto* bubble = slider.getCurrentPopupDisplay();
            ASSERT_NE (bubble, nullptr);
            ASSERT_TRUE (editor.isParentOf (bubble));
            const auto during = LookTest::render (editor);

            // Where the bubble draws, in the editor.
            const auto ink = editor.getLocalArea (bubble, inkOf (LookTest::render (*bubble)).toFloat());
            EXPECT_TRUE (editor.getLocalBounds().toFloat().contains (ink))
                << "the bubble draws at " << ink.toString() << " in an editor of " << size.w << " x " << size.h;

            sizePerScale.push_back (juce::Point<float> (ink.getWidth(), ink.getHeight()) / ((float) size.w / 989.0f));

            // The range captions under the track keep every pixel of their letters.
            for (const auto* caption : { &tab->getMinusRangeLabel(), &tab->getPlusRangeLabel() })
            {
                auto& label = *tab->getChildComponent (tab->getIndexOfChildComponent (caption));
                label.setVisible (false);
                const auto without = LookTest::render (editor);
                label.setVisible (true);
                const auto area = editor.getLocalArea (&label, label.getLocalBounds()).getIntersection (editor.getLocalBounds());
                int letters = 0, hidden = 0;
                for (int y = area.getY(); y < area.getBottom(); ++y)
                    for (int x = area.getX(); x < area.getRight(); ++x)
                        if (TestHelpers::clearlyDiffer (before.getPixelAt (x, y), without.getPixelAt (x, y)))
                        {
                            ++letters;
                            hidden += before.getPixelAt (x, y) != during.getPixelAt (x, y) ? 1 : 0;
                        }
                EXPECT_GT (letters, 20) << caption->getText();
                EXPECT_EQ (hidden, 0) << "\"" << caption->getText() << "\" at " << area.toString() << ", the bubble at " << ink.toString();
            }

            // The picture: the lower panel and what lies below it.
            const auto panel = editor.getLocalArea (tab, tab->getLocalBounds()).withBottom (size.h).expanded (4, 0)
                                   .getIntersection (editor.getLocalBounds());
            const auto file = LookTest::outputFolder ("screenshots/delay-bubble").getChildFile (name + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (during.getClippedImage (panel), out);

            slider.mouseUp (pressAt (slider, thumb));
        }
        // As wide and tall, for the editor's scale, at every size as at the design size.
        ASSERT_EQ (sizePerScale.size(), 3u);
        const auto design = sizePerScale[1];
        for (size_t i : { 0u, 2u })
        {
            EXPECT_NEAR (sizePerScale[i].x, design.x, 0.1f * design.x) << end.name << " at the " << sizes[i].name << " size";
            EXPECT_NEAR (sizePerScale[i].y, design.y, 0.1f * design.y) << end.name << " at the " << sizes[i].name << " size";
        }
    }
}
