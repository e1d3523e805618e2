#include "Parameters.h"

Parameters::Parameters()
    : mode (new juce::AudioParameterChoice (juce::ParameterID ("Mode", 1), "Mode",
                                            juce::StringArray { "DAW", "PERFORM", "SHAPE HOLD" }, performMode)),
      arp (new juce::AudioParameterBool (juce::ParameterID ("Arp", 1), "Arp", false)),
      tempoMultiplier (new juce::AudioParameterChoice (juce::ParameterID ("TempoMultiplier", 1), "Tempo Multiplier",
                                                       juce::StringArray { "1/2x", "1x", "2x" }, 1)),
      sequencerBypass (new juce::AudioParameterBool (juce::ParameterID ("SequencerBypass", 1), "Sequencer Bypass", false)),
      globalTranspose (new juce::AudioParameterInt (juce::ParameterID ("GlobalTranspose", 1), "Transpose", -24, 24, 0)),
      globalVelocity (new juce::AudioParameterInt (juce::ParameterID ("GlobalVelocity", 1), "Global Velocity", 0, 127, 75)),
      bypass (new BypassParameter()),
      dummy (new juce::AudioParameterBool (juce::ParameterID ("dummy", 1), "Save State Change", false))
{
    add (mode);
    add (arp);
    add (tempoMultiplier);
    add (sequencerBypass);
    add (globalTranspose);
    add (globalVelocity);
    add (bypass);
    add (dummy);
}

Parameters::~Parameters() = default;

void Parameters::reflect (ZB::Reflector& reflector)
{
    if (reflector.isSaving())
    {
        for (auto& entry : entries)
        {
            if (auto child = reflector.getChild ("Param"))
            {
                child->reflect ("Name", entry.paramID);
                child->reflectParameter ("Value", *entry.holder->get());
            }
        }
        return;
    }

    for (int i = 0; i < reflector.getNumChildren(); ++i)
    {
        auto child = reflector.getChild (i);
        if (child == nullptr)
            continue;

        const auto name = child->getProperty ("Name");
        if (name.isVoid())
            continue;

        const auto id = name.toString();
        for (auto& entry : entries)
        {
            if (entry.paramID == id)
            {
                child->reflectParameter ("Value", *entry.holder->get());
                break;
            }
        }
    }
}
