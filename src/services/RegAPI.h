#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The program's one gateway to its settings store: named values under key paths made of a prefix,
// an application name and a section. The two roots are files: HKEY_LOCAL_MACHINE values live in
// "KestrovaHome.ini" in the program's folder, HKEY_CURRENT_USER values in the user's configuration
// folder, Orvanta/KestrovaHome.ini. A text stays a text (REG_SZ), a number a 32-bit number
// (REG_DWORD), bytes bytes (REG_BINARY).

inline constexpr long HKEY_CURRENT_USER = 0x80000001L;
inline constexpr long HKEY_LOCAL_MACHINE = 0x80000002L;

inline constexpr long REG_SZ = 1;
inline constexpr long REG_BINARY = 3;
inline constexpr long REG_DWORD = 4;

inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_ACCESS_DENIED = 5;

// An open key: the root it lies under and its path ("" is the root itself).
struct RegKey {
    long root = 0;
    QString path;
    bool isOpen() const { return root != 0; }
};

class CRegAPI {
public:
    // Put in front of the application name when a key path is built; "" after creation.
    QString KeyPrefix;
    // The root every path is opened under; HKEY_LOCAL_MACHINE after creation.
    long Root = HKEY_LOCAL_MACHINE;

    // The value, or DEFAULT when it is missing, cannot be read or is an empty text. A number 0 is
    // returned as 0.
    QVariant GetSetting(const QString& appname, const QString& section, const QString& key,
                        const QVariant& DEFAULT);
    // Stores a value. Type 0 chooses: REG_DWORD for a number or a text that reads as one, else REG_SZ.
    void SaveSetting(const QString& appname, const QString& section, const QString& key,
                     const QVariant& setting, long lValueType = 0);
    // Deletes the value `key`; with key "" deletes the sub-key `section` of `appname` instead (only
    // when it has no sub-keys of its own).
    void DeleteSetting(const QString& appname, const QString& section, const QString& key);
    // The value, or an invalid QVariant when the key or the value is missing.
    QVariant QueryValue(const QString& sKeyName, const QString& sValueName);
    // The name and value of every value of a key, in the store's order; empty when none.
    QVector<QPair<QString, QVariant>> GetAllSettings(const QString& appname, const QString& section);
    // The names of a key's sub-keys; empty when none. Names are returned whole: `MaxKeyLength` only
    // mirrors the buffer size the platform once needed.
    QStringList GetAllKeys(const QString& appname, const QString& section, short MaxKeyLength = 0);
    void SetKeyValue(const QString& sKeyName, const QString& sValueName, const QVariant& vValueSetting,
                     long lValueType);
    void CreateKey(const QString& sKeyName);
    // Stores a value under an open key; returns ERROR_SUCCESS or the failure. A type other than the
    // three known ones stores nothing and succeeds.
    long SetValueEx(const RegKey& hKey, const QString& sValueName, long lType, const QVariant& vValue);
    // Reads a value of an open key into vValue (left unchanged when the value is missing).
    long QueryValueEx(const RegKey& lhKey, const QString& szValueName, QVariant& vValue);
    // Does nothing; kept for the callers that expect it.
    void zWriteRegistrySettings() {}

    // The files that stand in for the two roots. An empty path restores the default; tests point
    // them into their own folders.
    static void SetStoreFiles(const QString& machineFile, const QString& userFile);
    static QString StoreFile(long root);

private:
    RegKey OpenRegKey(const QString& appname, const QString& section) const;
    QString BuildKeyPath(const QString& appname, const QString& section) const;
};

// The one instance, created on first use with Root HKEY_LOCAL_MACHINE and KeyPrefix "". Every user
// sets KeyPrefix first, and one that switches Root to HKEY_CURRENT_USER sets it back.
CRegAPI& SharedRegistry();

// Switches a registry object to a root for one scope and puts HKEY_LOCAL_MACHINE back at its end,
// also when an error leaves the scope.
class RegistryRootScope {
public:
    RegistryRootScope(CRegAPI& registry, long root) : m_registry(registry) { m_registry.Root = root; }
    ~RegistryRootScope() { m_registry.Root = HKEY_LOCAL_MACHINE; }
    RegistryRootScope(const RegistryRootScope&) = delete;
    RegistryRootScope& operator=(const RegistryRootScope&) = delete;

private:
    CRegAPI& m_registry;
};
