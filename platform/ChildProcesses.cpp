#include "ChildProcesses.h"

namespace ZB
{
    namespace
    {
        ChildProcesses* instance = nullptr;
    }

    ChildProcesses& ChildProcesses::getInstance()
    {
        JUCE_ASSERT_MESSAGE_THREAD
        if (instance == nullptr)
            instance = new ChildProcesses();
        return *instance;
    }

    ChildProcesses::~ChildProcesses()
    {
        stopTimer();
        reapAndCountRunning();
        if (instance == this)
            instance = nullptr;
    }

    bool ChildProcesses::start (const juce::StringArray& arguments)
    {
        auto child = std::make_unique<juce::ChildProcess>();
        if (! child->start (arguments, 0))
            return false;

        children.push_back (std::move (child));
        if (! isTimerRunning())
            startTimer (reapIntervalMs);
        return true;
    }

    int ChildProcesses::reapAndCountRunning()
    {
        // isRunning asks the system about that one child without waiting; once it reports
        // the end, the child has been collected.
        children.erase (std::remove_if (children.begin(), children.end(),
                                        [] (const std::unique_ptr<juce::ChildProcess>& child) { return ! child->isRunning(); }),
                        children.end());
        return (int) children.size();
    }

    void ChildProcesses::killAll()
    {
        for (auto& child : children)
            child->kill();

        for (int tries = 0; tries < 500 && reapAndCountRunning() > 0; ++tries)
            juce::Thread::sleep (10);
    }

    void ChildProcesses::timerCallback()
    {
        if (reapAndCountRunning() == 0)
            stopTimer();
    }
}
