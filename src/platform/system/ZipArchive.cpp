#include "ZipArchive.h"

#include "Error.h"
#include "FilePlacing.h"
#include "ShellServices.h"

#include <QFile>
#include <QFileInfo>

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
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

bool isSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Whether one of the parts of a stored name between its separators ("/" or "\\") is "..". Read in
// place: a fix checks thousands of names.
bool hasParentPart(QStringView name) {
    qsizetype start = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !isSeparator(name[i]))
            continue;
        if (name.mid(start, i - start) == QLatin1String(".."))
            return true;
        start = i + 1;
    }
    return false;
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
        if (const char* stored = zip_get_name(a.za, zip_uint64_t(i), ZIP_FL_ENC_RAW)) {
            for (const char* c = stored; *c; ++c) {
                if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f) {
                    e.storedControl = true;
                    break;
                }
            }
        }
        e.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        e.directory = e.name.endsWith(QLatin1Char('/')) || e.name.endsWith(QLatin1Char('\\'));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(a.za, zip_uint64_t(i), 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            const mode_t mode = mode_t(attributes >> 16);
            e.link = S_ISLNK(mode);
            e.permissions = int(mode & 07777);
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

namespace {

// The signs the old DOS code page shows for the bytes of control characters (1 to 31, and 127),
// which a name read in that code page holds in their place.
bool isControlSign(char16_t c) {
    static constexpr char16_t Signs[] = {
        0x263a, 0x263b, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25d8, 0x25cb, 0x25d9, 0x2642,
        0x2640, 0x266a, 0x266b, 0x263c, 0x25ba, 0x25c4, 0x2195, 0x203c, 0x00b6, 0x00a7, 0x25ac,
        0x21a8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221f, 0x2194, 0x25b2, 0x25bc, 0x2302};
    return std::find(std::begin(Signs), std::end(Signs), c) != std::end(Signs);
}

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

// A name with control characters as a message shows it: each one as "?".
QString shownWithoutControls(const Entry& entry) {
    QString shown = entry.name;
    for (QChar& c : shown) {
        if (isControl(c) || (entry.storedControl && isControlSign(c.unicode())))
            c = QLatin1Char('?');
    }
    return shown;
}

} // namespace

bool hasControlCharacters(const Entry& entry) {
    return entry.storedControl || std::any_of(entry.name.cbegin(), entry.name.cend(), isControl);
}

QString refusalReason(const Entry& entry) {
    const QString& name = entry.name;
    if (entry.link)
        return QStringLiteral("\"%1\" is a link").arg(name);
    if (hasControlCharacters(entry))
        return QStringLiteral("\"%1\" has control characters in its name").arg(shownWithoutControls(entry));
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return QStringLiteral("\"%1\" is an absolute path").arg(name);
    if (hasParentPart(name))
        return QStringLiteral("\"%1\" leads out of its folder").arg(name);
    if (name.isEmpty())
        return QStringLiteral("an entry has no name");
    return {};
}

QString baseName(const Entry& entry) {
    if (entry.directory)
        return {};
    // The part after the last separator.
    qsizetype start = entry.name.size();
    while (start > 0 && !isSeparator(entry.name[start - 1]))
        --start;
    const QString base = entry.name.mid(start);
    return base == QLatin1String(".") ? QString() : base;
}

namespace {

// A failure of the file being written keeps its cause (in use, not allowed, disk full); any other
// becomes 75 with `words`.
Error writeFailure(const Error& e, const QString& words) {
    switch (e.number()) {
    case fileerr::FileAlreadyExists:
    case fileerr::FileInUse:
    case fileerr::DiskFull:
    case fileerr::PermissionDenied:
        return Error(e.number(), words + QLatin1Char(' ') + e.description());
    default:
        return Error(PathFileAccess, words);
    }
}

// Copies an entry's content into `out` (a NewFile or a PendingFile), then finishes it. Returns the
// CRC-32 of what it wrote.
template <typename Out>
quint32 extractInto(Archive& a, QByteArray& buffer, const QString& archive, const Entry& entry, Out& out,
                 const QString& target, const files::Progress& progress, files::Flush flush) {
    EntryReader in;
    in.zf = zip_fopen_index(a.za, zip_uint64_t(entry.index), 0);
    if (!in.zf)
        throw Error(PathFileAccess, QStringLiteral("\"%1\" cannot be read from '%2': %3")
                                        .arg(entry.name, QFileInfo(archive).fileName(),
                                             QString::fromLocal8Bit(zip_strerror(a.za))));
    const auto couldNotWrite = [&target] { return QStringLiteral("Could not write '%1'.").arg(target); };
    qint64 written = 0;
    quint32 crc = 0;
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
            out.write(buffer.constData(), n);
        } catch (const Error& e) {
            throw writeFailure(e, couldNotWrite());
        }
        written += n;
        crc = files::crc32(crc, buffer.constData(), n);
        if (progress)
            progress(written, entry.size);
    }
    if (written != entry.size)
        throw Error(
            PathFileAccess,
            QStringLiteral("\"%1\" in '%2' is incomplete.").arg(entry.name, QFileInfo(archive).fileName()));
    try {
        out.finish(flush);
    } catch (const Error& e) {
        throw writeFailure(e, couldNotWrite());
    }
    return crc;
}

void extractFrom(Archive& a, QByteArray& buffer, const QString& archive, const Entry& entry,
                 const QString& target, const files::Progress& progress, files::Flush flush, unsigned mode) {
    // The new file is removed again unless it is finished.
    std::optional<files::NewFile> out;
    try {
        out.emplace(target, mode);
    } catch (const Error& e) {
        throw writeFailure(e, QStringLiteral("Could not create '%1'.").arg(target));
    }
    extractInto(a, buffer, archive, entry, *out, target, progress, flush);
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

quint32 Reader::extract(const Entry& entry, files::PendingFile& target, const files::Progress& progress,
                        files::Flush flush) {
    if (m_state->buffer.isEmpty())
        m_state->buffer = QByteArray(1 << 20, Qt::Uninitialized);
    return extractInto(m_state->archive, m_state->buffer, m_state->path, entry, target, entry.name, progress, flush);
}

namespace {

// What libzip asks of a source whose bytes come from a ContentReader.
struct ReaderSource {
    const ContentReader* read = nullptr;
    const files::Progress* progress = nullptr;
    qint64 size = 0;
    qint64 offset = 0;
    zip_error_t error{};
    std::exception_ptr failure;
};

zip_int64_t readerSourceCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* source = static_cast<ReaderSource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        source->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 n = std::min<qint64>(qint64(length), source->size - source->offset);
        if (n <= 0)
            return 0;
        // Nothing may be thrown through the library: a failure is kept and raised after it.
        try {
            (*source->read)(source->offset, static_cast<char*>(data), n);
            source->offset += n;
            if (*source->progress)
                (*source->progress)(source->offset, source->size);
        } catch (...) {
            source->failure = std::current_exception();
            zip_error_set(&source->error, ZIP_ER_READ, 0);
            return -1;
        }
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(source->size);
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

void writeSingleEntry(const QString& archive, const QString& entryName, qint64 size,
                      const ContentReader& read, const files::Progress& progress) {
    const QByteArray path = QFile::encodeName(archive);
    // Made empty here, the owner's alone: the library writes the archive under a name of its own
    // with the permissions of the file it replaces, so no moment shows the content to others.
    try {
        files::NewFile(archive).finish(files::Flush::Lazily);
    } catch (const Error& e) {
        throw writeFailure(
            e, QStringLiteral("The archive '%1' cannot be made:").arg(QFileInfo(archive).fileName()));
    }
    int code = 0;
    zip_t* za = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        QFile::remove(archive);
        throw Error(PathFileAccess, QStringLiteral("The archive '%1' cannot be made: %2")
                                        .arg(QFileInfo(archive).fileName(), openErrorText(code)));
    }
    ReaderSource state;
    state.read = &read;
    state.progress = &progress;
    state.size = size;
    zip_error_init(&state.error);
    const auto fail = [&](const QString& what) {
        const QString text = QString::fromLocal8Bit(zip_strerror(za));
        // A write the system refused keeps its cause (read-only, disk full).
        zip_error_t* error = zip_get_error(za);
        const long number = zip_error_system_type(error) == ZIP_ET_SYS
                                ? files::numberForErrno(zip_error_code_system(error))
                                : PathFileAccess;
        zip_discard(za);
        zip_error_fini(&state.error);
        QFile::remove(archive);
        if (state.failure)
            std::rethrow_exception(state.failure);
        throw Error(number == fileerr::FileNotFound ? PathFileAccess : number,
                    what + QStringLiteral(": ") + text);
    };
    zip_source_t* source = zip_source_function(za, readerSourceCallback, &state);
    if (!source)
        fail(QStringLiteral("The archive '%1' cannot be written").arg(QFileInfo(archive).fileName()));
    const zip_int64_t index = zip_file_add(za, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        fail(QStringLiteral("The archive '%1' cannot be written").arg(QFileInfo(archive).fileName()));
    }
    if (zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, PrivateFileAttributes) <
        0)
        fail(QStringLiteral("The archive '%1' cannot be written").arg(QFileInfo(archive).fileName()));
    // Closing writes the archive (into a file of the library's own beside it, renamed at the end).
    if (zip_close(za) < 0)
        fail(QStringLiteral("The archive '%1' cannot be written").arg(QFileInfo(archive).fileName()));
    zip_error_fini(&state.error);
}

void extractEntry(const QString& archive, const Entry& entry, const QString& target,
                  const files::Progress& progress) {
    Reader(archive).extract(entry, target, progress);
}

} // namespace platform::zip
