#pragma once

#include <QString>
#include <QUrl>
#include <QVector>

namespace platform {

// Results of opening or printing through the shell, in the numbers the program's messages know:
// a value above 32 means the program was started, 32 and below name the reason it was not.
namespace shellresult {
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int AccessDenied = 5;
inline constexpr int NoAssociation = 31;
inline constexpr int UnknownFailure = 0;
inline constexpr int Started = 42;
} // namespace shellresult

// Numbers of file errors the program's routines raise and recognise.
// Each names one cause: "in use" is never said of a file that may not be written, nor the other way.
namespace fileerr {
inline constexpr long FileNotFound = 53;
inline constexpr long FileInUse = 55; // held by another program (a running program's file)
inline constexpr long FileAlreadyExists = 58;
inline constexpr long DiskFull = 61;         // no space left (or the user's quota used up)
inline constexpr long PermissionDenied = 70; // may not be written: read-only, or no permission
inline constexpr long PathFileAccess = 75;
inline constexpr long PathNotFound = 76;
} // namespace fileerr

// What the program asks of the desktop: open a document, folder or web page with its default
// program, print a document, and add a file to a zip archive. Behind one replaceable interface so
// that tests can record the calls instead of starting programs.
class ShellServices {
public:
    virtual ~ShellServices() = default;
    // Opens a file or folder with the desktop's default program. The path reaches the launcher as
    // one argument, never through a shell command line.
    virtual int openDocument(const QString& path);
    // Sends a file to the default printer with `lp`, the path passed as one argument after "--".
    virtual int printDocument(const QString& path);
    // Opens a web page in the default browser.
    virtual bool openUrl(const QUrl& url);
    // Adds one file to an existing zip archive (replacing an entry of the same name) and has the
    // archive complete on return. Raises platform::Error on failure.
    virtual void addFileToZip(const QString& archivePath, const QString& filePath, const QString& entryName);
};

// The services in use. Setting nullptr restores the real ones; the caller keeps ownership.
ShellServices& shellServices();
void setShellServices(ShellServices* services);

// Records every call for tests. Opening and printing answer `result` without starting anything;
// zipping is done for real unless `recordZipOnly` is set.
class RecordingShellServices : public ShellServices {
public:
    struct Call {
        QString action; // "open", "print", "url", "zip"
        QString target;
        QString extra; // zip: the file added
    };
    QVector<Call> calls;
    int result = shellresult::Started;
    bool recordZipOnly = false;

    int openDocument(const QString& path) override;
    int printDocument(const QString& path) override;
    bool openUrl(const QUrl& url) override;
    void addFileToZip(const QString& archivePath, const QString& filePath, const QString& entryName) override;
};

// Installs a recording service for the lifetime of the object.
class ScopedRecordingShell : public RecordingShellServices {
public:
    ScopedRecordingShell() { setShellServices(this); }
    ~ScopedRecordingShell() override { setShellServices(nullptr); }
};

} // namespace platform
