#pragma once
#include <juce_core/juce_core.h>
#include <vector>

namespace ZB::Presets
{
    /** One scanned file or folder: a folder's children are its matching files and all its
        sub-folders, each scanned in turn, sorted by full path. */
    struct FolderNode
    {
        juce::File folder;
        juce::String wildcard;
        std::vector<FolderNode> children;

        FolderNode() = default;
        /** Scans at once. */
        FolderNode (const juce::File& folder, const juce::String& wildcard);

        void rescan();

    private:
        FolderNode (const juce::File& folder, const juce::String& wildcard, std::vector<juce::String>& ancestors);
        void rescan (std::vector<juce::String>& ancestors);
    };
}
