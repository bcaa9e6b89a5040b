/*
 * Works on open print jobs through the engine handed in with each call and turns the failures it
 * checks for into thrown errors that carry the engine's code and words. A section is addressed by
 * one packed 16-bit code; the counting routines use it to drive a walk over the report's areas,
 * and for each subreport the walk finds, a job is opened, its tables relocated or logged on, and
 * the job closed before the next one. The main report is not part of that walk, so it needs its
 * own call. Selections and formulas are set first and tested afterwards, on what the job then
 * holds.
 */
#include "ReportEngineRoutines.h"

#include "platform/system/Conversions.h"
#include "platform/system/DialogService.h"
#include "platform/system/Error.h"
#include "services/FileUtilities.h"

#include <QLocale>

#include <limits>

using platform::Error;
using platform::ProgramError;
using platform::printengine::LogOnInfo;
using platform::printengine::ParameterInfo;
namespace ParameterType = platform::printengine::ParameterType;
using platform::printengine::SubreportInfo;
using platform::printengine::TableLocation;
using platform::printengine::SectionType::Details;
using platform::printengine::SectionType::GroupFooter;
using platform::printengine::SectionType::GroupHeader;
using platform::printengine::SectionType::PageFooter;
using platform::printengine::SectionType::PageHeader;
using platform::printengine::SectionType::ReportFooter;
using platform::printengine::SectionType::ReportHeader;
namespace mb = platform::mb;

namespace {

constexpr int ParameterTextLimit = 256;
// Section numbers enter the section code modulo 40, so section 40 would get the code of section 0
// and a count that asks until a section fails to answer could go round for ever. The cap stops it
// before that.
constexpr int MaxSectionsPerArea = 39;

[[noreturn]] void overflow() {
    throw Error(OverflowErrorNumber, QStringLiteral("Overflow"));
}

// Narrows only after the range test: 32767 passes, 32768 raises the overflow error instead of
// wrapping to a negative number.
short checkedShort(long value) {
    if (value < std::numeric_limits<short>::min() || value > std::numeric_limits<short>::max())
        overflow();
    return short(value);
}

// The tail of a failure message: the error number, then the engine's text on a new line, or the
// number alone when there is no text. It asks the engine for the job's last error, so call it
// before anything else is done with that job.
QString code(PrintEngine& engine, int job) {
    return QString::number(engine.errorCode(job)) + EngineFault(engine, job);
}

// For failures a caller may want to tell apart by number: the engine's code is added to the base,
// so code 500 is raised as -2147216504 + 500 = -2147216004.
[[noreturn]] void raiseEngine(PrintEngine& engine, int job, const QString& description) {
    const long number = EngineErrorBase + engine.errorCode(job);
    throw Error(number, description + EngineFault(engine, job));
}

// Raises the one fixed program error number; the engine's code then reaches the user only through
// the description, which is why callers append code() to it.
[[noreturn]] void raiseProgram(const QString& description) {
    throw Error(ProgramError, description);
}

// Walks the sections of one area and visits each subreport placed in them.
template <typename Visit>
void walkArea(PrintEngine& engine, int printJob, long sectionType, short groupN, const Visit& visit) {
    // Both counts are taken before the inner visits start, and both run from 0, as the section
    // code and the engine's subreport lookup take them. An error thrown by a visit ends the whole
    // walk, and the subreports visited before it keep their changes.
    const short sections = GetSectionCount(engine, printJob, sectionType, groupN);
    for (short s = 0; s < sections; ++s) {
        const short subreports = GetSubreportCount(engine, printJob, sectionType, groupN, s);
        for (short k = 0; k < subreports; ++k)
            visit(sectionType, groupN, s, k);
    }
}

// Every subreport placed directly in the report's sections: the five fixed areas, then each
// group's header and footer.
template <typename Visit> void walkSubreports(PrintEngine& engine, int printJob, const Visit& visit) {
    // These areas belong to no group; group 0 adds nothing to their section code.
    for (long type : {ReportHeader, ReportFooter, PageHeader, PageFooter, Details})
        walkArea(engine, printJob, type, 0, visit);
    // A report without groups gives 0 here and the walk ends with the fixed areas.
    const short groups = GetGroupCount(engine, printJob);
    for (short g = 0; g < groups; ++g) {
        walkArea(engine, printJob, GroupHeader, g, visit);
        walkArea(engine, printJob, GroupFooter, g, visit);
    }
}

} // namespace

// Text of blanks alone counts as none, so a message never ends in an empty line.
QString EngineFault(PrintEngine& engine, int printJob) {
    const QString text = engine.errorText(printJob).trimmed();
    return text.isEmpty() ? QString() : platform::CrLf + text;
}

// Type 4, group 27, section 3 gives 4000 + 2 + 3 * 25 = 4077. The range is tested twice: type 33
// already fails at 33000, while type 32 with section 31 passes the first test at 32000 and fails
// the second at 32775.
short MakeSectionCode(long sectionType, short groupN, short sectionN) {
    // C++ remainders take the sign of the dividend, as the engine's codes expect.
    const long code = checkedShort(sectionType * 1000L) + long(groupN % 25) + long(sectionN % 40) * 25L;
    return checkedShort(code);
}

void SetSelectionFormula(PrintEngine& engine, int printJob, const QString& formula) {
    engine.setSelectionFormula(printJob, formula);
    // The engine's check decides whether the formula stands. On failure the rejected formula goes
    // into the message, so the reader sees what was tried; the job is left holding it, as nothing
    // is put back here.
    if (!engine.checkSelectionFormula(printJob)) {
        const int c = engine.errorCode(printJob);
        throw Error(EngineErrorBase + c,
                    QString::number(c) + QStringLiteral(" - Error Setting Report Selection To") +
                        platform::CrLf + formula.trimmed() + EngineFault(engine, printJob));
    }
}

void SetReportParameter(PrintEngine& engine, int printJob, const QString& name, long valueType,
                        const QString& value, bool ignoreMissing, bool useDefault) {
    // Parameters are found by name only. A name that reads as a number suggests an index was
    // passed; the message just warns, and the search below still runs.
    if (conv::parseNumber(name).has_value())
        platform::MsgBox(QStringLiteral("Need To Verify You Are Passing A Parameter Name, Not Number"),
                         mb::OkOnly | mb::Exclamation);
    QString text = value;
    // Keeps the value under 256 characters: 255 pass unchanged, while 300 are cut to 252 and get
    // three dots, 255 in all.
    if (text.trimmed().size() >= ParameterTextLimit)
        text = text.trimmed().left(ParameterTextLimit - 4) + QStringLiteral("...");

    const int count = engine.parameterFieldCount(printJob);
    if (count == -1)
        raiseEngine(engine, printJob, QStringLiteral("Error Retrieving Parameter Count"));
    if (count == 0)
        return;
    const QString wanted = name.trimmed().toLower();
    int match = -1;
    ParameterInfo info;
    for (int index = 0; index < count; ++index) {
        // Starts from an empty record for each field, so nothing read for the field before can
        // linger in the one that is finally written back.
        info = ParameterInfo();
        if (!engine.getNthParameterField(printJob, index, info))
            raiseEngine(engine, printJob,
                        QStringLiteral("Error Retrieving Parameter Info For ") + QString::number(index));
        // Cuts the name at its first null character. Without one, indexOf gives -1 and left(-1)
        // returns the whole name. An unnamed field is skipped, so an empty wanted name matches
        // nothing.
        const QString fieldName = info.name.left(info.name.indexOf(QChar(0))).toLower();
        if (!fieldName.isEmpty() && fieldName == wanted) {
            match = index;
            break;
        }
    }
    if (match < 0) {
        if (ignoreMissing)
            return;
        raiseEngine(engine, printJob,
                    QStringLiteral("Unable To Locate Parameter ") + name + QStringLiteral(" In Report."));
    }
    // The record read from the report is changed and written back whole, so members not set here
    // keep what the engine gave.
    info.valueType = int(valueType);
    info.defaultValueSet = 2;
    info.currentValueSet = 1;
    info.prompt.clear();
    // With useDefault the caller's value is not used at all; the report's own default becomes the
    // current value.
    if (useDefault) {
        info.currentValue = info.defaultValue;
    } else {
        switch (valueType) {
        case ParameterType::String:
            info.currentValue = text.trimmed();
            break;
        case ParameterType::Boolean:
            info.currentValue = text;
            break;
        case ParameterType::Number:
            // The number is written in the program's default locale with up to 15 significant
            // digits, so its decimal sign follows that locale.
            info.currentValue = QLocale().toString(conv::leadingNumber(text), 'g', 15);
            break;
        default:
            platform::MsgBox(QStringLiteral("New Parameter Type"), mb::OkOnly);
            break;
        }
    }
    if (!engine.setNthParameterField(printJob, match, info))
        raiseEngine(engine, printJob,
                    QStringLiteral("Error Setting Report Parameter ") + name + QStringLiteral("."));
}

QString FormulaLineBreaks(const QString& text) {
    static const QString pair = QStringLiteral("\r\n");
    static const QString joined = QStringLiteral("\" & CHR(13) & \"");
    QString out = text.trimmed();
    // Searching from the start again is safe to end, because the inserted text holds no CR LF.
    // Lines A and B become A" & CHR(13) & "B, which inside the caller's quotes reads as two
    // literals joined by a break. A lone CR or LF stays.
    for (qsizetype at = out.indexOf(pair); at >= 0; at = out.indexOf(pair)) {
        // Positions are 16-bit, counted from 1.
        if (at + 1 > std::numeric_limits<short>::max())
            overflow();
        out.replace(at, pair.size(), joined);
    }
    return out;
}

QString FormulaStringLiteral(const QString& text, QChar quote) {
    QString inner = text;
    // Doubling comes before the outer quotes are added, or those would be doubled too. With a
    // single quote as delimiter, it's becomes 'it''s'; an empty text becomes two quotes.
    inner.replace(quote, QString(2, quote));
    return quote + inner + quote;
}

bool CheckReportFormula(PrintEngine& engine, int printJob, const QString& name) {
    return engine.checkFormula(printJob, name);
}

void SetReportFormula(PrintEngine& engine, int printJob, const QString& name, const QString& text,
                      bool ignoreSetFailure, bool useErrorText, const QString& errorText,
                      bool raiseOnInvalid) {
    const QString newText = FormulaLineBreaks(text);
    int handle = 0;
    int length = 0;
    // Has to come before the new text is set: the handle taken here is what leads back to the
    // previous text if the new one proves invalid.
    engine.getFormula(printJob, name, handle, length);
    if (!engine.setFormula(printJob, name, newText)) {
        // A formula the report does not have ends here; with ignoreSetFailure the caller can offer
        // optional formulas without knowing the report.
        if (ignoreSetFailure)
            return;
        throw Error(EngineErrorBase + engine.errorCode(printJob),
                    QStringLiteral("Error Setting Formula For ") + name + QStringLiteral(" - ") +
                        code(engine, printJob));
    }
    if (CheckReportFormula(engine, printJob, name))
        return;
    // The invalid text must not stay in the job. Putting back a text and raising are separate
    // choices: without raiseOnInvalid the caller gets a normal return and the replacement stands
    // unannounced.
    if (useErrorText) {
        engine.setFormula(printJob, name, errorText);
    } else {
        QString previous;
        engine.getHandleString(handle, previous, length);
        engine.setFormula(printJob, name, previous);
    }
    if (raiseOnInvalid)
        throw Error(EngineErrorBase + engine.errorCode(printJob),
                    QStringLiteral("Invalid Formula Was Given For ") + name + QStringLiteral(" - ") +
                        code(engine, printJob));
}

// Each output pointer may be null. When the location does not split, folder and fileName keep what
// the caller had in them, while location is still filled.
void GetTableLocation(PrintEngine& engine, int printJob, int table, QString* location, QString* folder,
                      QString* fileName) {
    TableLocation t;
    if (!engine.getNthTableLocation(printJob, table, t))
        raiseProgram(QStringLiteral("Error Retrieving Table Location - ") + code(engine, printJob));
    if (location)
        *location = t.location;
    QString name;
    QString path;
    if (SplitFilePath(t.location, name, path)) {
        if (folder)
            *folder = path;
        if (fileName)
            *fileName = name;
    }
}

void SetTableLocation(PrintEngine& engine, int printJob, int table, const QString& location) {
    if (!engine.setNthTableLocation(printJob, table, TableLocation{location.trimmed()}))
        raiseProgram(QStringLiteral("Error Setting Table Location - ") + code(engine, printJob));
}

void SetAllTableLocations(PrintEngine& engine, int printJob, const QString& location, bool full) {
    const int count = engine.tableCount(printJob);
    // Without this test a count of -1 would just skip the loop, and the report would go on with
    // its old locations.
    if (count == -1)
        raiseProgram(QStringLiteral("Error Determing The Table Count - ") + code(engine, printJob));
    for (int table = 0; table < count; ++table) {
        if (full) {
            SetTableLocation(engine, printJob, table, location);
        } else {
            QString fileName;
            GetTableLocation(engine, printJob, table, nullptr, nullptr, &fileName);
            // Folder and file name are joined as they are, so the folder must end in a separator:
            // D:\Data and Main.mdb would give D:\DataMain.mdb.
            SetTableLocation(engine, printJob, table, location + fileName);
        }
    }
}

// Goes from section code to subreport handle, from the handle to the subreport's name, and from
// the name to a job. The caller must close that job. Section comes before group here, the reverse
// of MakeSectionCode and RelocateSubreportTables; both are shorts, so a swap compiles without
// complaint.
void OpenSectionSubreport(PrintEngine& engine, int printJob, long sectionType, short sectionN, short groupN,
                          short subreportN, int& subreportJob) {
    const short section = MakeSectionCode(sectionType, groupN, sectionN);
    const int handle = engine.nthSubreportInSection(printJob, section, subreportN);
    if (handle == 0)
        raiseProgram(QStringLiteral("Retrieving SubReport Section Code Failed - ") + code(engine, printJob));
    SubreportInfo info;
    if (!engine.getSubreportInfo(printJob, handle, info))
        raiseProgram(QStringLiteral("Retrieving SubReport Section Name Failed - ") + code(engine, printJob));
    subreportJob = engine.openSubreport(printJob, info.name);
    if (subreportJob == 0)
        raiseProgram(QStringLiteral("Opening Subreport Failed."));
}

namespace {
// Closes a subreport job when the work on it ends, also by an error.
class SubreportJob {
public:
    SubreportJob(PrintEngine& engine) : m_engine(engine) {}
    ~SubreportJob() {
        if (job)
            m_engine.closePrintJob(job);
    }
    // A copy would close the same job a second time.
    SubreportJob(const SubreportJob&) = delete;
    SubreportJob& operator=(const SubreportJob&) = delete;
    // 0 means nothing was opened, so a failed open leaves the destructor nothing to close.
    int job = 0;

private:
    PrintEngine& m_engine;
};
} // namespace

void RelocateSubreportTables(PrintEngine& engine, int printJob, short subreportN, long sectionType,
                             short groupN, short sectionN, const QString& location, bool full) {
    // Declared before the open, so the job is closed on return and also when relocating a table
    // throws.
    SubreportJob sub(engine);
    OpenSectionSubreport(engine, printJob, sectionType, sectionN, groupN, subreportN, sub.job);
    SetAllTableLocations(engine, sub.job, location, full);
}

void SetSubreportTableLocations(PrintEngine& engine, int printJob, const QString& location, bool full) {
    walkSubreports(engine, printJob, [&](long type, short group, short section, short subreport) {
        RelocateSubreportTables(engine, printJob, subreport, type, group, section, location, full);
    });
}

void LogOnTable(PrintEngine& engine, int printJob, const QString& server, const QString& database,
                const QString& user, const QString& password) {
    // The log-on details are given for table 0 of the job.
    if (!engine.setNthTableLogOnInfo(printJob, 0, LogOnInfo{server, database, user, password}, true))
        raiseProgram(QStringLiteral("The Print Engine Log On Function Failed. - ") + code(engine, 0));
}

void LogOnSubreportTables(PrintEngine& engine, int printJob, const QString& server, const QString& database,
                          const QString& user, const QString& password) {
    walkSubreports(engine, printJob, [&](long type, short group, short section, short subreport) {
        // One holder for each visit: a subreport is closed before the walk opens the next.
        SubreportJob sub(engine);
        OpenSectionSubreport(engine, printJob, type, section, group, subreport, sub.job);
        LogOnTable(engine, sub.job, server, database, user, password);
    });
}

short GetSubreportCount(PrintEngine& engine, int printJob, long sectionType, short groupN, short sectionN) {
    const int count =
        engine.subreportCountInSection(printJob, MakeSectionCode(sectionType, groupN, sectionN));
    // Tested before narrowing, since -1 fits a short and would pass as a count.
    if (count == -1)
        raiseProgram(QStringLiteral("Retrieving Subreport Count - ") + code(engine, printJob));
    return checkedShort(count);
}

short GetGroupCount(PrintEngine& engine, int printJob) {
    const int count = engine.groupCount(printJob);
    if (count == -1)
        raiseProgram(QStringLiteral("Retrieving Group Count - ") + code(engine, printJob));
    return checkedShort(count);
}

short GetSectionCount(PrintEngine& engine, int printJob, long sectionType, short groupN) {
    short count = 0;
    int height = 0;
    // There is no count to ask for, so sections are probed until one gives no height. The cap is
    // tested first, and the height itself is not used.
    while (count < MaxSectionsPerArea &&
           engine.sectionHeight(printJob, MakeSectionCode(sectionType, groupN, count), height))
        ++count;
    return count;
}
