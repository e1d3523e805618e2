// A restored sound whose hosted instrument is gone, through the built plug-in in fresh host
// processes on one test home (its own known-plug-in list and ~/.vst3, ~/.vst). The musician
// chooses the tone fixture from the sound menu and the state is saved; the instrument's file
// is moved away; then, for each of three lists (the list as scanned, so it names the file
// where it is gone; a list edited to name it at another path where nothing is; a list without
// it), a fresh host restores the state, asks whether the plug-in has an editor (the framework's
// hosting makes a view for that and drops it: an editor that never shows), opens the editor
// and waits for the notice inside it. The notice is told once: dismissed, it does not come
// back, nor when the editor is opened again. The state that host saves still holds the sound
// as it was saved, and once the instrument is back (file and list) a fresh host makes it again.
// Once more with the list as scanned, the state given (and the editor question asked) while no
// display is named, as a host that loads a session before it shows any window does: the editor
// opened afterwards on the display lays its notice out without a screen known from before.
// Included by EditorHost.cpp after its helpers.
//
//   --gone-notice         all of the above (gone-*.png and the states into --out)
//   --gone-notice-choose  a fresh host's part: choose the instrument, save to --save-state
//   --gone-notice-open    a fresh host's part: after --state, look for the notice, save
//   --gone-notice-back    a fresh host's part: after --state, save to --save-state
#pragma once

namespace GoneNotice
{
void check (bool condition, const juce::String& what)
{
    if (condition)
        say ("gone: ok " + what);
    else
        fail ("gone: " + what);
}

/** The saved sound (the element with the sound-source keys) of a state file in the host's form. */
std::unique_ptr<juce::XmlElement> savedSound (const juce::File& stateFile)
{
    juce::MemoryBlock outer;
    if (! stateFile.loadFileAsData (outer))
        return {};
    auto envelope = juce::AudioProcessor::getXmlFromBinary (outer.getData(), (int) outer.getSize());
    if (envelope == nullptr || envelope->getChildByName ("IComponent") == nullptr)
        return {};
    juce::MemoryBlock inner;
    inner.fromBase64Encoding (envelope->getChildByName ("IComponent")->getAllSubText());
    auto state = juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int) inner.getSize());
    const auto* sound = withAttribute (state.get(), "pluginState");
    return sound != nullptr ? std::make_unique<juce::XmlElement> (*sound) : nullptr;
}

/** Saves the plug-in's state as a host does. */
void saveState (juce::AudioPluginInstance& plugin, const juce::File& file)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    if (! file.replaceWithData (block.getData(), block.getSize()))
        fail ("gone: cannot write " + file.getFullPathName());
}

//==============================================================================
/** Where the notice's warning sign is in a capture of the editor (empty when none shows): the
    red of the sign, anywhere but the right panel (whose capture light is red too). */
juce::Rectangle<int> warningSign (const juce::Image& editor)
{
    juce::Rectangle<int> sign;
    int count = 0;
    for (int y = editor.getHeight() / 8; y < editor.getHeight() * 7 / 8; ++y)
        for (int x = 0; x < editor.getWidth() * 8 / 10; ++x)
        {
            const auto c = editor.getPixelAt (x, y);
            if (c.getRed() > 120 && c.getRed() > 2 * c.getGreen() && c.getRed() > 2 * c.getBlue())
            {
                sign = count++ == 0 ? juce::Rectangle<int> (x, y, 1, 1) : sign.getUnion ({ x, y, 1, 1 });
            }
        }
    const int least = juce::roundToInt (150.0f * (float) editor.getWidth() / 989.0f);
    return count >= least ? sign : juce::Rectangle<int>();
}

/** Waits for a notice to show (or, with shown false, to be gone); where its sign is. */
juce::Rectangle<int> waitForNotice (Session& session, bool shown, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + stretched (timeoutMs);
    auto sign = warningSign (session.x.capture (*session.window));
    while (sign.isEmpty() == shown && juce::Time::getMillisecondCounter() < end)
    {
        pump (100);
        sign = warningSign (session.x.capture (*session.window));
    }
    return sign;
}

/** The screen point of the notice's button: the box is centred on the editor and its button
    on the box's bottom edge, which is found below the sign, where the box's colour ends. */
juce::Point<int> noticeButton (Session& session, juce::Rectangle<int> sign)
{
    const auto image = session.x.capture (*session.window);
    const float scale = (float) image.getWidth() / 989.0f;
    const int x = sign.getX() - juce::roundToInt (6.0f * scale);
    const auto box = image.getPixelAt (x, sign.getCentreY());
    int bottom = sign.getBottom();
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) < 24;
    };
    while (bottom + 1 < image.getHeight() && near (image.getPixelAt (x, bottom + 1), box))
        ++bottom;
    const auto origin = session.window->getScreenPosition();
    return origin + juce::Point<int> (image.getWidth() / 2, bottom - juce::roundToInt (28.0f * scale));
}

/** A fresh host after the restore: the notice shows inside the editor, once. After a restore
    without a display the plug-in's windowing found no display when it was first asked and
    draws nothing on the one that came later; the notice is still made, in the editor's bounds,
    and the host lives on. */
void lookForNotice (Session& session, juce::AudioPluginInstance& plugin, XServer& x, const juce::File& outFolder,
                    const juce::String& prefix, const juce::File& stateFile, bool restoredWithoutDisplay)
{
    setPreference ("theme", 2);
    // The framework's hosting makes a view (with it an editor) to answer, then drops it.
    check (plugin.hasEditor(), "the plug-in has an editor");
    if (! session.open())
        return;
    if (restoredWithoutDisplay)
    {
        // Nothing shows to wait for: the sound browser takes the notice on its 10 ms poll once
        // it is in a window; two seconds (stretched) are some two hundred polls.
        pump ((int) stretched (2000));
        session.shot (outFolder, prefix + "opened");
        session.close();
        pump (300);
        check (session.open(), "the editor opens again");
        pump (500);
        session.close();
        saveState (plugin, stateFile);
        return;
    }
    const auto sign = waitForNotice (session, true, 10000);
    session.shot (outFolder, prefix + "notice");
    check (! sign.isEmpty(), "the notice shows inside the editor that opened");

    x.click (session.screenPoint (95.0f, 28.0f)); // the sound menu, over the notice's dimmed editor
    session.shotWithMenus (outFolder, prefix + "menu");
    x.key (XK_Escape);
    pump (300);

    if (! sign.isEmpty())
    {
        x.click (noticeButton (session, sign));
        check (waitForNotice (session, false, 5000).isEmpty(), "its button dismisses the notice");
        pump (1500);
        check (warningSign (session.x.capture (*session.window)).isEmpty(), "no second notice comes after it");
        session.shot (outFolder, prefix + "dismissed");
    }
    session.close();
    pump (300);

    check (plugin.hasEditor(), "the plug-in still has an editor");
    if (! session.open())
        return;
    check (waitForNotice (session, true, 3000).isEmpty(), "the notice is told once: not again in the next editor");
    session.close();
    saveState (plugin, stateFile);
}

/** A fresh host: the musician chooses the first instrument of the sound menu; the state is saved. */
void choose (Session& session, juce::AudioPluginInstance& plugin, XServer& x, const juce::File& stateFile)
{
    if (! session.open())
        return;
    pump (1500); // the browser reads the list and builds its menu
    x.click (session.screenPoint (95.0f, 28.0f));
    pump (600);
    x.key (XK_Down);  // the first maker
    x.key (XK_Right); // its plug-in
    pump (300);
    x.key (XK_Right); // its "Init Preset"
    pump (300);
    x.key (XK_Return);
    check (waitForWindow (x, " (VST", 8000) != 0, "the chosen instrument is hosted, its window open");
    session.close();
    pump (500);
    saveState (plugin, stateFile);
}

//==============================================================================
/** Runs this program again in a fresh process on the same home and waits for it; true when
    it ended well and told no failure (its output goes into this program's). */
bool runFresh (const juce::File& home, juce::StringArray arguments)
{
    arguments.insert (0, juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName());
    arguments.insert (1, "--home");
    arguments.insert (2, home.getFullPathName());
    juce::ChildProcess child;
    if (! child.start (arguments))
        return false;
    const auto output = child.readAllProcessOutput();
    const bool ended = child.waitForProcessToFinish (stretched (60000));
    std::printf ("%s", output.toRawUTF8());
    if (ended && child.getExitCode() != 0)
        say ("gone: the fresh host ended with exit code " + juce::String (child.getExitCode()));
    else if (ended && ! output.contains ("audio blocks:"))
        say ("gone: the fresh host ended before its last line (killed by a signal?)");
    std::fflush (stdout);
    return ended && child.getExitCode() == 0 && ! output.contains ("editor-host: FAIL") && output.contains ("audio blocks:");
}

/** The known-plug-in list as the scanner writes it, of these descriptions. */
void writeList (const juce::Array<juce::PluginDescription>& types)
{
    juce::XmlElement list ("KNOWNPLUGINS");
    for (const auto& type : types)
        list.addChildElement (ZB::PluginXml::toXml (type).release());
    juce::PropertiesFile settings (ZB::makeSettingsFileOptions (ZB::scannerSettingsName));
    settings.setValue ("pluginList", &list);
    settings.save();
}

struct Variant
{
    const char* label;
    enum Listed { asScanned, elsewhere, notListed } listed;
    bool restoredWithoutDisplay = false; // the state given while no display is named, the editor opened on one later
};

/** One instrument (a file or bundle of the build) through the variants. */
void runInstrument (juce::AudioPluginFormatManager& formats, const juce::File& home, const juce::File& outFolder,
                    const juce::String& label, const juce::File& source, const juce::File& installed,
                    std::initializer_list<Variant> variants)
{
    installed.getParentDirectory().createDirectory();
    if (! (source.isDirectory() ? source.copyDirectoryTo (installed) : source.copyFileTo (installed)))
    {
        fail ("gone: cannot install " + installed.getFullPathName());
        return;
    }
    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : formats.getFormats())
        if (format->fileMightContainThisPluginType (installed.getFullPathName()))
            format->findAllTypesForFile (found, installed.getFullPathName());
    if (found.size() != 1)
    {
        fail ("gone: " + label + " is not found as one instrument");
        return;
    }
    const auto description = *found[0];
    // Some other instrument is known in every list (described only), so that no question
    // about an empty list comes.
    juce::PluginDescription other;
    other.name = "Other Synth";
    other.pluginFormatName = "VST3";
    other.fileOrIdentifier = "/opt/elsewhere/Other Synth.vst3";
    other.manufacturerName = "Zz Others"; // after the fixture's maker in the menu
    other.uniqueId = 7;
    other.isInstrument = true;
    writeList ({ description, other });

    const auto chosen = outFolder.getChildFile ("gone-" + label + ".state");
    check (runFresh (home, { "--gone-notice-choose", "--save-state", chosen.getFullPathName() }), label + ": chosen and saved");
    const auto original = savedSound (chosen);
    if (original == nullptr || original->getIntAttribute ("hostType") != 3 || original->getChildByName ("forwardingParameters") == nullptr)
    {
        fail ("gone: " + label + ": the saved state holds no hosted instrument");
        return;
    }

    const auto away = home.getChildFile ("moved").getChildFile (installed.getFileName());
    away.getParentDirectory().createDirectory();
    if (! installed.moveFileTo (away))
    {
        fail ("gone: cannot move " + installed.getFullPathName() + " away");
        return;
    }

    for (const auto& variant : variants)
    {
        const auto name = label + "-" + variant.label;
        auto listed = description;
        listed.fileOrIdentifier = home.getChildFile ("gone").getChildFile (installed.getFileName()).getFullPathName();
        writeList (variant.listed == Variant::asScanned   ? juce::Array<juce::PluginDescription> { description, other }
                   : variant.listed == Variant::elsewhere ? juce::Array<juce::PluginDescription> { listed, other }
                                                          : juce::Array<juce::PluginDescription> { other });
        const auto resaved = outFolder.getChildFile ("gone-" + name + "-resaved.state");
        juce::StringArray open { "--state", chosen.getFullPathName(), "--gone-notice-open", "--out", outFolder.getFullPathName(),
                                 "--prefix", "gone-" + name + "-", "--save-state", resaved.getFullPathName() };
        if (variant.restoredWithoutDisplay)
            open.add ("--restore-without-display");
        check (runFresh (home, open), name + ": the fresh host saw the notice once");

        // Nothing of the sound is lost: the save writes it as it was restored.
        const auto kept = savedSound (resaved);
        check (kept != nullptr && kept->isEquivalentTo (original.get(), false), name + ": the save keeps the sound whole");

        // Once the instrument is back, where the list says it is, it is made again.
        if (! away.moveFileTo (installed))
            fail ("gone: cannot put " + installed.getFullPathName() + " back");
        writeList ({ description, other });
        const auto back = outFolder.getChildFile ("gone-" + name + "-back.state");
        check (runFresh (home, { "--state", resaved.getFullPathName(), "--gone-notice-back", "--save-state", back.getFullPathName() }),
               name + ": a fresh host restores the state with the instrument back");
        const auto made = savedSound (back);
        check (made != nullptr && made->getIntAttribute ("hostType") == 3 && made->getChildByName ("forwardingParameters") != nullptr
                   && made->getStringAttribute ("identifierString") == original->getStringAttribute ("identifierString"),
               name + ": the instrument is made again once it is back");
        installed.moveFileTo (away);
    }
}

void run (juce::AudioPluginFormatManager& formats, const juce::File& outFolder)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto vst3 = findBuiltAnywhere ("Tone Fixture.vst3");
    runInstrument (formats, home, outFolder, "vst3", vst3, home.getChildFile (".vst3/Tone Fixture.vst3"),
                   { { "known", Variant::asScanned }, { "listed-elsewhere", Variant::elsewhere }, { "unlisted", Variant::notListed },
                     { "known-no-display", Variant::asScanned, true } });
    // The same instrument as a VST2 plug-in in ~/.vst.
    const auto vst2 = vst3.getParentDirectory().getSiblingFile ("VST").getChildFile ("libTone Fixture.so");
    if (vst2.existsAsFile())
        runInstrument (formats, home, outFolder, "vst", vst2, home.getChildFile (".vst/Tone Fixture.so"), { { "known", Variant::asScanned }, { "known-no-display", Variant::asScanned, true } });
}
}
