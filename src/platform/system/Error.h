#pragma once

#include <QString>
#include <exception>
#include <string>
#include <type_traits>

namespace platform {

// The error object every routine raises and passes on: a number, a description for the user,
// a source and a help-file field (both free text a caller may use to say where the fault lies).
class Error : public std::exception {
public:
    Error(long number, QString description, QString source = {}, QString helpFile = {});

    long number() const noexcept { return m_number; }
    const QString& description() const noexcept { return m_description; }
    const QString& source() const noexcept { return m_source; }
    const QString& helpFile() const noexcept { return m_helpFile; }

    void setDescription(const QString& description);
    void setSource(const QString& source) { m_source = source; }
    void setHelpFile(const QString& helpFile) { m_helpFile = helpFile; }

    const char* what() const noexcept override { return m_what.c_str(); }

    // A copy of this error with `prefix` put before the description; number, source and
    // help-file stay as they are.
    Error prefixed(const QString& prefix) const;

private:
    long m_number;
    QString m_description;
    QString m_source;
    QString m_helpFile;
    std::string m_what;
};

// Numbers the program raises itself.
inline constexpr long ValidationError = 9998;
inline constexpr long ProgramError = 9999;

// Numbers the database layer raises. They follow the numbers the original engine used, so the
// messages and the logs keep familiar codes.
namespace dberr {
inline constexpr long Generic = -2147467259;   // 0x80004005, unspecified engine error
inline constexpr long DuplicateKey = 3022;     // unique or primary key refused the row
inline constexpr long FileNotFound = 3024;     // the database file does not exist
inline constexpr long NotValidPassword = 3031; // wrong key, or the file is no database
inline constexpr long FileInUse = 3050;        // locked by another program
inline constexpr long DiskFull = 3026;         // no space left on the disk that holds the file
inline constexpr long ReadOnly = 3027;         // the file or its folder may not be written
inline constexpr long FieldTooSmall = 3163;    // a text longer than its column allows
inline constexpr long ItemNotFound = 3265;     // no such field, table or item
inline constexpr long NullNotAllowed = 3314;   // a required column was left empty
inline constexpr long Unrecognized = 3343;     // damaged file
inline constexpr long SyntaxError = 3075;      // statement the engine cannot read
inline constexpr long TypeMismatch = 13;       // a value the column cannot take
inline constexpr long NotOpen = 3704;          // operation on a closed object
inline constexpr long NoCurrentRecord = 3021;  // BOF or EOF, or the row is gone
} // namespace dberr

// Text of the two line breaks the messages use.
inline const QString CrLf = QStringLiteral("\r\n");

// "Error In " + procedure + CR LF + the description, the form in which routines below the
// windows pass an error on. A validation error passes unchanged.
Error passOn(const Error& error, const QString& procedure);

// The one way an error is passed on with context. Runs `body`; an error it raises leaves as
// `context(error)`, or as `passOn(error, context)` when the context is a procedure's name.
// Anything else thrown (a standard exception) becomes a ProgramError first, so that only the
// program's error type leaves.
template <typename Context, typename F> decltype(auto) passingOn(const Context& context, F&& body) {
    const auto withContext = [&](const Error& e) {
        if constexpr (std::is_invocable_r_v<Error, const Context&, const Error&>)
            return Error(context(e));
        else
            return passOn(e, context);
    };
    try {
        return body();
    } catch (const Error& e) {
        throw withContext(e);
    } catch (const std::exception& e) {
        throw withContext(Error(ProgramError, QString::fromLocal8Bit(e.what())));
    }
}

// A context for passingOn that puts `prefix` before every description, a validation error's too:
// for routines whose own words differ from passOn's.
inline auto prefixedWith(QString prefix) {
    return [prefix = std::move(prefix)](const Error& e) { return e.prefixed(prefix); };
}
// "Error in " + procedure + CR LF before every description: the words of the print routines.
inline auto errorIn(const QString& procedure) {
    return prefixedWith(QStringLiteral("Error in ") + procedure + CrLf);
}

} // namespace platform
