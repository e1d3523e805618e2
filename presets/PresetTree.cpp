#include "PresetTree.h"
#include "PresetFiles.h"
#include "PresetTexts.h"
#include "platform/FileNames.h"
#include "platform/FilePermissions.h"
#include "platform/HeldFolder.h"
#include <algorithm>

namespace ZB::Presets
{
    namespace
    {
        /** Oldest first by the times given, one per description; equal times keep their order. */
        void sortByTimes (std::vector<Description>& descriptions, const std::vector<juce::int64>& times)
        {
            std::vector<std::pair<juce::int64, size_t>> order;
            order.reserve (descriptions.size());
            for (size_t i = 0; i < descriptions.size(); ++i)
                order.emplace_back (times[i], i);

            std::stable_sort (order.begin(), order.end(),
                              [] (const auto& a, const auto& b) { return a.first < b.first; });

            std::vector<Description> sorted;
            sorted.reserve (descriptions.size());
            for (auto& [time, index] : order)
                sorted.push_back (std::move (descriptions[index]));
            descriptions = std::move (sorted);
        }

        juce::int64 fileTime (const juce::String& path)
        {
            return juce::File (path).getLastModificationTime().toMilliseconds();
        }

        /** By the files' times as they are now. */
        void sortByFileTime (std::vector<Description>& descriptions)
        {
            std::vector<juce::int64> times;
            times.reserve (descriptions.size());
            for (auto& description : descriptions)
                times.push_back (fileTime (description.file));
            sortByTimes (descriptions, times);
        }

        /** What file.getFileExtension() == extension answers, without copying the extension
            out of every path of a listing: an extension with its one dot at the start and no
            separator is a path's extension exactly when the path ends in it; any other can
            be no path's. */
        struct ExtensionTest
        {
            explicit ExtensionTest (const juce::String& e)
                : extension (e), possible (e.startsWithChar ('.') && ! e.substring (1).containsAnyOf ("./")) {}

            bool matches (const juce::File& file) const { return possible && file.getFullPathName().endsWith (extension); }

            juce::String extension;
            bool possible;
        };
    }

    Tree::Tree (PresetInfo* i, const juce::String& folderPath, int* c, int* s,
                juce::PopupMenu* p, const Reader* r, const StopFunction& stop)
        : Tree (i, FolderNode (juce::File::isAbsolutePath (folderPath) ? juce::File (folderPath) : juce::File(), "*", stop),
                juce::File::isAbsolutePath (folderPath) ? juce::File (folderPath) : juce::File(), c, s, p, r, stop)
    {
    }

    Tree::Tree (PresetInfo* i, FolderNode node, const juce::File& rootFolder, int* c, int* s,
                juce::PopupMenu* p, const Reader* r, const StopFunction& stop)
        : info (i), folderNode (std::move (node)), counter (c), selectedId (s), parentMenu (p), reader (r), root (rootFolder)
    {
        build (stop);
    }

    void Tree::build (const StopFunction& stop)
    {
        descriptions.clear();
        takenNames.clear();
        subTrees.clear();
        menu.clear();

        const auto currentFile = info->getCurrentFile();
        const ExtensionTest extension ("." + info->getExtension());
        // The files' times as their reader found them; a file renamed here has a new one.
        std::vector<juce::int64> times;

        for (auto& child : folderNode.children)
        {
            if (stop && stop())
                break;

            if (child.isFolder)
            {
                // The child node is already scanned; the sub-tree builds from it.
                subTrees.push_back (Tree (info, child, root, counter, selectedId, &menu, reader, stop));
                continue;
            }

            // Linux file names are case-sensitive, and so is the extension test.
            if (! extension.matches (child.folder) || reader == nullptr || ! *reader)
                continue;

            auto description = (*reader) (child.folder);
            if (description == nullptr)
                continue;

            const int id = ++(*counter);
            const auto& path = child.folder.getFullPathName();
            description->file = path;
            description->id = id;

            makeNameUnique (*description, child);
            const auto& kept = descriptions.back();
            times.push_back (kept.file == path && kept.fileTime >= 0 ? kept.fileTime : fileTime (kept.file));

            auto text = kept.name;
            if (kept.file == currentFile)
            {
                if (info->isModified())
                    text << "*";
                *selectedId = id;
            }
            menu.addItem (id, text, true, false);
        }

        if (parentMenu != nullptr)
            parentMenu->addSubMenu (folderNode.folder.getFileName(), menu, true);

        sortByTimes (descriptions, times);
    }

    bool Tree::isNameTaken (const juce::String& name) const
    {
        if (name == Texts::defaultName)
            return true;
        return takenNames.count (name) > 0;
    }

    void Tree::makeNameUnique (Description& description)
    {
        // Known by its path alone: a link is taken for one that leads elsewhere.
        FolderNode scanned;
        scanned.folder = juce::File (description.file);
        scanned.outside = scanned.folder.isSymbolicLink();
        makeNameUnique (description, scanned);
    }

    void Tree::makeNameUnique (Description& description, const FolderNode& scanned)
    {
        const auto& file = scanned.folder;
        const auto stem = presetStem (file);
        const auto extension = info->getExtension();

        if (isNameTaken (description.name) || description.name != stem)
        {
            // The header name becomes a file name: one safe name inside this folder. The
            // preset's own file does not block its own name.
            const auto candidate = listedStem (description.name, stem, [&] (const juce::String& name)
            {
                return isNameTaken (name)
                    || (siblingPresetFileExists (file, name, extension)
                        && presetFileIn (file.getParentDirectory(), name, extension) != file);
            });

            // What a link leads to elsewhere is another's to name, and a file made read-only
            // was meant to stay as it is: both keep their names, as read-only presets do.
            if (! description.readOnly && ! scanned.outside && ! ZB::isReadOnlyFile (file))
            {
                description.name = candidate;
                // In the folder the walk listed, still inside the root: a folder of the root
                // replaced by a link meanwhile leads elsewhere, and nothing is done there.
                const auto folder = file.getParentDirectory();
                ZB::HeldFolder held (folder, folder == folderNode.folder ? folderNode.identity : std::nullopt, root);
                if (renamePresetFile (held, file, candidate, extension))
                {
                    const auto moved = presetFileIn (folder, candidate, extension);
                    description.file = moved.getFullPathName();
                    renamePresetInFile (held, moved);
                }
                // A failed move keeps the old path; the next scan tries again.
            }
        }

        descriptions.push_back (description);
        takenNames.insert (description.name);
    }

    const Description* Tree::find (const std::function<bool (const Description&)>& matches) const
    {
        for (auto& sub : subTrees)
            if (sub.folderNode.folder.isDirectory())
                if (auto* found = sub.find (matches))
                    return found;
        for (auto& description : descriptions)
            if (matches (description))
                return &description;
        return nullptr;
    }

    std::vector<Description> Tree::getAllDescriptions() const
    {
        std::vector<Description> all;
        for (auto& sub : subTrees)
        {
            if (! sub.folderNode.folder.isDirectory())
                continue;
            auto subDescriptions = sub.getAllDescriptions();
            sortByFileTime (subDescriptions);
            all.insert (all.end(), subDescriptions.begin(), subDescriptions.end());
        }
        all.insert (all.end(), descriptions.begin(), descriptions.end());
        return all;
    }
}
