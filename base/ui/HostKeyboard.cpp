#include "HostKeyboard.h"
#include "base/ui/AsyncCalls.h"
#include "platform/XKeyboardFocus.h"
#include <utility>

namespace QM
{
namespace
{
    /** A text field the musician types into now. */
    bool isTyping (juce::Component* focused)
    {
        auto* field = dynamic_cast<juce::TextEditor*> (focused);
        return field != nullptr && ! field->isReadOnly();
    }
}

HostKeyboard::HostKeyboard (juce::Component& e, bool inside) : editor (e), insideHost (inside)
{
    if (insideHost)
        editor.addMouseListener (this, true);
}

HostKeyboard::~HostKeyboard()
{
    if (insideHost)
        editor.removeMouseListener (this);
}

unsigned long HostKeyboard::currentWindow() const
{
    auto* peer = editor.getPeer();
    return peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

void HostKeyboard::noteHolder (unsigned long ours)
{
    namespace X = ZB::XKeyboardFocus;
    const auto focused = X::focusedWindow();
    if (focused != 0 && ! X::isWithin (focused, ours))
        returnTo = focused;
}

void HostKeyboard::windowChanged()
{
    if (! insideHost)
        return;
    const auto now = currentWindow();
    if (now == window)
        return;
    window = now;
    holding = false;
    returnTo = 0;
    if (window == 0)
        return;
    noteHolder (window);
    ZB::XKeyboardFocus::setTakesKeys (window, false);
}

void HostKeyboard::focusChanged()
{
    namespace X = ZB::XKeyboardFocus;
    if (! insideHost || window == 0 || window != currentWindow())
        return;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && (focused == &editor || editor.isParentOf (focused)))
    {
        if (! holding)
        {
            noteHolder (window);
            X::setTakesKeys (window, true);
            holding = true;
        }
        // The framework asks for the keyboard as the field takes the focus; a host may have
        // taken it back since. While a field is edited, its keys must come here.
        if (isTyping (focused) && ! X::isWithin (X::focusedWindow(), window))
            X::focus (window);
        return;
    }

    focusLeft = true;
    if (! holding)
        return;
    holding = false;
    X::setTakesKeys (window, false);
    if (! X::isWithin (X::focusedWindow(), window))
        return;   // the host has taken the keyboard itself
    // Back to the window that had it, when that is still one of the host's windows that hold
    // the editor; otherwise to the host's window around the editor.
    const auto holder = X::holderOf (window);
    X::focus (returnTo != 0 && holder != 0 && X::isWithin (returnTo, holder) ? returnTo : holder);
}

void HostKeyboard::mouseDown (const juce::MouseEvent&)
{
    // The press has given the focus to what it clicked and asked the X server for the
    // keyboard; the window's focus event, already queued, comes before this posted call.
    if (! std::exchange (focusLeft, false))
        return;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || ! editor.isParentOf (focused))
        return;
    clicked = focused;
    QM::callAsyncIfAlive (&editor, [this] { keepClickedFocus(); });
}

void HostKeyboard::keepClickedFocus()
{
    auto* part = clicked.getComponent();
    clicked = nullptr;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (part == nullptr || focused == part || ! part->isShowing() || ! part->getWantsKeyboardFocus()
        || (focused != &editor && ! editor.isParentOf (focused))
        || ! ZB::XKeyboardFocus::isWithin (ZB::XKeyboardFocus::focusedWindow(), window))
        return;
    part->grabKeyboardFocus();
    focusChanged();
}

bool HostKeyboard::mayTakeFocusUnasked() const
{
    if (! insideHost)
        return true;
    const auto ours = currentWindow();
    return ours != 0 && ZB::XKeyboardFocus::isWithin (ZB::XKeyboardFocus::focusedWindow(), ours);
}
}
