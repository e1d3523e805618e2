/*
 * Draws small icon buttons and carries out their presses. The icons are parsed once from SVG path
 * data when a button is made, then fitted to its size at each paint in colours picked by the
 * editor's theme. Presses take different routes: the bypass goes to a host parameter, the sampler
 * page to the working pattern under the writers' lock, and the retry to the capture file on disk,
 * while the reset button and the page switches run a function given by their owner.
 */
#include "editor/tabs/LowerPanelButtons.h"
#include "editor/shell/ThemeColours.h"
#include "engine/ProcessorModel.h"
#include "model/EditorState.h"
#include "platform/AppDataFolder.h"
#include "base/ui/PathStretch.h"

namespace
{
const char* const bypassOutlineData = "M 12 2 A 10 10 0 1 1 11.99 2 Z";
const char* const bypassSymbolData = "M 0 0 L 2 0 L 2 10 L 0 10 Z M 4 0 L 6 0 L 6 10 L 4 10 Z";
const char* const internalIconData =
    "M 2 14 L 2 10 L 4 10 L 4 14 Z M 6 14 L 6 4 L 8 4 L 8 14 Z M 10 14 L 10 7 L 12 7 L 12 14 Z "
    "M 14 14 L 14 2 L 16 2 L 16 14 Z M 18 14 L 18 8 L 20 8 L 20 14 Z";
const char* const resetIconData =
    "M 10 2 A 8 8 0 1 0 18 10 L 15.5 10 A 5.5 5.5 0 1 1 10 4.5 L 10 7.5 L 14.5 3.25 L 10 -1 Z";

juce::Path parse (const char* data) { return juce::Drawable::parseSVGPath (data); }

bool isEnabledWithParents (const juce::Component& c) { return c.isEnabled(); } // isEnabled already asks the parents

juce::AudioProcessorParameter& bypassParameter (EditorState& s) { return *s.model->parameters.sequencerBypass.get(); }

/** Changes a field of the working pattern under the writers' lock and hands it on. */
template <typename Edit>
void editPattern (EditorState& s, Edit&& edit)
{
    auto& channel = s.model->channel;
    // The lock is held until the function returns, so the edit and its publish are one step for
    // any other writer that takes the same lock.
    const SequenceStateChannel::ScopedWrite lock (channel.getWriterLock());
    edit (channel.working);
    channel.publish();
}
}

//==============================================================================
BypassButton::BypassButton (EditorState& state)
    : editorState (state),
      watcher (bypassParameter (state), [this] { repaint(); }, false),
      outline (parse (bypassOutlineData)),
      symbol (parse (bypassSymbolData))
{
}

juce::Colour BypassButton::iconColour (int theme, bool bypassOn, bool enabled)
{
    // Tested first, so a disabled button looks the same whether the bypass is on or off. Otherwise
    // the theme's colour is used, at about half opacity (0x80 of 0xff) while bypassed.
    if (! enabled)
        return ThemeColours::byThemeOr (theme, 0xff73b3ea, 0xff8b92ae, 0xff92401a);
    auto colour = ThemeColours::byThemeOr (theme, 0xff2c5474, 0xfffdff93, 0xfffdff93);
    return bypassOn ? colour.withAlpha ((juce::uint8) 0x80) : colour;
}

void BypassButton::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const bool on = bypassParameter (editorState).getValue() >= 0.5f;
    g.setColour (iconColour (editorState.theme, on, isEnabledWithParents (*this)));
    // JUCE applies the transform to the path before stroking it, so the line is w / 6 thick
    // whatever the scale. At w = 24 the box is inset by 3 and the 4-wide line reaches 2 beyond it,
    // which leaves 1 free at the edge.
    g.strokePath (outline, juce::PathStrokeType (w / 6.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                  QM::stretchOnto (outline, { w / 8.0f, w / 8.0f, w - w / 4.0f, h - w / 4.0f }));
    g.fillPath (symbol, QM::stretchOnto (symbol, { 0.4f * w, h / 3.0f, 0.2083333f * w, 0.375f * h }));
}

void BypassButton::mouseDown (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;
    auto& parameter = bypassParameter (editorState);
    const float value = parameter.getValue();
    // The begin and end calls bracket the change, so that a host recording automation sees one
    // complete gesture.
    parameter.beginChangeGesture();
    const bool newOn = ! (value >= 0.5f);
    if ((value >= 0.5f) != newOn)
    {
        const float target = newOn ? 1.0f : 0.0f;
        // setValue alone does not tell the listeners, the host among them, so they are notified by
        // a second call. Both take the normalised value, 0 for off and 1 for on.
        parameter.setValue (target);
        parameter.sendValueChangedMessageToListeners (target);
    }
    parameter.endChangeGesture();
    repaint();
}

//==============================================================================
InternalButton::InternalButton (EditorState& state) : editorState (state), icon (parse (internalIconData)) {}

std::function<void (juce::Component*, std::function<void (bool)>)>& InternalButton::questionPresenter()
{
    // One static function serves all InternalButtons. As it is returned by reference, assigning to
    // the result replaces the question for every button from then on.
    static std::function<void (juce::Component*, std::function<void (bool)>)> presenter =
        [] (juce::Component* associated, std::function<void (bool)> answer)
    {
        auto options = juce::MessageBoxOptions()
                           .withIconType (juce::MessageBoxIconType::QuestionIcon)
                           .withTitle ("Internal Sampler")
                           .withMessage ("No sound source is chosen. Show the internal sampler's page anyway?")
                           .withButton ("OK")
                           .withButton ("Cancel")
                           .withAssociatedComponent (associated);
        // showAsync returns before the user has answered. OK is the first button and gives 1; any
        // other result counts as a refusal.
        juce::AlertWindow::showAsync (options, [answer] (int result) { answer (result == 1); });
    };
    return presenter;
}

void InternalButton::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const float d = w / 24.0f;
    const juce::Rectangle<float> r (d, d, juce::jmax (0.0f, w - 2 * d), juce::jmax (0.0f, h - 2 * d));
    const int theme = editorState.theme;
    const int page = editorState.pattern->pageSelector;
    if (page == 1)
    {
        ThemeColours::setByTheme (g, theme, 0xffd7e8a7, 0xff525b78, 0xffc07b4a);
        g.fillEllipse (r);
    }
    // The icon is dimmed on pages 0 and -1 and drawn at full strength on any other page, the
    // sampler's page 1 included.
    ThemeColours::setByTheme (g, theme, 0xff2c5474, 0xfffdff93, 0xfffdff93,
                              page == 0 || page == -1 ? std::optional<juce::uint8> (0x80) : std::nullopt);
    g.fillPath (icon, QM::stretchOnto (icon, r));
    if (page == 1)
    {
        g.setColour (juce::Colour (theme == 3 ? 0xff220f06 : 0xff292f3e));
        g.drawEllipse (r, d);
    }
}

void InternalButton::showSamplerPage()
{
    auto& model = *editorState.model;
    editPattern (editorState, [&model] (SequenceState& pattern)
    {
        // Deselecting the step and changing the page go out in one publish, so this edit never
        // hands on the sampler page with a step still selected. The flag is raised only when a
        // step was really deselected; otherwise it stays as it was.
        if (pattern.selectedStep != -1)
        {
            pattern.selectedStep = -1;
            model.sequenceTabShown.exchange (true);
        }
        pattern.pageSelector = 1;
    });
}

void InternalButton::mouseDown (const juce::MouseEvent&)
{
    const int page = editorState.pattern->pageSelector;
    if (page == 1)
        return;
    // On page -1 the user is asked first and the page changes only after OK; from any other page
    // except 1 it changes at once.
    if (page == -1)
    {
        // The answer may come after this button has been deleted, for instance when the editor
        // closes with the question still open. The SafePointer then turns null, where a captured
        // this would dangle.
        juce::Component::SafePointer<InternalButton> alive (this);
        auto* associated = getParentComponent() != nullptr ? getParentComponent()->getParentComponent() : nullptr;
        questionPresenter() (associated, [alive] (bool ok)
        {
            if (ok && alive != nullptr)
            {
                alive->showSamplerPage();
                alive->repaint();
            }
        });
        return;
    }
    showSamplerPage();
}

//==============================================================================
ResetButton::ResetButton (EditorState& state, std::function<void()> action)
    : editorState (state), onClick (std::move (action)), icon (parse (resetIconData))
{
}

void ResetButton::paint (juce::Graphics& g)
{
    ThemeColours::setByTheme (g, editorState.theme, 0xff2c5474, 0xff8b92ae, 0xffff9e6a);
    g.fillPath (icon, QM::stretchOnto (icon, getLocalBounds().toFloat()));
}

void ResetButton::mouseDown (const juce::MouseEvent&)
{
    // An owner may pass no action; calling an empty std::function would throw.
    if (onClick != nullptr)
        onClick();
}

//==============================================================================
const char* const MidiRetryButton::iconPathData =
    "M 10 2 A 8 8 0 1 0 18 10 L 15.5 10 A 5.5 5.5 0 1 1 10 4.5 L 10 7.5 L 14.5 3.25 L 10 -1 Z";

MidiRetryButton::MidiRetryButton (EditorState& state, juce::Path iconToUse)
    : editorState (state), icon (std::move (iconToUse))
{
}

MidiRetryButton::MidiRetryButton (EditorState& state) : MidiRetryButton (state, parse (iconPathData)) {}

// Painting, hit testing and pressing all start from this check, so they agree on whether there is
// a capture. An empty File means there is none: the name is empty or not acceptable, the path
// rebuilt from it differs from the state's own, or no file exists there.
juce::File MidiRetryButton::existingCaptureFile (const EditorState& state)
{
    const auto& name = state.captureFileName;
    if (name.isEmpty() || ! EditorState::isAcceptableCaptureFileName (name))
        return {};
    const auto file = ZB::getAppDataFile (name, EditorState::captureFileExtension);
    if (file != state.captureFile || ! file.existsAsFile())
        return {};
    return file;
}

void MidiRetryButton::paint (juce::Graphics& g)
{
    if (existingCaptureFile (editorState) == juce::File())
        return;
    const int theme = editorState.theme;
    if (theme < 1 || theme > 3)
        return;
    // One unit of a button 27 units wide: at 54 pixels u is 2. The 7-unit icon starts at 10 units,
    // which leaves 10 on either side.
    const float u = (float) getWidth() / 27.0f;
    const float w = (float) getWidth(), h = (float) getHeight();
    const float alpha = bypassParameter (editorState).getValue() >= 0.5f ? 0.5f : 1.0f;
    auto at = [alpha] (juce::Colour c) { return c.withAlpha (alpha); };

    g.setColour (at (ThemeColours::byThemeOr (theme, 0xff233f56, 0xff292f3e, 0xff54240d)));
    g.drawRoundedRectangle (u, u, w - 2 * u, h - 2 * u, 10.5f * u, u);
    g.setColour (at (ThemeColours::byThemeOr (theme, 0xff233f56, 0xfffdff93, 0xffff9e6a)));
    g.fillRoundedRectangle (1.4f * u, 1.4f * u, w - 2.8f * u, h - 2.8f * u, 10.0f * u);
    g.setColour (at (ThemeColours::byThemeOr (theme, 0xff82c4fa, 0xff292f3e, 0xff54240d)));
    g.fillPath (icon, QM::stretchOnto (icon, { 10 * u, 7.5f * u, 7 * u, 7 * u }));
}

bool MidiRetryButton::hitTest (int, int)
{
    return existingCaptureFile (editorState) != juce::File();
}

void MidiRetryButton::mouseDown (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;
    // Looked up again at the press, since the file may have gone since the last paint or hit test.
    const auto file = existingCaptureFile (editorState);
    if (file == juce::File())
        return;
    file.deleteFile();
    // Raised after the deletion, because the settings tab watches this counter and its retry
    // button looks at the disk again when it repaints.
    editorState.captureWrittenCounter.fetch_add (1);
}

//==============================================================================
namespace
{
// Arrows in a 512 x 512 view box, drawn as strokes.
const char* const leftArrowData = "M 352 64 L 160 256 L 352 448";
const char* const rightArrowData = "M 160 64 L 352 256 L 160 448";
}

SettingsSwitch::SettingsSwitch (EditorState& state, const juce::String& textToUse, std::function<void()> action)
    : onClick (std::move (action)), editorState (&state), text (textToUse)
{
    setName ("SettingsSwitch " + text);
    arrow.setUsingNonZeroWinding (true);
    // Any other text leaves the arrow empty, and paint then draws nothing, as it does for a switch
    // made without an editor state.
    if (text == "Left")
        arrow = parse (leftArrowData);
    else if (text == "Right")
        arrow = parse (rightArrowData);
}

void SettingsSwitch::paint (juce::Graphics& g)
{
    if (editorState == nullptr || arrow.isEmpty())
        return;
    const auto w = (float) getWidth(), h = (float) getHeight();
    ThemeColours::setByTheme (g, editorState->theme, 0xff2c5474, 0xffb7c1eb, 0xffff9e6a);
    // The left switch draws its arrow from about 0.60 to 0.76 of its width and the right one from
    // about 0.15 to 0.32, each towards the title between them.
    const juce::Rectangle<float> box (text == "Left" ? 0.5972f * w : 0.1528f * w, 0.2f * h, w / 6.0f, 0.6f * h);
    // The whole 512 x 512 view box is fitted, so both arrows sit alike in their boxes.
    lastStrokeTransform = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                              .getTransformToFit ({ 0.0f, 0.0f, 512.0f, 512.0f }, box);
    g.strokePath (arrow, juce::PathStrokeType (w / 9.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  lastStrokeTransform);
}
