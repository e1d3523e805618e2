#pragma once
#include "model/ForwardingParameterTable.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>
#include <functional>
#include <memory>

/** One of the 32 host-visible parameters that stand in for parameters of the
    hosted plug-in: while linked it forwards both ways, while unlinked it just
    keeps its value.

    Lock order: the slot lock is only ever the outer lock. It is held around
    the calls into the target, never while this parameter's or the target's
    listener lock is taken by us, and the target's notifications (which arrive
    under the target's listener lock) never take it. */
class ForwardingParameter : public juce::AudioProcessorParameter,
                            private juce::AudioProcessorParameter::Listener
{
public:
    explicit ForwardingParameter (int slotIndex);
    ~ForwardingParameter() override;

    /** Links (or with null unlinks) the hosted parameter; message thread or learn thread. */
    void setTarget (juce::AudioProcessorParameter* newTarget, bool tellHost = true);
    juce::AudioProcessorParameter* getTarget() const;
    int getTargetIndex() const;
    /** A restored state's value for this slot, told to nobody (a restore is no edit).
        While unlinked the parameter shows it; while linked the hosted parameter keeps
        its own value and this one is what the slot shows once the link goes. */
    void restoreValue (float newValue);

    /** The most decimals an unlinked slot's value text has. */
    static constexpr int maxDecimals = 7;

    /** What an unlinked slot reports as its default. */
    static constexpr float unlinkedDefaultValue = 0.5f;

    /** Lock-free test for notification threads (compares pointers, touches nothing). */
    bool isTargetOf (const juce::AudioProcessorParameter* parameter) const noexcept;
    int getSlotIndex() const noexcept { return slotIndex; }

    /** The processor whose host is told when the link changes; set once by the default links. */
    void setOwner (juce::AudioProcessor* newOwner) { owner.store (newOwner); }
    juce::AudioProcessor* getOwner() const { return owner.load(); }

    /** Replaces the link-change callback (null puts the do-nothing one back). Returns only
        when no call of the previous callback is running any more. */
    void setOnTargetChanged (std::function<void()> callback);

    //==============================================================================
    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText (float value, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isOrientationInverted() const override;
    bool isMetaParameter() const override;
    Category getCategory() const override;

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void callOnTargetChanged();

    juce::CriticalSection callbackLock;
    std::function<void()> onTargetChanged;
    mutable juce::CriticalSection lock;
    std::atomic<float> storedValue { 0.0f };
    std::atomic<juce::AudioProcessorParameter*> target { nullptr };
    std::atomic<juce::AudioProcessor*> owner { nullptr };
    const int slotIndex;
    std::atomic<bool> isForwarding { false };
    std::atomic<bool> gestureOpen { false };

    JUCE_DECLARE_NON_COPYABLE (ForwardingParameter)
};
