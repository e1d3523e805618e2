/*
 * Turns presses on a small panel into requests for random patterns. A release is sorted by where
 * the press began: the arrow zones go to stepCategory, which moves the hidden box and lets it
 * write the new name into the pattern between two undo calls, while the dice zone raises a counter
 * in the shared editor state. A drag from the dice carries a step value instead of rolling.
 * Positions are in units of 1/170 of the width, so hit zones and drawing scale together. After a
 * click, flash marks the lit part until a one-shot timer clears it.
 */
#include "editor/lowerband/MagicDice.h"
#include "editor/grid/PatternEdits.h"
#include "editor/shell/SelectorLook.h"
#include "base/ui/InstantImage.h"
#include "base/ui/PathStretch.h"

namespace
{
    const char* const captionText = "RANDOMISE";
    const char* const diceHelp = "^1Dice^2 - click for a new random pattern of the category above; drag it onto a step "
                                 "to make that step random. The arrows choose the category.";

    // Path-text outlines: a die with rounded corners and five pips, and two arrows (the
    // right one is the mode switch's).
    const char* const diceOutlinePath =
        "m 6 0 l 26 0 q 32 0 32 6 l 32 26 q 32 32 26 32 l 6 32 q 0 32 0 26 l 0 6 q 0 0 6 0 z "
        "m 8 7 l 10 7 l 10 9 l 8 9 z m 22 7 l 24 7 l 24 9 l 22 9 z m 15 15 l 17 15 l 17 17 l 15 17 z "
        "m 8 23 l 10 23 l 10 25 l 8 25 z m 22 23 l 24 23 l 24 25 l 22 25 z";
    const char* const leftArrowPath = "m 8 0 l 8 8 l 0 4 z";
    const char* const rightArrowPath = "m 0 0 l 8 4 l 0 8 z";

    bool inDiceColumn (float x, float u) { return x >= 52.0f * u && x <= 119.0f * u; }
}

// A null box is replaced by an empty one, so categories can be dereferenced freely and
// stepCategory simply finds no items. The caption's initial colour stays for a theme outside 1 to
// 3, which updateCaptionColour leaves alone.
MagicDice::MagicDice (EditorState& state, std::unique_ptr<juce::ComboBox> categoryBox)
    : editorState (state),
      categories (categoryBox != nullptr ? std::move (categoryBox) : std::make_unique<juce::ComboBox>()),
      caption (captionText, 0.85f, juce::Justification::centred, juce::Colour (0xff3c657a), SelectorLook::regularFont (15.0f)),
      diceOutline (SelectorLook::pathFromText (diceOutlinePath)),
      leftArrow (SelectorLook::pathFromText (leftArrowPath)),
      rightArrow (SelectorLook::pathFromText (rightArrowPath))
{
    addAndMakeVisible (caption);
    updateCaptionColour();
    setHelpText (diceHelp);
}

MagicDice::~MagicDice()
{
    stopTimer();
}

juce::var MagicDice::makeDragDescription()
{
    juce::Array<juce::var> pair { -1, randomStepValue };
    return juce::var (pair);
}

void MagicDice::updateCaptionColour()
{
    switch (editorState.theme)
    {
        case 1: caption.setTextColour (juce::Colour (0xff6a8ea6)); break;
        case 2: caption.setTextColour (juce::Colour (0xff8189a8)); break;
        case 3: caption.setTextColour (juce::Colour (0xffe0935f)); break;
        default: return;
    }
    caption.repaint();
}

void MagicDice::stepCategory (int delta)
{
    const int count = categories->getNumItems();
    if (count == 0)
        return;

    // A load or an undo sets the pattern's category without the box: the box takes it first,
    // so that the arrows step from the category shown. No category at all reads as the first,
    // as the box shows it.
    const auto& held = editorState.pattern->randomiserType;
    int index = held.isEmpty() ? 0 : -1;
    for (int i = 0; i < count && index < 0; ++i)
        if (categories->getItemText (i) == held)
            index = i;
    categories->setSelectedItemIndex (index, juce::dontSendNotification);

    // Both ends wrap: with 5 categories, stepping left from index 0 gives (0 - 1 + 5) % 5 = 4, and
    // adding count keeps the sum from going negative. A held name the box lacks leaves index at
    // -1, and the arrows then enter at the last or the first item.
    const int target = index < 0 ? (delta < 0 ? count - 1 : 0) : (index + delta + count) % count;
    // The category is saved with the pattern: the choice is an undo entry of its own, and so
    // reaches the pattern before the entry is taken.
    editorState.recordPendingEdits();
    // The notification is synchronous so that the box has written the name into the pattern before
    // recordEdit runs; an asynchronous one would leave the old category in that entry.
    categories->setSelectedId (categories->getItemId (target), juce::sendNotificationSync);
    editorState.recordEdit();
}

void MagicDice::mouseUp (const juce::MouseEvent& e)
{
    // The release that ends a drag is no click; without this test, dropping the dice on a step
    // would also roll a new pattern.
    if (e.mouseWasDraggedSinceMouseDown())
        return;

    const float u = (float) getWidth() / 170.0f;
    // The press position decides, not the release position. The gaps between the zones, such as x
    // 31 to 51 at width 170, light nothing and change nothing.
    const float x = (float) e.getMouseDownX();

    if (x <= 30.0f * u)
    {
        stepCategory (-1);
        flash = 1;
    }
    else if (x >= 141.0f * u)
    {
        stepCategory (1);
        flash = 3;
    }
    else if (inDiceColumn (x, u))
    {
        ++editorState.diceRollCounter;
        PatternEdits::dropStepSelection (editorState);
        flash = 2;
    }
    else
    {
        return;
    }

    repaint();
    startTimer (100);
}

juce::Image MagicDice::makeDragImage (int theme, float width)
{
    const float u = width / 170.0f;
    auto image = QM::InstantImage::loadResourceImage ("rand-" + juce::String (theme) + ".png");
    // This is the size of the zone a drag can start from, 52 to 119 by 10 to 70 units: 134 by 120
    // pixels at width 340. A missing picture or a size cut to zero gives a null image, for which
    // JUCE drags a snapshot of the source component.
    const int w = (int) (67.0f * u), h = (int) (60.0f * u);
    if (! image.isValid() || w <= 0 || h <= 0)
        return {};

    auto scaled = image.rescaled (w, h, juce::Graphics::highResamplingQuality).convertedToFormat (juce::Image::ARGB);
    scaled.multiplyAllAlphas (0.7f);
    return scaled;
}

void MagicDice::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown())
        return;

    const float u = (float) getWidth() / 170.0f;
    const float x = (float) e.getMouseDownX();
    const float y = (float) e.getMouseDownY();
    if (! inDiceColumn (x, u) || y < 10.0f * u || y > 70.0f * u)
        return;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    // Drag events keep arriving as the pointer moves, so a drag already under way must not be
    // started again.
    if (container == nullptr || container->isDragAndDropActive())
        return;

    container->startDragging (makeDragDescription(), this,
                              juce::ScaledImage (makeDragImage (editorState.theme, (float) getWidth()), 1.0), false);
}

void MagicDice::paint (juce::Graphics& g)
{
    const float u = (float) getWidth() / 170.0f;
    const int theme = editorState.theme;

    // At rest the die and the arrows are drawn in the caption's colour, which reads on the
    // dark backdrop of every theme; lit while pressed.
    const auto resting = caption.getTextColour();
    const auto arrowColour = [&] (bool lit) {
        if (lit)
            return juce::Colour (theme == 3 ? 0xfffdff93 : 0xff82c4fa);
        return resting;
    };

    g.setColour (arrowColour (flash == 1));
    SelectorLook::fillPathInto (g, leftArrow, { 18.0f * u, 32.0f * u, 12.0f * u, 12.0f * u });
    g.setColour (arrowColour (flash == 3));
    SelectorLook::fillPathInto (g, rightArrow, { 141.0f * u, 32.0f * u, 12.0f * u, 12.0f * u });

    const auto diceColour = flash == 2 || theme < 1 || theme > 3 ? juce::Colour (0xfffdff93) : resting;

    const auto box = diceOutline.getBounds();
    const juce::Rectangle<float> area (70.0f * u, 19.0f * u, 32.0f * u, 32.0f * u);
    if (box.isEmpty() || area.isEmpty())
        return;

    g.setColour (diceColour);
    g.strokePath (diceOutline, juce::PathStrokeType (2.0f * u, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                  QM::stretchOnto (box, area));
}

void MagicDice::resized()
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    caption.setBounds (juce::Rectangle<float> (35.0f / 170.0f * w, 54.0f / 79.0f * h, 100.0f / 170.0f * w, 12.0f / 79.0f * h).toNearestInt());
}

void MagicDice::lookAndFeelChanged()
{
    juce::Component::lookAndFeelChanged();
    // The theme is read again here. The resting die and arrows follow, because paint takes their
    // colour from the caption.
    updateCaptionColour();
}

void MagicDice::timerCallback()
{
    flash = 0;
    repaint();
    stopTimer();
}
