// The widget kit: labels, links, the text editor, images, fractional placement, buttons,
// switches, the close button, the switch knob and the tooltip.
#include <gtest/gtest.h>
#include "LookTestHelpers.h"
#include "support/TestHelpers.h"
#include "base/ui/Buttons.h"
#include "base/ui/CloseButton.h"
#include "base/ui/CustomTextEditor.h"
#include "base/ui/FloatBounds.h"
#include "base/ui/FontManager.h"
#include "base/ui/InstantImage.h"
#include "base/ui/PluginLnF.h"
#include "base/ui/SwitchRect.h"
#include "base/ui/ToolTip.h"

namespace
{
// The height of 15 is only a starting value. The widgets derive their own from their size: a label
// 20 high with a factor of 0.5 uses 10.
juce::Font nimbus() { return getNamedFont ("NimbusSanL-Regu.ttf", 15.0f); }

// Calls match once for each pixel, so a test can look for a colour without knowing where it is
// drawn.
int countMatching (const juce::Image& image, std::function<bool (juce::Colour)> match)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += match (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

// Returned as a temporary, which C++17 builds directly in the caller's variable, so the component
// is never copied or moved. The 0.1 scales the corner size, and the overlay's own alpha of 0x10
// gives way to the hover and pressed alphas.
QM::CustomButton makeButton (std::function<void()> onClick, bool highlight, float hoverAlpha = 0.25f, float pressedAlpha = 0.5f)
{
    return QM::CustomButton ("OK", std::move (onClick), 0.5f, highlight, nimbus(), juce::Colours::white,
                             juce::Colours::black, juce::Colour (0x10ff0000), 0.1f, hoverAlpha, pressedAlpha);
}
}

TEST (Widgets, LabelFontFollowsItsHeightAndTheLabelIgnoresTheMouse)
{
    QM::LockedLabel label ("STEP", 0.5f, juce::Justification::centred, juce::Colours::white, nimbus());
    EXPECT_EQ (label.getName(), "STEP");
    // -1 marks a font height not yet worked out; the first resize sets it to height times factor,
    // as in 20 * 0.5 = 10.
    EXPECT_FLOAT_EQ (label.getFontHeight(), -1.0f);
    for (auto [height, font] : { std::pair<int, float> { 20, 10.0f }, { 40, 20.0f } })
    {
        label.setSize (100, height);
        EXPECT_FLOAT_EQ (label.getFontHeight(), font);
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), font);
    }
    label.setText ("BAR 2");
    EXPECT_EQ (label.getName(), "STEP") << "the name stays the one given at construction";
    // Both start as true, so the false results below must have been written by the call.
    bool self = true, children = true;
    label.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST (Widgets, TooLongLabelTextStaysOnOneLine)
{
    QM::LockedLabel label ("A caption far too long for its little box to hold on one line", 0.8f,
                           juce::Justification::centredLeft, juce::Colours::white, nimbus());
    label.setSize (90, 20);
    const auto image = LookTest::render (label);
    // Rows are scanned from top to bottom, so firstRow keeps the first row with any ink and
    // lastRow ends on the last.
    int firstRow = -1, lastRow = -1;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 90; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                firstRow = firstRow < 0 ? y : firstRow;
                lastRow = y;
            }
    EXPECT_LT (lastRow - firstRow, 20);
    // Still -1 if no pixel was drawn, which would mean that the text had vanished instead of being
    // fitted.
    EXPECT_GE (firstRow, 0);
}

TEST (Widgets, LinksChangeColourUnderTheMouseAndRunTheirFunctionOnPress)
{
    int runs = 0;
    QM::LambdaLinkLabel link ("credits", [&] { ++runs; }, 0.7f, juce::Justification::centred, nimbus(),
                              juce::Colours::white, juce::Colours::yellow);
    // Each flag starts opposite to its expected value. The link takes the mouse itself and keeps
    // it from its children, so a child cannot swallow the press.
    bool self = false, children = true;
    link.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
    EXPECT_FALSE (children);

    link.mouseEnter (LookTest::mouseAt (link));
    EXPECT_EQ (link.getTextColour(), juce::Colours::yellow);
    link.mouseExit (LookTest::mouseAt (link));
    EXPECT_EQ (link.getTextColour(), juce::Colours::white);
    // No release follows: a link acts on the press, while CustomButton waits for the release.
    link.mouseDown (LookTest::mouseAt (link));
    EXPECT_EQ (runs, 1);
    EXPECT_EQ (link.getText(), "credits");
}

TEST (Widgets, TextEditorCommitsOnReturnAndRestoresOnEscape)
{
    int changes = 0, returns = 0;
    juce::String seenOnReturn;
    // Declared before it is filled because the Return callback captures the pointer by reference
    // and reads the editor through it, long after construction.
    std::unique_ptr<QM::CustomTextEditor> editor;
    editor = std::make_unique<QM::CustomTextEditor> (0.6f, nimbus(), [&] { ++changes; },
                                                     [&] { ++returns; seenOnReturn = editor->getKeptText(); });
    EXPECT_FALSE (editor->isMultiLine());
    EXPECT_FALSE (editor->isPopupMenuEnabled());
    editor->setSize (60, 20);
    // The height of 20 times the factor of 0.6.
    EXPECT_FLOAT_EQ (editor->getFont().getHeight(), 12.0f);

    // The framework delivers text changes, Return and Escape as posted messages.
    auto settle = [] (std::function<bool()> done) { return TestHelpers::runMessageLoopUntil (std::move (done), 2000); };

    editor->setKeptText ("120");
    EXPECT_TRUE (settle ([&] { return changes == 1; })) << "showing a model value notifies too";

    // Passing false changes the text without a notification. The second change counted below
    // therefore comes from Escape putting "120" back.
    editor->setText ("99", false);
    editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (settle ([&] { return editor->getText() == "120"; }));
    EXPECT_TRUE (settle ([&] { return changes == 2; }));

    editor->setText ("140", false);
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (settle ([&] { return returns == 1; }));
    EXPECT_EQ (seenOnReturn, "140") << "the kept text is stored before the owner runs";
    // Escape now gives "140" and not "120", so Return has replaced the kept text.
    editor->setText ("7", false);
    editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (settle ([&] { return editor->getText() == "140"; }));

    editor->setText ("155", false);
    // Puts the caret after the last digit, so that the 0 expected below can only come from losing
    // focus.
    editor->setCaretPosition (3);
    editor->focusLost (juce::Component::focusChangedByMouseClick);
    // Gives posted messages time to arrive; a late commit or restore would otherwise go unseen.
    TestHelpers::runMessageLoop (20);
    EXPECT_EQ (editor->getText(), "155") << "losing focus neither commits nor restores";
    EXPECT_EQ (editor->getCaretPosition(), 0);
    EXPECT_EQ (editor->getKeptText(), "140");
}

TEST (Widgets, ImagesShareOneDecodedPictureAndUnknownNamesStayEmpty)
{
    QM::InstantImage a ("iconSmall.png", false), b ("iconSmall.png", true), unknown ("nothing.png", true);
    ASSERT_TRUE (a.getImage().isValid());
    // Compares the addresses of the pixel data: both components refer to one decoded picture,
    // although their placement differs. The constructor's flag picks the placement, false for
    // centred and true for stretched.
    EXPECT_EQ (a.getImage().getPixelData(), b.getImage().getPixelData());
    EXPECT_EQ (a.getName(), "iconSmall.png");
    EXPECT_EQ (a.getImagePlacement().getFlags(), juce::RectanglePlacement::centred);
    EXPECT_EQ (b.getImagePlacement().getFlags(), juce::RectanglePlacement::stretchToFit);
    EXPECT_FALSE (unknown.getImage().isValid());

    // Swaps the picture of an existing component. The stretched placement chosen at construction
    // has to survive this.
    b.setImageFromResource ("r-2.png");
    EXPECT_EQ (b.getImage().getWidth(), 100);
    EXPECT_EQ (b.getImagePlacement().getFlags(), juce::RectanglePlacement::stretchToFit) << "placement kept";

    QM::InstantImage empty;
    EXPECT_FALSE (empty.getImage().isValid());
    bool self = true, children = true;
    empty.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
}

TEST (Widgets, FloatBoundsCoverTheFractionalRectangleExactly)
{
    juce::Component parent, child;
    parent.setSize (400, 300);
    parent.addAndMakeVisible (child);

    struct Case { juce::Rectangle<float> area; juce::Rectangle<int> bounds; };
    // The integer bounds reach outwards to whole pixels. In the first case x runs from 10.25 to
    // 110.75, so the bounds span 10 to 111, a width of 101; y runs from 5.5 to 25.5, giving 5 to
    // 26, a height of 21.
    const Case cases[] = {
        { { 10.25f, 5.5f, 100.5f, 20.0f }, { 10, 5, 101, 21 } },
        { { 0.0f, 0.0f, 989.0f, 390.0f }, { 0, 0, 989, 390 } },
        { { 3.0f, 4.0f, 0.5f, 0.5f }, { 3, 4, 1, 1 } },
    };
    for (const auto& c : cases)
    {
        // The same child is used throughout, so each call must fully replace the bounds and
        // transform of the one before.
        setFloatBounds (child, c.area);
        EXPECT_EQ (child.getBounds(), c.bounds);
        const auto t = child.getTransform();
        float x0 = (float) c.bounds.getX(), y0 = (float) c.bounds.getY();
        float x1 = (float) c.bounds.getRight(), y1 = (float) c.bounds.getBottom();
        // getBounds leaves the transform out, so the corners of the integer bounds are mapped here
        // by hand and must land on the fractional rectangle.
        t.transformPoints (x0, y0, x1, y1);
        EXPECT_NEAR (x0, c.area.getX(), 1e-4);
        EXPECT_NEAR (y0, c.area.getY(), 1e-4);
        EXPECT_NEAR (x1, c.area.getRight(), 1e-3);
        EXPECT_NEAR (y1, c.area.getBottom(), 1e-3);
    }
    setFloatBounds (child, { 10.25f, 5.5f, 100.5f, 20.0f });
    EXPECT_FLOAT_EQ (child.getTransform().mat00, 100.5f / 101.0f);
    EXPECT_FLOAT_EQ (child.getTransform().mat11, 20.0f / 21.0f);
}

TEST (Widgets, FloatBoundsOfAnEmptyRectangleGiveEmptyBoundsAndTheIdentity)
{
    juce::Component parent, child;
    parent.addAndMakeVisible (child);
    for (auto area : { juce::Rectangle<float> (0, 0, 0, 0), juce::Rectangle<float> (12.5f, 3.0f, 0.0f, 40.0f),
                       juce::Rectangle<float> (12.5f, 3.0f, 40.0f, 0.0f), juce::Rectangle<float> (1.0f, 1.0f, -5.0f, 8.0f) })
    {
        // Leaves a scaling transform behind first, so that the empty rectangle has to reset it. A
        // scale computed as 0 / 0 would be NaN; a negative width counts as empty too.
        setFloatBounds (child, { 10.25f, 5.5f, 100.5f, 20.0f });
        setFloatBounds (child, area);
        EXPECT_TRUE (child.getBounds().isEmpty()) << area.toString();
        EXPECT_TRUE (child.getTransform().isIdentity()) << area.toString();
        EXPECT_FALSE (std::isnan (child.getTransform().mat00));
    }
}

TEST (Widgets, OverlayAlphaIsClampedAndRounded)
{
    // The alpha is limited to 0..1, then scaled by 255 and rounded: 0.25 gives 63.75 and so 64,
    // 0.5 gives 127.5 and so 128.
    struct Case { float alpha; int byte; };
    for (const auto& c : { Case { 0.25f, 64 }, Case { 1.5f, 255 }, Case { -0.1f, 0 }, Case { 0.5f, 128 } })
    {
        // Hover and pressed get the same alpha, so the result does not depend on which of them the
        // button uses at rest.
        auto button = makeButton ([] {}, true, c.alpha, c.alpha);
        EXPECT_EQ (button.getOverlayColourNow().getAlpha(), c.byte) << c.alpha;
    }
}

TEST (Widgets, ButtonRunsItsFunctionOnEveryReleaseAndDrawsTheOverlayOnlyWhenAsked)
{
    int clicks = 0;
    auto button = makeButton ([&] { ++clicks; }, true, 0.25f, 0.75f);
    EXPECT_FLOAT_EQ (button.getCornerSize(), 1.0f) << "before the first resize";
    button.setSize (100, 30);
    // Taken from the width: 100 * 0.1. The height would give 3.
    EXPECT_FLOAT_EQ (button.getCornerSize(), 10.0f);
    EXPECT_EQ (button.getLabel().getBounds(), button.getLocalBounds());

    button.mouseEnter (LookTest::mouseAt (button));
    EXPECT_TRUE (button.isOverlayShown());
    button.mouseDown (LookTest::mouseAt (button));
    // The pressed alpha, 0.75 * 255 = 191.25, rounded down.
    EXPECT_EQ (button.getOverlayColourNow().getAlpha(), 191);
    button.mouseExit (LookTest::mouseAt (button));
    // The point lies far outside the 100 x 30 button and the mouse has already left, yet the
    // function runs and the overlay falls back to the hover alpha of 64.
    button.mouseUp (LookTest::mouseAt (button, { 300.0f, 300.0f }));
    EXPECT_EQ (clicks, 1) << "released after dragging off still counts";
    EXPECT_EQ (button.getOverlayColourNow().getAlpha(), 64);

    auto plain = makeButton ([] {}, false);
    plain.setSize (100, 30);
    plain.mouseEnter (LookTest::mouseAt (plain));
    EXPECT_FALSE (plain.isOverlayShown());
    const auto image = LookTest::render (plain);
    // Looks for traces of a red overlay: blended on black it gives red without green, such as (64,
    // 0, 0). White or grey text has as much green as red and is not counted.
    EXPECT_EQ (countMatching (image, [] (juce::Colour c) { return c.getRed() > 0 && c.getGreen() == 0 && c.getAlpha() == 255 && c.getRed() < 250; }), 0);
}

TEST (Widgets, ToggleTakesTheStateItsCallbackReturns)
{
    int calls = 0;
    // Counts the calls and passes the decision on. onToggle is captured by value because the
    // button outlives this lambda's parameter; calls is shared by reference with the whole test.
    auto make = [&] (std::function<bool (bool)> onToggle)
    {
        return std::make_unique<QM::CustomToggleButton> ("ARP", [&, onToggle] (bool s) { ++calls; return onToggle (s); }, 0.5f, true,
                                                         nimbus(), juce::Colours::yellow, juce::Colours::grey,
                                                         juce::Colours::blue, juce::Colours::black, 0.2f, 0.3f, 0.4f);
    };
    auto accepting = make ([] (bool s) { return s; });
    accepting->setSize (50, 20);
    EXPECT_FLOAT_EQ (accepting->getCornerSize(), 10.0f);
    EXPECT_EQ (accepting->getLabel().getTextColour(), juce::Colours::grey);
    accepting->mouseDown (LookTest::mouseAt (*accepting));
    accepting->mouseUp (LookTest::mouseAt (*accepting));
    EXPECT_TRUE (accepting->getToggleState());
    EXPECT_EQ (accepting->getLabel().getTextColour(), juce::Colours::yellow);
    // The middle of the top edge, clear of the 10 pixel corners and of the caption, so it shows
    // the plain fill of the switched-on state.
    EXPECT_EQ (LookTest::render (*accepting).getPixelAt (25, 1).getARGB(), juce::Colours::blue.getARGB());

    auto refusing = make ([] (bool) { return false; });
    // A release alone asks for the toggle. The callback's answer decides, so returning false
    // leaves both the state and the text colour as they were.
    refusing->mouseUp (LookTest::mouseAt (*refusing));
    EXPECT_FALSE (refusing->getToggleState());
    EXPECT_EQ (refusing->getLabel().getTextColour(), juce::Colours::grey);

    calls = 0;
    // Setting the state from code bypasses the callback, so even the refusing button switches on.
    refusing->setToggleState (true, false);
    EXPECT_EQ (calls, 0) << "no callback without notify";
    EXPECT_TRUE (refusing->getToggleState());
}

TEST (Widgets, CallbackSwitchRunsOnPress)
{
    int presses = 0;
    QM::CallbackSwitch hotspot ([&] { ++presses; });
    // Only a press is sent; the function must not wait for a release.
    hotspot.mouseDown (LookTest::mouseAt (hotspot));
    EXPECT_EQ (presses, 1);
}

TEST (Widgets, CloseButtonClosesTheSettingsPageInItsThemeColour)
{
    LookTest::FakeEditorState state;
    CloseButton button (&state);
    button.setSize (32, 32);
    button.mouseDown (LookTest::mouseAt (button));
    EXPECT_FALSE (state.settingsOpen);

    // Themes 1 and 2 share a colour, and 0, outside the range of 1 to 3, falls back to black.
    const std::pair<int, juce::uint32> themes[] = { { 1, 0xffc5e4fe }, { 2, 0xffc5e4fe }, { 3, 0xffc07b4a }, { 0, 0xff000000 } };
    for (auto [theme, argb] : themes)
    {
        // The button is not told of the change; it must read the theme from the state when it
        // paints.
        state.theme = theme;
        const auto image = LookTest::render (button);
        // Only fully covered pixels have the exact colour, as smoothed edges blend, so the test
        // asks for more than ten and not for a set number. The init-capture is needed because
        // C++17 lambdas cannot capture a structured binding directly.
        EXPECT_GT (countMatching (image, [argb = argb] (juce::Colour c) { return c.getARGB() == argb; }), 10) << theme;
    }
    EXPECT_FALSE (juce::Drawable::parseSVGPath (CloseButton::iconPathData).isEmpty());
}

TEST (Widgets, SwitchKnobTakesTheThemeColoursAndItsInsetRectangle)
{
    // The inset is a sixth of the width on all four sides: 60 / 6 = 10 leaves 40 x 10. For 6 x 1
    // the inset is 1, and the height of 1 - 2 is held at 0 instead of going negative.
    EXPECT_EQ (SwitchRect::knobArea (60.0f, 30.0f), juce::Rectangle<float> (10.0f, 10.0f, 40.0f, 10.0f));
    EXPECT_EQ (SwitchRect::knobArea (6.0f, 1.0f), juce::Rectangle<float> (1.0f, 1.0f, 4.0f, 0.0f));

    for (int theme = 1; theme <= 3; ++theme)
    {
        QM::PluginLnF look (&theme);
        for (bool on : { true, false })
        {
            // The knob and the look hold pointers to the state and the theme, so both variables
            // must outlive them.
            SwitchRect knob (&on);
            knob.setLookAndFeel (&look);
            knob.setSize (60, 60);
            const auto expected = look.findColour (on ? QM::PluginLnF::switchOnColourId : QM::PluginLnF::switchOffColourId);
            // The inset of 10 leaves the knob covering 10 to 50 both ways, so (30, 30) is its
            // centre.
            EXPECT_EQ (LookTest::render (knob).getPixelAt (30, 30).getARGB(), expected.getARGB()) << theme << on;
            knob.setLookAndFeel (nullptr);
        }
    }
}

TEST (Widgets, TooltipBubbleNeedsBothAHoverFlagAndAText)
{
    LookTest::FakeEditorState state;
    juce::Component parent;
    parent.setSize (42, 28);
    ToolTip tip (&state);
    parent.addAndMakeVisible (tip);
    tip.setBounds (parent.getLocalBounds());

    EXPECT_TRUE (tip.isAlwaysOnTop());
    EXPECT_EQ (tip.label.getTextColour().getARGB(), 0xff024176u);
    // getBoundsInParent includes the label's transform, which getBounds would leave out.
    const auto labelArea = tip.label.getBoundsInParent().toFloat();
    EXPECT_NEAR (labelArea.getY(), 6.0f, 1e-3);
    EXPECT_NEAR (labelArea.getHeight(), 16.0f, 1e-3);
    EXPECT_NEAR (labelArea.getWidth(), 42.0f, 1e-3);

    struct Case { bool hover; const char* text; bool bubble; };
    // The flag alone and the text alone must each show nothing; only the two together bring up the
    // bubble.
    for (const auto& c : { Case { true, "", false }, Case { false, "TIE", false }, Case { true, "TIE", true } })
    {
        state.hoverHint = c.hover;
        tip.label.setText (c.text);
        EXPECT_EQ (tip.isBubbleShown(), c.bubble);
        // Row 2 lies above the label, which starts at y = 6, so a white pixel here is the bubble's
        // fill and not part of the text.
        const auto corner = LookTest::render (tip).getPixelAt (21, 2);
        EXPECT_EQ (corner.getARGB() == 0xffffffffu, c.bubble) << c.hover << c.text;
    }
}
