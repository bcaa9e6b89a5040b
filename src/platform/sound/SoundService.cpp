#include "SoundService.h"

#include "SoundModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <memory>

namespace platform {

namespace {

SoundService* current = nullptr;
QString moduleFolder;

// The sound module, loaded on first use and kept for the life of the program.
struct Module {
    KvSoundCreate create = nullptr;
    KvSoundDeviceAvailable deviceAvailable = nullptr;
    QString error; // why it could not be loaded
};

// Loaded once; a module that could not be loaded is looked for again at the next sound.
const Module& module() {
    static Module loaded;
    if (loaded.create)
        return loaded;
    const QString folder = moduleFolder.isEmpty() && QCoreApplication::instance()
                               ? QCoreApplication::applicationDirPath()
                               : moduleFolder;
    // Never unloaded: its players may live until the program ends.
    static QLibrary library;
    library.setFileName(QDir(folder).filePath(QStringLiteral("libkvsound.so")));
    if (!library.load()) {
        loaded = Module{};
        loaded.error = library.errorString();
        return loaded;
    }
    loaded.create = reinterpret_cast<KvSoundCreate>(library.resolve(KV_SOUND_CREATE));
    loaded.deviceAvailable =
        reinterpret_cast<KvSoundDeviceAvailable>(library.resolve(KV_SOUND_DEVICE_AVAILABLE));
    if (!loaded.create || !loaded.deviceAvailable) {
        loaded = Module{};
        loaded.error =
            QStringLiteral("The sound module %1 is not one of this program.").arg(library.fileName());
    }
    return loaded;
}

// The real sound: refuses what it cannot play, then hands the sound to the module's player.
class ModuleSound : public SoundService {
public:
    void play(const QString& file, Failed failed) override {
        const QString problem = waveFileProblem(file);
        if (!problem.isEmpty()) {
            if (failed)
                failed(problem);
            return;
        }
        if (!m_player) {
            const Module& m = module();
            if (!m.create) {
                if (failed)
                    failed(QStringLiteral("The sound could not be played: ") + m.error);
                return;
            }
            m_player.reset(m.create());
        }
        m_player->play(file, std::move(failed));
    }

private:
    std::unique_ptr<SoundService> m_player;
};

SoundService& realSound() {
    static ModuleSound real;
    return real;
}

} // namespace

SoundService& sound() {
    return current ? *current : realSound();
}

void setSound(SoundService* service) {
    current = service;
}

void setSoundModuleFolder(const QString& folder) {
    moduleFolder = folder;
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
    const Module& m = module();
    return m.deviceAvailable && m.deviceAvailable();
}

} // namespace platform
