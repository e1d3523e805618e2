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

        children.push_back ({ std::move (child), arguments[0] });
        if (! isTimerRunning())
            startTimer (reapIntervalMs);
        return true;
    }

    int ChildProcesses::reapAndCountRunning()
    {
        // isRunning asks the system about that one child without waiting; once it reports
        // the end, the child has been collected.
        children.erase (std::remove_if (children.begin(), children.end(),
                                        [] (const Child& child) { return ! child.process->isRunning(); }),
                        children.end());
        return (int) children.size();
    }

    bool ChildProcesses::isRunning (const juce::String& program)
    {
        reapAndCountRunning();
        return std::any_of (children.begin(), children.end(), [&] (const Child& child) { return child.program == program; });
    }

    void ChildProcesses::killAll()
    {
        for (auto& child : children)
            child.process->kill();

        for (int tries = 0; tries < 500 && reapAndCountRunning() > 0; ++tries)
            juce::Thread::sleep (10);
    }

    void ChildProcesses::timerCallback()
    {
        if (reapAndCountRunning() == 0)
            stopTimer();
    }
}
