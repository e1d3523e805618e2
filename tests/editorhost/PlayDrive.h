// The held chord playing on while the musician works: the MODE arrows clicked through
// every mode, then a session of edits, undos and random steps redrawn as they play.
// Included by EditorHost.cpp after GridDrive.h (its hand and grid positions).
//
//   --play-session SECONDS   the mode round, then SECONDS of editing while it plays
#pragma once
#include <random>

namespace PlayDrive
{
juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

/** Waits up to two seconds for the plug-in to say it sends no note now. */
bool waitForSilence (AudioThread& audio)
{
    for (int i = 0; i < 40 && audio.notesSounding.load() != 0; ++i)
        pump (50);
    return audio.notesSounding.load() == 0;
}

/** PERFORM -> DAW -> SHAPE HOLD -> PERFORM with the chord held, by the left arrow of the
    mode switch: every mode plays on, and nothing is left sounding when the keys go up. */
void modeRound (Session& session, juce::AudioPluginInstance& plugin, AudioThread& audio, float modeSwitchX)
{
    auto* mode = parameterNamed (plugin, "Mode");
    GridDrive::check (mode != nullptr, "the plug-in has a Mode parameter");
    if (mode == nullptr)
        return;

    // The running transport may have switched to DAW, which the host's copy of the
    // parameter need not show: PERFORM first, by clicks, after each of which the host has
    // the editor's own change (DAW, PERFORM and SHAPE HOLD follow each other; the left
    // arrow goes back one, round the end).
    const auto leftArrow = session.screenPoint (modeSwitchX - 40.0f, 28.0f);
    GridDrive::Hand hand;
    for (int i = 0; i < 3; ++i)
    {
        hand.click (leftArrow);
        pump (1000);
        if (mode->getCurrentValueAsText().equalsIgnoreCase ("PERFORM"))
            break;
    }
    GridDrive::check (mode->getCurrentValueAsText().equalsIgnoreCase ("PERFORM"), "the mode arrows reach PERFORM");
    pump (1500);

    for (const juce::String expected : { "DAW", "SHAPE HOLD", "PERFORM" })
    {
        hand.click (leftArrow);
        for (int i = 0; i < 40 && ! mode->getCurrentValueAsText().equalsIgnoreCase (expected); ++i)
            pump (50);
        const auto shown = mode->getCurrentValueAsText();
        GridDrive::check (shown.equalsIgnoreCase (expected), "the mode arrow chose " + expected + " (" + shown + ")");
        const int before = audio.noteOnsSent.load();
        pump (2000);
        const int played = audio.noteOnsSent.load() - before;
        say ("play: " + shown + " with the chord held: " + juce::String (played) + " note-ons in 2 s");
        GridDrive::check (played >= 6, "the held chord plays on in " + shown);
    }

    audio.releaseChord = true;
    const bool silent = waitForSilence (audio);
    GridDrive::check (silent, "no note is left on after the keys went up (" + juce::String (audio.notesSounding.load()) + " sounding)");
    audio.replayChord = true;
    pump (500);
}

/** Edits, undos and random steps while the chord plays, for the given time: the pattern
    still reads back whole afterwards and the random steps were redrawn as they played. */
void editWhilePlaying (Session& session, juce::AudioPluginInstance& plugin, int seconds)
{
    const auto point = [&] (juce::Point<float> design) { return session.screenPoint (design.x, design.y); };
    const auto undoButton = point ({ 24.0f, 411.0f });
    GridDrive::Hand hand;

    // Two steps that draw their shape each time they have played.
    hand.drag (point (GridDrive::diceCentre), point (GridDrive::cellCentre (1)));
    hand.drag (point (GridDrive::diceCentre), point (GridDrive::cellCentre (3)));
    auto pattern = GridDrive::readPattern (plugin);
    GridDrive::check (pattern.valid && pattern.steps.size() == 16 && pattern.steps[1].random && pattern.steps[3].random,
                      "steps 1 and 3 draw their shapes: " + GridDrive::describe (pattern));

    std::mt19937 random (20);
    std::set<int> shapesSeen;
    int edits = 0, undos = 0;
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        switch (random() % 4)
        {
            case 0: // a step selected and its hit count moved with the keys
                hand.click (point (GridDrive::cellCentre ((int) (random() % 4))));
                hand.tap (random() % 2 == 0 ? XK_Up : XK_Down);
                hand.tap (XK_Escape);
                ++edits;
                break;
            case 1: // a note value dropped on step 0 or 2
                hand.drag (point (GridDrive::tileCentre (1 + (int) (random() % 8))), point (GridDrive::cellCentre (2 * (int) (random() % 2))));
                ++edits;
                break;
            case 2:
                hand.click (undoButton);
                ++undos;
                break;
            default: // the playing grid and its tab, redrawn as the steps play
                pump (400);
                break;
        }
        pattern = GridDrive::readPattern (plugin);
        for (int step : { 1, 3 })
            if (pattern.valid && pattern.steps.size() == 16 && pattern.steps[(size_t) step].random)
                shapesSeen.insert (step * 10 + pattern.steps[(size_t) step].shape);
    }

    pattern = GridDrive::readPattern (plugin);
    say ("play: " + juce::String (edits) + " edits and " + juce::String (undos) + " undos in " + juce::String (seconds)
         + " s; random shapes seen " + juce::String ((int) shapesSeen.size()) + "; " + GridDrive::describe (pattern));
    GridDrive::check (pattern.valid && pattern.steps.size() == 16, "the pattern reads back whole after the session");
    GridDrive::check (shapesSeen.size() >= 3, "the random steps were redrawn while they played");
}

void run (Session& session, juce::AudioPluginInstance& plugin, AudioThread& audio, int seconds, float modeSwitchX)
{
    if (! session.open())
        return;
    pump (1500);
    modeRound (session, plugin, audio, modeSwitchX);
    editWhilePlaying (session, plugin, juce::jmax (1, seconds));
    session.close();
    pump (200);
}
}
