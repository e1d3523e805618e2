#include "LayoutScreen.h"

namespace QM
{
namespace
{
    juce::Displays& desktopScreens()
    {
        // The desktop hands its list out read-only; this is the one place that sets it aside
        // for a moment, on the message thread, and puts it back unchanged.
        return const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    }
}

std::optional<juce::Displays::Display> ScopedLayoutScreen::screenFor (const juce::Component* component)
{
    if (component == nullptr)
        return std::nullopt;
    const auto* window = component->getTopLevelComponent();
    const auto area = window->getScreenBounds();
    if (const auto* known = desktopScreens().getDisplayForRect (area))
        return *known;

    // No screen known: the window's own bounds stand for one (its size at the origin when it
    // has no place on any screen yet), so that the box fits inside it.
    juce::Displays::Display standIn {};
    standIn.isMain = true;
    standIn.totalArea = area.isEmpty() ? window->getLocalBounds() : area;
    if (standIn.totalArea.isEmpty())
        standIn.totalArea = { 0, 0, 1, 1 };
    standIn.userArea = standIn.totalArea;
    standIn.topLeftPhysical = standIn.totalArea.getTopLeft();
    standIn.scale = 1.0;
    standIn.dpi = 96.0;
    return standIn;
}

ScopedLayoutScreen::ScopedLayoutScreen (const juce::Component* component)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (const auto screen = screenFor (component))
    {
        auto& screens = desktopScreens();
        saved = screens.displays;
        screens.displays = { *screen };
        replaced = true;
    }
}

ScopedLayoutScreen::~ScopedLayoutScreen()
{
    if (replaced)
        desktopScreens().displays = saved;
}
}
