// Every file of the fuzzers' committed corpus runs through the same entries the fuzzers
// drive, built with the normal compiler: an input that once crashed stays mended.
#include "FakeAudioDevices.h"
#include "FuzzEntries.h"
#include "standalone/SavedDeviceSetup.h"
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <cstdlib>

namespace
{
    /** What the entries share is made once for all the tests and freed after the last. */
    struct SharedRig : public ::testing::Environment
    {
        void TearDown() override { FuzzEntries::shutdown(); }
    };

    [[maybe_unused]] auto* const sharedRig = ::testing::AddGlobalTestEnvironment (new SharedRig);

    const juce::File corpus (TINDRAL_FUZZ_CORPUS);

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
        return bytes;
    }
}

TEST (FuzzCorpus, everyFileRunsThroughItsEntry)
{
    // TINDRAL_FUZZ_SEEDS=<folder> writes the seed inputs there instead (see README.md).
    if (const auto* seeds = std::getenv ("TINDRAL_FUZZ_SEEDS"))
    {
        FuzzEntries::writeSeeds (seeds);
        return;
    }

    for (const auto& entry : FuzzEntries::all)
    {
        const auto files = corpus.getChildFile (entry.folder).findChildFiles (juce::File::findFiles, false);
        EXPECT_FALSE (files.isEmpty()) << entry.folder;
        for (const auto& file : files)
        {
            const auto bytes = bytesOf (file);
            SCOPED_TRACE (file.getFileName().toStdString());
            entry.run (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
        }
    }
}

// Preset files saved as UTF-16 (either way round, after a byte-order mark) are read by the
// product's preset reader: the corpus holds such files, and they reach it and load, so the
// fuzzer starts from the reader's UTF-16 path.
TEST (FuzzCorpus, utf16PresetFilesReachThePresetReader)
{
    int littleEndian = 0, bigEndian = 0;
    for (const auto& file : corpus.getChildFile ("preset").findChildFiles (juce::File::findFiles, false))
    {
        const auto bytes = bytesOf (file);
        const auto* b = static_cast<const std::uint8_t*> (bytes.getData());
        const bool little = bytes.getSize() >= 2 && b[0] == 0xff && b[1] == 0xfe;
        const bool big = bytes.getSize() >= 2 && b[0] == 0xfe && b[1] == 0xff;
        if ((little || big) && FuzzEntries::readPresetFile (b, bytes.getSize()) == FuzzEntries::Reach::loaded)
            ++(little ? littleEndian : bigEndian);
    }
    EXPECT_GE (littleEndian, 1);
    EXPECT_GE (bigEndian, 1);
}

// The standalone settings entry opens the saved audio device setup as the program does, in
// a device manager with fake devices: what the setup names is what opens, and a setup that
// is missing, refused or of another kind opens the default device.
TEST (FuzzCorpus, theSavedDeviceSetupOpensInTheDeviceManager)
{
    struct Case { const char* name; juce::String setup; const char* device; int bufferSize; };
    const Case cases[] = {
        { "a saved setup",
          R"(<DEVICESETUP deviceType="Fake" audioOutputDeviceName="Other Fake Device" audioDeviceRate="44100.0" audioDeviceBufferSize="256"/>)",
          "Other Fake Device", 256 },
        { "none", {}, "Fake Device", 512 },
        { "another kind", R"(<OTHER deviceType="Fake" audioOutputDeviceName="Other Fake Device" audioDeviceBufferSize="256"/>)",
          "Fake Device", 512 },
        { "refused by the guard", R"(<!DOCTYPE x><DEVICESETUP deviceType="Fake" audioOutputDeviceName="Other Fake Device"/>)",
          "Fake Device", 512 },
        { "more channels than the device has",
          R"(<DEVICESETUP deviceType="Fake" audioOutputDeviceName="Fake Device" audioDeviceOutChans="111111111111111111111111111111111111"/>)",
          "Fake Device", 512 },
    };

    for (const auto& c : cases)
    {
        FuzzEntries::FakeDeviceManager devices;
        EXPECT_EQ (QM::openSavedDeviceSetup (devices, c.setup, 0, 2, {}), juce::String()) << c.name;
        auto* device = devices.getCurrentAudioDevice();
        ASSERT_NE (device, nullptr) << c.name;
        EXPECT_EQ (device->getName(), juce::String (c.device)) << c.name;
        EXPECT_EQ (device->getCurrentBufferSizeSamples(), c.bufferSize) << c.name;
        EXPECT_LE (device->getActiveOutputChannels().countNumberOfSetBits(), 2) << c.name;
    }
}
