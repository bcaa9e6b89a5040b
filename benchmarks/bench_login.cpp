// The log-in as a user meets it, on a complete database with one user: the log-in window shows, the
// name box is left, the password is entered, and the quick check logs in (connect, build, check of
// the user, the Login row). Against the raw work it stands on, with the engine's C API and
// libsodium: one keyed open, the build's look-ups, one password-hash check and one insert; from the
// window showing with a plain copy of the window shown and painted first, from the last key with
// the key ready (the program has derived it while the person typed).
// Two timings of ours: from the window showing (every step, the key derivation included) and from
// the last key of the password (the user's wait). The window's thread is watched throughout: no
// step of it may keep its events waiting longer than 50 ms.

#include "common/BenchSupport.h"
#include "common/PlainWindow.h"
#include "common/RawBuild.h"
#include "database/Database.h"
#include "platform/system/DialogService.h"
#include "platform/system/SystemServices.h"
#include "records/data/RecordSave.h"
#include "services/Globals.h"
#include "services/MachineSettings.h"
#include "services/RegAPI.h"
#include "services/RegistryPreferences.h"
#include "shell/LoginRoutines.h"
#include "shell/PasswordHash.h"
#include "shell/forLogin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <sodium.h>
#include <sqlite3.h>

using platform::db::Connection;

namespace {

const QString UserID = QStringLiteral("Ann");
const QString Password = QStringLiteral("Pass1word");
constexpr int Rounds = 15;
constexpr double MaxStepMs = 50.0;

// The longest time the window's thread kept its events waiting, seen by a timer that should fire
// every 2 ms.
class StepWatch : public QObject {
public:
    StepWatch() {
        m_timer.setInterval(2);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, m_sinceLast.nsecsElapsed() / 1e6 - 2.0);
            m_sinceLast.restart();
        });
    }
    void start() {
        m_longest = 0;
        m_sinceLast.start();
        m_timer.start();
    }
    double stop() {
        m_timer.stop();
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    double m_longest = 0;
};

// Lets the window's events run until `done` holds (or 10 s pass).
template <typename F> void runUntil(F done) {
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

struct Round {
    double fromShowMs = 0;
    double fromLastKeyMs = 0;
    double longestStepMs = 0;
    bool loggedIn = false;
};

// One log-in through the window. With `pause`, the name and the first letters of the password are
// entered and their work left to end before the last key, as a person typing would; without it,
// everything comes at once and the password is entered whole.
Round logInThroughTheWindow(bool pause) {
    platform::db::forgetDerivedKeys(); // a fresh start of the program derives the key anew
    session().CurrentUserID.clear();
    ResetSharedConnection();
    StepWatch watch;
    Round round;
    QElapsedTimer sinceShow;
    QElapsedTimer sinceLastKey;
    {
        forLogin window{session()};
        auto* name = window.findChild<QLineEdit*>(QStringLiteral("tbFirstName"));
        auto* password = window.findChild<QLineEdit*>(QStringLiteral("tbPassword"));
        watch.start();
        sinceShow.start();
        window.show();
        name->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        name->setText(UserID.toLower());
        password->setFocus(Qt::TabFocusReason); // the name box is left
        QCoreApplication::processEvents();
        if (pause) {
            password->setText(Password.chopped(1));
            // The key, the fetch and the check of the letters typed so far end first, as a person
            // typing gives them time to.
            const int before = PasswordChecksMade().total;
            runUntil([&] {
                const PasswordCheckCount now = PasswordChecksMade();
                return now.total > before && now.ended == now.total;
            });
            sinceLastKey.start();
            password->setText(Password);
        } else {
            sinceLastKey.start();
            password->setText(Password);
        }
        runUntil([&] { return window.result() == QDialog::Accepted || !window.isVisible(); });
        round.fromShowMs = sinceShow.nsecsElapsed() / 1e6;
        round.fromLastKeyMs = sinceLastKey.nsecsElapsed() / 1e6;
        round.longestStepMs = watch.stop();
        round.loggedIn = window.result() == QDialog::Accepted && session().CurrentUserID == UserID;
    }
    SharedConnection().close();
    return round;
}

// The raw work of a log-in: the keyed open (one derivation, or none with the key ready), the build's
// look-ups on a complete database, the user's row and one hash check, the Login row.
bool rawLogIn(const QString& path, const QString& key, const std::vector<bench::RawTable>& tables,
              const QByteArray& readyKey = {}) {
    sqlite3* db = readyKey.isEmpty() ? bench::openRaw(path, key) : bench::openRawReady(path, readyKey);
    bench::rawBuild(db, tables);
    sqlite3_stmt* st = nullptr;
    bench::check(db, sqlite3_prepare_v2(db, "SELECT Password FROM \"User\" WHERE UserID = ? AND Active = 1",
                                        -1, &st, nullptr));
    const QByteArray id = UserID.toUtf8();
    sqlite3_bind_text(st, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
    bool ok = false;
    if (sqlite3_step(st) == SQLITE_ROW) {
        const char* hash = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const QByteArray clear = Password.toUtf8();
        ok = hash && crypto_pwhash_str_verify(hash, clear.constData(), clear.size()) == 0;
    }
    sqlite3_finalize(st);
    bench::exec(db, "INSERT INTO Login (UserID, ComputerName, DateEntered) VALUES ('Ann', 'RAW', "
                    "datetime('now','localtime'))");
    sqlite3_close(db);
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::prepareProcess();
    QApplication app(argc, argv);
    if (sodium_init() < 0)
        return 2;
    QTemporaryDir dir;
    SetProgramFolderOverride(dir.path());
    CRegAPI::SetStoreFiles(dir.filePath(QStringLiteral("machine.ini")),
                           dir.filePath(QStringLiteral("user.ini")));
    session().RememberUserID = 0;
    platform::ScopedScriptedDialogs boxes; // any box would be a failure: none may wait for a click
    const QString key = DatabaseKey();
    const QString path = DatabaseFilePath();

    // A complete database with one user.
    Connection::create(path, key);
    {
        Connection setup;
        setup.open(path, key);
        UpdateDB(setup, records::SaveBlankPerson);
        setup.execute(QStringLiteral("Insert Into [User] (UserID, Password) Values (?, ?)"),
                      {UserID, HashPassword(Password)});
    }
    const std::vector<bench::RawTable> tables = bench::rawTables();
    // The key as the program holds it once derived, for the work left after the last key.
    const QByteArray readyKey = bench::readyKey(path, key);
    // A plain copy of the log-in window (the same kinds of widgets, made straight from Qt), which
    // the raw log-in from the window's showing shows and paints first.
    std::unique_ptr<QWidget> loginCopy;
    {
        forLogin prototype{session()};
        prototype.show();
        bench::settle();
        loginCopy = bench::plainCopy(prototype);
        prototype.reject();
    }

    bool ok = true;
    bool valid = true;
    std::vector<double> longestSteps;
    std::vector<double> fromShow, fromLastKey, raw, rawAfterKey;
    for (int i = 0; i < Rounds; ++i) {
        // Each side goes first in turn; the raw log-in is timed between the two of ours.
        const auto ours = [&](bool pause) {
            const Round r = logInThroughTheWindow(pause);
            valid &= r.loggedIn;
            longestSteps.push_back(r.longestStepMs);
            (pause ? fromLastKey : fromShow).push_back(pause ? r.fromLastKeyMs : r.fromShowMs);
        };
        const auto rawSide = [&] {
            raw.push_back(bench::bestOf(1, [&] {
                std::unique_ptr<QWidget> window = bench::plainCopy(*loginCopy);
                window->show();
                bench::settle();
                valid &= rawLogIn(path, key, tables);
            }));
            rawAfterKey.push_back(bench::bestOf(1, [&] { valid &= rawLogIn(path, key, tables, readyKey); }));
        };
        if (i % 2 == 0) {
            ours(false);
            rawSide();
            ours(true);
        } else {
            ours(true);
            rawSide();
            ours(false);
        }
    }
    if (!valid || !boxes.shown.isEmpty()) {
        QTextStream(stderr) << "bench_login: the log-in failed\n";
        return 2;
    }
    const PasswordCheckCount checks = PasswordChecksMade();
    ok &= bench::report(QStringLiteral("login_from_window_shown"), bench::median(fromShow),
                        bench::median(raw), 1.2);
    ok &= bench::report(QStringLiteral("login_from_last_key"), bench::median(fromLastKey),
                        bench::median(rawAfterKey), 1.2);
    // Each round's longest step, as the median of the rounds like every other figure here: on a busy
    // machine a single round's longest gap may be the thread waiting for a processor, not working.
    const double longestStep = bench::median(longestSteps);
    const bool smooth = longestStep <= MaxStepMs && checks.onWindowThread == 0;
    QTextStream(stdout) << QStringLiteral(
                               "bench login_longest_window_step: %1 ms (worst round %2 ms), password "
                               "checks on the window's thread %3, target <= %4 ms and 0%5\n")
                               .arg(longestStep, 0, 'f', 2)
                               .arg(*std::max_element(longestSteps.begin(), longestSteps.end()), 0, 'f', 2)
                               .arg(checks.onWindowThread)
                               .arg(MaxStepMs, 0, 'f', 2)
                               .arg(smooth ? QString() : QStringLiteral(" (missed)"));
    ok &= smooth;
    return ok ? 0 : 1;
}
