#pragma once

#include "FileOperations.h"

#include <QString>
#include <QVector>

#include <functional>
#include <memory>

struct zip;

namespace platform::zip {

// Reading zip archives that come from outside (fix files on the desktop). Nothing here writes
// outside the file it is told to write: entries are looked at first, and the caller decides which
// entry goes into which file.

struct Entry {
    qint64 index = 0;
    QString name;    // as stored, with its folders
    qint64 size = 0; // uncompressed
    // The CRC-32 of its content the archive keeps (crcStored), which the zip library checks the
    // content against as it is read whole.
    quint32 crc = 0;
    bool crcStored = false;
    bool directory = false;
    bool link = false;
    int permissions = -1; // the Unix permission bits stored with it (unzip gives them), -1 when none
    // Its name as stored holds a control character (a byte below 32, or 127): told from the bytes,
    // as a name without the archive's UTF-8 mark is read as the old DOS code page, which shows
    // those bytes as printable signs ("bad\x01name" as "bad☺name").
    bool storedControl = false;
};

// The words for an error code of zip_open (libzip's ZIP_ER_ numbers), for messages.
QString openErrorText(int code);

// The entries of an archive. Raises 53 when the archive is missing and 75 when it is no archive
// or cannot be read.
QVector<Entry> entries(const QString& archive);

// Why an entry must not be extracted, or "" when it is safe: a name that climbs out of its folder
// (".."), an absolute name (a leading separator or a drive letter), a link, or a name with control
// characters, whatever their encoding (see Entry::storedControl; and the control characters of
// Unicode in a name read as UTF-8).
QString refusalReason(const Entry& entry);

// Whether the entry's name holds control characters, as stored or as read (see refusalReason).
bool hasControlCharacters(const Entry& entry);

// The entry's file name without its stored folders ("" for a folder entry).
QString baseName(const Entry& entry);

// Writes the content of one entry into the new file `target` (which must not exist). The written
// size must match the entry's and the archive's check sum must agree; otherwise the target is
// removed and the error raised (75; a target that cannot be written keeps its cause: 70 not
// allowed, 61 disk full, 55 in use).
void extractEntry(const QString& archive, const Entry& entry, const QString& target,
                  const files::Progress& progress = {});

// An archive kept open while several of its entries are extracted: opening it reads its whole
// directory, so opening it once per entry would make the work grow with the square of the entries.
class Reader {
public:
    // Raises as entries() does.
    explicit Reader(const QString& archive);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    // The entries, as entries() gives them, read from the directory opened already.
    QVector<Entry> entries() const;
    // As extractEntry; `flush` and `mode` as for files::NewFile.
    void extract(const Entry& entry, const QString& target, const files::Progress& progress = {},
                 files::Flush flush = files::Flush::Now, unsigned mode = 0600);
    // The same into a file being made (finished, not yet placed): a stop meanwhile leaves nothing.
    // Returns the CRC-32 of what it wrote (files::crc32): the one the archive keeps, which what was
    // read has been checked against, or, for an entry without one, the one of the bytes written.
    quint32 extract(const Entry& entry, files::PendingFile& target, const files::Progress& progress = {},
                    files::Flush flush = files::Flush::Now);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The external attributes of every entry the program writes (with ZIP_OPSYS_UNIX): a plain file that
// only its owner may read and write (rw-------), whatever the permissions of the file it came from.
// Unzipped, the copy of the health records is as private as the archive.
inline constexpr quint32 PrivateFileAttributes = (0100000u | 0600u) << 16;

// Reads `length` bytes at `offset` of the content being zipped into `data`; raises on failure.
using ContentReader = std::function<void(qint64 offset, char* data, qint64 length)>;

// Writes a new archive at `archive` (which must not exist) holding one entry, `entryName`, of
// `size` bytes read through `read`: for a file that must not be opened a second time while it is
// read (see db::WriteLock). The archive is complete and on the disk when this returns; on failure
// it is removed. The archive is its owner's alone from its creation (the zip library writes into a
// file this makes, never one of its own), and so is its entry once unzipped.
// Raises 58 when the archive exists and 75 when it cannot be written.
void writeSingleEntry(const QString& archive, const QString& entryName, qint64 size,
                      const ContentReader& read, const files::Progress& progress = {});

// Opens the archive at `path` for adding entries (creating it with `create`), for the zip library
// to write through a file of this program's own: the new archive is written into a file beside it,
// its owner's alone from its creation, flushed and renamed over the archive when closed
// (zip_close); nothing is made private afterwards. Returns nullptr with `code` set (a ZIP_ER_
// number) on failure.
::zip* openForWriting(const QString& path, bool create, int& code);

} // namespace platform::zip
