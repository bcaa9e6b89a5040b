#include "ZipArchive.h"

#include "Error.h"
#include "ShellServices.h"

#include <QFile>
#include <QFileInfo>

#include <optional>
#include <sys/stat.h>
#include <zip.h>

namespace platform::zip {

namespace {

using fileerr::FileNotFound;
using fileerr::PathFileAccess;

// Closes an archive when it goes out of scope.
struct Archive {
    zip_t* za = nullptr;
    ~Archive() {
        if (za)
            zip_discard(za);
    }
};

void openArchive(const QString& path, Archive& archive) {
    if (!QFileInfo(path).isFile())
        throw Error(FileNotFound, QStringLiteral("File not found: '%1'").arg(path));
    int code = 0;
    archive.za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive.za)
        throw Error(PathFileAccess, QStringLiteral("'%1' is not a zip archive that can be read: %2")
                                        .arg(QFileInfo(path).fileName(), openErrorText(code)));
}

// Closes an entry being read when it goes out of scope.
struct EntryReader {
    zip_file_t* zf = nullptr;
    ~EntryReader() {
        if (zf)
            zip_fclose(zf);
    }
};

QStringList nameParts(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n.split(QLatin1Char('/'));
}

} // namespace

QString openErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

namespace {
QVector<Entry> listEntries(const Archive& a, const QString& archive) {
    QVector<Entry> list;
    const zip_int64_t count = zip_get_num_entries(a.za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(a.za, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0)
            throw Error(PathFileAccess,
                        QStringLiteral("An entry of '%1' cannot be read: %2")
                            .arg(QFileInfo(archive).fileName(), QString::fromLocal8Bit(zip_strerror(a.za))));
        Entry e;
        e.index = i;
        e.name = QString::fromUtf8(st.name ? st.name : "");
        e.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        e.directory = e.name.endsWith(QLatin1Char('/')) || e.name.endsWith(QLatin1Char('\\'));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(a.za, zip_uint64_t(i), 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            const mode_t mode = mode_t(attributes >> 16);
            e.link = S_ISLNK(mode);
            e.directory = e.directory || S_ISDIR(mode);
        }
        list.append(e);
    }
    return list;
}
} // namespace

QVector<Entry> entries(const QString& archive) {
    Archive a;
    openArchive(archive, a);
    return listEntries(a, archive);
}

QString refusalReason(const Entry& entry) {
    const QString& name = entry.name;
    if (entry.link)
        return QStringLiteral("\"%1\" is a link").arg(name);
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("\"%1\" has control characters in its name").arg(name);
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return QStringLiteral("\"%1\" is an absolute path").arg(name);
    if (nameParts(name).contains(QStringLiteral("..")))
        return QStringLiteral("\"%1\" leads out of its folder").arg(name);
    if (name.isEmpty())
        return QStringLiteral("an entry has no name");
    return {};
}

QString baseName(const Entry& entry) {
    if (entry.directory)
        return {};
    const QString base = nameParts(entry.name).last();
    return base == QLatin1String(".") ? QString() : base;
}

namespace {
void extractFrom(Archive& a, QByteArray& buffer, const QString& archive, const Entry& entry,
                 const QString& target, const files::Progress& progress, files::Flush flush, unsigned mode) {
    EntryReader in;
    in.zf = zip_fopen_index(a.za, zip_uint64_t(entry.index), 0);
    if (!in.zf)
        throw Error(PathFileAccess, QStringLiteral("\"%1\" cannot be read from '%2': %3")
                                        .arg(entry.name, QFileInfo(archive).fileName(),
                                             QString::fromLocal8Bit(zip_strerror(a.za))));
    // The new file is removed again unless it is finished.
    std::optional<files::NewFile> out;
    try {
        out.emplace(target, mode);
    } catch (const Error& e) {
        throw Error(e.number() == fileerr::FileAlreadyExists ? fileerr::FileAlreadyExists : PathFileAccess,
                    QStringLiteral("Could not create '%1'.").arg(target));
    }
    const QString writeFailure = QStringLiteral("Could not write '%1'.").arg(target);
    qint64 written = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(in.zf, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0)
            throw Error(PathFileAccess, QStringLiteral("\"%1\" in '%2' is damaged: %3")
                                            .arg(entry.name, QFileInfo(archive).fileName(),
                                                 QString::fromLocal8Bit(zip_file_strerror(in.zf))));
        if (n == 0)
            break;
        // Never more than the archive announced: a forged size cannot fill the disk.
        if (written + n > entry.size)
            throw Error(PathFileAccess, QStringLiteral("\"%1\" in '%2' is larger than its stated size.")
                                            .arg(entry.name, QFileInfo(archive).fileName()));
        try {
            out->write(buffer.constData(), n);
        } catch (const Error&) {
            throw Error(PathFileAccess, writeFailure);
        }
        written += n;
        if (progress)
            progress(written, entry.size);
    }
    if (written != entry.size)
        throw Error(
            PathFileAccess,
            QStringLiteral("\"%1\" in '%2' is incomplete.").arg(entry.name, QFileInfo(archive).fileName()));
    try {
        out->finish(flush);
    } catch (const Error&) {
        throw Error(PathFileAccess, writeFailure);
    }
}
} // namespace

struct Reader::State {
    QString path;
    Archive archive;
    QByteArray buffer;
};

Reader::Reader(const QString& archive) : m_state(std::make_unique<State>()) {
    m_state->path = archive;
    openArchive(archive, m_state->archive);
}

Reader::~Reader() = default;

QVector<Entry> Reader::entries() const {
    return listEntries(m_state->archive, m_state->path);
}

void Reader::extract(const Entry& entry, const QString& target, const files::Progress& progress,
                     files::Flush flush, unsigned mode) {
    if (m_state->buffer.isEmpty())
        m_state->buffer = QByteArray(1 << 20, Qt::Uninitialized);
    extractFrom(m_state->archive, m_state->buffer, m_state->path, entry, target, progress, flush, mode);
}

void extractEntry(const QString& archive, const Entry& entry, const QString& target,
                  const files::Progress& progress) {
    Reader(archive).extract(entry, target, progress);
}

} // namespace platform::zip
