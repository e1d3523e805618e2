#pragma once

// The fixed texts of the preset files, the plug-in state form and the preset folders.
// Files written with other texts are not interchangeable, so each text lives here once.
namespace ZB::Presets::Texts
{
    /** The format version written into every header; must compare at least minimumVersion. */
    inline constexpr const char* formatVersion = "1.0.0";
    inline constexpr const char* minimumVersion = "0.2.2";

    /** The program's two identification strings. */
    inline constexpr const char* idA = "Quellmark";
    inline constexpr const char* idB = "Tindral";

    inline constexpr const char* rootType = "Tree";
    inline constexpr const char* headerChild = "Info";
    inline constexpr const char* nameKey = "name";
    inline constexpr const char* categoryKey = "category";
    inline constexpr const char* idBKey = "product";
    inline constexpr const char* versionKey = "version";
    inline constexpr const char* idAKey = "maker";
    inline constexpr const char* readOnlyKey = "readOnly";
    inline constexpr const char* defaultCategory = "User";

    /** The state element inside the plug-in state and its two own attributes. */
    inline constexpr const char* stateChild = "presetState";
    inline constexpr const char* modifiedKey = "modified";
    inline constexpr const char* currentFileKey = "currentFile";

    /** Every preset kind's initial name; a scanned file may never take it. */
    inline constexpr const char* defaultName = "Default";
    inline constexpr const char* baseExtension = "TindralPreset";

    /** The file extensions of the two preset kinds (without the dot). With baseExtension
        these are the only extensions a preset name ever loses: a dot inside a name is
        part of it ("Groove 1.5", "Mr. Bass"). */
    inline constexpr const char* patternExtension = "SVNPreset";
    inline constexpr const char* soundExtension = "TindralSound";

    /** The child that holds a kind's body in its files: the two kinds share the header, so
        this child, not the file's extension, tells which kind a file holds. */
    struct KindOfFile
    {
        const char* extension;
        const char* bodyChild;
        const char* name;   // as the musician is told of it
    };
    inline constexpr const char* patternBodyChild = "sequenceState";
    inline constexpr const char* soundBodyChild = "hostManager";
    inline constexpr KindOfFile kindsOfFile[] = {
        { patternExtension, patternBodyChild, "pattern preset" },
        { soundExtension, soundBodyChild, "sound preset" },
    };

    /** Root-folder labels shared by every preset kind and browser. */
    inline constexpr const char* factoryLabel = "Factory";
    inline constexpr const char* userLabel = "User";
    inline constexpr const char* favouritesLabel = "Favourites";

    /** Folder names below the roots. */
    inline constexpr const char* presetsFolder = "Presets";
    inline constexpr const char* factoryFolder = "Factory";
    inline constexpr const char* userFolder = "User";
    inline constexpr const char* favouritesFolder = "Favourites";
}
