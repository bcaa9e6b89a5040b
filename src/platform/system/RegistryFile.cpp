/*
 * Keeps a tree of keys with typed values in one text file, turning the file into sections and back
 * on each call; no parsed state is kept between calls. Reads go through load, which parses the
 * whole file without taking the lock, and then search the sections. Changes go through modify,
 * which takes the lock, loads, lets a small function edit the sections and saves only if that
 * function returned true. The helpers that write a text, a byte list or a value and those that
 * parse one have to change together, or saved settings no longer read back.
 */
#include "RegistryFile.h"

#include "Error.h"
#include "FileOperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {
namespace {

// How long a change waits for another holder of the lock; after that modify gives up and the
// change returns false.
constexpr int LockTimeoutMs = 5000;

// The one rule for comparing names, used for key paths and value names alike; a stricter test in
// one place would let "General" and "general" exist side by side.
bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Puts a text in quotes so that it fits on one line. Line breaks have to be escaped because load
// cuts the file at line feeds before it looks at quotes. Other characters below 0x20 become \x and
// two hex digits, so 0x1b is written \x1b; unescaped reads exactly two digits back.
QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\x%1").arg(int(c.unicode()), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Reads a quoted text starting at `pos` (on the opening quote); leaves `pos` after the closing one.
std::optional<QString> unescaped(const QString& line, qsizetype& pos) {
    if (pos >= line.size() || line.at(pos) != QLatin1Char('"'))
        return std::nullopt;
    QString out;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line.at(pos);
        if (c == QLatin1Char('"')) {
            ++pos;
            return out;
        }
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape, so the text counts as
        // unreadable.
        if (++pos >= line.size())
            return std::nullopt;
        switch (line.at(pos).unicode()) {
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'x': {
            bool ok = false;
            // With \x1b, pos is on the x and the two characters after it give 0x1b. Adding 2 puts
            // pos on the b, and the loop's own step moves past it.
            const int code = line.mid(pos + 1, 2).toInt(&ok, 16);
            if (!ok)
                return std::nullopt;
            out += QChar(code);
            pos += 2;
            break;
        }
        default:
            // Covers the escaped backslash and quote; an unknown escape simply gives the character
            // after the backslash.
            out += line.at(pos);
        }
    }
    // The line ended before the closing quote.
    return std::nullopt;
}

// Two hex digits a byte, joined by commas: the bytes 1 and 255 give "01,ff". The cast to unsigned
// keeps bytes from 0x80 up from turning into negative numbers.
QString bytesText(const QByteArray& bytes) {
    QStringList parts;
    parts.reserve(bytes.size());
    for (const char b : bytes)
        parts << QStringLiteral("%1").arg(int(static_cast<unsigned char>(b)), 2, 16, QLatin1Char('0'));
    return parts.join(QLatin1Char(','));
}

std::optional<QByteArray> parseBytes(const QString& text) {
    QByteArray out;
    const QString trimmed = text.trimmed();
    // An empty list is a valid value of no bytes. Without this return, split would give one empty
    // part, which fails as a number, and a stored "hex:" would be lost on reading.
    if (trimmed.isEmpty())
        return out;
    for (const QString& part : trimmed.split(QLatin1Char(','))) {
        bool ok = false;
        const int b = part.trimmed().toInt(&ok, 16);
        // One bad part rejects the whole list, so a value is never read with some of its bytes
        // missing.
        if (!ok || b < 0 || b > 255)
            return std::nullopt;
        out.append(char(b));
    }
    return out;
}

// Text and 32-bit numbers have their own forms; a type without one is written as bytes with its
// number in decimal, so type 7 starts with "hex(7):" and parseValue can restore the type.
QString valueText(const RegistryValue& v) {
    switch (v.type) {
    case regtype::Sz:
        return escaped(v.data.toString());
    case regtype::Dword:
        // The number goes out as unsigned, so -1 is written ffffffff; parseValue reads that as
        // 4294967295 and casts it back to -1.
        return QStringLiteral("dword:%1").arg(quint32(v.data.toInt()), 8, 16, QLatin1Char('0'));
    case regtype::Binary:
        return QStringLiteral("hex:") + bytesText(v.data.toByteArray());
    default:
        return QStringLiteral("hex(%1):").arg(v.type) + bytesText(v.data.toByteArray());
    }
}

std::optional<RegistryValue> parseValue(const QString& text) {
    if (text.startsWith(QLatin1Char('"'))) {
        qsizetype pos = 0;
        auto s = unescaped(text, pos);
        if (!s)
            return std::nullopt;
        return RegistryValue::text(*s);
    }
    if (text.startsWith(QLatin1String("dword:"))) {
        bool ok = false;
        const quint32 n = text.mid(6).trimmed().toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        return RegistryValue::number(qint32(n));
    }
    if (text.startsWith(QLatin1String("hex:"))) {
        auto b = parseBytes(text.mid(4));
        if (!b)
            return std::nullopt;
        return RegistryValue::bytes(*b);
    }
    if (text.startsWith(QLatin1String("hex("))) {
        const qsizetype close = text.indexOf(QLatin1String("):"));
        bool ok = false;
        const int type = text.mid(4, close - 4).toInt(&ok);
        // Without "):" close is -1 and the number above was taken from the rest of the text, so
        // close has to be tested as well as ok.
        if (close < 0 || !ok)
            return std::nullopt;
        auto b = parseBytes(text.mid(close + 2));
        if (!b)
            return std::nullopt;
        return RegistryValue{type, *b};
    }
    return std::nullopt;
}

using Sections = QVector<RegistryFile::Section>;

// The pointer goes into the vector itself and is good only until a section is added or removed.
RegistryFile::Section* findSection(Sections& sections, const QString& key) {
    for (auto& s : sections)
        if (sameName(s.key, key))
            return &s;
    return nullptr;
}

const RegistryFile::Section* findSection(const Sections& sections, const QString& key) {
    for (const auto& s : sections)
        if (sameName(s.key, key))
            return &s;
    return nullptr;
}

// True for keys at any depth below the parent, not for the parent itself. The separator test keeps
// "A\BC" from counting as below "A\B", and the size test comes first so that at() stays in range.
// Each key but the root is below the root.
bool isBelow(const QString& key, const QString& parent) {
    if (parent.isEmpty())
        return !key.isEmpty();
    return key.size() > parent.size() + 1 && key.at(parent.size()) == QLatin1Char('\\') &&
           sameName(key.left(parent.size()), parent);
}

} // namespace

RegistryFile::RegistryFile(QString filePath) : m_path(std::move(filePath)) {}

// Takes forward slashes as separators too, so "A/B" and "A\B" are the same key and a key's name
// cannot contain either sign.
QString RegistryFile::normalizedKey(const QString& key) {
    QString k = key;
    k.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return k.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

QVector<RegistryFile::Section> RegistryFile::load() const {
    Sections sections;
    sections.append(Section{}); // the root always exists
    QFile file(m_path);
    // A file that cannot be opened reads as an empty tree with just the root, which is also how a
    // store that has not been written yet starts.
    if (!file.open(QIODevice::ReadOnly))
        return sections;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Values that stand before the first header belong to the root.
    Section* current = &sections.first();
    for (QString line : lines) {
        // Trimming also drops the carriage return of files with CR LF line ends. Blanks inside a
        // value are not touched, since they stand between quotes.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString key = normalizedKey(line.mid(1, line.size() - 2));
            // A header that appears twice continues the earlier section, so a key has one section
            // however often the file names it. After an append the pointer is set anew, because
            // growing the vector can move its elements.
            current = findSection(sections, key);
            if (!current) {
                sections.append(Section{key, {}});
                current = &sections.last();
            }
            continue;
        }
        QString name;
        qsizetype pos = 0;
        // A bare @ stands for the value with the empty name. A value really named @ is written in
        // quotes, so the two cannot be confused.
        if (line.startsWith(QLatin1Char('@'))) {
            pos = 1;
        } else {
            auto n = unescaped(line, pos);
            if (!n)
                continue; // a line we cannot read is skipped, never guessed at
            name = *n;
        }
        // The equals sign has to follow the name directly; blanks are allowed only after it.
        if (pos >= line.size() || line.at(pos) != QLatin1Char('='))
            continue;
        auto value = parseValue(line.mid(pos + 1).trimmed());
        if (!value)
            continue;
        bool replaced = false;
        // When a name comes twice the later value wins, but the place and spelling of the first
        // stay.
        for (auto& [existing, v] : current->values) {
            if (sameName(existing, name)) {
                v = *value;
                replaced = true;
            }
        }
        if (!replaced)
            current->values.append({name, *value});
    }
    return sections;
}

// Writes the whole file from the sections, so comment lines added by hand are not carried over.
bool RegistryFile::save(const QVector<Section>& sections) const {
    QString text =
        QStringLiteral("; Settings store. Keys in brackets; \"name\"=\"text\", dword:hex number or "
                       "hex:bytes.\n");
    for (const auto& s : sections) {
        // load supplies the root anyway, so it is written only when it has values, under the
        // header "[]", which normalizes to the empty key again.
        if (s.key.isEmpty() && s.values.isEmpty())
            continue;
        text += QStringLiteral("\n[") + s.key + QStringLiteral("]\n");
        for (const auto& [name, value] : s.values) {
            text += name.isEmpty() ? QStringLiteral("@") : escaped(name);
            text += QLatin1Char('=') + valueText(value) + QLatin1Char('\n');
        }
    }
    // The settings may hold the database key: for the owner's eyes only, from the first byte.
    try {
        files::writeWholeFile(m_path, text.toUtf8());
    } catch (const Error&) {
        // Callers are told of failure by the result alone, so the error stops here.
        return false;
    }
    return true;
}

// The shared path of all changes. The folder is made first because the lock file lies in it.
template <typename F> bool RegistryFile::modify(F&& change) {
    const QFileInfo info(m_path);
    if (!files::makePrivateFolders(info.absolutePath()))
        return false;
    // The lock file is the owner's alone, as the settings beside it.
    files::FileLock lock;
    if (!lock.tryLock(m_path + QStringLiteral(".lock"), LockTimeoutMs))
        return false;
    // Loaded only once the lock is held; sections read earlier could miss another program's
    // change, and saving them would undo it.
    Sections sections = load();
    // A change that returns false leaves the file as it was.
    if (!change(sections))
        return false;
    return save(sections);
}

bool RegistryFile::keyExists(const QString& key) const {
    const Sections sections = load();
    return findSection(sections, normalizedKey(key)) != nullptr;
}

bool RegistryFile::createKey(const QString& key) {
    const QString k = normalizedKey(key);
    // Saves a lock and a rewrite when the key is there already. The root ends here too, since load
    // always supplies it.
    if (keyExists(k))
        return true;
    return modify([&](Sections& sections) {
        const QStringList parts = k.split(QLatin1Char('\\'));
        QString path;
        for (const QString& part : parts) {
            // "A\B\C" is built up as "A", "A\B" and "A\B\C", and those not found are added. The
            // search is repeated under the lock, as another program may have created some of them
            // since the check above.
            path = path.isEmpty() ? part : path + QLatin1Char('\\') + part;
            if (!findSection(sections, path))
                sections.append(Section{path, {}});
        }
        return true;
    });
}

bool RegistryFile::deleteKey(const QString& key) {
    const QString k = normalizedKey(key);
    if (k.isEmpty())
        return false;
    return modify([&](Sections& sections) {
        // Looks for sub-keys before anything is removed, so a refused delete changes nothing. A
        // key that does not exist also gives false.
        for (const auto& s : sections)
            if (isBelow(s.key, k))
                return false;
        for (qsizetype i = 0; i < sections.size(); ++i) {
            if (sameName(sections[i].key, k)) {
                sections.removeAt(i);
                return true;
            }
        }
        return false;
    });
}

std::optional<RegistryValue> RegistryFile::value(const QString& key, const QString& name) const {
    const Sections sections = load();
    const Section* s = findSection(sections, normalizedKey(key));
    if (!s)
        return std::nullopt;
    for (const auto& [n, v] : s->values)
        if (sameName(n, name))
            return v;
    return std::nullopt;
}

// A new value goes to the end; an existing one is replaced in place and keeps the spelling of its
// name.
bool RegistryFile::setValue(const QString& key, const QString& name, const RegistryValue& value) {
    const QString k = normalizedKey(key);
    return modify([&](Sections& sections) {
        Section* s = findSection(sections, k);
        if (!s)
            return false;
        for (auto& [n, v] : s->values) {
            if (sameName(n, name)) {
                v = value;
                return true;
            }
        }
        s->values.append({name, value});
        return true;
    });
}

bool RegistryFile::deleteValue(const QString& key, const QString& name) {
    const QString k = normalizedKey(key);
    return modify([&](Sections& sections) {
        Section* s = findSection(sections, k);
        if (!s)
            return false;
        for (qsizetype i = 0; i < s->values.size(); ++i) {
            if (sameName(s->values[i].first, name)) {
                s->values.removeAt(i);
                return true;
            }
        }
        return false;
    });
}

// A missing key and a key without values both give an empty list; keyExists tells them apart.
QVector<QPair<QString, RegistryValue>> RegistryFile::values(const QString& key) const {
    const Sections sections = load();
    const Section* s = findSection(sections, normalizedKey(key));
    return s ? s->values : QVector<QPair<QString, RegistryValue>>{};
}

QStringList RegistryFile::subKeys(const QString& key) const {
    const QString k = normalizedKey(key);
    const Sections sections = load();
    QStringList names;
    for (const auto& s : sections) {
        if (!isBelow(s.key, k))
            continue;
        // For "A\B" and the section "A\B\C\D", the first 4 characters go, "C\D" is left and the
        // child is "C". Deeper sections repeat the same child, so a name is added once, whatever
        // its case.
        const QString rest = k.isEmpty() ? s.key : s.key.mid(k.size() + 1);
        const QString child = rest.section(QLatin1Char('\\'), 0, 0);
        if (!names.contains(child, Qt::CaseInsensitive))
            names << child;
    }
    return names;
}

} // namespace platform
