// A saved state or a preset file is data from anywhere: hostile variants of a real one
// restore quickly, never crash, and leave a pattern that plays.
#include "HostingSupport.h"
#include "engine/PluginState.h"
#include "engine/Processor.h"
#include "presets/Description.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

namespace
{
    using Edit = std::function<juce::String (const juce::String&)>;

    // One way of spoiling a real text. Both tests expect the load to return the opposite of
    // refused, so a repaired variant has to be accepted, not merely survived.
    struct Variant
    {
        const char* name;
        Edit edit;
        bool refused = false;   // by the input guard or the parser; all others are repaired
    };

    juce::String insertAfter (const juce::String& text, const juce::String& anchor, const juce::String& insertion)
    {
        // Only the first occurrence counts, and a text without the anchor comes back unchanged.
        // With text "<a><b>", anchor "<a>" and insertion "x" the result is "<a>x<b>".
        const auto at = text.indexOf (anchor);
        return at < 0 ? text : text.substring (0, at + anchor.length()) + insertion + text.substring (at + anchor.length());
    }

    juce::String repeated (int count, const juce::String& open, const juce::String& close = {})
    {
        // All the openings come before all the closings, so a count of 2 with "<a>" and "</a>"
        // nests them as "<a><a></a></a>". With no closing text the result is a row of siblings.
        juce::MemoryOutputStream out;
        for (int i = 0; i < count; ++i)
            out << open;
        for (int i = 0; i < count; ++i)
            out << close;
        return out.toString();
    }

    /** Changes the first step of the text's pattern through the framework's own tree (the
        benign variants are still well-formed XML). */
    Edit onFirstStep (std::function<void (juce::XmlElement&)> change)
    {
        // The change is captured by value because the returned edit is kept in the static list of
        // variants, long after this call has ended.
        return [change] (const juce::String& text)
        {
            auto xml = juce::parseXML (text);
            if (xml == nullptr)
                return text;

            juce::XmlElement* step = nullptr;
            // Held in a std::function so that the lambda can call itself. The search goes depth
            // first in document order, and once step is set the null check ends it at every level,
            // so later steps stay as they were.
            std::function<void (juce::XmlElement&)> find = [&] (juce::XmlElement& e)
            {
                for (auto* child : e.getChildIterator())
                    if (step == nullptr)
                    {
                        if (child->hasTagName ("stepSettings"))
                            step = child;
                        else
                            find (*child);
                    }
            };
            find (*xml);
            if (step != nullptr)
                change (*step);
            return xml->toString();
        };
    }

    Edit stepAttribute (const char* key, const char* value)
    {
        // The captured pointers are copied, not the characters, so callers must pass text that
        // lives as long as the edit, as string literals do. The value is written as text, which
        // lets "nan" or "1e30" reach the loader as it stands.
        return onFirstStep ([=] (juce::XmlElement& step) { step.setAttribute (key, value); });
    }

    Edit everyEntry (const char* list, const char* value)
    {
        return onFirstStep ([=] (juce::XmlElement& step)
        {
            // A step without the named list is left alone. Otherwise every entry gets the same
            // value, not just the first.
            if (auto* wrapper = step.getChildByName (list))
                for (auto* entry : wrapper->getChildIterator())
                    entry->setAttribute ("value", value);
        });
    }

    Edit without (const char* tag)
    {
        return onFirstStep ([=] (juce::XmlElement& step)
        {
            // The tag "stepSettings" names the step itself: it stays in the pattern but loses all
            // its children. Any other tag removes one direct child, and the true argument also
            // deletes it.
            if (juce::String (tag) == "stepSettings")
                step.deleteAllChildElements();
            else if (auto* child = step.getChildByName (tag))
                step.removeChildElement (child, true);
        });
    }

    const std::vector<Variant>& variants()
    {
        // Built on first use and shared by both tests. The same edits run on a saved state and on
        // a preset file, so an entry must have the same expected outcome for both.
        static const std::vector<Variant> all {
            { "unchanged", [] (const juce::String& t) { return t; } },
            { "50,000 nested elements", [] (const juce::String& t) { return insertAfter (t, "<stepVec>", repeated (50000, "<a>", "</a>")); }, true },
            { "2,000,000 velocities", [] (const juce::String& t) { return insertAfter (t, "<velocityVec>", repeated (2000000, "<velocity value=\"1\"/>")); }, true },
            { "50,000 velocities", [] (const juce::String& t) { return insertAfter (t, "<velocityVec>", repeated (50000, "<velocity value=\"1\"/>")); } },
            { "delay nan", stepAttribute ("delay", "nan") },
            { "delay inf", stepAttribute ("delay", "inf") },
            { "delay -inf", stepAttribute ("delay", "-inf") },
            { "delay 1e30", stepAttribute ("delay", "1e30") },
            { "delay 5000", stepAttribute ("delay", "5000") },
            { "delay -5000", stepAttribute ("delay", "-5000") },
            { "delay 1e99999999999", stepAttribute ("delay", "1e99999999999") },
            { "shape 1e30", stepAttribute ("shapeValue", "1e30") },
            { "shape -2147483648", stepAttribute ("shapeValue", "-2147483648") },
            { "shape text", stepAttribute ("shapeValue", "many") },
            { "velocities 2^31-1", everyEntry ("velocityVec", "2147483647") },
            { "velocities -2^31", everyEntry ("velocityVec", "-2147483648") },
            { "velocities nan", everyEntry ("velocityVec", "nan") },
            { "gates huge", everyEntry ("gateVec", "1e300") },
            { "gates negative", everyEntry ("gateVec", "-99999") },
            { "lengths 9", everyEntry ("lengthVec", "9") },
            { "ties -7", everyEntry ("tieVec", "-7") },
            { "no velocity list", without ("velocityVec") },
            { "no lists", without ("stepSettings") },
            { "sequence numbers huge",
              [] (const juce::String& t)
              {
                  // These replacements match literal text, including the default value 0. A
                  // default that changes would leave its attribute untouched without any error, so
                  // the strings here have to follow it.
                  return t.replace ("globalSwing=\"0\"", "globalSwing=\"1e30\"")
                          .replace ("dynamics=\"0\"", "dynamics=\"-2147483648\"")
                          .replace ("noOfBarsIdx=\"0\"", "noOfBarsIdx=\"99999999999\"");
              } },
            { "parameters nan and huge",
              [] (const juce::String& t)
              {
                  // Parameters are matched in two spellings, as Name and Value pairs and as plain
                  // attributes. A spelling that the text at hand does not contain is simply left
                  // alone.
                  return t.replace ("Name=\"TempoMultiplier\" Value=\"1x\"", "Name=\"TempoMultiplier\" Value=\"nan\"")
                          .replace ("Name=\"GlobalVelocity\" Value=\"75\"", "Name=\"GlobalVelocity\" Value=\"-2147483648\"")
                          .replace ("Name=\"GlobalTranspose\" Value=\"0\"", "Name=\"GlobalTranspose\" Value=\"1e99999999999\"")
                          .replace ("TempoMultiplier=\"1\"", "TempoMultiplier=\"99999999999\"")
                          .replace ("GlobalVelocity=\"75\"", "GlobalVelocity=\"nan\"");
              } },
            { "a document type", [] (const juce::String& t) { return insertAfter (t, "?>", "<!DOCTYPE x [<!ENTITY e \"e\">]>"); }, true },
            { "no pattern", [] (const juce::String& t) { return t.replace ("<stepVec>", "<stepVecX>").replace ("</stepVec>", "</stepVecX>"); } },
            { "cut in half", [] (const juce::String& t) { return t.substring (0, t.length() / 2); }, true },
            { "cut before the root closes", [] (const juce::String& t) { return t.substring (0, t.lastIndexOf ("</")); }, true },
            { "empty", [] (const juce::String&) { return juce::String(); }, true },
        };
        return all;
    }

    /** The framework's binary XML block around any text, written by hand so that a hostile
        text is never parsed on the way. */
    juce::MemoryBlock blockOf (const juce::String& text)
    {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        // The length counts UTF-8 bytes, not characters, and leaves out the closing zero byte. For
        // "<a/>" it is 4, and the whole block is 4 + 4 + 4 + 1 = 13 bytes.
        out.writeInt ((int) text.getNumBytesAsUTF8());
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    /** Every step of the first bar whose first hit sounds plays it within its own quarter
        (the default 4/4 pattern at 120 BPM: 24,000 samples a step, delays up to 3,000). */
    void expectThePatternPlays (Processor& processor, const std::string& label)
    {
        // A copy, so the values checked and the steps expected to sound stay those from before the
        // run.
        const auto pattern = processor.model.channel.working;
        // The stored values are checked in all steps and all list entries, with both bounds
        // included; the playing check further down covers only the first four steps.
        for (const auto& step : pattern.steps)
        {
            EXPECT_TRUE (std::isfinite (step.delay) && std::abs (step.delay) <= 120.0f) << label;
            EXPECT_TRUE (step.shapeValue >= 0 && step.shapeValue <= 8) << label;
            for (auto v : step.velocityVec)
                EXPECT_TRUE (v >= StepSettings::lowestStoredVelocity && v <= StepSettings::highestStoredVelocity) << label;
            for (auto g : step.gateVec)
                EXPECT_TRUE (g >= StepSettings::lowestStoredGate && g <= StepSettings::highestStoredGate) << label;
        }
        EXPECT_TRUE (pattern.globalSwing >= 0 && pattern.globalSwing <= 100) << label;
        EXPECT_TRUE (pattern.dynamics >= -50 && pattern.dynamics <= 50) << label;

        HostingSupport::Run run;
        // Four steps take 4 x 24,000 = 96,000 samples, so this length leaves 4,000 to spare.
        run.length = 100000;
        const auto ons = HostingSupport::noteOnPositions (run.play (processor));

        int sounding = 0;
        for (int s = 0; s < 4; ++s)
        {
            const auto& step = pattern.steps[(size_t) s];
            // A step with no shape, or whose first hit has a length other than 1, is not expected
            // to sound at its start. An edit may rightly lead to that, so such a step is skipped
            // rather than failed.
            if (step.shapeValue <= 0 || step.lengthVec[0] != 1)
                continue;
            ++sounding;
            const juce::int64 start = run.pressAt + s * 24000;
            // The window opens 3,000 samples early for a negative delay and closes where the next
            // step starts. For step 2 it runs from 45,000 up to but not including 72,000 samples
            // after the press.
            const bool heard = std::any_of (ons.begin(), ons.end(), [start] (juce::int64 at)
                                            { return at >= start - 3000 && at < start + 24000; });
            EXPECT_TRUE (heard) << label << ": step " << s;
        }
        // Neighbouring windows overlap by 3,000 samples, so a note 22,000 samples after the press
        // satisfies both step 0 and step 1. Requiring at least one note for each sounding step
        // catches a missing one that the windows hide. More notes are fine, as a step can have
        // several hits.
        EXPECT_GE ((int) ons.size(), sounding) << label;
    }

    double millisecondsOf (const std::function<void()>& action)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        action();
        return juce::Time::getMillisecondCounterHiRes() - start;
    }

    // Measured well under 1 s each on a quiet machine; the bound is generous for a loaded one
    // (and stretched under the sanitizer).
    constexpr double slowestAllowedMs = 5000.0 * TestHelpers::sanitizerSlowdown;
}

TEST (HostileInput, everyVariantOfASavedStateRestoresQuicklyAndLeavesAPatternThatPlays)
{
    juce::String original;
    {
        Processor source;
        juce::MemoryBlock block;
        source.getStateInformation (block);
        // The state is kept as text because the edits work on strings, and some of their results
        // are no longer XML.
        original = PluginState::parse (block.getData(), (int) block.getSize())->toString();
    }
    // The anchors must be present, or insertAfter would return the original and its variants would
    // test nothing.
    ASSERT_TRUE (original.contains ("<stepVec>") && original.contains ("<velocityVec>") && original.contains ("\"TempoMultiplier\""));

    double slowest = 0.0;
    for (const auto& variant : variants())
    {
        // The edit and the packing happen before the clock starts, so building millions of
        // elements does not count towards the restore time.
        const auto block = blockOf (variant.edit (original));
        // A new processor for each variant keeps one restore from influencing the next.
        Processor processor;
        juce::MemoryBlock before;
        processor.getStateInformation (before);

        bool restored = false;
        const auto ms = millisecondsOf ([&] { restored = processor.restoreState (block.getData(), (int) block.getSize()); });
        slowest = juce::jmax (slowest, ms);
        EXPECT_LT (ms, slowestAllowedMs) << variant.name;
        EXPECT_EQ (restored, ! variant.refused) << variant.name;
        std::cout << "state, " << variant.name << ": " << juce::roundToInt (ms) << " ms" << std::endl;

        if (! restored)
        {
            juce::MemoryBlock after;
            processor.getStateInformation (after);
            // The whole saved state is compared byte for byte, so a restore that applies some
            // values before it refuses is caught too.
            EXPECT_EQ (after, before) << variant.name << ": a refused state changes nothing";
        }
        // Runs for refused variants as well, where the pattern played is the one the new processor
        // started with.
        expectThePatternPlays (processor, std::string ("state, ") + variant.name);
    }
    std::cout << "slowest hostile state restore: " << slowest << " ms" << std::endl;
}

TEST (HostileInput, everyVariantOfAPresetFileLoadsQuicklyAndLeavesAPatternThatPlays)
{
    const auto folder = TestHelpers::makeTempFolder ("hostile-presets");
    const auto real = folder.getChildFile ("Real.SVNPreset");
    juce::String original;
    {
        Processor source;
        // The starting text comes from a real save, so it follows the current file format.
        ASSERT_TRUE (source.model.patternPreset.saveAs (real));
        original = real.loadFileAsString();
    }
    ASSERT_TRUE (original.contains ("<stepVec>") && original.contains ("<velocityVec>"));

    double slowest = 0.0;
    for (const auto& variant : variants())
    {
        const auto file = folder.getChildFile ("Variant.SVNPreset");
        // The same file is overwritten for each variant, before the timing starts.
        ASSERT_TRUE (file.replaceWithText (variant.edit (original)));

        Processor processor;
        bool loaded = false;
        const auto ms = millisecondsOf ([&]
        {
            // What the preset refresh thread reads of every file, then the load itself.
            juce::ignoreUnused (ZB::Presets::Description::fromFile (file));
            // Both reads share one time limit, and the description's result is dropped: for that
            // read only its return and its time matter.
            loaded = processor.model.patternPreset.loadPresetFile (file);
        });
        slowest = juce::jmax (slowest, ms);
        EXPECT_LT (ms, slowestAllowedMs) << variant.name;
        EXPECT_EQ (loaded, ! variant.refused) << variant.name;
        std::cout << "preset, " << variant.name << ": " << juce::roundToInt (ms) << " ms" << std::endl;

        // The preset is loaded directly into the model here, so the processor is told of the new
        // pattern before it plays. After a refused load there is nothing to announce.
        if (loaded)
            processor.patternRestored();
        expectThePatternPlays (processor, std::string ("preset, ") + variant.name);
    }
    std::cout << "slowest hostile preset load: " << slowest << " ms" << std::endl;
}
