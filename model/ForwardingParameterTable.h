#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>

class ForwardingParameter;

/** The 32 processor parameters that forward to parameters of the hosted plug-in,
    and the state of learning links by moving hosted parameters. The processor owns
    the parameters (it registered them); the table only points at them. The operations
    are defined with ForwardingParameter (sound/ForwardingParameter.cpp). */
class ForwardingParameterTable
{
public:
    static constexpr int numSlots = 32;

    std::array<ForwardingParameter*, numSlots> slots {};
    std::atomic<int> learnSlot { -1 };
    std::atomic<int> lastLearnedIndex { -1 };
    std::atomic<bool> learnAll { false };

    /** Links slot to the hosted parameter (null unlinks), first unlinking that
        parameter from any other slot. */
    void link (juce::AudioProcessorParameter* hostedParameter, int slot);

    /** The slot's parameter, or null for an index outside the table. */
    ForwardingParameter* getSlot (int index) const
    {
        return juce::isPositiveAndBelow (index, numSlots) ? slots[(size_t) index] : nullptr;
    }

    /** Learns hosted parameter parameterIndex of that processor into the waiting slot. */
    void learn (juce::AudioProcessor& hosted, int parameterIndex);

    /** Ends learning (what the link window's switches do when turned off). */
    void stopLearning();

    /** Unlinks every slot (without telling the host while the processor goes away). */
    void unlinkAll (bool tellHost = true);
};
