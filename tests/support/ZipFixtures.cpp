#include "ZipFixtures.h"

#include <QFile>
#include <QList>
#include <QSet>
#include <stdexcept>
#include <sys/stat.h>
#include <zip.h>

namespace testsupport {

namespace {
zip_t* openNew(const QString& archivePath) {
    QFile::remove(archivePath);
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!za)
        throw std::runtime_error("cannot create the test archive");
    return za;
}

void closeOrThrow(zip_t* za) {
    if (zip_close(za) != 0) {
        zip_discard(za);
        throw std::runtime_error("cannot write the test archive");
    }
}
} // namespace

void writeZip(const QString& archivePath, const QVector<ZipFixtureEntry>& entries) {
    zip_t* za = openNew(archivePath);
    QVector<QByteArray> keep; // libzip reads the buffers when the archive is closed
    keep.reserve(entries.size());
    QSet<QByteArray> names;
    QList<std::pair<QByteArray, QByteArray>> again; // a name given again: its stand-in, the name
    for (const ZipFixtureEntry& e : entries) {
        QByteArray name = e.dosName ? e.name.toLatin1() : e.name.toUtf8();
        if (names.contains(name)) {
            // The library stores no name twice: a stand-in of the same length, replaced afterwards.
            QByteArray standIn = QByteArray::number(again.size()).rightJustified(name.size(), '~');
            if (standIn.size() != name.size() || names.contains(standIn))
                throw std::runtime_error("cannot store a test name twice");
            again.append({standIn, name});
            name = standIn;
        }
        names.insert(name);
        const zip_flags_t encoding = e.dosName ? ZIP_FL_ENC_CP437 : ZIP_FL_ENC_UTF_8;
        zip_int64_t index = -1;
        if (e.name.endsWith(QLatin1Char('/'))) {
            index = zip_dir_add(za, name.constData(), encoding);
        } else {
            keep.append(e.content);
            zip_source_t* src =
                zip_source_buffer(za, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
            index = zip_file_add(za, name.constData(), src, encoding | ZIP_FL_OVERWRITE);
            if (index < 0)
                zip_source_free(src);
        }
        if (index < 0) {
            zip_discard(za);
            throw std::runtime_error("cannot add a test entry");
        }
        if (e.link)
            zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    closeOrThrow(za);
    if (again.isEmpty())
        return;
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot read the test archive");
    QByteArray bytes = file.readAll();
    for (const auto& [standIn, name] : std::as_const(again)) {
        // In the entry's own header and in the archive's directory.
        if (bytes.count(standIn) != 2)
            throw std::runtime_error("cannot store a test name twice");
        bytes.replace(standIn, name);
    }
    file.seek(0);
    if (file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the test archive");
}

void writeZipFromFile(const QString& archivePath, const QString& entryName, const QString& filePath) {
    zip_t* za = openNew(archivePath);
    zip_source_t* src = zip_source_file(za, QFile::encodeName(filePath).constData(), 0, -1);
    if (!src || zip_file_add(za, entryName.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
        zip_discard(za);
        throw std::runtime_error("cannot add the test file");
    }
    closeOrThrow(za);
}

namespace {
quint32 readLittle(const QByteArray& bytes, qsizetype at, int size) {
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// Where the header that starts with `signature` and names `name` at `nameAt` (its length at
// `lengthAt`) is in the archive.
qsizetype headerOf(const QByteArray& bytes, const QByteArray& signature, int lengthAt, int nameAt,
                   const QByteArray& name) {
    for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 1)) {
        if (at + nameAt <= bytes.size() && qsizetype(readLittle(bytes, at + lengthAt, 2)) == name.size() &&
            bytes.mid(at + nameAt, name.size()) == name)
            return at;
    }
    throw std::runtime_error("the test entry is not in the archive");
}
} // namespace

void damageZipEntry(const QString& archivePath, const QString& entryName, ZipDamage damage) {
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot read the test archive");
    QByteArray bytes = file.readAll();
    const QByteArray name = entryName.toUtf8();
    // The entry's own header: its check sum at 14, its stored size at 18, its name at 30 after the
    // lengths of the name (26) and of the extra fields (28), then its content.
    const qsizetype local = headerOf(bytes, QByteArray("PK\x03\x04", 4), 26, 30, name);
    const qsizetype stored = readLittle(bytes, local + 18, 4);
    const qsizetype content = local + 30 + name.size() + readLittle(bytes, local + 28, 2);
    if (damage == ZipDamage::Content) {
        if (stored == 0)
            throw std::runtime_error("the test entry has no content to damage");
        bytes[content + stored / 2] = char(bytes.at(content + stored / 2) ^ 0x5a);
    } else {
        // The directory's header of the entry: its check sum at 16, its name at 46 (length at 28).
        const qsizetype central = headerOf(bytes, QByteArray("PK\x01\x02", 4), 28, 46, name);
        bytes[local + 14] = char(bytes.at(local + 14) ^ 0x01);
        bytes[central + 16] = char(bytes.at(central + 16) ^ 0x01);
    }
    file.seek(0);
    if (file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the test archive");
}

} // namespace testsupport
