#pragma once
#include "ParamHolder.h"
#include "../serializing/Reflector.h"
#include <vector>

namespace ZB::Audio
{
    /** The ordered list of parameter holders keyed by parameter ID. The order of
        registration is the order of the host-visible parameter indices. */
    class ParamList
    {
    public:
        struct Entry
        {
            juce::String paramID;
            ParamHolderBase* holder = nullptr;
        };

        virtual ~ParamList() = default;
        virtual void reflect (Reflector& reflector) = 0;

        /** Registers the holder; a holder of an ID already listed replaces it in place. */
        void add (ParamHolderBase& holder);

        /** Hands every parameter to the processor, in list order. */
        void addTo (juce::AudioProcessor& processor);

        const std::vector<Entry>& getEntries() const { return entries; }

    protected:
        std::vector<Entry> entries;
    };

    juce::String getParameterID (const juce::AudioProcessorParameter& parameter);
}
