/*
 * Shows message boxes without blocking. Options tied to a component go straight to the framework;
 * otherwise a box is built here with the shared window look and entered as modal, and the modal
 * manager deletes it on dismissal.
 */
#include "WindowAlerts.h"
#include "DocumentWindowLnF.h"

namespace QM::WindowAlerts
{
void showAsync (const juce::MessageBoxOptions& options, std::function<void (int)> callback)
{
    if (options.getAssociatedComponent() != nullptr)
    {
        juce::AlertWindow::showAsync (options, std::move (callback));
        return;
    }

    juce::SharedResourcePointer<DocumentWindowLnF> look;
    // Options without buttons still ask for a count of one.
    auto* box = look->createAlertWindow (options.getTitle(), options.getMessage(), options.getButtonText (0),
                                         options.getButtonText (1), options.getButtonText (2), options.getIconType(),
                                         juce::jmax (1, options.getNumButtons()), nullptr);
    // The box does not own its look, so a shared pointer to it has to survive this function.
    box->setLookAndFeel (&look.get());
    // The callback holds the look: the modal manager deletes the box before its callbacks.
    box->enterModalState (true, juce::ModalCallbackFunction::create ([look, callback = std::move (callback)] (int result)
                                                                    {
                                                                        // Calling an empty std::function would throw, so a
                                                                        // caller may pass none.
                                                                        if (callback)
                                                                            callback (result);
                                                                    }),
                          true);
}
}
