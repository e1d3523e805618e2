#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <utility>
#include <vector>

namespace ZB
{
    class ReflectorBase
    {
    public:
        virtual ~ReflectorBase() = default;
    };

    /** The serialisation visitor. One reflect function per class visits its
        fields by key; the same function saves (writes the fields) and loads
        (reads each field whose key is present, leaving the others as they are).
        The order and the keys of the calls are the saved format. */
    class Reflector : public ReflectorBase
    {
    public:
        using Ptr = std::unique_ptr<Reflector>;

        virtual bool isLoading() const = 0;
        /** Saving: appends a new child of this type. Loading: the first child of that type, or null. */
        virtual Ptr getChild (const juce::String& key) = 0;
        /** Loading: child number index (an empty reader when out of range). Saving: null. */
        virtual Ptr getChild (int index) = 0;
        virtual Ptr appendChild (const juce::String& key) { return getChild (key); }
        virtual void setProperty (const juce::String& key, const juce::var& value) = 0;
        virtual juce::var getProperty (const juce::String& key) const = 0;
        virtual juce::String getChildKey (int index) const = 0;
        virtual int getNumChildren() const = 0;

        bool isSaving() const { return ! isLoading(); }

        void reflect (const juce::String& key, int& value);
        void reflect (const juce::String& key, bool& value);
        void reflect (const juce::String& key, float& value);
        void reflect (const juce::String& key, double& value);
        void reflect (const juce::String& key, juce::String& value);
        /** Written when saving, never applied when loading. */
        void reflect (const juce::String& key, const juce::String& value);
        /** Loading keeps the field unless the text is an absolute path on this system. */
        void reflect (const juce::String& key, juce::File& value);

        /** Saves the parameter's display text; loading converts it back and tells nobody:
            a load restores a state, which is no edit, and the host reads the values itself
            afterwards. */
        void reflectParameter (const juce::String& key, juce::AudioProcessorParameter& parameter);

        /** A list of ints: one child "key" per element, each with the attribute "value". */
        void reflectIntList (const juce::String& key, std::vector<int>& values);

        /** A list of records with a member reflect (Reflector&): one child "key" per element.
            Loading resizes the list to the number of children and reads them by position. */
        template <typename Element>
        void reflectList (const juce::String& key, std::vector<Element>& elements)
        {
            if (isSaving())
            {
                for (auto& element : elements)
                    if (auto child = appendChild (key))
                        element.reflect (*child);
                return;
            }

            elements.resize ((size_t) juce::jmax (0, getNumChildren()));
            for (size_t i = 0; i < elements.size(); ++i)
                if (auto child = getChild ((int) i))
                    elements[i].reflect (*child);
        }

        /** Visits a sub-object under its own child, if there is one. */
        template <typename Object>
        void reflectChild (const juce::String& key, Object& object)
        {
            if (auto child = getChild (key))
                object.reflect (*child);
        }

    protected:
        bool isPresent (const juce::String& key, juce::var& out) const;
    };

    /** Stores a string as the attribute "text" of the visitor it is given. */
    void reflectText (juce::String& text, Reflector& reflector);

    namespace Serializing
    {
        /** The Reflector that builds a new ValueTree with the given root type. */
        class TreeSaver : public Reflector
        {
        public:
            explicit TreeSaver (const juce::String& rootType) : tree (juce::Identifier (rootType)) {}
            explicit TreeSaver (juce::ValueTree target) : tree (std::move (target)) {}

            bool isLoading() const override { return false; }
            Ptr getChild (const juce::String& key) override;
            Ptr getChild (int) override { return nullptr; }
            void setProperty (const juce::String& key, const juce::var& value) override;
            juce::var getProperty (const juce::String&) const override { return {}; }
            juce::String getChildKey (int) const override { return {}; }
            int getNumChildren() const override { return 0; }

            juce::ValueTree tree;
        };

        /** The Reflector that reads an existing ValueTree (an invalid tree reads as empty). */
        class TreeLoader : public Reflector
        {
        public:
            explicit TreeLoader (juce::ValueTree source) : tree (std::move (source)) {}

            bool isLoading() const override { return true; }
            Ptr getChild (const juce::String& key) override;
            Ptr getChild (int index) override;
            void setProperty (const juce::String&, const juce::var&) override {}
            juce::var getProperty (const juce::String& key) const override;
            juce::String getChildKey (int index) const override;
            int getNumChildren() const override { return tree.getNumChildren(); }

            juce::ValueTree tree;
        };

        /** The Reflector that reads the attributes of one XML element (name, value, in the
            order they stand) as a TreeLoader reads the value tree made from that element,
            without making it: for a header read from thousands of files. It has no children. */
        class AttributeLoader : public Reflector
        {
        public:
            using Attributes = std::vector<std::pair<juce::String, juce::String>>;

            explicit AttributeLoader (const Attributes& source) : attributes (source) {}

            bool isLoading() const override { return true; }
            Ptr getChild (const juce::String&) override { return nullptr; }
            Ptr getChild (int) override { return std::make_unique<AttributeLoader> (none); }
            void setProperty (const juce::String&, const juce::var&) override {}
            juce::var getProperty (const juce::String& key) const override;
            juce::String getChildKey (int) const override { return {}; }
            int getNumChildren() const override { return 0; }

        private:
            const Attributes& attributes;
            inline static const Attributes none;
        };
    }
}
