#include "FolderNode.h"
#include <algorithm>
#include <filesystem>

namespace ZB::Presets
{
    namespace
    {
        juce::String canonicalPath (const juce::File& folder)
        {
            std::error_code error;
            const auto path = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
            return error ? folder.getFullPathName() : juce::String (path.string());
        }

        bool pathOrder (const FolderNode& a, const FolderNode& b)
        {
            const auto& pa = a.folder.getFullPathName();
            const auto& pb = b.folder.getFullPathName();
            if (const auto c = pa.compareIgnoreCase (pb); c != 0)
                return c < 0;
            return pa.compare (pb) < 0;
        }
    }

    FolderNode::FolderNode (const juce::File& f, const juce::String& w)
        : folder (f), wildcard (w)
    {
        rescan();
    }

    FolderNode::FolderNode (const juce::File& f, const juce::String& w, std::vector<juce::String>& ancestors)
        : folder (f), wildcard (w)
    {
        rescan (ancestors);
    }

    void FolderNode::rescan()
    {
        std::vector<juce::String> ancestors;
        rescan (ancestors);
    }

    void FolderNode::rescan (std::vector<juce::String>& ancestors)
    {
        children.clear();
        if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
            return;

        // A linked folder that leads back up would make the walk endless.
        const auto self = canonicalPath (folder);
        if (std::find (ancestors.begin(), ancestors.end(), self) != ancestors.end())
            return;
        ancestors.push_back (self);

        for (auto& file : folder.findChildFiles (juce::File::findFiles, false, wildcard))
            children.push_back (FolderNode (file, wildcard, ancestors));
        for (auto& sub : folder.findChildFiles (juce::File::findDirectories, false, "*"))
            children.push_back (FolderNode (sub, wildcard, ancestors));

        ancestors.pop_back();
        std::sort (children.begin(), children.end(), pathOrder);
    }
}
