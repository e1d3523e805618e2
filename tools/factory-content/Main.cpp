// Writes the factory pattern presets and the sampler's factory sounds below a content folder
// (the folder the install-location file names; the factory samples must already be there).
#include "FactoryContent.h"
#include <juce_events/juce_events.h>
#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 2 || ! juce::File::isAbsolutePath (argv[1]))
    {
        std::cerr << "usage: " << argv[0] << " <absolute content folder>" << std::endl;
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File root (argv[1]);

    int failures = 0;
    auto report = [&failures] (const char* what, const FactoryContent::Report& r)
    {
        std::cout << r.written << " " << what << " written" << std::endl;
        for (auto& error : r.errors)
            std::cerr << "  " << error << std::endl;
        failures += r.errors.size();
    };
    report ("pattern presets", FactoryContent::writePatternPresets (root));
    report ("sampler sounds", FactoryContent::writeSamplerSounds (root));
    return failures == 0 ? 0 : 1;
}
