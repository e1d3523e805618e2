/*
 * Generates the factory content once per process and hands it to tests. The first call of
 * content() runs the Python sample script and then the two preset writers on one temporary folder;
 * later calls return that same folder. installInto() copies its presets into a test's own root.
 */
#include "FactoryFixture.h"
#include "support/TestHelpers.h"
#include "tools/factory-content/FactoryContent.h"
#include <gtest/gtest.h>

namespace FactoryFixture
{
    namespace
    {
        bool drawSamples (const juce::File& folder)
        {
            const auto script = juce::File (TINDRAL_SOURCE_DIR).getChildFile ("scripts/make-factory-samples.py");
            juce::ChildProcess python;
            // False if the script can't start, runs past 120000 ms (two minutes) or exits with a
            // nonzero code.
            return python.start (juce::StringArray { "python3", script.getFullPathName(), folder.getFullPathName() })
                && python.waitForProcessToFinish (120000) && python.getExitCode() == 0;
        }

        void expectClean (const char* what, const FactoryContent::Report& report)
        {
            EXPECT_TRUE (report.errors.isEmpty()) << what << ": " << report.errors.joinIntoString ("; ");
        }
    }

    const juce::File& content()
    {
        static const juce::File folder = []
        {
            auto root = TestHelpers::makeTempFolder ("factory-content");
            // EXPECT rather than ASSERT, which can't be used in a lambda returning a value; after
            // a failure the remaining steps still run and the folder is kept, not regenerated.
            EXPECT_TRUE (drawSamples (root)) << "python3 and scripts/make-factory-samples.py draw the samples";
            expectClean ("patterns", FactoryContent::writePatternPresets (root));
            expectClean ("sounds", FactoryContent::writeSamplerSounds (root));
            return root;
        }();
        return folder;
    }

    void installInto (const juce::File& factoryRoot)
    {
        // A failed ASSERT leaves only this function, so the calling test carries on.
        ASSERT_TRUE (content().getChildFile ("Presets").copyDirectoryTo (factoryRoot.getChildFile ("Presets")));
    }

    juce::Array<juce::File> filesBelow (const juce::File& folder, const juce::String& extension)
    {
        // The extension comes without its dot: "xml" searches for "*.xml", subfolders included.
        auto files = folder.findChildFiles (juce::File::findFiles, true, "*." + extension);
        files.sort();
        return files;
    }
}
