#pragma once
#include "MainHostWindow.h"

namespace PluginScanner
{
    /** The log export on a thread of its own, so that the window goes on drawing and answering
        while the files are packed, with a progress window (modal, without a cancel button)
        over the main window. Closing the program stops it; nothing is then written. */
    class MainHostWindow::ExportJob final : public juce::ThreadWithProgressWindow
    {
    public:
        ExportJob (MainHostWindow& w, const juce::File& sourceFolder, const juce::File& targetFolder)
            : juce::ThreadWithProgressWindow ("Exporting log files", true, false, 10000, {}, &w),
              window (w), source (sourceFolder), folder (targetFolder)
        {
        }

        void run() override
        {
            result = writeLogReport (source, folder, [this] (double done)
            {
                setProgress (done);
                return ! threadShouldExit();
            });
        }

        // On the message thread, once the thread has ended; the window deletes the job here.
        void threadComplete (bool) override { window.exportFinished (result); }

    private:
        MainHostWindow& window;
        const juce::File source, folder;
        ExportResult result;
    };
}
