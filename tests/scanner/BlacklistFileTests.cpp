// The blacklist file as it may be found: lines that are not UTF-8, zero bytes, an older
// UTF-16 file, links to a regular file and to what is none, a named pipe. Each goes through
// the list's own reader and writer, and through "Reset Plugin Blacklist". (A read-only file is
// read-only even for root only in a mount namespace: that case runs with the scanner program,
// in ScannerProgramTests.)
#include "ScannerTestSupport.h"
#include "support/PipeInPlace.h"
#include <gtest/gtest.h>
#include <optional>

using namespace PluginScanner;

namespace
{
    std::string bytesOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        if (! file.loadFileAsData (data))
            return "(nothing)";
        return { static_cast<const char*> (data.getData()), data.getSize() };
    }

    bool write (const juce::File& file, const std::string& bytes)
    {
        return file.replaceWithData (bytes.data(), bytes.size());
    }

    std::string utf16 (const std::u16string& text)
    {
        std::string bytes ("\xff\xfe");
        for (auto unit : text)
        {
            bytes += (char) (unit & 0xff);
            bytes += (char) (unit >> 8);
        }
        return bytes;
    }

    bool isLinkTo (const juce::File& link, const juce::File& target)
    {
        return link.isSymbolicLink() && link.getLinkedTarget() == target;
    }
}

TEST (BlacklistFile, EachLineIsTakenOnItsOwnAndALinkIsWrittenThroughOrRefused)
{
    const auto file = CustomKnownPluginList().getBlacklistFile();
    const auto elsewhere = TestHelpers::makeTempFolder ("blacklist-elsewhere").getChildFile ("kept.txt");
    const auto maps = juce::File ("/proc/self/maps");
    const juce::String cafe (juce::CharPointer_UTF8 ("/p/Caf\xc3\xa9.vst3"));
    const std::string withZero ("/p/nul\0tail.so", 14);
    const std::string odd = "/p/Caf\xc3\xa9.vst3\n/p/\xff.so\n" + withZero + "\n/p/after.so";
    const juce::String added ("/p/new.so");

    struct Case
    {
        const char* label;
        std::function<bool()> make;
        juce::StringArray entries;               // what the list takes in
        juce::File holder;                       // where the lines are kept (the file, or what its link leads to)
        std::optional<std::string> afterAdding;  // its bytes after a scan added a line; nothing: left as it was
        std::optional<std::string> afterReset;   // its bytes after "Reset Plugin Blacklist"; nothing: gone
        std::function<bool()> stays = [] { return true; };
    };
    const Case cases[] = {
        { "UTF-8, 0xFF, a zero byte and a line after it", [&] { return write (file, odd); },
          { cafe, "/p/after.so" }, file, odd + "\n/p/new.so", std::nullopt },
        { "the same lines in UTF-16, as earlier versions wrote",
          [&] { return write (file, utf16 (std::u16string (u"/p/Caf\u00e9.vst3\r\n/p/nul\0tail.so\r\n/p/after.so", 41))); },
          { cafe, "/p/after.so" }, file, "/p/Caf\xc3\xa9.vst3\n" + withZero + "\n/p/after.so\n/p/new.so", std::nullopt },
        { "a link to a regular file",
          [&] { return write (elsewhere, odd) && elsewhere.createSymbolicLink (file, true); },
          { cafe, "/p/after.so" }, elsewhere, odd + "\n/p/new.so", std::string(),
          [&] { return isLinkTo (file, elsewhere); } },
        { "a link to /proc/self/maps", [&] { return maps.createSymbolicLink (file, true); },
          {}, file, std::nullopt, std::nullopt, [&] { return isLinkTo (file, maps); } },
        { "a named pipe", [&] { return PipeInPlace::make (file); },
          {}, file, std::nullopt, std::nullopt, [&] { return PipeInPlace::isPipe (file); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        file.deleteFile();
        ASSERT_TRUE (c.make());
        const bool refused = ! c.afterAdding.has_value();

        CustomKnownPluginList list;
        EXPECT_TRUE (PipeInPlace::readReturns (file, [&]
        {
            list.applyBlacklistFile();
            EXPECT_EQ (list.getBlacklistedFiles(), c.entries);
            EXPECT_EQ (list.takeBlacklistFileNotice().contains (file.getFullPathName()), refused);

            // As a scan records the file it is about to test.
            list.addToBlacklistFile (added);
        }));
        EXPECT_TRUE (c.stays()) << "left as it was";
        if (! refused)
        {
            EXPECT_EQ (bytesOf (c.holder), *c.afterAdding);
            auto expected = c.entries;
            expected.add (added);
            EXPECT_EQ (CustomKnownPluginList().readBlacklistFile(), expected) << "the next start reads them back";
        }

        EXPECT_TRUE (PipeInPlace::readReturns (file, [&] { list.deleteBlacklistFile(); }));
        if (refused)
            EXPECT_TRUE (c.stays()) << "the reset leaves it as it is";
        else if (c.afterReset)
            EXPECT_TRUE (c.stays() && bytesOf (c.holder) == *c.afterReset) << "the reset empties what the link leads to";
        else
            EXPECT_FALSE (file.exists()) << "the reset removes the file";
    }

    file.deleteFile();
    elsewhere.deleteFile();
}
