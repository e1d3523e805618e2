/*
 * Plays one sample across a set of voices and keeps its envelope, gain and transpose in step with
 * saved states and listeners. A file goes through load, which decodes it and hands the finished
 * sound to replaceSounds; settings are stored here first and then pushed to the voices or sounds.
 * Changes end in notify, which brings them to listeners on the message thread. Where locks nest,
 * the order is the anchor's, the engine's, then the synthesiser's. Rendering takes no engine lock:
 * it reads the gain from an atomic and shares the synthesiser's lock with the setters.
 */
#include "SamplerEngine.h"
#include "SampleDecoder.h"
#include "base/audio/NoDenormals.h"
#include "base/events/CallbackFunc.h"
#include <cmath>

namespace
{
    // Keys of the sampler's saved state.
    const juce::String attackKey { "attack" };
    const juce::String decayKey { "decay" };
    const juce::String sustainKey { "sustain" };
    const juce::String releaseKey { "release" };
    const juce::String gainKey { "gainDb" };
    const juce::String transposeKey { "transpose" };
    const juce::String sampleKey { "samplePath" };

    // Restored values outside these ranges come from a damaged state and are refused.
    constexpr float maxRestoredGainDb = 24.0f;
    constexpr int maxRestoredTranspose = 127;

    // Zero passes; a negative time, an infinity or NaN does not, and the time in force then stays.
    bool isUsableTime (float seconds) { return std::isfinite (seconds) && seconds >= 0.0f; }
}

// Each row gives attack, decay and release in seconds. The first row is also the default sample,
// so reordering the rows changes what a new sampler loads. Sustain has no column: a built-in name
// leaves it as it is.
const SamplerEngine::BuiltInSample SamplerEngine::builtInSamples[3] = {
    { "Felt Keys.wav", 0.01f, 0.0f, 0.09f },
    { "Glass Pluck.wav", 0.01f, 0.03f, 0.03f },
    { "Long Bell.wav", 0.01f, 0.3f, 0.3f },
};

SamplerEngine::SamplerEngine (juce::File defaultSample)
    : defaultSampleFile (std::move (defaultSample))
{
    synthesiser = std::make_unique<SamplerSynthesiser>();
    synthesiser->setNoteStealingEnabled (true);
    // The synthesiser owns the voices added to it and deletes them.
    for (int i = 0; i < numVoices; ++i)
        synthesiser->addVoice (new QMSamplerVoice());

    formatManager.registerBasicFormats();
    currentFile = defaultSampleFile;
    // Must be set before the call below is posted, which finds the engine only through the anchor.
    anchor->engine = this;

    postToMessageThread ([] (SamplerEngine& engine)
    {
        const juce::ScopedLock sl (engine.lock);
        // Read when the call runs, not when it was posted: a state restored or a reset in between
        // decides the file. After a reset it is empty and load returns at once.
        const auto file = engine.currentFile;
        // A new sampler takes the envelope its sample's name brings; one whose settings were
        // restored meanwhile keeps the restored envelope.
        engine.load (file, engine.settingsRestored ? Origin::restored : Origin::firstSample);
        // Passes the value already in force, so that listeners hear of it even when nothing was
        // loaded.
        engine.setTranspose (engine.transpose);
    });
}

SamplerEngine::~SamplerEngine()
{
    // Waits for a posted call that is running on another thread. Calls still queued share
    // ownership of the anchor, find a null engine in it and do nothing.
    const juce::ScopedLock sl (anchor->lock);
    anchor->engine = nullptr;
}

juce::File SamplerEngine::getDefaultSampleFileIn (const juce::File& factoryRoot)
{
    if (factoryRoot == juce::File())
        return {};

    // With the first row this gives "Samples/Felt Keys.wav" below the root.
    return factoryRoot.getChildFile (defaultSampleFolder).getChildFile (builtInSamples[0].fileName);
}

juce::File SamplerEngine::getCurrentFile() const
{
    // The copy is made under the lock because another thread may be assigning the file.
    const juce::ScopedLock sl (lock);
    return currentFile;
}

bool SamplerEngine::settingsEqual (float a, float b) noexcept
{
    // The tolerance shrinks with the values: 1 and 1 + 2^-23 are equal, 1 and 1 + 2^-22 are not.
    // Against zero it is zero, so even the smallest step away from 0 counts as a change.
    return std::abs (a - b) <= std::ldexp (1.0f, -23) * juce::jmin (std::abs (a), std::abs (b));
}

//==============================================================================
void SamplerEngine::loadSample (const juce::File& file)
{
    load (file, Origin::restored);
}

bool SamplerEngine::chooseSample (const juce::File& file)
{
    return load (file, Origin::chosen);
}

// The origin decides when the file and envelope are taken over: before decoding for a restored or
// first sample, so they stay even if decoding fails, and only after the last refusal for a chosen
// one. False therefore does not mean that nothing changed.
bool SamplerEngine::load (const juce::File& file, Origin origin)
{
    // Tested before a generation is taken, so a missing file neither changes the current file nor
    // cancels a load that is still decoding.
    if (! file.existsAsFile())
        return false;

    const bool onlyPlayable = origin == Origin::chosen;
    int generation = 0;
    {
        const juce::ScopedLock sl (lock);
        // The latest number wins, whichever decoding ends first: if one load takes 5 and another
        // takes 6 meanwhile, the first finds 6 at the end and gives up. clearSample counts up too.
        generation = ++loadGeneration;
        if (! onlyPlayable)
        {
            currentFile = file;
            if (origin == Origin::firstSample)
            {
                applyEnvelopeForSampleName();
            }
            else
            {
                // The envelope stays as it is, but the voices may not have it yet: reflect only
                // stores the restored values before it loads.
                applyEnvelopeToVoices();
                notify (Notice::envelopeChanged);
            }
        }
    }

    // Decoding takes as long as the file is big: it runs without the lock, so the page's
    // edits and other settings never wait for it.
    auto decoded = SampleDecoder::decode (formatManager, file, QMSamplerSound::maxFrames, QMSamplerSound::guardFrames);
    if (! decoded.readerFound)
        return false;

    // A header that claims audio we cannot hold, or that the file does not back, is damaged:
    // keep the sound we have.
    const bool claimsAudio = decoded.sampleRate > 0.0 && decoded.claimedFrames > 0;
    // An infinite rate passes the test for being above zero and is caught here; NaN fails that
    // test and counts as claiming no audio. The data is also null when memory ran out while
    // decoding.
    if (claimsAudio && (decoded.claimedFrames > QMSamplerSound::maxFrames || decoded.numChannels == 0
                        || ! std::isfinite (decoded.sampleRate) || decoded.data == nullptr))
        return false;

    QMSamplerSound::Ptr sound = new QMSamplerSound (std::move (decoded.data), decoded.length, decoded.sampleRate);
    // A readable file that claims no audio gets past this point only when it was not chosen by the
    // user; its empty sound then replaces the old one.
    if ((claimsAudio || onlyPlayable) && ! sound->hasData())
        return false;

    const juce::ScopedLock sl (lock);
    // A later load started while this one decoded: that one decides the sound.
    if (generation != loadGeneration)
        return false;

    // Done under the same lock as the generation test, so no other load or clear can come between
    // the decision and the change.
    if (onlyPlayable)
    {
        currentFile = file;
        applyEnvelopeForSampleName();
    }
    // Set before the sound is installed, while no voice can reach it, so it never plays with a
    // wrong transpose. The value is the one in force now, not the one from when decoding began.
    sound->setTranspose (transpose);
    replaceSounds (sound);
    notify (Notice::sampleLoaded);
    return true;
}

// Compares the bare file name, case included, so the folder does not matter. "Long Bell.wav"
// brings attack 0.01, decay 0.3 and release 0.3; an unlisted name keeps the times in force. Voices
// and listeners are updated either way.
void SamplerEngine::applyEnvelopeForSampleName()
{
    const juce::ScopedLock sl (lock);
    const auto name = currentFile.getFileName();

    for (const auto& builtIn : builtInSamples)
    {
        if (name == builtIn.fileName)
        {
            attack = builtIn.attack;
            decay = builtIn.decay;
            release = builtIn.release;
            break;
        }
    }

    applyEnvelopeToVoices();
    notify (Notice::envelopeChanged);
}

// Goes back to the values the members start with, but with no sample rather than the default one.
// The envelope is written directly, so that listeners hear of it once and not for each time.
void SamplerEngine::reset()
{
    const juce::ScopedLock sl (lock);
    currentFile = juce::File();
    clearSample();
    setGainDb (0.0f);
    setTranspose (0);
    attack = 0.01f;
    decay = 0.09f;
    sustain = 1.0f;
    release = 0.09f;
    applyEnvelopeToVoices();
    notify (Notice::envelopeChanged);
}

void SamplerEngine::clearSample()
{
    ++loadGeneration; // a load still decoding installs nothing after this
    replaceSounds (nullptr);
    notify (Notice::sampleCleared);
}

// Expects the engine's lock, which guards the list of retired sounds. Removing and adding happen
// under one hold of the synthesiser's lock, so a block is rendered with the old sound or the new
// one, never halfway between. Null leaves the synthesiser without a sound.
void SamplerEngine::replaceSounds (QMSamplerSound::Ptr newSound)
{
    {
        const juce::ScopedLock synthLock (synthesiser->getLock());

        // Referenced before clearSounds drops the synthesiser's own references; otherwise a voice
        // could be left holding the last one.
        for (int i = 0; i < synthesiser->getNumSounds(); ++i)
            retiredSounds.push_back (synthesiser->getSound (i));

        synthesiser->clearSounds();

        if (newSound != nullptr)
            synthesiser->addSound (newSound);
    }

    // Runs after the synthesiser's lock is released, so freeing a large sample does not hold up
    // rendering. A sound that a voice still holds now waits for the next replacement.
    releaseRetiredSounds();
}

void SamplerEngine::releaseRetiredSounds()
{
    // Only this list holds a sound whose count is one; no voice can take it back.
    retiredSounds.erase (std::remove_if (retiredSounds.begin(), retiredSounds.end(),
                                         [] (const juce::SynthesiserSound::Ptr& s) { return s->getReferenceCount() == 1; }),
                         retiredSounds.end());
}

//==============================================================================
void SamplerEngine::setAttack (float seconds)  { setEnvelopeTime (attack, seconds, nullptr); }
void SamplerEngine::setRelease (float seconds) { setEnvelopeTime (release, seconds, nullptr); }

// The decay control sets the release to the same time.
void SamplerEngine::setDecay (float seconds)   { setEnvelopeTime (decay, seconds, &release); }

// The comparison looks at the first time only: with decay 0.3 and release 0.5, setting decay to
// 0.3 again leaves release at 0.5.
void SamplerEngine::setEnvelopeTime (float& time, float seconds, float* sameTime)
{
    if (settingsEqual (seconds, time))
        return;

    const juce::ScopedLock sl (lock);
    time = seconds;
    if (sameTime != nullptr)
        *sameTime = seconds;
    applyEnvelopeToVoices();
    notify (Notice::envelopeChanged);
}

void SamplerEngine::setGainDb (float decibels)
{
    if (settingsEqual (decibels, gainDb.load (std::memory_order_relaxed)))
        return;

    const juce::ScopedLock sl (lock);
    // Relaxed order is enough, as the rendering needs this number alone and no other data along
    // with it.
    gainDb.store (decibels, std::memory_order_relaxed);
    notify (Notice::gainChanged);
}

// Has no early return for an equal value: the constructor's call and reflect pass the stored
// transpose again to carry it to the sounds and listeners.
void SamplerEngine::setTranspose (int semitones)
{
    const juce::ScopedLock sl (lock);
    transpose = semitones;

    {
        const juce::ScopedLock synthLock (synthesiser->getLock());
        synthesiser->forEachSamplerSound ([semitones] (QMSamplerSound& sound) { sound.setTranspose (semitones); });
    }

    notify (Notice::transposeChanged);
}

void SamplerEngine::applyEnvelopeToVoices()
{
    // Callers such as load and reset already hold this lock, which works because it is re-entrant.
    const juce::ScopedLock sl (lock);
    const juce::ADSR::Parameters parameters { attack, decay, sustain, release };

    // Holding the synthesiser's lock keeps the rendering from reading half-written rates.
    const juce::ScopedLock synthLock (synthesiser->getLock());
    for (int i = 0; i < synthesiser->getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<QMSamplerVoice*> (synthesiser->getVoice (i)))
            voice->setEnvelope (parameters);
}

//==============================================================================
void SamplerEngine::render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();

    // No voice sounds and no MIDI arrives: the block stays silent, and only the gain
    // the next sounding block ramps from moves on.
    if (midi.data.isEmpty() && synthesiser->isQuiet())
    {
        // If the gain goes from 0 to -6 dB during silence, the next note starts at about 0.501
        // instead of sliding down from 1.
        previousGain = currentGainFactor();
        hasPreviousGain = true;
        return;
    }

    renderSounding (buffer, midi);
}

void SamplerEngine::renderSounding (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const ZB::Audio::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    // Minus one means no wheel message. The last one in the block wins, on any channel, and holds
    // for the whole block. The first data byte has the low seven bits: 0 and 64 give 64 << 7 =
    // 8192, the centre.
    int wheel = -1;
    for (const auto metadata : midi)
        if (metadata.numBytes >= 3 && (metadata.data[0] & 0xf0) == 0xe0)
            wheel = (metadata.data[1] & 0x7f) | ((metadata.data[2] & 0x7f) << 7);

    if (wheel >= 0)
    {
        const juce::ScopedLock synthLock (synthesiser->getLock());
        synthesiser->forEachSamplerSound ([wheel] (QMSamplerSound& sound) { sound.setWheelValue (wheel); });
    }

    synthesiser->renderNextBlock (buffer, midi, 0, numSamples);

    // Read once, so the end of this ramp is exactly the start of the next even if the setting
    // moves meanwhile. Ramping spreads a gain change over the block instead of making an audible
    // step; the first block has nothing to ramp from.
    const auto target = currentGainFactor();
    if (hasPreviousGain)
        buffer.applyGainRamp (0, numSamples, previousGain, target);
    else
        buffer.applyGain (target);

    previousGain = target;
    hasPreviousGain = true;
}

// Twenty decibels are a factor of ten: -20 gives 0.1, and -100 or less gives exactly 0. The cached
// values have no lock, since only the rendering uses them.
float SamplerEngine::newGainFactor (float decibels) noexcept
{
    gainFactorDb = decibels;
    gainFactor = decibels > -100.0f ? (float) std::pow (10.0, (double) decibels * 0.05) : 0.0f;
    hasGainFactor = true;
    return gainFactor;
}

//==============================================================================
void SamplerEngine::reflect (ZB::Reflector& reflector)
{
    const juce::ScopedLock sl (lock);

    if (reflector.isSaving())
    {
        // The atomic cannot be handed over by reference, so a plain copy is.
        auto gain = gainDb.load (std::memory_order_relaxed);
        reflector.reflect (attackKey, attack);
        reflector.reflect (decayKey, decay);
        reflector.reflect (sustainKey, sustain);
        reflector.reflect (releaseKey, release);
        reflector.reflect (gainKey, gain);
        reflector.reflect (transposeKey, transpose);

        // Written empty for a sampler the musician cleared, so that it comes back cleared.
        reflector.reflect (sampleKey, currentFile.getFullPathName());
        return;
    }

    // Starting from the current values means that a setting the reflector leaves untouched stays
    // as it is.
    auto restoredAttack = attack, restoredDecay = decay, restoredSustain = sustain, restoredRelease = release;
    auto restoredGain = gainDb.load (std::memory_order_relaxed);
    auto restoredTranspose = transpose;
    reflector.reflect (attackKey, restoredAttack);
    reflector.reflect (decayKey, restoredDecay);
    reflector.reflect (sustainKey, restoredSustain);
    reflector.reflect (releaseKey, restoredRelease);
    reflector.reflect (gainKey, restoredGain);
    reflector.reflect (transposeKey, restoredTranspose);

    // Set even if values below are refused; the constructor's posted load then no longer puts a
    // built-in envelope over this one.
    settingsRestored = true;
    // Each value is judged alone, so one damaged setting does not discard the others.
    if (isUsableTime (restoredAttack)) attack = restoredAttack;
    if (isUsableTime (restoredDecay)) decay = restoredDecay;
    if (isUsableTime (restoredRelease)) release = restoredRelease;
    if (std::isfinite (restoredSustain) && restoredSustain >= 0.0f && restoredSustain <= 1.0f) sustain = restoredSustain;
    if (std::isfinite (restoredGain) && restoredGain <= maxRestoredGainDb) gainDb.store (restoredGain, std::memory_order_relaxed);
    if (std::abs (restoredTranspose) <= maxRestoredTranspose) transpose = restoredTranspose;

    // No path at all (states from before a cleared sampler was saved as such) means the
    // default sample; an empty one, a sampler left without a sample.
    const bool pathSaved = ! reflector.getProperty (sampleKey).isVoid();
    // The string alone would not do: it is empty both for a missing path and for one saved empty.
    juce::String path;
    reflector.reflect (sampleKey, path);

    if (path.isEmpty())
        currentFile = pathSaved ? juce::File() : defaultSampleFile;
    else if (juce::File::isAbsolutePath (path))
        currentFile = juce::File (path);
    // A path that is not absolute here (another system's) cannot be found: keep the current file.

    if (currentFile == juce::File())
        clearSample();

    // Without a file to load, the restored envelope would otherwise never reach the voices.
    if (! currentFile.existsAsFile())
    {
        applyEnvelopeToVoices();
        notify (Notice::envelopeChanged);
    }

    // A copy, because load assigns currentFile while it still holds a reference to its argument.
    const auto file = currentFile;
    loadSample (file);
    // Needed even if the load failed, since the sound that was kept must follow the restored
    // transpose.
    setTranspose (transpose);
    // The gain was stored directly, past setGainDb, so its listeners are told here.
    notify (Notice::gainChanged);
}

void SamplerEngine::loadSound (ZB::Reflector& reflector)
{
    reflect (reflector);
}

//==============================================================================
void SamplerEngine::addListener (Listener* listener)
{
    listeners.add (listener);
}

void SamplerEngine::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

// On the message thread the listeners run before the caller goes on; from another thread they run
// later.
void SamplerEngine::notify (Notice notice)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        deliver (notice);
    else
        postToMessageThread ([notice] (SamplerEngine& engine) { engine.deliver (notice); });
}

void SamplerEngine::deliver (Notice notice)
{
    // Listeners get the values as they are now, not as they were when the change was posted.
    const juce::ScopedLock sl (lock);

    // The engine's lock is held while listeners run, so a listener must not wait for another
    // thread that needs it.
    switch (notice)
    {
        case Notice::sampleLoaded:
        {
            // A copy keeps the reference valid and unchanged for each listener, even if one of
            // them loads another file.
            const auto file = currentFile;
            listeners.call ([this, &file] (Listener& l) { l.sampleLoaded (this, file); });
            break;
        }
        case Notice::envelopeChanged:
            listeners.call ([this] (Listener& l) { l.envelopeChanged (this); });
            break;
        case Notice::sampleCleared:
            listeners.call ([this] (Listener& l) { l.sampleCleared (this); });
            break;
        case Notice::gainChanged:
        {
            const auto gain = gainDb.load (std::memory_order_relaxed);
            listeners.call ([this, gain] (Listener& l) { l.gainChanged (this, gain); });
            break;
        }
        case Notice::transposeChanged:
        {
            const auto semitones = transpose;
            listeners.call ([this, semitones] (Listener& l) { l.transposeChanged (this, semitones); });
            break;
        }
    }
}

// Captures the shared anchor rather than the engine, which may be gone by the time the call runs.
void SamplerEngine::postToMessageThread (std::function<void (SamplerEngine&)> call)
{
    juce::MessageManager::callAsync (ZB::CallbackFunc { [target = anchor, call = std::move (call)]
    {
        // Held for the whole call, so the engine cannot finish its destruction on another thread
        // halfway through.
        const juce::ScopedLock sl (target->lock);
        if (target->engine != nullptr)
            call (*target->engine);
    } });
}
