// The embedded files: names and identifiers, every picture's pixel size, every font, and the registry.
#include <gtest/gtest.h>
#include "base/ui/FontManager.h"
#include "base/ui/InstantImage.h"
#include <BinaryData.h>
#include <dlfcn.h>

namespace
{
// The namespace text that the lookups below pair with a file name. The registry matches on both
// parts: the same font name asked for under "OtherData" finds nothing.
const juce::String ns ("BinaryData");

// The listed pixel size of a picture, by the rules of the table of embedded files.
juce::Rectangle<int> listedSize (const juce::String& name)
{
    // The tests run from top to bottom and the first match wins, so an exact name or a longer
    // prefix has to stand above any shorter prefix that also fits it.
    if (name.startsWith ("BaseFrameSkin") || name.startsWith ("BaseForOtherWindowsSkin")) return { 3956, 1560 };
    if (name == "iconLarge.png") return { 1100, 1100 };
    if (name == "iconSmall.png") return { 552, 552 };
    if (name == "magic-dice-bg-collector.png") return { 816, 540 };
    if (name == "magic-dice-bg.png") return { 378, 251 };
    if (name.startsWith ("notation-color-")) return { 87, 87 };
    if (name.startsWith ("r-")) return { 100, 100 };
    // Must come before the "rand-" prefix, which also matches this name and would give a height of
    // 236 instead of 240. The "r-" rule above does not catch it, since its second character is
    // "a".
    if (name == "rand-3.png") return { 268, 240 };
    if (name.startsWith ("rand-")) return { 268, 236 };
    // Three rules fit this name, so they go from narrow to wide. With "shape-" first,
    // "shape-desc-1.png" would be listed as 100 x 100 instead of 116 x 116.
    if (name == "shape-desc-6.png") return { 58, 58 };
    if (name.startsWith ("shape-desc-")) return { 116, 116 };
    if (name.startsWith ("shape-")) return { 100, 100 };
    // A name without a rule gets 0 x 0, which no decoded picture can equal, so a newly embedded
    // picture fails the size test until a rule is added here.
    return {};
}

// The lookup's hash: each byte taken as a signed 8-bit value, times 31, wrapping in 32 bits.
juce::uint32 identifierHash (const juce::String& identifier)
{
    // Unsigned, so that overflow wraps by definition. For "ab" the steps are 0 * 31 + 97 = 97,
    // then 97 * 31 + 98 = 3105. A byte of 0x80 or more is sign-extended first: 0xC3 counts as -61
    // and lowers the hash.
    juce::uint32 hash = 0;
    for (auto* p = identifier.toRawUTF8(); *p != 0; ++p)
        hash = hash * 31u + (juce::uint32) (juce::int32) (signed char) *p;
    return hash;
}
}

TEST (Resources, TableHoldsNinetyNineFilesInRegistrationOrder)
{
    const auto& names = ResourceRegistry::getBinaryDataFileNames();
    // ASSERT ends the test here on a wrong count, because the checks below index up to 98. Adding
    // or removing an embedded file means changing this number, the positions and the two counts
    // together.
    ASSERT_EQ (names.size(), 99);
    EXPECT_EQ (names[0], "BaseForOtherWindowsSkin1.png");
    EXPECT_EQ (names[9], "magic-dice-bg.png");
    EXPECT_EQ (names[87], "shape-two.png");
    EXPECT_EQ (names[88], "Lato-Regular.ttf");
    EXPECT_EQ (names[95], "RobotoMono-Light.ttf");
    EXPECT_EQ (names[98], "BaseFrameSkin3MFX.png");

    int pictures = 0, fonts = 0;
    // Whatever does not end in ".png" counts as a font, so a file of a third kind would show up as
    // a ninth font. The totals fit the positions above: indices 88 to 95 span eight places, which
    // leaves 88 + 3 = 91 for pictures.
    for (auto& name : names)
        (name.endsWith (".png") ? pictures : fonts) += 1;
    EXPECT_EQ (pictures, 91);
    EXPECT_EQ (fonts, 8);
}

TEST (Resources, IdentifiersDropDashesAndTurnTheExtensionDotIntoAnUnderscore)
{
    // Every dash goes, not just the first, while digits and letter case stay. Since dashes leave
    // no trace, "r-1.png" and "r1.png" would both become "r1_png"; two embedded files must not
    // differ in dashes alone.
    const std::pair<const char*, const char*> cases[] = {
        { "magic-dice-bg.png", "magicdicebg_png" },
        { "shape-desc-1-coll.png", "shapedesc1coll_png" },
        { "Roboto-Regular.ttf", "RobotoRegular_ttf" },
        { "BaseFrameSkin1MFX.png", "BaseFrameSkin1MFX_png" },
        { "r-1.png", "r1_png" },
    };
    for (auto& [file, identifier] : cases)
        EXPECT_EQ (ResourceRegistry::makeIdentifier (file), identifier) << file;
}

TEST (Resources, EveryFileIsFoundByItsIdentifierAndNoTwoIdentifiersShareAHash)
{
    // A set keeps equal hashes once, so a single collision leaves 98 entries and fails the count
    // after the loop.
    std::set<juce::uint32> hashes;
    for (auto& name : ResourceRegistry::getBinaryDataFileNames())
    {
        const auto identifier = ResourceRegistry::makeIdentifier (name);
        hashes.insert (identifierHash (identifier));
        int size = 0;
        const char* data = BinaryData::getNamedResource (identifier.toRawUTF8(), size);
        ASSERT_NE (data, nullptr) << name;
        // The same file is reached a second way, by file name through the registry instead of by
        // identifier. Comparing the data pointers shows that the registry hands out the embedded
        // bytes themselves and not a copy.
        const auto entry = ResourceRegistry::getInstance().getResource (ResourceName (name), ResourceNamespace (ns));
        EXPECT_EQ (entry.name, name);
        EXPECT_EQ (entry.data, data) << name;
        EXPECT_EQ (entry.size, size) << name;
    }
    EXPECT_EQ (hashes.size(), 99u);
}

TEST (Resources, EveryPictureDecodesAtItsListedSize)
{
    for (auto& name : ResourceRegistry::getBinaryDataFileNames())
    {
        if (! name.endsWith (".png"))
            continue;
        const auto image = QM::InstantImage::loadResourceImage (name);
        ASSERT_TRUE (image.isValid()) << name;
        const auto listed = listedSize (name);
        // Names such as "shape-desc-1-coll.png" are left out of the looser rule and must still
        // measure 116 x 116. "magic-dice-bg-collector.png" does not end in "-coll.png", so it too
        // is held to its listed size.
        if (name.endsWith ("-coll.png") && ! name.startsWith ("shape-desc-"))
        {
            // The "-coll" step pictures may be 100 or 104 wide and 100 to 104 high.
            EXPECT_TRUE (image.getWidth() == 100 || image.getWidth() == 104) << name;
            EXPECT_TRUE (image.getHeight() >= 100 && image.getHeight() <= 104) << name;
        }
        else
        {
            EXPECT_EQ (image.getWidth(), listed.getWidth()) << name;
            EXPECT_EQ (image.getHeight(), listed.getHeight()) << name;
        }
    }
}

TEST (Resources, EveryFontLoadsAsATypefaceOfItsFamily)
{
    // The family is the one the font data reports, which need not resemble the file name:
    // RobotoMono-Light.ttf is expected to answer "JetBrains Mono". Only the start is compared, so
    // a longer reported name passes.
    const std::pair<const char*, const char*> fonts[] = {
        { "Lato-Regular.ttf", "Lato" }, { "NimbusSanL-Bold.ttf", "Nimbus Sans" }, { "NimbusSanL-Regu.ttf", "Nimbus Sans" },
        { "NotoSans-Regular.ttf", "Noto Sans" }, { "Roboto-Bold.ttf", "Roboto" }, { "Roboto-Medium.ttf", "Roboto" },
        { "Roboto-Regular.ttf", "Roboto" }, { "RobotoMono-Light.ttf", "JetBrains Mono" },
    };
    for (auto& [file, family] : fonts)
    {
        const auto font = getNamedFont (file, 20.0f);
        auto typeface = font.getTypefacePtr();
        ASSERT_NE (typeface, nullptr) << file;
        EXPECT_TRUE (typeface->getName().startsWith (family)) << file << " gave " << typeface->getName();
        // A typeface with the right name could still lack letters, so a word is laid out and must
        // give a real outline and a width greater than the font's height of 20.
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, "Tindral", 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath (outline);
        EXPECT_FALSE (outline.isEmpty()) << file;
        EXPECT_GT (font.getStringWidthFloat ("Tindral"), 20.0f) << file;
    }
}

TEST (Resources, LookupByIdentifierGivesThePictureOrNothing)
{
    // Starts at a value no lookup gives, so that a size left unwritten is noticed. The loop below
    // resets it before each call for the same reason.
    int size = -1;
    const char* data = BinaryData::getNamedResource ("iconSmall_png", size);
    ASSERT_NE (data, nullptr);
    const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    EXPECT_EQ (image.getWidth(), 552);
    EXPECT_EQ (image.getHeight(), 552);

    // An unknown, an empty and a null identifier must all end the same way: a null pointer and a
    // size of 0. The cast on nullptr lets the braced list deduce one element type.
    for (const char* identifier : { "notAResource_png", "", (const char*) nullptr })
    {
        size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (identifier, size), nullptr);
        EXPECT_EQ (size, 0);
    }
}

// A name and a namespace are separate types that no text turns into silently, so a
// lookup with the two swapped does not compile.
static_assert (! std::is_convertible_v<ResourceName, ResourceNamespace>);
static_assert (! std::is_convertible_v<ResourceNamespace, ResourceName>);
// Plain text does not convert by itself either, which is why each lookup here spells out
// ResourceName (...) and ResourceNamespace (...).
static_assert (! std::is_convertible_v<const char*, ResourceName> && ! std::is_convertible_v<juce::String, ResourceNamespace>);
static_assert (! std::is_invocable_v<decltype (&ResourceRegistry::getResource), ResourceRegistry&, ResourceNamespace, ResourceName>);
// The counterpart that gives the line above its meaning: without it, that check would also pass if
// getResource could not be called this way at all. Both lines take the method's address, so an
// overload of getResource would stop them compiling.
static_assert (std::is_invocable_v<decltype (&ResourceRegistry::getResource), ResourceRegistry&, ResourceName, ResourceNamespace>);

TEST (Resources, UnknownNamesAndNamespacesGiveTheEmptyEntry)
{
    auto& registry = ResourceRegistry::getInstance();
    const auto font = registry.getResource (ResourceName ("Roboto-Regular.ttf"), ResourceNamespace (ns));
    EXPECT_EQ (font.data, BinaryData::RobotoRegular_ttf);
    EXPECT_EQ (font.size, BinaryData::RobotoRegular_ttfSize);

    // Each pair misses in one respect: the wrong namespace, the identifier in place of the file
    // name, and the wrong letter case. Matching is therefore exact and by file name.
    for (auto [name, space] : { std::pair<const char*, const char*> { "Roboto-Regular.ttf", "OtherData" },
                                { "RobotoRegular_ttf", "BinaryData" }, { "roboto-regular.ttf", "BinaryData" } })
    {
        const auto entry = registry.getResource (ResourceName (name), ResourceNamespace (space));
        EXPECT_TRUE (entry.name.isEmpty()) << name;
        EXPECT_EQ (entry.size, 0);
        EXPECT_EQ (entry.data, nullptr);
    }
    EXPECT_EQ (QM::InstantImage::loadResourceImage ("missing.png").isValid(), false);
}

TEST (Resources, AddingANamespaceAsksForIdentifiersInOrderAndOverwritesOnRepeat)
{
    // Two separate arrays, so that comparing pointers tells which registration an entry came from.
    static const char first[] = "first", second[] = "second";
    juce::StringArray asked;
    // A registry of its own, so the made-up entries do not end up in the shared instance that the
    // other tests read.
    ResourceRegistry registry;
    // Called once per listed file, in list order and before addNamespace returns. It reports a
    // size of 5 even when it returns null for "c_ttf"; the registry must drop that size and store
    // 0.
    registry.addNamespace ([&] (const char* id, int& size) -> const char*
                           {
                               asked.add (id);
                               size = 5;
                               return juce::String (id) == "ab_png" ? first : nullptr;
                           },
                           "Test", { "a-b.png", "c.ttf" });
    EXPECT_EQ (asked, juce::StringArray ({ "ab_png", "c_ttf" }));
    EXPECT_EQ (registry.getResource (ResourceName ("a-b.png"), ResourceNamespace ("Test")).data, first);
    EXPECT_EQ (registry.getResource (ResourceName ("c.ttf"), ResourceNamespace ("Test")).size, 0) << "no data means no size";

    // Registers "a-b.png" again under the same namespace. The later data and size replace the
    // earlier ones.
    registry.addNamespace ([&] (const char*, int& size) -> const char* { size = 6; return second; }, "Test", { "a-b.png" });
    EXPECT_EQ (registry.getResource (ResourceName ("a-b.png"), ResourceNamespace ("Test")).data, second);
    EXPECT_EQ (registry.getResource (ResourceName ("a-b.png"), ResourceNamespace ("Test")).size, 6);
}

TEST (Resources, RegistrationNeedsNoStaticInitialiserOrderInAPluginLoadedWithDlopen)
{
    // The probe is a shared module that links the widget kit as a plug-in does; its only entry
    // point asks the registry for a font, before anything in it has been used.
    const auto probe = juce::File (TINDRAL_BUILD_DIR).getChildFile ("tests/look/libtindral_look_probe.so");
    ASSERT_TRUE (probe.existsAsFile());
    // RTLD_NOW resolves every symbol during the load, so an unresolved one fails here with a
    // dlerror text and not later inside a call. RTLD_LOCAL keeps the module's symbols from serving
    // libraries loaded afterwards.
    void* module = dlopen (probe.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (module, nullptr) << dlerror();
    using Probe = int (*) (const char*);
    // dlsym finds the function by its exact exported name, and the cast must agree with its real
    // signature, as nothing checks it.
    auto entry = reinterpret_cast<Probe> (dlsym (module, "tindralLookProbe"));
    ASSERT_NE (entry, nullptr);
    // This has to stay the first call into the module, because it shows that the registry fills
    // itself on demand. The probe answers with the size of the named file, and 0 for an unknown
    // one.
    EXPECT_EQ (entry ("Roboto-Regular.ttf"), BinaryData::RobotoRegular_ttfSize);
    EXPECT_EQ (entry ("BaseFrameSkin2MFX.png") > 0, true);
    EXPECT_EQ (entry ("missing.png"), 0);
    // Unloading makes the function pointer invalid, so it comes after the last call.
    dlclose (module);
}
