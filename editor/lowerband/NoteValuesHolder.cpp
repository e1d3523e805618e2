#include "editor/lowerband/NoteValuesHolder.h"
#include "editor/grid/PatternEdits.h"
#include "editor/shell/SelectorLook.h"
#include "editor/shell/EditorParts.h"
#include "base/ui/FloatBounds.h"
#include "base/ui/PathStretch.h"

namespace
{
    // The outline the tile shadows take: a rounded square.
    const char* const tileOutlinePath = "m 10 0 l 68 0 q 78 0 78 10 l 78 68 q 78 78 68 78 l 10 78 q 0 78 0 68 l 0 10 q 0 0 10 0 z";
}

NoteValuesHolder::NoteValuesHolder (EditorState& state, TileMaker makeTile)
    : editorState (state),
      tileOutline (SelectorLook::pathFromText (tileOutlinePath))
{
    for (int i = 0; i < numTiles; ++i)
    {
        auto tile = makeTile != nullptr ? makeTile (state, i) : nullptr;
        if (tile == nullptr)
            tile = std::make_unique<PartPlaceholder> ("NoteValueComp " + juce::String (i + 1));
        addAndMakeVisible (*tile);
        tiles.push_back (std::move (tile));
    }
}

NoteValuesHolder::~NoteValuesHolder() = default;

int NoteValuesHolder::getShadowRadius() const
{
    return (int) (15.0f / 788.0f * (float) getWidth());
}

void NoteValuesHolder::resized()
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    for (size_t i = 0; i < tiles.size(); ++i)
        setFloatBounds (*tiles[i], { (14.0f + 98.0f * (float) i) / 788.0f * w, 6.0f / 104.0f * h,
                                       78.0f / 788.0f * w, 78.0f / 104.0f * h });
}

void NoteValuesHolder::paint (juce::Graphics& g)
{
    if (tiles.empty())
        return;

    // The blur sees as far around the row as the drawing's clip reaches; a paint of the whole
    // row (give or take the rounding of a scaled clip) sets that reach, a partial one uses the
    // masks as they are.
    const auto clip = g.getClipBounds();
    const bool whole = clip.expanded (2).contains (getLocalBounds());
    if (shadowsMadeFor != getLocalBounds() || (whole && shadowsSurroundings != clip))
        makeShadows (whole ? clip : getLocalBounds());

    g.setColour (juce::Colour (0x80000000));
    for (const auto& shadow : shadows)
        g.drawImageAt (shadow.mask, shadow.origin.x, shadow.origin.y, true);
}

void NoteValuesHolder::makeShadows (juce::Rectangle<int> surroundings)
{
    // Blurring the eight outlines is most of what painting the row costs, and they change only
    // with the size: each tile's blurred outline is drawn once, at full strength, into a mask
    // of its own (overlapping shadows still darken each other as separate layers), and every
    // paint fills the masks with the shadow colour.
    shadows.clear();
    shadowsMadeFor = getLocalBounds();
    shadowsSurroundings = surroundings;
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const auto box = tileOutline.getBounds();
    if (box.isEmpty())
        return;

    const int radius = getShadowRadius();
    const juce::DropShadow fullStrength (juce::Colours::white, radius, {});
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        const juce::Rectangle<float> area ((14.0f + 98.0f * (float) i) / 788.0f * w, 11.0f / 104.0f * h,
                                           78.0f / 788.0f * w, 78.0f / 788.0f * w);
        auto shape = tileOutline;
        shape.applyTransform (QM::stretchOnto (box, area));
        const auto reach = shape.getBounds().getSmallestIntegerContainer().expanded (radius + 1)
                               .getIntersection (surroundings.expanded (radius + 1));
        if (reach.getWidth() <= 2 || reach.getHeight() <= 2)
            continue;
        Shadow shadow { juce::Image (juce::Image::SingleChannel, reach.getWidth(), reach.getHeight(), true), reach.getPosition() };
        {
            juce::Graphics maskGraphics (shadow.mask);
            maskGraphics.setOrigin (-reach.getPosition());
            maskGraphics.reduceClipRegion (surroundings);
            fullStrength.drawForPath (maskGraphics, shape);
        }
        shadows.push_back (std::move (shadow));
    }
}

void NoteValuesHolder::mouseDown (const juce::MouseEvent&)
{
    PatternEdits::dropStepSelection (editorState);
}
