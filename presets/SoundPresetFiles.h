#pragma once
#include "PresetTree.h"
#include <functional>

class SoundPreset;

/** Tells whether a sound-preset file belongs to a list, from its root element and its
    "hostManager" child. */
using SoundFileFilter = std::function<bool (const juce::XmlElement& root, const juce::XmlElement& body)>;

/** The description of a sound-preset file that the sound preset can load (root "Tree", an
    "Info" header with the program's identification strings and a version it accepts, a
    "hostManager" body) and that the filter takes; nothing otherwise. */
std::unique_ptr<ZB::Presets::Description> readSoundPresetFile (const juce::File& file, const SoundPreset& preset,
                                                               const SoundFileFilter& belongs);

/** The descriptions of all trees, in tree order (a bank's factory folder, then its user folder). */
std::vector<ZB::Presets::Description> descriptionsOf (const std::vector<ZB::Presets::Tree>& trees);

/** Copies the items of each folder sub-menu of `folders` into `into`, without a level for
    the folders themselves (an item that is no sub-menu is copied as it is). */
void addFolderItems (const juce::PopupMenu& folders, juce::PopupMenu& into);
