/*
 * Keeps a registry-like tree of keys and named values in one file per root, and turns values
 * between QVariant and the three stored types. The settings calls join prefix, application name
 * and section into a key path and go through the store of the current Root. Reads by name end in
 * QueryValueEx and saves in SetValueEx, which carry the type rules. Root and KeyPrefix are plain
 * shared state read at the time of each call, so a caller sets both first. An unknown root has no
 * store: reads then give nothing and writes do nothing.
 */
#include "RegAPI.h"

#include "NumberConversions.h"
#include "platform/system/Conversions.h"
#include "platform/system/RegistryFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <cmath>
#include <limits>
#include <optional>

using platform::RegistryFile;
using platform::RegistryValue;

namespace {

// Returned for a key that is not open, a root without a store, or a value that cannot become a
// 32-bit number.
constexpr long ERROR_INVALID_PARAMETER = 87;

// An empty path means no override. As a function-local static it is built on first use, so it can
// be set before anything else here has run.
QString& machineFileOverride() {
    static QString path;
    return path;
}

QString& userFileOverride() {
    static QString path;
    return path;
}

// The store of a root, or nothing for a root the program does not know.
std::optional<RegistryFile> storeOf(long root) {
    // The path is worked out again for each call, so a changed Root or override takes effect with
    // the next one.
    const QString path = CRegAPI::StoreFile(root);
    if (path.isEmpty())
        return std::nullopt;
    return RegistryFile(path);
}

// A number for a 32-bit value: numbers and texts that read as one, rounded half to even as the
// program's conversions do; nothing when it is no number or does not fit.
std::optional<qint32> toDword(const QVariant& v) {
    double number = 0;
    // A flag is handled before the number test, so true is stored as 1 and false as 0.
    if (v.typeId() == QMetaType::Bool) {
        number = v.toBool() ? 1 : 0;
    } else if (IsNumberValue(v)) {
        number = v.toDouble();
    } else {
        const auto parsed = conv::parseNumber(v.toString());
        if (!parsed)
            return std::nullopt;
        number = *parsed;
    }
    const double rounded = std::nearbyint(number); // the default rounding mode is half to even
    // The range is tested after rounding: 2147483647.5 becomes 2147483648 and is refused, while
    // 2.5 becomes 2 and 3.5 becomes 4. NaN and infinities are refused as well, since casting them
    // to an integer is undefined.
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<qint32>::min() ||
        rounded > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(rounded);
}

QVariant toVariant(const RegistryValue& value) {
    switch (value.type) {
    case platform::regtype::Sz:
        return value.data.toString();
    case platform::regtype::Dword:
        return value.data.toInt();
    // Takes any type that is not text or number as bytes. GetAllSettings relies on this, while
    // QueryValueEx filters the types before it gets here.
    default:
        return value.data.toByteArray();
    }
}

} // namespace

void CRegAPI::SetStoreFiles(const QString& machineFile, const QString& userFile) {
    machineFileOverride() = machineFile;
    userFileOverride() = userFile;
}

QString CRegAPI::StoreFile(long root) {
    if (root == HKEY_LOCAL_MACHINE) {
        if (!machineFileOverride().isEmpty())
            return machineFileOverride();
        // applicationDirPath needs an application object; without one the current folder stands
        // in.
        const QString folder =
            QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
        return QDir(folder).filePath(QStringLiteral("KestrovaHome.ini"));
    }
    if (root == HKEY_CURRENT_USER) {
        if (!userFileOverride().isEmpty())
            return userFileOverride();
        // The generic location carries no organisation or application name, so the file stays the
        // same whatever names the application object was given.
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        return QDir(config).filePath(QStringLiteral("Orvanta/KestrovaHome.ini"));
    }
    return {};
}

QString CRegAPI::BuildKeyPath(const QString& appname, const QString& section) const {
    // The prefix is joined without a separator, so one meant as a level of its own must end in a
    // backslash: prefix "A\", name "B" and section "C" give "A\B\C".
    QString path = KeyPrefix.isEmpty() ? appname : KeyPrefix + appname;
    if (!section.isEmpty())
        path += QLatin1Char('\\') + section;
    return path;
}

// Gives a RegKey with root 0, which isOpen reports as closed, when the root is unknown or the key
// does not exist. An empty path is the root itself and needs no existence check.
RegKey CRegAPI::OpenRegKey(const QString& appname, const QString& section) const {
    const QString path = RegistryFile::normalizedKey(BuildKeyPath(appname, section));
    auto store = storeOf(Root);
    if (!store)
        return {};
    if (path.isEmpty())
        return RegKey{Root, QString()};
    return store->keyExists(path) ? RegKey{Root, path} : RegKey{};
}

QVariant CRegAPI::GetSetting(const QString& appname, const QString& section, const QString& key,
                             const QVariant& DEFAULT) {
    const QVariant value = QueryValue(BuildKeyPath(appname, section), key);
    // Invalid covers a missing key, a missing value, an unknown root and a stored type that
    // QueryValueEx does not read.
    if (!value.isValid())
        return DEFAULT;
    // The type is tested first so that only texts and bytes can count as empty. A text saved as ""
    // therefore reads back as DEFAULT.
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return DEFAULT;
    if (value.typeId() == QMetaType::QByteArray && value.toByteArray().isEmpty())
        return DEFAULT;
    return value;
}

void CRegAPI::SaveSetting(const QString& appname, const QString& section, const QString& key,
                          const QVariant& setting, long lValueType) {
    long type = lValueType;
    // A text such as "12" becomes a number and reads back as an integer; a caller that needs it
    // kept as text must pass REG_SZ.
    if (type == 0)
        type = IsNumberValue(setting) || conv::parseNumber(setting.toString()) ? REG_DWORD : REG_SZ;
    SetKeyValue(BuildKeyPath(appname, section), key, setting, type);
}

void CRegAPI::DeleteSetting(const QString& appname, const QString& section, const QString& key) {
    auto store = storeOf(Root);
    if (!store)
        return;
    if (!key.isEmpty()) {
        const RegKey handle = OpenRegKey(appname, section);
        if (handle.isOpen())
            store->deleteValue(handle.path, key);
        return;
    }
    // Deleting a section starts from the application's key. An empty section deletes nothing, so
    // the application's own key cannot be removed by leaving both names empty.
    const RegKey parent = OpenRegKey(appname, QString());
    if (parent.isOpen() && !section.isEmpty())
        store->deleteKey(parent.path + QLatin1Char('\\') + section);
}

QVariant CRegAPI::QueryValue(const QString& sKeyName, const QString& sValueName) {
    auto store = storeOf(Root);
    if (!store)
        return {};
    // A missing key reads as a missing value: one read of the store answers both.
    QVariant value;
    // The return code can be dropped: on every failure `value` stays invalid, which is what the
    // caller tests.
    QueryValueEx(RegKey{Root, RegistryFile::normalizedKey(sKeyName)}, sValueName, value);
    return value;
}

QVector<QPair<QString, QVariant>> CRegAPI::GetAllSettings(const QString& appname, const QString& section) {
    QVector<QPair<QString, QVariant>> result;
    const RegKey handle = OpenRegKey(appname, section);
    auto store = storeOf(Root);
    if (!handle.isOpen() || !store)
        return result;
    for (const auto& [name, value] : store->values(handle.path))
        result.append({name, toVariant(value)});
    return result;
}

QStringList CRegAPI::GetAllKeys(const QString& appname, const QString& section, short MaxKeyLength) {
    Q_UNUSED(MaxKeyLength);
    const RegKey handle = OpenRegKey(appname, section);
    auto store = storeOf(Root);
    if (!handle.isOpen() || !store)
        return {};
    return store->subKeys(handle.path);
}

void CRegAPI::SetKeyValue(const QString& sKeyName, const QString& sValueName, const QVariant& vValueSetting,
                          long lValueType) {
    auto store = storeOf(Root);
    if (!store)
        return;
    const QString path = RegistryFile::normalizedKey(sKeyName);
    // The key has to exist before the value is set; when it cannot be created nothing is stored.
    // The root, an empty path, needs no creating.
    if (!path.isEmpty() && !store->createKey(path))
        return;
    SetValueEx(RegKey{Root, path}, sValueName, lValueType, vValueSetting);
}

void CRegAPI::CreateKey(const QString& sKeyName) {
    if (auto store = storeOf(Root))
        store->createKey(sKeyName);
}

// Works on the root held in the key, not on the current Root, so an open key keeps its store when
// Root is switched.
long CRegAPI::SetValueEx(const RegKey& hKey, const QString& sValueName, long lType, const QVariant& vValue) {
    auto store = storeOf(hKey.root);
    if (!hKey.isOpen() || !store)
        return ERROR_INVALID_PARAMETER;
    RegistryValue value;
    switch (lType) {
    case REG_SZ:
        value = RegistryValue::text(conv::toText(vValue));
        break;
    case REG_DWORD: {
        const auto number = toDword(vValue);
        // Leaving before setValue keeps the value stored earlier.
        if (!number)
            return ERROR_INVALID_PARAMETER;
        value = RegistryValue::number(*number);
        break;
    }
    case REG_BINARY:
        value = RegistryValue::bytes(vValue.toByteArray());
        break;
    default:
        return ERROR_SUCCESS;
    }
    return store->setValue(hKey.path, sValueName, value) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

long CRegAPI::QueryValueEx(const RegKey& lhKey, const QString& szValueName, QVariant& vValue) {
    auto store = storeOf(lhKey.root);
    if (!lhKey.isOpen() || !store)
        return ERROR_INVALID_PARAMETER;
    const auto value = store->value(lhKey.path, szValueName);
    // Success alone does not prove that a value was found; the caller has to look at vValue.
    if (!value)
        return ERROR_SUCCESS; // no such value: vValue stays as it was
    switch (value->type) {
    case platform::regtype::Sz:
    case platform::regtype::Dword:
    case platform::regtype::Binary:
        vValue = toVariant(*value);
        return ERROR_SUCCESS;
    default:
        return -1;
    }
}

CRegAPI& SharedRegistry() {
    static CRegAPI registry;
    return registry;
}
