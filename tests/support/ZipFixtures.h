#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

namespace testsupport {

// One entry of a zip archive a test writes: a file (content), a folder (name ending in "/") or a
// symbolic link (content is the link's target).
struct ZipFixtureEntry {
    QString name;
    QByteArray content;
    bool link = false;
    // Stored without the archive's UTF-8 mark, as old tools store names: the bytes of `name` (one
    // per character), which a reader takes for the old DOS code page.
    bool dosName = false;
};

// Writes a new archive holding exactly these entries, names as given (also "../x" or "/x", or a
// name given twice, which ordinary tools would refuse to write).
void writeZip(const QString& archivePath, const QVector<ZipFixtureEntry>& entries);
// An archive holding one file under `entryName`, its content read from `filePath`.
void writeZipFromFile(const QString& archivePath, const QString& entryName, const QString& filePath);

// How an entry of an archive is damaged: a byte of its content as stored changed, or the check sum
// the archive keeps for it changed (in its own header and in the archive's directory alike, so that
// the two still agree).
enum class ZipDamage { Content, CheckSum };
// Damages the entry `entryName` of the archive (which must hold it, with some content).
void damageZipEntry(const QString& archivePath, const QString& entryName, ZipDamage damage);

} // namespace testsupport
