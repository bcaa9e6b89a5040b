/*
 * Carries the remembered log-in and the backup folder between the session and the settings store.
 * The remember flag belongs to the machine root, the user ID to the user root, and the backup
 * folder is written to the user root but looked up in both. All functions share one registry
 * object, so each sets KeyPrefix before its first access and leaves Root at HKEY_LOCAL_MACHINE
 * when it ends.
 */
#include "RegistryPreferences.h"

#include "NumberConversions.h"
#include "Preferences.h"
#include "RegAPI.h"

#include <QDir>

#include "platform/system/Error.h"

using platform::Error;

// The flag has to be read before the scope object switches the root, which then holds until the
// lambda ends. A missing flag counts as 1, a missing user ID as an empty text.
void ReadRegistryPreferences(SessionState& session) {
    platform::passingOn(QStringLiteral("ReadRegistryPreferences"), [&] {
        CRegAPI& registry = SharedRegistry();
        registry.KeyPrefix = RegistryKeyPrefix;
        registry.Root = HKEY_LOCAL_MACHINE;
        session.RememberUserID = ToLong(
            registry.GetSetting(RegistryAppName, RegistrySection, QStringLiteral("Remember User ID"), 1));
        const RegistryRootScope user(registry, HKEY_CURRENT_USER);
        session.RememberedUserID =
            registry.GetSetting(RegistryAppName, RegistrySection, QStringLiteral("User ID"), QString())
                .toString();
    });
}

void WriteRegistryPreferences(const SessionState& session) {
    // A validation error keeps its own text; any other error gets the prefix naming this function.
    const auto context = [](const Error& e) {
        return e.number() == platform::ValidationError
                   ? e
                   : e.prefixed(QStringLiteral("Unexpected Error In WriteRegistryPreferences") +
                                platform::CrLf);
    };
    platform::passingOn(context, [&] {
        CRegAPI& registry = SharedRegistry();
        registry.KeyPrefix = RegistryKeyPrefix;
        registry.Root = HKEY_LOCAL_MACHINE;
        registry.SaveSetting(RegistryAppName, RegistrySection, QStringLiteral("Remember User ID"),
                             session.RememberUserID, REG_DWORD);
        const RegistryRootScope user(registry, HKEY_CURRENT_USER);
        // REG_SZ is given explicitly, since the automatic choice would store an ID made of digits
        // as a number. The ID is written as the session holds it, without looking at the flag.
        registry.SaveSetting(RegistryAppName, RegistrySection, QStringLiteral("User ID"),
                             session.RememberedUserID, REG_SZ);
    });
}

void WriteRegistryBackupFolder(const QString& folder) {
    platform::passingOn(QStringLiteral("WriteRegistryBackupFolder"), [&] {
        CRegAPI& registry = SharedRegistry();
        registry.KeyPrefix = RegistryKeyPrefix;
        const RegistryRootScope user(registry, HKEY_CURRENT_USER);
        registry.SaveSetting(RegistryAppName, RegistrySection, BackupLocationValue, folder, REG_SZ);
    });
}

// True when the user root holds a user ID or a backup folder that is more than blanks. The machine
// root is not asked, so the remember flag alone does not count.
bool RegistryHoldsEarlierLogIn() {
    return platform::passingOn(QStringLiteral("RegistryHoldsEarlierLogIn"), [] {
        CRegAPI& registry = SharedRegistry();
        registry.KeyPrefix = RegistryKeyPrefix;
        const RegistryRootScope user(registry, HKEY_CURRENT_USER);
        for (const QString& value : {QStringLiteral("User ID"), BackupLocationValue}) {
            if (!registry.GetSetting(RegistryAppName, RegistrySection, value, QString())
                     .toString()
                     .trimmed()
                     .isEmpty())
                return true;
        }
        return false;
    });
}

QString ReadRegistryBackupFolder() {
    return platform::passingOn(QStringLiteral("ReadRegistryBackupFolder"), [] {
        CRegAPI& registry = SharedRegistry();
        registry.KeyPrefix = RegistryKeyPrefix;
        // The user's folder wins over the machine's. An empty or relative entry is passed over, so
        // a user value "Backups" lets the machine's absolute path through, and with neither usable
        // the default folder is returned.
        for (const long root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            // Made anew in each round, so the root is put back even when the loop is left by the
            // return.
            const RegistryRootScope scope(registry, root);
            const QString folder =
                registry.GetSetting(RegistryAppName, RegistrySection, BackupLocationValue, QString())
                    .toString()
                    .trimmed();
            if (QDir::isAbsolutePath(folder))
                return folder;
        }
        return DefaultBackupFolder();
    });
}
