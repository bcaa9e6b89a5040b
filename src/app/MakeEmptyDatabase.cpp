// Build tool: writes the shipped empty database "DBA.KVH", keyed with the default database
// password. Usage: kv_makeemptydb <path>
#include "platform/database/Connection.h"
#include "platform/system/Error.h"
#include "platform/system/FileOperations.h"
#include "services/MachineSettings.h"
#include "services/RegAPI.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: kv_makeemptydb <path of DBA.KVH>\n";
        return 2;
    }
    const QString path = args.at(1);
    try {
        // The default key, whatever the settings of the machine that builds say: settings stores of
        // our own that hold nothing.
        QTemporaryDir settings;
        CRegAPI::SetStoreFiles(settings.filePath(QStringLiteral("machine.ini")),
                               settings.filePath(QStringLiteral("user.ini")));
        const QString key = DatabaseKey();

        // Made beside the target and moved over it, so a failed build leaves no half file.
        const QString temporary = path + QStringLiteral(".new");
        QFile::remove(temporary);
        platform::db::Connection::create(temporary, key);
        platform::files::replaceFile(temporary, path);
    } catch (const platform::Error& e) {
        QTextStream(stderr) << "kv_makeemptydb: " << e.description() << "\n";
        return 1;
    }
    return 0;
}
