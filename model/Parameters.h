#pragma once
#include "BypassParameter.h"
#include "StateChangeParameter.h"
#include "ForwardingParameterTable.h"
#include "base/audio/ParamList.h"

/** The play modes of the "Mode" parameter, by choice index. */
enum SequencerMode
{
    dawMode = 0,
    performMode = 1,
    shapeHoldMode = 2
};

/** The host-visible parameters of the instrument, each in a holder through which
    every writer sets it, and the table of the forwarding parameters. */
class Parameters : public ZB::Audio::ParamList
{
public:
    Parameters();
    ~Parameters() override;

    /** One "Param" child per listed parameter: its ID under "Name" and its display
        text under "Value". Loading applies every child that names a parameter exactly,
        telling nobody. */
    void reflect (ZB::Reflector& reflector) override;

    /** Loads a whole restored state's "Params" node (null when the state has none):
        the listed parameters it names take its values, every other one goes back to
        its default, so nothing the host set before the restore survives it. Nobody is
        told: a restore is no edit (the restorer asks the host to read the values). */
    void restore (ZB::Reflector* node);

    ZB::Audio::ParamHolder<juce::AudioParameterChoice> mode;
    ZB::Audio::ParamHolder<juce::AudioParameterBool> arp;
    ZB::Audio::ParamHolder<juce::AudioParameterChoice> tempoMultiplier;
    ZB::Audio::ParamHolder<juce::AudioParameterBool> sequencerBypass;
    ZB::Audio::ParamHolder<juce::AudioParameterInt> globalTranspose;
    ZB::Audio::ParamHolder<juce::AudioParameterInt> globalVelocity;
    ZB::Audio::ParamHolder<BypassParameter> bypass;
    ZB::Audio::ParamHolder<StateChangeParameter> dummy;
    ForwardingParameterTable forwardingParameters;

    Parameters (const Parameters&) = delete;
    Parameters& operator= (const Parameters&) = delete;

private:
    /** Applies every child that names a listed parameter; marks the entries it applied. */
    void load (ZB::Reflector& node, std::vector<bool>& applied);
};
