// The value texts the built VST3 gives a host for its forwarding parameters ("Synth Param n"),
// as a host's automation list shows them: short, and read back as the value shown; a slot
// linked to a parameter of the hosted instrument shows that parameter's own text.
#include "Vst3Host.h"
#include "support/TestHelpers.h"
#include "../sound/SoundTestSupport.h"
#include "engine/Processor.h"
#include <gtest/gtest.h>

using namespace HostReports;

namespace
{
    /** Every value text of a slot short, and each read back as the value it shows. */
    void expectShortTextsThatReadBack (Vst3Host& host, Vst::ParamID id)
    {
        for (const double value : { 0.0, 0.25, 0.5, 1.0 })
        {
            const auto text = host.textOf (id, value);
            EXPECT_LE (text.length(), 9) << value << " reads " << text;
            EXPECT_NEAR (host.valueOf (id, text), value, 0.001) << text;
        }
    }
}

TEST (ParameterTexts, theForwardingParametersOfTheBuiltVst3ShowShortValueTextsWithAndWithoutAnInstrument)
{
    // The tone fixture is installed and known before the plug-in starts (it reads the list
    // of known plug-ins once), and a session that hosts it is at hand.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto built = TestHelpers::findInBuild ("Tone Fixture.vst3");
    ASSERT_TRUE (built.isDirectory()) << "the tone fixture was not built";
    const auto installed = home.getChildFile (".vst3/Tone Fixture.vst3");
    installed.getParentDirectory().createDirectory();
    ASSERT_TRUE (built.copyDirectoryTo (installed));
    juce::VST3PluginFormat format;
    const auto description = SoundTests::describe (format, installed.getFullPathName());
    ASSERT_TRUE (description.has_value());
    SoundTests::writeKnownPlugins ({ *description });

    juce::MemoryBlock state;
    {
        Processor session (false);
        session.hostManager.setPluginDescription (*description);
        session.setHostType (HostManager::hostPlugin);
        ASSERT_EQ (session.getHostType(), HostManager::hostPlugin);
        session.getStateInformation (state);
    }

    Vst3Host host (TestHelpers::findInBuild ("Tindral.vst3"));
    ASSERT_TRUE (host.isLoaded()) << "Tindral.vst3 was not built or does not load";
    TestHelpers::runMessageLoop (100);

    // No instrument hosted: every slot stands alone.
    const auto first = host.idOf ("Synth Param 1");
    const auto last = host.idOf ("Synth Param 32");
    ASSERT_NE (first, (Vst::ParamID) -1);
    ASSERT_NE (last, (Vst::ParamID) -1);
    for (int slot = 1; slot <= 32; ++slot)
    {
        SCOPED_TRACE ("Synth Param " + juce::String (slot));
        expectShortTextsThatReadBack (host, host.idOf ("Synth Param " + juce::String (slot)));
    }
    // The other parameters' texts, for comparison: short too.
    EXPECT_EQ (host.textOf (host.idOf ("Global Velocity"), 0.0), "0");

    // The session opens: the first slot forwards the fixture's "Gain", whose text (two
    // decimals) is the fixture's own; the last slot forwards nothing.
    host.restore (state);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return host.textOf (first, 0.5) == "0.50"; }, 15000))
        << "the first slot reads " << host.textOf (first, 0.5);
    expectShortTextsThatReadBack (host, first);
    {
        SCOPED_TRACE ("the last slot, unlinked");
        expectShortTextsThatReadBack (host, last);
    }
}
