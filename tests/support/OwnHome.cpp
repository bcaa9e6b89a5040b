// Every test program runs in a home folder of its own, made before main and removed when the program
// ends (or by the next test program, when it was killed): what the program and the toolkit write
// into the person's home (the file dialog's settings and history, a folder made in a file dialog, a
// file saved where a dialog opened) stays there, never in the home of whoever runs the tests, in the
// checkout or in another test's way. The test starts in that folder too. Compiled into every test
// program (tests/CMakeLists.txt).

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/types.h>
#include <utility>

namespace {

const QString HomePrefix = QStringLiteral("kv-test-home-");

// The homes of test programs that were killed before they could remove theirs (a test that stops a
// program of its own on purpose, a run stopped by hand): their process is gone.
void removeHomesOfEndedTests() {
    QDir temp(QDir::tempPath());
    const QStringList homes =
        temp.entryList({HomePrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : homes) {
        bool number = false;
        const qint64 pid = name.mid(HomePrefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&number);
        if (number && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QDir(temp.filePath(name)).removeRecursively();
    }
}

struct OwnHome {
    QTemporaryDir home{QDir::tempPath() + QLatin1Char('/') + HomePrefix +
                       QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX")};

    OwnHome() {
        removeHomesOfEndedTests();
        if (!home.isValid()) {
            std::fprintf(stderr, "no home folder of the test's own could be made in %s\n",
                         qPrintable(QDir::tempPath()));
            std::exit(1);
        }
        const QByteArray path = QFile::encodeName(home.path());
        for (const auto& [name, sub] :
             {std::pair{"HOME", ""}, std::pair{"XDG_CONFIG_HOME", "/.config"},
              std::pair{"XDG_DATA_HOME", "/.local/share"}, std::pair{"XDG_CACHE_HOME", "/.cache"}})
            qputenv(name, path + sub);
        QDir::setCurrent(home.path());
    }
};

const OwnHome ownHome;

} // namespace
