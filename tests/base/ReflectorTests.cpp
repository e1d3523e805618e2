/*
 * Checks the saving and loading of objects through a single reflect method. An object names its
 * fields to a Reflector; a TreeSaver writes them into a value tree, and a TreeLoader fills them
 * from one, so the same code serves both directions. The save and load helpers take a Record
 * through XML text. In loading, a key that is absent or holds nothing usable leaves the field as
 * it was, which is why many tests give a field a value first.
 */
#include "base/serializing/Reflector.h"
#include <gtest/gtest.h>

using ZB::Serializing::TreeLoader;
using ZB::Serializing::TreeSaver;

namespace
{
    struct Inner
    {
        int value = 0;
        void reflect (ZB::Reflector& r) { r.reflect ("value", value); }
    };

    struct Record
    {
        int number = 0;
        bool flag = false;
        float amount = 0.0f;
        juce::String name;
        juce::File file;
        std::vector<int> list;
        std::vector<Inner> inners;

        // The order of these calls is the order of the attributes in the saved text, and the keys
        // are part of the stored format.
        void reflect (ZB::Reflector& r)
        {
            r.reflect ("number", number);
            r.reflect ("flag", flag);
            r.reflect ("amount", amount);
            r.reflect ("name", name);
            r.reflect ("file", file);
            // getChild gives null when the loaded tree has no such child, and then the list keeps
            // what it held.
            if (auto wrapper = r.getChild ("list"))
                wrapper->reflectIntList ("item", list);
            if (auto wrapper = r.getChild ("inners"))
                wrapper->reflectList ("inner", inners);
        }
    };

    // Takes the record by plain reference because reflect must be able to write to the fields as
    // well, even though saving only reads them.
    juce::String save (Record& record)
    {
        TreeSaver saver ("Root");
        record.reflect (saver);
        return saver.tree.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    void load (Record& record, const juce::String& xml)
    {
        TreeLoader loader (juce::ValueTree::fromXml (xml));
        record.reflect (loader);
    }
}

TEST (Reflector, savesAttributesInVisitingOrderAndLoadsThemBack)
{
    Record saved;
    saved.number = -7;
    saved.flag = true;
    // 0.1 has no exact float form, yet the loaded value is compared for equality, so the text must
    // hold enough digits to give the same float back.
    saved.amount = 0.1f;
    saved.name = "Hello";
    saved.file = juce::File ("/tmp/some file.txt");
    saved.list = { 1, 2, 3, 4 };
    saved.inners = { { 5 }, { 6 } };

    const auto xml = save (saved);
    EXPECT_TRUE (xml.startsWith ("<Root number=\"-7\" flag=\"1\" amount=\"")) << xml;
    EXPECT_TRUE (xml.contains ("<list><item value=\"1\"/><item value=\"2\"/>")) << xml;

    Record loaded;
    // Longer than the saved list and with other values, so the load must shorten it from eight
    // elements to four as well as overwrite them.
    loaded.list.assign (8, 9);
    load (loaded, xml);
    EXPECT_EQ (loaded.number, -7);
    EXPECT_TRUE (loaded.flag);
    EXPECT_EQ (loaded.amount, 0.1f);
    EXPECT_EQ (loaded.name, "Hello");
    EXPECT_EQ (loaded.file.getFullPathName(), "/tmp/some file.txt");
    EXPECT_EQ (loaded.list, (std::vector<int> { 1, 2, 3, 4 }));
    ASSERT_EQ (loaded.inners.size(), 2u);
    EXPECT_EQ (loaded.inners[1].value, 6);
}

TEST (Reflector, absentKeysAndChildrenKeepTheirValues)
{
    Record record;
    record.number = 5;
    record.flag = true;
    record.list = { 7, 7 };
    load (record, "<Root name=\"x\"/>");
    EXPECT_EQ (record.number, 5);
    EXPECT_TRUE (record.flag);
    EXPECT_EQ (record.name, "x");
    EXPECT_EQ (record.list, (std::vector<int> { 7, 7 }));
}

TEST (Reflector, loadingReadsTheNumberATextStartsWithAndKeepsTheFieldOtherwise)
{
    Record record;
    record.number = 5;
    // "abc" does not start with a number, so the field keeps 5. "2.5x" is read up to the x, and
    // "yes" turns the flag from false to true.
    load (record, "<Root number=\"abc\" flag=\"yes\" amount=\"2.5x\"/>");
    EXPECT_EQ (record.number, 5);
    EXPECT_TRUE (record.flag);
    EXPECT_EQ (record.amount, 2.5f);

    // Hostile numbers: no overflow, ints limited to their range, huge exponents ignored.
    struct Case { const char* number; int expected; };
    // Values beyond the int range end at its limits, and so does "inf", while "nan" and the huge
    // exponent leave the 7 in place. Fractions are cut off, so " 3.9 " gives 3. The lowest int is
    // written as a subtraction because 2147483648 alone does not fit an int.
    const Case cases[] = { { "-2147483648", -2147483647 - 1 }, { "99999999999", 2147483647 }, { "-1e300", -2147483647 - 1 },
                           { "1e99999999999", 7 }, { "nan", 7 }, { "inf", 2147483647 }, { "+12", 12 }, { " 3.9 ", 3 } };
    for (const auto& c : cases)
    {
        // Set anew for each case, so that an expected 7 means the field was left alone.
        record.number = 7;
        load (record, "<Root number=\"" + juce::String (c.number) + "\"/>");
        EXPECT_EQ (record.number, c.expected) << c.number;
    }
}

TEST (Reflector, listElementsLoadByPositionWhateverTheirType)
{
    Record record;
    // The elements are named a and b instead of "item". Only their position counts, so the list
    // still becomes 3, 4.
    load (record, "<Root><list><a value=\"3\"/><b value=\"4\"/></list><inners/></Root>");
    EXPECT_EQ (record.list, (std::vector<int> { 3, 4 }));
    EXPECT_TRUE (record.inners.empty());
}

TEST (Reflector, twoChildrenWithOneKeyAreBothSavedAndTheFirstIsRead)
{
    TreeSaver saver ("Root");
    // Different values show which child is read: both x and y end up as 1, since each lookup by
    // key starts from the first child.
    Inner a { 1 }, b { 2 };
    saver.reflectChild ("inner", a);
    saver.reflectChild ("inner", b);
    EXPECT_EQ (saver.tree.getNumChildren(), 2);

    TreeLoader loader (saver.tree);
    Inner x, y;
    loader.reflectChild ("inner", x);
    loader.reflectChild ("inner", y);
    EXPECT_EQ (x.value, 1);
    EXPECT_EQ (y.value, 1);
}

TEST (Reflector, relativeOrForeignPathsDoNotReplaceAFile)
{
    for (auto text : { "relative/file.txt", "C:\\Users\\me\\file.txt", "file.txt" })
    {
        Record record;
        record.file = juce::File ("/keep/this");
        // None of these texts is an absolute path on this system, so the file set before must
        // stay.
        load (record, "<Root file=\"" + juce::String (text) + "\"/>");
        EXPECT_EQ (record.file.getFullPathName(), "/keep/this") << text;
    }
}

TEST (Reflector, constantStringsAreWrittenButNeverLoaded)
{
    TreeSaver saver ("Root");
    // A temporary has no field behind it to load into, so it can only be written.
    saver.reflect ("Name", juce::String ("Fixed"));
    EXPECT_EQ (saver.tree.getProperty ("Name").toString(), "Fixed");
}

TEST (Reflector, loaderOnAnInvalidTreeReadsAsEmpty)
{
    TreeLoader loader { juce::ValueTree() };
    EXPECT_EQ (loader.getNumChildren(), 0);
    EXPECT_EQ (loader.getChild ("x"), nullptr);
    // Asking by index gives a loader even where there is no child, while asking by key gives null.
    // Only the keyed form needs a null check.
    EXPECT_NE (loader.getChild (3), nullptr);
    EXPECT_EQ (loader.getChildKey (0), juce::String());
    EXPECT_TRUE (loader.getProperty ("a").isVoid());
}

// Loading restores a state, which is no edit: the value is taken and nobody is told.
TEST (Reflector, parameterTextRoundTripTellsNoListenerWhenLoading)
{
    juce::AudioParameterChoice choice ({ "TempoMultiplier", 1 }, "Tempo", { "1/2", "1", "2" }, 1);
    TreeSaver saver ("Params");
    // 1.0 on the scale of 0 to 1 is the last of the three choices, at index 2.
    choice.setValueNotifyingHost (1.0f);
    saver.reflectParameter ("TempoMultiplier", choice);
    EXPECT_EQ (saver.tree.getProperty ("TempoMultiplier").toString(), "2");

    struct Listener : juce::AudioProcessorParameter::Listener
    {
        int changes = 0;
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
    } listener;
    // Moves the choice away from the saved one, so that loading has a real change to make. The
    // listener is added only afterwards and so does not count this step.
    choice.setValueNotifyingHost (0.0f);
    choice.addListener (&listener);
    TreeLoader loader (saver.tree);
    loader.reflectParameter ("TempoMultiplier", choice);
    EXPECT_EQ (choice.getIndex(), 2);
    EXPECT_EQ (listener.changes, 0);
    choice.removeListener (&listener);
}

// A listing reads thousands of headers from their attributes alone: each key reads what the
// value tree made from the element reads, whatever the attributes hold.
TEST (Reflector, attributeLoaderReadsWhatTheTreeOfTheElementReads)
{
    // The cases cover a repeated name, a plain and a base64: attribute for one key in either
    // order, text that is not base 64, and an element with no attributes.
    const char* elements[] = {
        "<Info name=\"Song\" category=\"Bass\" readOnly=\"1\"/>",
        "<Info name=\"first\" category=\"x\" name=\"second\"/>",
        "<Info base64:name=\"U29uZw==\" category=\"c\"/>",
        "<Info base64:name=\"not base 64!\" name=\"plain\"/>",
        "<Info name=\"plain\" base64:name=\"U29uZw==\"/>",
        "<Info/>",
    };

    for (const auto* text : elements)
    {
        SCOPED_TRACE (text);
        const auto xml = juce::parseXML (juce::String (text));
        ASSERT_NE (xml, nullptr);
        ZB::Serializing::AttributeLoader::Attributes attributes;
        // The attributes are passed on in document order, repeats included, because the order can
        // decide which one of a repeated name is read.
        for (int i = 0; i < xml->getNumAttributes(); ++i)
            attributes.emplace_back (xml->getAttributeName (i), xml->getAttributeValue (i));

        ZB::Serializing::AttributeLoader fromAttributes (attributes);
        TreeLoader fromTree (juce::ValueTree::fromXml (*xml));
        // Besides ordinary keys this asks for the raw prefixed name and for one that no element
        // has, where both loaders must also agree.
        for (const auto* key : { "name", "category", "readOnly", "base64:name", "missing" })
        {
            const auto a = fromAttributes.getProperty (key), t = fromTree.getProperty (key);
            // A missing value and an empty text both turn into an empty string, and binary data
            // can also be shown as text. Comparing the strings alone would therefore miss a
            // difference in kind.
            EXPECT_EQ (a.isVoid(), t.isVoid()) << key;
            EXPECT_EQ (a.isBinaryData(), t.isBinaryData()) << key;
            EXPECT_EQ (a.toString(), t.toString()) << key;
        }
        EXPECT_EQ (fromAttributes.getNumChildren(), 0);
    }
}
