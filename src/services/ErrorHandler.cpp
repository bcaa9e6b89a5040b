#include "ErrorHandler.h"

#include "FileUtilities.h"
#include "Globals.h"
#include "JetUtilities.h"
#include "MachineSettings.h"

#include "RegAPI.h"

#include "platform/system/DialogService.h"
#include "platform/system/FileOperations.h"
#include "platform/system/SystemServices.h"
#include "schema/TableBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using platform::CrLf;
using platform::Error;
namespace mb = platform::mb;

namespace {

// Keys shorter than this are not looked for: masking them would garble ordinary words.
constexpr int ShortestMaskedKey = 6;

// The description with any database or library key masked. Routines never put a key into an
// error, but a message from a lower layer might quote one; it must reach neither a box nor the log.
QString withoutKeys(QString text) {
    for (const QString& key : {DatabaseKey(), ReportLibraryKey()}) {
        if (key.size() >= ShortestMaskedKey)
            text.replace(key, QStringLiteral("*****"), Qt::CaseInsensitive);
    }
    return text;
}

// One line of the fallback log: the row's columns separated by tabs, line breaks of the
// description written as " | " so that an entry stays one line.
QString fallbackLine(const QString& procedure, long number, const QString& description) {
    QString text = description;
    text.replace(CrLf, QStringLiteral(" | ")).replace(QLatin1Char('\n'), QStringLiteral(" | "));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    const QStringList columns = {
        platform::systemServices().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
        session().CurrentUserID,
        GetComputerNameText(),
        ProgramVersion(),
        procedure,
        QString::number(number),
        text,
    };
    return columns.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

void writeFallbackLog(const QString& procedure, long number, const QString& description) {
    const QString path = ErrorLogFallbackPath();
    platform::files::makePrivateFolders(QFileInfo(path).absolutePath());
    QFile file(path);
    // The owner's alone from its creation: the log holds what the database refused. Nothing is
    // left to tell when this fails too: the error's own box still shows.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return;
    file.write(fallbackLine(procedure, number, description).toUtf8());
}

} // namespace

QString ErrorLogFallbackPath() {
    return QFileInfo(CRegAPI::StoreFile(HKEY_CURRENT_USER))
        .absoluteDir()
        .filePath(QStringLiteral("ErrorLog.txt"));
}

bool WriteErrorLog(const QString& procedure, long number, const QString& description) {
    Connection& connection = SharedConnection();
    if (!connection.isOpen())
        return false;
    try {
        if (!DoesTableExist(QStringLiteral("ErrorLog"), connection))
            CreateErrorLog(connection);
        // The condition matches no row: the recordset serves only to add one.
        Recordset log(connection, QStringLiteral("Select * From ErrorLog Where GUID = ?"),
                      {QStringLiteral("x")}, platform::db::LockType::Optimistic);
        log.addNew();
        // A log-in name may be longer than the log's column: cut a text to fit rather than
        // lose the row.
        auto setText = [&](const QString& name, const QString& value) {
            Field& field = log.field(name);
            field = field.definedSize() > 0 ? value.left(field.definedSize()) : value;
        };
        setText(QStringLiteral("UserID"), session().CurrentUserID);
        setText(QStringLiteral("ComputerName"), GetComputerNameText());
        setText(QStringLiteral("KVPVersion"), ProgramVersion());
        setText(QStringLiteral("SubName"), procedure);
        log[QStringLiteral("ErrorNumber")] = QVariant::fromValue<qlonglong>(number);
        log[QStringLiteral("ErrorDescription")] = description;
        log.update();
        return true;
    } catch (...) {
        writeFallbackLog(procedure, number, description);
        return false;
    }
}

QString DatabaseInUseWords(const QString& fileName) {
    return (fileName.isEmpty() ? QStringLiteral("The database")
                               : QStringLiteral("The database file ") + fileName) +
           QStringLiteral(
               " is in use: another copy of Kestrova Home is writing to it, or database maintenance "
               "is running on this or another computer.");
}

bool IsDatabaseBusy(long number) {
    return number == platform::dberr::FileInUse;
}

QString DatabaseBusyMessage() {
    return DatabaseInUseWords() + CrLf + CrLf +
           QStringLiteral("Nothing was changed, and what you entered is still here. Please try again in a "
                          "moment.");
}

bool IsDatabaseUnwritable(long number) {
    return number == platform::dberr::DiskFull || number == platform::dberr::ReadOnly;
}

QString DatabaseUnwritableMessage(long number) {
    const Connection& connection = SharedConnection();
    const QFileInfo file(connection.isOpen() ? connection.path() : QString());
    const QString folder =
        QStringLiteral("\"") + QDir::toNativeSeparators(file.absolutePath()) + QStringLiteral("\"");
    const bool full = number == platform::dberr::DiskFull;
    QString what;
    if (file.fileName().isEmpty())
        what = full
                   ? QStringLiteral("The database cannot be written: the disk that holds it is full.")
                   : QStringLiteral("The database cannot be written: its file or folder is read-only, or you "
                                    "are not allowed to write there.");
    else
        what =
            full
                ? QStringLiteral("The database cannot be written: the disk that holds its folder %1 is full.")
                      .arg(folder)
                : QStringLiteral("The database cannot be written: its file %1 or its folder %2 is "
                                 "read-only, or you are not allowed to write there.")
                      .arg(file.fileName(), folder);
    const QString remedy = full ? QStringLiteral("Please free some space on that disk, then try again.")
                                : QStringLiteral("Please ask the person who looks after this computer to let "
                                                 "you write there, then try again.");
    return what + CrLf + CrLf + QStringLiteral("Nothing was changed, and what you entered is still here. ") +
           remedy;
}

void ReportError(const QString& procedure, long number, const QString& description, const QString& title,
                 bool flag, int buttons) {
    Q_UNUSED(flag);
    if (IsDatabaseUnwritable(number)) {
        WriteErrorLog(procedure, number, withoutKeys(description));
        try {
            platform::dialogs().messageBox(DatabaseUnwritableMessage(number), mb::Information, title);
        } catch (...) {
            // As below: nothing is left to tell the user with.
        }
        return;
    }
    if (IsDatabaseBusy(number)) {
        try {
            platform::dialogs().messageBox(DatabaseBusyMessage(), mb::Information, title);
        } catch (...) {
            // As below: nothing is left to tell the user with.
        }
        return;
    }
    const QString shown = withoutKeys(description);
    const QString message = QStringLiteral("Unexpected Error ") + QString::number(number) +
                            QStringLiteral(" In ") + procedure + CrLf + CrLf + shown;
    WriteErrorLog(procedure, number, shown);
    try {
        platform::dialogs().messageBox(message, buttons, title);
    } catch (...) {
        // Nothing is left to tell the user with when the box itself cannot be shown.
    }
}

void ReportError(const QString& procedure, const Error& error, const QString& title, bool flag, int buttons) {
    ReportError(procedure, error.number(), error.description(), title, flag, buttons);
}

namespace {

// `title` nullptr stands for AppTitle as it is when the error comes.
bool runTrapped(const QString& procedure, const QString* title, const std::function<void()>& body,
                const std::function<void()>& beforeReport) {
    try {
        body();
        return true;
    } catch (const Error& e) {
        if (beforeReport)
            beforeReport();
        if (e.number() == platform::ValidationError)
            platform::MsgBox(e.description(), mb::Information, session().AppTitle);
        else
            ReportError(procedure, e, title ? *title : session().AppTitle, session().ErrorReportFlag,
                        mb::Critical);
    } catch (const std::exception& e) {
        if (beforeReport)
            beforeReport();
        ReportError(procedure, platform::ProgramError, QString::fromLocal8Bit(e.what()),
                    title ? *title : session().AppTitle, session().ErrorReportFlag, mb::Critical);
    }
    return false;
}

} // namespace

bool HandleErrors(const QString& procedure, const QString& title, const std::function<void()>& body) {
    return runTrapped(procedure, &title, body, {});
}

bool HandleErrors(const QString& procedure, const std::function<void()>& body) {
    return runTrapped(procedure, nullptr, body, {});
}

bool HandleErrors(const QString& procedure, const QString& title, const std::function<void()>& body,
                  const std::function<void()>& beforeReport) {
    return runTrapped(procedure, &title, body, beforeReport);
}

bool HandleErrors(const QString& procedure, const std::function<void()>& body,
                  const std::function<void()>& beforeReport) {
    return runTrapped(procedure, nullptr, body, beforeReport);
}
