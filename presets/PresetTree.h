#pragma once
#include "Description.h"
#include "FolderNode.h"
#include "PresetInfo.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <unordered_set>

namespace ZB::Presets
{
    /** Turns a file into a description, or nothing when it is no acceptable preset of the kind. */
    using Reader = std::function<std::unique_ptr<Description> (const juce::File&)>;

    /** The scanned form of one folder level: a popup menu of its presets and sub-folders,
        menu ids from a counter shared by a selection's trees, and names made unique per
        level by renaming files on disk and rewriting their header names. */
    struct Tree
    {
        juce::PopupMenu menu;
        PresetInfo* info = nullptr;
        FolderNode folderNode;
        int* counter = nullptr;
        int* selectedId = nullptr;
        juce::PopupMenu* parentMenu = nullptr;
        const Reader* reader = nullptr;
        std::vector<Description> descriptions;
        /** The names of `descriptions`, so that a folder of thousands is named in linear time. */
        std::unordered_set<juce::String> takenNames;
        std::vector<Tree> subTrees;
        /** The folder the whole walk began at: a rename or rewrite acts only inside it. */
        juce::File root;

        /** Scans the folder and builds at once; adds its menu to parentMenu as a sub-menu. */
        Tree (PresetInfo* info, const juce::String& folderPath, int* counter, int* selectedId,
              juce::PopupMenu* parentMenu, const Reader* reader, const StopFunction& stop);
        virtual ~Tree() = default;

        Tree (const Tree&) = default;
        Tree& operator= (const Tree&) = default;
        Tree (Tree&&) = default;
        Tree& operator= (Tree&&) = default;

        void build (const StopFunction& stop);

        /** "Default", or a name some description of this level already has (exact match). */
        bool isNameTaken (const juce::String& name) const;

        /** Gives the description a name free in this level, moving its file and rewriting the
            file's header name when it changes; then keeps it. Read-only presets, read-only
            files and what a link leads to elsewhere keep their names and files. The move and
            the rewrite are made in the folder the listing scanned, and only while it is still
            that folder inside the root (ZB::HeldFolder), whatever its path leads to by then. */
        void makeNameUnique (Description& description);

        /** Sub-trees' descriptions (each sorted by file time), then this level's. */
        std::vector<Description> getAllDescriptions() const;

        /** The description that matches, among those getAllDescriptions gives, found
            without copying or sorting them (for a match only one description can meet,
            such as an id or a file); nullptr when none does. */
        const Description* find (const std::function<bool (const Description&)>& matches) const;

    private:
        /** The same for the description of this scanned file (its path is the description's file). */
        void makeNameUnique (Description& description, const FolderNode& scanned);

        Tree (PresetInfo* info, FolderNode node, const juce::File& root, int* counter, int* selectedId,
              juce::PopupMenu* parentMenu, const Reader* reader, const StopFunction& stop);
    };
}
