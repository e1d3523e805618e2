/*
 * Turns the two lists of factory entries, patterns and sampler sounds, into preset files below a
 * content root. Each public function first redirects the preset roots, then takes its list entry
 * by entry: fill the program's own objects, mark the preset as factory content, save it. An entry
 * that fails leaves a line in the Report and the loop goes on, so a single run can report several
 * failures.
 */
#include "FactoryContent.h"
#include "FactoryPatterns.h"
#include "FactorySounds.h"
#include "engine/Processor.h"
#include "platform/PresetRoots.h"
#include "presets/PresetFiles.h"
#include "presets/PresetTexts.h"
#include "presets/SamplerSoundBank.h"

namespace FactoryContent
{
    namespace
    {
        namespace Texts = ZB::Presets::Texts;

        /** Points the program's roots at the content root while the preset objects are made. */
        struct ContentRoots
        {
            explicit ContentRoots (const juce::File& contentRoot)
                : roots (contentRoot, contentRoot.getChildFile ("no user folder")) {}
            ZB::ScopedPresetRoots roots;
        };

        // Changes a copy of the header and sets it back, so the header's other fields keep their
        // values. The sampler loop marks one and the same preset for sound after sound; name and
        // category are simply overwritten.
        void markFactory (ZB::Presets::Base& preset, const juce::String& name, const juce::String& category)
        {
            auto header = preset.getHeader();
            header.name = name;
            header.category = category;
            header.readOnly = true;
            preset.getInfo().setHeader (header);
        }

        bool writePattern (const FactoryPatterns::Entry& entry, const juce::File& factoryFolder, juce::String& error)
        {
            SequenceState pattern;
            if (! entry.sketch.build (pattern, error))
                return false;
            pattern.randomiserType = entry.category;

            Parameters parameters;
            parameters.arp.set (entry.arp);
            parameters.tempoMultiplier.set (entry.tempoMultiplier);
            parameters.globalTranspose.set (entry.transpose);
            parameters.globalVelocity.set (entry.velocity);

            VarnelPreset preset (pattern, parameters);
            markFactory (preset, entry.name, entry.category);

            ZB::Serializing::TreeSaver saver (Texts::rootType);
            preset.save (saver, true);
            // The tree must have this element before createXml below, or it would be missing from
            // the file.
            juce::ValueTree fromGui (fromGuiTag);
            fromGui.setProperty (fromGuiAttribute, entry.fromGui, nullptr);
            saver.tree.appendChild (fromGui, nullptr);

            // The folder may hold a slash and then names two levels, as in "Short Strings/Short
            // Strings (7-8)"; the stem must hold none.
            const auto file = factoryFolder.getChildFile (entry.folder)
                                           .getChildFile (entry.fileStem + "." + VarnelPreset::extension);
            auto xml = saver.tree.createXml();
            if (xml == nullptr || ! ZB::Presets::writePresetXml (*xml, file))
            {
                error = "cannot write " + file.getFullPathName();
                return false;
            }
            return true;
        }
    }

    Report writePatternPresets (const juce::File& contentRoot)
    {
        // Declared before the preset so that the redirection is in force when the root folder is
        // asked for, and ends after the preset is gone.
        const ContentRoots roots (contentRoot);
        SequenceState unused;
        Parameters parameters;
        const auto factoryFolder = VarnelPreset (unused, parameters).getRootFolder (Texts::factoryLabel);

        Report report;
        for (const auto& entry : FactoryPatterns::all())
        {
            juce::String error;
            if (writePattern (entry, factoryFolder, error))
                ++report.written;
            else
                report.errors.add (entry.name + ": " + error);
        }
        return report;
    }

    Report writeSamplerSounds (const juce::File& contentRoot)
    {
        const ContentRoots roots (contentRoot);
        // One processor serves every sound, so what one entry sets is still there for the next.
        // Each setting that differs between entries must therefore be set again in the loop.
        Processor processor;
        auto& preset = *processor.model.soundPreset;
        auto& sampler = processor.sampler.getEngine();
        processor.setHostType (HostManager::hostSampler);
        const auto folder = preset.getRootFolder (Texts::factoryLabel).getChildFile (SamplerSoundBank::folderName);

        Report report;
        for (const auto& entry : FactorySounds::all())
        {
            const auto sample = SamplerEngine::getDefaultSampleFileIn (contentRoot).getSiblingFile (
                SamplerEngine::builtInSamples[entry.sample].fileName);
            if (! sample.existsAsFile())
            {
                // Skipped before anything is loaded: going on could save this entry's name with
                // the sample of an entry before it.
                report.errors.add (entry.name + ": no sample " + sample.getFullPathName());
                continue;
            }

            sampler.loadSample (sample);
            sampler.setAttack (entry.attack);
            sampler.setDecay (entry.decay);
            sampler.setGainDb (entry.gainDb);
            sampler.setTranspose (0);
            markFactory (preset, entry.name, SamplerSoundBank::folderName);

            const auto file = folder.getChildFile (entry.name + "." + SoundPreset::fileExtension);
            if (preset.saveToFile (file, Texts::rootType))
                ++report.written;
            else
                report.errors.add (entry.name + ": cannot write " + file.getFullPathName());
        }
        return report;
    }
}
