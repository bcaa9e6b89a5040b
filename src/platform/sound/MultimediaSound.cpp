// The sound module: the player that plays through Qt Multimedia. The program loads it when the
// first sound is to play (see SoundService.h).
#include "SoundModule.h"
#include "SoundService.h"

#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <memory>

namespace {

bool deviceAvailable() {
    return !QMediaDevices::audioOutputs().isEmpty();
}

// The file has been checked by the caller: it is a wave file that can be read.
class MultimediaSound : public platform::SoundService {
public:
    void play(const QString& file, Failed failed) override {
        // Without a sound device nothing would be heard, and the user had better know it.
        if (!deviceAvailable()) {
            if (failed)
                failed(QStringLiteral("No sound device was found."));
            return;
        }
        m_failed = std::move(failed);
        if (!m_effect) {
            m_effect = std::make_unique<QSoundEffect>();
            // A sound that turns out broken while loading says so through the last caller's hook.
            QObject::connect(m_effect.get(), &QSoundEffect::statusChanged, m_effect.get(), [this] {
                if (m_effect->status() == QSoundEffect::Ready && m_playWhenReady) {
                    m_playWhenReady = false;
                    m_effect->play();
                } else if (m_effect->status() == QSoundEffect::Error) {
                    m_playWhenReady = false;
                    if (m_failed)
                        m_failed(QStringLiteral("The sound could not be played."));
                }
            });
        }
        const QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
        if (m_effect->source() != url) {
            m_playWhenReady = true;
            m_effect->setSource(url);
            return;
        }
        if (m_effect->status() == QSoundEffect::Ready) {
            m_effect->stop();
            m_effect->play();
        } else if (m_effect->status() == QSoundEffect::Error) {
            if (m_failed)
                m_failed(QStringLiteral("The sound could not be played."));
        } else {
            m_playWhenReady = true;
        }
    }

private:
    std::unique_ptr<QSoundEffect> m_effect;
    Failed m_failed;
    bool m_playWhenReady = false; // the source is still loading and asked to play
};

} // namespace

extern "C" Q_DECL_EXPORT platform::SoundService* kvsound_create() {
    return new MultimediaSound;
}

extern "C" Q_DECL_EXPORT bool kvsound_device_available() {
    return deviceAvailable();
}
