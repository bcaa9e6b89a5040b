/*
 * Loads and stores the program's settings, one row of the Preference table each, under an empty
 * user ID. The list in settings() ties each row name to a default and to a member of
 * PreferenceValues, and the functions that read or write the whole set walk that list. Paths
 * inside the program folder are stored with a mark in place of the folder and get the present
 * folder back on loading. ReadPreferences adds missing rows, while ReadPreferencesWithoutWriting
 * and ReadBackupState leave the table alone. Saving either overwrites or, in the longer
 * WritePreferences, compares with what others have stored meanwhile.
 */
#include "Preferences.h"

#include "Globals.h"
#include "JetUtilities.h"
#include "NumberConversions.h"

#include "platform/system/Conversions.h"
#include "platform/system/Error.h"
#include "platform/system/FileOperations.h"
#include "platform/system/SystemServices.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <optional>

using platform::passingOn;
using platform::db::LockType;

namespace {

const QString AudioFileSetting = QStringLiteral("Audio File");

// The values are bound by position: application, setting name, user ID, in that order.
const QString SelectPreference =
    QStringLiteral("Select * From Preference Where Application = ? And SettingName = ? And UserID = ?");

// One setting: its row name, where its value lives among the preference values, its default, and
// whether the preferences window stores it (the backup alone writes "Previous Date").
struct Setting {
    // Serves as the SettingName of the row and also as the name by which a conflict finds its way
    // back to the setting, so it must be unique in the list.
    QString name;
    // Gives the default in its stored form: a path's default still carries the mark, and load has
    // to turn it into a folder.
    std::function<QVariant()> defaultValue;
    // Takes the value as stored and puts it into the member in the form used in memory.
    std::function<void(PreferenceValues&, const QVariant&)> load;
    // The reverse of load: the text to store. Saving compares these texts, so a change that does
    // not show here is not saved.
    std::function<QString(const PreferenceValues&)> current;
    // False keeps the window from putting back an old "Previous Date" over the one a backup has
    // written.
    bool writtenByWindow;
};

// A number setting that is on (1) unless stored otherwise. A stored text that is no number makes
// ToLong raise an error, which stops the whole read. The lambdas copy the member pointer because
// they outlive this call.
Setting flag(const QString& name, int PreferenceValues::*value) {
    return {name, [] { return QVariant(1); },
            [value](PreferenceValues& values, const QVariant& v) { values.*value = ToLong(v); },
            [value](const PreferenceValues& values) { return QString::number(values.*value); }, true};
}

Setting text(const QString& name, QString PreferenceValues::*value, std::function<QVariant()> defaultValue,
             bool written = true) {
    return {name, std::move(defaultValue),
            [value](PreferenceValues& values, const QVariant& v) { values.*value = conv::toText(v); },
            [value](const PreferenceValues& values) { return values.*value; }, written};
}

// A path setting that names a file or folder of the program folder: stored with ProgramFolderMark in
// place of the folder, so that it follows the program folder (a restore into another one, a folder
// moved). `resolve` makes the value in memory from the path the mark stood for.
Setting path(const QString& name, QString PreferenceValues::*value, const QString& inProgramFolder,
             std::function<QString(const QString&)> resolve = {}) {
    return {name, [inProgramFolder] { return QVariant(ProgramFolderMark + inProgramFolder); },
            [value, resolve](PreferenceValues& values, const QVariant& v) {
                // The mark is replaced before resolve runs, so resolve judges a full path and not
                // the stored form.
                const QString path = PathFromStored(conv::toText(v));
                values.*value = resolve ? resolve(path) : path;
            },
            [value](const PreferenceValues& values) { return StoredPathOf(values.*value); }, true};
}

// The settings in the order they are read and written.
const QVector<Setting>& settings() {
    // Built once, at the first call. The program folder is not fixed in it: the path settings ask
    // for it at each load and save, so a later override still counts.
    static const QVector<Setting> list = {
        flag(QStringLiteral("Open Previous Case"), &PreferenceValues::PrefOpenPreviousCase),
        flag(QStringLiteral("Confirm Quick Add"), &PreferenceValues::PrefConfirmQuickAdd),
        flag(QStringLiteral("Prefill Lookup"), &PreferenceValues::PrefPrefillLookup),
        flag(QStringLiteral("Enable Shading"), &PreferenceValues::PrefEnableShading),
        flag(QStringLiteral("Enable Alerts"), &PreferenceValues::PrefEnableAlerts),
        flag(QStringLiteral("Audio Alert"), &PreferenceValues::PrefAudioAlert),
        path(QStringLiteral("Audio File"), &PreferenceValues::PrefAudioFile,
             QStringLiteral("AudioAlert.wav")),
        path(QStringLiteral("Path"), &PreferenceValues::PrefBackupPath, QStringLiteral("Backup/"),
             BackupFolderFor),
        text(
            QStringLiteral("Previous Date"), &PreferenceValues::PrefPreviousDate,
            [] { return QVariant(QStringLiteral("N/A")); }, false),
        {QStringLiteral("Warning Days"), [] { return QVariant(2); },
         [](PreferenceValues& values, const QVariant& v) { values.PrefWarningDays = ToShort(v); },
         [](const PreferenceValues& values) { return QString::number(values.PrefWarningDays); }, true},
    };
    return list;
}

// The program folder a file setting stored before settings followed the program folder still
// names, when it is not this one: the shipped sound's folder, when "Audio File" names the shipped
// sound in a folder that no longer holds it. A backup folder alone never tells: a folder named
// Backup on a drive that is not plugged in would be taken for an old program folder, and the backups
// would go elsewhere without a word.
QString formerProgramFolder(const QString& storedAudioFile) {
    const QString shipped = QStringLiteral("AudioAlert.wav");
    const QString file = storedAudioFile.trimmed();
    // Three things must hold: the path is absolute, its last part is exactly the shipped name, and
    // no such file exists now. A sound of the user's own choice, or one still in place, says
    // nothing about a former folder.
    if (!QDir::isAbsolutePath(file) || QFileInfo(file).fileName() != shipped || QFileInfo::exists(file))
        return {};
    // Keeps the trailing separator: a missing "/old/home/AudioAlert.wav" gives "/old/home/". The
    // prefix test in followFormerProgramFolder relies on it.
    const QString folder = file.left(file.size() - shipped.size());
    // The same folder as now means that the sound file is merely missing, not that the program has
    // moved.
    return folder == WorkOutInstallFolder() ? QString() : folder;
}

// Settings stored with a former program folder's path (see formerProgramFolder) take this one's.
void followFormerProgramFolder(PreferenceValues& values, const QString& storedAudioFile) {
    const QString former = formerProgramFolder(storedAudioFile);
    if (former.isEmpty())
        return;
    // With "/old/home/" as the former folder, "/old/home/Backup/" becomes the present program
    // folder followed by "Backup/", while "/old/homes/Backup/" stays as it is. Only the values in
    // memory change; the rows keep the old path until the settings are saved.
    for (QString* value : {&values.PrefAudioFile, &values.PrefBackupPath}) {
        if (value->startsWith(former))
            *value = WorkOutInstallFolder() + value->mid(former.size());
    }
}

// The value of a setting's row, without writing anything; nothing when the row is missing.
std::optional<QVariant> storedValue(Connection& connection, const QString& name) {
    Recordset rs(connection, SelectPreference, {PreferenceApplication, name, QString()});
    // Nothing is returned only for a missing row. A row whose value is null gives a null variant,
    // which callers do not replace by the default.
    if (rs.eof())
        return std::nullopt;
    return rs.value(QStringLiteral("SettingValue"));
}

} // namespace

QString PathFromStored(const QString& stored) {
    // The folder comes with its trailing separator, so the mark stands for folder and separator
    // together: the mark plus "Backup/" gives the Backup folder inside the program folder.
    if (stored.startsWith(ProgramFolderMark))
        return WorkOutInstallFolder() + stored.mid(ProgramFolderMark.size());
    return stored;
}

QString StoredPathOf(const QString& path) {
    const QString folder = WorkOutInstallFolder();
    // The folder ends in a separator, so a neighbour whose name merely begins the same is not
    // taken for a part of it. A path outside the program folder is stored in full.
    if (!folder.isEmpty() && path.startsWith(folder))
        return ProgramFolderMark + path.mid(folder.size());
    return path;
}

// Must name the same folder as the default of the "Path" setting, since BackupFolderFor falls back
// on it.
QString DefaultBackupFolder() {
    return WorkOutInstallFolder() + QStringLiteral("Backup/");
}

QString BackupFolderFor(const QString& storedPath) {
    const QString path = storedPath.trimmed();
    // A relative path would depend on the folder the process happens to run in, so it gives way to
    // the default, as an empty one does. Whether the folder exists is not looked at here;
    // BackupFolderProblem does that.
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return DefaultBackupFolder();
    return path;
}

// Returns the message for the user, or an empty text when the folder will do. The tests build on
// each other: the write test at the end is made only on a full path that is an existing folder.
QString BackupFolderProblem(const QString& folder) {
    const QString path = folder.trimmed();
    if (path.isEmpty())
        return QStringLiteral("Please enter the Backup Location: the folder the backups are copied to.");
    const QString shown = QStringLiteral("\"") + path + QStringLiteral("\"");
    if (!QDir::isAbsolutePath(path))
        return QStringLiteral("The Backup Location ") + shown + QStringLiteral(" is not a full path.") +
               platform::CrLf +
               QStringLiteral(
                   "Please enter the whole path of the folder, or choose it with the browse button.");
    // Also true of a path that names a file, not just of one that does not exist.
    if (!QFileInfo(path).isDir())
        return QStringLiteral("The Backup Location ") + shown +
               QStringLiteral(" is not an existing folder.") + platform::CrLf +
               QStringLiteral("Please choose an existing folder, or make the folder first.");
    // Written to find out, as a backup would: the permission bits do not tell of a read-only disk.
    if (const QString why = platform::files::whyFolderUnusable(path); !why.isEmpty())
        return QStringLiteral("The Backup Location ") + shown + QStringLiteral(" cannot be used: ") + why +
               QStringLiteral(".") + platform::CrLf +
               QStringLiteral("Please choose a folder that backups can be written to.");
    return {};
}

void WritePreference(Connection& connection, const QString& application, const QString& userID,
                     const QString& settingName, const QString& value, const QString& modifier) {
    passingOn(QStringLiteral("WritePreference"), [&] {
        Recordset rs(connection, SelectPreference, {application, settingName, userID}, LockType::Pessimistic);
        // A new row is given its key and value only; the modification date and user are set when a
        // stored value changes. Writing the value already stored leaves both as they were, so they
        // tell of real changes.
        if (rs.eof()) {
            rs.addNew();
            rs[QStringLiteral("Application")] = application;
            rs[QStringLiteral("SettingName")] = settingName;
            rs[QStringLiteral("UserID")] = userID;
            rs[QStringLiteral("SettingValue")] = value;
        } else if (rs.value(QStringLiteral("SettingValue")).toString() != value) {
            rs[QStringLiteral("SettingValue")] = value;
            rs[QStringLiteral("DateModified")] = platform::systemServices().now();
            rs[QStringLiteral("UserIDModified")] = modifier;
        }
        rs.update();
    });
}

// Reading can write: a missing row is added with the default, so the next read finds it. A caller
// that must leave the database untouched has to use ReadPreferencesWithoutWriting.
QVariant ReadPreference(Connection& connection, const QString& application, const QString& userID,
                        const QString& settingName, const QVariant& defaultValue) {
    return passingOn(QStringLiteral("ReadPreference"), [&]() -> QVariant {
        QVariant stored;
        bool found = false;
        {
            // The block ends the life of this recordset before WritePreference opens one on the
            // same row with a pessimistic lock.
            Recordset rs(connection, SelectPreference, {application, settingName, userID});
            if (!rs.eof()) {
                found = true;
                stored = rs.value(QStringLiteral("SettingValue"));
            }
        }
        // A flag of its own, because a row that holds null must count as found; a test of the
        // value would take it for missing.
        if (found)
            return stored;
        WritePreference(connection, application, userID, settingName, conv::toText(defaultValue),
                        QStringLiteral("SYSTEM"));
        // The default goes back in its own type, such as the number 1, while later reads give what
        // the row holds; load copes with either.
        return defaultValue;
    });
}

void ReadPreferences(Connection& connection, PreferenceValues& values) {
    passingOn(QStringLiteral("ReadPreferences"), [&] {
        QString storedAudioFile;
        for (const Setting& setting : settings()) {
            const QVariant stored = ReadPreference(connection, PreferenceApplication, QString(), setting.name,
                                                   setting.defaultValue());
            // Kept in the form in which it was stored, because formerProgramFolder judges the path
            // as written in the row.
            if (setting.name == AudioFileSetting)
                storedAudioFile = conv::toText(stored);
            setting.load(values, stored);
        }
        // Has to come after the loop: it corrects the audio and backup paths together, and a later
        // load would overwrite the correction.
        followFormerProgramFolder(values, storedAudioFile);
    });
}

void ReadPreferencesWithoutWriting(Connection& connection, PreferenceValues& values) {
    passingOn(QStringLiteral("ReadPreferences"), [&] {
        // A database never logged in to has no table yet: every setting has its default.
        const bool table = connection.tableExists(QStringLiteral("Preference"));
        QString storedAudioFile;
        for (const Setting& setting : settings()) {
            // The default fills in for a missing table or row. Without the table test the query
            // itself would fail on a new database.
            const QVariant value = (table ? storedValue(connection, setting.name) : std::nullopt)
                                       .value_or(setting.defaultValue());
            if (setting.name == AudioFileSetting)
                storedAudioFile = conv::toText(value);
            setting.load(values, value);
        }
        followFormerProgramFolder(values, storedAudioFile);
    });
}

void ReadBackupState(Connection& connection, PreferenceValues& values) {
    passingOn(QStringLiteral("ReadBackupState"), [&] {
        for (const Setting& setting : settings()) {
            if (setting.name != QLatin1String("Previous Date") &&
                setting.name != QLatin1String("Warning Days"))
                continue;
            // Refreshes just the two settings chosen above. A missing row leaves the value in
            // memory as it is, with no default put in its place.
            if (const std::optional<QVariant> stored = storedValue(connection, setting.name))
                setting.load(values, *stored);
        }
    });
}

// Stores the given values over whatever the rows hold, without asking; the overload below is the
// one that notices changes made by others.
void WritePreferences(Connection& connection, const PreferenceValues& values, const QString& modifier) {
    passingOn(QStringLiteral("WritePreferences"), [&] {
        for (const Setting& setting : settings())
            if (setting.writtenByWindow)
                WritePreference(connection, PreferenceApplication, QString(), setting.name,
                                setting.current(values), modifier);
    });
}

// Saves the window's values against those it read at first. attempt writes all rows or none, ask
// puts conflicts to the user, and settle works the answer into asRead and mine for a further
// attempt. mine is the caller's own object, so values taken from others show up there.
rowmerge::Saved WritePreferences(Connection& connection, const PreferenceValues& read, PreferenceValues& mine,
                                 const QString& modifier, const rowmerge::Questions& ask,
                                 const rowmerge::Settled& settled) {
    return passingOn(QStringLiteral("WritePreferences"), [&] {
        // A copy, because settle moves it on to the newer stored values while the caller's record
        // of what was read stays as it is.
        PreferenceValues asRead = read;
        // One row a setting, all in one transaction: a conflict in any writes none of them.
        struct Conflicted {};
        auto attempt = [&](bool) {
            rowmerge::Saved result;
            try {
                // Begun as Immediate, which in SQLite takes the write lock at the start, so no
                // other connection can change a row between its comparison and its writing.
                platform::db::inTransaction(
                    connection,
                    [&] {
                        // Taken once, so that all rows changed by one save carry the same time.
                        const QDateTime now = platform::systemServices().now();
                        for (const Setting& setting : settings()) {
                            if (!setting.writtenByWindow)
                                continue;
                            rowmerge::RowWrite row;
                            row.table = QStringLiteral("Preference");
                            row.key = {{QStringLiteral("Application"), PreferenceApplication},
                                       {QStringLiteral("SettingName"), setting.name},
                                       {QStringLiteral("UserID"), QString()}};
                            // A missing row is added, whether or not there was one when read.
                            row.rowWasRead = false;
                            // Both sides go through current, so paths are compared in their stored
                            // form, with the mark in place.
                            row.fields = {rowmerge::MakeField(QStringLiteral("SettingValue"), setting.name,
                                                              setting.current(asRead), setting.current(mine),
                                                              rowmerge::Stored::AsTyped)};
                            row.onChange = {{QStringLiteral("DateModified"), now},
                                            {QStringLiteral("UserIDModified"), modifier}};
                            const rowmerge::Saved saved = rowmerge::SaveRow(connection, row);
                            for (rowmerge::FieldConflict c : saved.conflicts) {
                                // The column is SettingValue in each of these rows, so it would
                                // not tell the settings apart; settle looks the setting up by this
                                // name.
                                c.column = setting.name;
                                result.conflicts.append(c);
                            }
                            // One written row is enough to call the whole save written. If a
                            // conflict turns up as well, the handler below replaces this outcome.
                            if (saved.outcome == rowmerge::Outcome::Written)
                                result.outcome = rowmerge::Outcome::Written;
                        }
                        // Tested after the loop, so that the user is asked about all conflicts at
                        // once. The exception leaves the transaction before it can commit and is
                        // caught just outside it, so callers see a result and not an error.
                        if (!result.conflicts.isEmpty())
                            throw Conflicted();
                    },
                    Connection::Begin::Immediate);
            } catch (const Conflicted&) {
                result.outcome = rowmerge::Outcome::Conflicts;
            }
            return result;
        };
        auto settle = [&](const QVector<rowmerge::FieldConflict>& conflicts,
                          rowmerge::ConflictAnswer answer) {
            for (const rowmerge::FieldConflict& c : conflicts) {
                for (const Setting& setting : settings()) {
                    if (setting.name != c.column)
                        continue;
                    // The other user's value becomes the one last read, so the next attempt does
                    // not report the same conflict again. With "Warning Days" read as 2, stored by
                    // another as 5 and set here to 3, keeping one's own leaves 5 as read and 3 to
                    // write; taking theirs makes both 5, which leaves nothing to write.
                    setting.load(asRead, c.theirsValue);
                    if (answer == rowmerge::ConflictAnswer::TakeTheirs)
                        setting.load(mine, c.theirsValue);
                }
            }
            // The callback is optional and runs after mine has been updated, so it can already
            // show the values taken over.
            if (settled)
                settled(conflicts, answer);
        };
        return rowmerge::SaveAsking(attempt, ask, settle);
    });
}
