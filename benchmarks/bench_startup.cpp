// Start-up: the time from starting the program to its painted log-in window, as whole processes,
// against a bare dialog linked with the same libraries, shown until it is painted: once holding what
// the log-in window shows (its picture, labelled boxes and buttons, made straight from Qt), once
// empty. The two are started in turn, the one that goes first changing from round to round. The
// program runs its own start-up (its main, on a program folder of its own with a database in place)
// and ends once its first dialog, the log-in window, has been painted; so does the bare dialog.
//
// Under the window system of DISPLAY, as a person starts it (an Xvfb will do): the offscreen stand-in
// connects to no display and reads no fonts of one, so its times are not a start's.
#include "common/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int Rounds = 21;

// Runs a command to its end; its time in milliseconds.
double run(const QString& program, const QString& folder, const QStringList& arguments = {}) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        qFatal("%s did not end well", qPrintable(program));
    return timer.nsecsElapsed() / 1e6;
}

void copy(const QString& from, const QString& to) {
    if (!QFile::copy(from, to))
        qFatal("cannot copy %s", qPrintable(from));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        QTextStream(stderr) << "bench startup_to_painted_login: needs a display (DISPLAY, an Xvfb will do)\n";
        return 2;
    }
    qunsetenv("QT_QPA_PLATFORM");
    const QString here = QCoreApplication::applicationDirPath();
    // A program folder of its own: the program and its database, in place from an earlier start.
    QTemporaryDir folder;
    const QString programFolder = QStringLiteral(KV_PROGRAM_DIR);
    copy(here + QStringLiteral("/bench_startup_program"),
         folder.filePath(QStringLiteral("bench_startup_program")));
    copy(programFolder + QStringLiteral("/DBA.KVH"), folder.filePath(QStringLiteral("DBA.KVH")));
    copy(programFolder + QStringLiteral("/DBA.KVH"), folder.filePath(QStringLiteral("KVHomeA.mdb")));
    QDir(folder.path()).mkdir(QStringLiteral("Backup"));
    const QString program = folder.filePath(QStringLiteral("bench_startup_program"));
    const QString bare = here + QStringLiteral("/bench_startup_bare");
    const QStringList withWidgets{programFolder + QStringLiteral("/KestrovaHome.png")};
    run(program, folder.path()); // the files in the disk's cache, for all
    run(bare, folder.path());
    run(bare, folder.path(), withWidgets);
    // The bare dialog holding what the log-in window shows: the same work, done plainly.
    const bench::Comparison login = bench::alternate(
        Rounds, [&] { run(program, folder.path()); }, [&] { run(bare, folder.path(), withWidgets); });
    bool ok = bench::report(QStringLiteral("startup_to_painted_login"), login.ours, login.raw, 1.3);
    // An empty dialog: what the start of any Qt program with a window costs. A window with text
    // costs more from the start (the fonts are set up, the libraries of the database and its key
    // are loaded): this one is held to a looser bound.
    const bench::Comparison empty = bench::alternate(
        Rounds, [&] { run(program, folder.path()); }, [&] { run(bare, folder.path()); });
    ok = bench::report(QStringLiteral("startup_to_painted_login_vs_empty_dialog"), empty.ours, empty.raw,
                       2.0) &&
         ok;
    return ok ? 0 : 1;
}
