/*
 * Plays the report engine in memory: it answers the engine's calls from reports registered with
 * addReport(), and lays out no pages. A call on a job first goes through record(), which notes it
 * with its arguments and fails it if failOn() asked for that; then live() finds the open job, the
 * rules functions judge the arguments, and only after that does the job change. Refusals end in
 * failJob(), which keeps the code for the job and as the last one overall. Reports have to be
 * added, and openEngine() called, before openPrintJob() can succeed. Closed jobs stay in m_jobs,
 * so their state and errors can still be read.
 */
#include "RecordingEngine.h"

namespace platform::printengine {

RecordingEngine::FakeReport RecordingEngine::FakeReport::plain() {
    FakeReport r;
    // The codes added are 1000, 2000, 4000, 7000 and 8000; no group header or footer is among
    // them.
    for (int type : {SectionType::ReportHeader, SectionType::PageHeader, SectionType::Details,
                     SectionType::PageFooter, SectionType::ReportFooter})
        r.sections.insert(sectionCode(type, 0, 0), FakeSection{});
    return r;
}

void RecordingEngine::addReport(const QString& path, const FakeReport& report) {
    // A second report for the same path replaces the first, but jobs already open keep their own
    // copy.
    m_reports.insert(path, report);
}

// Works on closed jobs too, since closing only clears a flag; a handle that was never given out
// makes at() throw. Changes made through the reference are seen by later calls on the job.
RecordingEngine::FakeReport& RecordingEngine::jobReport(int job) {
    return *m_jobs.at(job).report;
}

const RecordingEngine::JobState* RecordingEngine::job(int handle) const {
    auto it = m_jobs.find(handle);
    return it == m_jobs.end() ? nullptr : &it->second;
}

// `occurrence` counts matching calls from now on: 1 fails the next one, 3 lets two through and
// fails the third, each once. 0 fails them all.
void RecordingEngine::failOn(const QString& call, int code, int occurrence, const QString& text) {
    m_failures.append(Failure{call, code, occurrence, text});
}

QStringList RecordingEngine::callNames() const {
    QStringList out;
    for (const Call& c : m_calls)
        out << c.name;
    return out;
}

// Subreport jobs count as well, and closing their parent with closePrintJob() does not close them.
int RecordingEngine::openJobCount() const {
    int n = 0;
    for (const auto& [h, j] : m_jobs)
        n += j.open ? 1 : 0;
    return n;
}

// True means the call has to fail and its error is already stored, so the caller just returns its
// failure value. The call is noted before anything is checked, so refused calls are in the list
// too.
bool RecordingEngine::record(const QString& name, const QVariantList& args, int job) {
    m_calls.append(Call{name, args});
    for (int i = 0; i < m_failures.size(); ++i) {
        Failure& f = m_failures[i];
        if (f.call != name)
            continue;
        // An entry made with 0 stays in the list and matches again next time. Returning here also
        // keeps later entries for the same call from counting down.
        if (f.countdown == 0)
            return failJob(job, f.code, f.text), true;
        if (--f.countdown == 0) {
            // Copied first, because removeAt() destroys the entry that `f` refers to. The return
            // ends the scan, so of two entries set to 1 for the same call, the first fails the
            // next call and the second the one after.
            const Failure done = f;
            m_failures.removeAt(i);
            failJob(job, done.code, done.text);
            return true;
        }
    }
    return false;
}

// The result is false in every case, so bool methods return it directly, while int methods add
// their own value with a comma. An unknown job, or 0, sets only the last error. Success clears
// nothing, so a code tells something only right after a failed call.
bool RecordingEngine::failJob(int job, int code, const QString& text) {
    m_lastError = code;
    m_lastErrorText = text;
    auto it = m_jobs.find(job);
    if (it != m_jobs.end()) {
        it->second.error = code;
        it->second.errorText = text;
    }
    return false;
}

RecordingEngine::JobState* RecordingEngine::live(int job) {
    auto it = m_jobs.find(job);
    // The open flag is read only when the handle was found. The return below relies on the rule
    // refusing whenever its second argument is false, or it would point past the end of the map.
    if (const auto refused = rules::job(m_open, it != m_jobs.end() && it->second.open, job)) {
        failJob(job, *refused);
        return nullptr;
    }
    return &it->second;
}

bool RecordingEngine::openEngine() {
    if (record(QStringLiteral("openEngine"), {}, 0))
        return false;
    m_open = true;
    return true;
}

void RecordingEngine::closeEngine() {
    // There is no result to give back, so a planned failure is used up here and leaves its code,
    // but the engine closes all the same.
    record(QStringLiteral("closeEngine"), {}, 0);
    for (auto& [h, j] : m_jobs)
        j.open = false;
    m_open = false;
}

int RecordingEngine::openPrintJob(const QString& path) {
    if (record(QStringLiteral("openPrintJob"), {path}, 0))
        return 0;
    // There is no handle to judge yet, so the job counts as open and the engine's own state is
    // what gets tested.
    if (const auto refused = rules::job(m_open, true, 0))
        return failJob(0, *refused), 0;
    auto it = m_reports.constFind(path);
    if (it == m_reports.constEnd())
        return failJob(0, errc::ReportMissing), 0;
    JobState j;
    // Copying a report copies only the pointers to its subreports. Without the loop below, a
    // formula set through a subreport job would change the registered report and show up in jobs
    // opened later.
    j.report = std::make_shared<FakeReport>(*it);
    // Each job works on its own copy of the report and of its subreports.
    for (auto s = j.report->subreports.begin(); s != j.report->subreports.end(); ++s)
        *s = std::make_shared<FakeReport>(**s);
    // Numbers are not used again, so an old handle cannot come to mean a newer job.
    const int h = m_nextJob++;
    m_jobs.emplace(h, std::move(j));
    return h;
}

bool RecordingEngine::closePrintJob(int job) {
    if (record(QStringLiteral("closePrintJob"), {job}, job))
        return false;
    JobState* j = live(job);
    if (!j)
        return false;
    j->open = false;
    return true;
}

bool RecordingEngine::outputToPrinter(int job, int copies) {
    if (record(QStringLiteral("outputToPrinter"), {job, copies}, job))
        return false;
    JobState* j = live(job);
    if (!j)
        return false;
    if (const auto refused = rules::printerOutput(j->subreport, copies))
        return failJob(job, *refused);
    // startPrintJob() asks only whether this is empty; a later output call replaces the choice.
    // The number of copies is kept in the noted arguments alone.
    j->output = QStringLiteral("printer");
    return true;
}

bool RecordingEngine::outputToWindow(int job, const QString& caption, int left, int top, int width,
                                     int height, int style, QWidget* parent) {
    // The parent is noted only as whether there was one, so the list of calls holds no pointer to
    // a widget that may be gone.
    if (record(QStringLiteral("outputToWindow"),
               {job, caption, left, top, width, height, style, parent != nullptr}, job))
        return false;
    JobState* j = live(job);
    if (!j)
        return false;
    if (const auto refused = rules::windowOutput(j->subreport, style, width, height))
        return failJob(job, *refused);
    j->output = QStringLiteral("window");
    return true;
}

bool RecordingEngine::getWindowOptions(int job, WindowOptions& options) {
    if (record(QStringLiteral("getWindowOptions"), {job}, job))
        return false;
    JobState* j = live(job);
    if (!j)
        return false;
    options = j->options;
    return true;
}

bool RecordingEngine::setWindowOptions(int job, const WindowOptions& o) {
    // The options follow the job in the order WindowOptions declares them, so argument 3 is
    // navigation and argument 6 is exportButton. Code that reads the arguments by position depends
    // on this order.
    if (record(QStringLiteral("setWindowOptions"),
               {job, o.groupTree, o.drillDown, o.navigation, o.cancelButton, o.printButton, o.exportButton,
                o.zoom, o.closeButton, o.progress, o.searchButton, o.printSetupButton, o.refreshButton},
               job))
        return false;
    JobState* j = live(job);
    if (!j)
        return false;
    if (const auto refused = rules::windowOptions(o))
        return failJob(job, *refused);
    // The whole set is replaced, so a caller that wants to change one option reads the present
    // ones first.
    j->options = o;
    return true;
}

bool RecordingEngine::startPrintJob(int job, bool wait) {
    if (record(QStringLiteral("startPrintJob"), {job, wait}, job))
        return false;
    JobState* j = live(job);
    if (!j)
        return false;
    if (const auto refused = rules::start(j->subreport, !j->output.isEmpty()))
        return failJob(job, *refused);
    j->started = true;
    return true;
}

int RecordingEngine::errorCode(int job) {
    // Noted directly, not through record(): a failure planned for this call would never fire, and
    // asking for a code cannot overwrite it.
    m_calls.append(Call{QStringLiteral("errorCode"), {job}});
    if (job == 0)
        return m_lastError;
    auto it = m_jobs.find(job);
    return it == m_jobs.end() ? m_lastError : it->second.error;
}

// Not recorded: it only reads what the last failure said.
QString RecordingEngine::errorText(int job) {
    if (job == 0)
        return m_lastErrorText;
    auto it = m_jobs.find(job);
    return it == m_jobs.end() ? m_lastErrorText : it->second.errorText;
}

bool RecordingEngine::setSelectionFormula(int job, const QString& formula) {
    if (record(QStringLiteral("setSelectionFormula"), {job, formula}, job))
        return false;
    JobState* j = live(job);
    if (!j)
        return false;
    // Stored without a check, as in setFormula(); a bad text is found only by the matching check
    // call.
    j->report->selection = formula;
    return true;
}

bool RecordingEngine::checkSelectionFormula(int job) {
    if (record(QStringLiteral("checkSelectionFormula"), {job}, job))
        return false;
    JobState* j = live(job);
    if (!j)
        return false;
    // With no selectionValid function set, any selection passes.
    if (selectionValid && !selectionValid(j->report->selection))
        return failJob(job, errc::FormulaSyntax);
    return true;
}

namespace {
// The first match wins when names differ only in case. The pointer leads into the report's own
// list, so setFormula() can write through it; it holds only until that list changes.
std::pair<QString, QString>* formulaIn(RecordingEngine::FakeReport& r, const QString& name) {
    for (auto& f : r.formulas)
        if (f.first.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}
} // namespace

bool RecordingEngine::getFormula(int job, const QString& name, int& textHandle, int& textLength) {
    if (record(QStringLiteral("getFormula"), {job, name}, job))
        return false;
    JobState* j = live(job);
    if (!j)
        return false;
    auto* f = formulaIn(*j->report, name);
    if (!f)
        return failJob(job, rules::noFormula(name));
    // Text and subreport handles share one counter, so no number is given out as both. The stored
    // text is a copy: a later setFormula() does not alter it, and it can be read after the job is
    // closed.
    textHandle = m_nextHandle++;
    m_texts.insert(textHandle, f->second);
    textLength = int(f->second.size());
    return true;
}

bool RecordingEngine::getHandleString(int textHandle, QString& text, int maxLength) {
    if (record(QStringLiteral("getHandleString"), {textHandle, maxLength}, 0))
        return false;
    auto it = m_texts.find(textHandle);
    // Worked out first so that the size is not read through an end iterator. As in live(), the
    // rule has to refuse an unknown handle before the text is taken.
    const bool known = it != m_texts.end();
    if (const auto refused = rules::handleString(known, textHandle, known ? it->size() : 0, maxLength))
        return failJob(0, *refused);
    text = *it;
    // Removed only after a successful read, so a refused one leaves the handle usable.
    m_texts.erase(it);
    return true;
}

bool RecordingEngine::setFormula(int job, const QString& name, const QString& text) {
    if (record(QStringLiteral("setFormula"), {job, name, text}, job))
        return false;
    JobState* j = live(job);
    if (!j)
        return false;
    auto* f = formulaIn(*j->report, name);
    if (!f)
        return failJob(job, rules::noFormula(name));
    f->second = text;
    return true;
}

bool RecordingEngine::checkFormula(int job, const QString& name) {
    if (record(QStringLiteral("checkFormula"), {job, name}, job))
        return false;
    JobState* j = live(job);
    if (!j)
        return false;
    auto* f = formulaIn(*j->report, name);
    if (!f)
        return failJob(job, rules::noFormula(name));
    if (formulaValid && !formulaValid(f->first, f->second))
        return failJob(job, errc::FormulaSyntax);
    return true;
}

int RecordingEngine::parameterFieldCount(int job) {
    if (record(QStringLiteral("parameterFieldCount"), {job}, job))
        return -1;
    JobState* j = live(job);
    return j ? int(j->report->parameters.size()) : -1;
}

bool RecordingEngine::getNthParameterField(int job, int index, ParameterInfo& info) {
    if (record(QStringLiteral("getNthParameterField"), {job, index}, job))
        return false;
    JobState* j = live(job);
    if (!j)
        return false;
    if (const auto refused = rules::parameterIndex(index, j->report->parameters.size()))
        return failJob(job, *refused);
    info = j->report->parameters[index];
    return true;
}

bool RecordingEngine::setNthParameterField(int job, int index, const ParameterInfo& info) {
    if (record(QStringLiteral("setNthParameterField"),
               {job, index, info.name, info.valueType, info.defaultValueSet, info.currentValueSet,
                info.prompt, info.currentValue},
               job))
        return false;
    JobState* j = live(job);
    if (!j)
        return false;
    if (const auto refused = rules::parameterIndex(index, j->report->parameters.size()))
        return failJob(job, *refused);
    ParameterInfo& p = j->report->parameters[index];
    // The new values are judged against the stored parameter, and takeParameter() decides what is
    // kept of each, so a refusal leaves the parameter as it was.
    if (const auto refused = rules::parameter(index, p, info))
        return failJob(job, *refused);
    p = rules::takeParameter(p, info);
    return true;
}

int RecordingEngine::tableCount(int job) {
    if (record(QStringLiteral("tableCount"), {job}, job))
        return -1;
    JobState* j = live(job);
    return j ? int(j->report->tableLocations.size()) : -1;
}

bool RecordingEngine::getNthTableLocation(int job, int table, TableLocation& location) {
    if (record(QStringLiteral("getNthTableLocation"), {job, table}, job))
        return false;
    JobState* j = live(job);
    if (!j)
        return false;
    if (const auto refused = rules::tableIndex(table, j->report->tableLocations.size()))
        return failJob(job, *refused);
    location.location = j->report->tableLocations[table];
    return true;
}

bool RecordingEngine::setNthTableLocation(int job, int table, const TableLocation& location) {
    if (record(QStringLiteral("setNthTableLocation"), {job, table, location.location}, job))
        return false;
    JobState* j = live(job);
    if (!j)
        return false;
    if (const auto refused = rules::tableIndex(table, j->report->tableLocations.size()))
        return failJob(job, *refused);
    if (const auto refused = rules::tableLocation(location.location))
        return failJob(job, *refused);
    j->report->tableLocations[table] = location.location;
    return true;
}

bool RecordingEngine::setNthTableLogOnInfo(int job, int table, const LogOnInfo& logOn, bool propagate) {
    // The password is recorded only as whether one was given.
    if (record(QStringLiteral("setNthTableLogOnInfo"),
               {job, table, logOn.serverName, logOn.databaseName, logOn.userId, !logOn.password.isEmpty(),
                propagate},
               job))
        return failJob(0, m_jobs.count(job) ? m_jobs[job].error : m_lastError,
                       m_jobs.count(job) ? m_jobs[job].errorText : m_lastErrorText);
    JobState* j = live(job);
    if (!j)
        return false;
    FakeReport& r = *j->report;
    // The table number has to be valid even with propagate, although every table is then written.
    if (const auto refused = rules::tableIndex(table, r.tableLocations.size()))
        return failJob(job, *refused);
    // Makes room for one log-on per table and keeps those already there. With three tables and
    // table 1, only entry 1 is set; with propagate, entries 0, 1 and 2 are.
    r.logOns.resize(r.tableLocations.size());
    for (int t = 0; t < r.tableLocations.size(); ++t)
        if (t == table || propagate)
            r.logOns[t] = logOn;
    return true;
}

int RecordingEngine::groupCount(int job) {
    if (record(QStringLiteral("groupCount"), {job}, job))
        return -1;
    JobState* j = live(job);
    return j ? j->report->groups : -1;
}

bool RecordingEngine::sectionHeight(int job, int code, int& height) {
    if (record(QStringLiteral("sectionHeight"), {job, code}, job))
        return false;
    JobState* j = live(job);
    if (!j)
        return false;
    auto it = j->report->sections.constFind(code);
    if (it == j->report->sections.constEnd())
        return failJob(job, rules::noSection(code));
    height = it->height;
    return true;
}

int RecordingEngine::subreportCountInSection(int job, int code) {
    if (record(QStringLiteral("subreportCountInSection"), {job, code}, job))
        return -1;
    JobState* j = live(job);
    if (!j)
        return -1;
    auto it = j->report->sections.constFind(code);
    // -1 means the section is missing; a section without subreports gives 0.
    if (it == j->report->sections.constEnd())
        return failJob(job, rules::noSection(code)), -1;
    return int(it->subreports.size());
}

int RecordingEngine::nthSubreportInSection(int job, int code, int index) {
    if (record(QStringLiteral("nthSubreportInSection"), {job, code, index}, job))
        return 0;
    JobState* j = live(job);
    if (!j)
        return 0;
    auto it = j->report->sections.constFind(code);
    if (it == j->report->sections.constEnd())
        return failJob(job, rules::noSection(code)), 0;
    if (index < 0 || index >= it->subreports.size())
        return failJob(job, rules::noSubreportInSection(code, index)), 0;
    // Each call gives a new handle, even for the same subreport, and ties it to the asking job.
    // getSubreportInfo() refuses it for any other job.
    const int h = m_nextHandle++;
    m_subreportHandles.insert(h, {job, it->subreports[index]});
    return h;
}

bool RecordingEngine::getSubreportInfo(int job, int handle, SubreportInfo& info) {
    if (record(QStringLiteral("getSubreportInfo"), {job, handle}, job))
        return false;
    if (!live(job))
        return false;
    auto it = m_subreportHandles.constFind(handle);
    if (it == m_subreportHandles.constEnd() || it->first != job)
        return failJob(job, rules::noSubreportHandle(handle));
    info.name = it->second;
    return true;
}

int RecordingEngine::openSubreport(int job, const QString& name) {
    if (record(QStringLiteral("openSubreport"), {job, name}, job))
        return 0;
    JobState* j = live(job);
    if (!j)
        return 0;
    // The name has to match exactly, case included, unlike formula names.
    auto it = j->report->subreports.constFind(name);
    if (it == j->report->subreports.constEnd())
        return failJob(job, rules::noSubreport(name)), 0;
    JobState s;
    // Sharing also keeps the subreport alive for this job, whatever happens to the parent, and
    // opening it again shows the changes made here.
    s.report = *it; // shared with the parent job
    s.subreport = true;
    const int h = m_nextJob++;
    m_jobs.emplace(h, std::move(s));
    return h;
}

} // namespace platform::printengine
