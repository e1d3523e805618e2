/*
 * Checks how a reference size turns a rectangle in design units into a child's place inside a
 * parent of another size. The place helper lays one child out in a fresh parent and reports the
 * area its pixels cover, with bounds and transform combined, so the tests judge the visible result
 * and not how it is split between the two. They cover scaling, input that leaves the child
 * untouched, and parents without an area.
 */
#include "editor/shell/ScaledLayout.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
struct Placed
{
    juce::Rectangle<float> drawn; // where the child's pixels end up in the parent
    juce::AffineTransform transform;
};

Placed place (ReferenceSize reference, int parentW, int parentH, juce::Rectangle<float> r, bool withParent = true)
{
    juce::Component parent, child;
    // No scaled case expects these numbers, so a call that does nothing shows up as 5, 6, 7, 8.
    child.setBounds (5, 6, 7, 8);
    parent.setSize (parentW, parentH);
    if (withParent)
        parent.addChildComponent (child);
    reference.setBoundsScaled (&child, r.getX(), r.getY(), r.getWidth(), r.getHeight());
    // Component bounds are whole pixels, so a width such as 118.5 can show only after the
    // transform is applied.
    return { child.getBounds().toFloat().transformedBy (child.getTransform()), child.getTransform() };
}

bool isFinite (const juce::AffineTransform& t)
{
    for (float v : { t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12 })
        if (! std::isfinite (v))
            return false;
    return true;
}
}

TEST (ScaledLayout, ScalesReferenceRectanglesToTheParent)
{
    // Each factor is the parent's side over the reference side: 1978 / 989 = 2 and 780 / 390 = 2,
    // so x 56 becomes 112 and height 24 becomes 48.
    struct Case
    {
        ReferenceSize reference;
        int parentW, parentH;
        juce::Rectangle<float> given, expected;
    } cases[] = {
        { Layout::mainPanel, 989, 390, { 56, 16, 115, 24 }, { 56, 16, 115, 24 } },                  // at the reference size
        { Layout::mainPanel, 1978, 780, { 56, 16, 115, 24 }, { 112, 32, 230, 48 } },                // twice: every value doubles
        { Layout::mainPanel, 1978, 780, { 903.5f, 11.5f, 59.25f, 23 }, { 1807, 23, 118.5f, 46 } },  // fractional edges kept
        { Layout::editorWindow, 1978, 860, { 0, 390, 989, 40 }, { 0, 780, 1978, 80 } },
        { Layout::stepper, 100, 32, { 10, 4, 20, 8 }, { 20, 8, 40, 16 } },
        { Layout::mainPanel, 989, 390, { -10, -5, 20, 10 }, { -10, -5, 20, 10 } },                 // negative origins scale too
    };
    for (const auto& c : cases)
    {
        const auto placed = place (c.reference, c.parentW, c.parentH, c.given);
        SCOPED_TRACE (c.given.toString() + " in " + juce::String (c.parentW) + " x " + juce::String (c.parentH));
        EXPECT_NEAR (placed.drawn.getX(), c.expected.getX(), 1e-3);
        EXPECT_NEAR (placed.drawn.getY(), c.expected.getY(), 1e-3);
        EXPECT_NEAR (placed.drawn.getWidth(), c.expected.getWidth(), 1e-3);
        EXPECT_NEAR (placed.drawn.getHeight(), c.expected.getHeight(), 1e-3);
    }
}

TEST (ScaledLayout, LeavesTheChildAloneWithoutParentOrSize)
{
    const juce::Rectangle<float> untouched (5, 6, 7, 8);
    EXPECT_EQ (place (Layout::mainPanel, 989, 390, { 1, 1, 10, 10 }, false).drawn, untouched) << "no parent";
    EXPECT_EQ (place (Layout::mainPanel, 989, 390, { 1, 1, 0, 10 }).drawn, untouched) << "zero width";
    EXPECT_EQ (place (Layout::mainPanel, 989, 390, { 1, 1, 10, -3 }).drawn, untouched) << "negative height";
    Layout::mainPanel.setBoundsScaled (nullptr, 1, 1, 10, 10); // a null child is allowed
}

TEST (ScaledLayout, AnEmptyParentGivesAnEmptyChildWithAFiniteTransform)
{
    for (auto [w, h] : { std::pair { 0, 0 }, std::pair { 0, 390 }, std::pair { 989, 0 } })
    {
        const auto placed = place (Layout::mainPanel, w, h, { 56, 16, 115, 24 });
        EXPECT_TRUE (isFinite (placed.transform)) << w << " x " << h;
        // One side of zero is enough for isEmpty, so 0 x 390 passes whatever height the child
        // keeps.
        EXPECT_TRUE (placed.drawn.isEmpty()) << w << " x " << h;
    }

    // A later layout at a real size recovers completely.
    juce::Component parent, child;
    parent.addChildComponent (child);
    // The parent is still 0 x 0 here, which puts the child in the collapsed state that the second
    // call must undo.
    Layout::mainPanel.setBoundsScaled (child, 56, 16, 115, 24);
    parent.setSize (1978, 780);
    Layout::mainPanel.setBoundsScaled (child, 56, 16, 115, 24);
    EXPECT_EQ (child.getBounds().toFloat().transformedBy (child.getTransform()), juce::Rectangle<float> (112, 32, 230, 48));
}
