/*
 * Lays out a credits page: pairs of captions and texts, a framed group of links and a background
 * picture chosen by theme. The colours are taken from the theme once, at construction. A link runs
 * openLink, which hands its address to a replaceable launcher and, on failure, shows the address
 * in a message. That answer can come after the page has gone, so it holds a safe pointer. A click
 * that reaches the page itself calls onClose. In resized, the links must be placed before the
 * separators, which are positioned from them.
 */
#include "editor/pages/CreditsWindow.h"
#include "base/ui/FloatBounds.h"
#include "editor/shell/BackgroundImages.h"
#include "editor/shell/ScaledLayout.h"
#include "base/ui/FontManager.h"
#include "platform/ChildProcesses.h"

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

// The two arrays are parallel: entry i of one belongs to entry i of the other. Their length, 5, is
// also written into the constructor's loop and the centring in resized, so a new line means
// changing all of these.
const char* const captions[5] = { "Design & Code", "Pattern Engine", "Sound & Sampler", "Artwork", "Thanks to" };
const char* const texts[5] = { "Quellmark Audio", "Tindral step sequencer team", "Quellmark sound lab",
                               "Quellmark studio", "Everyone who tested early versions" };
const char* const link2Target = "https://tindral.quellmark.example/manual";
const char* const link3Target = "mailto:support@quellmark.example";
const char* const link4Target = "https://tindral.quellmark.example/licences";

// Zero-based index into captions and texts of the line left out when the page is built without
// sound; it must move with that entry if the lines are reordered.
constexpr size_t samplerLine = 2;

// Two columns about a common edge: the captions end at x 456, inside the dark panel of the
// page's picture that they are drawn for, and the texts start at x 472; the lines are 31
// apart and the block is centred on the five lines' place.
constexpr float captionRight = 456.0f, textLeft = 472.0f, firstLineY = 83.0f, lineStep = 31.0f;
}

// The launcher is returned by reference, so a caller can put another in its place for later links.
// It reports the outcome through done. Here exit status 0 counts as success, and the second
// program is tried when the first cannot be started, not when it starts and then fails. If neither
// starts, done runs before the launcher returns.
CreditsWindow::LinkOpener& CreditsWindow::linkLauncher()
{
    // The desktop's opener, started as a child that is reaped when it ends (the framework's
    // URL launch leaves each shell it starts behind as a zombie); mail links go the same way.
    static LinkOpener launcher = [] (const juce::String& target, std::function<void (bool)> done)
    {
        auto& children = ZB::ChildProcesses::getInstance();
        auto ended = [done] (int status) { done (status == 0); };
        if (! children.start ({ "xdg-open", target }, ended) && ! children.start ({ "x-www-browser", target }, ended))
            done (false);
    };
    return launcher;
}

std::function<void()> CreditsWindow::opener (const char* target)
{
    return [this, t = juce::String (target)] { openLink (t); };
}

void CreditsWindow::openLink (const juce::String& target)
{
    juce::Component::SafePointer<CreditsWindow> alive (this);
    linkLauncher() (target, [alive, target] (bool opened)
    {
        if (opened || alive == nullptr)
            return;
        // Where no program opens links (or the one there fails), the address is all the
        // musician needs to follow it, as a folder that cannot be shown is named.
        EditorMessages::Message notice;
        notice.title = TRANS (linkNotOpenedTitle);
        notice.text = TRANS ("No program here could open the link. It is:") + "\n" + target;
        if (alive->presentMessage)
        {
            alive->presentMessage (notice);
            return;
        }
        // Safe pointers to boxes that have since been deleted read as null; dropping them first
        // keeps the list from growing with each failed link.
        alive->openMessages.erase (std::remove (alive->openMessages.begin(), alive->openMessages.end(), nullptr),
                                   alive->openMessages.end());
        if (auto* box = EditorMessages::show (notice, *alive, {}))
            alive->openMessages.push_back (box);
    });
}

juce::Colour CreditsWindow::textColourFor (int theme)
{
    // Dark enough to read at 4.5:1 on the lightest part of each theme's picture.
    return juce::Colour (theme == 1 ? 0xff1a3550 : theme == 2 ? 0xffc6d1ff : 0xff6e2a0c);
}

juce::Colour CreditsWindow::captionColourFor (int theme)
{
    return juce::Colour (theme == 1 || theme == 2 ? 0xfffdff93 : 0xff54240d);
}

// Each channel is cut to two thirds, rounded down, and alpha is kept: red 26, green 53, blue 80
// become 17, 35, 53. The product is computed as int, so 255 * 2 does not overflow a byte.
juce::Colour CreditsWindow::darkened (juce::Colour c)
{
    return juce::Colour ((juce::uint8) (c.getRed() * 2 / 3), (juce::uint8) (c.getGreen() * 2 / 3),
                         (juce::uint8) (c.getBlue() * 2 / 3), c.getAlpha());
}

// themeToUse must not be null, as the initialisers dereference it. The labels and links take
// textColour while they are being built, and members are initialised in the order the class
// declares them, so the colours must stay declared ahead of them.
CreditsWindow::CreditsWindow (const int* themeToUse, const juce::String& formatName, std::function<void()> close, bool withSound)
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
    // All five pairs are built even when one is left out; shownLines holds the indices that are
    // made visible and laid out. Code that walks the lines should therefore go through shownLines.
    for (size_t i = 0; i < 5; ++i)
    {
        creditCaptions[i] = std::make_unique<QM::LockedLabel> (captions[i], 0.6f, juce::Justification::centredRight, captionColour, bold());
        creditTexts[i] = std::make_unique<QM::LockedLabel> (texts[i], 0.6f, juce::Justification::centredLeft, textColour, regular());
        if (withSound || i != samplerLine)
            shownLines.push_back (i);
    }
    setName ("CreditsWindow");
    setHelpText ("Click anywhere outside the links to go back.");

    static const char* const backgrounds[3] = { "BaseForOtherWindowsSkin1.png", "BaseForOtherWindowsSkin2.png",
                                                "BaseForOtherWindowsSkin3.png" };
    // Other themes get no picture, and resized checks for that. The picture is added before the
    // other children so that it lies behind them, and it lets clicks through so that they reach
    // mouseDown.
    if (*theme >= 1 && *theme <= 3)
    {
        backgroundImage = std::make_unique<QM::InstantImage>();
        backgroundImage->setName (backgrounds[*theme - 1]);
        BackgroundImages::show (*backgroundImage, backgrounds[*theme - 1], juce::RectanglePlacement::stretchToFit);
        backgroundImage->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*backgroundImage);
    }
    for (juce::Component* c : { (juce::Component*) &titleLabel, (juce::Component*) &webLink, (juce::Component*) &linkSeparator1,
                                (juce::Component*) &link2, (juce::Component*) &linkSeparator2, (juce::Component*) &link3,
                                (juce::Component*) &link4 })
        addAndMakeVisible (c);
    for (auto i : shownLines)
    {
        addAndMakeVisible (*creditCaptions[i]);
        addAndMakeVisible (*creditTexts[i]);
    }
}

std::vector<std::pair<const QM::LockedLabel*, const QM::LockedLabel*>> CreditsWindow::getCreditLines() const
{
    std::vector<std::pair<const QM::LockedLabel*, const QM::LockedLabel*>> lines;
    for (auto i : shownLines)
        lines.emplace_back (creditCaptions[i].get(), creditTexts[i].get());
    return lines;
}

CreditsWindow::~CreditsWindow()
{
    // Message boxes still open are deleted with the page. For one that has already gone,
    // getComponent gives null, and deleting null does nothing.
    for (auto& box : openMessages)
        delete box.getComponent();
}

void CreditsWindow::mouseDown (const juce::MouseEvent&)
{
    if (onClose != nullptr)
        onClose();
}

// The frame round the links is drawn after the children because the background picture is itself a
// child and would cover anything drawn in paint. It spans 304 to 704 by 255 to 333 at width 989,
// which takes in both rows of links.
void CreditsWindow::paintOverChildren (juce::Graphics& g)
{
    const float s = (float) getWidth() / 989.0f;
    g.setColour (textColour);
    g.drawRoundedRectangle (304 * s, 255 * s, 400 * s, 78 * s, 10 * s, 1.5f * s);
}

// Both neighbours need their bounds already set. With centres at 372 and 499 and texts 50 and 90
// wide, the gap runs from 397 to 454, so a separator 5 wide starts at (397 + 454 - 5) / 2 = 423. A
// text wider than its label counts as the label's width.
void CreditsWindow::centreBetween (QM::LockedLabel& separator, const QM::LockedLabel& left, const QM::LockedLabel& right)
{
    const auto textWidth = [] (const QM::LockedLabel& label)
    {
        return juce::jmin ((float) label.getWidth(), label.getFont().getStringWidthFloat (label.getText()));
    };
    const float leftEnd = left.getBoundsInParent().toFloat().getCentreX() + textWidth (left) / 2.0f;
    const float rightStart = right.getBoundsInParent().toFloat().getCentreX() - textWidth (right) / 2.0f;
    const float width = 5.0f / 989.0f * (float) getWidth();
    const auto area = Layout::mainPanel.scaled ({ 0.0f, 261.0f, 5.0f, 26.0f }, (float) getWidth(), (float) getHeight());
    setFloatBounds (separator, area.withX ((leftEnd + rightStart - width) / 2.0f).withWidth (width));
}

void CreditsWindow::resized()
{
    const auto& layout = Layout::mainPanel;
    if (backgroundImage != nullptr)
        layout.setBoundsScaled (*backgroundImage, 0, 0, 989, 390);
    layout.setBoundsScaled (titleLabel, 229, 38, 540, 30);
    // Each missing line moves the block down by half a step, which keeps its centre in place. Five
    // lines start at 83 and end at 207; four start at 98.5 and end at 191.5, and both are centred
    // on 145.
    const float top = firstLineY + (float) (5 - shownLines.size()) * lineStep / 2.0f;
    for (size_t row = 0; row < shownLines.size(); ++row)
    {
        const auto i = shownLines[row];
        const float y = top + (float) row * lineStep;
        layout.setBoundsScaled (*creditCaptions[i], captionRight - 200.0f, y, 200.0f, 30.0f);
        layout.setBoundsScaled (*creditTexts[i], textLeft, y, 300.0f, 30.0f);
    }
    layout.setBoundsScaled (webLink, 337, 261, 70, 26);
    layout.setBoundsScaled (link2, 419, 261, 160, 26);
    layout.setBoundsScaled (link3, 590, 261, 70, 26);
    // Each separator halfway between the texts beside it (the links' texts are centred in
    // their boxes, whose widths do not follow the texts).
    centreBetween (linkSeparator1, webLink, link2);
    centreBetween (linkSeparator2, link2, link3);
    layout.setBoundsScaled (link4, 304, 303, 400, 26);
}
