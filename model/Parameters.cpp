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
      dummy (new StateChangeParameter())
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

    std::vector<bool> applied (entries.size(), false);
    load (reflector, applied);
}

void Parameters::load (ZB::Reflector& node, std::vector<bool>& applied)
{
    for (int i = 0; i < node.getNumChildren(); ++i)
    {
        auto child = node.getChild (i);
        if (child == nullptr)
            continue;

        const auto name = child->getProperty ("Name");
        if (name.isVoid())
            continue;

        const auto id = name.toString();
        for (size_t e = 0; e < entries.size(); ++e)
        {
            if (entries[e].paramID == id)
            {
                if (! child->getProperty ("Value").isVoid())
                    applied[e] = true;
                child->reflectParameter ("Value", *entries[e].holder->get());
                break;
            }
        }
    }
}

void Parameters::restore (ZB::Reflector* node)
{
    std::vector<bool> applied (entries.size(), false);
    if (node != nullptr)
        load (*node, applied);

    for (size_t e = 0; e < entries.size(); ++e)
    {
        if (applied[e])
            continue;

        // Quietly, as every value a restore sets (ZB::Reflector::reflectParameter).
        auto& parameter = *entries[e].holder->get();
        parameter.setValue (parameter.getDefaultValue());
    }
}
