#include "MachineSettings.h"

#include "RegAPI.h"
#include "RegistryPreferences.h"

namespace {

QString machineSetting(const QString& name, const QString& fallback) {
    // A registry object of its own: reading a key must not disturb the shared object's prefix.
    CRegAPI registry;
    registry.KeyPrefix = RegistryKeyPrefix;
    registry.Root = HKEY_LOCAL_MACHINE;
    const QVariant value = registry.GetSetting(RegistryAppName, DatabaseSettingsSection, name, fallback);
    return value.toString();
}

} // namespace

QString DatabaseKey() {
    return machineSetting(DatabasePasswordValue, QStringLiteral("QX_rune_2908"));
}

QString ReportLibraryKey() {
    return machineSetting(ReportLibraryPasswordValue, QStringLiteral("QWzrkTB2861"));
}
