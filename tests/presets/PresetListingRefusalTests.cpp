// What the pattern listing refuses now that it reads each file only up to its header,
// beside what it refused while it parsed each whole file: the same for everything up to
// the header; a file whose body alone is bad is listed, and loading it refuses it whole.
#include "PresetTestSupport.h"
#include "presets/PresetSelection.h"
#include "platform/SafeXml.h"
#include "support/PipeInPlace.h"
#include <string>
#include <unistd.h>

using namespace PresetTests;

namespace
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

    // The name goes in unescaped, so a case can put a raw '>' into the attribute.
    std::string header (const std::string& name, const std::string& version = "1.0.0")
    {
        return "<Info name=\"" + name + "\" category=\"Bass\" product=\"" + Texts::idB + "\" version=\"" + version
             + "\" maker=\"" + Texts::idA + "\" readOnly=\"0\"/>";
    }

    // Balanced on purpose: nested (2) gives <n><n></n></n>, so a refusal comes from the depth and
    // not from a missing closing tag.
    std::string nested (int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<n>";
        for (int i = 0; i < depth; ++i)
            text += "</n>";
        return text;
    }

    // Siblings on one level, so the element count grows while the depth stays the same.
    std::string manyElements (int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "<e/>";
        return text;
    }

    /** A preset of the test kind: the root's "value" and a body of the given text after the header. */
    std::string preset (const std::string& body, const std::string& info = header ("p"))
    {
        // The body always follows the info text. A case that needs something before the header, or
        // a different header, passes an empty body and puts the whole content into info.
        return declaration + "<Tree value=\"7\">" + info + body + "</Tree>\r\n";
    }

    // Writes by length, so zero bytes and invalid UTF-8 reach the disk unchanged. The folder is
    // created first because every case starts with fresh roots.
    void writeBytes (const juce::File& file, const std::string& bytes)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }

    /** The verdict the listing gave while it parsed each whole file, step for step. */
    bool listedFromWholeFile (const juce::File& file, const Base& kind)
    {
        auto xml = ZB::SafeXml::parseFile (file);
        // The root's name is compared with its case, which is why <tree> is refused where <Tree>
        // is taken.
        if (xml == nullptr || xml->getTagName() != Texts::rootType)
            return false;
        // Looks at the root's direct children only, so a header inside <body> does not count.
        auto* info = xml->getChildByName (Texts::headerChild);
        if (info == nullptr)
            return false;
        auto description = Description::bare();
        ZB::Serializing::TreeLoader loader (juce::ValueTree::fromXml (*info));
        description.reflect (loader);
        // Version and identification are judged here, from the header's values alone; the body
        // matters to this function only through the parse at the top.
        return kind.accepts (description);
    }

    // no: both ways of reading refuse the file. yes: both list it. yesLoadRefuses: the whole-file
    // parse refuses it, while the listing takes it because the fault lies after the header.
    enum class Listed { no, yes, yesLoadRefuses };

    struct Case
    {
        const char* what;
        // Gets the path and puts something there. A function rather than plain text, since some
        // cases need a pipe, a link or a stretched file.
        std::function<void (const juce::File&)> make;
        Listed listed;
    };

    std::function<void (const juce::File&)> bytes (std::string text)
    {
        // Captured by value, as the text passed in is gone by the time the case runs.
        return [text] (const juce::File& file) { writeBytes (file, text); };
    }
}

TEST (PresetListing, refusesWhatTheWholeFileParseRefusedUpToTheHeaderAndLeavesTheBodyToTheLoad)
{
    // Little-endian UTF-16 behind its byte-order mark: '<' becomes 3c 00. One 16-bit unit per
    // character is enough because the text is all ASCII.
    const std::string utf16 = [] {
        const auto text = juce::String (preset ({}));
        std::string out ("\xff\xfe", 2);
        for (auto c : text)
        {
            out += (char) (c & 0xff);
            out += (char) ((c >> 8) & 0xff);
        }
        return out;
    }();
    // Puts 32013 bytes before the header (20000 spaces, 3000 elements of 4 bytes, 13 for the body
    // tags), so a reader that looked only at a short start of the file would miss it. The element
    // count stays within what the whole-file parse accepts.
    const auto longBody = "<body>" + std::string (20000, ' ') + manyElements (3000) + "</body>";

    // Several faults appear twice, once before or in the header and once in the body: nested (70)
    // and 100001 elements are refused outright in the first place and left to the load in the
    // second.
    const std::vector<Case> cases {
        { "a plain preset", bytes (preset ("<body a=\"1\"/>")), Listed::yes },
        { "a root of another name", bytes (declaration + "<Other>" + header ("p") + "</Other>"), Listed::no },
        { "a root in lower case", bytes (declaration + "<tree>" + header ("p") + "</tree>"), Listed::no },
        { "no header", bytes (preset ({}, "<body/>")), Listed::no },
        { "a header only below another child", bytes (preset ({}, "<body>" + header ("p") + "</body>")), Listed::no },
        { "a header after a long body", bytes (preset ({}, longBody + header ("p"))), Listed::yes },
        { "a header after a comment and with a '>' in a value", bytes (preset ({}, "<!-- a > b -->" + header ("a>b"))), Listed::yes },
        { "a header with a closing tag", bytes (preset ({}, "<Info name=\"p\" product=\"Tindral\" version=\"1.0.0\" maker=\"Quellmark\"></Info>")), Listed::yes },
        { "a byte-order mark", bytes ("\xef\xbb\xbf" + preset ({})), Listed::yes },
        { "UTF-16", bytes (utf16), Listed::yes },
        { "a version below the minimum", bytes (preset ({}, header ("p", "0.2.1"))), Listed::no },
        { "no version", bytes (preset ({}, "<Info name=\"p\" product=\"Tindral\" maker=\"Quellmark\"/>")), Listed::no },
        { "foreign identification", bytes (preset ({}, "<Info name=\"p\" product=\"Other\" version=\"1.0.0\" maker=\"Quellmark\"/>")), Listed::no },
        { "a malformed header", bytes (preset ({}, "<Info name=\"p\" version=>")), Listed::no },
        { "an unknown entity in the header", bytes (preset ({}, "<Info name=\"&nope;\" product=\"Tindral\" version=\"1.0.0\" maker=\"Quellmark\"/>")), Listed::no },
        { "bytes that are not UTF-8 in the header", bytes (preset ({}, "<Info name=\"\xc3\x28\" product=\"Tindral\" version=\"1.0.0\" maker=\"Quellmark\"/>")), Listed::no },
        { "a document type", bytes ("<!DOCTYPE Tree>" + preset ({})), Listed::no },
        { "nesting too deep before the header", bytes (preset ({}, nested (70) + header ("p"))), Listed::no },
        { "too many elements before the header", bytes (preset ({}, manyElements (100001) + header ("p"))), Listed::no },
        { "a file cut off inside the header", bytes (declaration + "<Tree><Info name=\"p\" product=\"Tindral\""), Listed::no },
        { "a zero byte before the header ends", bytes (declaration + "<Tree><Info name=\"p\"" + std::string (1, '\0') + " version=\"1.0.0\"/></Tree>"), Listed::no },
        { "an empty file", bytes ({}), Listed::no },
        { "no XML", bytes ("\x01\x02 not a preset"), Listed::no },
        { "a file larger than the guard's limit", [] (const juce::File& file)
            {
                writeBytes (file, preset ({}));
                // Growing the file this way fills it with zero bytes to one byte past the limit.
                // The header at the start stays valid, so the listing has to refuse it for its
                // size.
                ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) ZB::SafeXml::defaultLimits.maxBytes + 1), 0);
            }, Listed::no },
        { "a named pipe", [] (const juce::File& file) { ASSERT_TRUE (PipeInPlace::make (file)); }, Listed::no },
        { "a link to a preset", [] (const juce::File& file)
            {
                const auto target = file.getSiblingFile ("target.txt");
                writeBytes (target, preset ({}));
                // The link is created at the preset's path and points to the target, whose own
                // name lacks the preset extension.
                ASSERT_TRUE (target.createSymbolicLink (file, true));
            }, Listed::yes },
        { "a body that does not close its elements", bytes (preset ("<body><a></body>")), Listed::yesLoadRefuses },
        { "a body nested too deep", bytes (preset (nested (70))), Listed::yesLoadRefuses },
        { "a body with too many elements", bytes (preset (manyElements (100001))), Listed::yesLoadRefuses },
        { "bytes that are not UTF-8 in the body", bytes (preset ("<body a=\"\xff\"/>")), Listed::yesLoadRefuses },
        { "a file cut off after the header", bytes (declaration + "<Tree value=\"7\">" + header ("p") + "<body>"), Listed::yesLoadRefuses },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Fresh roots for each case, so no pipe, link or file from the one before is in the way.
        TempRoots temp;
        const auto file = ZB::getUserPresetsFolder().getChildFile ("p.SVNPreset");
        c.make (file);
        TestPreset kind;

        bool before = false;
        // Reading goes through readReturns because opening a pipe that has no writer can block;
        // the verdict comes back through the captured flag.
        ASSERT_TRUE (PipeInPlace::readReturns (file, [&] { before = listedFromWholeFile (file, kind); }));
        // Only yes passes the whole-file parse. The check on the listing further down differs from
        // this one just for yesLoadRefuses, which must come out false here and true there.
        EXPECT_EQ (before, c.listed == Listed::yes);

        bool now = false;
        ASSERT_TRUE (PipeInPlace::readReturns (file, [&] { now = readPatternPresetDescription (file, kind) != nullptr; }));
        EXPECT_EQ (now, c.listed != Listed::no);
    }
}

TEST (PresetListing, aListedPresetWhoseBodyTheLoadRefusesChangesNothing)
{
    TempRoots temp;
    const auto kept = ZB::getUserPresetsFolder().getChildFile ("kept.SVNPreset");
    writeRawPreset (kept, "kept", "1.0.0", 5);
    const auto bad = ZB::getUserPresetsFolder().getChildFile ("p.SVNPreset");
    // Carries the value 7, so a load that applied anything before refusing would show up as 7
    // instead of the 9 set below.
    writeBytes (bad, preset (nested (70)));

    TestPreset kind;
    PresetSelection selection (kind);
    selection.rebuild ({});
    // With two presets listed, nextId equals the last id given out, so the search below runs from
    // 1 up to and including it.
    ASSERT_EQ (selection.nextId, 2);
    const auto idOf = [&] (const juce::File& file)
    {
        for (int id = 1; id <= selection.nextId; ++id)
            if (selection.findDescription (id)->file == file.getFullPathName())
                return id;
        return -1;
    };

    ASSERT_TRUE (selection.selectPreset (idOf (kept)));
    // An unsaved change on top of the loaded preset: the failed selection must keep both the value
    // and the modified flag, along with the file, name and selected id of the kept preset.
    kind.value = 9;
    kind.setModified (true);

    EXPECT_FALSE (selection.selectPreset (idOf (bad)));
    EXPECT_EQ (kind.value, 9);
    EXPECT_TRUE (kind.isModified());
    EXPECT_EQ (kind.getCurrentFile(), kept.getFullPathName());
    EXPECT_EQ (kind.getName(), "kept");
    EXPECT_EQ (selection.selectedId, idOf (kept));
}
