// Every caption of the editor, on every page and in both editions, shows its text whole at
// every size the editor can take: no letter cut at its box's edges, nothing squashed or
// elided, never below a legible height, and never touching a caption beside it.
#include "EditorTestRig.h"
#include "base/ui/Labels.h"
#include "editor/shell/BackgroundImages.h"
#include "editor/shell/MainWindow.h"
#include "editor/topbar/MidiCaptureButton.h"
#include "editor/shell/SarvoVarnelEditor.h"
#include "support/TextPixels.h"
#include <functional>

namespace
{
// The smallest font we still read (capitals about 4.3 pixels high).
constexpr float legibleFontHeight = 6.0f;

// The design size, the smallest, a few between and above, and two of other proportions
// (a host may ignore the aspect ratio the editor asks for).
const juce::Point<int> sizes[] = { { 989, 430 }, { 700, 304 }, { 850, 370 }, { 1232, 536 },
                                   { 1978, 860 }, { 1232, 604 }, { 1308, 570 } };

struct Page
{
    const char* name;
    bool midiEffect;
    std::function<void (EditorRig&)> before;
    std::function<void (EditorRig&, SarvoVarnelEditor&)> after;
};

void collectLabels (juce::Component& root, std::vector<QM::LockedLabel*>& found)
{
    for (auto* child : root.getChildren())
    {
        if (! child->isVisible())
            continue;
        if (auto* label = dynamic_cast<QM::LockedLabel*> (child))
            found.push_back (label);
        collectLabels (*child, found);
    }
}

/** The ink of the label's text as it paints it, in the label's own coordinates. */
juce::Rectangle<float> inkOf (const QM::LockedLabel& label)
{
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (label.getFont(), label.getText(), 0.0f, 0.0f, (float) label.getWidth(), (float) label.getHeight(),
                          label.getJustification(), 1, 1.0f);
    juce::Path ink;
    glyphs.createPath (ink);
    return ink.getBounds();
}

/** What is wrong with the label at this size, or nothing. */
juce::String faultOf (const QM::LockedLabel& label, float scaleToScreen)
{
    const auto text = label.getText();
    const auto w = (float) label.getWidth(), h = (float) label.getHeight();
    juce::StringArray faults;
    if (label.getFont().getStringWidthFloat (text) > w)
        faults.add ("wider than its box: elided");
    const auto ink = inkOf (label);
    const float slack = 0.5f;
    // Outside its box a letter is cut, or (painted unclipped) left behind when the text
    // changes, since a label repaints only its box.
    if (ink.getY() < -slack || ink.getBottom() > h + slack || ink.getX() < -slack || ink.getRight() > w + slack)
        faults.add ("letters outside the box: ink " + ink.toString() + " in a box of " + juce::String (w) + " x " + juce::String (h));
    if (label.getFont().getHeight() * scaleToScreen < legibleFontHeight)
        faults.add ("font " + juce::String (label.getFont().getHeight() * scaleToScreen, 1) + " px high in a box of "
                    + juce::String (w) + " x " + juce::String (h));
    return faults.joinIntoString ("; ");
}

void checkPage (const Page& page)
{
    EditorRig rig;
    if (page.before)
        page.before (rig);
    SarvoVarnelEditor editor (page.midiEffect ? rig.midiEffectContext() : rig.context());
    TestHelpers::tickSharedTimer (3);
    if (page.after)
        page.after (rig, editor);
    TestHelpers::runMessageLoop (50);
    TestHelpers::tickSharedTimer (3);

    for (auto size : sizes)
    {
        editor.setSize (size.x, size.y);
        TestHelpers::tickSharedTimer();
        std::vector<QM::LockedLabel*> labels;
        collectLabels (editor, labels);
        EXPECT_GT (labels.size(), 3u) << page.name;
        std::vector<std::pair<QM::LockedLabel*, juce::Rectangle<float>>> inks;
        for (auto* label : labels)
        {
            if (label->getText().trim().isEmpty() || label->getWidth() <= 0)
                continue;
            // The label's pixels on the screen per unit of its own coordinates.
            const auto onScreen = editor.getLocalArea (label, label->getLocalBounds().toFloat());
            const float toScreen = onScreen.getHeight() / juce::jmax (1.0f, (float) label->getHeight());
            const auto ink = editor.getLocalArea (label, inkOf (*label));
            // Side by side, two words keep a quarter of their font's height between them (each
            // claims an eighth on either side), or they read as one; a separator ("|") between
            // words only must not touch them.
            const auto isWord = [] (const QM::LockedLabel& l) { return l.getText().containsAnyOf ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"); };
            const auto spaced = [&] (const QM::LockedLabel& l, juce::Rectangle<float> r)
            {
                return r.expanded (0.125f * l.getFont().getHeight() * toScreen, 0.0f);
            };
            for (const auto& [other, otherInk] : inks)
            {
                const bool words = isWord (*label) && isWord (*other);
                EXPECT_FALSE (words ? spaced (*label, ink).intersects (spaced (*other, otherInk)) : ink.intersects (otherInk))
                    << page.name << " at " << size.x << " x " << size.y << ": \"" << label->getText() << "\" runs into \""
                    << other->getText() << "\"";
            }
            inks.emplace_back (label, ink);
            const auto fault = faultOf (*label, toScreen);
            EXPECT_TRUE (fault.isEmpty()) << page.name << " at " << size.x << " x " << size.y << ": \""
                                          << label->getText() << "\" " << fault;
        }
    }
    rig.state.captureFile.deleteFile();
}
}

TEST (LabelFit, EveryCaptionShowsWholeAndLegibleAtEverySize)
{
    const Page pages[] = {
        { "sequence tab", false, {}, {} },
        { "step tab", false, [] (EditorRig& r) { r.pattern.selectedStep = 2; r.model.sequenceTabShown = false; }, {} },
        { "capturing", false, {}, [] (EditorRig& r, SarvoVarnelEditor&) { MidiCaptureButton::toggleCapture (r.state); } },
        { "capture ready", false, [] (EditorRig& r) { r.state.captureFile.create(); }, {} },
        { "sampler page", false, [] (EditorRig& r) { r.pattern.pageSelector = 1; }, {} },
        { "settings page", false, [] (EditorRig& r) { r.state.settingsOpen = true; }, {} },
        { "credits", false, {}, [] (EditorRig&, SarvoVarnelEditor& e) { e.getMainWindow()->openCredits(); } },
        { "MIDI-effect sequence tab", true, {}, {} },
        { "MIDI-effect step tab", true, [] (EditorRig& r) { r.pattern.selectedStep = 2; r.model.sequenceTabShown = false; }, {} },
        { "MIDI-effect credits", true, {}, [] (EditorRig&, SarvoVarnelEditor& e) { e.getMainWindow()->openCredits(); } },
    };
    for (const auto& page : pages)
        checkPage (page);
}

//==============================================================================
namespace
{
/** The contrast of a colour against a picture's pixels in an area that nine in ten of them
    reach or pass (a text half on a light and half on a dark part fails), and the pixel
    at that place. */
std::pair<double, juce::Colour> contrastOverArea (juce::Colour text, const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    std::vector<std::pair<double, juce::Colour>> all;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            all.emplace_back (TextPixels::contrast (text, c), c);
        }
    if (all.empty())
        return { 21.0, {} };
    std::sort (all.begin(), all.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    return all[all.size() / 10];
}
}

// Measured on the editor's own picture: each caption's colour against what is painted
// behind its letters (the picture taken with the captions hidden).
TEST (LabelContrast, EveryCaptionReadsAgainstItsBackgroundInEveryTheme)
{
    const std::function<void (EditorRig&)> pages[] = {
        [] (EditorRig&) {},
        [] (EditorRig& r) { r.pattern.selectedStep = 2; r.model.sequenceTabShown = false; },
        [] (EditorRig& r) { r.pattern.pageSelector = 1; },
        [] (EditorRig& r) { r.state.settingsOpen = true; },
        [] (EditorRig&) {},
    };
    const char* const names[] = { "sequence tab", "step tab", "sampler page", "settings page", "credits" };
    for (int theme = 1; theme <= 3; ++theme)
        for (size_t p = 0; p < std::size (pages); ++p)
        {
            EditorRig rig;
            rig.state.theme = theme;
            rig.state.saveToFile();
            pages[p] (rig);
            SarvoVarnelEditor editor (rig.context());
            if (juce::String (names[p]) == "credits")
                editor.getMainWindow()->openCredits();
            TestHelpers::tickSharedTimer (3);
            // The editor applies its theme and opens the credits page in posted calls, and the
            // pictures are decoded in the background (the plain colour stands behind until then).
            ASSERT_TRUE (TestHelpers::dispatchPostedMessages());
            ASSERT_TRUE (BackgroundImages::waitUntilShown());
            ASSERT_TRUE (TestHelpers::dispatchPostedMessages());
            TestHelpers::tickSharedTimer (3);

            // The question about an empty instrument list (none are known here) is not the page.
            TestHelpers::hideAlertWindowsIn (editor);

            std::vector<QM::LockedLabel*> labels;
            collectLabels (editor, labels);
            for (auto* label : labels)
                label->setVisible (false);
            const auto background = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
            for (auto* label : labels)
                label->setVisible (true);

            for (auto* label : labels)
            {
                const auto colour = label->getTextColour();
                // A dimmed caption belongs to a control that is switched off.
                if (label->getText().trim().isEmpty() || colour.getAlpha() < 250)
                    continue;
                const auto ink = editor.getLocalArea (label, inkOf (*label)).getSmallestIntegerContainer();
                const auto [ratio, behind] = contrastOverArea (colour, background, ink);
                EXPECT_GE (ratio, 4.5) << "theme " << theme << ", " << names[p] << ": \"" << label->getText() << "\" "
                                       << colour.toDisplayString (false) << " on " << behind.toDisplayString (false)
                                       << " is " << ratio << ":1";
            }
        }
}
