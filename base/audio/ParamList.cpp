/*
 * Collects parameter holders in order, one per ID, and later hands their parameters over to a
 * processor.
 */
#include "ParamList.h"

namespace ZB::Audio
{
    juce::String getParameterID (const juce::AudioProcessorParameter& parameter)
    {
        if (auto* withID = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter))
            return withID->getParameterID();
        // Parameters without an ID share the empty one, so add keeps only the latest of them.
        return {};
    }

    void ParamList::add (ParamHolderBase& holder)
    {
        const auto id = getParameterID (*holder.get());
        for (auto& entry : entries)
        {
            if (entry.paramID == id)
            {
                entry.holder = &holder;
                return;
            }
        }
        entries.push_back ({ id, &holder });
    }

    void ParamList::addTo (juce::AudioProcessor& processor)
    {
        for (auto& entry : entries)
        {
            processor.addParameter (entry.holder->get());
            // The processor now deletes the parameter, so the holder must not.
            entry.holder->releaseToProcessor();
        }
    }
}
