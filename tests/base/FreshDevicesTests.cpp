// The device type that makes a device afresh when it is opened again, on a fake type that
// writes down what is done to its devices, and the manager that wraps the system's JACK type.
#include "platform/FreshDevices.h"
#include <gtest/gtest.h>

namespace
{
    using Journal = juce::StringArray;

    // Writes each make, open, close, start, stop and delete to the journal together with the
    // device's number, so the order of events across several devices can be compared as one list.
    // The destructor writes too, so the journal must outlive the devices.
    class JournalDevice : public juce::AudioIODevice
    {
    public:
        JournalDevice (Journal& journalToUse, int numberToUse)
            : juce::AudioIODevice ("Out", "Journal"), journal (journalToUse), number (numberToUse)
        {
            note ("make");
        }
        ~JournalDevice() override { note ("delete"); }

        // The arguments are ignored and the open succeeds every time, as an empty result means
        // there was no error.
        juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { note ("open"); opened = true; return {}; }
        void close() override                                      { note ("close"); opened = false; }
        bool isOpen() override                                     { return opened; }
        void start (juce::AudioIODeviceCallback*) override         { note ("start"); }
        void stop() override                                       { note ("stop"); }
        bool isPlaying() override                                  { return false; }
        juce::String getLastError() override                       { return {}; }
        juce::StringArray getOutputChannelNames() override         { return { "left", "right" }; }
        juce::StringArray getInputChannelNames() override          { return {}; }
        juce::Array<double> getAvailableSampleRates() override     { return { 48000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override        { return { 128 }; }
        int getDefaultBufferSize() override                        { return 128; }
        int getCurrentBufferSizeSamples() override                 { return 128; }
        double getCurrentSampleRate() override                     { return 48000.0; }
        int getCurrentBitDepth() override                          { return 32; }
        // The value 3 has bits 0 and 1 set, which stand for the left and right channels.
        juce::BigInteger getActiveOutputChannels() const override  { return 3; }
        juce::BigInteger getActiveInputChannels() const override   { return {}; }
        // Reports the device's number as its latency, so a test can tell which device answers
        // through the wrapper.
        int getOutputLatencyInSamples() override                   { return number; }
        int getInputLatencyInSamples() override                    { return 0; }

    private:
        void note (const char* what) { journal.add (juce::String (what) + " " + juce::String (number)); }

        Journal& journal;
        const int number;
        bool opened = false;
    };

    class JournalType : public juce::AudioIODeviceType
    {
    public:
        explicit JournalType (Journal& journalToUse) : juce::AudioIODeviceType ("Journal"), journal (journalToUse) {}

        void scanForDevices() override {}
        juce::StringArray getDeviceNames (bool) const override { return names; }
        int getDefaultDeviceIndex (bool) const override { return 0; }
        int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
        {
            // Only a JournalDevice gets index 0. A wrapping device passed in as it stands would
            // get -1, so the wrapping type has to deal with that.
            return dynamic_cast<JournalDevice*> (device) != nullptr ? 0 : -1;
        }
        bool hasSeparateInputsAndOutputs() const override { return true; }
        juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
        {
            // The name is looked up at the moment of creation, and the counter goes up only when a
            // device is really made. Numbers therefore start at 1 and have no gaps, and a name
            // that is not listed gives null.
            return names.contains (outputName) ? new JournalDevice (journal, ++made) : nullptr;
        }

        // The base class keeps its notifying method protected, so this lets a test raise the
        // notice.
        void tellOfChange() { callDeviceChangeListeners(); }

        // Open to the tests, which empty it to make the device disappear from the type.
        juce::StringArray names { "Out" };

    private:
        Journal& journal;
        int made = 0;
    };

    // The order of the members matters. The device is destroyed first, then the type and last the
    // journal, into which the device still writes its deletion.
    struct Rig
    {
        Journal journal;
        // The type on the next line takes ownership. This pointer only lets the tests reach the
        // wrapped type while the rig lives.
        JournalType* wrapped = new JournalType (journal);
        ZB::FreshOnReopenDeviceType type { std::unique_ptr<juce::AudioIODeviceType> (wrapped) };
        // The first real device is made right here, so "make 1" stands in the journal before
        // anything is opened.
        std::unique_ptr<juce::AudioIODevice> device { type.createDevice ("Out", {}) };

        void openAndClose()
        {
            // No inputs, and the two outputs as bits 0 and 1 of the value 3.
            device->open ({}, 3, 48000.0, 128);
            device->close();
        }
    };
}

TEST (FreshOnReopenDeviceType, AReopenedDeviceIsANewOneMadeAfterTheOldOneWent)
{
    Rig rig;
    ASSERT_NE (rig.device, nullptr);
    EXPECT_EQ (rig.type.getTypeName(), "Journal");
    EXPECT_EQ (rig.device->getName(), "Out");
    EXPECT_EQ (rig.device->getTypeName(), "Journal");
    EXPECT_EQ (rig.type.getIndexOfDevice (rig.device.get(), false), 0);

    rig.openAndClose();
    EXPECT_EQ (rig.journal, Journal ({ "make 1", "open 1", "close 1" })) << "the first open uses the device made first";

    rig.journal.clear();
    // From the second open on the device is replaced. The old one must be deleted before the new
    // one is made, so the two never exist side by side, and the caller keeps using the same outer
    // object throughout.
    rig.device->open ({}, 3, 48000.0, 128);
    rig.device->start (nullptr);
    EXPECT_EQ (rig.journal, Journal ({ "delete 1", "make 2", "open 2", "start 2" }));
    EXPECT_TRUE (rig.device->isOpen());
    EXPECT_EQ (rig.device->getOutputLatencyInSamples(), 2) << "the new device answers";
    // The index must still be found after the replacement, when the device inside is no longer the
    // one made first.
    EXPECT_EQ (rig.type.getIndexOfDevice (rig.device.get(), false), 0);

    // Opened again without a close (as the framework's JACK device allows): made afresh too.
    rig.journal.clear();
    rig.device->open ({}, 3, 48000.0, 128);
    EXPECT_EQ (rig.journal, Journal ({ "delete 2", "make 3", "open 3" }));

    rig.journal.clear();
    // Destroying the outer device deletes the one inside it. No close is logged, although device 3
    // was still open.
    rig.device.reset();
    EXPECT_EQ (rig.journal, Journal ({ "delete 3" }));
}

TEST (FreshOnReopenDeviceType, ADeviceTheTypeNoLongerListsIsReopenedAsItIs)
{
    Rig rig;
    rig.openAndClose();
    // With the name gone the type would return null for a new device. The old one must therefore
    // not be deleted first: it is opened again, and the journal shows neither a delete nor a make.
    rig.wrapped->names.clear();
    rig.journal.clear();
    EXPECT_TRUE (rig.device->open ({}, 3, 48000.0, 128).isEmpty());
    EXPECT_EQ (rig.journal, Journal ({ "open 1" }));
    EXPECT_EQ (rig.type.createDevice ("Out", {}), nullptr) << "nor is a new one made";
}

TEST (FreshOnReopenDeviceType, PassesOnTheWrappedTypesChangeNotices)
{
    struct Counter : juce::AudioIODeviceType::Listener
    {
        void audioDeviceListChanged() override { ++count; }
        int count = 0;
    } counter;

    Rig rig;
    // The listener is registered with the wrapping type while the notice is raised by the wrapped
    // one, so the count reaches 1 only if the notice is passed on.
    rig.type.addListener (&counter);
    rig.wrapped->tellOfChange();
    EXPECT_EQ (counter.count, 1);
    rig.type.removeListener (&counter);
}

TEST (SystemDeviceManager, HasTheFrameworksTypesInTheirOrderWithJackMadeAfreshOnReopen)
{
    juce::AudioDeviceManager plain;
    ZB::SystemDeviceManager system;
    // The loop below uses one index for both lists, so a difference in length has to end the test
    // here.
    ASSERT_EQ (system.getAvailableDeviceTypes().size(), plain.getAvailableDeviceTypes().size());
    bool hasJack = false;
    for (int i = 0; i < plain.getAvailableDeviceTypes().size(); ++i)
    {
        auto* type = system.getAvailableDeviceTypes()[i];
        EXPECT_EQ (type->getTypeName(), plain.getAvailableDeviceTypes()[i]->getTypeName());
        const bool isJack = type->getTypeName() == "JACK";
        // Checked in both directions: the JACK type must be wrapped, and any other type must be
        // left as the framework made it.
        EXPECT_EQ (dynamic_cast<ZB::FreshOnReopenDeviceType*> (type) != nullptr, isJack) << type->getTypeName();
        hasJack = hasJack || isJack;
    }
    // Without this the loop would also pass on a system whose list has no JACK type, and the
    // wrapping would go unchecked.
    EXPECT_TRUE (hasJack);
}
