/*
 * Drives a VST3 plug-in through its binary interfaces alone, from loading the module to closing
 * it. The host's constructor builds up the chain of module, factory, component and controller,
 * handing the plug-in small host-side objects for naming the host, streaming state, carrying
 * events and counting reports. A state restore passes through the component first and the
 * controller second. Note playing needs startProcessing to have succeeded, after which each block
 * advances one shared sample position that also dates the notes coming back. The destructor takes
 * the chain apart in the opposite direction, and the module is closed last because every earlier
 * release runs code inside it.
 */
#pragma once
// A VST3 host of the smallest kind: it loads a plug-in bundle's module, makes its
// component and edit controller, connects them, gives them a saved state as a host
// does when it opens a project, and counts what the controller reports through the
// host's component handler. The framework's own host cannot tell these reports from
// its own refresh of the values, so this one stands between.
#include <juce_audio_processors/juce_audio_processors.h>
// With this set, the JUCE header declares the SDK's interfaces without pulling the SDK's
// implementation sources into this translation unit as well.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY
#include <dlfcn.h>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace HostReports
{
    using namespace Steinberg;

    /** The handler a host gives the controller: every edit, restart request and request to
        mark the project changed counted, the edits also by parameter. */
    class CountingHandler : public Vst::IComponentHandler,
                            public Vst::IComponentHandler2
    {
    public:
        // Atomic because a plug-in may report from a thread other than the one reading the counts.
        // Of the restart requests, only those announcing changed parameter values are counted.
        std::atomic<int> begun { 0 }, performed { 0 }, ended { 0 }, valueRestarts { 0 }, dirtied { 0 };

        // Counts calls, not gestures: one begin, one value and one end add up to 3. The three
        // loads are separate, so the sum is exact only while no report is arriving.
        int edits() const { return begun.load() + performed.load() + ended.load(); }
        void clear()
        {
            // The totals and the map are reset in two steps, so call this while the plug-in is
            // quiet if the two must agree afterwards.
            begun = performed = ended = valueRestarts = dirtied = 0;
            const std::lock_guard<std::mutex> held (lock);
            performedById.clear();
        }

        /** How many values the controller performed for one parameter. */
        int performedFor (Vst::ParamID id) const
        {
            const std::lock_guard<std::mutex> held (lock);
            // Uses find rather than the index operator, so that asking about a parameter never
            // adds an entry; one that was not performed gives 0.
            const auto found = performedById.find (id);
            return found != performedById.end() ? found->second : 0;
        }

        tresult PLUGIN_API beginEdit (Vst::ParamID) override { ++begun; return kResultOk; }
        tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue) override
        {
            {
                // The map needs the mutex, unlike the atomic total below. The inner scope releases
                // it as soon as the entry, created at zero on first use, has been raised.
                const std::lock_guard<std::mutex> held (lock);
                ++performedById[id];
            }
            ++performed;
            return kResultOk;
        }
        tresult PLUGIN_API endEdit (Vst::ParamID) override { ++ended; return kResultOk; }
        tresult PLUGIN_API restartComponent (int32 flags) override
        {
            // The flags are a bit mask, so the values bit is tested alone: a request that combines
            // it with other bits still counts once, and one without it is accepted uncounted.
            if ((flags & Vst::kParamValuesChanged) != 0)
                ++valueRestarts;
            return kResultOk;
        }

        tresult PLUGIN_API setDirty (TBool state) override
        {
            // Only a request to mark the project changed counts; one to clear the mark is accepted
            // and ignored.
            if (state)
                ++dirtied;
            return kResultOk;
        }
        tresult PLUGIN_API requestOpenEditor (FIDString) override { return kResultFalse; }
        tresult PLUGIN_API startGroupEdit() override { return kResultOk; }
        tresult PLUGIN_API finishGroupEdit() override { return kResultOk; }

        // Lives as long as the host; the plug-in's references do not own it.
        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            // Both bases derive from FUnknown, so a plain cast to it would be ambiguous. The
            // IComponentHandler side answers for it each time, which keeps the object's identity
            // the same for every such query.
            if (FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            {
                *obj = static_cast<Vst::IComponentHandler*> (this);
                return kResultOk;
            }
            // This base sits at a different address within the object, so the pointer must be cast
            // to it exactly; handing out the other one would make calls go through the wrong
            // function table.
            if (FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler2::iid))
            {
                *obj = static_cast<Vst::IComponentHandler2*> (this);
                return kResultOk;
            }
            *obj = nullptr;
            return kNoInterface;
        }
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

    private:
        mutable std::mutex lock;
        std::map<Vst::ParamID, int> performedById;
    };

    /** The host as the plug-in sees it: a name, and no objects made for it. */
    class Application : public Vst::IHostApplication
    {
    public:
        tresult PLUGIN_API getName (Vst::String128 name) override
        {
            const juce::String ours ("Tindral test host");
            // The loop runs up to and including the length, so the terminating zero is copied too.
            // The name has 17 characters, hence 18 of the 128 places are written.
            for (int i = 0; i <= ours.length(); ++i)
                name[i] = (Vst::TChar) ours[i];
            return kResultOk;
        }
        tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override { *obj = nullptr; return kNotImplemented; }

        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (FUnknownPrivate::iidEqual (iid, Vst::IHostApplication::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            {
                *obj = static_cast<Vst::IHostApplication*> (this);
                return kResultOk;
            }
            *obj = nullptr;
            return kNoInterface;
        }
        // A constant count, since the object is a member of the host and must not be deleted by a
        // plug-in's release.
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }
    };

    /** A read-only stream over a block, as a host hands a project's saved state. */
    class BlockStream : public IBStream
    {
    public:
        // Keeps a reference, not a copy: the block must outlive the stream and keep its size while
        // it is being read.
        explicit BlockStream (const juce::MemoryBlock& b) : block (b) {}

        tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
        {
            // Limits the request to what is left, and a negative one to nothing. With 10 bytes and
            // the position at 8, asking for 4 gives 2; the next read gives 0 and still returns
            // success, so the end shows only in the number of bytes read.
            const auto count = (int32) juce::jlimit<juce::int64> (0, (juce::int64) block.getSize() - position, numBytes);
            std::memcpy (buffer, static_cast<const char*> (block.getData()) + position, (size_t) count);
            position += count;
            if (numBytesRead != nullptr)
                *numBytesRead = count;
            return kResultOk;
        }
        tresult PLUGIN_API write (void*, int32, int32*) override { return kResultFalse; }
        tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
        {
            // Any mode other than set or current counts from the end. In a block of 10 bytes, -4
            // from the end lands on 6, while +4 is held at 10; the caller learns the real place
            // from the result, not from the return code.
            const juce::int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (juce::int64) block.getSize();
            position = juce::jlimit<juce::int64> (0, (juce::int64) block.getSize(), base + pos);
            if (result != nullptr)
                *result = position;
            return kResultOk;
        }
        tresult PLUGIN_API tell (int64* pos) override { if (pos != nullptr) *pos = position; return kResultOk; }

        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (FUnknownPrivate::iidEqual (iid, IBStream::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            {
                *obj = static_cast<IBStream*> (this);
                return kResultOk;
            }
            *obj = nullptr;
            return kNoInterface;
        }
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

    private:
        const juce::MemoryBlock& block;
        // Stays between 0 and the block's size, since read and seek both limit it; read relies on
        // that for its count of remaining bytes.
        juce::int64 position = 0;
    };

    /** The events of one block, as a host hands them in and takes them back. */
    class EventList : public Vst::IEventList
    {
    public:
        // Filled directly for a block's input and through addEvent for its output, in the order
        // given; nothing here sorts by sample offset.
        std::vector<Vst::Event> events;

        int32 PLUGIN_API getEventCount() override { return (int32) events.size(); }
        tresult PLUGIN_API getEvent (int32 index, Vst::Event& e) override
        {
            // An index out of range, including any index into an empty list, leaves the caller's
            // event untouched.
            if (! juce::isPositiveAndBelow (index, (int32) events.size()))
                return kResultFalse;
            e = events[(size_t) index];
            return kResultOk;
        }
        tresult PLUGIN_API addEvent (Vst::Event& e) override
        {
            // Copies the event record itself; data that an event merely points to is not copied
            // along.
            events.push_back (e);
            return kResultOk;
        }

        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (FUnknownPrivate::iidEqual (iid, Vst::IEventList::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            {
                *obj = static_cast<Vst::IEventList*> (this);
                return kResultOk;
            }
            *obj = nullptr;
            return kNoInterface;
        }
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }
    };

    // Holds one plug-in instance. Each raw interface pointer stands for one reference that the
    // destructor gives back, and stays null if its step was not reached. The handler's mutex and
    // atomics also make the host impossible to copy.
    class Vst3Host
    {
    public:
        // Stops at the first step that fails and throws nothing; what was obtained so far stays in
        // the members for the destructor to release.
        explicit Vst3Host (const juce::File& bundle)
        {
            // The layout of a Linux bundle for 64-bit x86: Name.vst3 leads to
            // Contents/x86_64-linux/Name.so.
            const auto module = bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
            // Resolving all symbols now makes a missing one fail here rather than in the middle of
            // a test. Local scope keeps the plug-in's symbols from serving libraries loaded later.
            library = dlopen (module.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
            if (library == nullptr)
                return;

            using ModuleEntry = bool (*) (void*);
            using GetFactory = IPluginFactory* (*)();
            auto entry = reinterpret_cast<ModuleEntry> (dlsym (library, "ModuleEntry"));
            auto getFactory = reinterpret_cast<GetFactory> (dlsym (library, "GetPluginFactory"));
            // Both symbols are checked before the entry is called, so a module without a factory
            // is never entered. The entry receives the library handle and must succeed before the
            // factory is asked for.
            if (entry == nullptr || getFactory == nullptr || ! entry (library))
                return;
            // Remembered so that the module's exit runs only as the counterpart of an entry that
            // succeeded.
            entered = true;

            factory = getFactory();
            if (factory == nullptr)
                return;

            // Takes the first class in the audio effect category that can be created; classes of
            // other categories, such as controllers, are passed over.
            for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
            {
                PClassInfo info;
                if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                    factory->createInstance (info.cid, Vst::IComponent::iid, (void**) &component);
            }
            if (component == nullptr || component->initialize (&application) != kResultOk)
                return;

            // The controller is a separate object: the component only names its class, and the
            // same factory creates it.
            TUID controllerId;
            if (component->getControllerClassId (controllerId) != kResultOk
                || factory->createInstance (controllerId, Vst::IEditController::iid, (void**) &controller) != kResultOk
                || controller == nullptr || controller->initialize (&application) != kResultOk)
                return;

            // Connection points are optional, so the return codes are not checked and the pointers
            // tell whether both exist. Each query that succeeds adds a reference, released
            // separately in the destructor.
            component->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentPoint);
            controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerPoint);
            if (componentPoint != nullptr && controllerPoint != nullptr)
            {
                // Each side is told of the other, since a connection carries messages one way
                // only.
                componentPoint->connect (controllerPoint);
                controllerPoint->connect (componentPoint);
            }
            // Set last, so whatever the controller does while it is initialised and connected does
            // not reach the counts.
            controller->setComponentHandler (&handler);
        }

        ~Vst3Host()
        {
            // Present only if startProcessing obtained it. Processing stops before the component
            // is made inactive, the reverse of how they were started.
            if (processor != nullptr)
            {
                processor->setProcessing (false);
                component->setActive (false);
                processor->release();
            }
            // The controller lets go of the handler first, so nothing it does during the teardown
            // is counted as a report.
            if (controller != nullptr)
                controller->setComponentHandler (nullptr);
            // Disconnected while both objects are still alive, because each may hold a pointer to
            // the other.
            if (componentPoint != nullptr && controllerPoint != nullptr)
            {
                componentPoint->disconnect (controllerPoint);
                controllerPoint->disconnect (componentPoint);
            }
            for (auto* point : { componentPoint, controllerPoint })
                if (point != nullptr)
                    point->release();
            if (controller != nullptr)
            {
                // Terminate undoes initialize and has to come before the release, which may
                // destroy the object.
                controller->terminate();
                controller->release();
            }
            if (component != nullptr)
            {
                component->terminate();
                component->release();
            }
            if (factory != nullptr)
                factory->release();
            if (library != nullptr)
            {
                if (entered)
                    if (auto exit = reinterpret_cast<bool (*)()> (dlsym (library, "ModuleExit")))
                        exit();
                // Must follow every release above: their code, and the function tables they are
                // called through, live in this library.
                dlclose (library);
            }
        }

        // A controller is created only after a component, so a true result means both pointers are
        // set. The methods below use them unchecked and need this asked first.
        bool isLoaded() const { return controller != nullptr; }

        /** Component first, then the controller from the same bytes, as hosts do. */
        void restore (const juce::MemoryBlock& state)
        {
            // Two streams, because each keeps its own position: after the component had read a
            // shared one, the controller would start at its end. They live on the stack, so the
            // plug-in may use them only during the call.
            BlockStream forComponent (state), forController (state);
            component->setState (&forComponent);
            controller->setComponentState (&forController);
        }

        juce::MemoryBlock componentState()
        {
            // The SDK's stream counts its references and deletes itself on the last release, so it
            // is made on the heap. The bytes are copied into the block before that release frees
            // them.
            auto* stream = new MemoryStream();
            component->getState (stream);
            juce::MemoryBlock block (stream->getData(), (size_t) stream->getSize());
            stream->release();
            return block;
        }

        /** The host's view: each parameter's title and normalised value, as the controller tells them. */
        juce::StringPairArray values()
        {
            // Keyed by title, ignoring case as this class does by default, so parameters sharing a
            // title leave one entry with the last value. Four decimals are kept: 0.5 becomes
            // 0.5000, and a smaller difference can go unseen.
            juce::StringPairArray result;
            for (int32 i = 0; i < controller->getParameterCount(); ++i)
            {
                Vst::ParameterInfo info {};
                if (controller->getParameterInfo (i, info) == kResultOk)
                    result.set (juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) info.title)),
                                juce::String (controller->getParamNormalized (info.id), 4));
            }
            return result;
        }

        /** The controller's id of the parameter with this title (none: -1). */
        Vst::ParamID idOf (const juce::String& title)
        {
            // Unlike the lookup in values, the comparison here respects case, and the first match
            // wins.
            for (int32 i = 0; i < controller->getParameterCount(); ++i)
            {
                Vst::ParameterInfo info {};
                if (controller->getParameterInfo (i, info) == kResultOk
                    && juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) info.title)) == title)
                    return info.id;
            }
            // The id type is unsigned, so this is its largest value, 4294967295; compare with the
            // same cast rather than with a plain negative test.
            return (Vst::ParamID) -1;
        }

        /** The text the controller gives a host for a parameter's normalised value. */
        juce::String textOf (Vst::ParamID id, double normalised)
        {
            Vst::String128 text {};
            if (controller->getParamStringByValue (id, normalised, text) != kResultOk)
                return "(no text)";
            return juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) text));
        }

        /** The normalised value the controller reads from a text a host hands it (-1: refused). */
        double valueOf (Vst::ParamID id, const juce::String& text)
        {
            // Zeroed first and filled up to 127 units at most, so the last place always ends the
            // text; anything longer is cut off.
            Vst::String128 chars {};
            const auto utf16 = text.toUTF16();
            for (int i = 0; i < 127 && utf16[i] != 0; ++i)
                chars[i] = (Vst::TChar) utf16[i];
            // Normalised values run from 0 to 1, so -1 cannot be mistaken for a value that was
            // read.
            Vst::ParamValue value = -1.0;
            return controller->getParamValueByString (id, chars, value) == kResultOk ? value : -1.0;
        }

        /** Makes the component ready to process blocks of up to blockSize at 48 kHz, with its
            event buses on, as a host does before it plays. */
        bool startProcessing (int blockSize)
        {
            // The processor is another interface of the component and brings one more reference.
            // The destructor releases one, so this is meant to be called once per host.
            if (component->queryInterface (Vst::IAudioProcessor::iid, (void**) &processor) != kResultOk || processor == nullptr)
                return false;
            // The block size is the largest the plug-in has to expect, so playMidi must not be
            // given more samples than this.
            Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
            if (processor->setupProcessing (setup) != kResultOk)
                return false;
            // Set up and bus activation come before the component is made active, as the plug-in
            // may allocate for them at that point.
            for (auto direction : { Vst::kInput, Vst::kOutput })
            {
                for (int32 i = 0; i < component->getBusCount (Vst::kEvent, direction); ++i)
                    component->activateBus (Vst::kEvent, direction, i, true);
                for (int32 i = 0; i < component->getBusCount (Vst::kAudio, direction); ++i)
                    component->activateBus (Vst::kAudio, direction, i, true);
            }
            component->setActive (true);
            processor->setProcessing (true);
            return true;
        }

        /** One block with note events in (sample offset, message), the transport playing at
            `tempo`; the notes the plug-in sends back are kept in midiOut, on the host's timeline. */
        void playMidi (int numSamples, const std::vector<std::pair<int, juce::MidiMessage>>& input)
        {
            // Fresh lists for each block, so no event from an earlier one is handed in or
            // collected again.
            EventList in, out;
            for (const auto& [offset, message] : input)
            {
                Vst::Event e {};
                e.sampleOffset = offset;
                if (message.isNoteOn())
                {
                    e.type = Vst::Event::kNoteOnEvent;
                    // JUCE counts channels from 1 and VST3 from 0, so channel 1 becomes 0. The
                    // velocity goes from 0..127 to 0..1, and the note id of -1 means none. A
                    // note-on with velocity 0 does not come here: JUCE treats it as a note-off.
                    e.noteOn = { (int16) (message.getChannel() - 1), (int16) message.getNoteNumber(), 0.0f,
                                 message.getFloatVelocity(), 0, -1 };
                }
                else if (message.isNoteOff())
                {
                    e.type = Vst::Event::kNoteOffEvent;
                    // The fields stand in another order than for a note-on, with the id before the
                    // tuning. The release velocity is fixed at one half, whatever the message
                    // carried.
                    e.noteOff = { (int16) (message.getChannel() - 1), (int16) message.getNoteNumber(), 0.5f, -1, 0.0f };
                }
                else
                    continue;
                // Only notes get this far; controllers, pitch bends and other messages are
                // skipped, since VST3 has no such incoming events and passes them as parameter
                // changes.
                in.events.push_back (e);
            }

            // Gives the plug-in somewhere to write its sound, which is then thrown away. One
            // stereo output is offered and no audio input.
            std::vector<float> left ((size_t) numSamples), right ((size_t) numSamples);
            float* channels[] { left.data(), right.data() };
            Vst::AudioBusBuffers outputs {};
            outputs.numChannels = 2;
            outputs.channelBuffers32 = channels;

            Vst::ProcessContext context {};
            // The flags say which fields below hold. No position in beats is flagged; at 120 bpm
            // and 48 kHz one beat is 24000 samples of the project time.
            context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kTimeSigValid;
            context.sampleRate = 48000.0;
            context.projectTimeSamples = position;
            context.tempo = tempo;
            context.timeSigNumerator = 4;
            context.timeSigDenominator = 4;

            Vst::ProcessData data {};
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = numSamples;
            data.numOutputs = 1;
            data.outputs = &outputs;
            data.inputEvents = &in;
            data.outputEvents = &out;
            data.processContext = &context;
            processor->process (data);

            // Offsets count from the start of this block: with the position at 512, an offset of
            // 10 is kept as 522. Channels go back to counting from 1, and events other than notes
            // are dropped.
            for (const auto& e : out.events)
            {
                if (e.type == Vst::Event::kNoteOnEvent)
                    midiOut.push_back ({ position + e.sampleOffset, juce::MidiMessage::noteOn (e.noteOn.channel + 1, e.noteOn.pitch, e.noteOn.velocity) });
                else if (e.type == Vst::Event::kNoteOffEvent)
                    midiOut.push_back ({ position + e.sampleOffset, juce::MidiMessage::noteOff (e.noteOff.channel + 1, e.noteOff.pitch) });
            }
            // Advanced only after the output has been dated, or every note would land one block
            // late.
            position += numSamples;
        }

        // Where the next block starts on the host's timeline, in samples.
        juce::int64 position = 0;
        double tempo = 120.0;   // the transport's, in bpm
        // Grows over successive blocks; nothing in this class empties it.
        std::vector<std::pair<juce::int64, juce::MidiMessage>> midiOut;

        // Like the application below, a member, so it is destroyed only after the destructor's
        // body has released the plug-in that may still call it.
        CountingHandler handler;

    private:
        // The null defaults are what lets the destructor tell how far the constructor and
        // startProcessing got.
        Vst::IAudioProcessor* processor = nullptr;
        Application application;
        void* library = nullptr;
        bool entered = false;
        IPluginFactory* factory = nullptr;
        Vst::IComponent* component = nullptr;
        Vst::IEditController* controller = nullptr;
        Vst::IConnectionPoint* componentPoint = nullptr;
        Vst::IConnectionPoint* controllerPoint = nullptr;
    };
}
