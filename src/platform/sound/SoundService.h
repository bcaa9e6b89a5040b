#pragma once

#include <QString>

#include <functional>

namespace platform {

// Plays a wave file and returns at once. Behind one replaceable interface, so that tests need no
// audio device and can tell what was played.
class SoundService {
public:
    // Why a sound did not play, in words for the user.
    using Failed = std::function<void(const QString& reason)>;

    virtual ~SoundService() = default;
    // Starts playing `file`. When it cannot be played (missing, no wave sound, no way to play it),
    // nothing plays and `failed` is called with the reason: at once, or later when the trouble
    // only shows while the sound loads. A new play replaces the one still sounding.
    virtual void play(const QString& file, Failed failed) = 0;
};

// The sound in use. Setting nullptr restores the real one; the caller keeps ownership.
//
// The real one plays through the audio system, whose libraries are many and large: they live in
// the sound module beside the program ("libkvsound.so"), which is loaded when the first sound is to
// play, so that a start of the program never loads them. A file it cannot play is refused before.
SoundService& sound();
void setSound(SoundService* service);

// The reason a file cannot be played as a wave sound, read from the file itself; "" when it looks
// playable.
QString waveFileProblem(const QString& file);

// Whether the system offers a device to play sound on (false when the sound module cannot be loaded).
bool soundDeviceAvailable();

// Where the sound module is looked for: the program's folder unless set ("" goes back to it).
void setSoundModuleFolder(const QString& folder);

} // namespace platform
