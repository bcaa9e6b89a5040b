// Installing a program fix of many small files against the same extraction done with bare calls
// of the zip library. Ours reads the directory once, checks every name, extracts each entry into a
// file that is its owner's alone from its creation (the first few hundred without a name, the rest
// under temporary names, all in the program folder held open), writes its journal, syncs the file
// system once (so that a power cut leaves the next start what it needs to finish or undo the fix)
// and renames them into place; the bare extraction writes each entry straight under its name.
// The target holds against the bare extraction that ends with the same one sync of the file
// system: that sync takes as long as the disk needs to write every file out (and whatever other
// programs wrote on that file system meanwhile), which no extraction can make up for. The bare
// extraction without the sync is measured too, and printed for information.
// Run for 2,000 and 20,000 entries: the ratio says what the safety costs, and the time of the large
// fix against the small one says whether the work grows in line with the entries.
#include "common/BenchSupport.h"
#include "maintenance/DatabaseMaintenance.h"
#include "platform/system/SystemServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace {

using bench::median;

// An archive of `count` small reports in a folder of the archive, as a fix would hold them.
void writeArchive(const QString& path, int count) {
    // Each entry's compressor takes and gives back a few hundred KB; without this the allocator
    // hands that back to the system every time, and writing 20,000 entries takes minutes on a
    // virtual machine. Only the preparation is affected: the defaults are back before measuring.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    const auto restore = qScopeGuard([] { mallopt(M_TRIM_THRESHOLD, 128 << 10); });
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        qFatal("cannot create %s", qPrintable(path));
    std::vector<QByteArray> contents; // zip_close reads them, so they live until then
    contents.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        contents.push_back(QStringLiteral("Report %1\r\n").arg(i).toUtf8().repeated(20 + i % 30));
        zip_source_t* src =
            zip_source_buffer(za, contents.back().constData(), zip_uint64_t(contents.back().size()), 0);
        const QByteArray name =
            QStringLiteral("Reports/Report%1.rpt").arg(i, 5, 10, QLatin1Char('0')).toUtf8();
        if (!src || zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8) < 0)
            qFatal("cannot add %s", name.constData());
    }
    if (zip_close(za) != 0)
        qFatal("cannot write %s", qPrintable(path));
}

// One sync of the file system that holds `folder`, as a fix ends its writing with.
void syncFileSystemOf(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0)
        qFatal("cannot sync %s", qPrintable(folder));
    ::close(fd);
}

// The bare extraction: every entry's content under its name without folders, in `folder`; with
// `synced`, ending with one sync of the file system.
int rawExtract(const QString& archive, const QString& folder, bool synced) {
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    if (!za)
        qFatal("cannot open %s", qPrintable(archive));
    std::vector<char> buffer(1 << 20);
    const zip_int64_t count = zip_get_num_entries(za, 0);
    int written = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name =
            QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0)).section(QLatin1Char('/'), -1);
        zip_file_t* in = zip_fopen_index(za, zip_uint64_t(i), 0);
        FILE* out = std::fopen(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), "wb");
        if (!in || !out)
            qFatal("cannot extract %s", qPrintable(name));
        zip_int64_t n = 0;
        while ((n = zip_fread(in, buffer.data(), buffer.size())) > 0)
            std::fwrite(buffer.data(), 1, size_t(n), out);
        std::fclose(out);
        zip_fclose(in);
        ++written;
    }
    zip_close(za);
    if (synced)
        syncFileSystemOf(folder);
    return written;
}

// An empty folder, with what removing the last run's files left to write already on the disk, so
// that a side's sync writes out its own files alone.
void emptyFolder(const QString& folder) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    syncFileSystemOf(folder);
}

struct Result {
    bench::Comparison synced; // ours against the bare extraction that ends with the sync
    double unsyncedRaw = 0;   // the bare extraction without it
};

Result run(const QDir& dir, int entries, int rounds) {
    const QString archive = dir.filePath(QStringLiteral("KVPFix-%1.zip").arg(entries));
    writeArchive(archive, entries);
    const QString oursFolder = dir.filePath(QStringLiteral("ours"));
    const QString rawFolder = dir.filePath(QStringLiteral("raw"));
    Result result;
    std::vector<double> unsyncedMs;
    for (int round = 0; round < rounds + 1; ++round) {
        // The three take turns, the one that goes first changing from round to round, so that all
        // meet the same load of the machine; each starts on an empty folder.
        int installed = 0;
        int written = 0;
        int writtenUnsynced = 0;
        double times[3] = {};
        const std::function<void()> sides[3] = {
            [&] {
                times[0] = bench::bestOf(
                    1, [&] { installed = int(LoadMiscFix(archive, oursFolder).size()); },
                    [&] { emptyFolder(oursFolder); });
            },
            [&] {
                times[1] = bench::bestOf(
                    1, [&] { written = rawExtract(archive, rawFolder, true); },
                    [&] { emptyFolder(rawFolder); });
            },
            [&] {
                times[2] = bench::bestOf(
                    1, [&] { writtenUnsynced = rawExtract(archive, rawFolder, false); },
                    [&] { emptyFolder(rawFolder); });
            }};
        for (int side = 0; side < 3; ++side)
            sides[(round + side) % 3]();
        if (installed != entries || written != entries || writtenUnsynced != entries)
            qFatal("installed %d and wrote %d and %d files, expected %d", installed, written, writtenUnsynced,
                   entries);
        if (round == 0)
            continue; // the first round warms the caches of all
        result.synced.oursRounds.push_back(times[0]);
        result.synced.rawRounds.push_back(times[1]);
        unsyncedMs.push_back(times[2]);
    }
    emptyFolder(oursFolder);
    emptyFolder(rawFolder);
    result.synced.ours = median(result.synced.oursRounds);
    result.synced.raw = median(result.synced.rawRounds);
    result.unsyncedRaw = median(unsyncedMs);
    return result;
}

// Ours against the bare extraction that ends with the one sync (the target), then, for
// information, against the one without it.
bool report(const QString& name, const Result& result) {
    const bool met = bench::report(name, result.synced, 1.5);
    QTextStream(stdout) << QStringLiteral(
                               "      for information, the bare extraction without its sync: raw %1 ms, "
                               "ratio %2\n")
                               .arg(result.unsyncedRaw, 0, 'f', 2)
                               .arg(result.synced.ours / result.unsyncedRaw, 0, 'f', 2);
    return met;
}

} // namespace

int main(int argc, char** argv) {
    platform::prepareProcess();
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QDir dir(temporary.path());

    // "small" alone runs the 2,000 entries (a quick look while working on it).
    const bool smallOnly = app.arguments().contains(QStringLiteral("small"));
    const Result small = run(dir, 2000, 7);
    if (smallOnly)
        return report(QStringLiteral("miscfix_extract_2000_vs_synced_bare"), small) ? 0 : 1;
    const Result large = run(dir, 20000, 5);
    bool ok = report(QStringLiteral("miscfix_extract_2000_vs_synced_bare"), small);
    ok &= report(QStringLiteral("miscfix_extract_20000_vs_synced_bare"), large);
    // Linear work: ten times the entries take about ten times as long. Here "ours" is the large
    // fix and "raw" the small one, both ours.
    ok &= bench::report(QStringLiteral("miscfix_20000_vs_2000_entries"), large.synced.ours, small.synced.ours,
                        12.0);
    return ok ? 0 : 1;
}
