/*
 * Builds the window that ties forwarding slots to a hosted plug-in's parameters, with one scrolled
 * row per slot. A pick in a row's list goes through linkFromList to the shared table, and a
 * changed target comes back through the row's target callback, which refreshes the list without
 * notifying, so the two directions do not feed each other. The learn switches write their state
 * into the table, and a watcher on the table's armed slot redraws them through showLearnState.
 * Link changes may arrive on another thread and are then passed on to the message thread. Closing
 * is also queued, because the close callback may delete the window.
 */
#include "LinkParamtersWindow.h"
#include "base/ui/FontManager.h"
#include "base/ui/ScreenPlacement.h"
#include "sound/ForwardingParameter.h"

namespace
{
    juce::Font rowFont() { return getNamedFont ("Roboto-Regular.ttf", 15.0f); }

    constexpr float widgetScale = 0.5f;
    constexpr float cornerRatio = 0.085f, hoverAlpha = 0.25f, pressedAlpha = 0.5f;

    // Asks for the message manager without creating one, so the answer is simply false when none
    // exists.
    bool onMessageThread()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        return mm != nullptr && mm->isThisTheMessageThread();
    }

    // Returns a rectangle relative to the area's own corner: the area's x and y are not used,
    // which suits local bounds starting at 0, 0. In a 550 by 40 row, the fractions 0.04, 0.1,
    // 0.22, 0.8 give x 22, y 4, width 121 and height 32.
    juce::Rectangle<int> fractionOf (juce::Rectangle<int> area, float x, float y, float w, float h)
    {
        const auto W = (float) area.getWidth(), H = (float) area.getHeight();
        return { juce::roundToInt (x * W), juce::roundToInt (y * H), juce::roundToInt (w * W), juce::roundToInt (h * H) };
    }
}

//==============================================================================
LinkingComp::LinkingComp (int slotIndex, const juce::String& labelText, ForwardingParameterTable& tableToUse)
    : slot (slotIndex), table (tableToUse), parameter (tableToUse.getSlot (slotIndex)),
      slotLabel (labelText, widgetScale, juce::Justification::centred, juce::Colours::white, rowFont()),
      learnToggle ("Learn",
                   [this] (bool on)
                   {
                       // The table holds a single armed slot, so arming this one replaces
                       // whichever was armed before; the watcher then switches the other row's
                       // button off.
                       if (on)
                           table.learnSlot = slot;
                       else
                           table.stopLearning();
                       return on;
                   },
                   widgetScale, false, rowFont(), juce::Colours::white, juce::Colour (0xff323232), juce::Colour (0xffec9d3e),
                   juce::Colours::white, cornerRatio, hoverAlpha, pressedAlpha)
{
    parameterBox.setTextWhenNothingSelected ("Not linked");
    parameterBox.setTextWhenNoChoicesAvailable ("No parameters to link");
    // Learning may already be under way when the window opens, so the switch starts from the
    // table's state.
    learnToggle.setToggleState (table.learnSlot.load() == slot, false);

    // The link may change on the thread of a hosted plug-in's notification; the list is
    // only ever touched on the message thread, and only while this row exists.
    if (parameter != nullptr)
    {
        juce::Component::SafePointer<LinkingComp> alive (this);
        parameter->setOnTargetChanged ([alive]
        {
            if (onMessageThread())
            {
                if (alive != nullptr)
                    alive->refreshSelection();
                return;
            }
            // The row can be deleted before the queued message runs, so the pointer is tested
            // there, on the message thread, and not here.
            juce::MessageManager::callAsync ([alive]
            {
                if (alive != nullptr)
                    alive->refreshSelection();
            });
        });
    }

    addAndMakeVisible (slotLabel);
    addAndMakeVisible (parameterBox);
    addAndMakeVisible (learnToggle);
    setSize ((int) rowWidth, (int) rowHeight);
}

LinkingComp::~LinkingComp()
{
    // Waits for a call in progress on another thread; none starts after this.
    if (parameter != nullptr)
        parameter->setOnTargetChanged (nullptr);
}

void LinkingComp::resized()
{
    const auto area = getLocalBounds();
    slotLabel.setBounds (fractionOf (area, 0.04f, 0.1f, 0.22f, 0.8f));
    parameterBox.setBounds (fractionOf (area, 0.34f, 0.1f, 0.42f, 0.8f));
    learnToggle.setBounds (fractionOf (area, 0.84f, 0.15f, 0.12f, 0.7f));
}

void LinkingComp::refreshSelection()
{
    // Combo box id 0 means nothing selected, so target index 4 selects id 5, and a negative index
    // or a missing parameter selects 0, which shows "Not linked". Sending no notification keeps
    // onChange from linking the slot again.
    const int index = parameter != nullptr ? parameter->getTargetIndex() : -1;
    if (index < 0)
        parameterBox.setSelectedId (0, juce::dontSendNotification);
    else
        parameterBox.setSelectedId (index + 1, juce::dontSendNotification);
}

//==============================================================================
InternalContent::InternalContent (ForwardingParameterTable& tableToUse, const juce::Array<juce::AudioProcessorParameter*>& parameters)
    : table (tableToUse), hostedParameters (parameters)
{
    // Ids are list positions + 1; parameters the plug-in does not let automate get none.
    std::vector<std::pair<int, juce::String>> items;
    for (int i = 0; i < hostedParameters.size(); ++i)
        if (auto* p = hostedParameters[i]; p != nullptr && p->isAutomatable())
            items.emplace_back (i + 1, p->getName (100));

    for (int s = 0; s < ForwardingParameterTable::numSlots; ++s)
    {
        auto row = std::make_unique<LinkingComp> (s, "Control " + juce::String (s + 1), table);
        auto& box = row->getParameterBox();
        // A combo box does not accept an item with empty text, so a nameless parameter at list
        // position 2 appears as "#3".
        for (const auto& [id, name] : items)
            box.addItem (name.isEmpty() ? juce::String ("#") + juce::String (id) : name, id);
        // Comes after the items are added, since the box looks its text up by id, and before
        // onChange is set.
        row->refreshSelection();
        // Holding the box by reference is sound because the row owns both the box and this
        // callback; moving the row's pointer into the array does not move the row.
        box.onChange = [this, s, &box] { linkFromList (s, box.getSelectedId()); };
        addAndMakeVisible (*row);
        rows[(size_t) s] = std::move (row);
    }
    // Comes last because setting the size calls resized, which places the rows just made: 32 rows
    // of 40 pixels make 1280.
    setSize (550, 1280);
}

void InternalContent::resized()
{
    for (int s = 0; s < (int) rows.size(); ++s)
        if (rows[(size_t) s] != nullptr)
            rows[(size_t) s]->setBounds (0, 40 * s, 550, 40);
}

void InternalContent::linkFromList (int slot, int selectedId)
{
    // Reverses the id numbering: id 3 gives list position 2. Id 0, or an id outside the list,
    // gives a null parameter, which unlinks the slot.
    const int index = selectedId - 1;
    auto* chosen = selectedId != 0 && juce::isPositiveAndBelow (index, hostedParameters.size()) ? hostedParameters[index] : nullptr;
    table.link (chosen, slot);
}

//==============================================================================
LinkParametersComp::LinkParametersComp (ForwardingParameterTable& tableToUse,
                                        const juce::Array<juce::AudioProcessorParameter*>& hostedParameters)
    : clearAllButton ("Clear all", [this] { clearAll(); }, widgetScale, true, rowFont(), juce::Colour (0xff323232),
                      juce::Colours::white, juce::Colours::white, cornerRatio, hoverAlpha, pressedAlpha),
      learnAllToggle ("Learn all",
                      [this] (bool on)
                      {
                          if (on)
                          {
                              // Arms slot 0 only if no slot is armed (-1). If slot 5 is already
                              // armed, the exchange fails and learning goes on from there.
                              int none = -1;
                              table.learnSlot.compare_exchange_strong (none, 0);
                              table.learnAll = true;
                          }
                          else
                          {
                              table.stopLearning();
                          }
                          return on;
                      },
                      widgetScale, false, rowFont(), juce::Colours::white, juce::Colour (0xffeb4145), juce::Colour (0xffeb4145),
                      juce::Colours::white, cornerRatio, hoverAlpha, pressedAlpha),
      content (tableToUse, hostedParameters),
      table (tableToUse),
      learnSlotWatcher (tableToUse.learnSlot, [this] (const int&) { showLearnState(); })
{
    learnAllToggle.setToggleState (table.learnAll.load(), false);
    // The viewport must not own the content, which is a member here and would otherwise be deleted
    // twice.
    viewport.setViewedComponent (&content, false);
    // Vertical bar only: the rows are 550 wide in a 562 wide viewport, leaving 12 pixels beside
    // them.
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (clearAllButton);
    addAndMakeVisible (learnAllToggle);
    addAndMakeVisible (viewport);
    setSize (562, 610);
}

void LinkParametersComp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void LinkParametersComp::resized()
{
    clearAllButton.setBounds (350, 10, 85, 30);
    learnAllToggle.setBounds (450, 10, 85, 30);
    // Fills the rest of the 610 pixel height below the buttons and shows 14 rows at a time.
    viewport.setBounds (0, 50, 562, 560);
}

void LinkParametersComp::showLearnState()
{
    // Read once, so that every row is compared with the same value even if another thread changes
    // it meanwhile. At -1 no row matches and all their switches go off.
    const int armed = table.learnSlot.load();
    for (auto& row : content.rows)
        if (row != nullptr)
        {
            row->getLearnToggle().setToggleState (row->getSlot() == armed, false);
            row->getLearnToggle().repaint();
        }
    learnAllToggle.setToggleState (table.learnAll.load(), false);
}

void LinkParametersComp::clearAll()
{
    // The lists are not touched here; each row follows through the target callback it registered.
    for (int s = 0; s < ForwardingParameterTable::numSlots; ++s)
        if (auto* slot = table.getSlot (s))
            slot->setTarget (nullptr);
}

//==============================================================================
LinkParamtersWindow::LinkParamtersWindow (ForwardingParameterTable& table, const juce::Array<juce::AudioProcessorParameter*>& hostedParameters,
                                          const juce::String& pluginName, juce::Point<int> hostedWindowPosition,
                                          std::function<void()> onCloseToUse)
    : juce::DocumentWindow ("Link the controls of " + pluginName + " to host parameters", juce::Colour (0xff10171f),
                            juce::DocumentWindow::closeButton, false),
      onClose (std::move (onCloseToUse))
{
    // Always on top before it reaches the desktop (on X11 changing it later makes a new window).
    setAlwaysOnTop (true);
    addToDesktop (getDesktopWindowStyleFlags());
    if (auto* peer = getPeer())
        peer->setTitle (getName()); // the native window takes the title when it is made later
    setLookAndFeel (&look);
    comp = std::make_unique<LinkParametersComp> (table, hostedParameters);
    comp->setLookAndFeel (&look);
    // The window takes its size from the content here, so the position is set and checked against
    // the screen only afterwards.
    setContentNonOwned (comp.get(), true);
    setTopLeftPosition (placementFor (hostedWindowPosition));
    QM::ScreenPlacement::keepOnScreen (*this);   // placed beside the hosted window, wherever that is
    setVisible (true);
}

LinkParamtersWindow::~LinkParamtersWindow()
{
    // The window lets go of the content before it is deleted. Both must also drop the look, a
    // member that is destroyed before the base window is.
    clearContentComponent();
    if (comp != nullptr)
        comp->setLookAndFeel (nullptr);
    comp.reset();
    setLookAndFeel (nullptr);
}

juce::Point<int> LinkParamtersWindow::placementFor (juce::Point<int> p)
{
    // Left of the hosted window if there is room: 800, 100 gives 233, 100, and the left edge is
    // never below 1. Otherwise it is shifted right and up, so 300, 100 gives 500, 70; too near the
    // top as well, 300, 20 stays as it is.
    if (p.x > 567)
        return { p.x - 567, p.y };
    if (p.y > 40)
        return { p.x + 200, p.y - 30 };
    return p;
}

bool LinkParamtersWindow::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        // This only queues the close, so the window still exists when the key handler returns.
        closeButtonPressed();
        return true;
    }
    return juce::DocumentWindow::keyPressed (key);
}

void LinkParamtersWindow::closeButtonPressed()
{
    // The close runs after the button or key handler has returned, since deleting the window
    // inside it would destroy objects still in use. If two closes are queued, the second finds the
    // pointer null and does nothing.
    juce::Component::SafePointer<LinkParamtersWindow> alive (this);
    juce::MessageManager::callAsync ([alive]
    {
        if (alive == nullptr)
            return;
        // A copy: the callback usually deletes this window, and with it the original.
        if (auto close = alive->onClose)
            close();
    });
}
