// The report-function library as a loadable library: its surface, its instances, the connection
// each calling thread keeps, and its separation from the program.

#include "BillingFixture.h"
#include "ElfDynamic.h"
#include "FunctionLibraryFixture.h"

#include <QFileInfo>
#include <QtTest>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>

using testsupport::LibraryInstance;
using testsupport::LoadedLibrary;
using testsupport::Value;

namespace {

// A thread that runs the jobs given to it, one after another, and keeps its per-thread state
// (the library's connection) between them.
class Worker {
public:
    Worker() : m_thread([this] { loop(); }) {}
    // The empty job is queued behind whatever is still waiting, so earlier jobs run before the
    // loop ends, and join() then waits for the thread itself.
    ~Worker() {
        run({});
        m_thread.join();
    }
    // Runs `job` on the worker and waits for it; an empty job ends the worker.
    void run(std::function<void()> job) {
        // The lock is held from the push until the wait lets it go, so the loop cannot take the
        // job and report it done before this thread is listening.
        std::unique_lock lock(m_mutex);
        // Read before the move, because a moved-from std::function has no defined content to test.
        const bool stop = !job;
        m_jobs.push(std::move(job));
        m_changed.notify_all();
        // An empty job must not be waited for: the loop returns with m_busy still true, so the
        // condition would never hold and the caller would hang.
        if (!stop)
            m_changed.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
    }

private:
    void loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_jobs.empty(); });
                job = std::move(m_jobs.front());
                m_jobs.pop();
                // Set under the same lock as the pop. Between an empty queue and a false m_busy,
                // run() would otherwise take the job for finished before it had started.
                m_busy = true;
            }
            if (!job)
                return;
            // Runs without the lock, which is held only around the queue and the flag.
            job();
            std::lock_guard lock(m_mutex);
            m_busy = false;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    // Serves both waits, the loop's for a new job and run()'s for the end of one, hence notify_all
    // and a condition on both sides.
    std::condition_variable m_changed;
    std::queue<std::function<void()>> m_jobs;
    // True from the taking of a job until it has returned.
    bool m_busy = false;
    // Must stay the last member: the thread starts in the constructor and uses the mutex, the
    // condition, the queue and the flag at once, so these have to be built before it.
    std::thread m_thread;
};

// One expected method description. types and byRef run in parallel, one entry for each parameter,
// and a byRef of 1 marks a parameter handed over by reference.
struct Signature {
    const char* name;
    QVector<int> types;
    QVector<int> byRef;
    int result;
};

} // namespace

class tst_ReportLibrary : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void theLibraryDescribesItsMethodsInOrder();
    void instancesDecideWhenItMayUnload();
    void callsThatDoNotFitAreRefused();
    void aThreadReusesItsConnectionForTheSamePath();
    void aFailedConnectionShowsOneBoxPerThread();
    void eachThreadHasItsOwnConnection();
    void theLibraryLivesBesideTheProgramAndExportsOnlyItsSurface();
    void theProgramDoesNotDependOnTheLibrary();

private:
    // One loaded library for the whole class, so a test that changes its password puts the default
    // key back.
    std::unique_ptr<LoadedLibrary> m_library;
};

void tst_ReportLibrary::initTestCase() {
    m_library = std::make_unique<LoadedLibrary>();
}

void tst_ReportLibrary::theLibraryDescribesItsMethodsInOrder() {
    constexpr int T = KVFN_TEXT, I16 = KVFN_INT16, I32 = KVFN_INT32, B = KVFN_BOOLEAN, D = KVFN_DATE,
                  C = KVFN_CURRENCY;
    // The order is part of the check, since row n is compared with method n. There are 24 rows,
    // numbered 0 to 23, which is why callsThatDoNotFitAreRefused uses 24 as a number just past the
    // end. A new method needs a row here and a new number there.
    const QVector<Signature> expected = {
        {"FormatPhone", {T, T}, {1, 1}, T},
        {"FormatZip", {T}, {0}, T},
        {"FormatSS", {T}, {0}, T},
        {"FormatName", {T, T, T, B}, {0, 1, 1, 1}, T},
        {"FormatAddress", {T, T, T, T, T, B}, {0, 1, 1, 1, 1, 1}, T},
        {"FormatAddress2", {T, T, T, T, T, T, B}, {0, 1, 1, 1, 1, 1, 1}, T},
        {"FormatMinutes", {I32}, {0}, T},
        {"LastModified", {T, T, I32}, {0, 0, 1}, T},
        {"LastModifiedCaseClient", {T, T, I32}, {0, 0, 1}, T},
        {"LastPaymentDate", {T, I32}, {0, 1}, T},
        {"LastPaymentAmt", {T, I32}, {0, 1}, C},
        {"CreditAmount", {T, I32}, {0, 1}, C},
        {"CreditAmountRetainer", {T, I32}, {0, 1}, C},
        {"PrevBalDue", {T, I32, I32}, {0, 1, 1}, C},
        {"PrevInvDateEntered", {T, I32, I32}, {0, 1, 1}, T},
        {"AgedInvBalances", {T, I32, I16, I16}, {0, 1, 1, 1}, C},
        {"PymtCountByDateRange", {T, I32, T, T}, {0, 1, 1, 1}, I32},
        {"InvoiceBalance", {T, I32}, {0, 1}, C},
        {"InvoiceFee", {T, I32}, {0, 1}, C},
        {"LTCBenefitTypeEnabledYN", {T, I32, T}, {0, 1, 1}, T},
        {"PymtsByDateRange", {T, I32, D, D, T}, {0, 1, 1, 1, 1}, C},
        {"WOffsByDateRange", {T, I32, D, D, T}, {0, 1, 1, 1, 1}, C},
        {"FeesByDateRange", {T, I32, D, D, T}, {0, 1, 1, 1, 1}, C},
        {"GetDateFormat", {}, {}, T},
    };
    const KvFnLibraryInfo* info = m_library->info;
    QCOMPARE(info->abiVersion, int32_t(KVFN_ABI_VERSION));
    QCOMPARE(QByteArray(info->name), QByteArray("CRUFLKV"));
    QCOMPARE(QByteArray(info->version), QByteArray("1.03"));
    // Checked before the loop, because a failed QCOMPARE leaves the test and so keeps the loop
    // from reading past the end of info->methods.
    QCOMPARE(info->methodCount, int32_t(expected.size()));
    for (int n = 0; n < expected.size(); ++n) {
        const KvFnMethod& method = info->methods[n];
        const Signature& want = expected.at(n);
        QCOMPARE(QByteArray(method.name), QByteArray(want.name));
        QCOMPARE(method.resultType, int32_t(want.result));
        // Guards the parameter loop in the same way.
        QCOMPARE(method.paramCount, int32_t(want.types.size()));
        for (int p = 0; p < want.types.size(); ++p) {
            QCOMPARE(method.paramTypes[p], int32_t(want.types.at(p)));
            // The flag is compared as zero or not zero, so a library that marks by-reference with
            // another number than 1 still passes.
            QCOMPARE(method.paramByRef[p] != 0, want.byRef.at(p) != 0);
        }
    }
}

void tst_ReportLibrary::instancesDecideWhenItMayUnload() {
    QCOMPARE(m_library->canUnload(), 1);
    {
        LibraryInstance first(*m_library);
        LibraryInstance second(*m_library);
        // Two live instances hold the library. Both end with the inner block, after which the
        // answer must be 1 again.
        QCOMPARE(m_library->canUnload(), 0);
        QCOMPARE(first.text("FormatZip", {"123456789"}), QStringLiteral("12345-6789"));
    }
    QCOMPARE(m_library->canUnload(), 1);
    // An instance without a host's message callback still runs; its boxes go nowhere.
    void* quiet = m_library->create(nullptr);
    QVERIFY(quiet);
    // The path is empty, so CreditAmount answers without a database; what counts here is that the
    // call works and gives a currency result.
    KvFnValue args[] = {{KVFN_TEXT, 0, 0, ""}, {KVFN_INT32, 7, 0, nullptr}};
    KvFnValue result{};
    QCOMPARE(m_library->invoke(quiet, m_library->methodNumber("CreditAmount"), args, 2, &result),
             int32_t(KVFN_OK));
    QCOMPARE(result.type, int32_t(KVFN_CURRENCY));
    m_library->destroy(quiet);
    // An instance made without a callback is counted like the others, so its destruction has to
    // bring the answer back to 1.
    QCOMPARE(m_library->canUnload(), 1);
}

void tst_ReportLibrary::callsThatDoNotFitAreRefused() {
    LibraryInstance ufx(*m_library);
    Value result;
    // A call and the status it must be refused with; name is what a failure prints.
    struct Refused {
        const char* name;
        int method;
        QVector<Value> args;
        int status;
    };
    const int zip = m_library->methodNumber("FormatZip");
    // Takes two 16-bit ages. 40000 lies above 32767 and must be refused, not wrapped round to
    // -25536.
    const int aged = m_library->methodNumber("AgedInvBalances");
    // Takes two dates. The refused row gives its second date as a day-first text that is no valid
    // date value.
    const int range = m_library->methodNumber("PymtsByDateRange");
    // The last two rows have an empty path, for which a look-up would answer at once with an OK
    // status. Their refusal shows that the arguments are checked before the method looks at its
    // path.
    const QVector<Refused> refused = {
        {"no such method", 24, {}, KVFN_NO_SUCH_METHOD},
        {"negative method", -1, {}, KVFN_NO_SUCH_METHOD},
        {"too few arguments", zip, {}, KVFN_BAD_ARGUMENTS},
        {"too many arguments", zip, {"1", "2"}, KVFN_BAD_ARGUMENTS},
        {"number for text", zip, {Value::int32(1)}, KVFN_BAD_ARGUMENTS},
        {"16-bit value out of range",
         aged,
         {"", Value::int32(7), Value::int16(40000), Value::int16(1)},
         KVFN_BAD_ARGUMENTS},
        {"a date that is none",
         range,
         {"", Value::int32(7), Value::date({}),
          [] {
              Value v = Value::date(QDateTime());
              v.text = QStringLiteral("31/03/2011");
              return v;
          }(),
          ""},
         KVFN_BAD_ARGUMENTS},
    };
    for (const Refused& r : refused) {
        // A copy, because the call may write by-reference arguments back into the list it is given
        // and the table is const.
        QVector<Value> args = r.args;
        QVERIFY2(ufx.invoke(r.method, args, result) == r.status, r.name);
    }
    // An argument without a value stands for an empty one.
    QVector<Value> nulls{Value::null()};
    QCOMPARE(ufx.invoke(zip, nulls, result), int(KVFN_OK));
    QCOMPARE(result.text, QString());
    QVERIFY(ufx.boxes.isEmpty());
}

// The answer tells which file was read, 100.5 for First.mdb and 201.0 for Second.mdb, and changing
// the password in between tells whether a file was opened again.
void tst_ReportLibrary::aThreadReusesItsConnectionForTheSamePath() {
    const QString first = m_library->filePath(QStringLiteral("First.mdb"));
    const QString second = m_library->filePath(QStringLiteral("Second.mdb"));
    testsupport::makeBillingDatabase(first, testsupport::LibraryDefaultKey);
    testsupport::makeBillingDatabase(second, testsupport::LibraryDefaultKey);
    {
        platform::db::Connection db;
        db.open(second, testsupport::LibraryDefaultKey);
        // Doubles every credit in the second file, so person 7 has 201.0 there instead of 100.5.
        db.execute(QStringLiteral("UPDATE Credit SET Balance = Balance * 2"));
    }
    LibraryInstance ufx(*m_library);
    QVector<double> results;
    // A new thread starts without a connection and without having shown its box, so nothing done
    // by earlier tests on the main thread counts here.
    Worker worker;
    worker.run([&] {
        auto credit = [&](const QString& path) {
            results << ufx.currency("CreditAmount", {path, Value::int32(7)});
        };
        credit(first);
        // A key that no longer opens the file: the open connection still reads it, so it was not
        // opened again.
        QVERIFY(m_library->setLibraryPassword(QStringLiteral("not the key")));
        credit(first);
        // Another path closes it and opens the other file.
        QVERIFY(m_library->setLibraryPassword(testsupport::LibraryDefaultKey));
        credit(second);
        // Back to the first path: it must be opened again, and it is gone. Nothing is created.
        QFile::remove(first);
        credit(first);
        credit(first);
    });
    // In order: the first file opened, the first file under a wrong key through the open
    // connection, the second file, and twice the first file after its removal, where a failed
    // connection gives 0.0.
    QCOMPARE(results, (QVector<double>{100.5, 100.5, 201.0, 0.0, 0.0}));
    QVERIFY(!QFileInfo::exists(first));
    // Two openings failed, but the thread shows its box once.
    QCOMPARE(ufx.boxes.size(), 1);
    QCOMPARE(ufx.boxes.at(0).caption, QStringLiteral("CRUFLKV"));
    QCOMPARE(ufx.boxes.at(0).style, int(KVFN_MESSAGE_INFORMATION));
}

void tst_ReportLibrary::aFailedConnectionShowsOneBoxPerThread() {
    const QString missing = m_library->filePath(QStringLiteral("Missing.mdb"));
    const QString missingToo = m_library->filePath(QStringLiteral("MissingToo.mdb"));
    LibraryInstance ufx(*m_library);
    QStringList dates;
    QVector<double> amounts;
    // Three look-ups on two missing files. They run on a thread of their own, which is joined
    // before the results are read, so the lists need no lock.
    auto lookUps = [&] {
        dates << ufx.text("LastPaymentDate", {missing, Value::int32(7)});
        amounts << ufx.currency("InvoiceFee", {missingToo, Value::int32(1)});
        dates << ufx.text("LastModified", {missing, "Medication", Value::int32(7)});
    };
    std::thread(lookUps).join();
    // Without a connection a text function gives an empty text and an amount 0.0. That differs
    // from a statement that fails on an open database, which gives an error text or a negative
    // amount.
    QCOMPARE(dates, (QStringList{QString(), QString()}));
    QCOMPARE(amounts, QVector<double>{0.0});
    QCOMPARE(ufx.boxes.size(), 1);
    // The box names the first missing path, so it came from the first look-up; the failure on
    // MissingToo.mdb was kept quiet.
    QCOMPARE(ufx.boxes.at(0).text,
             QStringLiteral("Unable to connect to ") + missing +
                 QStringLiteral(".\r\nSome report information may be missing or incorrect.\r\n"
                                "Please restart your computer or contact support.\r\n\r\n"
                                "Could not find file '") +
                 missing + QStringLiteral("'."));
    // A failed connection must not leave a new, empty database behind.
    QVERIFY(!QFileInfo::exists(missing));
    // Another thread has its own flag: it shows the box once more.
    std::thread(lookUps).join();
    // The list belongs to the instance and keeps the first thread's box, so one more makes two.
    // The same instance shows it again because the flag goes with the thread.
    QCOMPARE(ufx.boxes.size(), 2);
}

void tst_ReportLibrary::eachThreadHasItsOwnConnection() {
    const QString first = m_library->filePath(QStringLiteral("Mine.mdb"));
    const QString second = m_library->filePath(QStringLiteral("Yours.mdb"));
    testsupport::makeBillingDatabase(first, testsupport::LibraryDefaultKey);
    testsupport::makeBillingDatabase(second, testsupport::LibraryDefaultKey);
    {
        platform::db::Connection db;
        db.open(second, testsupport::LibraryDefaultKey);
        // Gives the second file 201.0 for person 7 against 100.5 in the first, so an answer from
        // the wrong file is seen at once.
        db.execute(QStringLiteral("UPDATE Credit SET Balance = Balance * 2"));
    }
    // Two threads at once, each on its own file, many times: one shared connection would mix them.
    std::atomic<int> wrong{0};
    // Adds up wrong answers in an atomic, since two threads run this together; the main thread
    // checks the sum after both have been joined.
    auto hammer = [&](const QString& path, double expected) {
        // Each thread has its own instance, so the two never add to the same list of boxes.
        LibraryInstance ufx(*m_library);
        for (int i = 0; i < 300; ++i) {
            // Compared exactly: 100.5 and 201.0 both have an exact binary form.
            if (ufx.currency("CreditAmount", {path, Value::int32(7)}) != expected)
                ++wrong;
        }
        if (!ufx.boxes.isEmpty())
            ++wrong;
    };
    std::thread a(hammer, first, 100.5);
    std::thread b(hammer, second, 201.0);
    a.join();
    b.join();
    QCOMPARE(wrong.load(), 0);

    // A thread that opened the file keeps reading it once the key no longer opens it; a thread
    // that had not must open it and fails.
    LibraryInstance ufx(*m_library);
    // A Worker, not a std::thread for each call, because its thread and therefore its connection
    // must outlive the change of password between the two reads.
    Worker opener;
    // No look-up here is expected to give -1, so a read that never ran fails its check.
    double before = -1, after = -1, stranger = -1;
    opener.run([&] { before = ufx.currency("CreditAmount", {first, Value::int32(7)}); });
    QVERIFY(m_library->setLibraryPassword(QStringLiteral("not the key")));
    std::thread([&] { stranger = ufx.currency("CreditAmount", {first, Value::int32(7)}); }).join();
    opener.run([&] { after = ufx.currency("CreditAmount", {first, Value::int32(7)}); });
    // Put back before the checks, because a failed QCOMPARE leaves the test and the wrong key
    // would stay set for the shared library.
    QVERIFY(m_library->setLibraryPassword(testsupport::LibraryDefaultKey));
    QCOMPARE(before, 100.5);
    QCOMPARE(after, 100.5);
    QCOMPARE(stranger, 0.0);
    // The box is the stranger's; neither read on the opener's thread had to connect again.
    QCOMPARE(ufx.boxes.size(), 1);
}

void tst_ReportLibrary::theLibraryLivesBesideTheProgramAndExportsOnlyItsSurface() {
    const QFileInfo built(QStringLiteral(KV_FUNCTION_LIBRARY));
    // The folder checked below is the one the engine test hands to setFunctionLibraryFolder, so a
    // change of place has to be made in both.
    QCOMPARE(built.fileName(), QStringLiteral("libCRUFLKV.so"));
    QCOMPARE(built.absolutePath(),
             QDir(QStringLiteral(KV_PROGRAM_DIR)).filePath(QStringLiteral("ReportFunctions")));

    const auto elf = testsupport::readElfDynamic(built.absoluteFilePath());
    // Must hold before elf is used below.
    QVERIFY(elf);
    QStringList exported = elf->exportedSymbols;
    // The tool chain may add these two to a shared object by itself; they are no part of the
    // library's surface.
    exported.removeIf(
        [](const QString& s) { return s == QLatin1String("_init") || s == QLatin1String("_fini"); });
    // The order of a symbol table means nothing, so the names are sorted to match the alphabetical
    // list below.
    exported.sort();
    QCOMPARE(exported,
             (QStringList{"kvfn_can_unload", "kvfn_create", "kvfn_destroy", "kvfn_invoke", "kvfn_library"}));
    // It reaches the database and the settings itself, with Qt's core alone.
    for (const QString& library : elf->needed)
        QVERIFY2(!library.contains(QLatin1String("Widgets")) && !library.contains(QLatin1String("Gui")),
                 qPrintable(library));
}

// The library is loaded from its folder at run time. An entry among the program's needed libraries
// would make the system loader ask for it at every start, and the program would not run without
// it.
void tst_ReportLibrary::theProgramDoesNotDependOnTheLibrary() {
    const auto program = testsupport::readElfDynamic(QStringLiteral(KV_PROGRAM_BINARY));
    QVERIFY(program);
    QVERIFY(!program->needed.isEmpty()); // it was read: the program needs Qt at least
    for (const QString& library : program->needed)
        QVERIFY2(!library.contains(QLatin1String("CRUFLKV"), Qt::CaseInsensitive), qPrintable(library));
}

// Runs with a QCoreApplication and no display, which is enough for a library that uses neither
// Widgets nor Gui.
QTEST_GUILESS_MAIN(tst_ReportLibrary)
#include "tst_reportlibrary.moc"
