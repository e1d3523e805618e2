#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <type_traits>

namespace ZB::Audio
{
    class ParamHolderBase
    {
    public:
        virtual ~ParamHolderBase() = default;
        virtual juce::AudioProcessorParameter* get() const = 0;
        virtual void releaseToProcessor() = 0;
    };

    /** Owns one parameter until a processor takes it over, and sets it the way
        the framework's parameters set themselves: only on a change of the plain
        value, then telling the host and every listener. It opens no gesture. */
    template <typename Parameter>
    class ParamHolder : public ParamHolderBase
    {
    public:
        explicit ParamHolder (Parameter* newParameter) : parameter (newParameter) { jassert (parameter != nullptr); }

        ~ParamHolder() override
        {
            if (! ownedByProcessor)
                delete parameter;
        }

        Parameter* get() const override { return parameter; }
        Parameter* operator->() const { return parameter; }
        void releaseToProcessor() override { ownedByProcessor = true; }
        bool isOwnedByProcessor() const { return ownedByProcessor; }

        /** Bool parameters take a bool; int and choice parameters an int (index). */
        template <typename Value>
        void set (Value newValue)
        {
            if constexpr (std::is_base_of_v<juce::AudioParameterBool, Parameter>)
            {
                const bool current = base().getValue() >= 0.5f;
                if (current == (bool) newValue)
                    return;
                notify ((bool) newValue ? 1.0f : 0.0f);
            }
            else
            {
                static_assert (std::is_base_of_v<juce::AudioParameterInt, Parameter>
                               || std::is_base_of_v<juce::AudioParameterChoice, Parameter>,
                               "only bool, int and choice parameters can be set");
                const auto& range = parameter->getNormalisableRange();
                const int current = juce::roundToInt (range.convertFrom0to1 (base().getValue()));
                if (current == (int) newValue)
                    return;
                notify (range.convertTo0to1 (range.snapToLegalValue ((float) (int) newValue)));
            }
        }

        ParamHolder (const ParamHolder&) = delete;
        ParamHolder& operator= (const ParamHolder&) = delete;

    private:
        juce::AudioProcessorParameter& base() const { return *parameter; }

        void notify (float normalised)
        {
            base().setValue (normalised);
            base().sendValueChangedMessageToListeners (normalised);
        }

        bool ownedByProcessor = false;
        Parameter* parameter;
    };
}
