#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <optional>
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
        value, then telling the host and every listener (or, for a restore, nobody).
        It opens no gesture. */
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
            if (const auto normalised = changedValue (newValue))
            {
                base().setValue (*normalised);
                base().sendValueChangedMessageToListeners (*normalised);
            }
        }

        /** As set, but tells nobody: a restored state is no edit of the musician's, and
            the host reads the restored values itself once the restore is over. */
        template <typename Value>
        void restore (Value newValue)
        {
            if (const auto normalised = changedValue (newValue))
                base().setValue (*normalised);
        }

        ParamHolder (const ParamHolder&) = delete;
        ParamHolder& operator= (const ParamHolder&) = delete;

    private:
        juce::AudioProcessorParameter& base() const { return *parameter; }

        /** The normalised value to store for a new plain value, or nothing when the plain
            value stays as it is. */
        template <typename Value>
        std::optional<float> changedValue (Value newValue) const
        {
            if constexpr (std::is_base_of_v<juce::AudioParameterBool, Parameter>)
            {
                const bool current = base().getValue() >= 0.5f;
                if (current == (bool) newValue)
                    return std::nullopt;
                return (bool) newValue ? 1.0f : 0.0f;
            }
            else
            {
                static_assert (std::is_base_of_v<juce::AudioParameterInt, Parameter>
                               || std::is_base_of_v<juce::AudioParameterChoice, Parameter>,
                               "only bool, int and choice parameters can be set");
                const auto& range = parameter->getNormalisableRange();
                const int current = juce::roundToInt (range.convertFrom0to1 (base().getValue()));
                if (current == (int) newValue)
                    return std::nullopt;
                return range.convertTo0to1 (range.snapToLegalValue ((float) (int) newValue));
            }
        }

        bool ownedByProcessor = false;
        Parameter* parameter;
    };
}
