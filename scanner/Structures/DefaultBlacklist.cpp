/*
 * Holds a fixed table of plug-in names and Audio Unit identifiers and hands it out as a new
 * juce::StringArray on each call. Nothing is compared here: by the headers, a directory scan
 * leaves these entries out, and CustomKnownPluginList keeps a default blacklist whose rows it
 * looks for inside a plug-in's file name. The table is constant data and the function changes no
 * state, so it needs no set-up and no order of calls. The caller owns the array it gets and may
 * change it without touching the table.
 */
#include "DefaultBlacklist.h"

namespace PluginScanner
{
    // Two kinds of row stand side by side: plain names, and identifiers that begin with
    // "AudioUnit:", some of which end after the type code while others go on with further codes.
    // By its header, CustomKnownPluginList::isNotDefaultBlacklisted asks whether a file name
    // contains a row, so a row works as a pattern and not as a whole name: "Limiter" also covers a
    // file called "MyLimiter2.dll". A short row therefore reaches far, and a new one has to be
    // checked against instruments whose names merely include it.
    juce::StringArray makeDefaultBlacklist()
    {
        // Plug-ins known to misbehave when tested, analysers and effects that only look like
        // instruments, and our own products (a scan must never load Tindral itself).
        static const char* const rows[] = {
            "PS-20 FX", "1be_bitdrive", "2WarpDelay_v1p2", "_elementtree-cpython-38", "AAS Player",
            "Ambience", "Analogy", "Anticode_v0p98", "AtlantisFilter", "AtlantisFilterMono",
            "AudioUnit:Effects/aufx", "AudioUnit:Effects/aumf", "AudioUnit:Synths/aumu,Clm5,-NI-",
            "AudioUnit:Synths/aumu,CVNS,ksWV", "AudioUnit:Synths/aumu,EL2S,ksWV",
            "AudioUnit:Synths/aumu,EL8S,ksWV", "AudioUnit:Synths/aumu,FMLB,ksWV",
            "AudioUnit:Synths/aumu,FOne,FabF", "AudioUnit:Synths/aumu,FT2i,FabF",
            "AudioUnit:Synths/aumu,GR8S,ksWV", "AudioUnit:Synths/aumu,GRHS,ksWV",
            "AudioUnit:Synths/aumu,JFGS,ksWV", "AudioUnit:Synths/aumu,JFWS,ksWV",
            "AudioUnit:Synths/aumu,MFPS,ksWV", "AudioUnit:Synths/aumu,MLTN,Artu",
            "AudioUnit:Synths/aumu,NiMa,-NI-", "AudioUnit:Synths/aumu,SLPS,ksWV",
            "AudioUnit:Synths/aumu,syl1,LNDG", "AudioUnit:Synths/aumu,TnW2,Artu",
            "AudioUnit:Synths/aumu,rZM0,iZtp", "BaxterEQ", "blooo", "BlueARP", "BootEQmkII", "bucketpops",
            "BufferSynth2", "chiparp", "chipdrum", "chipwave", "Christortion", "Compressor", "Crosstalk2",
            "crushdmc", "Crystal", "csound64", "Cyanide2", "CycleShifter", "Cymatics Space Lite",
            "deloizer095", "DensitymkIII", "deputy", "dmiHammer", "epicVerb", "EQevalua_x86", "FabFilter",
            "Facet64", "FathomCM", "fb3100", "fb3200", "fb3300", "fbdelay", "fbphaser", "fbvc", "FerricTDS",
            "FireBird", "flitchSplifter_1.0_demo", "FMMF", "Fragmental", "freqshifter", "ftplug",
            "FuncShaper", "fury800", "gator", "GMax", "grainstrain", "GSatMax", "GSpace",
            "Hard-Boiled Wonderland", "Harmonical", "HyperspaceCM", "iZotope BreakTweaker", "jstrav", "kern",
            "KickMaker", "kitchen_sync_2", "libfftw3-3", "libfftw3f-3", "libjsl", "Limiter", "Loopcloud Play",
            "LordScratch", "LoudMax64", "lua51", "machin", "Macomate_v1p2", "Manipulator32", "Marazmator",
            "Maximal 2 CM", "MIDIMod!1.1", "MjHarmonicPingOnly", "modulair", "modulairfx", "Modular V2 Efx",
            "Modular V2", "Modular V3", "monofury", "Mukoco_v0p61", "MutantKoto_v0p99",
            "MyFirstStepSequencer", "nabla", "NastyDLAmkII", "NastyVCS", "NiallsPVOCLib", "NonlinearSpace64",
            "Notomizer_v1.1_Win32", "oversampler", "Ozone", "Pan-Oh!-Rama(mono)", "Pan-Oh!-Rama(stereo)",
            "ParticleFountain", "pcspe", "pfilter", "Phazor(x32)", "Phonec_CM_x64", "Phonec_CM_x64.dll",
            "Phonec_CM_x64.vst", "Phonec_CM_x64.vst3", "Phonec_CM_x64.component", "PitchMonster",
            "POCAS_v0p9", "preFIX", "Purple Audio MC 77", "QuadraCom.x64", "qyooo", "ragnarok", "RaySpace",
            "RaySpace_Stereo", "RC-20 Retro Color", "Reaktor 6 FX", "Reaktor", "relofter", "RescueMK2",
            "RetroBand v1.5", "REX Shared Library", "s(M)exoscope", "s(M)exoscopeModular", "SaxLab 2",
            "SC AutoFilter", "Scale Player CM x64", "scrooo", "sequencair", "sfilter",
            "Shadow Hills Class A Mastering Comp", "SignalAnalyzer", "SLIFTY_1.01n", "SLIFTY_1.01nVSTI",
            "sloper", "SPAN", "SPL Vitalizer MK2-T", "splonki_1.0n", "stigma", "Stutter Edit 2", "SupaTrigga",
            "SurgeTide64", "SerumFX", "SerumFX_64", "Surge XT Effects", "SurgeEffectsBank", "Surge64",
            "SwarmSynth", "SXRATCH2", "SXRATCH2_VSTi", "Synth1 VST v112", "Synth1 VST v113beta3",
            "SynthMaster2", "SynthMaster2FX", "SynthMasterPlayer", "TAL-BassLine", "TAL-Dub-3", "Taurus",
            "TDR Feedback Compressor II Mono", "TempoSyncReverser-1.01", "TesslaPROmkII", "TesslaSE",
            "themodulator2", "ThrillseekerLA", "ThrillseekerVBL", "ThrillseekerXTC black",
            "ThrillseekerXTC blue", "Ton-Geraet I_Win32", "Transient", "tricent", "truc2_1", "truc2_1_mini",
            "UAD", "UtsboxSF2Player", "Valhalla", "Vienna Ensemble Pro", "Vienna Ensemble",
            "Vienna Instruments Pro", "Vienna Instruments x64", "Vienna Instruments",
            "Vienna Synchron Player Surround", "Vienna Synchron Player", "Voltage Modular FX",
            "Voltage Modular", "WatKat", "WaveShell", "whispair", "Wolfram", "AudioUnit:Generators/augn",
            "AudioUnit:Mixers/aumx", "AudioUnit:Panners/aupn", "AudioUnit:MidiEffects/aumi", "Tindral MFX",
            "Quellmark Sarvo", "Quellmark Varnel", "Quellmark Orvel", "Quellmark Kessa",
            "AudioUnit:Synths/aumu,TnDl,QmKe", "AudioUnit:Synths/aumu,TDmf,QmKe",
            "AudioUnit:Synths/aumu,SrVo,QmKe", "Tindral", "RX", "Melodyne", "Maag", "Cthulu", "EON-Arp",
            "Pre V76", "Pre 1973", "Pre TridA", "Phrasebox", "PhoenixVerb", "PS-20 FX", "Rev INTENSITY",
            "Rev PLATE-140", "Rev SPRING-636", "RX 10 Monitor", "SmartStudioDemo", "Surge XT Effectsspiff",
            "soothe", "Cataract", "Freak", "MagicDice", "MagicSwitch", "Bite", "Dirt", "Crystallizer",
            "Decapitator", "Devil-Loc", "EchoBoy", "EffectRack", "FilterFreak", "LittleAlterBoy",
            "LittleMicroShift", "LittlePlate", "LittlePrimalTap", "LittleRadiator", "MicroShift", "PanMan",
            "PhaseMistress", "PrimalTap", "Radiator", "SieQ", "Tremolator",
        };

        // std::size takes the row count from the array's own type, so rows can be added or removed
        // above with no number to keep in step here; the count in the header's comment does have
        // to follow. It needs rows to stay a real array, since a plain pointer would not compile.
        // The constructor wants an int, hence the cast. Rows are copied in the order written,
        // duplicates included, and the comma after the last one adds no empty entry. Keep them
        // ASCII, as juce::String expects of a plain char literal.
        return juce::StringArray (rows, (int) std::size (rows));
    }
}
