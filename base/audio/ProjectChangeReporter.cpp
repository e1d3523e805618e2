#include "ProjectChangeReporter.h"

namespace ZB::Audio
{
    ProjectChangeReporter::ProjectChangeReporter (juce::AudioProcessor& o, juce::AudioProcessorParameter& m)
        : owner (o), marker (m), way (wayFor (o.wrapperType))
    {
    }

    ProjectChangeReporter::Way ProjectChangeReporter::wayFor (juce::AudioProcessor::WrapperType format) noexcept
    {
        return format == juce::AudioProcessor::wrapperType_VST ? Way::markerMove : Way::request;
    }

    void ProjectChangeReporter::tell (juce::AudioProcessorListener::ChangeDetails details)
    {
        // The framework's VST3 wrapper turns this into the request to mark the project
        // changed; its VST2 wrapper passes on only what the host should show anew.
        owner.updateHostDisplay (details.withNonParameterStateChanged (true));

        if (way != Way::markerMove || markerMoved.exchange (true, std::memory_order_acq_rel))
            return;

        marker.beginChangeGesture();
        marker.setValueNotifyingHost (marker.getValue() < 0.5f ? 1.0f : 0.0f);
        marker.endChangeGesture();
    }
}
