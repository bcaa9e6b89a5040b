#include "SoundService.h"

#include <QAudioDevice>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace platform {

namespace {

SoundService* current = nullptr;

// The real player is made on first use, so that a program that never sounds never starts the
// audio system.
SoundService& realSound() {
    static MultimediaSound real;
    return real;
}

} // namespace

SoundService& sound() {
    return current ? *current : realSound();
}

void setSound(SoundService* service) {
    current = service;
}

QString waveFileProblem(const QString& file) {
    const QFileInfo info(file);
    if (file.isEmpty() || !info.exists())
        return QStringLiteral("The file does not exist.");
    if (!info.isFile())
        return QStringLiteral("It is not a file.");
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("The file cannot be read.");
    // A wave file opens with "RIFF", its length and "WAVE"; its first chunk follows.
    const QByteArray head = f.read(16);
    if (head.size() < 16 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return QStringLiteral("It is not a wave sound file.");
    return {};
}

bool soundDeviceAvailable() {
    return !QMediaDevices::audioOutputs().isEmpty();
}

MultimediaSound::MultimediaSound() = default;
MultimediaSound::~MultimediaSound() = default;

void MultimediaSound::play(const QString& file, Failed failed) {
    const QString problem = waveFileProblem(file);
    if (!problem.isEmpty()) {
        if (failed)
            failed(problem);
        return;
    }
    // Without a sound device nothing would be heard, and the user had better know it.
    if (!soundDeviceAvailable()) {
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

} // namespace platform
