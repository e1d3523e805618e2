/*
 * Picks the help text for whatever is under the mouse, lays it out to fit the bar, and draws and
 * hit-tests the selectors beside it. Text takes one path: updateContextHelp or showNotice decides
 * on it, showHelpText parses its markers into runs, rebuildLayout turns the runs into an
 * AttributedString and paint draws that. A notice holds back the context text for as long as
 * keepsNotice says so. Paint, mouseDown and helpTextArea share a grid of 989 by 39 units, so a
 * selector that moves in one must move in the others.
 */
#include "editor/helpbar/HelpDisplay.h"
#include "editor/shell/ScaledLayout.h"
#include "platform/ForegroundWindow.h"
#include <unistd.h>
#include "base/ui/FontManager.h"
#include "engine/ProcessorModel.h"
#include "model/EditorState.h"

namespace
{
    // Positions are given for a bar of this size and multiplied by actual over reference: in a bar
    // 1978 wide, x 585 lands at 1170.
    constexpr float refW = 989.0f, refH = 39.0f;

    // Icons, in their own units; each is scaled into its box when drawn.
    constexpr const char* stepViewIcon1Data = "M 0 10 L 0 4 L 3 4 L 3 10 M 4.5 10 L 4.5 0 L 7.5 0 L 7.5 10 M 9 10 L 9 6 L 12 6 L 12 10";
    constexpr const char* stepViewIcon3Data = "M 5 0 L 6.5 0 L 6.5 1.2 C 8.5 1.8 10 3 10 5.5 C 9 4.3 8 3.7 6.5 3.6 L 6.5 8.8 "
                                              "C 6.5 10.4 5 11.5 3.3 11.5 C 1.8 11.5 1 10.7 1 9.7 C 1 8.3 2.5 7.3 4 7.3 "
                                              "C 4.4 7.3 4.7 7.4 5 7.5 Z";
    constexpr const char* keyLimitIconData = "M 0 0 L 3.6 0 L 3.6 12 L 0 12 Z M 4.2 0 L 7.8 0 L 7.8 12 L 4.2 12 Z "
                                             "M 8.4 0 L 12 0 L 12 12 L 8.4 12 Z";
    constexpr const char* resetIconData = "M 6 0 L 6 1.6 A 4.4 4.4 0 1 1 1.6 6 L 0 6 A 6 6 0 1 0 6 0 Z "
                                          "M 6 -1.8 L 9.2 0.8 L 6 3.4 Z";

    const char* regularFontName = "NimbusSanL-Regu.ttf";
    const char* boldFontName = "NimbusSanL-Bold.ttf";

    // dark is the colour of an icon or caption lying on the selected fill, light that of the ones
    // not chosen.
    struct ThemeColours
    {
        juce::uint32 caption, light, dark, outline, separator, selected, icon;
    };

    const ThemeColours& coloursFor (int theme)
    {
        static const ThemeColours colours[3] = {
            { 0xffaad0ea, 0xffaad0ea, 0xff2a5070, 0x40a5daff, 0xff4a7597, 0xffcbd193, 0xffaad0ea },
            { 0xff9ca4c2, 0xff9ca4c2, 0xff2b303c, 0xcc535b77, 0xff535b77, 0xffcbd193, 0xff9ca4c2 },
            { 0xffee8b4e, 0xfffc8d4f, 0xff54240d, 0x66ee8b4e, 0xff924d27, 0xffedf08a, 0xffee8b4e },
        };
        // Themes count from 1, and a number outside 1 to 3 takes the nearest row: 0 gives the
        // first, 7 the third.
        return colours[juce::jlimit (1, 3, theme) - 1];
    }

    QM::LockedLabel makeCaption (const juce::String& text, float scale, juce::Justification justification)
    {
        // The colour is a starting value: dimKeyLimitCaptions and colourTempoChoices replace it
        // with the theme's.
        return QM::LockedLabel (text, scale, justification, juce::Colour (0xffaad0ea), getNamedFont (regularFontName, 15.0f));
    }

    /** Draws one three-segment selector: outline, separators and the chosen segment,
        rounded on the selector's outer ends only (x values in 989ths of the width,
        y values in 39ths of the height). */
    void drawSelector (juce::Graphics& g, const ThemeColours& c, float left, int selected, float w, float h)
    {
        const float sx = w / refW, sy = h / refH;
        g.setColour (juce::Colour (c.outline));
        g.drawRoundedRectangle (left * sx, 10.0f * sy, 83.0f * sx, 20.0f * sy, 5.0f * sx, 1.0f * sx);

        g.setColour (juce::Colour (c.separator));
        g.fillRect (juce::Rectangle<float> ((left + 27.0f) * sx, 10.0f * sy, 1.0f * sx, 20.0f * sy));
        g.fillRect (juce::Rectangle<float> ((left + 55.0f) * sx, 10.0f * sy, 1.0f * sx, 20.0f * sy));

        g.setColour (juce::Colour (c.selected));
        const float y = 11.0f * sy, segH = 18.0f * sy, corner = 4.0f * sx;
        switch (selected)
        {
            case 0:
                // The fill is rounded on all corners from left + 1 to left + 27; the plain
                // rectangle over its last 10 units squares the two that meet the separator.
                g.fillRoundedRectangle ((left + 1.0f) * sx, y, 26.0f * sx, segH, corner);
                g.fillRect (juce::Rectangle<float> ((left + 17.0f) * sx, y, 10.0f * sx, segH));
                break;
            case 1:
                g.fillRect (juce::Rectangle<float> ((left + 28.0f) * sx, y, 27.0f * sx, segH));
                break;
            case 2:
                g.fillRoundedRectangle ((left + 56.0f) * sx, y, 26.0f * sx, segH, corner);
                g.fillRect (juce::Rectangle<float> ((left + 56.0f) * sx, y, 10.0f * sx, segH));
                break;
            // An index outside 0 to 2 highlights no segment.
            default:
                break;
        }
    }

    // Both ends are excluded, so neighbouring segments that share an edge never both match; a
    // press exactly on the edge hits neither.
    bool between (float value, float low, float high) { return value > low && value < high; }
}

const juce::String HelpDisplay::fallbackHelpText
    = "^1Tindral^2: hold notes or chords and they play as the pattern. Point at a control to learn what it does.";
const juce::String HelpDisplay::keepHelpText = "#keep#";

//==============================================================================
std::vector<HelpMarkup::Run> HelpMarkup::parse (const juce::String& text, int& fontIndex, int& colourIndex)
{
    // Characters gather in pending until a marker changes the look: "^1View^2 chooses" gives
    // "View" in font 0 and " chooses" in font 1.
    std::vector<Run> runs;
    juce::String pending;

    auto flush = [&]
    {
        // Two markers in a row, such as ^1>2, leave no empty run between them.
        if (pending.isNotEmpty())
            runs.push_back ({ pending, fontIndex, colourIndex });
        pending.clear();
    };

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // At the end of the text *p is the terminator, so a last backslash matches nothing here
        // and is shown, as is one before an ordinary character.
        if (c == '\\' && (*p == '^' || *p == '>' || *p == '\\'))
        {
            pending += juce::String::charToString (p.getAndAdvance());
            continue;
        }
        if (c == '^' || c == '>')
        {
            if (p.isEmpty())
                break;   // a marker without its digit ends the text

            const auto argument = p.getAndAdvance();
            // Stores the text so far under the old indices before the marker changes one of them.
            // An argument other than 2 selects index 0 and is swallowed, whatever it is.
            flush();
            (c == '^' ? fontIndex : colourIndex) = argument == '2' ? 1 : 0;
            continue;
        }
        pending += juce::String::charToString (c);
    }

    flush();
    return runs;
}

juce::String HelpMarkup::literal (const juce::String& text)
{
    // Backslashes are doubled first, or the ones added for the markers would be doubled as well:
    // a^b must become a\^b, while a\\^b would parse as a backslash followed by a live marker.
    return text.replace ("\\", "\\\\").replace ("^", "\\^").replace (">", "\\>");
}

std::vector<HelpMarkup::Run> HelpMarkup::keepWordsWhole (std::vector<Run> runs)
{
    auto leadingWordLength = [] (const juce::String& s)
    {
        int n = 0;
        while (n < s.length() && ! juce::CharacterFunctions::isWhitespace (s[n]))
            ++n;
        return n;
    };
    auto trailingWordLength = [] (const juce::String& s)
    {
        int n = 0;
        while (n < s.length() && ! juce::CharacterFunctions::isWhitespace (s[s.length() - 1 - n]))
            ++n;
        return n;
    };

    // Pairs are handled from left to right, on runs that earlier passes may have changed. The
    // number of runs stays the same: "Step" and ":" become "Step:" and an empty run.
    for (size_t i = 0; i + 1 < runs.size(); ++i)
    {
        auto& left = runs[i].text;
        auto& right = runs[i + 1].text;
        const int tail = trailingWordLength (left), head = leadingWordLength (right);
        // White space at the joint, or an empty run, means that no word crosses it.
        if (tail == 0 || head == 0)
            continue;
        // The shorter piece joins the longer one ("(" + "Ctrl" keeps "(Ctrl" in bold;
        // "Step" + ":" gives "Step:").
        if (tail <= head)
        {
            // A tie moves to the right as well. The right run is extended before the left one is
            // cut, because the moved characters are read from the left.
            right = left.getLastCharacters (tail) + right;
            left = left.dropLastCharacters (tail);
        }
        else
        {
            left += right.substring (0, head);
            right = right.substring (head);
        }
    }
    return runs;
}

//==============================================================================
ResetBtn::ResetBtn (EditorState& state, std::function<void()> click)
    : editorState (state), onClick (std::move (click)), icon (juce::Drawable::parseSVGPath (resetIconData))
{
    setHelpText ("^1Reset key range^2: every note from C-2 to G8 drives the pattern again.");
}

ResetBtn::~ResetBtn()
{
    icon.clear();
    onClick = nullptr;
}

void ResetBtn::mouseDown (const juce::MouseEvent&)
{
    if (editorState.model->keyRangeOff.load())
        return;
    // Calling an empty std::function would throw.
    if (onClick != nullptr)
        onClick();
}

void ResetBtn::paint (juce::Graphics& g)
{
    const bool off = editorState.model->keyRangeOff.load();
    g.setColour (juce::Colour (coloursFor (editorState.theme).icon).withAlpha (off ? 0.5f : 1.0f));
    const auto inset = (float) getWidth() * 0.1f;
    const auto area = getLocalBounds().toFloat().reduced (inset);
    // Scaling to fit needs a real size on both sides, and the button's area is empty until the bar
    // has laid it out.
    if (! area.isEmpty() && ! icon.isEmpty())
        g.fillPath (icon, icon.getTransformToScaleToFit (area, false));
}

//==============================================================================
HelpDisplay::HelpDisplay (EditorState& state)
    : helpFonts { getNamedFont (boldFontName, 15.0f), getNamedFont (regularFontName, 15.0f) },
      helpSubscription ([this] { updateContextHelp(); }),
      editorState (&state),
      historyButtons { UndoRedoButton (UndoRedoButton::undoName, state), UndoRedoButton (UndoRedoButton::redoName, state) },
      stepViewCaption (makeCaption ("VIEW", 0.8f, juce::Justification::left)),
      stepViewIcon1 (juce::Drawable::parseSVGPath (stepViewIcon1Data)),
      stepViewIcon3 (juce::Drawable::parseSVGPath (stepViewIcon3Data)),
      tempoCaption (makeCaption ("SPD", 0.8f, juce::Justification::left)),
      tempoChoiceLabels { makeCaption (juce::CharPointer_UTF8 ("\xc2\xbd"), 1.1f, juce::Justification::centred),
                          makeCaption ("1", 1.1f, juce::Justification::centred),
                          makeCaption ("2", 1.1f, juce::Justification::centred) },
      keyLimitCaption (makeCaption ("KEYS", 0.8f, juce::Justification::left)),
      keyLimit (state),
      resetButton (state, [this] { resetKeyLimits(); }),
      themeWatcher (state.theme, [this] (const auto&) { dimKeyLimitCaptions(); colourTempoChoices(); repaint(); }),
      patternReplacedWatcher (state.patternReplacedCounter, [this] (const auto&) { colourTempoChoices(); repaint(); }),
      shownWatcher (state.mainWindowShown, [this] (const auto&) { showChildren(); resized(); repaint(); }),
      bypassWatcher (state.model->keyRangeOff, [this] (const auto&)
      {
          // The flag fades four things: the reset icon and the bar's own key icon read it while
          // painting, the fields and the KEYS caption need their text colours set again.
          resetButton.repaint();
          keyLimit.applyTextColour();
          keyLimit.repaint();
          dimKeyLimitCaptions();
          repaint();
      }),
      tempoWatcher (*state.model->parameters.tempoMultiplier.get(), [this] { colourTempoChoices(); repaint(); }, false),
      keyLimitIcon (juce::Drawable::parseSVGPath (keyLimitIconData))
{
    keyLimit.onRefusal = [this] (const juce::String& why) { showNotice (why); };
    setName ("HelpDisplay");
    setTitle ("Help");
    setHelpText ("^1Help bar^2: ^1View^2 chooses how the steps are drawn, ^1Tempo^2 plays the pattern at half, "
                 "normal or double speed, and ^1Keys^2 switches the key range on and off.");
    helpLayout.setJustification (juce::Justification::centredLeft);
    helpLayout.setWordWrap (juce::AttributedString::byWord);
    helpLayout.setLineSpacing (0.0f);
    // The default check. setForegroundCheck replaces it, and an empty function given there makes
    // updateContextHelp skip the question.
    otherProcessInFront = [this] { return isAnotherProcessInFront(); };

    showChildren();
    dimKeyLimitCaptions();
    colourTempoChoices();
    // The bar has no size yet: a text found now gets a single layout pass at height 0, and resized
    // lays it out again.
    updateContextHelp();
}

HelpDisplay::~HelpDisplay() = default;

ProcessorModel& HelpDisplay::getModel() const noexcept
{
    return *editorState->model;
}

void HelpDisplay::setForegroundCheck (std::function<bool()> check)
{
    otherProcessInFront = std::move (check);
}

bool HelpDisplay::isAnotherProcessInFront() const
{
    const auto& query = ZB::Foreground::x11Query();
    // No query function, no answer and window id 0 all count as no front window, so the bar goes
    // on following the mouse.
    const auto active = query.activeWindow != nullptr ? query.activeWindow() : std::nullopt;
    if (! active || *active == 0)
        return false;   // no window manager answers: no front window at all

    // Stays 0 while the bar is in no native window.
    ZB::Foreground::WindowId editorWindow = 0;
    if (auto* peer = getPeer())
        editorWindow = (ZB::Foreground::WindowId) (juce::pointer_sized_uint) peer->getNativeHandle();
    return ! ZB::Foreground::isOursInFront (editorWindow, (long) getpid(), query);
}

int HelpDisplay::tempoIndex() const
{
    return getModel().parameters.tempoMultiplier->getIndex();
}

//==============================================================================
void HelpDisplay::showChildren()
{
    // addAndMakeVisible does not add a child twice but turns visibility on at each call, so this
    // can run again whenever mainWindowShown changes, and the hiding has to come after it.
    juce::Component* children[] = { &historyButtons[0], &historyButtons[1], &keyLimitCaption, &keyLimit, &resetButton,
                                    &stepViewCaption, &tempoCaption,
                                    &tempoChoiceLabels[0], &tempoChoiceLabels[1], &tempoChoiceLabels[2] };
    for (auto* child : children)
        addAndMakeVisible (child);

    if (! editorState->mainWindowShown)
        for (auto* child : children)
            child->setVisible (false);
}

void HelpDisplay::dimKeyLimitCaptions()
{
    const auto caption = juce::Colour (coloursFor (editorState->theme).caption);
    const bool off = getModel().keyRangeOff.load();
    // Only the KEYS caption fades with the key range; the other two just follow the theme.
    keyLimitCaption.setTextColour (caption.withAlpha (off ? 0.5f : 1.0f));
    stepViewCaption.setTextColour (caption);
    tempoCaption.setTextColour (caption);
}

void HelpDisplay::colourTempoChoices()
{
    const int chosen = tempoIndex();
    // Without a usable index the labels keep the colours they had.
    if (chosen < 0 || chosen > 2)
        return;

    const auto& c = coloursFor (editorState->theme);
    for (int i = 0; i < 3; ++i)
        tempoChoiceLabels[(size_t) i].setTextColour (juce::Colour (i == chosen ? c.dark : c.light));
}

void HelpDisplay::resetKeyLimits()
{
    keyLimit.commitLow (resetLowKey);
    keyLimit.commitHigh (resetHighKey);
}

//==============================================================================
void HelpDisplay::showNotice (const juce::String& text)
{
    // In help mode keepsNotice ends the notice once the pointer finds a text other than this one.
    // With nothing under the mouse the anchor is empty, so the first control with a text other
    // than keepHelpText ends it.
    noticeAnchor = helpTextUnderMouse().value_or (juce::String());
    // The 32-bit counter wraps after about 49 days. keepsNotice subtracts unsigned values, so the
    // age stays right across the wrap: from 0xffffff00 to 0x100 is 512 ms.
    noticeStart = juce::Time::getMillisecondCounter();
    noticeShown = true;
    showHelpText (text);
}

std::optional<juce::String> HelpDisplay::helpTextUnderMouse() const
{
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    // A touch source has no pointer resting over a control between presses.
    if (mouse.isTouch())
        return std::nullopt;

    auto* under = mouse.getComponentUnderMouse();
    if (under == nullptr)
        return std::nullopt;

    juce::String text;
    // Climbs to the nearest ancestor with a text, so a child without one is explained by its
    // parent; the fallback is used only when the whole chain is blank.
    for (auto* c = under; c != nullptr && text.isEmpty(); c = c->getParentComponent())
        text = c->getHelpText();
    return text.isEmpty() ? fallbackHelpText : text;
}

bool HelpDisplay::keepsNotice() const
{
    // Until it has been there a while, or (in help mode) the pointer moves on to a control
    // that has another help text to show.
    if (juce::Time::getMillisecondCounter() - noticeStart >= (juce::uint32) noticeMs)
        return false;
    // Outside help mode, or while a mouse button is held, only the time limit ends the notice.
    if (! editorState->contextHelp || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return true;
    const auto under = helpTextUnderMouse();
    // In help mode it also stays over an empty spot, over the control it started on and over one
    // that asks for no change.
    return ! under || *under == noticeAnchor || *under == keepHelpText;
}

void HelpDisplay::updateContextHelp()
{
    // Comes before the help mode test because a notice can be up with help mode off; once it has
    // expired, the branch below blanks it.
    if (noticeShown)
    {
        if (keepsNotice())
            return;
        noticeShown = false;
        currentHelpText = {};   // the control's own text comes back, even the one shown before
    }

    if (! editorState->contextHelp)
    {
        // Blank once; an idle bar does not repaint.
        if (! helpLayout.getText().isEmpty())
        {
            helpLayout.clear();
            helpRuns.clear();
            repaint();
        }
        return;
    }

    // A drag may pass over other controls; the text stays as it is until the button is up.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;

    const auto under = helpTextUnderMouse();
    if (! under)
        return;

    const auto& text = *under;
    if (text == keepHelpText || text == currentHelpText)
        return;

    // Asked last: it is a round trip to the window system, needed only when the text would change.
    if (otherProcessInFront != nullptr && otherProcessInFront())
        return;

    showHelpText (text);
}

void HelpDisplay::showHelpText (const juce::String& text)
{
    currentHelpText = text;
    // Parsing starts from the font and colour the last text ended in and leaves its own behind, so
    // a text without a leading marker is shown in the carried look.
    helpRuns = HelpMarkup::parse (text, fontIndex, colourIndex);
    rebuildLayout();
    repaint();
}

juce::Rectangle<float> HelpDisplay::helpTextArea (float width, float height)
{
    // Runs from 70 to 540: 9 units clear of the redo button, which ends at 61, and of the VIEW
    // caption, which starts at 549.
    return { 70.0f / refW * width, 2.0f / refH * height, 470.0f / refW * width, 35.0f / refH * height };
}

void HelpDisplay::rebuildLayout()
{
    // Remembered so that paint can tell when the layout was coloured for another theme.
    layoutTheme = editorState->theme;
    const int theme = juce::jlimit (1, 3, layoutTheme);
    // Entry 1 is the highlight in every theme, so the normal colours of themes 1, 2 and 3 sit at
    // 0, 2 and 3.
    const auto normal = juce::Colour (helpColours[theme == 1 ? 0 : (size_t) theme]);
    const auto highlight = juce::Colour (helpColours[1]);
    const auto runs = HelpMarkup::keepWordsWhole (helpRuns);
    const auto area = helpTextArea ((float) getWidth(), (float) getHeight());

    // The normal size, or the largest smaller one at which the whole text fits the area.
    const auto normalHeight = normalHelpFontHeight ((float) getHeight());
    const auto smallest = smallestHelpFontHeight ((float) getHeight());
    // In a bar 39 high this tries 12, 11.75 and so on down to 10, nine sizes at most.
    for (auto height = normalHeight;; height -= 0.25f)
    {
        // Puts the last step exactly on the smallest size, which ends the loop: in a bar 40 high
        // the ninth step down would give about 10.06 and is raised to about 10.26.
        height = juce::jmax (height, smallest);
        for (auto& font : helpFonts)
            font = font.withHeight (height);

        // Each pass appends all the runs anew, so the previous try is emptied first.
        helpLayout.clear();
        for (const auto& run : runs)
            helpLayout.append (run.text, helpFonts[(size_t) run.font], run.colour == 1 ? highlight : normal);

        // At the smallest size the text is kept whether or not it fits.
        if (height <= smallest || area.isEmpty())
            break;
        juce::TextLayout layout;
        layout.createLayout (helpLayout, area.getWidth());
        if (layout.getHeight() <= area.getHeight())
            break;
    }
}

//==============================================================================
void HelpDisplay::mouseDown (const juce::MouseEvent& event)
{
    // Open key fields are committed before the press acts; if the focus is still in them
    // afterwards, it is taken away.
    if (keyLimit.hasKeyboardFocus (true))
    {
        keyLimit.commitOpenFields();
        if (keyLimit.hasKeyboardFocus (true))
            juce::Component::unfocusAllComponents();
    }

    const auto x = (float) event.getPosition().x;
    const auto y = (float) event.getPosition().y;
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto xs = w / refW, ys = h / refH;
    auto& model = getModel();

    if (between (y, 10.0f * ys, 30.0f * ys))
    {
        // Segment edges of the selector that paint draws at 585: + 1, + 27, + 55 and + 82. At
        // width 989 a press at x 600 falls in the first segment and sets style 1.
        const float viewEdges[] = { 586.0f, 612.0f, 640.0f, 667.0f };
        for (int i = 0; i < 3; ++i)
            if (between (x, viewEdges[i] * xs, viewEdges[i + 1] * xs))
                editorState->stepDisplayStyle = i + 1;

        // The same for the selector at 720: a press at x 790 gives index 2, double speed.
        const float tempoEdges[] = { 721.0f, 747.0f, 775.0f, 803.0f };
        for (int i = 0; i < 3; ++i)
        {
            if (between (x, tempoEdges[i] * xs, tempoEdges[i + 1] * xs))
            {
                auto& holder = model.parameters.tempoMultiplier;
                // The multiplier is saved with the pattern preset: a change marks it modified
                // and is an undo entry.
                const bool changes = holder->getIndex() != i;
                // Has to come before the set, while the parameter still holds the old multiplier.
                if (changes)
                    editorState->recordPendingEdits();
                // Hosts expect a parameter change made by the user between a begin and an end
                // gesture. The pair is sent even when the segment pressed is already the chosen
                // one.
                holder->beginChangeGesture();
                holder.set (i);
                holder->endChangeGesture();
                if (changes)
                {
                    model.patternPreset.setModified (true);
                    editorState->recordEdit();
                }
            }
        }
    }

    // Covers the drawn icon, which starts at 821, and the KEYS caption, which ends at 893. The
    // caption's dimming is left to bypassWatcher, which reacts to the flag.
    if (between (x, 821.0f * xs, 893.0f * xs) && between (y, 11.0f * ys, 27.0f * ys))
        model.toggleKeyRangeOff();

    // Runs on every press, after all the changes above, even when no segment was hit.
    model.channel.publish();
    colourTempoChoices();
    repaint();
}

//==============================================================================
void HelpDisplay::paint (juce::Graphics& g)
{
    if (! editorState->mainWindowShown)
        return;

    const auto w = (float) getWidth(), h = (float) getHeight();
    const float sx = w / refW, sy = h / refH;
    const auto& c = coloursFor (editorState->theme);

    // The layout carries its colours in its runs and themeWatcher does not rebuild it, so a new
    // theme is caught here before the text is drawn.
    if (layoutTheme != editorState->theme)
        rebuildLayout();
    helpLayout.draw (g, helpTextArea (w, h));

    // Styles count from 1 and segments from 0, hence the - 1 below; tempoIndex counts from 0
    // already.
    const int view = editorState->stepDisplayStyle;
    drawSelector (g, c, 585.0f, view - 1, w, h);

    auto iconColour = [&] (bool chosen) { return juce::Colour (chosen ? c.dark : c.light); };
    g.setColour (iconColour (view == 1));
    g.strokePath (stepViewIcon1, juce::PathStrokeType (1.5f * sx),
                  stepViewIcon1.getTransformToScaleToFit (594.0f * sx, 16.0f * sy, 11.0f * sx, 9.0f * sy, true));
    g.setColour (iconColour (view == 2));
    // Three bars, 3 wide and 1 apart, fill 621 to 632, centred in the middle segment that runs
    // from 613 to 640.
    for (float x : { 621.0f, 625.0f, 629.0f })
        g.fillRoundedRectangle (x * sx, 14.0f * sy, 3.0f * sx, 12.0f * sy, 0.3f * sx);
    g.setColour (iconColour (view == 3));
    g.fillPath (stepViewIcon3, stepViewIcon3.getTransformToScaleToFit (648.0f * sx, 15.0f * sy, 11.0f * sx, 11.0f * sy, true));

    drawSelector (g, c, 720.0f, tempoIndex(), w, h);

    const bool off = getModel().keyRangeOff.load();
    g.setColour (juce::Colour (c.icon).withAlpha (off ? 0.5f : 1.0f));
    g.fillPath (keyLimitIcon, keyLimitIcon.getTransformToScaleToFit (821.0f * sx, 14.0f * sy, 12.0f * sx, 12.0f * sy, false));
}

void HelpDisplay::resized()
{
    const auto height = normalHelpFontHeight ((float) getHeight());
    // The kerning is set only here; withHeight in rebuildLayout changes the size and keeps it.
    for (auto& font : helpFonts)
        font = font.withHeight (height).withExtraKerningFactor (0.05f);

    // The text shown stays, laid out anew for the new size (the pointer may be nowhere
    // near a control after a resize).
    rebuildLayout();

    Layout::helpBar.setBoundsScaled (historyButtons[0], 14, 10, 20, 20);
    Layout::helpBar.setBoundsScaled (historyButtons[1], 41, 10, 20, 20);
    Layout::helpBar.setBoundsScaled (stepViewCaption, 549, 11, 29, 16);
    Layout::helpBar.setBoundsScaled (tempoCaption, 688, 11, 24, 16);
    // The three labels lie inside the segments that paint draws from 720 and mouseDown tests with
    // tempoEdges: move all three sets of numbers together.
    Layout::helpBar.setBoundsScaled (tempoChoiceLabels[0], 727, 14, 13, 10);
    Layout::helpBar.setBoundsScaled (tempoChoiceLabels[1], 755, 14, 13, 10);
    Layout::helpBar.setBoundsScaled (tempoChoiceLabels[2], 783, 14, 13, 10);
    Layout::helpBar.setBoundsScaled (keyLimitCaption, 840, 11, 53, 16);
    Layout::helpBar.setBoundsScaled (keyLimit, 900, 10, 56, 20);
    Layout::helpBar.setBoundsScaled (resetButton, 962, 14, 10, 10);
}
