/*
 * Makes and checks password hashes through libsodium, which both paths initialise on first use.
 * Checks are also counted as they start and end, in atomics because they may run on several
 * threads at once.
 */
#include "PasswordHash.h"

#include "platform/system/Error.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <sodium.h>

namespace {
std::atomic<int> checks{0};
std::atomic<int> checksOnWindowThread{0};
std::atomic<int> checksEnded{0};

// Counts in its destructor, so a check that returns early is counted as ended too.
struct CountEnd {
    ~CountEnd() { ++checksEnded; }
};

bool sodiumReady() {
    // The static is initialised once even when threads race here; sodium_init gives 1 when already
    // initialised, so only a negative result is a failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

QString HashPassword(const QString& password) {
    const QByteArray clear = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (!sodiumReady() ||
        crypto_pwhash_str(hash, clear.constData(), static_cast<unsigned long long>(clear.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw platform::Error(platform::ProgramError, QStringLiteral("The password could not be protected."));
    return QString::fromLatin1(hash);
}

bool VerifyPassword(const QString& hash, const QString& password) {
    ++checks;
    if (QCoreApplication* app = QCoreApplication::instance();
        app && QThread::currentThread() == app->thread())
        ++checksOnWindowThread;
    const CountEnd counted;
    if (!sodiumReady())
        return false;
    const QByteArray stored = hash.toLatin1();
    // A hash and its terminating zero fit in crypto_pwhash_STRBYTES, so a text this long cannot be
    // one.
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray clear = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), clear.constData(),
                                    static_cast<unsigned long long>(clear.size())) == 0;
}

PasswordCheckCount PasswordChecksMade() {
    return {checks.load(), checksOnWindowThread.load(), checksEnded.load()};
}
