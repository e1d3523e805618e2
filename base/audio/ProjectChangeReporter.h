#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

namespace ZB::Audio
{
    /** The one way a plug-in tells its host that the project changed in what the host
        cannot see as a parameter (the pattern, the sound, a hosted instrument), so that
        the host marks the project changed and asks to save it, in the form the plug-in's
        format knows for it.

        VST3 has a request for it: the host is asked to mark the project, and nothing
        moves. VST2 has none, and its hosts take only a moved parameter as a change of the
        project; there a marker parameter, which hosts do not offer for automation, moves
        inside a gesture of its own. Each move is an entry in such a host's history (an
        undo step), so it moves once after the host last read or set the state: the first
        edit after a save or an open marks the project, the edits after it find it marked
        already. */
    class ProjectChangeReporter
    {
    public:
        enum class Way
        {
            request,   ///< the format's request to mark the project changed; nothing moves
            markerMove ///< the marker moved, once between two reads of the state
        };

        /** The marker belongs to the owner's parameters; the way follows the owner's format. */
        ProjectChangeReporter (juce::AudioProcessor& owner, juce::AudioProcessorParameter& marker);

        static Way wayFor (juce::AudioProcessor::WrapperType format) noexcept;

        /** For owners whose format is decided otherwise (tests). */
        void setWay (Way newWay) noexcept { way = newWay; }
        Way getWay() const noexcept { return way; }

        /** Message thread: the project changed. What else changed for the host to show
            (a hosted instrument's parameter list) comes along in `details`. */
        void tell (juce::AudioProcessorListener::ChangeDetails details = {});

        /** Any thread: the host read the whole state (a save) or set it (an open); the next
            change is news to it again. */
        void stateTaken() noexcept { markerMoved.store (false, std::memory_order_release); }

    private:
        juce::AudioProcessor& owner;
        juce::AudioProcessorParameter& marker;
        Way way;
        std::atomic<bool> markerMoved { false };

        JUCE_DECLARE_NON_COPYABLE (ProjectChangeReporter)
    };
}
