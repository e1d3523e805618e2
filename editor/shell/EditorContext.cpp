/*
 * Decides which zone of the pattern-preset selector a press falls in, holds the layout tables of
 * the two editions and gathers what an editor borrows from its processor. forProcessor picks one
 * table by the processor's edition and stores its address in the context, from where the editor's
 * parts take their measures. zoneAt works on the fractions of the table it belongs to, so a press
 * is judged by that edition's own limits.
 */
#include "editor/shell/EditorContext.h"
#include "engine/Processor.h"

// Tests the limits from left to right, so reaching a later test means x lies beyond the earlier
// limits. With the instrument's fractions and a width of 224 the limits fall at 26, 173 and 199:
// 26 is favourite, 27 and 173 are menu, 174 to 198 are previous and 199 is next.
PresetSelectorMeasures::Zone PresetSelectorMeasures::zoneAt (float x, float width) const noexcept
{
    // The limits are products of float fractions: a press on the limit's pixel may land a
    // rounding error to either side of it, and belongs to the zone the limit names.
    const float slack = 1.0e-4f * juce::jmax (1.0f, width);
    if (x <= leftZoneEnd * width + slack)
        return Zone::favourite;
    if (x <= menuZoneEnd * width + slack)
        return Zone::menu;
    if (x >= nextZoneStart * width - slack)
        return Zone::next;
    return Zone::previous;
}

const EditorEdition& EditorEdition::instrument()
{
    // Made on the first call and kept until the program ends, so contexts may hold its address.
    // The initialisers must follow the order in which the members are declared.
    static const EditorEdition edition {
        .hasSoundControls = true,
        .frameImages = { "BaseFrameSkin1.png", "BaseFrameSkin2.png", "BaseFrameSkin3.png" },
        .topBar = { { 21, 16, 28, 24 }, { 56, 16, 115, 24 }, { 187, 16, 26, 24 }, { 220, 16, 46, 24 },
                    { 282, 16, 26, 24 }, { 315, 16, 40, 24 }, { 359, 16, 57, 24 }, { 419, 16, 224, 24 },
                    { 659, 16, 29, 24 }, { 696, 16, 96, 24 }, { 808, 16, 30, 24 }, { 852, 16, 28, 24 },
                    { 903.5f, 11.5f, 59.25f, 23 }, 889.0f },
        .presetSelector = { 0.116071425f, 0.7723214f, 0.88839287f,
                            0.026785715f, 0.022321429f, 0.004464286f, 0.76785713f, 0.098214284f, 0.8214286f, 0.035714287f, 0.91964287f,
                            0.04017857f, 0.044642858f, 0.0625f,
                            { 0.15178572f, 0.022321429f, 0.53125f, 0.06696428f }, 0.044642858f },
        .internalSourceButton = { 147, 9, 24, 24 },
        .categoryScale = 1.3f,
        .categoryJustification = juce::Justification::centredLeft,
    };
    return edition;
}

const EditorEdition& EditorEdition::midiEffect()
{
    // No sound controls: the top bar starts with the time signature.
    static const EditorEdition edition {
        .hasSoundControls = false,
        .frameImages = { "BaseFrameSkin1MFX.png", "BaseFrameSkin2MFX.png", "BaseFrameSkin3MFX.png" },
        .topBar = { {}, {}, { 21, 16, 26, 24 }, { 54, 16, 46, 24 },
                    { 116, 16, 26, 24 }, { 149, 16, 40, 24 }, { 193, 16, 57, 24 }, { 253, 16, 250, 24 },
                    { 519, 16, 29, 24 }, { 556, 16, 132, 24 }, { 704, 16, 30, 24 }, { 748, 16, 28, 24 },
                    { 849, 11, 119, 34 }, 785.0f },
        .presetSelector = { 0.104f, 0.776f, 0.88f,
                            0.024f, 0.02f, 0.004f, 0.776f, 0.088f, 0.82f, 0.032f, 0.908f,
                            0.036f, 0.04f, 0.056f,
                            { 0.2f, 0.02f, 0.476f, 0.06f }, 0.04f },
        .internalSourceButton = {},
        .categoryScale = 1.4f,
        .categoryJustification = juce::Justification::left,
    };
    return edition;
}

EditorContext EditorContext::forProcessor (SequencerProcessor& p)
{
    EditorContext context { p, p.editorState, p.model };
    context.formatName = p.wrapperTypeName;
    context.savedStateWatch = &p.savedStateWatch;

    if (p.getEdition() == TypicalProcessor::Edition::midiEffect)
    {
        context.edition = &EditorEdition::midiEffect();
        return context;
    }

    context.edition = &EditorEdition::instrument();
    // A processor of another class leaves hostManager and sampler null even in the instrument
    // edition, so users must test the pointers and not just the edition.
    if (auto* instrument = dynamic_cast<Processor*> (&p))
    {
        context.hostManager = &instrument->hostManager;
        context.sampler = &instrument->sampler;
    }
    return context;
}
