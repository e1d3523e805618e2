// Every caption of the editor, on every page and in both editions, shows its text whole at
// every size the editor can take: no letter cut at its box's edges, nothing squashed or
// elided, and never below a legible height.
#include "EditorTestRig.h"
#include "base/ui/Labels.h"
#include "editor/MainWindow.h"
#include "editor/MidiCaptureButton.h"
#include "editor/SarvoVarnelEditor.h"
#include <functional>

namespace
{
// The smallest font we still read (capitals about 4.5 pixels high).
constexpr float legibleFontHeight = 6.5f;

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
    if (! label.isPaintingUnclipped()
        && (ink.getY() < -slack || ink.getBottom() > h + slack || ink.getX() < -slack || ink.getRight() > w + slack))
        faults.add ("letters cut: ink " + ink.toString() + " in a box of " + juce::String (w) + " x " + juce::String (h));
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
        for (auto* label : labels)
        {
            if (label->getText().trim().isEmpty() || label->getWidth() <= 0)
                continue;
            // The label's pixels on the screen per unit of its own coordinates.
            const auto onScreen = editor.getLocalArea (label, label->getLocalBounds().toFloat());
            const float toScreen = onScreen.getHeight() / juce::jmax (1.0f, (float) label->getHeight());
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
