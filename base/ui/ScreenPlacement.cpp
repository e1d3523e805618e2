/*
 * Moves desktop windows back inside the usable area of their screen. keepOnScreen attaches a
 * listener that places the window at once and again on each move, resize or visibility change,
 * with keptInside working out the position. The size is left as it is.
 */
#include "ScreenPlacement.h"

namespace QM::ScreenPlacement
{
juce::Rectangle<int> keptInside (juce::Rectangle<int> bounds, juce::BorderSize<int> frame, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return bounds;
    const auto outer = frame.addedTo (bounds);
    // The far edge is limited first and the near edge last, so the near edge wins when the window
    // is too large. With a 30-pixel title bar, a 300-high window at y 900 on a 1080-high area has
    // its outer top at 870; that becomes 750, and the window moves up 120 to 780.
    const int x = juce::jmax (area.getX(), juce::jmin (outer.getX(), area.getRight() - outer.getWidth()));
    const int y = juce::jmax (area.getY(), juce::jmin (outer.getY(), area.getBottom() - outer.getHeight()));
    return bounds.translated (x - outer.getX(), y - outer.getY());
}

namespace
{
    /** Watches one window; it goes with the window. */
    class Keeper : private juce::ComponentListener
    {
    public:
        explicit Keeper (juce::Component& w) : window (w)
        {
            window.addComponentListener (this);
            place();
        }

    private:
        void componentMovedOrResized (juce::Component&, bool, bool) override { place(); }
        void componentVisibilityChanged (juce::Component&) override { place(); }
        void componentBeingDeleted (juce::Component&) override
        {
            window.removeComponentListener (this);
            // The keeper is created with new and nobody else holds it, so it frees itself here; no
            // member may be used afterwards.
            delete this;
        }

        void place()
        {
            auto* peer = window.getPeer();
            // A child component also reports its parent's peer, hence the separate desktop test.
            if (placing || peer == nullptr || ! window.isOnDesktop())
                return;

            const auto bounds = window.getBounds();
            const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds);
            if (display == nullptr)
                return;

            const auto wanted = keptInside (bounds, peer->getFrameSize(), display->userArea);
            if (wanted == bounds)
                return;
            // setBounds calls back into componentMovedOrResized; the flag makes that nested call
            // return early.
            const juce::ScopedValueSetter<bool> guard (placing, true);
            window.setBounds (wanted);
        }

        juce::Component& window;
        bool placing = false;
    };
}

void keepOnScreen (juce::Component& window)
{
    new Keeper (window);
}
}
