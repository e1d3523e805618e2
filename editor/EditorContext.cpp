/*
 * Supplies the layout and feature settings of the two editor editions and bundles what an
 * instrument editor borrows from its processor. Each edition is built once, on first request, and
 * shared by const reference, so a context can keep a plain pointer to it.
 */
#include "EditorContext.h"
#include "engine/Processor.h"

const EditorEdition& EditorEdition::instrument()
{
    static const EditorEdition edition = []
    {
        EditorEdition e;
        e.hasSoundControls = true;
        e.frameImages[0] = "BaseFrameSkin1.png";
        e.frameImages[1] = "BaseFrameSkin2.png";
        e.frameImages[2] = "BaseFrameSkin3.png";
        // Filled by position in TopBar's declaration order: thirteen rectangles, then
        // outlineWidth. Reordering the fields would silently move controls in both editions.
        e.topBar = { { 21, 16, 28, 24 }, { 56, 16, 115, 24 }, { 187, 16, 26, 24 }, { 220, 16, 46, 24 },
                     { 282, 16, 26, 24 }, { 315, 16, 40, 24 }, { 371, 16, 39, 24 }, { 419, 16, 224, 24 },
                     { 659, 16, 29, 24 }, { 696, 16, 96, 24 }, { 808, 16, 30, 24 }, { 852, 16, 28, 24 },
                     { 903.5f, 11.5f, 59.25f, 23 }, 889.0f };
        e.categoryScale = 1.3f;
        e.categoryJustification = juce::Justification::centredLeft;
        return e;
    }();
    return edition;
}

const EditorEdition& EditorEdition::midiEffect()
{
    static const EditorEdition edition = []
    {
        EditorEdition e;
        e.hasSoundControls = false;
        e.frameImages[0] = "BaseFrameSkin1MFX.png";
        e.frameImages[1] = "BaseFrameSkin2MFX.png";
        e.frameImages[2] = "BaseFrameSkin3MFX.png";
        // The two sound rectangles stay empty, and the time signature caption takes the left edge
        // at 21 that the sound caption has in the instrument.
        e.topBar = { {}, {}, { 21, 16, 26, 24 }, { 54, 16, 46, 24 },
                     { 116, 16, 26, 24 }, { 149, 16, 40, 24 }, { 205, 16, 39, 24 }, { 253, 16, 250, 24 },
                     { 519, 16, 29, 24 }, { 556, 16, 132, 24 }, { 704, 16, 30, 24 }, { 748, 16, 28, 24 },
                     { 849, 11, 119, 34 }, 785.0f };
        e.categoryScale = 1.4f;
        e.categoryJustification = juce::Justification::left;
        return e;
    }();
    return edition;
}

EditorContext EditorContext::forInstrument (Processor& p)
{
    // The references must be bound at creation; the remaining members have defaults and are filled
    // in below. The pointers lead into the processor's own members, so nothing here is to be
    // deleted.
    EditorContext context { p, p.editorState, p.model };
    context.hostManager = &p.hostManager;
    context.sampler = &p.sampler;
    context.formatName = p.wrapperTypeName;
    context.edition = &EditorEdition::instrument();
    return context;
}
