#include "ForwardingParameter.h"

ForwardingParameter::ForwardingParameter (int index)
    : juce::AudioProcessorParameter (1), slotIndex (index)
{
}

// The target is not touched: the host manager unlinks every slot before the
// hosted instance goes, and the instance may already be gone here.
ForwardingParameter::~ForwardingParameter() = default;

void ForwardingParameter::setTarget (juce::AudioProcessorParameter* newTarget, bool tellHost)
{
    juce::AudioProcessorParameter* old = nullptr;
    {
        const juce::ScopedLock sl (lock);
        old = target.exchange (newTarget);
    }

    // Outside the slot lock: both calls take listener locks, and the target's
    // notifications take those first. removeListener also waits for a notification
    // of the old target that is still running, so none arrives after this.
    if (old != nullptr && old != newTarget)
    {
        if (gestureOpen.exchange (false))
            endChangeGesture();
        old->removeListener (this);
    }

    if (newTarget != nullptr)
    {
        if (old != newTarget)
            newTarget->addListener (this);
        const float value = newTarget->getValue();
        setValue (value);
        sendValueChangedMessageToListeners (value);
    }

    if (auto* processor = owner.load(); processor != nullptr && tellHost)
        processor->updateHostDisplay();

    callOnTargetChanged();
}

void ForwardingParameter::restoreValue (float newValue)
{
    // Nobody is told: a restore is no edit, and the host reads the values afterwards.
    const juce::ScopedLock sl (lock);
    storedValue = newValue;
}

juce::AudioProcessorParameter* ForwardingParameter::getTarget() const
{
    const juce::ScopedLock sl (lock);
    return target.load();
}

bool ForwardingParameter::isTargetOf (const juce::AudioProcessorParameter* parameter) const noexcept
{
    return parameter != nullptr && target.load() == parameter;
}

int ForwardingParameter::getTargetIndex() const
{
    const juce::ScopedLock sl (lock);
    auto* t = target.load();
    return t != nullptr ? t->getParameterIndex() : -1;
}

void ForwardingParameter::setOnTargetChanged (std::function<void()> callback)
{
    const juce::ScopedLock sl (callbackLock);
    onTargetChanged = std::move (callback);
}

void ForwardingParameter::callOnTargetChanged()
{
    // Held while the callback runs, so that whoever replaces it (a row of the link
    // window that is going away) waits for a call in progress on another thread.
    const juce::ScopedLock sl (callbackLock);
    if (onTargetChanged)
        onTargetChanged();
}

//==============================================================================
float ForwardingParameter::getValue() const
{
    // Never waits: while a link change holds the lock the last value stands in.
    const juce::ScopedTryLock sl (lock);
    if (sl.isLocked())
        if (auto* t = target.load())
            return t->getValue();
    return storedValue.load();
}

void ForwardingParameter::setValue (float newValue)
{
    const juce::ScopedLock sl (lock);
    storedValue = newValue;
    if (auto* t = target.load())
        t->setValue (newValue);
}

float ForwardingParameter::getDefaultValue() const
{
    const juce::ScopedLock sl (lock);
    auto* t = target.load();
    return t != nullptr ? t->getDefaultValue() : unlinkedDefaultValue;
}

juce::String ForwardingParameter::getName (int maximumStringLength) const
{
    const juce::ScopedLock sl (lock);
    if (auto* t = target.load())
        return t->getName (maximumStringLength);
    return ("Synth Param " + juce::String (slotIndex + 1)).substring (0, juce::jmax (0, maximumStringLength));
}

juce::String ForwardingParameter::getLabel() const
{
    const juce::ScopedLock sl (lock);
    auto* t = target.load();
    return t != nullptr ? t->getLabel() : juce::String();
}

int ForwardingParameter::getNumSteps() const
{
    const juce::ScopedLock sl (lock);
    auto* t = target.load();
    return t != nullptr ? t->getNumSteps() : juce::AudioProcessor::getDefaultNumParameterSteps();
}

bool ForwardingParameter::isDiscrete() const
{
    const juce::ScopedLock sl (lock);
    auto* t = target.load();
    return t != nullptr && t->isDiscrete();
}

bool ForwardingParameter::isBoolean() const
{
    const juce::ScopedLock sl (lock);
    auto* t = target.load();
    return t != nullptr && t->isBoolean();
}

juce::String ForwardingParameter::getText (float value, int maximumStringLength) const
{
    // A linked slot shows the hosted parameter's own text, the one its getValueForText
    // reads back: a host that lets the musician type over the shown value gets that value.
    if (target.load() != nullptr)
    {
        const juce::ScopedLock sl (lock);
        if (auto* t = target.load())
            return t->getText (value, maximumStringLength);
    }

    // The limit counts decimals, up to the seven a value of 0..1 needs: hosts ask for up to
    // 128 (VST3) or 1024 (VST2) characters, and a number with that many decimals is what
    // their automation lists would show.
    return juce::String (value, maximumStringLength > 0 ? juce::jmin (maximumStringLength, maxDecimals) : maxDecimals);
}

float ForwardingParameter::getValueForText (const juce::String& text) const
{
    const juce::ScopedLock sl (lock);
    if (auto* t = target.load())
        return t->getValueForText (text);
    return juce::jlimit (0.0f, 1.0f, text.getFloatValue());
}

bool ForwardingParameter::isOrientationInverted() const
{
    const juce::ScopedLock sl (lock);
    auto* t = target.load();
    return t != nullptr && t->isOrientationInverted();
}

bool ForwardingParameter::isMetaParameter() const
{
    const juce::ScopedLock sl (lock);
    auto* t = target.load();
    return t != nullptr && t->isMetaParameter();
}

juce::AudioProcessorParameter::Category ForwardingParameter::getCategory() const
{
    const juce::ScopedLock sl (lock);
    auto* t = target.load();
    return t != nullptr ? t->getCategory() : genericParameter;
}

//==============================================================================
// Notifications of the target arrive under its listener lock; they read the
// target through the atomic pointer only (the target cannot go away meanwhile:
// unlinking waits in removeListener) and never take the slot lock.
void ForwardingParameter::parameterValueChanged (int, float)
{
    if (isForwarding.exchange (true))
        return;

    if (auto* t = target.load())
    {
        const float value = t->getValue();
        storedValue = value;
        sendValueChangedMessageToListeners (value);
    }

    isForwarding = false;
}

void ForwardingParameter::parameterGestureChanged (int, bool gestureIsStarting)
{
    if (gestureIsStarting)
    {
        if (! gestureOpen.exchange (true))
            beginChangeGesture();
    }
    else if (gestureOpen.exchange (false))
    {
        endChangeGesture();
    }
}

//==============================================================================
void ForwardingParameterTable::link (juce::AudioProcessorParameter* parameter, int slot)
{
    auto* destination = getSlot (slot);
    if (destination == nullptr || destination->getTarget() == parameter)
        return;

    if (parameter != nullptr)
        for (auto* other : slots)
            if (other != nullptr && other != destination && other->getTarget() == parameter)
                other->setTarget (nullptr);

    destination->setTarget (parameter);
}

void ForwardingParameterTable::learn (juce::AudioProcessor& hosted, int parameterIndex)
{
    // One read: the link window may change the learn state on the message thread meanwhile.
    const int slot = learnSlot.load();
    if (! juce::isPositiveAndBelow (slot, numSlots))
        return;

    const auto& parameters = hosted.getParameters();
    auto* parameter = juce::isPositiveAndBelow (parameterIndex, parameters.size()) ? parameters[parameterIndex] : nullptr;
    link (parameter, slot);

    if (learnAll.load())
    {
        int expected = slot;
        if (slot + 1 >= numSlots)
        {
            stopLearning();
        }
        else if (learnSlot.compare_exchange_strong (expected, slot + 1))
        {
            // Further movement of the same parameter must not be learnt into the next slot.
            lastLearnedIndex = parameterIndex;
        }
    }
    else
    {
        stopLearning();
    }
}

void ForwardingParameterTable::stopLearning()
{
    learnAll = false;
    learnSlot = -1;
    lastLearnedIndex = -1;
}

void ForwardingParameterTable::unlinkAll (bool tellHost)
{
    for (auto* slot : slots)
        if (slot != nullptr)
            slot->setTarget (nullptr, tellHost);
}
