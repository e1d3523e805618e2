#include "platform/SafeXml.h"
#include <juce_data_structures/juce_data_structures.h>
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <cstring>
#include <sys/stat.h>

namespace
{
    juce::String nested (int levels, const juce::String& open, const juce::String& close)
    {
        juce::MemoryOutputStream text;
        for (int i = 0; i < levels; ++i)
            text << open;
        for (int i = 0; i < levels; ++i)
            text << close;
        return text.toString();
    }

    juce::String repeated (int count, const juce::String& element)
    {
        juce::MemoryOutputStream text;
        text << "<list>";
        for (int i = 0; i < count; ++i)
            text << element;
        text << "</list>";
        return text.toString();
    }
}

// Every way a text can make the framework's parser nest deeper than the scan sees is refused:
// the scan and the parser must agree on where each element starts and ends.
TEST (SafeXml, theScanAcceptsThePlainFormAndRefusesWhatItCannotMeasure)
{
    const auto limits = ZB::SafeXml::defaultLimits;
    struct Case
    {
        const char* name;
        juce::String text;
        bool accepted;
    };

    const Case cases[] = {
        { "the framework's own writing",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tree a=\"1 &amp; &lt;2&gt; &quot;x&quot; &#10; &#x41;\" b='c'>"
          "<!-- note --><Info name=\"\xc3\xa9t\xc3\xa9\"/>text &apos;<![CDATA[<not><a><tag>]]><x y = \"z\" ></x></Tree>",
          true },
        { "64 levels", nested (64, "<a>", "</a>"), true },
        { "65 levels", nested (65, "<a>", "</a>"), false },
        { "self-closing siblings stay flat", repeated (1000, "<v value=\"1\"/>"), true },
        { "too many elements", repeated (limits.maxElements, "<v/>"), false },
        { "a fake self-close inside a value", nested (100, "<a x=\"/>\">", "</a>"), false },
        { "a fake close inside a value", nested (100, "<a x=\"&lt;/a&gt;\">", ""), false },
        { "a raw '<' inside a value", "<a x=\"<b>\"/>", false },
        { "a comment opened inside a value", "<a><b x=\"<!--\"><c></c></b> --></a>", false },
        { "a stray quote in a tag", "<a \" ><b/></a>", false },
        { "an attribute without a value", "<a x><b/></a>", false },
        { "a document type", "<!DOCTYPE a [<!ENTITY e \"<b>\">]><a>&e;</a>", false },
        { "an unknown entity", "<a>&e;</a>", false },
        { "a numeric entity that never ends", "<a>&#12x\"</a>", false },
        { "a tag without a name", "<a>< ></a>", false },
        { "an unclosed comment", "<a><!-- <b><b>", true },
        { "a processing instruction after the root", "<a/><?x y?>", true },
        { "a processing instruction inside an element", "<a><?x c ?>d</a>", false },
        { "a value with a few entities", "<a x=\"" + nested (1000, "&lt;b&gt;&#10;", "") + "\"/>", true },
        { "a long value full of entities", "<a x=\"" + nested (100000, "&lt;b&gt;", "") + "\"/>", false },
        { "a processing instruction opened inside an element", "<a><b><?x <c/> ?>d=\"1\"/></b></a>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ZB::SafeXml::isAcceptable (c.text, limits), c.accepted) << c.name;

    const juce::String small ("<a><b/></a>");
    EXPECT_FALSE (ZB::SafeXml::isAcceptable (small, { (juce::int64) small.getNumBytesAsUTF8() - 1, 64, 100 }));
    EXPECT_TRUE (ZB::SafeXml::isAcceptable (small, { (juce::int64) small.getNumBytesAsUTF8(), 64, 100 }));
}

// The framework's parser takes any close tag as the end of the element that is open and reads
// on: a damaged text was read as far as it went and the rest of it silently dropped.
TEST (SafeXml, aCloseTagMustCloseItsOwnElementAndHoldNothingElse)
{
    struct Case { const char* name; std::string text; bool accepted; };
    const Case cases[] = {
        { "close tags that match", "<r><v a=\"1\"><x/></v><y></y ></r>", true },
        { "a close tag of another name", "<r><v><x/></w><y/></r>", false },
        { "a close tag holding control bytes and junk", std::string ("<r><v a=\"1\"><x/></vQ\x10\x04 junk/><y/></r>", 37), false },
        { "a close tag with a longer name", "<r><v></vv></r>", false },
        { "a close tag with a shorter name", "<r><vv></v></r>", false },
        { "a close tag with an attribute", "<r><v></v a=\"1\"></r>", false },
        { "a close tag without an element open", "<r/></r>", false },
        { "a close tag without a name", "<r><v></></r>", false },
        { "the root closed by another name", "<PROPERTIES><VALUE name=\"x\" val=\"1\"/></PROPERTIE>", false },
        { "an element closed twice", "<r><v></v></v></r>", false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (ZB::SafeXml::isAcceptable (c.text.data(), c.text.size()), c.accepted) << c.name;
        EXPECT_EQ (ZB::SafeXml::parse (juce::String::fromUTF8 (c.text.data(), (int) c.text.size())) != nullptr, c.accepted) << c.name;
    }
}

// The parser trusts every UTF-8 lead byte: one that claims more bytes than follow made it read
// past the end of the text (a state found by the fuzzer ended "</TindralS\xff\xff...tate>").
TEST (SafeXml, textsThatAreNotUtf8AreRefusedBeforeTheParserReadsThem)
{
    struct Case { const char* name; std::string bytes; bool accepted; };
    const Case cases[] = {
        { "two-, three- and four-byte characters", "<a x=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9\">\xc3\xa9</a>", true },
        { "bytes that lead nowhere in a closing tag", "<a></a\xff\xff\xff\xff\xff\xff\xff\x86>", false },
        { "a lead byte at the very end", "<a>b</a>\xe2", false },
        { "a character cut short", "<a>\xe2\x82</a>", false },
        { "a stray continuation byte", "<a>\x80</a>", false },
        { "an over-long slash", "<a>\xc0\xaf</a>", false },
        { "a surrogate", "<a>\xed\xa0\x80</a>", false },
        { "past U+10FFFF", "<a>\xf4\x90\x80\x80</a>", false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (ZB::SafeXml::isAcceptable (c.bytes.data(), c.bytes.size()), c.accepted) << c.name;

        juce::MemoryOutputStream block;
        block.write ("VC2!", 4);
        block.writeInt ((int) c.bytes.size() + 1);
        block.write (c.bytes.data(), c.bytes.size());
        block.writeByte (0);
        EXPECT_EQ (ZB::SafeXml::parseBinaryBlock (block.getData(), block.getDataSize()) != nullptr, c.accepted) << c.name;

        // Made into a text first, as a settings file is read (the framework mends some bad
        // bytes on the way): whatever the text still holds is scanned to its last byte.
        const auto text = juce::String::createStringFromData (c.bytes.data(), (int) c.bytes.size());
        const auto* raw = text.toRawUTF8();
        EXPECT_TRUE (! ZB::SafeXml::isAcceptable (text) || juce::CharPointer_UTF8::isValidString (raw, (int) std::strlen (raw))) << c.name;
    }
}

TEST (SafeXml, parseRefusesDeepAndCutOffTextsAndReadsWholeOnes)
{
    // 50,000 levels crash the framework's parser; the guard refuses them before it runs.
    EXPECT_EQ (ZB::SafeXml::parse (nested (50000, "<a>", "</a>")), nullptr);
    EXPECT_EQ (ZB::SafeXml::parse ("<a><b/><c>"), nullptr);
    EXPECT_EQ (ZB::SafeXml::parse ("<a><b/></a"), nullptr);
    EXPECT_EQ (ZB::SafeXml::parse ("not xml"), nullptr);
    EXPECT_EQ (ZB::SafeXml::parse (""), nullptr);

    auto xml = ZB::SafeXml::parse ("<a x=\"1\"><b/></a>\n");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("x"), 1);
    EXPECT_NE (xml->getChildByName ("b"), nullptr);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    EXPECT_NE (ZB::SafeXml::parseBinaryBlock (block.getData(), block.getSize()), nullptr);

    const auto deep = nested (50000, "<a>", "</a>");
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) deep.getNumBytesAsUTF8());
    out << deep;
    out.writeByte (0);
    EXPECT_EQ (ZB::SafeXml::parseBinaryBlock (out.getData(), out.getDataSize()), nullptr);
}

TEST (SafeXml, filesAreMeasuredBeforeTheyAreRead)
{
    const auto folder = TestHelpers::makeTempFolder ("safexml");
    const auto file = folder.getChildFile ("list.xml");
    ASSERT_TRUE (file.replaceWithText ("<list><v/><v/></list>"));

    EXPECT_NE (ZB::SafeXml::parseFile (file), nullptr);
    EXPECT_EQ (ZB::SafeXml::parseFile (file, { 10, 64, 100 }), nullptr);
    EXPECT_EQ (ZB::SafeXml::parseFile (folder.getChildFile ("missing.xml")), nullptr);
    EXPECT_FALSE (ZB::SafeXml::readTextFile (file, 10).has_value());
    EXPECT_EQ (ZB::SafeXml::readTextFile (file, 100).value_or ("?"), "<list><v/><v/></list>");

    // The framework's properties reader: missing or XML it may open; its binary forms never.
    EXPECT_TRUE (ZB::SafeXml::isAcceptableSettingsFile (folder.getChildFile ("none.settings")));
    EXPECT_FALSE (ZB::SafeXml::isAcceptableSettingsFile (file)) << "another root: the reader would find nothing and overwrite it";
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=\"x\" val=\"1\"/></PROPERTIES>"));
    EXPECT_TRUE (ZB::SafeXml::isAcceptableSettingsFile (file));
    ASSERT_TRUE (file.replaceWithText ("PROP\x01\x02\x03"));
    EXPECT_FALSE (ZB::SafeXml::isAcceptableSettingsFile (file));
    ASSERT_TRUE (file.replaceWithText (nested (1000, "<a>", "</a>")));
    EXPECT_FALSE (ZB::SafeXml::isAcceptableSettingsFile (file));
}

// A file is measured and parsed from the same bytes, whatever mark it starts with; the scan
// and the parser both stop at a zero byte.
TEST (SafeXml, filesAreReadWhateverTheirByteOrderMark)
{
    const auto folder = TestHelpers::makeTempFolder ("safexml-marks");
    const auto file = folder.getChildFile ("marked.xml");
    const auto utf16 = [] (const char* ascii, bool littleEndian)
    {
        std::string bytes = littleEndian ? "\xff\xfe" : "\xfe\xff";
        for (const auto* c = ascii; *c != 0; ++c)
            bytes += littleEndian ? std::string { *c, '\0' } : std::string { '\0', *c };
        return bytes;
    };

    struct Case { const char* name; std::string bytes; bool read; };
    const Case cases[] = {
        { "no mark", "<a x=\"\xc3\xa9\"><b/></a>", true },
        { "a UTF-8 mark", "\xef\xbb\xbf<a x=\"\xc3\xa9\"><b/></a>", true },
        { "a UTF-8 mark and nothing else", "\xef\xbb\xbf", false },
        { "a UTF-8 mark before a text the guard refuses", "\xef\xbb\xbf<a><b x=\"<\"/></a>", false },
        { "a UTF-8 mark before bytes that are not UTF-8", "\xef\xbb\xbf<a><b/></a\xff>", false },
        { "UTF-16, little-endian", utf16 ("<a x=\"1\"><b/></a>", true), true },
        { "UTF-16, big-endian", utf16 ("<a x=\"1\"><b/></a>", false), true },
        { "a zero byte after the root", std::string ("<a x=\"1\"><b/></a>\0<<c", 21), true },
        { "a zero byte inside the root", std::string ("<a x=\"1\"><b/>\0</a>", 18), false },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size())) << c.name;
        const auto xml = ZB::SafeXml::parseFile (file);
        ASSERT_EQ (xml != nullptr, c.read) << c.name;
        if (xml != nullptr)
        {
            EXPECT_EQ (xml->getTagName(), "a") << c.name;
            EXPECT_NE (xml->getChildByName ("b"), nullptr) << c.name;
        }
    }
}

// The framework's properties reader writes an XML value back as one line of text, and that
// writer crashed (it wrote a missing line break) on text beside an element with long
// attributes, as in a scanner settings file the fuzzer changed by one character.
TEST (SafeXml, aSettingsFileWithTextBesideAnElementIsRefused)
{
    const auto file = TestHelpers::makeTempFolder ("safexml").getChildFile ("Plugin Scanner.settings");
    const auto settings = [] (const juce::String& list)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"pluginList\">\n    <KNOWNPLUGINS>\n      "
               + list + "<PLUGIN name=\"Seed Synth\" descriptiveName=\"A seed\" format=\"VST3\" category=\"Instrument|Synth\" "
                        "manufacturer=\"Seeds\" version=\"1.2.3\" file=\"/usr/lib/vst3/Seed Synth.vst3\"/>\n"
                        "    </KNOWNPLUGINS>\n  </VALUE>\n</PROPERTIES>\n";
    };

    ASSERT_TRUE (file.replaceWithText (settings ("")));
    EXPECT_TRUE (ZB::SafeXml::isAcceptableSettingsFile (file));
    EXPECT_TRUE (juce::PropertiesFile (file, {}).getValue ("pluginList").contains ("Seed Synth"));

    ASSERT_TRUE (file.replaceWithText (settings ("*")));
    EXPECT_FALSE (ZB::SafeXml::isAcceptableSettingsFile (file));

    // The framework's reader would take a root closed under another name, and crash the same way.
    ASSERT_TRUE (file.replaceWithText (settings ("*").replace ("<PROPERTIES>", "<PROPERTIEs>")));
    EXPECT_FALSE (ZB::SafeXml::isAcceptableSettingsFile (file));
}

// The framework's properties reader parses a file's bytes as they are stored (UTF-8 unless
// marked UTF-16) and walks past the end of bytes that are not UTF-8, while a text made from
// such bytes is read in another code page and is well-formed. The bytes are what is measured.
TEST (SafeXml, aSettingsFileIsMeasuredByTheBytesTheFrameworksReaderParses)
{
    const auto file = TestHelpers::makeTempFolder ("safexml").getChildFile ("Plugin Scanner.settings");
    const auto settings = [] (const char* value)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"name\" val=\""
               + std::string (value) + "\"/>\n</PROPERTIES>\n";
    };
    const auto write = [&file] (const void* data, size_t size) { return file.replaceWithData (data, size); };

    const struct
    {
        const char* value;
        bool accepted;
    } cases[] = {
        { "caf\xc3\xa9", true },   // UTF-8
        { "caf\xe9", false },       // another code page
        { "caf\xe2", false },       // a lead byte with nothing after it
        { "caf\xe2\x82", false },  // a sequence cut short
        { "\xff\xfe", false },     // bytes that never start a character
    };
    for (const auto& c : cases)
    {
        const auto text = settings (c.value);
        ASSERT_TRUE (write (text.data(), text.size()));
        EXPECT_EQ (ZB::SafeXml::isAcceptableSettingsFile (file), c.accepted) << juce::String::toHexString (c.value, (int) std::strlen (c.value));
    }

    // A text marked as UTF-16 is read as such by both.
    const auto wide = juce::String::fromUTF8 (settings ("caf\xc3\xa9").c_str());
    juce::MemoryOutputStream utf16;
    utf16.writeText (wide, true, true, nullptr);
    ASSERT_TRUE (write (utf16.getData(), utf16.getDataSize()));
    EXPECT_TRUE (ZB::SafeXml::isAcceptableSettingsFile (file));
    EXPECT_EQ (juce::PropertiesFile (file, {}).getValue ("name"), juce::String::fromUTF8 ("caf\xc3\xa9"));
}

TEST (SafeXml, onlyRegularFilesAreReadNeverPipesOrDevices)
{
    const auto folder = TestHelpers::makeTempFolder ("safexml-special");
    const auto pipe = folder.getChildFile ("pipe.xml");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto device = folder.getChildFile ("zero.xml");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (device, true));

    for (const auto& file : { pipe, device, juce::File ("/dev/zero"), folder })
    {
        // Each returns at once: a pipe is never opened, a device never read.
        EXPECT_FALSE (ZB::SafeXml::readTextFile (file, ZB::SafeXml::maxTextFileBytes).has_value()) << file.getFullPathName();
        EXPECT_EQ (ZB::SafeXml::parseFile (file), nullptr) << file.getFullPathName();
        EXPECT_EQ (ZB::SafeXml::parseFileUpToChild (file, "v"), nullptr) << file.getFullPathName();
        EXPECT_FALSE (ZB::SafeXml::readChildAttributes (file, "v").has_value()) << file.getFullPathName();
        EXPECT_FALSE (ZB::SafeXml::isAcceptableSettingsFile (file)) << file.getFullPathName();
    }
}

// A header read: the root with its children up to the first of the name, found however far
// into the file it lies, and nothing after it read into the element.
TEST (SafeXml, aFileReadUpToAChildHoldsTheRootsChildrenUpToItsEnd)
{
    const auto folder = TestHelpers::makeTempFolder ("safexml-child");
    const auto file = folder.getChildFile ("doc.xml");

    for (const int before : { 0, 3000, 40000 })
    {
        SCOPED_TRACE (before);
        ASSERT_TRUE (file.replaceWithText ("<doc a=\"1\"><pad>" + juce::String::repeatedString ("x", before)
                                           + "<h><h/></h></pad><h n=\"2\"><in/></h><after/><h n=\"3\"/></doc>"));
        const auto xml = ZB::SafeXml::parseFileUpToChild (file, "h");
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("a"), "1");
        EXPECT_EQ (xml->getNumChildElements(), 2) << "pad and the first h of the root";
        ASSERT_NE (xml->getChildByName ("h"), nullptr);
        EXPECT_EQ (xml->getChildByName ("h")->getStringAttribute ("n"), "2");
        EXPECT_NE (xml->getChildByName ("h")->getChildByName ("in"), nullptr);
        EXPECT_EQ (xml->getChildByName ("after"), nullptr);
    }

    // Without such a child the whole document comes back, judged whole.
    ASSERT_TRUE (file.replaceWithText ("<doc><other/></doc>"));
    ASSERT_NE (ZB::SafeXml::parseFileUpToChild (file, "h"), nullptr);
    EXPECT_NE (ZB::SafeXml::parseFileUpToChild (file, "h")->getChildByName ("other"), nullptr);
    ASSERT_TRUE (file.replaceWithText ("<doc><other></doc>"));
    EXPECT_EQ (ZB::SafeXml::parseFileUpToChild (file, "h"), nullptr);

    // The limits hold for the part read; the size for the whole file, before any read.
    ASSERT_TRUE (file.replaceWithText ("<doc><h/>" + nested (100, "<a>", "</a>") + "</doc>"));
    EXPECT_NE (ZB::SafeXml::parseFileUpToChild (file, "h"), nullptr);
    EXPECT_EQ (ZB::SafeXml::parseFileUpToChild (file, "h", { 20, 64, 100 }), nullptr);
    ASSERT_TRUE (file.replaceWithText ("<doc>" + nested (100, "<a>", "</a>") + "<h/></doc>"));
    EXPECT_EQ (ZB::SafeXml::parseFileUpToChild (file, "h"), nullptr);
}

// A listing reads each header's attributes: straight from the guarded bytes when the header
// keeps to the plain form, parsed otherwise. Either way they are what the parse up to the
// child gives (the same root, the same attributes in order), and a file it refuses, this
// refuses; also when the child ends after the first part read.
TEST (SafeXml, childAttributesAreWhatTheParseUpToTheChildGives)
{
    const auto folder = TestHelpers::makeTempFolder ("safexml-attributes");
    const auto file = folder.getChildFile ("doc.xml");
    const std::string rest = "<body><a x=\"1\"/></body></Tree>";

    const char* headers[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Tree a=\"1\" b=\"2\">\n  <Info name=\"Song\" category=\"Bass\"/>",
        "<Tree><Info name='single \"quoted\"' other=\"it's\"/>",
        "<Tree a=\"&amp;\"><Info name=\"&amp; &QUOT; &lt;x&gt; &Apos;\"/>",
        "<Tree><Info name=\"&#65;&#x42;\"/>",
        "<Tree a=\"&#66;\"><Info name=\"x\"/>",
        "<!-- before --><Tree><Info name=\"c\"/>",
        "<Tree><!-- before --><Info name=\"c\"/>",
        "<?xml-stylesheet href=\"s\"?><Tree><Info name=\"x\"/>",
        "<?other?><Tree><Info name=\"x\"/>",
        "<Tree><Other/><Info name=\"second child\"/>",
        "<Tree><Info name=\"with content\"><x/></Info>",
        "<Tree><Info name=\"a\" name=\"b\"/>",
        "<Tree><Info base64:name=\"U29uZw==\"/>",
        "<Tree\tb = \"2\"\r\n><Info\nname\n=\n\"spaced\"\n/>",
        "<Tree><Info name=\"a\"b=\"c\"/>",
        "<Tree><Info name=\"Gr\xc3\xbc\xc3\x9f\x65\" \xc3\xa4=\"v\"/>",
        "\xef\xbb\xbf<Tree><Info name=\"marked\"/>",
        "  \n<Tree><Info/>",
        "text<Tree><Info name=\"t\"/>",
        "<Tree><Info name=\"a&b\"/>",
        "<Tree><Info name=\"\xff\"/>",
        "<Tree><Info name=\"x\" <",
        "<Tree><Infos name=\"x\"/>",
        "<Tree/>",
    };

    for (const auto* header : headers)
    {
        // White space or a comment before the root moves the header further into the file.
        for (const auto& before : { std::string(), std::string (600, ' '), std::string (3000, '\n'),
                                    "<!--" + std::string (6000, 'x') + "-->" })
        {
            SCOPED_TRACE (juce::String (header) + " after " + juce::String (before.size()));
            const auto text = before + header + rest;
            ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));

            const auto xml = ZB::SafeXml::parseFileUpToChild (file, "Info");
            const auto* child = xml != nullptr ? xml->getChildByName ("Info") : nullptr;
            const auto read = ZB::SafeXml::readChildAttributes (file, "Info");
            ASSERT_EQ (read.has_value(), child != nullptr);
            if (child == nullptr)
                continue;

            EXPECT_EQ (read->rootTag, xml->getTagName());
            ASSERT_EQ ((int) read->attributes.size(), child->getNumAttributes());
            for (int i = 0; i < child->getNumAttributes(); ++i)
            {
                EXPECT_EQ (read->attributes[(size_t) i].first, child->getAttributeName (i));
                EXPECT_EQ (read->attributes[(size_t) i].second, child->getAttributeValue (i));
            }
        }
    }

    // The limits hold as for the parse: the size for the whole file, the depth for the part.
    ASSERT_TRUE (file.replaceWithText ("<Tree><Info name=\"x\"/>" + nested (100, "<a>", "</a>") + "</Tree>"));
    EXPECT_TRUE (ZB::SafeXml::readChildAttributes (file, "Info").has_value());
    EXPECT_FALSE (ZB::SafeXml::readChildAttributes (file, "Info", { 20, 64, 100 }).has_value());
    ASSERT_TRUE (file.replaceWithText ("<Tree>" + nested (100, "<a>", "</a>") + "<Info/></Tree>"));
    EXPECT_FALSE (ZB::SafeXml::readChildAttributes (file, "Info").has_value());
}
