#pragma once
#include "model/EditorState.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <vector>

/** The row of the eight note-value tiles (values 1 to 8) under the step grid, each with a
    soft shadow. The tiles themselves come from the maker given at construction; a press
    between them drops the step selection. */
class NoteValuesHolder : public juce::Component
{
public:
    /** Makes tile `index` (value index + 1). */
    using TileMaker = std::function<std::unique_ptr<juce::Component> (EditorState&, int index)>;

    /** Without a maker the row holds plain named stand-ins. */
    explicit NoteValuesHolder (EditorState& editorState, TileMaker makeTile = nullptr);
    ~NoteValuesHolder() override;

    static constexpr int numTiles = 8;

    juce::Component* getTile (int index) const { return juce::isPositiveAndBelow (index, (int) tiles.size()) ? tiles[(size_t) index].get() : nullptr; }

    /** The shadows' blur radius at the current width (15 at the reference width 788). */
    int getShadowRadius() const;

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    void paint (juce::Graphics&) override;

private:
    EditorState& editorState;
    std::vector<std::unique_ptr<juce::Component>> tiles;
    juce::Path tileOutline;

    /** A tile's blurred outline (alpha only) and where it goes. */
    struct Shadow
    {
        juce::Image mask;
        juce::Point<int> origin;
    };
    std::vector<Shadow> shadows;
    juce::Rectangle<int> shadowsMadeFor, shadowsSurroundings;

    void makeShadows (juce::Rectangle<int> surroundings);

    JUCE_DECLARE_NON_COPYABLE (NoteValuesHolder)
};
