#include "HelpBarRig.h"
#include "editor/shell/SarvoVarnelEditor.h"
#include "platform/AppDataFolder.h"

// Every editor reads the shared preferences file as it opens: a damaged file must keep
// the values it cannot give, or every themed part of the editor draws nothing.
TEST (EditorPreferences, ADamagedFileKeepsWhatItCannotGive)
{
    struct Case
    {
        const char* text;
        int theme, sustainPedalMode;
        bool contextHelp;
        juce::uint32 background;
    };
    // Before each open: theme 3, sustain mode 2, help off.
    const Case cases[] = {
        { "theme:1\r\nsustainPedalMode:1\r\ncontextHelp:1\r\n", 1, 1, true, 0xff2c5474 },
        { "theme:7\r\n", 3, 2, false, 0xff54240d },
        { "theme:0\r\nsustainPedalMode:3\r\ncontextHelp:2\r\n", 3, 2, false, 0xff54240d },
        { "theme:-2\r\nsustainPedalMode:-1\r\ncontextHelp:-1\r\n", 3, 2, false, 0xff54240d },
        { "theme:99999999999\r\n", 3, 2, false, 0xff54240d },
        { "theme:\xff\xfe\x01\r\n\x00\x01\x02", 3, 2, false, 0xff54240d },
        { "theme:2", 2, 2, false, 0xff2b303c },
    };

    for (const auto& c : cases)
    {
        ProcessorRig rig;
        rig.state.theme = 3;
        rig.pattern().sustainPedalMode = 2;
        rig.state.contextHelp = false;
        const auto file = rig.state.preferencesFile;
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (c.text, std::strlen (c.text)));

        SarvoVarnelEditor editor (EditorContext::forProcessor (rig.processor));
        EXPECT_EQ (rig.state.theme, c.theme) << c.text;
        EXPECT_EQ (rig.pattern().sustainPedalMode, c.sustainPedalMode) << c.text;
        EXPECT_EQ (rig.state.contextHelp, c.contextHelp) << c.text;

        // The strip between the help text and the selectors shows the editor's own background.
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
        EXPECT_EQ (image.getPixelAt (460, 420), juce::Colour (c.background)) << c.text;
    }
}
