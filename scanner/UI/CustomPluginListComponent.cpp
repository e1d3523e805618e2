/*
 * Shows the known plug-ins and the blacklisted files in one table and runs scans that fill the
 * list. A button, or the async update triggered at construction, leads to scanFor, which creates a
 * Scanner; that may ask for folders, then starts pool jobs that test files while a timer on the
 * message thread watches them. However a scan ends, finishedScan gathers the results and calls the
 * component's scanFinished, which deletes the Scanner and shows the report. The table follows the
 * list through its change messages, so code that alters the list does not have to refresh the view
 * itself.
 */
#include "CustomPluginListComponent.h"
#include "scanner/Log/ScannerLog.h"
#include "scanner/Scanning/CustomPluginDirectoryScanner.h"

namespace PluginScanner
{
    //==============================================================================
    /** The table's rows: the list's plug-ins, then its blacklisted files. */
    class CustomPluginListComponent::TableModel final : public juce::TableListBoxModel
    {
    public:
        // Both references must outlive the model, and the table keeps a bare pointer to it; the
        // component's destructor therefore takes the model off the table before deleting it.
        TableModel (CustomPluginListComponent& c, CustomKnownPluginList& l) : owner (c), list (l) {}

        // Rows 0 to numTypes - 1 are plug-ins and the rest are blacklisted files: with 10 types
        // and 3 blacklisted files there are 13 rows, and row 12 is blacklist entry 2. paintCell
        // and removePluginItem split rows by the same rule, so the three must change together.
        int getNumRows() override
        {
            int numTypes = 0;
            {
                const juce::ScopedLock sl (list.getTypesLock());
                numTypes = list.getNumTypes();
            }
            return numTypes + list.getNumBlacklistedFiles();
        }

        void paintRowBackground (juce::Graphics& g, int, int, int, bool rowIsSelected) override
        {
            const auto background = owner.findColour (juce::ListBox::backgroundColourId);
            const auto text = owner.findColour (juce::ListBox::textColourId);
            g.fillAll (rowIsSelected ? background.interpolatedWith (text, 0.5f) : background);
        }

        // These ids name the columns, they are not positions: the constructor puts Manufacturer
        // (4) on screen before Category (3). JUCE requires them to be unique and not zero.
        enum { nameCol = 1, typeCol = 2, categoryCol = 3, manufacturerCol = 4, descCol = 5 };

        // May be called for a row that has gone since the table last asked for the row count,
        // because a scan can change the list from another thread. It therefore works out anew
        // which part of the list the row falls in and does not rely on an earlier count.
        void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool) override
        {
            juce::String text;
            bool isBlacklisted = false;
            {
                // The count and the copy have to happen under one lock. Were it released in
                // between, a type removed by another thread could turn a valid row into one past
                // the end. The drawing below uses the copied text and needs no lock.
                const juce::ScopedLock sl (list.getTypesLock());
                const int numTypes = list.getNumTypes();

                if (row < numTypes)
                {
                    const auto desc = list.getType (row);
                    switch (columnId)
                    {
                        case nameCol:         text = desc.name; break;
                        case typeCol:         text = desc.pluginFormatName; break;
                        case categoryCol:     text = desc.category.isNotEmpty() ? desc.category : "-"; break;
                        case manufacturerCol: text = desc.manufacturerName; break;
                        case descCol:         text = getPluginDescription (desc); break;
                        default:              jassertfalse; break;
                    }
                }
                else
                {
                    isBlacklisted = true;
                    if (columnId == nameCol)
                        text = list.getBlacklistedFile (row - numTypes);
                    else if (columnId == descCol)
                        text = "Failed to initialise correctly. Scan again.";
                }
            }

            if (text.isEmpty())
                return;

            // Blacklisted rows are plain red, names take the full text colour, and the other
            // columns fade 30 percent towards transparent so that the name stands out.
            const auto defaultTextColour = owner.findColour (juce::ListBox::textColourId);
            g.setColour (isBlacklisted ? juce::Colour (0xffff0000)
                                       : columnId == nameCol ? defaultTextColour
                                                             : defaultTextColour.interpolatedWith (juce::Colours::transparentBlack, 0.3f));
            // The font follows the row height: the 20 pixels set in the constructor give 14 pixel
            // text. The text starts 4 pixels in and ends 2 before the right edge, on one line that
            // may be squeezed to 90 percent of its width before it is shortened.
            g.setFont (juce::Font ((float) height * 0.7f, juce::Font::bold));
            g.drawFittedText (text, 4, 0, width - 6, height, juce::Justification::centredLeft, 1, 0.9f);
        }

        void cellClicked (int rowNumber, int, const juce::MouseEvent& e) override
        {
            // The row is checked against a fresh count because the list may have shrunk since the
            // table was last drawn. The menu is shown asynchronously, so the deletion check
            // dismisses it if the component goes away while it is open.
            if (rowNumber >= 0 && rowNumber < getNumRows() && e.mods.isPopupMenu())
                owner.createMenuForRow (rowNumber)
                     .showMenuAsync (juce::PopupMenu::Options().withDeletionCheck (owner));
        }

        void sortOrderChanged (int newSortColumnId, bool isForwards) override
        {
            using M = juce::KnownPluginList;
            // Sorts the list itself and not a view of it, so the order also holds for everything
            // else that reads the list. Description is marked not sortable in the header, which is
            // why its case does nothing.
            switch (newSortColumnId)
            {
                case nameCol:         list.sort (M::sortAlphabetically, isForwards); break;
                case typeCol:         list.sort (M::sortByFormat, isForwards); break;
                case categoryCol:     list.sort (M::sortByCategory, isForwards); break;
                case manufacturerCol: list.sort (M::sortByManufacturer, isForwards); break;
                case descCol:         break;
                default:              jassertfalse; break;
            }
        }

        void deleteKeyPressed (int) override
        {
            owner.removeSelectedPlugins();
        }

        // Joins the longer name and the version, leaving out what adds nothing. Name "Foo",
        // descriptive name "Foo" and version "1.2" give "1.2"; descriptive name "Foo Synth" gives
        // "Foo Synth - 1.2"; without a version no dangling dash is left, since blank items are
        // removed before joining.
        static juce::String getPluginDescription (const juce::PluginDescription& desc)
        {
            juce::StringArray items;
            if (desc.descriptiveName != desc.name)
                items.add (desc.descriptiveName);
            items.add (desc.version);
            items.removeEmptyStrings (true);
            return items.joinIntoString (" - ");
        }

    private:
        CustomPluginListComponent& owner;
        CustomKnownPluginList& list;
    };

    //==============================================================================
    CustomPluginListComponent::CustomPluginListComponent (juce::AudioPluginFormatManager& manager, CustomKnownPluginList& listToEdit,
                                                          juce::PropertiesFile* properties, bool startScanAtOnce)
        : formatManager (&manager), list (listToEdit), propertiesToUse (properties)
    {
        // Both scan buttons forget earlier failures first, so that files blacklisted before get
        // another try. They differ in showPathChooser, which the Scanner's constructor reads to
        // decide whether to ask for folders.
        scanButton.onClick = [this]
        {
            showPathChooser = false;
            resetPluginBlacklist (list);
            scanFor();
        };
        scanButton.colour = juce::Colour (0xffec9d3e);

        customScanButton.onClick = [this]
        {
            showPathChooser = true;
            resetPluginBlacklist (list);
            scanFor();
        };
        customScanButton.colour = juce::Colour (0xff2a3237);

        // Has to exist before setModel below hands its address to the table.
        tableModel = std::make_unique<TableModel> (*this, list);

        auto& header = table.getHeader();
        using H = juce::TableHeaderComponent;
        header.addColumn ("Name",         TableModel::nameCol,         200, 100, 700, H::defaultFlags | H::sortedForwards);
        header.addColumn ("Format",       TableModel::typeCol,         150, 80, 80, H::notResizable);
        header.addColumn ("Manufacturer", TableModel::manufacturerCol, 200, 100, 300);
        header.addColumn ("Category",     TableModel::categoryCol,     100, 100, 200);
        header.addColumn ("Description",  TableModel::descCol,         250, 100, 500, H::notSortable);

        table.setHeaderHeight (22);
        table.setRowHeight (20);
        table.setModel (tableModel.get());
        table.setMultipleSelectionEnabled (true);
        addAndMakeVisible (table);

        addAndMakeVisible (optionsButton);
        optionsButton.onClick = [this]
        {
            createOptionsMenu().showMenuAsync (juce::PopupMenu::Options()
                                                   .withDeletionCheck (*this)
                                                   .withTargetComponent (optionsButton));
        };
        optionsButton.setTriggeredOnMouseDown (true);

        // Added hidden, then shown only when no scan is to start by itself; with startScanAtOnce
        // they stay hidden until showScanButtons runs after the report is closed.
        addChildComponent (scanButton);
        addChildComponent (customScanButton);
        scanButton.setVisible (! startScanAtOnce);
        customScanButton.setVisible (! startScanAtOnce);

        setSize (400, 600);
        // Registered before applyBlacklistFile below, so that a change or a notice coming from
        // reading the file reaches changeListenerCallback.
        list.addChangeListener (this);
        updateList();
        table.getHeader().reSortTable();

        list.applyBlacklistFile();

        // Puts the scan off until the message loop runs again, when construction is complete; a
        // scan can open modal windows, which should not happen from inside a constructor.
        if (startScanAtOnce)
            triggerAsyncUpdate();
    }

    CustomPluginListComponent::~CustomPluginListComponent()
    {
        // The order matters. First no more change messages arrive, then the scan is stopped, as
        // its threads and callbacks use the list and this component, and last the table lets go of
        // the model before the model is deleted.
        list.removeChangeListener (this);
        currentScanner.reset();
        table.setModel (nullptr);
        tableModel.reset();
    }

    //==============================================================================
    void CustomPluginListComponent::resized()
    {
        // Lays out a 2 pixel border with the buttons along the bottom and the table above. At 400
        // x 600, w is 396, h is 596, s is 24 and y is 574. The jmax and jmin calls keep sizes from
        // going negative in a very small window.
        auto w = juce::jmax (0, getWidth() - 4);
        const auto h = juce::jmax (0, getHeight() - 4);
        const auto s = juce::jmin (h, 24);
        const auto y = 2 + h - s;
        auto x = 2;

        // Each button moves the next one along by its slot, or by its text-fitted width where
        // that is wider (with Lato, "Options..." needs more than its 80 pixels), and a gap,
        // so that no two buttons touch.
        if (optionsButton.isVisible())
        {
            const auto step = juce::jmin (w, 80);
            optionsButton.setBounds (2, y, step, s);
            optionsButton.changeWidthToFitText (24);
            // With a fitted width of 100, the slot is 100 plus the gap instead of 80 plus the gap;
            // x moves right by that amount and w shrinks by it. Capping at w keeps the space left
            // for the next buttons at zero or more.
            const auto used = juce::jmin (w, juce::jmax (step, optionsButton.getWidth()) + buttonGap);
            x = 2 + used;
            w -= used;
        }

        if (scanButton.isVisible())
        {
            const auto step = juce::jmin (w, 67);
            scanButton.setBounds (x, y, step, s);
            scanButton.setSize (getLookAndFeel().getTextButtonWidthToFitText (optionsButton, 20), 24);
            const auto used = juce::jmin (w, juce::jmax (step, scanButton.getWidth()) + buttonGap);
            x += used;
            w -= used;
        }

        if (customScanButton.isVisible())
            customScanButton.setBounds (x, y, juce::jmin (w, 200), s);

        // Takes what is above the buttons less a gap of 3 pixels: for a height of 600 that is 572
        // - 3 = 569, so the table ends at 571 and the buttons begin at 574.
        table.setBounds (2, 2, juce::jmax (0, getWidth() - 4), (h - s) - juce::jmin (h - s, 3));
    }

    void CustomPluginListComponent::updateList()
    {
        // updateContent makes the table ask for the row count again. The repaint is needed as
        // well, because rows may show other text while their number stays the same.
        table.updateContent();
        table.repaint();
    }

    void CustomPluginListComponent::changeListenerCallback (juce::ChangeBroadcaster*)
    {
        // New entries need not arrive in the order shown, so the header is made to report its sort
        // order again, which leads back to sortOrderChanged and sorts the list.
        table.getHeader().reSortTable();
        updateList();

        // Taking the notice also clears it, so that later change messages do not show the same
        // alert again.
        if (const auto notice = list.takeBlacklistFileNotice(); notice.isNotEmpty())
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, blacklistFileNoticeTitle, notice);

        // During a scan, an alert over the progress window would end the scan: its end tells it.
        if (! isScanRunning())
            if (const auto notice = list.takeUnwrittenBlacklistNotice(); notice.isNotEmpty())
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, blacklistFileNotWrittenTitle, notice);
    }

    void CustomPluginListComponent::handleAsyncUpdate()
    {
        // Reached through triggerAsyncUpdate when the scan is to start by itself. Unlike the
        // buttons, this path does not reset the blacklist, so files that failed in earlier runs
        // stay on it.
        scanFor();
    }

    void CustomPluginListComponent::showScanButtons()
    {
        scanButton.setVisible (true);
        customScanButton.setVisible (true);
        // The layout skips hidden buttons, so they have no proper bounds until it is run again.
        resized();
    }

    //==============================================================================
    void CustomPluginListComponent::removeSelectedPlugins()
    {
        const auto selected = table.getSelectedRows();
        // Goes from the last row to the first, because removing a row shifts those after it. With
        // rows 2 and 5 selected, 5 goes first and 2 still means the same entry. The selection is
        // copied beforehand, as the table may alter its own while rows vanish.
        for (int i = table.getNumRows(); --i >= 0;)
            if (selected.contains (i))
                removePluginItem (i);
    }

    void CustomPluginListComponent::removePluginItem (int row)
    {
        // One snapshot serves both the test and the lookup, so the row is compared with the same
        // array it indexes. Beyond its end, the row less the number of types is the index into the
        // blacklist: with 10 types, row 12 removes entry 2.
        const auto types = list.getTypes();
        if (row < types.size())
            list.removeType (types.getReference (row));
        else
            list.removeFromBlacklist (list.getBlacklistedFile (row - types.size()));
    }

    // Drops each type whose format says the plug-in is gone, and also each type whose format is
    // not registered with the format manager, since nothing could then load it or check for it.
    // Blacklisted files are not looked at.
    void CustomPluginListComponent::removeMissingPlugins()
    {
        // A copy of the list, so the references taken from it stay valid while entries are removed
        // from the list itself.
        const auto types = list.getTypes();
        for (int i = types.size(); --i >= 0;)
        {
            const auto& type = types.getReference (i);
            juce::AudioPluginFormat* format = nullptr;
            for (auto* f : formatManager->getFormats())
            {
                if (f->getName() == type.pluginFormatName)
                {
                    format = f;
                    break;
                }
            }

            if (format == nullptr || ! format->doesPluginStillExist (type))
                list.removeType (type);
        }
    }

    // The row may be -1 when nothing is selected, or lie past the types when it is a blacklisted
    // file, so getType has to cope with an index out of range.
    bool CustomPluginListComponent::canShowFolderForPlugin (CustomKnownPluginList& l, int row)
    {
        const auto path = l.getType (row).fileOrIdentifier;
        // Some formats use identifiers that are not paths. isAbsolutePath is asked before a
        // juce::File is made, because that constructor expects an absolute path and asserts in
        // debug builds otherwise.
        return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).exists();
    }

    void CustomPluginListComponent::showFolderForPlugin (CustomKnownPluginList& l, int row)
    {
        if (canShowFolderForPlugin (l, row))
            juce::File (l.getType (row).fileOrIdentifier).revealToUser();
    }

    // Both halves are needed: the directory scanner puts the file's entries back on the list's
    // blacklist, so clearing the list alone would bring the old failures back with the next scan.
    void CustomPluginListComponent::resetPluginBlacklist (CustomKnownPluginList& l)
    {
        l.clearBlacklistedFiles();
        l.deleteBlacklistFile();
    }

    juce::PopupMenu CustomPluginListComponent::createOptionsMenu()
    {
        juce::PopupMenu menu;
        menu.addItem ("Scan for a custom plug-in", [this] { scanForCustomPlugin(); });
        menu.addSeparator();
        menu.addItem ("Clear list", [this] { list.clear(); resetPluginBlacklist (list); });
        menu.addItem ("Reset Plugin Blacklist", [this] { resetPluginBlacklist (list); });
        menu.addSeparator();

        for (auto* format : formatManager->getFormats())
        {
            if (format->canScanForPlugins())
                menu.addItem ("Remove all " + format->getName() + " plug-ins", ! list.getTypesForFormat (*format).isEmpty(),
                              false, [this, format]
                              {
                                  // getTypesForFormat returns an array of its own, which lives as
                                  // long as the loop, so removing from the list does not disturb
                                  // the iteration.
                                  for (const auto& pd : list.getTypesForFormat (*format))
                                      list.removeType (pd);
                              });
        }

        menu.addSeparator();
        menu.addItem ("Remove selected plug-ins from list", table.getNumSelectedRows() > 0, false, [this] { removeSelectedPlugins(); });
        menu.addItem ("Remove any plug-ins whose files no longer exist", [this] { removeMissingPlugins(); });
        menu.addSeparator();

        // Read once while the menu is built, so the item is enabled for, and later acts on, the
        // same row number.
        const auto selectedRow = table.getSelectedRow();
        menu.addItem ("Show folder containing selected plug-in", canShowFolderForPlugin (list, selectedRow), false,
                      [this, selectedRow] { showFolderForPlugin (list, selectedRow); });
        return menu;
    }

    juce::PopupMenu CustomPluginListComponent::createMenuForRow (int row)
    {
        juce::PopupMenu menu;
        // A row that no longer exists gives an empty menu.
        if (row >= 0 && row < tableModel->getNumRows())
        {
            menu.addItem ("Remove plug-in from list", [this, row] { removePluginItem (row); });
            menu.addItem ("Show folder containing plug-in", canShowFolderForPlugin (list, row), false,
                          [this, row] { showFolderForPlugin (list, row); });
        }
        return menu;
    }

    void CustomPluginListComponent::scanForCustomPlugin()
    {
        // browseForFileToOpen blocks until the user decides; cancelling returns false and changes
        // nothing. A chosen file takes the same way as one dropped on the window.
        juce::FileChooser chooser ("Select a new plugin to scan for", {}, "*", true);
        if (chooser.browseForFileToOpen())
            filesDropped ({ chooser.getResult().getFullPathName() }, 0, 0);
    }

    void CustomPluginListComponent::filesDropped (const juce::StringArray& files, int, int)
    {
        // The array is only there because the call needs somewhere to put its results; what was
        // found reaches the table through the list's change message.
        juce::OwnedArray<juce::PluginDescription> typesFound;
        list.scanAndAddDragAndDroppedFiles (*formatManager, files, typesFound);
    }

    //==============================================================================
    void CustomPluginListComponent::scanFor()
    {
        // Starts one scan, with the first format that can scan, and then returns. The format
        // manager goes along, and the Scanner collects the default folders of every format that
        // can scan. Without such a format nothing happens.
        for (auto* format : formatManager->getFormats())
        {
            if (format->canScanForPlugins())
            {
                logLine ("CustomPluginListComponent::scanFor()", this);
                scanFor (*format, formatManager);
                return;
            }
        }
    }

    void CustomPluginListComponent::scanFor (juce::AudioPluginFormat& format, juce::AudioPluginFormatManager* manager)
    {
        // Hides the button that led here; showScanButtons brings it back after the report.
        if (showPathChooser)
            customScanButton.setVisible (false);
        else
            scanButton.setVisible (false);

        auto scanner = std::make_unique<Scanner> (*this, format, propertiesToUse, manager);
        // The assignment deletes a previous Scanner, whose destructor stops its threads. The new
        // one may already have started its scan in its constructor, but its timer and window
        // callbacks arrive through the message loop, so they find currentScanner set.
        currentScanner = std::move (scanner);
    }

    juce::String CustomPluginListComponent::makeReportText (const juce::StringArray& failedFiles,
                                                            const juce::StringArray& newBlacklistedFiles,
                                                            const juce::StringArray& foundInstrumentNames)
    {
        const auto section = [] (const juce::String& heading, const juce::StringArray& entries)
        {
            juce::StringArray shown;
            // Keeps what follows the last separator, after turning backslashes into slashes so
            // that one search serves both styles: "C:\VST\Foo.dll" becomes "Foo.dll". Text without
            // a separator stays whole.
            for (const auto& e : entries)
                shown.add (e.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false));
            return heading + ":\n\n" + shown.joinIntoString (", ");
        };

        // Empty groups leave no heading, and joining puts the blank line only between groups that
        // are there.
        juce::StringArray sections;
        if (! newBlacklistedFiles.isEmpty())
            sections.add (section ("The following files encountered fatal errors during validation", newBlacklistedFiles));
        if (! failedFiles.isEmpty())
            sections.add (section ("The following files appeared to be plugin files, but failed to load correctly", failedFiles));
        if (! foundInstrumentNames.isEmpty())
            sections.add (section ("The following Instruments have been found", foundInstrumentNames));
        return sections.joinIntoString ("\n\n");
    }

    // Called by the Scanner as its very last step, and deletes it. The three arrays are local
    // variables of Scanner::finishedScan and not members, so they stay valid here after the
    // Scanner is gone.
    void CustomPluginListComponent::scanFinished (const juce::StringArray& failedFiles, const juce::StringArray& newBlacklistedFiles,
                                                  const juce::StringArray& foundInstrumentNames)
    {
        logLine ("CustomPluginListComponent::scanFinished()", this);
        // The alerts below are answered later, when this component may already be deleted; their
        // callbacks test this pointer before using it.
        juce::Component::SafePointer<CustomPluginListComponent> safeThis (this);

        // The scan has ended once its object is gone: what its files could not keep is known.
        currentScanner.reset();
        // Adds the notice about an unwritten blacklist file to the report and so consumes it,
        // which keeps changeListenerCallback from showing it a second time. It must run after the
        // reset above, so that failures up to the end of the scan are included.
        const auto withNotice = [this] (const juce::String& message)
        {
            const auto unwritten = list.takeUnwrittenBlacklistNotice();
            lastReport = unwritten.isEmpty() ? message : message + "\n\n" + unwritten;
            logLine ("CustomPluginListComponent::scanFinished() shows: " + lastReport, this);
            return lastReport;
        };

        if (foundInstrumentNames.isEmpty())
        {
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "No Instruments found",
                                                    withNotice ("Seems like you have no Instruments installed"), "OK", this,
                                                    juce::ModalCallbackFunction::create ([safeThis] (int)
                                                    {
                                                        if (safeThis != nullptr)
                                                            safeThis->showScanButtons();
                                                    }));
            return;
        }

        logLine ("currentScanner got deleted", this);
        const auto text = withNotice (makeReportText (failedFiles, newBlacklistedFiles, foundInstrumentNames));
        logLine ("AlertWindow::showOkCancelBox Scanning complete", this);

        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::InfoIcon, "Scanning complete", text,
                                            "Close Scanner", "Ok", this,
                                            juce::ModalCallbackFunction::create ([safeThis] (int result)
                                            {
                                                if (safeThis == nullptr)
                                                    return;
                                                // 1 is the first button, "Close Scanner". quit only
                                                // asks the message loop to end, so the callback goes
                                                // on and shows the buttons in either case.
                                                if (result == 1)
                                                    juce::JUCEApplicationBase::quit();
                                                safeThis->showScanButtons();
                                            }));
    }

    //==============================================================================
    class CustomPluginListComponent::Scanner::ScanJob final : public juce::ThreadPoolJob
    {
    public:
        explicit ScanJob (Scanner& s) : juce::ThreadPoolJob ("pluginscan"), scanner (s)
        {
            logLine ("CustomPluginListComponent::Scanner::ScanJob()", this);
        }

        // Runs on a pool thread, and each of the numThreads jobs goes through this same loop,
        // drawing files from the shared directory scanner. It touches no windows: it leaves the
        // result in finished for the timer to act on.
        JobStatus runJob() override
        {
            logLine ("CustomPluginListComponent::Scanner::runJob()", this);

            for (;;)
            {
                // The directory scanner writes the name under the lock the timer reads it with.
                if (! scanner.directoryScanner->scanNextFile (scanner.pluginBeingScanned, true))
                {
                    scanner.finished = true;
                    break;
                }

                // Asked between files, so a stop request takes effect once the current test
                // returns. finished is not set here, because whoever stops the pool is already
                // ending the scan.
                if (shouldExit())
                    break;
            }

            logLine ("CustomPluginListComponent::Scanner::runJob() finishing....", this);
            return jobHasFinished;
        }

    private:
        Scanner& scanner;
    };

    CustomPluginListComponent::Scanner::Scanner (CustomPluginListComponent& o, juce::AudioPluginFormat& format,
                                                 juce::PropertiesFile* properties, juce::AudioPluginFormatManager* manager)
        : owner (o), formatToScan (format), propertiesToUse (properties),
          pathChooserWindow ("Select Plugin Locations to Scan...", "", juce::MessageBoxIconType::NoIcon),
          progressWindow ("Scanning for Instrument Plug-ins...", "Searching for all possible plug-in files...", juce::MessageBoxIconType::NoIcon),
          formatManager (manager)
    {
        logLine ("CustomPluginListComponent::Scanner::Scanner()", this);

        // startScan takes this set again, but it is needed here too: when the user cancels in the
        // path chooser, finishedScan runs without startScan, and old entries must not be reported
        // as new.
        for (const auto& id : owner.list.getBlacklistedFiles())
            initiallyBlacklistedFiles.insert (id);

        // Merges the default folders of every format that can scan, each folder once.
        juce::FileSearchPath path;
        if (formatManager != nullptr)
            for (auto* f : formatManager->getFormats())
                if (f->canScanForPlugins())
                    for (int i = 0; i < f->getDefaultLocationsToSearch().getNumPaths(); ++i)
                        path.addIfNotAlreadyThere (f->getDefaultLocationsToSearch()[i]);

        // With no folders to offer there is nothing to choose, so the chooser is skipped; pathList
        // is then left as it was created.
        if (path.getNumPaths() == 0)
        {
            startScan();
            return;
        }

        if (propertiesToUse != nullptr)
            addLastSearchPath (*propertiesToUse, formatToScan, path);

        pathList.setSize (500, 300);
        pathList.setPath (path);
        pathChooserWindow.addCustomComponent (&pathList);
        pathChooserWindow.addButton ("Scan", 1, juce::KeyPress (juce::KeyPress::returnKey));
        pathChooserWindow.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

        // The modal callback follows the window through a weak reference and passes a null window
        // once it is deleted; startScanCallback relies on this. The last argument, false, keeps
        // JUCE from deleting the window, which is a member of this object.
        if (owner.showPathChooser)
            pathChooserWindow.enterModalState (true,
                                               juce::ModalCallbackFunction::forComponent (startScanCallback, &pathChooserWindow, this),
                                               false);
        else
            startScan();
    }

    // Order matters: first the timer, so no callback finds a half-destroyed object, then the jobs,
    // and the directory scanner last because the jobs use it until they return.
    CustomPluginListComponent::Scanner::~Scanner()
    {
        logLine ("CustomPluginListComponent::Scanner::~Scanner()", this);
        stopTimer();

        if (pool != nullptr)
        {
            logLine ("CustomPluginListComponent::Scanner::~Scanner() calling pool->removeAllJobs(true, 60000);", this);
            // Asks running jobs to exit and waits for them for up to 60000 ms, one minute, as a
            // test in progress has to return first.
            pool->removeAllJobs (true, 60000);
            pool.reset();
        }

        directoryScanner.reset();
    }

    void CustomPluginListComponent::Scanner::addLastSearchPath (juce::PropertiesFile& properties, juce::AudioPluginFormat& format,
                                                                juce::FileSearchPath& path)
    {
        const auto key = "lastPluginScanPath_" + format.getName();

        // getValue falls back to the default folders only when the key is absent. A stored blank
        // value would otherwise count as an answer and give no folders, so it is removed first.
        if (properties.containsKey (key) && properties.getValue (key, {}).trim().isEmpty())
            properties.removeValue (key);

        const juce::FileSearchPath remembered (properties.getValue (key, format.getDefaultLocationsToSearch().toString()));
        for (int i = 0; i < remembered.getNumPaths(); ++i)
            path.addIfNotAlreadyThere (remembered[i]);
    }

    void CustomPluginListComponent::Scanner::setLastSearchPath (juce::PropertiesFile& properties, juce::AudioPluginFormat& format,
                                                                const juce::FileSearchPath& path)
    {
        const auto key = "lastPluginScanPath_" + format.getName();
        // An empty path is stored as no key at all, so the next scan starts from the format's
        // default folders again.
        if (path.getNumPaths() == 0)
            properties.removeValue (key);
        else
            properties.setValue (key, path.toString());
    }

    // True for a drive root, for one of the listed folders itself, and for a folder that contains
    // one of them. With a home folder of /Users/x, both /Users/x and /Users are caught, while
    // /Users/x/Plugins is not, as it lies inside the home folder and holds none of the others.
    bool CustomPluginListComponent::Scanner::isStupidPath (const juce::File& f)
    {
        juce::Array<juce::File> roots;
        juce::File::findFileSystemRoots (roots);
        if (roots.contains (f))
            return true;

        const juce::File::SpecialLocationType pathsThatWouldBeStupidToScan[] = {
            juce::File::globalApplicationsDirectory, juce::File::userHomeDirectory, juce::File::userDocumentsDirectory,
            juce::File::userDesktopDirectory, juce::File::tempDirectory, juce::File::userMusicDirectory,
            juce::File::userMoviesDirectory, juce::File::userPicturesDirectory
        };

        for (auto location : pathsThatWouldBeStupidToScan)
        {
            const auto special = juce::File::getSpecialLocation (location);
            if (f == special || special.isAChildOf (f))
                return true;
        }

        return false;
    }

    void CustomPluginListComponent::Scanner::startScanCallback (int result, juce::AlertWindow* window, Scanner* scanner)
    {
        logLine ("CustomPluginListComponent::Scanner::startScanCallback()", scanner);
        // The window is a member of the Scanner, so a null window means the Scanner has gone as
        // well and its pointer must not be used. finishedScan deletes the Scanner, hence nothing
        // follows the branch.
        if (window != nullptr && scanner != nullptr)
        {
            if (result != 0)
                scanner->warnUserAboutStupidPaths();
            else
                scanner->finishedScan();
        }
    }

    // Asks about the first doubtful folder and returns; the answer arrives in the callback. A yes
    // there starts the scan of the whole path list, without asking about folders further down.
    void CustomPluginListComponent::Scanner::warnUserAboutStupidPaths()
    {
        const auto path = pathList.getPath();
        for (int i = 0; i < path.getNumPaths(); ++i)
        {
            const auto f = path[i];
            if (isStupidPath (f))
            {
                juce::Component::SafePointer<CustomPluginListComponent> safeOwner (&owner);
                // Only compared with currentScanner until it is known to be the live one; a
                // captured this could tempt code to use it before that check.
                auto* self = this;
                juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, "Plugin Scanning",
                                                    "If you choose to scan folders that contain non-plugin files, "
                                                    "then scanning may take a long time, and can cause crashes when "
                                                    "attempting to load unsuitable files."
                                                    + juce::String ("\r\n")
                                                    + "Are you sure you want to scan the folder \"" + f.getFullPathName() + "\"?",
                                                    "Scan", "Cancel", nullptr,
                                                    juce::ModalCallbackFunction::create ([safeOwner, self] (int result)
                                                    {
                                                        // The scan object may have been replaced meanwhile.
                                                        if (safeOwner != nullptr && safeOwner->currentScanner.get() == self)
                                                            warnAboutStupidPathsCallback (result, self);
                                                    }));
                return;
            }
        }

        startScan();
    }

    // The caller has just checked that scanner is the current one. A no ends through finishedScan
    // like any other scan, so the report and the buttons still appear.
    void CustomPluginListComponent::Scanner::warnAboutStupidPathsCallback (int result, Scanner* scanner)
    {
        if (result != 0)
            scanner->startScan();
        else
            scanner->finishedScan();
    }

    // The steps build on each other: the directory scanner and its name lock must be in place
    // before the first job runs, and the progress window must be modal before the timer starts,
    // because timerCallback takes a window that is not modal for a cancelled scan.
    void CustomPluginListComponent::Scanner::startScan()
    {
        logLine ("CustomPluginListComponent::Scanner::startScan()", this);
        pathChooserWindow.setVisible (false);

        directoryScanner = std::make_unique<CustomPluginDirectoryScanner> (owner.list, formatToScan, pathList.getPath(),
                                                                          owner.allowAsync, formatManager);
        directoryScanner->setNameLock (&nameLock);

        // The directory scanner has just put the files of the blacklist file on the list's
        // blacklist: those failed in earlier scans. The report names only what crashed or hung
        // in this one, so the blacklist is taken again from here.
        initiallyBlacklistedFiles.clear();
        for (const auto& id : owner.list.getBlacklistedFiles())
            initiallyBlacklistedFiles.insert (id);

        if (propertiesToUse != nullptr)
        {
            // Remembers the folders before the first file is tested, and saves at once, so that
            // the choice survives if the program does not end normally.
            setLastSearchPath (*propertiesToUse, formatToScan, pathList.getPath());
            propertiesToUse->saveIfNeeded();
        }

        progressWindow.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        // The bar keeps a reference to progress and reads it by itself, so timerCallback only has
        // to set the member.
        progressWindow.addProgressBarComponent (progress);
        progressWindow.enterModalState();

        logLine ("CustomPluginListComponent::Scanner::startScan() calling pool.reset(new ThreadPool(numThreads))", this);
        pool = std::make_unique<juce::ThreadPool> (owner.numThreads);

        for (int i = 0; i < owner.numThreads; ++i)
        {
            logLine ("CustomPluginListComponent::Scanner::startScan() calling pool->addJob(new ScanJob(*this), true)", this);
            // true hands the job to the pool, which deletes it when it is done.
            pool->addJob (new ScanJob (*this), true);
        }

        // Every 20 ms, about 50 times a second, on the message thread, where windows may be
        // touched.
        startTimer (20);
    }

    void CustomPluginListComponent::Scanner::timerCallback()
    {
        if (directoryScanner != nullptr)
            progress = directoryScanner->getProgress();

        // Cancel and the escape key end the window's modal state; this turns that into the same
        // flag the jobs set when no files are left.
        if (! progressWindow.isCurrentlyModal())
            finished = true;

        if (finished)
        {
            finishedScan();
            // finishedScan has led to the deletion of this object, so no member may be read after
            // it.
            return;
        }

        juce::String name;
        {
            // The jobs assign this string on other threads, so it is copied under the lock; the
            // window is then updated without holding them up.
            const juce::ScopedLock sl (nameLock);
            name = pluginBeingScanned;
        }
        progressWindow.setMessage ("\n\n" + name);
    }

    // The common end of a scan, whether it is complete, cancelled in the progress window or given
    // up before it began. Stopping the timer first keeps it from coming here twice.
    void CustomPluginListComponent::Scanner::finishedScan()
    {
        logLine ("CustomPluginListComponent::Scanner::finishedScan()", this);
        stopTimer();

        // New entries are those not on the blacklist when the scan began: with A at the start and
        // A and B now, the report names B. The std::set also sorts them, so the order does not
        // depend on which thread failed first.
        std::set<juce::String> added;
        for (const auto& id : owner.list.getBlacklistedFiles())
            if (initiallyBlacklistedFiles.count (id) == 0)
                added.insert (id);

        juce::StringArray newBlacklistedFiles;
        for (const auto& id : added)
            newBlacklistedFiles.add (id);

        juce::StringArray foundInstrumentNames;
        {
            const juce::ScopedLock sl (owner.list.getTypesLock());
            // Names everything now on the list, including instruments found by earlier scans. One
            // that is listed in two formats under the same name appears once.
            for (const auto& desc : owner.list.getTypes())
                foundInstrumentNames.addIfNotAlreadyThere (desc.name);
        }

        // The directory scanner does not exist when the user cancelled before startScan. The array
        // is a copy, which scanFinished can still read after deleting this object.
        const auto failedFiles = directoryScanner != nullptr ? directoryScanner->getFailedFiles() : juce::StringArray();

        // The owner deletes this scan object; nothing may touch it afterwards.
        owner.scanFinished (failedFiles, newBlacklistedFiles, foundInstrumentNames);
    }
}
