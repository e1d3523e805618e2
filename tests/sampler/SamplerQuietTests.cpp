// A sampler with no note sounding and no MIDI arriving leaves its blocks out; whatever
// starts a note afterwards, and a gain moved meanwhile, must come out as if every
// block had been rendered.
#include "SamplerTestKit.h"
#include <cmath>

using namespace SamplerTestKit;

namespace
{
    struct Quiet : SamplerFixture
    {
        Quiet()
        {
            engine().setAttack (0.0f); // the envelope is 1 from the first sample on
            loadConstant();
        }

        /** Plays a note to its end and lets the voice show itself idle. */
        void soundAndFallQuiet()
        {
            render (512, { { 0, on (60) } });
            engine().getSynthesiser().allNotesOff (0, false);
            render (2048);
            ASSERT_EQ (activeVoices(), 0);
        }
    };
}

TEST_F (Quiet, aNoteStartedAfterQuietBlocksSoundsAtOnce)
{
    struct Case
    {
        const char* how;
        bool throughMidi;
        int offset;
    };
    const Case cases[] = {
        { "MIDI note-on at the block start", true, 0 },
        { "MIDI note-on inside the block", true, 100 },
        { "note-on given to the synthesiser between blocks", false, 0 },
    };

    for (const auto& c : cases)
    {
        soundAndFallQuiet();

        juce::AudioBuffer<float> out;
        if (c.throughMidi)
        {
            out = render (512, { { c.offset, on (64) } });
        }
        else
        {
            engine().getSynthesiser().noteOn (1, 64, 1.0f);
            out = render (512);
        }

        if (c.offset > 0)
            EXPECT_EQ (out.getMagnitude (0, c.offset), 0.0f) << c.how;
        EXPECT_NEAR (out.getSample (0, c.offset), 1.0f, 1e-6) << c.how;
        EXPECT_NEAR (out.getSample (1, 511), 1.0f, 1e-6) << c.how;

        engine().getSynthesiser().allNotesOff (0, false);
    }
}

TEST_F (Quiet, aGainMovedWhileQuietHoldsFromTheNextNoteOn)
{
    soundAndFallQuiet();
    engine().setGainDb (-6.0f);
    render (512); // quiet: the gain moves on without a ramp to hear

    const auto out = render (512, { { 0, on (60) } });
    const auto target = (float) std::pow (10.0, -0.3);
    EXPECT_NEAR (out.getSample (0, 0), target, 1e-6);
    EXPECT_NEAR (out.getSample (1, 511), target, 1e-6);
}

TEST_F (Quiet, noteOffsForNotesNoVoiceHoldsLeaveTheSoundingOneAlone)
{
    render (512, { { 0, on (60) } });

    // A sweep of note-offs around the sounding note, as the step engine sends; the
    // sounding note goes into its release only with its own note-off.
    std::vector<std::pair<int, juce::MidiMessage>> sweep;
    for (int n = 36; n <= 84; ++n)
        if (n != 60)
            sweep.push_back ({ 0, off (n) });
    const auto held = render (512, sweep);
    EXPECT_NEAR (held.getSample (0, 511), 1.0f, 1e-6);

    const auto released = render (48000, { { 0, off (60) } });
    EXPECT_LT (std::abs (released.getSample (0, 47999)), 1e-6f);
    EXPECT_EQ (activeVoices(), 1) << "a released note waits silently for the sample end";
}
