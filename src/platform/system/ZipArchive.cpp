#include "ZipArchive.h"

#include "Error.h"
#include "FilePlacing.h"
#include "ShellServices.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

QString shownWithoutControls(const Entry& entry);

// Opens the archive at `path` for reading through this program's own reads of it (see ArchiveFile).
zip_t* openForReading(const QString& path, int flags, int& code);

// Whether the entry's name as stored holds a control character (see Entry::storedControl).
bool storedWithControls(zip_t* za, zip_int64_t index) {
    const char* stored = zip_get_name(za, zip_uint64_t(index), ZIP_FL_ENC_RAW);
    for (const char* c = stored; c && *c; ++c) {
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f)
            return true;
    }
    return false;
}

// The first name stored more than once in the archive at `path`, read without the checks that
// refuse it, as a message shows it ("" when none is found).
QString nameStoredTwice(const QByteArray& path) {
    int code = 0;
    Archive archive;
    archive.za = zip_open(path.constData(), ZIP_RDONLY, &code);
    if (!archive.za)
        return {};
    const zip_int64_t count = zip_get_num_entries(archive.za, 0);
    QSet<QByteArray> seen;
    seen.reserve(qsizetype(std::max<zip_int64_t>(count, 0)));
    for (zip_int64_t i = 0; i < count; ++i) {
        // As the library compares them: read as UTF-8, or converted from the old DOS code page.
        const char* name = zip_get_name(archive.za, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name)
            continue;
        const qsizetype before = seen.size();
        seen.insert(QByteArray(name));
        if (seen.size() != before)
            continue;
        Entry twice;
        twice.name = QString::fromUtf8(name);
        twice.storedControl = storedWithControls(archive.za, i);
        return shownWithoutControls(twice);
    }
    return {};
}

void openArchive(const QString& path, Archive& archive) {
    if (!QFileInfo(path).isFile())
        throw Error(FileNotFound, QStringLiteral("File not found: '%1'").arg(path));
    int code = 0;
    archive.za = openForReading(path, ZIP_RDONLY | ZIP_CHECKCONS, code);
    if (archive.za)
        return;
    // The library refuses a name stored twice as a file that "already exists": the name tells.
    if (code == ZIP_ER_EXISTS) {
        const QString twice = nameStoredTwice(QFile::encodeName(path));
        if (!twice.isEmpty())
            throw Error(PathFileAccess, QStringLiteral("'%1' holds more than one file named \"%2\".")
                                            .arg(QFileInfo(path).fileName(), twice));
    }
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
        e.storedControl = storedWithControls(a.za, i);
        e.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        e.crcStored = (st.valid & ZIP_STAT_CRC) != 0;
        e.crc = e.crcStored ? quint32(st.crc) : 0;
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
    static constexpr char16_t Signs[] = {0x263a, 0x263b, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25d8,
                                         0x25cb, 0x25d9, 0x2642, 0x2640, 0x266a, 0x266b, 0x263c, 0x25ba,
                                         0x25c4, 0x2195, 0x203c, 0x00b6, 0x00a7, 0x25ac, 0x21a8, 0x2191,
                                         0x2193, 0x2192, 0x2190, 0x221f, 0x2194, 0x25b2, 0x25bc, 0x2302};
    return std::find(std::begin(Signs), std::end(Signs), c) != std::end(Signs);
}

// The control characters of Unicode (its category Cc, which never changes): those of ASCII and
// those from 128 to 159, told by their code without a look in Unicode's tables.
bool isControl(QChar c) {
    const char16_t code = c.unicode();
    return code < 0x20 || (code >= 0x7f && code <= 0x9f);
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
// CRC-32 of what it wrote: the library checks the content read whole against the one the archive
// keeps (a damaged entry fails its last read), so that one is taken rather than computed again.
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
        if (!entry.crcStored)
            crc = files::crc32(crc, buffer.constData(), n);
        if (progress)
            progress(written, entry.size);
    }
    if (written != entry.size)
        throw Error(
            PathFileAccess,
            QStringLiteral("\"%1\" in '%2' is incomplete.").arg(entry.name, QFileInfo(archive).fileName()));
    // An empty entry is given without a read, and so without the library's check: the check sum of
    // nothing is 0.
    if (written == 0 && entry.crcStored && entry.crc != 0)
        throw Error(PathFileAccess, QStringLiteral("\"%1\" in '%2' is damaged: CRC error")
                                        .arg(entry.name, QFileInfo(archive).fileName()));
    try {
        out.finish(flush);
    } catch (const Error& e) {
        throw writeFailure(e, couldNotWrite());
    }
    return entry.crcStored ? entry.crc : crc;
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
    return extractInto(m_state->archive, m_state->buffer, m_state->path, entry, target, entry.name, progress,
                       flush);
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

// The archive's file as the zip library reads and writes it through this program's own calls, so
// that every file it writes is made here, its owner's alone from its creation, and never has its
// permissions changed afterwards (the library's own file source makes its file with the permissions
// of the file it replaces, or of the umask, and sets them again once made).
struct ArchiveFile {
    enum class Writing {
        Direct, // into the archive's own name, which must not exist yet
        Beside, // into a new file beside it, renamed over it at the end
    };
    QByteArray path;
    Writing writing = Writing::Beside;
    int in = -1;  // the archive as it is, read
    int out = -1; // the archive being written
    // The archive as it is is read a large piece at a time: the library reads each entry's header
    // and content in small reads, each after a seek, which would cost several calls of the system
    // per entry. A read of a piece at least as large as the block bypasses it.
    static constexpr qint64 BlockSize = qint64(1) << 20;
    qint64 inSize = 0;     // the archive's size when opened
    time_t inTime = 0;     // and when it was last changed
    qint64 position = 0;   // where the library reads next
    QByteArray block;      // the piece of the archive read last
    qint64 blockStart = 0; // where that piece starts in the archive
    QByteArray outPath;
    bool made = false; // outPath was made here and is not the archive yet
    zip_error_t error{};

    ~ArchiveFile() {
        closeIn();
        dropOut();
        zip_error_fini(&error);
    }
    void closeIn() {
        if (in >= 0)
            ::close(in);
        in = -1;
        block.clear();
    }
    zip_int64_t openIn() {
        in = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            return failed(ZIP_ER_OPEN, errno);
        struct stat info {};
        if (::fstat(in, &info) != 0) {
            const int err = errno;
            closeIn();
            return failed(ZIP_ER_OPEN, err);
        }
        inSize = info.st_size;
        inTime = info.st_mtime;
        position = 0;
        block.clear();
        blockStart = 0;
        return 0;
    }
    // Reads `length` bytes at `offset` of the archive into `data`, as many as there are; -1 on
    // failure.
    qint64 readAt(qint64 offset, char* data, qint64 length) {
        qint64 done = 0;
        while (done < length) {
            const ssize_t n = ::pread(in, data + done, size_t(length - done), off_t(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return failed(ZIP_ER_READ, errno);
            if (n == 0)
                break;
            done += n;
        }
        return done;
    }
    zip_int64_t read(void* data, zip_uint64_t length) {
        char* to = static_cast<char*>(data);
        qint64 done = 0;
        const qint64 wanted = qint64(std::min<zip_uint64_t>(length, zip_uint64_t(1) << 62));
        while (done < wanted) {
            const qint64 inBlock = position - blockStart;
            if (inBlock >= 0 && inBlock < block.size()) {
                const qint64 n = std::min(wanted - done, block.size() - inBlock);
                std::memcpy(to + done, block.constData() + inBlock, size_t(n));
                done += n;
                position += n;
                continue;
            }
            if (wanted - done >= BlockSize) {
                const qint64 n = readAt(position, to + done, wanted - done);
                if (n < 0)
                    return -1;
                done += n;
                position += n;
                break;
            }
            block.resize(BlockSize);
            const qint64 n = readAt(position, block.data(), BlockSize);
            if (n < 0) {
                block.clear();
                return -1;
            }
            block.resize(n);
            blockStart = position;
            if (n == 0)
                break; // the end of the archive
        }
        return done;
    }
    zip_int64_t seekIn(void* data, zip_uint64_t length) {
        const zip_int64_t to = zip_source_seek_compute_offset(zip_uint64_t(position), zip_uint64_t(inSize),
                                                              data, length, &error);
        if (to < 0)
            return -1;
        position = to;
        return 0;
    }
    void dropOut() {
        if (out >= 0)
            ::close(out);
        out = -1;
        if (made)
            ::unlink(outPath.constData());
        made = false;
    }
    zip_int64_t failed(int zipError, int systemError) {
        zip_error_set(&error, zipError, systemError);
        return -1;
    }
    zip_int64_t seek(int fd, void* data, zip_uint64_t length) {
        const auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &error);
        if (!args)
            return -1;
        if (::lseek(fd, off_t(args->offset), args->whence) < 0)
            return failed(ZIP_ER_SEEK, errno);
        return 0;
    }
    zip_int64_t beginWrite() {
        if (writing == Writing::Direct) {
            outPath = path;
            out = ::open(outPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        } else {
            // "<archive>.XXXXXX", as the library names its own (and the leftovers of a stopped run
            // are known by).
            static constexpr char Letters[] =
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
            for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
                outPath = path + '.';
                for (int i = 0; i < 6; ++i)
                    outPath += Letters[QRandomGenerator::system()->bounded(int(sizeof Letters - 1))];
                out = ::open(outPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                if (out < 0 && errno != EEXIST)
                    break;
            }
        }
        if (out < 0)
            return failed(ZIP_ER_TMPOPEN, errno);
        made = true;
        return 0;
    }
    zip_int64_t commitWrite() {
        // On the disk before it takes the archive's name.
        if (::fsync(out) != 0 || ::close(out) != 0) {
            const int err = errno;
            out = -1;
            dropOut();
            return failed(ZIP_ER_WRITE, err);
        }
        out = -1;
        if (writing == Writing::Beside && ::rename(outPath.constData(), path.constData()) != 0) {
            const int err = errno;
            dropOut();
            return failed(ZIP_ER_RENAME, err);
        }
        made = false;
        return 0;
    }
};

zip_int64_t archiveFileCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* file = static_cast<ArchiveFile*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        return file->openIn();
    case ZIP_SOURCE_READ:
        return file->read(data, length);
    case ZIP_SOURCE_CLOSE:
        file->closeIn();
        return 0;
    case ZIP_SOURCE_SEEK:
        return file->seekIn(data, length);
    case ZIP_SOURCE_TELL:
        return zip_int64_t(file->position);
    case ZIP_SOURCE_STAT: {
        // Asked for every entry read: the archive being read is the one looked at when it was opened.
        struct stat info {};
        if (file->in >= 0) {
            info.st_size = file->inSize;
            info.st_mtime = file->inTime;
        } else if (::stat(file->path.constData(), &info) != 0) {
            // A missing archive is one to make (the library asks in these words).
            return file->failed(ZIP_ER_READ, errno);
        }
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(info.st_size);
        st->mtime = info.st_mtime;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_BEGIN_WRITE:
        return file->beginWrite();
    case ZIP_SOURCE_WRITE: {
        ssize_t n;
        do
            n = ::write(file->out, data, size_t(length));
        while (n < 0 && errno == EINTR);
        return n < 0 ? file->failed(ZIP_ER_WRITE, errno) : zip_int64_t(n);
    }
    case ZIP_SOURCE_SEEK_WRITE:
        return file->seek(file->out, data, length);
    case ZIP_SOURCE_TELL_WRITE: {
        const off_t at = ::lseek(file->out, 0, SEEK_CUR);
        return at < 0 ? file->failed(ZIP_ER_TELL, errno) : zip_int64_t(at);
    }
    case ZIP_SOURCE_COMMIT_WRITE:
        return file->commitWrite();
    case ZIP_SOURCE_ROLLBACK_WRITE:
        file->dropOut();
        return 0;
    case ZIP_SOURCE_REMOVE:
        if (::unlink(file->path.constData()) != 0 && errno != ENOENT)
            return file->failed(ZIP_ER_REMOVE, errno);
        return 0;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&file->error, data, length);
    case ZIP_SOURCE_FREE:
        delete file;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE,
            ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
            ZIP_SOURCE_REMOVE, -1);
    default:
        return file->failed(ZIP_ER_OPNOTSUPP, 0);
    }
}

zip_t* openArchiveFile(const QString& path, ArchiveFile::Writing writing, int flags, int& code) {
    auto* file = new ArchiveFile;
    file->path = QFile::encodeName(path);
    file->writing = writing;
    zip_error_init(&file->error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(archiveFileCallback, file, &error);
    if (!source) {
        delete file;
        code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        return nullptr;
    }
    zip_t* za = zip_open_from_source(source, flags, &error);
    if (!za) {
        zip_source_free(source); // frees the file too
        code = zip_error_code_zip(&error);
    }
    zip_error_fini(&error);
    return za;
}

zip_t* openForReading(const QString& path, int flags, int& code) {
    return openArchiveFile(path, ArchiveFile::Writing::Beside, flags, code);
}

} // namespace

zip_t* openForWriting(const QString& path, bool create, int& code) {
    return openArchiveFile(path, ArchiveFile::Writing::Beside, create ? ZIP_CREATE : 0, code);
}

void writeSingleEntry(const QString& archive, const QString& entryName, qint64 size,
                      const ContentReader& read, const files::Progress& progress) {
    const QString shownName = QFileInfo(archive).fileName();
    struct stat there {};
    if (::lstat(QFile::encodeName(archive).constData(), &there) == 0)
        throw Error(fileerr::FileAlreadyExists,
                    QStringLiteral("The archive '%1' cannot be made: it exists already.").arg(shownName));
    int code = 0;
    // Written straight into its own name, made by the first write.
    zip_t* za = openArchiveFile(archive, ArchiveFile::Writing::Direct, ZIP_CREATE | ZIP_TRUNCATE, code);
    if (!za)
        throw Error(
            PathFileAccess,
            QStringLiteral("The archive '%1' cannot be made: %2").arg(shownName, openErrorText(code)));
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
        zip_discard(za); // the file it began is removed with it
        zip_error_fini(&state.error);
        if (state.failure)
            std::rethrow_exception(state.failure);
        throw Error(number == fileerr::FileNotFound ? PathFileAccess : number,
                    what + QStringLiteral(": ") + text);
    };
    const QString cannotWrite = QStringLiteral("The archive '%1' cannot be written").arg(shownName);
    zip_source_t* source = zip_source_function(za, readerSourceCallback, &state);
    if (!source)
        fail(cannotWrite);
    const zip_int64_t index = zip_file_add(za, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        fail(cannotWrite);
    }
    if (zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, PrivateFileAttributes) <
        0)
        fail(cannotWrite);
    if (zip_close(za) < 0)
        fail(cannotWrite);
    zip_error_fini(&state.error);
}

void extractEntry(const QString& archive, const Entry& entry, const QString& target,
                  const files::Progress& progress) {
    Reader(archive).extract(entry, target, progress);
}

} // namespace platform::zip
