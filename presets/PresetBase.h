#pragma once
#include "PresetInfo.h"

namespace ZB::Presets
{
    /** The abstract preset object: header, folders, extension, current file and modified flag,
        saved and loaded through the Reflector as a preset file or inside the plug-in state.
        A kind adds its body (reflectBody) and its folders and extension. */
    class Base
    {
    public:
        /** Header: not read-only, the program's identification strings, the default name,
            category "User", the current format version; no folders yet. */
        Base();
        virtual ~Base() = default;

        Base (const Base&) = delete;
        Base& operator= (const Base&) = delete;

        virtual bool setModified (bool modified);
        virtual juce::String getFileExtension() const;
        /** The program's identification strings (ignoring case) and a version at least the minimum. */
        virtual bool accepts (const Description& description) const;
        /** The factory and user preset folders under their labels. */
        virtual RootFolders getRootFolders() const;
        virtual void reflectBody (Reflector& reflector, bool asFile);
        virtual Version getMinimumVersion() const;

        /** load when the reflector loads, else save. */
        void reflect (Reflector& reflector, bool asFile);

        /** Reads the header (file) or state element (asFile false); applies it and reads the
            body only when its version reaches the minimum. Returns whether it was applied. */
        bool load (Reflector& reflector, bool asFile);
        void save (Reflector& reflector, bool asFile);

        /** Writes the preset file; false when it could not be written. */
        bool saveToFile (const juce::File& file, const juce::String& rootType = "Tree");

        /** Reads a preset file; false when it is missing, not XML, or its header is missing or
            too old (then nothing changes). */
        bool loadFromFile (const juce::File& file);

        /** The same for a preset file's parsed document element; false, changing nothing,
            for a document that holds a preset of another kind. */
        bool loadFromXml (const juce::XmlElement& xml);

        /** When a preset file's document holds a preset of another kind than this one (a
            sound preset given as a pattern preset: the same header, another body), that
            kind in words ("sound preset"); else empty. */
        juce::String otherKindIn (const juce::XmlElement& xml) const;

        /** Names the preset after the file and writes it there; keeps the file as current file
            only when it lies in the user folder. A failed write changes nothing; a
            write-protected file (factory content, another's through a link) is never
            written (false). */
        bool saveAs (const juce::File& file);

        /** Loads a file whose header is complete and clears the modified flag; false otherwise. */
        bool loadPresetFile (const juce::File& file);

        /** Saves under the preset's name (reduced to a legal file name) in the folder, numbered
            Name(1), Name(2) ... while the file exists. Returns the file written, or none. */
        std::optional<juce::File> saveIntoFolder (const juce::File& folder);

        /** Loads a file this kind accepts and saves it under a free name in the folder.
            False, changing nothing, for a file that is missing, unreadable, foreign or too old. */
        bool importPresetFile (const juce::File& file, const juce::File& folder);

        void setFolders (RootFolders folders, const juce::String& extension) { info.setFolders (std::move (folders), extension); }
        void setCurrentFile (const juce::String& path) { info.setCurrentFile (path); }
        juce::String getCurrentFile() const { return info.getCurrentFile(); }
        juce::String getExtension() const { return info.getExtension(); }

        juce::String getName() const { return info.getName(); }
        void setName (const juce::String& name) { info.setName (name); }
        bool isReadOnly() const { return info.isReadOnly(); }

        /** Whether the file lies in this kind's factory folder or below it, links and ".."
            resolved. Factory content is never written, whatever a header or a state says. */
        bool isInFactoryFolder (const juce::File& file) const;

        /** Whether the file lies in one of this kind's folders by its path, but a link on the
            way leads out of all of them (User/ext -> another project's folder): another's
            file, listed and read, never written. A link to a folder elsewhere that one of
            the kind's folders itself is (the user folder kept on another disk) leads nowhere
            out. */
        bool isReachedThroughLink (const juce::File& file) const;

        /** A file no save writes: factory content, or another's reached through a link. */
        bool isWriteProtectedFile (const juce::File& file) const;

        /** Read-only by its header, or its current file is write-protected
            (isWriteProtectedFile): a save must not write over the current file. */
        bool isWriteProtected() const;
        bool isModified() const { return info.isModified(); }
        Header getHeader() const { return info.getHeader(); }
        /** Makes the browsers refresh (a restored plug-in state calls it). */
        void bumpChangeCounter() { info.bumpChangeCounter(); }
        /** The root folder under the label in a fresh root-folder list (empty when absent). */
        juce::File getRootFolder (const juce::String& label) const;

        PresetInfo& getInfo() { return info; }
        const PresetInfo& getInfo() const { return info; }

    protected:
        PresetInfo info;
    };
}
