#include "Reflector.h"
#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>
#include <optional>

namespace ZB
{
    namespace
    {
        /** The number a saved value holds, read without the framework's text conversions
            (their exponent and sign arithmetic can overflow on hostile text). Text that does
            not start with a number, and an out-of-range exponent, give nothing. */
        std::optional<double> readNumber (const juce::var& v)
        {
            if (v.isInt() || v.isInt64() || v.isBool())
                return (double) (juce::int64) v;
            if (v.isDouble())
                return (double) v;
            if (! v.isString())
                return std::nullopt;

            const auto text = v.toString().trim();
            const auto* begin = text.toRawUTF8();
            const auto* end = begin + text.getNumBytesAsUTF8();
            if (begin != end && *begin == '+')
                ++begin;

            double result = 0.0;
            const auto [next, error] = std::from_chars (begin, end, result);
            if (error != std::errc() || next == begin)
                return std::nullopt;
            return result;
        }

        constexpr int maxParameterTextLength = 256;

        /** A run of more digits than any parameter text holds: the framework's readers
            would overflow their int arithmetic on it (exponents, the lowest int negated). */
        bool hasOverlongDigitRun (const juce::String& text)
        {
            int run = 0;
            for (auto c : text)
            {
                run = juce::CharacterFunctions::isDigit (c) ? run + 1 : 0;
                if (run > 9)
                    return true;
            }
            return false;
        }

        int toInt (double number)
        {
            constexpr auto lowest = (double) std::numeric_limits<int>::lowest();
            constexpr auto highest = (double) std::numeric_limits<int>::max();
            return (int) juce::jlimit (lowest, highest, number);
        }
    }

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
            if (const auto number = readNumber (v); number && ! std::isnan (*number))
                value = toInt (*number);
    }

    void Reflector::reflect (const juce::String& key, bool& value)
    {
        if (isSaving())
            setProperty (key, value);
        else if (juce::var v; isPresent (key, v))
        {
            const auto text = v.toString().trim();
            if (text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes"))
                value = true;
            else if (text.equalsIgnoreCase ("false") || text.equalsIgnoreCase ("no"))
                value = false;
            else if (const auto number = readNumber (v); number && ! std::isnan (*number))
                value = *number != 0.0;
        }
    }

    void Reflector::reflect (const juce::String& key, float& value)
    {
        if (isSaving())
            setProperty (key, (double) value);
        else if (juce::var v; isPresent (key, v))
            if (const auto number = readNumber (v))
            {
                // Beyond the float range the value becomes an infinity, as the reader of
                // the field expects any non-finite value to be.
                constexpr auto largest = (double) std::numeric_limits<float>::max();
                value = std::abs (*number) > largest ? (float) std::copysign (HUGE_VAL, *number) : (float) *number;
            }
    }

    void Reflector::reflect (const juce::String& key, double& value)
    {
        if (isSaving())
            setProperty (key, value);
        else if (juce::var v; isPresent (key, v))
            if (const auto number = readNumber (v))
                value = *number;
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
            // Parameter texts are short; the framework's number reading overflows on an
            // exponent with many digits, so such a text is not handed to it.
            const auto text = v.toString();
            if (text.length() > maxParameterTextLength || hasOverlongDigitRun (text))
                return;

            const auto newValue = parameter.getValueForText (text);
            if (! std::isfinite (newValue))
                return;

            // Told to the host as an edit, a restore would mark a project that just opened
            // as changed; the restorer asks the host to read the values afterwards instead.
            parameter.setValue (juce::jlimit (0.0f, 1.0f, newValue));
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

        juce::var AttributeLoader::getProperty (const juce::String& key) const
        {
            // As the value tree takes an element's attributes: the first of a name counts,
            // and one named "base64:" and the name holds its value in base 64 (a value that
            // does not decode keeps the whole name).
            constexpr const char* base64Prefix = "base64:";
            for (const auto& [name, value] : attributes)
            {
                if (name.startsWith (base64Prefix))
                {
                    juce::MemoryBlock block;
                    if (block.fromBase64Encoding (value))
                    {
                        if (name.substring ((int) std::strlen (base64Prefix)) == key)
                            return block;
                        continue;
                    }
                }
                if (name == key)
                    return value;
            }
            return {};
        }

        juce::String TreeLoader::getChildKey (int index) const
        {
            auto child = tree.getChild (index);
            return child.isValid() ? child.getType().toString() : juce::String();
        }
    }
}
