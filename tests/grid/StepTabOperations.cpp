// The selected step's tab among the random edit sequences: one edit of its bars, mute
// and tie buttons, resets or delay slider on the step the grid selected.
#include "EditOperations.h"
#include "editor/tabs/ShapeSettingsTab.h"

using namespace EditOperations;

namespace
{
    std::vector<Operation> stepTabOperations()
    {
        // Runs one edit on a tab built for it alone. With no usable step selected it changes
        // nothing, not even w.detail.
        const auto withTab = [] (World& w, const std::function<void (ShapeSettingsTab&)>& edit)
        {
            // The range test comes first because the same number then indexes the steps. A random
            // step is passed over too.
            const int selected = w.rig.pattern.selectedStep;
            if (! juce::isPositiveAndBelow (selected, SequenceState::numSteps) || w.rig.pattern.steps[(size_t) selected].isRandom)
                return;
            w.detail = " on step " + std::to_string (selected);
            ShapeSettingsTab tab (w.rig.state, EditorContext::forProcessor (w.rig.processor));
            tab.setSize (179, 192);
            edit (tab); // a gesture still settling asks for its undo step when the tab goes
        };
        // A coin toss picks the velocity or the gate bars. Use the reference only while the tab
        // lives, inside the edit callback.
        const auto anyBars = [] (World& w, ShapeSettingsTab& tab) -> HitBarEditor&
        {
            if (w.random.nextBool())
                return tab.getVelocityBars();
            return tab.getGateBars();
        };
        // The rows outlive this function, so each captures the helper lambdas by copy; a capture
        // by reference would dangle once the vector is returned.
        return std::vector<Operation> {
            { "step tab: press or wheel a bar", [=] (World& w)
              {
                  withTab (w, [&] (ShapeSettingsTab& tab)
                  {
                      auto& bars = anyBars (w, tab);
                      // nextInt (n) gives 0 to n - 1, so the point stays inside the bars. It needs
                      // n above zero, hence the size set before the edit runs.
                      const juce::Point<float> at ((float) w.random.nextInt (bars.getWidth()), (float) w.random.nextInt (bars.getHeight()));
                      if (w.random.nextBool())
                      {
                          juce::MouseWheelDetails wheel {};
                          wheel.deltaY = w.random.nextBool() ? 0.2f : -0.2f;
                          bars.mouseWheelMove (mouseAt (bars, at), wheel);
                      }
                      else
                      {
                          // One press in four uses the right button: of the draws 0 to 3, only 0
                          // picks it.
                          const auto mods = w.random.nextInt (4) == 0 ? juce::ModifierKeys::rightButtonModifier
                                                                      : juce::ModifierKeys::leftButtonModifier;
                          bars.mouseDown (mouseAt (bars, at, mods));
                          bars.mouseUp (mouseAt (bars, at, mods));
                      }
                  });
              } },
            { "step tab: mute, tie or reset", [=] (World& w)
              {
                  withTab (w, [&] (ShapeSettingsTab& tab)
                  {
                      const auto& mutes = tab.getMuteButtons();
                      const auto& ties = tab.getTieButtons();
                      switch (w.random.nextInt (4))
                      {
                          // An empty list makes this case do nothing, since nextInt needs a range
                          // above zero.
                          case 0: if (! mutes.empty()) click (*mutes[(size_t) w.random.nextInt ((int) mutes.size())]); break;
                          case 1: if (! ties.empty()) click (*ties[(size_t) w.random.nextInt ((int) ties.size())]); break;
                          case 2: tab.resetVelocitiesAndLengths(); break;
                          default: tab.resetGatesAndTies(); break;
                      }
                  });
              } },
            { "step tab: delay", [=] (World& w)
              {
                  withTab (w, [&] (ShapeSettingsTab& tab)
                  {
                      tab.togglePage();
                      // nextInt (241) - 120 covers -120 to 120: a draw of 0 gives -120, 240 gives
                      // 120. The synchronous notification lets listeners run before the tab is
                      // destroyed.
                      if (w.random.nextBool())
                          tab.getDelaySlider().setValue (w.random.nextInt (241) - 120, juce::sendNotificationSync);
                      else
                          tab.resetDelay();
                  });
              } },
        };
    }

    const Registration stepTabRows (stepTabOperations());
}
