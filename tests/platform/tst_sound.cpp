// The sound service: which files it refuses before anything plays, and how it says why. No test
// here needs an audio device: a refused file is told at once, before the audio system is asked.
#include "platform/sound/SoundService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray waveHeader() {
    QByteArray h("RIFF");
    h.append("\x24\x00\x00\x00", 4);
    h.append("WAVEfmt ");
    return h;
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class SoundTest : public QObject {
    Q_OBJECT

private slots:
    // First: no sound has played yet, so the module is not loaded.
    void theModuleIsLoadedWhenASoundPlays();
    void refusedFiles_data();
    void refusedFiles();
    void serviceCanBeReplaced();
};

void SoundTest::refusedFiles_data() {
    QTest::addColumn<QString>("name");       // "" for no name at all
    QTest::addColumn<QByteArray>("content"); // written unless the file is to be missing
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("problem"); // "" when it looks playable

    QTest::newRow("no file named") << QString() << QByteArray() << false
                                   << QStringLiteral("The file does not exist.");
    QTest::newRow("missing") << QStringLiteral("gone.wav") << QByteArray() << false
                             << QStringLiteral("The file does not exist.");
    QTest::newRow("a folder") << QStringLiteral("folder") << QByteArray() << false
                              << QStringLiteral("It is not a file.");
    QTest::newRow("empty") << QStringLiteral("empty.wav") << QByteArray() << true
                           << QStringLiteral("It is not a wave sound file.");
    QTest::newRow("text named .wav") << QStringLiteral("notes.wav")
                                     << QByteArray("ring ring, this is no sound") << true
                                     << QStringLiteral("It is not a wave sound file.");
    QTest::newRow("other RIFF kind") << QStringLiteral("movie.wav")
                                     << QByteArray("RIFF\x10\0\0\0AVI LIST", 16) << true
                                     << QStringLiteral("It is not a wave sound file.");
    QTest::newRow("wave") << QStringLiteral("ok.wav") << waveHeader() << true << QString();
}

void SoundTest::refusedFiles() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, present);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    const QString path = name.isEmpty() ? QString() : dir.filePath(name);
    if (name == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(name));
    else if (present)
        write(path, content);

    QCOMPARE(platform::waveFileProblem(path), problem);
    if (problem.isEmpty()) {
        // A good file on a machine without a sound device (as a test machine): told at once too.
        if (platform::soundDeviceAvailable())
            return;
        problem = QStringLiteral("No sound device was found.");
    }
    // The real player refuses it at once, without touching the audio system.
    QStringList reasons;
    platform::sound().play(path, [&](const QString& reason) { reasons << reason; });
    QCOMPARE(reasons, QStringList{problem});
}

// The player lives in the sound module, loaded when the first playable sound comes: a module that
// cannot be found makes that sound say why, and the program goes on; it is looked for again later.
void SoundTest::theModuleIsLoadedWhenASoundPlays() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ok.wav"));
    write(path, waveHeader());
    QStringList reasons;
    platform::setSoundModuleFolder(dir.path()); // no module there
    platform::sound().play(path, [&](const QString& reason) { reasons << reason; });
    QCOMPARE(reasons.size(), 1);
    QVERIFY2(reasons.first().startsWith(QLatin1String("The sound could not be played: ")),
             qPrintable(reasons.first()));
    QVERIFY(!platform::soundDeviceAvailable());

    reasons.clear();
    platform::setSoundModuleFolder(QStringLiteral(KV_PROGRAM_DIR));
    platform::sound().play(path, [&](const QString& reason) { reasons << reason; });
    // Loaded from the program folder: it plays, or says there is no device to play on.
    QVERIFY2(reasons.isEmpty() || reasons == QStringList{QStringLiteral("No sound device was found.")},
             qPrintable(reasons.join(QLatin1Char('\n'))));
    QCOMPARE(reasons.isEmpty(), platform::soundDeviceAvailable());
}

void SoundTest::serviceCanBeReplaced() {
    struct Quiet : platform::SoundService {
        void play(const QString& file, Failed) override { files << file; }
        QStringList files;
    } quiet;
    platform::setSound(&quiet);
    platform::sound().play(QStringLiteral("a.wav"), {});
    platform::setSound(nullptr);
    QCOMPARE(quiet.files, QStringList{QStringLiteral("a.wav")});
    QVERIFY(&platform::sound() != &quiet);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::setSoundModuleFolder(QStringLiteral(KV_PROGRAM_DIR));
    SoundTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sound.moc"
