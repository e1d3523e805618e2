/*
 * Builds the credits page: a title, five caption and text rows, and a framed group of links over a
 * themed background. The theme is read during construction, which fixes the colours and the
 * picture; resized then places everything from design coordinates scaled to the panel. Links go
 * through the shared launcher, while a mouse press that reaches the window itself runs the close
 * callback.
 */
#include "CreditsWindow.h"
#include "BackgroundImages.h"
#include "ScaledLayout.h"
#include "base/ui/FontManager.h"

namespace
{
juce::Font bold() { return getNamedFont ("NimbusSanL-Bold.ttf", 15.0f); }
juce::Font regular() { return getNamedFont ("NimbusSanL-Regu.ttf", 15.0f); }
juce::Font underlinedBold()
{
    // Only the underline: new style flags would let the font look its typeface up again by
    // name and lose the embedded one.
    auto font = bold();
    font.setUnderline (true);
    return font;
}

// Captions and texts are paired by index, so both arrays must keep the same order and length.
const char* const captions[5] = { "Design & Code", "Pattern Engine", "Sound & Sampler", "Artwork", "Thanks to" };
const char* const texts[5] = { "Quellmark Audio", "Tindral step sequencer team", "Quellmark sound lab",
                               "Quellmark studio", "Everyone who tested early versions" };
const char* const link2Target = "https://tindral.quellmark.example/manual";
const char* const link3Target = "mailto:support@quellmark.example";
const char* const link4Target = "https://tindral.quellmark.example/licences";

// Each row takes two neighbouring rectangles, caption then text, given as x, y, width and height
// in the 989 x 390 design.
constexpr float rects[10][4] = { { 328, 83, 150, 30 }, { 483, 83, 201, 30 }, { 320, 115, 164, 30 }, { 490, 115, 230, 30 },
                                 { 312, 147, 166, 30 }, { 483, 147, 230, 30 }, { 368, 178, 98, 30 }, { 470, 179, 131, 30 },
                                 { 342, 208, 115, 30 }, { 463, 208, 250, 30 } };

std::function<void()> opener (const char* target)
{
    // The target is copied into the closure, but the launcher is looked up at click time, so
    // replacing it also affects links that already exist.
    return [t = juce::String (target)] { CreditsWindow::linkLauncher() (t); };
}
}

// Returns a modifiable reference to one launcher shared by all credits windows; assigning to it
// changes how each of them opens links.
std::function<void (const juce::String&)>& CreditsWindow::linkLauncher()
{
    // xdg-open through the framework; mail links go the same way.
    static std::function<void (const juce::String&)> launcher = [] (const juce::String& target)
    { juce::URL (target).launchInDefaultBrowser(); };
    return launcher;
}

juce::Colour CreditsWindow::textColourFor (int theme)
{
    // Themes 1 and 2 have their own colours; any other value takes the last one.
    return juce::Colour (theme == 1 ? 0xff284b67 : theme == 2 ? 0xffc6d1ff : 0xff92401a);
}

juce::Colour CreditsWindow::captionColourFor (int theme)
{
    return juce::Colour (theme == 1 || theme == 2 ? 0xfffdff93 : 0xff54240d);
}

juce::Colour CreditsWindow::darkened (juce::Colour c)
{
    // Multiplying before dividing keeps the precision, and the sum is done in int, so 255 * 2 does
    // not overflow. The theme 1 text colour 40, 75, 103 becomes 26, 50, 68; alpha is unchanged.
    return juce::Colour ((juce::uint8) (c.getRed() * 2 / 3), (juce::uint8) (c.getGreen() * 2 / 3),
                         (juce::uint8) (c.getBlue() * 2 / 3), c.getAlpha());
}

// The theme pointer is dereferenced here and must not be null. The labels copy their colours from
// textColour, which must be declared before them in the class because members initialise in
// declaration order.
CreditsWindow::CreditsWindow (const int* themeToUse, const juce::String& formatName, std::function<void()> close)
    : theme (themeToUse),
      textColour (textColourFor (*themeToUse)),
      captionColour (captionColourFor (*themeToUse)),
      titleLabel ("TINDRAL" + juce::String (" ") + formatName, 0.6f, juce::Justification::centred, textColour, bold()),
      webLink ("Website", opener (webTarget), 0.7f, juce::Justification::centred, underlinedBold(), textColour, darkened (textColour)),
      linkSeparator1 ("|", 0.7f, juce::Justification::centred, textColour, regular()),
      link2 ("Online Manual", opener (link2Target), 0.7f, juce::Justification::centred, underlinedBold(), textColour,
             darkened (textColour)),
      linkSeparator2 ("|", 0.7f, juce::Justification::centred, textColour, regular()),
      link3 ("Support", opener (link3Target), 0.7f, juce::Justification::centred, underlinedBold(), textColour, darkened (textColour)),
      link4 ("Third-party licences and acknowledgements", opener (link4Target), 0.7f, juce::Justification::centred, bold(),
             textColour, darkened (textColour)),
      onClose (std::move (close))
{
    for (size_t i = 0; i < 5; ++i)
    {
        creditCaptions[i] = std::make_unique<QM::LockedLabel> (captions[i], 0.6f, juce::Justification::centred, captionColour, bold());
        creditTexts[i] = std::make_unique<QM::LockedLabel> (texts[i], 0.6f, juce::Justification::left, textColour, regular());
    }
    setName ("CreditsWindow");
    setHelpText ("Click anywhere outside the links to go back.");

    static const char* const backgrounds[3] = { "BaseForOtherWindowsSkin1.png", "BaseForOtherWindowsSkin2.png",
                                                "BaseForOtherWindowsSkin3.png" };
    // Outside 1 to 3 there is no picture to index, so backgroundImage stays null and resized has
    // to test for it.
    if (*theme >= 1 && *theme <= 3)
    {
        backgroundImage = std::make_unique<QM::InstantImage>();
        backgroundImage->setName (backgrounds[*theme - 1]);
        BackgroundImages::show (*backgroundImage, backgrounds[*theme - 1], juce::RectanglePlacement::stretchToFit);
        // The picture covers the whole panel; without this it would take the presses meant for the
        // window's mouseDown.
        backgroundImage->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*backgroundImage);
    }
    // Added after the background so that they are drawn in front of it. The casts give the list a
    // single element type.
    for (juce::Component* c : { (juce::Component*) &titleLabel, (juce::Component*) &webLink, (juce::Component*) &linkSeparator1,
                                (juce::Component*) &link2, (juce::Component*) &linkSeparator2, (juce::Component*) &link3,
                                (juce::Component*) &link4 })
        addAndMakeVisible (c);
    for (size_t i = 0; i < 5; ++i)
    {
        addAndMakeVisible (*creditCaptions[i]);
        addAndMakeVisible (*creditTexts[i]);
    }
}

CreditsWindow::~CreditsWindow() = default;

void CreditsWindow::mouseDown (const juce::MouseEvent&)
{
    if (onClose != nullptr)
        onClose();
}

void CreditsWindow::paintOverChildren (juce::Graphics& g)
{
    // The width alone sets the scale, 989 being the design width. At 1978 wide s is 2, and the
    // frame is drawn at 608, 510 with a size of 800 by 156.
    const float s = (float) getWidth() / 989.0f;
    g.setColour (textColour);
    // Drawn over the children because the background picture would hide it. It spans y 255 to 333
    // in the design, enclosing both link rows, so it has to move with them.
    g.drawRoundedRectangle (304 * s, 255 * s, 400 * s, 78 * s, 10 * s, 1.5f * s);
}

void CreditsWindow::resized()
{
    const auto& layout = Layout::mainPanel;
    if (backgroundImage != nullptr)
        layout.setBoundsScaled (*backgroundImage, 0, 0, 989, 390);
    layout.setBoundsScaled (titleLabel, 229, 38, 540, 30);
    for (size_t i = 0; i < 5; ++i)
    {
        // Row 2, for example, uses rects[4] for its caption and rects[5] for its text.
        const auto* c = rects[i * 2];
        const auto* t = rects[i * 2 + 1];
        layout.setBoundsScaled (*creditCaptions[i], c[0], c[1], c[2], c[3]);
        layout.setBoundsScaled (*creditTexts[i], t[0], t[1], t[2], t[3]);
    }
    layout.setBoundsScaled (webLink, 337, 261, 70, 26);
    layout.setBoundsScaled (linkSeparator1, 407, 261, 5, 26);
    layout.setBoundsScaled (link2, 419, 261, 160, 26);
    layout.setBoundsScaled (linkSeparator2, 584, 261, 5, 26);
    layout.setBoundsScaled (link3, 590, 261, 70, 26);
    // The second link row has the same left edge and width as the frame from paintOverChildren,
    // which centres its text there.
    layout.setBoundsScaled (link4, 304, 303, 400, 26);
}
