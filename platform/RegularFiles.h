#pragma once
#include <juce_core/juce_core.h>
#include <optional>

// Every file the programs read from a path that came from outside (a saved state, a preset
// folder, a settings folder) is opened here. A path may name a pipe, whose open waits for a
// writer that never comes, or a device that never ends: only a regular file is read. The
// check is made on what was opened, so nothing can be swapped in between.
namespace ZB
{
    /** A read-only descriptor of the file when it is a regular file (a symbolic link to one
        counts; a file of the kernel's own views, such as /proc or /sys, does not), in blocking mode and closed on exec; -1 for anything else, and when it
        cannot be opened. Never waits: a pipe is opened without waiting for a writer, seen
        for what it is and closed again. The caller closes the descriptor. */
    int openRegularFile (const juce::File& file);

    /** As openRegularFile, for an entry of a folder held open (a plain name): a link there is
        followed only when followLink is set, else what is found is refused. */
    int openRegularFileIn (int folderDescriptor, const juce::String& name, bool followLink);

    /** True when the file is a regular file as openRegularFile takes it (looked at, not opened). */
    bool isRegularFile (const juce::File& file);

    /** The framework's input stream over a file opened as openRegularFile opens it: reads
        nothing (openedOk false) from anything but a regular file. */
    class RegularFileInputStream final : public juce::InputStream
    {
    public:
        explicit RegularFileInputStream (const juce::File& file);
        /** Over a descriptor that openRegularFile or openRegularFileIn gave (-1 reads nothing);
            the stream closes it. */
        explicit RegularFileInputStream (int openedDescriptor);
        ~RegularFileInputStream() override;

        bool openedOk() const noexcept { return descriptor >= 0; }
        /** The size of the file as it was opened (-1 when it was not). */
        juce::int64 getLengthWhenOpened() const noexcept { return lengthWhenOpened; }
        /** Its last modification as it was opened, in milliseconds since 1970 to the whole
            second, as the framework's file times give it (0 when it was not opened). */
        juce::int64 getModificationTimeWhenOpened() const noexcept { return modificationTimeWhenOpened; }
        /** True once a read failed (rather than reaching the end). */
        bool hasReadError() const noexcept { return readError; }

        /** The size of the file opened, as it is now (it may grow while it is read). */
        juce::int64 getTotalLength() override;
        bool isExhausted() override;
        int read (void* destBuffer, int maxBytesToRead) override;
        juce::int64 getPosition() override { return position; }
        bool setPosition (juce::int64 newPosition) override;

    private:
        int descriptor = -1;
        juce::int64 lengthWhenOpened = -1, modificationTimeWhenOpened = 0;
        juce::int64 position = 0;
        bool readError = false;

        JUCE_DECLARE_NON_COPYABLE (RegularFileInputStream)
    };

    /** The framework's input source (for audio thumbnails) over a regular file: it gives no
        stream for anything else. */
    class RegularFileInputSource final : public juce::InputSource
    {
    public:
        explicit RegularFileInputSource (const juce::File& f) : file (f) {}

        juce::InputStream* createInputStream() override;
        juce::InputStream* createInputStreamFor (const juce::String& relatedItemPath) override;
        juce::int64 hashCode() const override { return file.hashCode64(); }

    private:
        juce::File file;
    };

    /** The whole content of a regular file of at most maxBytes bytes; nothing when the file
        is missing, is not a regular file, is larger (also when it grows beyond the limit
        while it is read) or cannot be read. */
    std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maxBytes);

    /** The first bytes of a regular file, at most maxBytes of them, and whether they are all
        it holds; nothing when it is missing, is not a regular file or cannot be read. */
    struct FileStart
    {
        juce::MemoryBlock bytes;
        bool whole = false;
        /** The file's size and last modification (as the stream gives them) as it was opened. */
        juce::int64 sizeWhenOpened = 0, modificationTime = 0;
    };
    std::optional<FileStart> readRegularFileStart (const juce::File& file, juce::int64 maxBytes);
}
