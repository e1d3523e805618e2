/*
 * Passes calls straight on to a ProcessorModel held by reference, so it keeps no state of its own
 * and the model must outlive it; the getters and setters defined here are single calls or atomic
 * loads and stores, while the preset mark calls work under the preset's lock.
 */
#pragma once
#include "model/PatternContext.h"
#include "engine/ProcessorModel.h"

/** What the editor state asks of the processor's model, answered from the model. */
class ModelPatternContext : public PatternContext
{
public:
    explicit ModelPatternContext (ProcessorModel& modelToUse) : model (modelToUse) {}

    int getTimeSigNumerator() const override { return model.timeSigNumerator.load(); }
    int getTimeSigDenominator() const override { return model.timeSigDenominator.load(); }
    void setTimeSigNumerator (int numerator) override { model.timeSigNumerator.store (numerator); }
    void setTimeSignature (int numerator, int denominator) override
    {
        model.timeSigNumerator.store (numerator);
        model.timeSigDenominator.store (denominator);
    }
    bool areNotesHeld() const override { return model.hasHeldNotes(); }
    int getCurrentStep() const override { return model.currentStep.load(); }
    /* Both show calls set one shared flag, true for the sequence tab and false for the step tab,
       so the last call wins. */
    void showSequenceSettings() override { model.sequenceTabShown.exchange (true); }
    void showStepSettings() override { model.sequenceTabShown.exchange (false); }
    /* Same effect as setPatternModified (true). */
    void markPatternModified() override { model.patternPreset.setModified (true); }
    PresetMark getPresetMark() const override;
    void restorePresetMark (const PresetMark& mark) override;
    void setPatternModified (bool modified) override;

private:
    ProcessorModel& model;
};
