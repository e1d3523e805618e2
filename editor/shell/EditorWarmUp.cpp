#include "editor/shell/EditorWarmUp.h"
#include "base/ui/FontManager.h"
#include "platform/XEventQueueWatch.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>

namespace EditorWarmUp
{
namespace
{
/** Stands while the framework lives. The framework deletes it with everything else it made
    when its last user goes (a host that makes a plug-in to read its description, deletes
    it and makes it again), together with the fonts and the font list the warm-up made: the
    next plug-in then warms up again. */
class Mark : public juce::DeletedAtShutdown
{
public:
    ~Mark() override
    {
        auto* self = this;
        current.compare_exchange_strong (self, nullptr);
    }

    static inline std::atomic<Mark*> current { nullptr };
};
}

void schedule()
{
    auto* mark = new Mark();
    Mark* none = nullptr;
    if (! Mark::current.compare_exchange_strong (none, mark))
    {
        delete mark;
        return;
    }

    // The framework's desktop is made on first use; on Linux making it asks a child process
    // (gsettings) for the desktop theme and waits for its answer. Its X connection is open
    // then, and the watch of that connection's event queue starts.
    juce::MessageManager::callAsync ([]
    {
        juce::ignoreUnused (juce::Desktop::getInstance().getDefaultLookAndFeel());
        ZB::XEventQueueWatch::start();
    });

    // One message per font, so that no single message holds the message thread for long.
    for (const auto* name : { "NimbusSanL-Regu.ttf", "NimbusSanL-Bold.ttf", "Roboto-Regular.ttf" })
        juce::MessageManager::callAsync ([name]
        {
            // Making the first font also has the framework read its list of system fonts. Each
            // glyph's outline and kerning is read from the font file on its first use; the
            // printable ASCII characters are read now, so the first frame finds its text ready.
            juce::String printable;
            for (juce::juce_wchar c = 32; c < 127; ++c)
                printable += c;
            juce::ignoreUnused (getNamedFont (name, 15.0f).getStringWidthFloat (printable));
        });
}
}
