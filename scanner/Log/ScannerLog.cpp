/*
 * Appends timestamped lines to a text file that belongs to this process alone. logLine builds a
 * line from the object tag, the thread tag and the text under one lock, then hands it to the
 * singleton, which the first such call creates. The constructor settles the file, marks it as in
 * use, purges old ones and writes the opening banner, in that order. The system description and
 * the registration as JUCE's current logger follow later, from the message loop. InstanceTracer
 * reports its count through logLine as well.
 */
#include "ScannerLog.h"
#include "platform/AppDataFolder.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace PluginScanner
{
    namespace
    {
        const juce::String stars = juce::String::repeatedString ("*", 58);
        constexpr const char* applicationName = "Tindral - Plugin Scanner";
        constexpr const char* applicationVersion = "0.0.1";

        juce::CriticalSection& getLogLock()
        {
            static juce::CriticalSection lock;
            return lock;
        }

        // Addresses are scrambled so the log tells objects apart without printing pointers.
        int scrambleAddress (const void* address, int offset)
        {
            // Only the low 32 bits count, and the unsigned arithmetic wraps instead of
            // overflowing: address 4096 with offset 1107 gives 4096 * 48 + 1107 = 197715. Null
            // gives the bare offset.
            const auto low = (juce::uint32) (juce::pointer_sized_uint) address;
            return (int) (low * 48u + (juce::uint32) offset);
        }

        juce::String timeText (juce::Time t)
        {
            return t.toString (true, true, true, false) + " " + juce::String (t.getMilliseconds());
        }

        // One total for all tracers, whatever name they carry.
        int instanceCount = 0;
    }

    juce::File getScannerDataFolder()
    {
        return ZB::getAppDataFolder();
    }

    juce::File getScannerLogFolder()
    {
        return getScannerDataFolder().getChildFile ("Scanner Logs");
    }

    JUCE_IMPLEMENT_SINGLETON (QMLoggerSingleton)

    QMLoggerSingleton::QMLoggerSingleton()
    {
        const auto folder = getScannerLogFolder();
        const auto name = juce::String (applicationName).removeCharacters (" ")
                          + juce::Time::getCurrentTime().formatted ("%Y-%m-%d_%H-%M-%S");
        logFile = folder.getChildFile (name + ".txt");

        // The name is exact only to the second, so two processes starting within the same second
        // would otherwise share a file.
        if (logFile.exists())
            logFile = logFile.getNonexistentSibling (true);

        // create also makes missing parent folders, which the output stream in logMessage would
        // not do.
        if (! logFile.exists())
            logFile.create();

        // Other scanner processes starting meanwhile (a scan restarts its worker after every
        // failure) see that this file belongs to a live process and leave it alone.
        logFileInUse = std::make_unique<ZB::FileInUseMark> (logFile);

        // Only after this process's own file exists, so it is the newest and always kept.
        purgeOldLogs (folder, logFile, logFilesLimit);

        // Goes straight to logMessage, because logLine would ask getInstance for the object that
        // is still being constructed here.
        logMessage ("\r\n" + stars + "\r\nLog started: " + timeText (juce::Time::getCurrentTime())
                    + "\r\nLog Files limit: " + juce::String (logFilesLimit) + "\r\n" + stars + "\r\n");
        triggerAsyncUpdate();
    }

    QMLoggerSingleton::~QMLoggerSingleton()
    {
        logMessage ("\r\n" + stars + "\r\nLog ended: " + timeText (juce::Time::getCurrentTime()) + "\r\n");

        // JUCE keeps a plain pointer to its current logger, so it must not outlive this object; a
        // logger someone else has set since stays in place.
        if (juce::Logger::getCurrentLogger() == this)
            juce::Logger::setCurrentLogger (nullptr);

        cancelPendingUpdate();
        clearSingletonInstance();
    }

    void QMLoggerSingleton::purgeOldLogs (const juce::File& folder, const juce::File& ownFile, int keep)
    {
        auto files = folder.findChildFiles (juce::File::findFiles, false, "*.txt");
        std::stable_sort (files.begin(), files.end(), [&] (const juce::File& a, const juce::File& b)
        {
            // Own file first, whatever its time: another process may have written to its log later
            // than this one.
            if ((a == ownFile) != (b == ownFile))
                return a == ownFile;
            return a.getLastModificationTime() > b.getLastModificationTime();
        });

        // Index 0 is spared even for a keep of 0. With 43 files and a keep of 40, indexes 40 to 42
        // are candidates; those still in use stay, so more than 40 can remain.
        for (int i = juce::jmax (1, keep); i < files.size(); ++i)
            if (files.getReference (i) != ownFile && ! ZB::isFileInUse (files.getReference (i)))
                files.getReference (i).deleteFile();
    }

    juce::String QMLoggerSingleton::formatLine (const juce::String& message, juce::Time now)
    {
        return "[" + timeText (now) + "] " + message + "\r\n";
    }

    void QMLoggerSingleton::logMessage (const juce::String& message)
    {
        if (message.isEmpty())
            return;

        // Opened for each message and positioned at the file's end, so a line has left the process
        // when the call returns and a later crash cannot take it along. If opening fails, the line
        // is dropped.
        juce::FileOutputStream out (logFile, 256);
        if (out.openedOk())
            out.writeText (formatLine (message, juce::Time::getCurrentTime()), false, false, nullptr);
    }

    void QMLoggerSingleton::handleAsyncUpdate()
    {
        using S = juce::SystemStats;
        juce::String block;
        block << "\r\n" << stars << "\r\n"
              << applicationName << " " << applicationVersion << "\r\n"
              << "OS: " << S::getOperatingSystemName() << "\r\n"
              << "RAM (MB): " << S::getMemorySizeInMegabytes() << "\r\n"
              << "Host application: " << juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName() << "\r\n"
              << "Display Language: " << S::getDisplayLanguage() << "\r\n"
              << "User Region: " << S::getUserRegion() << "\r\n"
              << "Device Description: " << S::getDeviceDescription() << "\r\n"
              << "CPU Model: " << S::getCpuModel().trim() << "\r\n"
              << "CPU Vendor: " << S::getCpuVendor() << "\r\n"
              << "CPU Speed (MHz): " << S::getCpuSpeedInMegahertz() << "\r\n"
              << "Num CPUs: " << S::getNumCpus() << "\r\n"
              << "Num Physical CPUs: " << S::getNumPhysicalCpus() << "\r\n"
              << stars << "\r\n";
        // Logged as a single message, so the whole block carries one timestamp.
        logMessage (block);
        // From here on, text sent to juce::Logger::writeToLog lands in this file too, without the
        // tags logLine adds.
        juce::Logger::setCurrentLogger (this);
    }

    void logLine (const juce::String& text, const void* object)
    {
        // Taken before getInstance, since this kind of singleton does not guard its own creation
        // against two threads arriving at once.
        const juce::ScopedLock sl (getLogLock());
        auto* logger = QMLoggerSingleton::getInstance();
        // getInstance gives null once the singleton was deleted at shutdown, as it is declared not
        // to be created again; later lines are dropped.
        if (logger == nullptr || text.isEmpty())
            return;

        juce::String line;
        if (object != nullptr)
            line << "[OA " << scrambleAddress (object, 1107) << "] ";

        // Null on threads JUCE did not start as a juce::Thread, the message thread among them:
        // these show as "[TA 1106]" with no name.
        auto* thread = juce::Thread::getCurrentThread();
        line << "[TA " << scrambleAddress (thread, 1106) << "] ";
        if (thread != nullptr)
            line << "[" << thread->getThreadName() << "] ";

        logger->logMessage (line + text);
    }

    InstanceTracer::InstanceTracer (const juce::String& n) : name (n)
    {
        ++instanceCount;
        logLine ("New " + name + " added | Total instance count: " + juce::String (instanceCount), this);
    }

    InstanceTracer::~InstanceTracer()
    {
        --instanceCount;
        logLine (name + " deleted | Total instance count: " + juce::String (instanceCount), this);
    }

    int InstanceTracer::getCount()
    {
        return instanceCount;
    }
}
