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
    platform::MultimediaSound player;
    QStringList reasons;
    player.play(path, [&](const QString& reason) { reasons << reason; });
    QCOMPARE(reasons, QStringList{problem});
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

QTEST_GUILESS_MAIN(SoundTest)
#include "tst_sound.moc"
