/*
 * Finds the reason for a refused import by testing the file again step by step and answering with
 * the first test that fails. The tests go from the file on disk to its XML, then its header, then
 * its body, so each can build on what the earlier ones found. Neither the file nor the preset kind
 * is changed.
 */
#include "ImportRefusal.h"
#include "PresetTexts.h"
#include "platform/RegularFiles.h"
#include "platform/SafeXml.h"

namespace ZB::Presets
{
    namespace
    {
        /** Why the guard refused the text of a file that did not parse (a byte-order mark
            before it is text like any other to the guard's scan). */
        juce::String describeGuardRefusal (const juce::MemoryBlock& bytes, const ZB::SafeXml::Limits& limits)
        {
            using ZB::SafeXml::Refusal;
            // Two limits get words of their own; any other result, including text the guard lets
            // through but that does not parse, ends at the last return.
            const auto refusal = ZB::SafeXml::check (static_cast<const char*> (bytes.getData()), bytes.getSize(), limits);
            if (refusal == Refusal::tooDeep)
                return "its XML is nested deeper than any preset's (more than " + juce::String (limits.maxDepth) + " levels)";
            if (refusal == Refusal::tooManyElements)
                return "it holds more XML elements than any preset (more than " + juce::String (limits.maxElements) + ")";
            return "it holds no readable XML, so it is no preset file";
        }
    }

    juce::String describeImportRefusal (const Base& kind, const juce::File& file, const juce::String& kindName)
    {
        const auto& limits = ZB::SafeXml::defaultLimits;
        if (! file.exists())
            return "it is not there any more";
        // Tested before reading, so that a large file is reported by its size and not as
        // unreadable. A file of exactly maxBytes goes on.
        if (file.getSize() > limits.maxBytes)
            return "it is larger than " + juce::File::descriptionOfSizeInBytes (limits.maxBytes) + ", more than any preset";

        const auto bytes = ZB::readRegularFile (file, limits.maxBytes);
        if (! bytes)
            return "it cannot be read";

        const auto xml = ZB::SafeXml::parseFile (file, limits);
        if (xml == nullptr)
            return describeGuardRefusal (*bytes, limits);

        const auto* info = xml->getChildByName (Texts::headerChild);
        if (info == nullptr)
            return "it is not a Tindral " + kindName;

        // The kind's own test of the identification strings, with a version it takes.
        auto identity = Description::bare();
        identity.idA = info->getStringAttribute (Texts::idAKey);
        identity.idB = info->getStringAttribute (Texts::idBKey);
        // An old preset thus gets past the test of the strings and is reported as old below.
        identity.version = kind.getMinimumVersion();
        if (! kind.accepts (identity))
            return "it is not a Tindral " + kindName;

        const Version version (info->getStringAttribute (Texts::versionKey));
        if (version < kind.getMinimumVersion())
            return "it was saved in an older preset format (" + version.toString() + "), which this version cannot read";

        // The kinds share one header, so a sound preset given as a pattern preset passes
        // everything above and shows itself only here, by its body.
        if (const auto other = kind.otherKindIn (*xml); other.isNotEmpty())
            return "it is a " + other + ", not a " + kindName;

        return "it is not a complete Tindral " + kindName;
    }
}
