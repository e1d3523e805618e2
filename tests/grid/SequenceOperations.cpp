// The sequence-wide controls among the random edit sequences: the Gate, Swing and Velocity
// sliders, the dynamics, the bar and time-signature selectors, and pattern presets saved and
// loaded over the working pattern. A gesture is sometimes left to settle when its tab goes.
#include "EditOperations.h"
#include "editor/topbar/PatternLengthControls.h"
#include "editor/tabs/SequenceSettingsTab.h"
#include "support/TestHelpers.h"

using namespace EditOperations;

namespace
{
    // The save and load rows share this list. It is static, so it outlives any one World, and a
    // preset saved in one sequence can be loaded in a later one.
    std::vector<juce::File>& savedPresets()
    {
        static std::vector<juce::File> files;
        return files;
    }

    // The folder is made on the first call and kept for the rest of the run, so later saves land
    // beside earlier ones.
    juce::File presetFolder()
    {
        static const juce::File folder = TestHelpers::makeTempFolder ("property-presets");
        return folder;
    }

    // The tab lives just as long as this call. A gesture that edit leaves open therefore meets the
    // tab's destruction, and no reference taken from the tab may outlive edit.
    void withSequenceTab (World& w, const std::function<void (SequenceSettingsTab&)>& edit)
    {
        SequenceSettingsTab tab (w.rig.state, EditorContext::forProcessor (w.rig.processor));
        tab.setSize (179, 192);
        edit (tab);
    }

    // The value counts from the slider's minimum, not from zero on its scale. On a track 150 wide
    // with a range of 100, value 40 gives x = 60. The y is one pixel above the bottom edge.
    juce::MouseEvent onTrack (GlobalSlider& slider, int value)
    {
        const float x = (float) value * (float) slider.getWidth() / (float) (slider.getMaximum() - slider.getMinimum());
        return mouseAt (slider, { x, (float) slider.getHeight() - 1.0f });
    }

    std::vector<Operation> sequenceOperations()
    {
        return {
            { "sequence tab: drag a slider", [] (World& w)
              {
                  withSequenceTab (w, [&] (SequenceSettingsTab& tab)
                  {
                      GlobalSlider* sliders[] = { &tab.getGateSlider(), &tab.getSwingSlider(), &tab.getVelocitySlider() };
                      auto& slider = *sliders[w.random.nextInt (3)];
                      // nextInt excludes its bound, so range + 1 lets both ends of the track be
                      // drawn.
                      const int range = slider.getMaximum() - slider.getMinimum();
                      const int from = w.random.nextInt (range + 1), to = w.random.nextInt (range + 1);
                      w.detail = " " + slider.getName().toStdString() + " " + std::to_string (from) + " to " + std::to_string (to);
                      slider.mouseDown (onTrack (slider, from));
                      slider.mouseDrag (onTrack (slider, to));
                      slider.mouseUp (onTrack (slider, to));
                      // Half the gestures end here; the others are still open when withSequenceTab
                      // destroys the tab.
                      if (w.random.nextBool())
                          slider.finishGestureNow();
                  });
              } },
            { "sequence tab: dynamics", [] (World& w)
              {
                  withSequenceTab (w, [&] (SequenceSettingsTab& tab)
                  {
                      auto& dynamics = tab.getDynamicsSlider();
                      // One draw in four is forced to 0, which the even draw over -50 to 50 would
                      // hit about once in a hundred.
                      const int value = w.random.nextInt (4) == 0 ? 0 : w.random.nextInt (101) - 50;
                      w.detail = " to " + std::to_string (value);
                      // Synchronous notification runs the listeners before setValue returns, so
                      // the gesture exists by the time it may be finished below.
                      dynamics.setValue (value, juce::sendNotificationSync);
                      if (w.random.nextBool())
                          dynamics.finishGestureNow();
                  });
              } },
            { "bars selector", [] (World& w)
              {
                  BarSelComp bars (w.rig.state);
                  // nextInt needs a positive bound; with no items the index is simply 0.
                  const int index = w.random.nextInt (juce::jmax (1, bars.getNumItems()));
                  w.detail = " index " + std::to_string (index);
                  bars.setSelectedItemIndex (index, juce::sendNotificationSync);
              } },
            { "time-signature selector", [] (World& w)
              {
                  TimeSigSelComp timeSig (w.rig.state);
                  const int index = w.random.nextInt (SequenceState::numTimeSignatures);
                  w.detail = " " + SequenceState::getTimeSignatureNames()[index].toStdString();
                  timeSig.setSelectedItemIndex (index, juce::sendNotificationSync);
                  w.rig.tick();
              } },
            { "save the pattern as a preset", [] (World& w)
              {
                  // The number is the count of presets saved so far: P0, then P1. A failed save
                  // adds nothing to the list, so its name is tried again next time.
                  const auto file = presetFolder().getChildFile ("P" + juce::String ((int) savedPresets().size()) + "."
                                                                 + VarnelPreset::extension);
                  if (w.rig.model.patternPreset.saveAs (file))
                      savedPresets().push_back (file);
              } },
            { "load a pattern preset", [] (World& w)
              {
                  auto& files = savedPresets();
                  if (files.empty())
                      return;
                  const auto& file = files[(size_t) w.random.nextInt ((int) files.size())];
                  w.detail = " " + file.getFileName().toStdString();
                  // As the pattern browser loads a chosen or imported file.
                  w.rig.state.beforePatternReplaced();
                  // The call before the replacement is made even when the load then fails; the one
                  // after it follows a successful load alone.
                  if (w.rig.model.patternPreset.loadPresetFile (file))
                      w.rig.state.patternReplaced();
              } },
            { "undo or redo several", [] (World& w)
              {
                  const int n = 1 + w.random.nextInt (4);
                  const bool undo = w.random.nextBool();
                  w.detail = " " + std::to_string (n) + (undo ? " undos" : " redos");
                  // The history's depth is not checked, so a run of up to four may go past either
                  // end of it.
                  for (int i = 0; i < n; ++i)
                      undo ? w.rig.state.undo() : w.rig.state.redo();
              } },
        };
    }

    // Constructing this object at namespace scope registers the rows during static initialisation,
    // without a call from elsewhere in the file. The lambdas capture nothing and reach everything
    // through the World they are given.
    const Registration sequenceRows (sequenceOperations());
}
