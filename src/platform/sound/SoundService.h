#pragma once

#include <QString>

#include <functional>
#include <memory>

class QSoundEffect;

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
SoundService& sound();
void setSound(SoundService* service);

// The reason a file cannot be played as a wave sound, read from the file itself; "" when it looks
// playable.
QString waveFileProblem(const QString& file);

// Whether the system offers a device to play sound on.
bool soundDeviceAvailable();

// Plays through Qt Multimedia; refuses at once when the system has no sound device.
class MultimediaSound : public SoundService {
public:
    MultimediaSound();
    ~MultimediaSound() override;
    void play(const QString& file, Failed failed) override;

private:
    std::unique_ptr<QSoundEffect> m_effect;
    QString m_file;
    Failed m_failed;
    bool m_playWhenReady = false; // the source is still loading and asked to play
};

} // namespace platform
