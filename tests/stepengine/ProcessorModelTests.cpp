/*
 * Checks a ProcessorModel built without sound sources: its starting values, time signature lookup,
 * key range switch, and the state tree that reflect writes and reads. One reflect call does both
 * jobs, saving when given a TreeSaver and restoring when given a TreeLoader. The restoring tests
 * load one model's tree into a second model, so the result comes from the tree or from the second
 * model's own values.
 */
#include "engine/ProcessorModel.h"
#include <gtest/gtest.h>

TEST (ProcessorModel, StartsIn44WithNoStepAndTheDefaultPatternOnBothSides)
{
    ProcessorModel model (nullptr, false);
    EXPECT_EQ (model.timeSigNumerator.load(), 4);
    EXPECT_EQ (model.timeSigDenominator.load(), 4);
    EXPECT_EQ (model.currentStep.load(), -1);
    EXPECT_EQ (model.previewRequest.load(), -1);
    EXPECT_TRUE (model.sequenceTabShown.load());
    EXPECT_FALSE (model.keyRangeOff.load());
    EXPECT_FALSE (model.hasHeldNotes());
    EXPECT_FALSE (model.channel.hasNewState());
    // Compared by value: the reader's slot has to match the working pattern before anything is
    // published.
    EXPECT_TRUE (*model.channel.readerSlot == model.channel.working);
    EXPECT_TRUE (model.channel.working == SequenceState (false));
    EXPECT_EQ (model.soundPreset, nullptr);
}

TEST (ProcessorModel, TimeSignatureTableFollowsTheSelectorsNames)
{
    const auto& names = SequenceState::getTimeSignatureNames();
    // Index 4, for instance, has to give 6 and 8, which join to "6/8".
    for (int i = 0; i < names.size(); ++i)
    {
        int numerator = 0, denominator = 0;
        ASSERT_TRUE (ProcessorModel::getTimeSignature (i, numerator, denominator));
        EXPECT_EQ (juce::String (numerator) + "/" + juce::String (denominator), names[i]);
    }
    // One below the first index and one past the last are refused through the return value.
    int n = 0, d = 0;
    EXPECT_FALSE (ProcessorModel::getTimeSignature (-1, n, d));
    EXPECT_FALSE (ProcessorModel::getTimeSignature (names.size(), n, d));
}

TEST (ProcessorModel, SavesParamsThenThePatternPresetAndNoSoundWithoutSoundSources)
{
    // The MIDI-effect edition's model has no sound sources: its state has no sound child,
    // not even an empty one (the instrument's order of all three is a processor test).
    ProcessorModel model (nullptr, false);
    ZB::Serializing::TreeSaver saver ("model");
    model.reflect (saver);
    const auto tree = saver.tree;
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (tree.getChild (0).getType().toString(), "Params");
    EXPECT_EQ (tree.getChild (1).getType().toString(), "TindralPreset");
}

TEST (ProcessorModel, RestoringOnlyParamsLeavesThePatternAlone)
{
    ProcessorModel source (nullptr, false);
    source.parameters.globalTranspose.set (-12);
    ZB::Serializing::TreeSaver saver ("model");
    source.reflect (saver);
    auto tree = saver.tree;
    tree.removeChild (tree.getChildWithName ("TindralPreset"), nullptr);

    ProcessorModel target (nullptr, false);
    // Set on the target alone, so its survival shows that the load left the pattern as it was,
    // while the transpose of -12 shows that the params were read.
    target.channel.working.steps[5].shapeValue = 7;
    ZB::Serializing::TreeLoader loader (tree);
    target.reflect (loader);
    EXPECT_EQ (target.parameters.globalTranspose->get(), -12);
    EXPECT_EQ (target.channel.working.steps[5].shapeValue, 7);
}

TEST (ProcessorModel, RestoredPatternBringsItsOwnTimeSignature)
{
    ProcessorModel source (nullptr, false);
    // Only the pattern's index changes; the source's own numerator and denominator stay at 4/4.
    // The 6 and 8 expected in the target must therefore follow from the loaded index.
    source.channel.working.timeSigIdx = 4; // 6/8
    ZB::Serializing::TreeSaver saver ("model");
    source.reflect (saver);

    ProcessorModel target (nullptr, false);
    ZB::Serializing::TreeLoader loader (saver.tree);
    target.reflect (loader);
    EXPECT_EQ (target.channel.working.timeSigIdx, 4);
    EXPECT_EQ (target.timeSigNumerator.load(), 6);
    EXPECT_EQ (target.timeSigDenominator.load(), 8);
}

TEST (ProcessorModel, KeyRangeSwitchToggles)
{
    ProcessorModel model (nullptr, false);
    model.toggleKeyRangeOff();
    EXPECT_TRUE (model.keyRangeOff.load());
    model.toggleKeyRangeOff();
    EXPECT_FALSE (model.keyRangeOff.load());
}
