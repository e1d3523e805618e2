#include "SampleDecoder.h"
#include "platform/RegularFiles.h"
#include <algorithm>

namespace
{
    /** The file as the reader sees it, counting the bytes a read asked for but did not get.
        Only a regular file is opened: a sample path in a saved state may name a pipe, whose
        open would wait for a writer (with the sampler's lock held) for ever. */
    class WatchedFileStream final : public juce::InputStream
    {
    public:
        explicit WatchedFileStream (const juce::File& file) : inner (file) {}

        bool openedOk() const { return inner.openedOk(); }
        juce::int64 getMissingBytes() const noexcept { return missingBytes; }
        bool hasRunDry() const noexcept { return missingBytes > 0; }

        juce::int64 getTotalLength() override { return inner.getTotalLength(); }
        bool isExhausted() override { return inner.isExhausted(); }
        juce::int64 getPosition() override { return inner.getPosition(); }
        bool setPosition (juce::int64 position) override { return inner.setPosition (position); }

        int read (void* destBuffer, int maxBytesToRead) override
        {
            const int got = inner.read (destBuffer, maxBytesToRead);
            if (got < maxBytesToRead)
                missingBytes += maxBytesToRead - juce::jmax (0, got);
            return got;
        }

    private:
        ZB::RegularFileInputStream inner;
        juce::int64 missingBytes = 0;
    };

    bool isUncompressed (juce::AudioFormat& format)
    {
        return dynamic_cast<juce::WavAudioFormat*> (&format) != nullptr
               || dynamic_cast<juce::AiffAudioFormat*> (&format) != nullptr;
    }

    /** A buffer that grows as pieces arrive, so memory follows what was really decoded. */
    struct GrowingBuffer
    {
        GrowingBuffer (int channels, int guard, juce::int64 mostFrames)
            : audio (channels, 0), guardFrames (guard), limit (mostFrames) {}

        void append (const juce::AudioBuffer<float>& piece, int frames)
        {
            reserve (used + frames);
            for (int c = 0; c < audio.getNumChannels(); ++c)
                audio.copyFrom (c, (int) used, piece, c, 0, frames);
            used += frames;
        }

        void appendSilence (juce::int64 frames)
        {
            reserve (used + frames);
            audio.clear ((int) used, (int) frames);
            used += frames;
        }

        void reserve (juce::int64 frames)
        {
            const auto needed = frames + guardFrames;
            if (needed <= audio.getNumSamples())
                return;
            const auto grown = juce::jmin (juce::jmax (needed, (juce::int64) audio.getNumSamples() * 2, (juce::int64) 65536),
                                           juce::jmax (needed, limit + guardFrames));
            audio.setSize (audio.getNumChannels(), (int) grown, true, false, false);
        }

        std::unique_ptr<juce::AudioBuffer<float>> finish()
        {
            if (audio.getNumSamples() == used + guardFrames)
            {
                audio.clear ((int) used, guardFrames);
                return std::make_unique<juce::AudioBuffer<float>> (std::move (audio));
            }

            auto result = std::make_unique<juce::AudioBuffer<float>> (audio.getNumChannels(), (int) used + guardFrames);
            for (int c = 0; c < audio.getNumChannels(); ++c)
                result->copyFrom (c, 0, audio, c, 0, (int) used);
            result->clear ((int) used, guardFrames);
            return result;
        }

        juce::AudioBuffer<float> audio;
        juce::int64 used = 0;
        int guardFrames;
        juce::int64 limit;
    };

    int lastSoundingFrame (const juce::AudioBuffer<float>& piece, int frames)
    {
        int last = -1;
        for (int c = 0; c < piece.getNumChannels(); ++c)
        {
            const auto* data = piece.getReadPointer (c);
            for (int i = frames; --i > last;)
                if (data[i] != 0.0f)
                {
                    last = i;
                    break;
                }
        }
        return last;
    }
}

namespace SampleDecoder
{
    Result decode (juce::AudioFormatManager& formats, const juce::File& file, juce::int64 maxFrames, int guardFrames)
    {
        Result result;

        std::unique_ptr<juce::AudioFormatReader> reader;
        WatchedFileStream* stream = nullptr;
        juce::AudioFormat* format = nullptr;

        for (auto* candidate : formats)
        {
            if (! candidate->canHandleFile (file))
                continue;

            auto opened = std::make_unique<WatchedFileStream> (file);
            if (! opened->openedOk())
                continue;

            auto* watched = opened.get();
            reader.reset (candidate->createReaderFor (opened.release(), true));
            if (reader != nullptr)
            {
                stream = watched;
                format = candidate;
                break;
            }
        }

        if (reader == nullptr)
            return result;

        result.readerFound = true;
        result.sampleRate = reader->sampleRate;
        result.numChannels = (int) reader->numChannels;
        result.claimedFrames = reader->lengthInSamples;

        const int channels = juce::jmin ((int) reader->numChannels, 2);
        const auto rate = reader->sampleRate;
        if (! (rate > 0.0) || ! std::isfinite (rate) || channels <= 0
            || result.claimedFrames <= 0 || result.claimedFrames > maxFrames)
            return result;

        // What a file of this size can hold: raw frames for uncompressed audio, a generous
        // bound for compressed audio. The header's claim counts only up to that.
        const auto fileBytes = juce::jmax ((juce::int64) 0, stream->getTotalLength());
        const bool uncompressed = isUncompressed (*format);
        const auto bytesPerFrame = juce::jmax ((juce::int64) 1, (juce::int64) reader->numChannels * (juce::int64) juce::jmax (8u, reader->bitsPerSample) / 8);
        const auto canHold = uncompressed ? fileBytes / bytesPerFrame
                                          : fileBytes * compressedFramesPerByte;
        const auto framesToRead = juce::jmin (result.claimedFrames, canHold);

        try
        {
            constexpr int pieceFrames = 1 << 16;
            juce::AudioBuffer<float> piece (channels, pieceFrames);
            GrowingBuffer decoded (channels, guardFrames, framesToRead);
            juce::int64 position = 0, pendingSilence = 0;

            // Uncompressed, the file backs every frame to read: take the room at once.
            if (uncompressed)
                decoded.reserve (framesToRead);

            while (position < framesToRead)
            {
                const int frames = (int) juce::jmin ((juce::int64) pieceFrames, framesToRead - position);
                const auto missingBefore = stream->getMissingBytes();
                const bool dryBefore = stream->hasRunDry();
                reader->read (&piece, 0, frames, position, true, channels > 1);
                position += frames;

                if (uncompressed)
                {
                    // The reader asked for exactly the bytes of these frames; what it did
                    // not get it filled with zeros. Keep the frames that came from the file.
                    const auto missing = stream->getMissingBytes() - missingBefore;
                    if (missing > 0)
                    {
                        const auto padded = (missing + bytesPerFrame - 1) / bytesPerFrame;
                        decoded.append (piece, (int) juce::jmax ((juce::int64) 0, frames - padded));
                        break;
                    }
                    decoded.append (piece, frames);
                    continue;
                }

                // A decoder still empties what it had buffered after the file ran dry, and then
                // pads with zeros: once dry, silence is only kept when sound follows it.
                if (! dryBefore && ! stream->hasRunDry())
                {
                    decoded.append (piece, frames);
                    continue;
                }

                const int last = lastSoundingFrame (piece, frames);
                if (last >= 0)
                {
                    if (pendingSilence > 0)
                        decoded.appendSilence (pendingSilence);
                    decoded.append (piece, last + 1);
                    pendingSilence = frames - (last + 1);
                }
                else
                {
                    pendingSilence += frames;
                }
            }

            if (decoded.used > 0)
            {
                result.length = (int) decoded.used;
                result.data = decoded.finish();
            }
        }
        catch (const std::bad_alloc&)
        {
            result.data.reset();
            result.length = 0;
        }

        return result;
    }
}
