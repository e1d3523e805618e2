/*
 * Checks where the program keeps its data, what a child process inherits, and which paths the file
 * readers accept. The tests work on real files in the test home and in temporary folders, with
 * pipes, links and descriptors made by system calls. The reader tests run one table of paths
 * through both readRegularFile and RegularFileInputStream, which must agree on every entry.
 */
#include "platform/AppDataFolder.h"
#include "platform/ChildProcesses.h"
#include "platform/RegularFiles.h"
#include "platform/SettingsFiles.h"
#include "support/PipeInPlace.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

TEST (AppDataFolder, liesInTheXdgConfigFolder)
{
    const auto config = TestHelpers::getTestHome().getChildFile (".config");
    EXPECT_EQ (ZB::getAppDataFolder(), config.getChildFile ("Quellmark/Tindral"));
    // An extension already in the name is replaced, so "prefs.old" becomes "prefs.txt". The next
    // check shows that a leading dot is accepted and not doubled.
    EXPECT_EQ (ZB::getAppDataFile ("prefs.old", "txt"), config.getChildFile ("Quellmark/Tindral/prefs.txt"));
    EXPECT_EQ (ZB::getAppDataFile ("capture", ".mid").getFileName(), "capture.mid");
}

TEST (SettingsFiles, everyProgramFindsTheScannerFileInTheAppDataFolder)
{
    EXPECT_EQ (ZB::getScannerSettingsFile(), ZB::getAppDataFolder().getChildFile ("Plugin Scanner.settings"));

    // The options are built from the program name alone and must lead to the very file that
    // getScannerSettingsFile names.
    juce::PropertiesFile file (ZB::makeSettingsFileOptions ("Plugin Scanner"));
    file.setValue ("pluginList", "x");
    EXPECT_TRUE (file.saveIfNeeded());
    EXPECT_TRUE (ZB::getScannerSettingsFile().existsAsFile());
}

TEST (ChildProcesses, aStartedProgramKeepsNoFileOfThisProcessOpen)
{
    // A file of ours without close-on-exec, as the framework leaves its devices and sockets.
    const int leaked = ::dup2 (::open ("/dev/null", O_RDONLY), 200);
    // dup2 puts the copy at exactly 200 and leaves close-on-exec off, so an ordinary child would
    // inherit it. The number is high enough not to be mistaken for a descriptor the child opens
    // itself.
    ASSERT_EQ (leaked, 200);

    const auto listing = TestHelpers::makeTempFolder ("children").getChildFile ("fds.txt");
    // exec replaces the shell with ls, so /proc/self/fd lists the descriptors of the started
    // program itself.
    ASSERT_TRUE (ZB::ChildProcesses::getInstance().start (
        { "/bin/sh", "-c", "exec ls -1 /proc/self/fd > '" + listing.getFullPathName() + "'" }));
    // The list is complete only once the child has ended, so the loop runs until no child is left.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([] { return ZB::ChildProcesses::getInstance().reapAndCountRunning() == 0; },
                                                   (int) (5000 * TestHelpers::sanitizerSlowdown)));
    ::close (leaked);

    // ls also holds a descriptor for the folder it reads, so the checks look for certain numbers
    // instead of comparing the whole list.
    auto open = juce::StringArray::fromLines (listing.loadFileAsString().trim());
    for (auto standard : { "0", "1", "2" })
        EXPECT_TRUE (open.contains (standard)) << standard;
    EXPECT_FALSE (open.contains ("200")) << open.joinIntoString (" ");
}

TEST (RegularFiles, onlyARegularFileIsOpenedAndNothingElseWaits)
{
    const auto folder = TestHelpers::makeTempFolder ("kinds");
    const auto regular = folder.getChildFile ("regular");
    ASSERT_TRUE (regular.replaceWithText ("abc"));
    // An ordinary open for reading waits on a named pipe until somebody opens it for writing.
    const auto pipe = folder.getChildFile ("pipe");
    ASSERT_TRUE (PipeInPlace::make (pipe));
    const auto link = folder.getChildFile ("link");
    ASSERT_EQ (::symlink ("regular", link.getFullPathName().toRawUTF8()), 0);
    const auto loop = folder.getChildFile ("loop");
    // This link points to itself, so following it never reaches a file and the system gives up
    // with an error.
    ASSERT_EQ (::symlink ("loop", loop.getFullPathName().toRawUTF8()), 0);

    // One path to try, with whether it should open.
    struct Case { const char* kind; juce::File file; bool opens; };
    const Case cases[] = {
        { "regular file", regular, true },
        { "link to a regular file", link, true },
        { "named pipe", pipe, false },
        { "device", juce::File ("/dev/zero"), false },
        { "folder", folder, false },
        { "link loop", loop, false },
        { "missing", folder.getChildFile ("missing"), false },
        { "empty path", juce::File(), false },
    };

    for (const auto& c : cases)
    {
        std::optional<juce::MemoryBlock> read;
        // The limit of 100 bytes is far above the three in the file, so only the kind of file
        // decides here.
        EXPECT_TRUE (PipeInPlace::readReturns (pipe, [&] { read = ZB::readRegularFile (c.file, 100); })) << c.kind;
        EXPECT_EQ (read.has_value(), c.opens) << c.kind;
        if (read)
            EXPECT_EQ (read->toString(), "abc") << c.kind;

        ZB::RegularFileInputStream stream (c.file);
        EXPECT_EQ (stream.openedOk(), c.opens) << c.kind;
        if (c.opens)
        {
            EXPECT_EQ (stream.getTotalLength(), 3) << c.kind;
            EXPECT_EQ (stream.readEntireStreamAsString(), "abc") << c.kind;
        }
    }

    // The descriptor reads in blocking mode and is closed on exec.
    const int fd = ZB::openRegularFile (regular);
    ASSERT_GE (fd, 0);
    // Status flags and descriptor flags are two separate sets, hence F_GETFL for the blocking mode
    // and F_GETFD for close-on-exec.
    EXPECT_EQ (::fcntl (fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE (::fcntl (fd, F_GETFD) & FD_CLOEXEC, 0);
    ::close (fd);

    // A file that is larger than the limit is refused whole.
    EXPECT_FALSE (ZB::readRegularFile (regular, 2).has_value());
}
