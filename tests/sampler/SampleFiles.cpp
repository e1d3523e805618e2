/*
 * Generates simple test signals in memory and encodes them to disk, choosing the encoder by file
 * extension. MP3 goes through LAME when it is built in, the other formats through a JUCE writer.
 * Failures come back as an empty File, so callers check the result instead of catching anything.
 */
#include "SampleFiles.h"
#include <cmath>

#if TINDRAL_TESTS_HAVE_LAME
 #include <lame/lame.h>
#endif

namespace SampleFiles
{
    juce::AudioBuffer<float> constant (int channels, int frames, float value)
    {
        juce::AudioBuffer<float> b (channels, frames);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), value, frames);
        return b;
    }

    // With step 0.01, channel 1 holds 3 * 0.01 * 2 = 0.06 at frame 2. Counting from i + 1 keeps
    // frame 0 from being zero, so it differs from silence.
    juce::AudioBuffer<float> ramp (int channels, int frames, float step)
    {
        juce::AudioBuffer<float> b (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                b.setSample (c, i, (float) (i + 1) * step * (float) (c + 1));
        return b;
    }

    // The phase comes from the frame index in double precision, so no rounding error builds up
    // over long signals.
    juce::AudioBuffer<float> sine (int channels, int frames, double rate, double frequency, float level)
    {
        juce::AudioBuffer<float> b (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                b.setSample (c, i, level * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));
        return b;
    }

    static juce::File writeMp3 (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
    {
       #if TINDRAL_TESTS_HAVE_LAME
        auto* lame = lame_init();
        // Equal input and output rates keep LAME from resampling, which it may otherwise choose to
        // do at a low bit rate.
        lame_set_in_samplerate (lame, (int) rate);
        lame_set_out_samplerate (lame, (int) rate);
        lame_set_num_channels (lame, audio.getNumChannels());
        lame_set_mode (lame, audio.getNumChannels() > 1 ? JOINT_STEREO : MONO);
        lame_set_brate (lame, 128);
        if (lame_init_params (lame) < 0)
        {
            lame_close (lame);
            return {};
        }

        const int frames = audio.getNumSamples();
        // LAME's worst case for one encode call is 1.25 bytes per frame plus 7200, and the flush
        // needs up to 7200 more. 1000 frames give 1250 + 14400 = 15650 bytes.
        juce::HeapBlock<unsigned char> out ((size_t) (frames * 5 / 4 + 7200 * 2));
        const float* right = audio.getReadPointer (audio.getNumChannels() > 1 ? 1 : 0);
        int bytes = lame_encode_buffer_ieee_float (lame, audio.getReadPointer (0), right, frames, out, frames * 5 / 4 + 7200);
        // A negative count is an error code and must not be used as an offset. The flush writes
        // the frames LAME still holds back, without which the end of the audio would be lost.
        if (bytes >= 0)
            bytes += lame_encode_flush (lame, out + bytes, 7200);
        lame_close (lame);

        if (bytes <= 0 || ! file.replaceWithData (out, (size_t) bytes))
            return {};
        return file;
       #else
        juce::ignoreUnused (file, audio, rate);
        return {};
       #endif
    }

    bool canWriteMp3()
    {
        return TINDRAL_TESTS_HAVE_LAME != 0;
    }

    juce::File write (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
    {
        const auto extension = file.getFileExtension().toLowerCase();
        if (extension == ".mp3")
            return writeMp3 (file, audio, rate);

        std::unique_ptr<juce::AudioFormat> format;
        int bits = 24;
        int quality = 0;

        if (extension == ".wav")                              { format = std::make_unique<juce::WavAudioFormat>(); bits = 32; }
        else if (extension == ".aif" || extension == ".aiff") { format = std::make_unique<juce::AiffAudioFormat>(); }
        else if (extension == ".flac")                        { format = std::make_unique<juce::FlacAudioFormat>(); }
        else if (extension == ".ogg")                         { format = std::make_unique<juce::OggVorbisAudioFormat>(); bits = 16; quality = 5; }
        else return {};

        // JUCE opens an existing file for appending, so old contents would stay in front of the
        // new audio.
        file.deleteFile();
        auto stream = file.createOutputStream();
        if (stream == nullptr)
            return {};

        // A writer that was created owns the stream, so the unique_ptr lets go only after the null
        // check. On failure the stream is still ours and is closed on return.
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(),
                                                                                  bits, {}, quality));
        if (writer == nullptr)
            return {};
        stream.release();

        // The writer is destroyed as the function returns, which completes the header and closes
        // the file before the caller can open it.
        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return {};
        return file;
    }
}
