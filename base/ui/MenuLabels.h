#pragma once

// Item texts that the editor's looks draw in their own way. The menus that build these
// items must use exactly these texts (the looks compare ignoring case, except where noted).
namespace QM::MenuLabels
{
    // Menus drawn by QM::PluginLnF (pattern-preset menus and the editor's selectors).
    inline constexpr const char* heading = "INIT PRESET";                 // bold, plain colour
    inline constexpr const char* large[] = { "Favourites", "User" };      // larger font
    inline constexpr const char* capitals[] = { "Save", "Refreshing..." }; // upper case, centred
    inline constexpr const char* inset[] = { "Save as a new Varnel Preset", "Import Varnel Preset" };
    inline constexpr const char* saveIcon = "Save";                       // exact case; icon A
    inline constexpr const char* refreshIcon = "Refresh Varnel Presets";  // exact case; icon B

    // The sound selector's menu, drawn by QM::SoundSelComboBoxLnF.
    inline constexpr const char* soundHeading = "Instruments";
    inline constexpr const char* soundRemovable[] = { " (VST3)", " (VST2)", " (VST)" }; // first found is removed
    inline constexpr const char* noSound = "No Sound";                    // wide indent
    inline constexpr const char* internalSampler = "Internal Sampler";    // narrow indent, filled icon D
    inline constexpr const char* scanPlugins = "Scan for Plugins";        // outline icon C
}
