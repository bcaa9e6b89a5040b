// Start-up: the time from starting the program to a still screen (its log-in window painted and
// nothing on the screen changing any more), as whole processes, against a bare dialog linked with
// the same libraries, shown until its screen is still too: once holding what the log-in window
// shows (its picture, labelled boxes and buttons, made straight from Qt), once empty. The two are
// started in turn, the one that goes first changing from round to round. The program runs its own
// start-up (its main, on a program folder of its own with a database in place); each process tells
// when its last change reached the window system and ends 300 ms later (startup/EndWhenStill.cpp).
// The time to the first paint is shown beside it: a start whose screen goes on changing after it
// has not ended there.
//
// Under the window system of DISPLAY, as a person starts it (an Xvfb will do): the offscreen stand-in
// connects to no display and reads no fonts of one, so its times are not a start's.
#include "common/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <ctime>

namespace {

constexpr int Rounds = 21;

qint64 now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct Start {
    double firstPaintMs = 0;
    double stillMs = 0;
};

// Runs a command to its end: the times from its start to its first paint and to its still screen.
Start run(const QString& program, const QString& folder, const QStringList& arguments = {}) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    process.setStandardErrorFile(QProcess::nullDevice());
    const qint64 started = now();
    process.start();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        qFatal("%s did not end well", qPrintable(program));
    Start start;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() != 2)
            continue;
        const double ms = (words.at(1).toLongLong() - started) / 1e6;
        if (words.at(0) == "first-paint")
            start.firstPaintMs = ms;
        else if (words.at(0) == "still-since")
            start.stillMs = ms;
    }
    if (start.stillMs <= 0 || start.firstPaintMs <= 0)
        qFatal("%s did not tell when its screen was still", qPrintable(program));
    return start;
}

void copy(const QString& from, const QString& to) {
    if (!QFile::copy(from, to))
        qFatal("cannot copy %s", qPrintable(from));
}

// Both sides in turn, the one that goes first changing from round to round: the rounds' times to
// the still screen and to the first paint.
struct Compared {
    bench::Comparison still;
    bench::Comparison firstPaint;
};
Compared alternate(const std::function<Start()>& ours, const std::function<Start()>& bare) {
    Compared c;
    const auto add = [](bench::Comparison& to, bool oursSide, double ms) {
        (oursSide ? to.oursRounds : to.rawRounds).push_back(ms);
    };
    for (int round = 0; round < Rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool oursSide = (round + turn) % 2 == 0;
            const Start s = oursSide ? ours() : bare();
            add(c.still, oursSide, s.stillMs);
            add(c.firstPaint, oursSide, s.firstPaintMs);
        }
    }
    for (bench::Comparison* x : {&c.still, &c.firstPaint}) {
        x->ours = bench::median(x->oursRounds);
        x->raw = bench::median(x->rawRounds);
    }
    return c;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        QTextStream(stderr) << "bench startup_to_still_screen: needs a display (DISPLAY, an Xvfb will do)\n";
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
    const Compared login = alternate([&] { return run(program, folder.path()); },
                                     [&] { return run(bare, folder.path(), withWidgets); });
    bool ok = bench::report(QStringLiteral("startup_to_still_screen"), login.still, 1.3);
    ok = bench::report(QStringLiteral("startup_to_first_paint"), login.firstPaint, 1.3) && ok;
    // An empty dialog: what the start of any Qt program with a window costs. A window with text
    // costs more from the start (the fonts are set up, the libraries of the database and its key
    // are loaded): this one is held to a looser bound.
    const Compared empty =
        alternate([&] { return run(program, folder.path()); }, [&] { return run(bare, folder.path()); });
    ok = bench::report(QStringLiteral("startup_to_still_screen_vs_empty_dialog"), empty.still, 2.0) && ok;
    return ok ? 0 : 1;
}
