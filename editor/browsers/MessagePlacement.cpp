/*
 * Places a message box by transform instead of laying it out again. A listener allocated per box
 * remembers the editor's width at opening and sets a new transform from placeIn() whenever the
 * editor is resized.
 */
#include "editor/browsers/MessagePlacement.h"

namespace
{
    /** Listens to the editor (its size) and to the box (its end); deletes itself with either. */
    class Follower : private juce::ComponentListener
    {
    public:
        Follower (juce::Component& boxToPlace, juce::Component& editorToFollow)
            : box (boxToPlace), editor (editorToFollow), layoutWidth (juce::jmax (1, editorToFollow.getWidth()))
        {
            box.addComponentListener (this);
            editor.addComponentListener (this);
            place();
        }

    private:
        void place()
        {
            // A transform applies on top of the component's position, so the box has to sit at 0,
            // 0 for the translation to be exact.
            box.setTopLeftPosition (0, 0);
            box.setTransform (MessagePlacement::placeIn ({ box.getWidth(), box.getHeight() }, layoutWidth, editor.getLocalBounds()));
        }

        void componentMovedOrResized (juce::Component& component, bool, bool wasResized) override
        {
            // Messages from the box end here, including those place() causes by moving it.
            if (&component == &editor && wasResized)
                place();
        }

        void componentBeingDeleted (juce::Component&) override
        {
            // The survivor of the two must not keep a pointer to this listener. No member may be
            // used after the delete.
            box.removeComponentListener (this);
            editor.removeComponentListener (this);
            delete this;
        }

        juce::Component& box;
        juce::Component& editor;
        // The editor width that counts as scale 1; it is at least 1 because placeIn() divides by
        // it.
        const int layoutWidth;
    };
}

juce::AffineTransform MessagePlacement::placeIn (juce::Point<int> boxSize, int layoutWidth, juce::Rectangle<int> editor)
{
    if (boxSize.x <= 0 || boxSize.y <= 0 || layoutWidth <= 0)
        return {};
    const auto w = (float) boxSize.x, h = (float) boxSize.y;
    // A 200 x 100 box opened at width 800 in an editor now 400 x 300 gets min (0.5, 2, 3) = 0.5
    // and lands at 150, 125.
    const auto scale = juce::jmin ((float) editor.getWidth() / (float) layoutWidth, (float) editor.getWidth() / w,
                                   (float) editor.getHeight() / h);
    const auto centre = editor.getCentre().toFloat();
    return juce::AffineTransform::scale (scale).translated (centre.x - w * scale / 2.0f, centre.y - h * scale / 2.0f);
}

void MessagePlacement::followEditor (juce::Component& box, juce::Component& editor)
{
    // The follower owns itself and ends in componentBeingDeleted(), so call this once per box.
    new Follower (box, editor);
}
