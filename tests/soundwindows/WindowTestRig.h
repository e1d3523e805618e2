/*
 * Test rigs for windows that deal with a hosted plug-in's parameters: a fake plug-in with gaps
 * among its automatable ones, and an editor rig whose processor's forwarding table can be linked
 * to it.
 */
#pragma once
#include "../editor/EditorTestRig.h"
#include "../sound/SoundTestSupport.h"
#include "sound/ForwardingParameter.h"
#include "sound/ui/HostedPluginWindow.h"
#include "sound/ui/LinkParamtersWindow.h"

/** A stand-in plug-in whose parameters 1 and 4 cannot be automated. */
struct GappedHost : FakePluginInstance
{
    GappedHost()
    {
        for (int i = 0; i < 6; ++i)
        {
            const bool automatable = i != 1 && i != 4;
            /* The processor takes ownership of the parameter. Defaults rise in steps of 0.1, so
               index 3 starts at 0.3. */
            static_cast<juce::AudioProcessor&> (*this).addParameter (new juce::AudioParameterFloat (
                { "p" + juce::String (i), 1 }, "Param " + juce::String (i), juce::NormalisableRange<float> (0.0f, 1.0f), 0.1f * (float) i,
                juce::AudioParameterFloatAttributes().withAutomatable (automatable)));
        }
    }
    /* Null when i is out of range, since juce::Array then returns a default value. */
    juce::AudioProcessorParameter* param (int i) const { return getParameters()[i]; }
};

/** A processor whose 32 forwarding slots can be linked to a stand-in plug-in's parameters. */
struct LinkRig : EditorRig
{
    ForwardingParameterTable& table = processor.model.parameters.forwardingParameters;
    GappedHost hosted;

    /* This body runs before hosted and the base's processor are destroyed, so links are dropped
       while both ends still exist. */
    ~LinkRig() { table.unlinkAll (false); table.stopLearning(); }

    ForwardingParameter& slot (int s) { return *table.getSlot (s); }
    juce::Array<juce::AudioProcessorParameter*> parameters() const { return hosted.getParameters(); }
};
