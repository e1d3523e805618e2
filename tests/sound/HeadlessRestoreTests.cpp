// The built VST3 restoring a sound whose hosted synth is missing, in a host without a
// display: a child run of this program, started on a display with no X server, does the restore.
#include "../processor/HostingSupport.h"
#include "support/DisplayWithoutServer.h"
#include "support/PluginStateXml.h"
#include "support/TiedProcess.h"
#include "SoundTestSupport.h"
#include "engine/Processor.h"
#include <gtest/gtest.h>
#include <sys/wait.h>

extern char** environ;

using namespace SoundTests;

namespace
{
    constexpr const char* childVariable = "TINDRAL_HEADLESS_RESTORE_CHILD";

    /** The element of the sound-source state inside the processor's state. */
    const juce::XmlElement* findSoundSource (const juce::XmlElement& xml)
    {
        if (xml.hasAttribute ("identifierString"))
            return &xml;
        for (auto* child : xml.getChildIterator())
            if (auto* found = findSoundSource (*child))
                return found;
        return nullptr;
    }

    juce::MemoryBlock wrapForVst3 (const juce::MemoryBlock& state)
    {
        juce::XmlElement envelope ("VST3PluginState");
        envelope.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());
        juce::MemoryBlock wrapped;
        juce::AudioProcessor::copyXmlToBinary (envelope, wrapped);
        return wrapped;
    }
}

// Run by the test below in a child process whose display has no X server; skipped otherwise.
TEST (HeadlessChild, restoresAListedSynthWhoseFileIsGoneInTheBuiltVst3)
{
    if (std::getenv (childVariable) == nullptr)
        GTEST_SKIP() << "started without a display by Headless.aListedSynthWhoseFileIsGoneIsRestoredWithoutADisplay";

    SynthCopy synth;
    ASSERT_TRUE (synth.description);

    // A session chose the synth and linked three of its parameters in its own order.
    juce::MemoryBlock state;
    {
        Processor session (false);
        session.hostManager.setPluginDescription (*synth.description);
        session.setHostType (HostManager::hostPlugin);
        ASSERT_EQ (session.getHostType(), HostManager::hostPlugin);
        auto& parameters = session.forwarder.getPluginUnlocked()->getParameters();
        ASSERT_GE (parameters.size(), 3);
        auto& table = session.model.parameters.forwardingParameters;
        table.unlinkAll();
        table.link (parameters[2], 5);
        table.link (parameters[0], 9);
        table.link (parameters[1], 11);
        session.getStateInformation (state);
    }

    // Opened where the synth is listed but not installed.
    writeKnownPlugins ({ *synth.description });
    synth.remove();

    juce::VST3PluginFormat format;
    auto plugin = HostingSupport::loadBuilt (format, "Tindral.vst3");
    ASSERT_NE (plugin, nullptr) << "Tindral.vst3 was not built";
    const auto wrapped = wrapForVst3 (state);
    plugin->setStateInformation (wrapped.getData(), (int) wrapped.getSize());

    // Read back (saving takes the host manager's lock, which the restore holds to its end).
    const auto readBack = innerVst3State (*plugin);
    ASSERT_NE (readBack, nullptr);
    const auto* source = findSoundSource (*readBack);
    ASSERT_NE (source, nullptr);
    EXPECT_EQ (source->getStringAttribute ("hostType"), "3");
    EXPECT_EQ (source->getStringAttribute ("identifierString"), CustomKnownPluginList::createIdentifierString (*synth.description));
    EXPECT_EQ (source->getStringAttribute ("pluginFileOrIdentifier"), synth.file.getFullPathName());
    const auto* links = source->getChildByName ("forwardingParameters");
    ASSERT_NE (links, nullptr);
    EXPECT_EQ (links->getNumAttributes(), 3);
    EXPECT_EQ (links->getStringAttribute ("index_5"), "2");
    EXPECT_EQ (links->getStringAttribute ("index_9"), "0");
    EXPECT_EQ (links->getStringAttribute ("index_11"), "1");
}

TEST (Headless, aListedSynthWhoseFileIsGoneIsRestoredWithoutADisplay)
{
    if (! juce::File (karsPath).existsAsFile())
        GTEST_SKIP() << karsPath << " is not installed";

    const TestHelpers::DisplayWithoutServer nowhere;
    ASSERT_TRUE (nowhere.name.isNotEmpty());
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e)
        if (! juce::String (*e).startsWith ("DISPLAY=") && ! juce::String (*e).startsWith ("WAYLAND_DISPLAY="))
            variables.emplace_back (*e);
    variables.push_back (("DISPLAY=" + nowhere.name).toStdString());
    variables.push_back ((juce::String (childVariable) + "=1").toStdString());
    std::vector<char*> envp;
    for (auto& v : variables)
        envp.push_back (v.data());
    envp.push_back (nullptr);

    std::string program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
    std::string filter = "--gtest_filter=HeadlessChild.*";
    char* argv[] = { program.data(), filter.data(), nullptr };

    const auto pid = TestHelpers::spawnTied (argv, envp.data());
    ASSERT_GT (pid, 0);
    int status = 0;
    ASSERT_EQ (::waitpid (pid, &status, 0), pid);
    ASSERT_FALSE (WIFSIGNALED (status)) << "the restore ended the host with signal " << WTERMSIG (status);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "the child's checks failed (its output is above)";
}
