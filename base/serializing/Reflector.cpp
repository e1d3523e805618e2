#include "Reflector.h"

namespace ZB
{
    bool Reflector::isPresent (const juce::String& key, juce::var& out) const
    {
        out = getProperty (key);
        return ! out.isVoid() && ! out.isUndefined();
    }

    void Reflector::reflect (const juce::String& key, int& value)
    {
        if (isSaving())
            setProperty (key, value);
        else if (juce::var v; isPresent (key, v))
            value = (int) v;
    }

    void Reflector::reflect (const juce::String& key, bool& value)
    {
        if (isSaving())
            setProperty (key, value);
        else if (juce::var v; isPresent (key, v))
            value = (bool) v;
    }

    void Reflector::reflect (const juce::String& key, float& value)
    {
        if (isSaving())
            setProperty (key, (double) value);
        else if (juce::var v; isPresent (key, v))
            value = (float) (double) v;
    }

    void Reflector::reflect (const juce::String& key, double& value)
    {
        if (isSaving())
            setProperty (key, value);
        else if (juce::var v; isPresent (key, v))
            value = (double) v;
    }

    void Reflector::reflect (const juce::String& key, juce::String& value)
    {
        if (isSaving())
            setProperty (key, value);
        else if (juce::var v; isPresent (key, v))
            value = v.toString();
    }

    void Reflector::reflect (const juce::String& key, const juce::String& value)
    {
        if (isSaving())
            setProperty (key, value);
    }

    void Reflector::reflect (const juce::String& key, juce::File& value)
    {
        if (isSaving())
        {
            setProperty (key, value.getFullPathName());
        }
        else if (juce::var v; isPresent (key, v))
        {
            // A relative or foreign path would resolve against the working folder.
            const auto text = v.toString();
            if (juce::File::isAbsolutePath (text))
                value = juce::File (text);
        }
    }

    void Reflector::reflectParameter (const juce::String& key, juce::AudioProcessorParameter& parameter)
    {
        if (isSaving())
        {
            setProperty (key, parameter.getText (parameter.getValue(), 50));
        }
        else if (juce::var v; isPresent (key, v))
        {
            const auto newValue = parameter.getValueForText (v.toString());
            parameter.setValue (newValue);
            parameter.sendValueChangedMessageToListeners (newValue);
        }
    }

    void Reflector::reflectIntList (const juce::String& key, std::vector<int>& values)
    {
        if (isSaving())
        {
            for (auto& element : values)
                if (auto child = appendChild (key))
                    child->reflect ("value", element);
            return;
        }

        values.resize ((size_t) juce::jmax (0, getNumChildren()), 0);
        for (size_t i = 0; i < values.size(); ++i)
            if (auto child = getChild ((int) i))
                child->reflect ("value", values[i]);
    }

    void reflectText (juce::String& text, Reflector& reflector)
    {
        reflector.reflect ("text", text);
    }

    namespace Serializing
    {
        Reflector::Ptr TreeSaver::getChild (const juce::String& key)
        {
            juce::ValueTree child { juce::Identifier (key) };
            tree.appendChild (child, nullptr);
            return std::make_unique<TreeSaver> (child);
        }

        void TreeSaver::setProperty (const juce::String& key, const juce::var& value)
        {
            tree.setProperty (juce::Identifier (key), value, nullptr);
        }

        Reflector::Ptr TreeLoader::getChild (const juce::String& key)
        {
            auto child = tree.getChildWithName (juce::Identifier (key));
            if (! child.isValid())
                return nullptr;
            return std::make_unique<TreeLoader> (child);
        }

        Reflector::Ptr TreeLoader::getChild (int index)
        {
            return std::make_unique<TreeLoader> (tree.getChild (index));
        }

        juce::var TreeLoader::getProperty (const juce::String& key) const
        {
            if (auto* v = tree.getPropertyPointer (juce::Identifier (key)))
                return *v;
            return {};
        }

        juce::String TreeLoader::getChildKey (int index) const
        {
            auto child = tree.getChild (index);
            return child.isValid() ? child.getType().toString() : juce::String();
        }
    }
}
