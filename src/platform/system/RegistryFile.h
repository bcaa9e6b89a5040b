#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

namespace platform {

// Value types of the keyed settings store, in the numbers the registry used.
namespace regtype {
inline constexpr int Sz = 1;     // text
inline constexpr int Binary = 3; // bytes
inline constexpr int Dword = 4;  // 32-bit number
} // namespace regtype

// One stored value: a text (QString), a 32-bit number (int) or bytes (QByteArray). A value of any
// other type keeps its bytes.
struct RegistryValue {
    int type = regtype::Sz;
    QVariant data;

    static RegistryValue text(const QString& s) { return {regtype::Sz, s}; }
    static RegistryValue number(qint32 n) { return {regtype::Dword, n}; }
    static RegistryValue bytes(const QByteArray& b) { return {regtype::Binary, b}; }
    bool operator==(const RegistryValue& other) const = default;
};

// A tree of keys with named, typed values, kept in one text file:
//
//   [Software\Maker\Program\General]
//   "Remember User ID"=dword:00000001
//   "User ID"="Smith"
//   "Blob"=hex:01,ff
//
// Key paths are backslash separated; keys and value names compare without regard to case and keep
// the spelling they were created with. Every read looks at the file as it is now; every change
// rewrites it through a new file that then replaces the old one, under a lock file, so neither a
// crash nor a second program ever leaves half a file. Operations report failure by their result;
// nothing here throws.
class RegistryFile {
public:
    explicit RegistryFile(QString filePath);
    const QString& filePath() const { return m_path; }

    bool keyExists(const QString& key) const;
    // Creates the key and any missing parents; true when it exists afterwards.
    bool createKey(const QString& key);
    // Deletes a key with its values; refuses a key that has sub-keys, or the root.
    bool deleteKey(const QString& key);

    std::optional<RegistryValue> value(const QString& key, const QString& name) const;
    // Stores a value under an existing key; false when the key is missing or the file cannot be written.
    bool setValue(const QString& key, const QString& name, const RegistryValue& value);
    bool deleteValue(const QString& key, const QString& name);

    // The values of a key, and its direct sub-keys, in the order they were first written.
    QVector<QPair<QString, RegistryValue>> values(const QString& key) const;
    QStringList subKeys(const QString& key) const;

    // "A\\B\\C" from "\\A\\\\B\\C\\": separators trimmed and collapsed; "" is the root.
    static QString normalizedKey(const QString& key);

    struct Section {
        QString key;
        QVector<QPair<QString, RegistryValue>> values;
    };

private:
    QVector<Section> load() const;
    bool save(const QVector<Section>& sections) const;
    template <typename F> bool modify(F&& change);

    QString m_path;
};

} // namespace platform
