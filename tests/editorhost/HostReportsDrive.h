// What the built plug-in tells its host (the framework's VST3 or VST2 hosting, as a
// sequencer uses it) while the musician works in its editor with the X server's own
// pointer and keyboard. Every edit of something the project keeps must reach the host as
// a change it marks the project with: an edit gesture on a parameter, or the VST3 request
// to mark the project changed. Looking around (pages, menus, tabs, hovering, scrolling
// the browser's list) and a restore must reach it as none. Included by EditorHost.cpp
// after its helpers.
//
//   --host-reports   runs the table below, writes host-reports-*.png into --out
#pragma once
#include <X11/keysym.h>

namespace HostReportsDrive
{
/** What the host hears: the reports it takes as a change of its project, and the rest.
    It listens from before the host's audio thread starts until after it ends (the
    framework's hosting reads its listener list on that thread too), and the drive clears
    it between its actions. */
struct Heard : juce::AudioProcessorListener
{
    std::atomic<int> gestures { 0 }, stateChanges { 0 }, values { 0 }, refreshes { 0 };
    // Of those, what reached the hidden "Save State Change" marker.
    std::atomic<int> markerIndex { -1 }, markerGestures { 0 }, markerValues { 0 };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        ++values;
        markerValues += index == markerIndex.load() ? 1 : 0;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        ++(details.nonParameterStateChanged ? stateChanges : refreshes);
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        ++gestures;
        markerGestures += index == markerIndex.load() ? 1 : 0;
    }

    /** An edit gesture (a VST2 host's begin-edit, a VST3 host's beginEdit) or the VST3
        request to mark the project changed. A value alone is left out: the framework's VST3
        host sets values itself when it rereads them after a restore. */
    int changes() const { return gestures.load() + stateChanges.load(); }

    juce::String describe() const
    {
        return juce::String (gestures.load()) + " edit gestures (" + juce::String (markerGestures.load()) + " of the marker), "
             + juce::String (stateChanges.load()) + " requests to mark the project changed, " + juce::String (values.load())
             + " values (" + juce::String (markerValues.load()) + " of the marker), " + juce::String (refreshes.load())
             + " display refreshes";
    }

    void clear()
    {
        gestures = 0; stateChanges = 0; values = 0; refreshes = 0;
        markerGestures = 0; markerValues = 0;
    }
};

/** The saved state without the marker parameter's value, which a report flips. */
juce::String savedWithoutMarker (juce::AudioPluginInstance& plugin)
{
    auto xml = savedPattern (plugin);
    if (xml == nullptr)
        return {};
    std::function<void (juce::XmlElement&)> strip = [&] (juce::XmlElement& e)
    {
        for (auto* child = e.getFirstChildElement(); child != nullptr;)
        {
            auto* next = child->getNextElement();
            if (child->getStringAttribute ("Name") == "dummy")
                e.removeChildElement (child, true);
            else
                strip (*child);
            child = next;
        }
    };
    strip (*xml);
    return xml->toString();
}

/** Points of the 989 x 430 design; the edition's top bar lies otherwise. */
struct Points
{
    float settingsButtonX, modeRightArrowX, browserX, browserWidth, timeSigListX, barListX;
    float browserMenuX() const { return browserX + 0.45f * browserWidth; }
    float browserNextX() const { return browserX + 0.95f * browserWidth; }
};

/** The lower panel's place in the 989 x 430 editor. */
constexpr float tabX = 803.0f, tabY = 56.0f;
/** The second entry of a top-bar list that opens below it. */
constexpr float secondListEntryY = 71.0f;

struct Action
{
    const char* name;
    bool isEdit;
    std::function<void()> run;
};

/** The parameter of the given name as the host lists it, or null. */
juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

void run (Session& session, juce::AudioPluginInstance& plugin, XServer& x, const juce::File& out,
          const juce::String& prefix, bool midiEffect, Heard& heard)
{
    const Points p = midiEffect ? Points { 762.0f, 666.0f, 253.0f, 250.0f, 99.0f, 177.0f }
                                : Points { 866.0f, 788.0f, 419.0f, 224.0f, 243.0f, 335.0f };
    GridDrive::Hand hand;
    const auto at = [&] (float designX, float designY) { return session.screenPoint (designX, designY); };
    const auto cell = [&] (int i) { const auto c = GridDrive::cellCentre (i); return at (c.x, c.y); };
    const auto tile = [&] (int v) { const auto c = GridDrive::tileCentre (v); return at (c.x, c.y); };

    // No question about scanning for instruments over the page: it was answered before.
    const auto declined = preferencesFile().getSiblingFile ("Scan Declined.txt");
    declined.getParentDirectory().createDirectory();
    declined.replaceWithText ("Not now\n");
    setPreference ("theme", 2);

    // The project as it was opened: given back at the end, under the open editor.
    juce::MemoryBlock opened;
    plugin.getStateInformation (opened);

    // Neither the host's bypass nor the marker is offered for automation: they record
    // nothing the musician plays.
    for (const auto* name : { "Save State Change", "Dummy Bypass" })
    {
        const auto* parameter = parameterNamed (plugin, name);
        if (parameter == nullptr)
            fail (juce::String ("host reports: the host lists no parameter \"") + name + "\"");
        else if (parameter->isAutomatable())
            fail (juce::String ("host reports: the host may automate \"") + name + "\"");
    }
    if (const auto* marker = parameterNamed (plugin, "Save State Change"))
        heard.markerIndex = marker->getParameterIndex();

    std::vector<Action> actions {
        { "the editor opened on the project as it was opened", false, [&]
          {
              plugin.setStateInformation (opened.getData(), (int) opened.getSize());
              if (! session.open())
                  return;
              pump (1500);
              session.shot (out, prefix + "host-reports-opened");
          } },
        { "the pointer resting on steps, the dice and the undo button", false, [&]
          {
              for (int i = 0; i < 4; ++i)
                  x.rest (cell (i));
              x.rest (at (888.0f, 327.0f));
              x.rest (at (24.0f, 410.0f));
          } },
        { "the settings page opened and closed", false, [&]
          {
              x.click (at (p.settingsButtonX, 28.0f));
              pump (400);
              session.shot (out, prefix + "host-reports-settings");
              x.click (at (p.settingsButtonX, 28.0f));
          } },
        { "the time-signature list opened and closed", false, [&]
          {
              x.click (at (p.timeSigListX, 28.0f));
              pump (300);
              session.shotWithMenus (out, prefix + "host-reports-timesig-list");
              x.click (at (500.0f, 150.0f));
          } },
        { "the pattern browser's list opened, scrolled and closed", false, [&]
          {
              x.click (at (p.browserMenuX(), 28.0f));
              pump (400);
              x.moveTo (at (p.browserMenuX(), 80.0f));
              pump (100);
              for (int i = 0; i < 3; ++i)
              {
                  x.wheel (false);
                  pump (80);
              }
              session.shotWithMenus (out, prefix + "host-reports-browser-list");
              x.click (at (60.0f, 150.0f)); // outside every menu: closes it
          } },
        { "a step selected and its tab's other page shown", false, [&]
          {
              x.click (cell (2));
              pump (300);
              x.click (at (803.0f + 106.0f, 56.0f + 120.0f)); // the right page switch
              pump (300);
              session.shot (out, prefix + "host-reports-step-tab");
              hand.tap (XK_Escape);
          } },
        { "a note value dragged onto a step", true, [&] { hand.drag (tile (6), cell (0)); } },
        { "a hit added to a step by key", true, [&]
          {
              x.click (cell (1));
              pump (200);
              hand.tap (XK_Up);
              hand.tap (XK_Escape);
          } },
        { "undo", true, [&] { x.click (at (24.0f, 410.0f)); } },
        { "redo", true, [&] { x.click (at (51.0f, 410.0f)); } },
        { "the dice dragged onto a step", true, [&] { hand.drag (at (888.0f, 327.0f), cell (3)); } },
        { "the internal tempo chosen", true, [&]
          {
              x.click (at (p.settingsButtonX, 28.0f));
              pump (400);
              x.click (at (247.0f, 109.0f));
          } },
        { "the internal tempo's +", true, [&]
          {
              x.click (at (322.0f, 108.0f));
              pump (200);
              session.shot (out, prefix + "host-reports-tempo-plus");
              x.click (at (p.settingsButtonX, 28.0f));
          } },
        { "MODE's right arrow", true, [&] { x.click (at (p.modeRightArrowX, 28.0f)); } },
        { "the next pattern preset", true, [&] { x.click (at (p.browserNextX(), 28.0f)); } },
        { "INIT PRESET from the pattern browser's list", true, [&]
          {
              x.click (at (p.browserMenuX(), 28.0f));
              pump (400);
              x.click (at (p.browserX + 0.5f * p.browserWidth, 196.0f));
          } },
        { "3/4 from the time-signature list", true, [&]
          {
              x.click (at (p.timeSigListX, 28.0f));
              pump (300);
              x.click (at (p.timeSigListX, secondListEntryY));
          } },
        { "two bars from the bar list", true, [&]
          {
              x.click (at (p.barListX, 28.0f));
              pump (300);
              session.shotWithMenus (out, prefix + "host-reports-bar-list");
              x.click (at (p.barListX, secondListEntryY));
          } },
        { "CLEAR ALL STEPS", true, [&] { x.click (at (307.0f, 271.0f)); } },
        { "the low key typed", true, [&]
          {
              x.click (at (916.0f, 410.0f));
              pump (400);
              for (const auto key : { XK_c, XK_3, XK_Return })
                  x.key (key);
          } },
    };

    if (! midiEffect)
    {
        // The sampler page is the instrument's alone.
        actions.push_back ({ "the sampler page opened", false, [&]
                             {
                                 x.click (at (tabX + 159.0f, tabY + 21.0f));
                                 pump (600);
                                 session.shot (out, prefix + "host-reports-sampler-page");
                             } });
        actions.push_back ({ "the sampler's gain knob turned down", true, [&]
                             {
                                 const auto knob = at (tabX + 34.0f, tabY + 142.0f);
                                 hand.carry (knob, knob + juce::Point<int> (0, 60));
                                 hand.button (false);
                             } });
        actions.push_back ({ "the sequencer tab shown again", false, [&] { x.click (at (tabX + 60.0f, tabY + 21.0f)); } });
    }

    for (const auto& action : actions)
    {
        if (session.editor == nullptr && action.isEdit)
            break; // the editor did not open: reported above
        session.settle();
        const auto before = savedWithoutMarker (plugin);
        heard.clear();
        action.run();

        // Whatever the host is told comes soon after the action; the looks that must stay
        // silent are given the same while to show that nothing comes.
        const bool reported = [&]
        {
            for (const auto end = juce::Time::getMillisecondCounter() + (action.isEdit ? 10000u : 1500u);
                 juce::Time::getMillisecondCounter() < end;)
            {
                pump (20);
                if (action.isEdit && heard.changes() > 0)
                    return true;
            }
            return heard.changes() > 0;
        }();
        session.settle();
        const bool changed = savedWithoutMarker (plugin) != before;

        // VST3 has the request to mark the project changed, and the marker stays still. A VST2
        // host hears one move of it after each time it took the state: here every action
        // comes after one (the saved state compared above).
        const int markerMovesAllowed = midiEffect && action.isEdit ? 1 : 0;

        if (action.isEdit && ! changed)
            fail (juce::String ("host reports: ") + action.name + " changed nothing in the saved state");
        else if (heard.markerGestures.load() > markerMovesAllowed || (! midiEffect && action.isEdit && heard.markerValues.load() > 0))
            fail (juce::String ("host reports: ") + action.name + " moved the marker parameter (" + heard.describe() + ")");
        else if (action.isEdit && ! reported)
            fail (juce::String ("host reports: ") + action.name + " was not reported to the host as a change ("
                  + heard.describe() + ")");
        else if (! action.isEdit && heard.changes() > 0)
            fail (juce::String ("host reports: ") + action.name + " was reported to the host as a change ("
                  + heard.describe() + ")");
        else
            say (juce::String ("host reports: ok ") + action.name + ": " + heard.describe());
    }

    // A run of edits between two saves: VST3 asks for each, the marker moves once for a VST2
    // host (it would keep each move as an undo step of its own), and again after the next save.
    // Each edit comes after the half second in which the plug-in tells a run of changes as one.
    const auto editRun = [&] (std::initializer_list<int> cells)
    {
        for (const int c : cells)
        {
            hand.drag (tile (5), cell (c));
            pump (800);
        }
    };
    session.settle();
    savedWithoutMarker (plugin); // a save
    heard.clear();
    editRun ({ 1, 2, 3 });
    session.settle();
    const juce::String runHeard = heard.describe();
    const int runMarkerMoves = heard.markerGestures.load(), runRequests = heard.stateChanges.load();
    savedWithoutMarker (plugin); // the next save
    heard.clear();
    editRun ({ 0 });
    session.settle();
    if (midiEffect ? (runMarkerMoves != 1 || heard.markerGestures.load() != 1)
                   : (runMarkerMoves != 0 || heard.markerGestures.load() != 0 || runRequests < 1 || heard.stateChanges.load() < 1))
        fail ("host reports: a run of three edits between two saves gave " + runHeard + "; one edit after the next save " + heard.describe());
    else
        say ("host reports: ok a run of three edits between two saves: " + runHeard + "; one edit after the next save: " + heard.describe());

    // The project given back as it was opened, the editor open: a restore is no edit.
    session.settle();
    heard.clear();
    plugin.setStateInformation (opened.getData(), (int) opened.getSize());
    pump (1500);
    session.shot (out, prefix + "host-reports-restored");
    if (heard.changes() > 0)
        fail ("host reports: the restore was reported to the host as a change (" + heard.describe() + ")");
    else
        say ("host reports: ok the restore: " + heard.describe());

    session.close();
}
}
