/*
 * Runs report files as numbered jobs for callers that work with handles, return values and error
 * codes. Opening a report makes a job; calls on that job change its formulas, parameters, tables
 * and output choice, and starting it runs a copy of the report into pages that go to a PDF file, a
 * printer or a preview window. The engine must be opened first, and output must be chosen before
 * the start. Each job call is traced, looks up its job, asks the shared rules for a refusal and
 * only then changes anything. Failures are kept for the engine and, where there is one, the job.
 */
#include "ReportEngine.h"

#include "PreviewWindow.h"
#include "ReportRun.h"
#include "platform/system/FileOperations.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QStyle>
#include <QTextStream>

namespace platform::printengine {

// What one handle stands for. The report may be shared with other jobs, since a subreport job
// works on the same object as its parent. Output stays None until a target is chosen, which
// startPrintJob checks. The parent widget is held by a QPointer, which turns null if the widget is
// destroyed before the job starts.
struct ReportEngine::Job {
    std::shared_ptr<JobReport> report;
    bool isSubreport = false;
    QString path;
    int error = 0;
    QString errorText;
    enum class Output { None, Printer, Window } output = Output::None;
    int copies = 1;
    QString caption;
    QRect geometry;
    QPointer<QWidget> parent;
    WindowOptions options;
    std::unique_ptr<PageModel> lastPages;
};

namespace {
// Doubles quotes and writes line breaks as \r and \n, so that a formula of several lines still
// takes a single line in the trace.
QString quoted(const QString& s) {
    QString t = s;
    t.replace(u'"', QLatin1String("\"\""));
    t.replace(u'\r', QLatin1String("\\r"));
    t.replace(u'\n', QLatin1String("\\n"));
    return u'"' + t + u'"';
}
QString num(qint64 n) {
    return QString::number(n);
}
// Shows in the trace whether a value was given, but neither the value nor its length.
QString secret(const QString& s) {
    return s.isEmpty() ? QStringLiteral("\"\"") : QStringLiteral("***");
}
// Where a new preview goes: at the place asked, or, while a preview opened before stands there,
// one title bar lower and to the right of it, so that each preview open shows its title and none
// hides another whole. On the screen (`room`) it is made smaller rather than pushed off it; where
// too little would be left, it starts again at the place asked.
QRect previewPlace(const QRect& asked, const QList<QRect>& open, int step, const QRect& room) {
    // Starts over after each move, because the new place may coincide with a preview that was
    // already passed. With previews at (100,100) and (130,130) and a step of 30, a window asked
    // for at (100,100) ends at (160,160). The step must not be 0, or the place would never become
    // free.
    QRect place = asked;
    for (bool taken = true; taken;) {
        taken = false;
        for (const QRect& other : open) {
            if (other.topLeft() == place.topLeft()) {
                place.translate(step, step);
                taken = true;
            }
        }
    }
    // No known screen means nothing to fit into.
    if (room.isEmpty())
        return place;
    const QRect fitted = place & room;
    // Applies to moved windows alone. If 900 by 600 was asked for and the screen leaves less than
    // 300 of the width or 200 of the height, the window goes back to the place asked, even on top
    // of another.
    if (place != asked && (fitted.width() < asked.width() / 3 || fitted.height() < asked.height() / 3))
        return asked & room;
    // A place wholly off the screen has no part to keep and is returned as it is, since an empty
    // rectangle would give no usable window.
    return fitted.isEmpty() ? place : fitted;
}

// Each arg() fills the lowest marker still left, so the calls must stay in the order of the
// numbers in the text.
QString options(const WindowOptions& o) {
    return QStringLiteral("{groupTree=%1 drillDown=%2 navigation=%3 cancel=%4 print=%5 export=%6 zoom=%7 "
                          "close=%8 progress=%9 search=%10 printSetup=%11 refresh=%12}")
        .arg(o.groupTree)
        .arg(o.drillDown)
        .arg(o.navigation)
        .arg(o.cancelButton)
        .arg(o.printButton)
        .arg(o.exportButton)
        .arg(o.zoom)
        .arg(o.closeButton)
        .arg(o.progress)
        .arg(o.searchButton)
        .arg(o.printSetupButton)
        .arg(o.refreshButton);
}
} // namespace

// The application object must exist by now, because the folder of the functions is taken from its
// path. An unset variable reads as empty, which leaves tracing off or sends printer output to a
// real printer.
ReportEngine::ReportEngine()
    : m_libraryFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/ReportFunctions/")),
      m_tracePath(qEnvironmentVariable("KV_PRINTENGINE_TRACE")),
      m_pdfFolder(qEnvironmentVariable("KV_PRINTENGINE_PDF_DIR")) {
    // Taken where it stood when the engine was made, also if the program changes folder later.
    if (!m_pdfFolder.isEmpty())
        m_pdfFolder = QFileInfo(m_pdfFolder).absoluteFilePath();
}

ReportEngine::~ReportEngine() {
    m_jobs.clear();
    m_library.reset();
}

// Opens and closes the file for every call, so the lines written so far are on file even if the
// program ends abruptly. A file that cannot be opened is passed over: tracing must not change the
// result of a call.
void ReportEngine::trace(const QString& call, const QStringList& args) {
    if (m_tracePath.isEmpty())
        return;
    QFile file(m_tracePath);
    // The calls name the reports and their values: the owner's eyes only, from the first byte.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return;
    QTextStream out(&file);
    out << call << QLatin1Char('(') << args.join(QStringLiteral(", ")) << QLatin1String(")\n");
}

// The way in for the job calls. A closed engine or an unknown handle is recorded under 0, as there
// is no job to hold the error. The last line relies on rules::job refusing every handle that was
// not found. The pointer is good until the job is closed.
ReportEngine::Job* ReportEngine::job(int handle) {
    auto it = m_jobs.find(handle);
    if (const auto refused = rules::job(m_open, it != m_jobs.end(), handle)) {
        fail(0, *refused);
        return nullptr;
    }
    return it->second.get();
}

// Stores the error for the engine and also for the job if the handle has one. It returns false so
// that a bool method can end with it; methods that return a number write `fail(...), 0` or `, -1`
// instead. Successful calls do not clear the values, so they tell something only after a call has
// failed.
bool ReportEngine::fail(int handle, int code, const QString& message) {
    m_lastError = code;
    m_lastErrorText = message;
    auto it = m_jobs.find(handle);
    if (it != m_jobs.end()) {
        it->second->error = code;
        it->second->errorText = message;
    }
    trace(QStringLiteral("  failed"), {num(code), quoted(message)});
    return false;
}

bool ReportEngine::fail(int handle, const FormulaError& error) {
    return fail(handle, error.code, error.text());
}

bool ReportEngine::fail(int handle, const rules::Refusal& refusal) {
    return fail(handle, refusal.code, refusal.text);
}

// Handle 0 asks for the latest failure of the whole engine, including those that belong to no job,
// such as a report that could not be opened. An unknown handle gives an empty text.
QString ReportEngine::errorText(int handle) {
    if (handle == 0)
        return m_lastErrorText;
    auto it = m_jobs.find(handle);
    return it == m_jobs.end() ? QString() : it->second->errorText;
}

// The pages belong to the job: the pointer ends with the next successful run of the same job, or
// when the job or the engine is closed.
const PageModel* ReportEngine::lastPages(int handle) const {
    auto it = m_jobs.find(handle);
    return it == m_jobs.end() ? nullptr : it->second->lastPages.get();
}

// Entries whose window is gone are null and are left out.
QList<PreviewWindow*> ReportEngine::previewWindows() const {
    QList<PreviewWindow*> out;
    for (const auto& p : m_previews)
        if (p)
            out.append(p.data());
    return out;
}

std::shared_ptr<FunctionLibrary> ReportEngine::library(QString& error) {
    // Loaded the first time a formula names a function that is not built in.
    if (!m_library) {
        auto lib = std::make_shared<FunctionLibrary>(m_messages);
        if (!lib->load(m_libraryFolder, error))
            return nullptr;
        // Kept only after a successful load, so a failed one is tried again the next time a
        // function is needed.
        m_library = lib;
    }
    return m_library;
}

bool ReportEngine::openEngine() {
    trace(QStringLiteral("openEngine"), {});
    m_open = true;
    return true;
}

// Closes the jobs that are still open and voids the text and subreport handles. The counters are
// not set back, so an old number does not come to mean a new job after the engine is opened again.
// Preview windows are left standing.
void ReportEngine::closeEngine() {
    trace(QStringLiteral("closeEngine"), {});
    m_jobs.clear();
    m_texts.clear();
    m_subreportHandles.clear();
    // Previews hold their own reference to the library while they live.
    m_library.reset();
    m_connections.closeAll();
    m_open = false;
}

int ReportEngine::openPrintJob(const QString& reportPath) {
    trace(QStringLiteral("openPrintJob"), {quoted(reportPath)});
    // There is no job to look up yet, so it is passed as found and the question is just whether
    // the engine is open.
    if (const auto refused = rules::job(m_open, true, 0))
        return fail(0, *refused), 0;
    try {
        auto def = loadReportFile(reportPath);
        auto j = std::make_unique<Job>();
        j->report = JobReport::make(def, QFileInfo(reportPath).absolutePath());
        j->path = reportPath;
        // The number is taken after the file was read and the job built, so a failed open uses up
        // none. The caller sees 0 for failure.
        const int handle = m_nextJob++;
        m_jobs.emplace(handle, std::move(j));
        trace(QStringLiteral("  ->"), {num(handle)});
        return handle;
    } catch (const ReportFileError& e) {
        // The mark set by loadReportFile decides between the two codes. The error goes under 0
        // because no job came into being.
        fail(0, e.missing ? errc::ReportMissing : errc::ReportUnreadable, e.message);
        return 0;
    }
}

bool ReportEngine::closePrintJob(int handle) {
    trace(QStringLiteral("closePrintJob"), {num(handle)});
    if (!job(handle))
        return false;
    // Subreport jobs opened from this one have handles of their own and stay open; they share the
    // report, so it lives on with them. A preview is not touched either, as it runs on its own
    // copy.
    m_jobs.erase(handle);
    return true;
}

// Only notes the choice; nothing is printed before startPrintJob. Calling this or outputToWindow
// again replaces the earlier target.
bool ReportEngine::outputToPrinter(int handle, int copies) {
    trace(QStringLiteral("outputToPrinter"), {num(handle), num(copies)});
    Job* j = job(handle);
    if (!j)
        return false;
    if (const auto refused = rules::printerOutput(j->isSubreport, copies))
        return fail(handle, *refused);
    j->output = Job::Output::Printer;
    j->copies = copies;
    return true;
}

// Notes the window's target in the same way. The geometry is the place asked for, which
// startPrintJob may shift or shrink so that it fits beside other previews.
bool ReportEngine::outputToWindow(int handle, const QString& caption, int left, int top, int width,
                                  int height, int style, QWidget* parent) {
    trace(QStringLiteral("outputToWindow"),
          {num(handle), quoted(caption), num(left), num(top), num(width), num(height), num(style),
           parent ? QStringLiteral("parent") : QStringLiteral("none")});
    Job* j = job(handle);
    if (!j)
        return false;
    if (const auto refused = rules::windowOutput(j->isSubreport, style, width, height))
        return fail(handle, *refused);
    j->output = Job::Output::Window;
    j->caption = caption;
    j->geometry = QRect(left, top, width, height);
    j->parent = parent;
    return true;
}

bool ReportEngine::getWindowOptions(int handle, WindowOptions& o) {
    trace(QStringLiteral("getWindowOptions"), {num(handle)});
    Job* j = job(handle);
    if (!j)
        return false;
    o = j->options;
    return true;
}

bool ReportEngine::setWindowOptions(int handle, const WindowOptions& o) {
    trace(QStringLiteral("setWindowOptions"), {num(handle), options(o)});
    Job* j = job(handle);
    if (!j)
        return false;
    if (const auto refused = rules::windowOptions(o))
        return fail(handle, *refused);
    // The options are read when the preview is made, so they must be set before the job starts; a
    // window already open does not follow them.
    j->options = o;
    return true;
}

// Runs the report, keeps its pages and hands them to the chosen output. The run is finished before
// this returns, also when waitUntilDone is false. The library is tied to a shared holder and not
// to the engine, because a preview may load or use it long after this call.
bool ReportEngine::startPrintJob(int handle, bool waitUntilDone) {
    trace(QStringLiteral("startPrintJob"),
          {num(handle), waitUntilDone ? QStringLiteral("wait") : QStringLiteral("nowait")});
    Job* j = job(handle);
    if (!j)
        return false;
    if (const auto refused = rules::start(j->isSubreport, j->output != Job::Output::None))
        return fail(handle, *refused);

    // The run works on a copy, so a preview can run it again after the job is gone.
    const std::shared_ptr<JobReport> snapshot = j->report->clone();
    const QString folder = m_libraryFolder;
    // A pointer to a pointer, so that every copy of the loader below sees the same slot. It starts
    // with the library the engine has, if any; one loaded during this run or a later refresh is
    // then found by the next refresh.
    auto libraryHolder = std::make_shared<std::shared_ptr<FunctionLibrary>>(m_library);
    MessageHandler messages = m_messages;
    // Captures no `this`: the preview keeps this loader and may call it when the engine is closed
    // or gone.
    const auto libraryLoader = [libraryHolder, folder,
                                messages](QString& error) -> std::shared_ptr<FunctionLibrary> {
        if (!*libraryHolder) {
            auto lib = std::make_shared<FunctionLibrary>(messages);
            if (!lib->load(folder, error))
                return nullptr;
            *libraryHolder = lib;
        }
        return *libraryHolder;
    };
    auto pages = std::make_shared<PageModel>();
    try {
        RunEnvironment env;
        env.library = libraryLoader;
        env.connections = &m_connections;
        *pages = runReport(*snapshot, env);
    } catch (const FormulaError& e) {
        // The run can load the library and still fail afterwards on a formula, so it is taken over
        // here too and need not be loaded twice.
        if (*libraryHolder)
            m_library = *libraryHolder;
        return fail(handle, e);
    }
    if (*libraryHolder)
        m_library = *libraryHolder;
    // The job gets its own copy, while `pages` itself is shared by the engine and the preview.
    // This happens before any output, so the pages can be examined even if printing fails.
    j->lastPages = std::make_unique<PageModel>(*pages);
    m_lastRun = pages;

    // Drops the last extension only: "orders.monthly.json" gives "orders.monthly".
    const QString title = QFileInfo(j->path).completeBaseName();
    if (j->output == Job::Output::Printer) {
        QString error;
        // With a PDF folder set, printer output goes to files there and no printer is looked for,
        // so this also works on a machine that has none.
        if (!m_pdfFolder.isEmpty()) {
            QDir dir(m_pdfFolder);
            if (!dir.exists() && !files::makePrivateFolders(m_pdfFolder))
                return fail(handle, errc::OutputFailed,
                            QStringLiteral("The folder %1 for the printed files could not be made: %2.")
                                .arg(QDir::toNativeSeparators(m_pdfFolder),
                                     whyFolderUnusable(m_pdfFolder).isEmpty()
                                         ? QStringLiteral("the system gave no reason")
                                         : whyFolderUnusable(m_pdfFolder)));
            // Takes the first free number from 1 up, padded to four digits: with print-0001.pdf
            // and print-0002.pdf present, the next is print-0003.pdf. Earlier output is thus not
            // overwritten.
            int n = 1;
            QString file;
            do
                file = dir.filePath(QStringLiteral("print-%1.pdf").arg(n++, 4, 10, QLatin1Char('0')));
            while (QFileInfo::exists(file));
            trace(QStringLiteral("  printer output to"), {quoted(file)});
            if (!writePdf(*pages, file, j->copies, title, error))
                return fail(handle, errc::OutputFailed, error);
            return true;
        }
        // Asked only now, after the run, so an error in the report is told before a missing
        // printer.
        const QString printerName = printerSetUp();
        if (printerName.isEmpty())
            return fail(handle, errc::NoPrinter, NoPrinterSetUp);
        QPrinter printer(QPrinterInfo::printerInfo(printerName), QPrinter::HighResolution);
        printer.setDocName(title);
        printer.setCopyCount(j->copies);
        if (!printPages(*pages, printer, error))
            return fail(handle, errc::OutputFailed, error);
        return true;
    }

    // Runs the same snapshot again, so changes made to the job since then do not show in the
    // preview. It sets no connections, because those belong to the engine, which closes them in
    // closeEngine while the window may still be open. An error is handed to the window as text,
    // since there may be no job left to hold it.
    PreviewWindow::Refresh refresh = [snapshot, libraryLoader](PageModel& out, QString& error) {
        try {
            RunEnvironment env;
            env.library = libraryLoader;
            out = runReport(*snapshot, env);
            return true;
        } catch (const FormulaError& e) {
            error = e.text();
            return false;
        }
    };
    // A preview asked for while a modal dialog is open belongs to that dialog: a window of its own
    // would be blocked by the dialog, which would keep the keyboard (Escape would close the
    // dialog behind the preview).
    QWidget* parent = j->parent ? j->parent.data() : QApplication::activeModalWidget();
    auto* window = new PreviewWindow(pages, j->options, refresh, parent);
    window->setWindowTitle(j->caption);
    // With a parent the preview blocks that window alone; without one it blocks nothing.
    window->setWindowModality(parent ? Qt::WindowModal : Qt::NonModal);
    // Only previews on view block a place. The new window joins m_previews at the very end, so it
    // is not compared with itself.
    QList<QRect> open;
    for (const auto& preview : std::as_const(m_previews))
        if (preview && preview->isVisible())
            open << preview->geometry();
    // Without a screen an empty rectangle is passed, and previewPlace then leaves out the fitting.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    window->setGeometry(previewPlace(j->geometry, open,
                                     window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window),
                                     screen ? screen->availableGeometry() : QRect()));
    window->show();
    // The preview takes the keyboard: Escape closes it, not the window behind it.
    window->raise();
    window->activateWindow();
    m_previews.append(window);
    return true;
}

// For a handle that is not found, the engine's latest error is given, which is where job() has put
// its refusal of that handle.
int ReportEngine::errorCode(int handle) {
    trace(QStringLiteral("errorCode"), {num(handle)});
    if (handle == 0)
        return m_lastError;
    auto it = m_jobs.find(handle);
    return it == m_jobs.end() ? m_lastError : it->second->error;
}

bool ReportEngine::setSelectionFormula(int handle, const QString& formula) {
    trace(QStringLiteral("setSelectionFormula"), {num(handle), quoted(formula)});
    Job* j = job(handle);
    if (!j)
        return false;
    // Stored without a check; a mistake shows in checkSelectionFormula or when the job runs. On a
    // subreport job this changes the subreport inside the parent's report.
    j->report->selection = formula;
    return true;
}

bool ReportEngine::checkSelectionFormula(int handle) {
    trace(QStringLiteral("checkSelectionFormula"), {num(handle)});
    Job* j = job(handle);
    if (!j)
        return false;
    try {
        RunEnvironment env;
        env.connections = &m_connections;
        // Capturing `this` is fine here, unlike in startPrintJob, because the environment ends
        // with this call. The library it loads stays with the engine for later checks and runs.
        env.library = [this](QString& error) { return library(error); };
        checkSelection(*j->report, env);
        return true;
    } catch (const FormulaError& e) {
        return fail(handle, e);
    }
}

// Hands out the text in two steps: this call gives a handle and the length, and getHandleString
// then fetches the text. The length counts QChars, with no end mark, so the caller can choose the
// maximum to pass.
bool ReportEngine::getFormula(int handle, const QString& name, int& textHandle, int& textLength) {
    trace(QStringLiteral("getFormula"), {num(handle), quoted(name)});
    Job* j = job(handle);
    if (!j)
        return false;
    const int f = j->report->formulaIndex(name);
    if (f < 0)
        return fail(handle, rules::noFormula(name));
    // Text and subreport handles draw on one counter, so a number is never valid as both. The text
    // is stored as it is now; a later setFormula does not alter what the handle gives.
    textHandle = m_nextHandle++;
    m_texts.insert(textHandle, j->report->formulas[f].text);
    textLength = int(j->report->formulas[f].text.size());
    return true;
}

bool ReportEngine::getHandleString(int textHandle, QString& text, int maxLength) {
    trace(QStringLiteral("getHandleString"), {num(textHandle), num(maxLength)});
    auto it = m_texts.find(textHandle);
    const bool known = it != m_texts.end();
    // An unknown handle is passed with length 0, as there is no entry to read a size from. The
    // error goes under 0 because a text handle does not lead back to its job.
    if (const auto refused = rules::handleString(known, textHandle, known ? it->size() : 0, maxLength))
        return fail(0, *refused);
    text = *it;
    // A handle serves one successful read. After a refusal the text is still there, so the caller
    // can ask again with a larger maximum.
    m_texts.erase(it);
    return true;
}

bool ReportEngine::setFormula(int handle, const QString& name, const QString& text) {
    trace(QStringLiteral("setFormula"), {num(handle), quoted(name), quoted(text)});
    Job* j = job(handle);
    if (!j)
        return false;
    // Replaces the text of a formula the report already has; an unknown name is refused and not
    // added. The new text is not parsed until checkFormula or a run.
    const int f = j->report->formulaIndex(name);
    if (f < 0)
        return fail(handle, rules::noFormula(name));
    j->report->formulas[f].text = text;
    return true;
}

bool ReportEngine::checkFormula(int handle, const QString& name) {
    trace(QStringLiteral("checkFormula"), {num(handle), quoted(name)});
    Job* j = job(handle);
    if (!j)
        return false;
    const int f = j->report->formulaIndex(name);
    if (f < 0)
        return fail(handle, rules::noFormula(name));
    try {
        RunEnvironment env;
        env.connections = &m_connections;
        env.library = [this](QString& error) { return library(error); };
        // The full name is needed because this method hides the free function of the same name.
        platform::printengine::checkFormula(*j->report, f, env);
        return true;
    } catch (const FormulaError& e) {
        return fail(handle, e);
    }
}

int ReportEngine::parameterFieldCount(int handle) {
    trace(QStringLiteral("parameterFieldCount"), {num(handle)});
    Job* j = job(handle);
    // A count of 0 is a valid answer, so failure is -1.
    return j ? int(j->report->parameters.size()) : -1;
}

bool ReportEngine::getNthParameterField(int handle, int index, ParameterInfo& info) {
    trace(QStringLiteral("getNthParameterField"), {num(handle), num(index)});
    Job* j = job(handle);
    if (!j)
        return false;
    if (const auto refused = rules::parameterIndex(index, j->report->parameters.size()))
        return fail(handle, *refused);
    info = j->report->parameters[index];
    return true;
}

bool ReportEngine::setNthParameterField(int handle, int index, const ParameterInfo& info) {
    trace(QStringLiteral("setNthParameterField"),
          {num(handle), num(index), quoted(info.name), num(info.valueType), quoted(info.currentValue)});
    Job* j = job(handle);
    if (!j)
        return false;
    if (const auto refused = rules::parameterIndex(index, j->report->parameters.size()))
        return fail(handle, *refused);
    ParameterInfo& p = j->report->parameters[index];
    // Compares the new values with the present ones before anything is stored, so a refused call
    // leaves the parameter as it was. What is stored is put together from both, not simply the
    // caller's structure.
    if (const auto refused = rules::parameter(index, p, info))
        return fail(handle, *refused);
    p = rules::takeParameter(p, info);
    return true;
}

int ReportEngine::tableCount(int handle) {
    trace(QStringLiteral("tableCount"), {num(handle)});
    Job* j = job(handle);
    return j ? int(j->report->tables.size()) : -1;
}

bool ReportEngine::getNthTableLocation(int handle, int table, TableLocation& location) {
    trace(QStringLiteral("getNthTableLocation"), {num(handle), num(table)});
    Job* j = job(handle);
    if (!j)
        return false;
    if (const auto refused = rules::tableIndex(table, j->report->tables.size()))
        return fail(handle, *refused);
    location.location = j->report->tables[table].location;
    return true;
}

bool ReportEngine::setNthTableLocation(int handle, int table, const TableLocation& location) {
    trace(QStringLiteral("setNthTableLocation"), {num(handle), num(table), quoted(location.location)});
    Job* j = job(handle);
    if (!j)
        return false;
    if (const auto refused = rules::tableIndex(table, j->report->tables.size()))
        return fail(handle, *refused);
    if (const auto refused = rules::tableLocation(location.location))
        return fail(handle, *refused);
    TableState& t = j->report->tables[table];
    // Setting the same location again keeps the log-on. The comparison is exact, so even a change
    // of case counts as another file.
    if (t.location != location.location)
        t.loggedOn = false; // a new file needs a new log-on
    t.location = location.location;
    return true;
}

// Enters the log-on for one table, or for all with `propagate`, and then tries it out on each of
// them. It holds for every table asked for or for none: if the third of three tables fails, the
// first two lose the new log-on too.
bool ReportEngine::setNthTableLogOnInfo(int handle, int table, const LogOnInfo& logOn, bool propagate) {
    trace(QStringLiteral("setNthTableLogOnInfo"),
          {num(handle), num(table), quoted(logOn.serverName), quoted(logOn.databaseName),
           quoted(logOn.userId), secret(logOn.password),
           propagate ? QStringLiteral("propagate") : QStringLiteral("one")});
    Job* j = job(handle);
    if (!j)
        return false;
    JobReport& r = *j->report;
    if (const auto refused = rules::tableIndex(table, r.tables.size()))
        return fail(handle, *refused);
    const QVector<TableState> before = r.tables;
    for (int t = 0; t < r.tables.size(); ++t) {
        if (t == table || propagate) {
            r.tables[t].logOn = logOn;
            r.tables[t].loggedOn = true;
        }
    }
    // Proves the files and the key now: each table's file opens read-only, nothing is created.
    try {
        for (int t = 0; t < r.tables.size(); ++t) {
            if (t != table && !propagate)
                continue;
            // Builds a report with a single table to try the log-on by itself. The definition is
            // copied before it is cut down, because other copies of the report may share it. The
            // links go, as they would name tables that are no longer there. Tables and definition
            // match by index, so both lists take entry t.
            JobReport one = r;
            one.tables = {r.tables[t]};
            auto def = std::make_shared<ReportDefinition>(*r.def);
            def->tables = {r.def->tables[t]};
            def->links.clear();
            one.def = def;
            verifyLogOn(one, &m_connections);
        }
    } catch (FormulaError& e) {
        // Puts back the former state of all tables, including whether they were logged on. The
        // caller gets the log-on code whatever code the error carried, and the text keeps the
        // details.
        r.tables = before;
        e.within(r.def->name);
        return fail(handle, errc::LogOnFailed, e.text());
    }
    return true;
}

int ReportEngine::groupCount(int handle) {
    trace(QStringLiteral("groupCount"), {num(handle)});
    Job* j = job(handle);
    return j ? int(j->report->def->groups.size()) : -1;
}

namespace {
// Takes a section code apart: thousands give the area type, and the rest holds group + 25 *
// section. Code 3027 gives type 3 and rest 27, hence group 2 and section index 1. In an area
// without groups the sections therefore lie 25 apart: 0, 25, 50. The index is not compared with
// the size of the area, so each caller must do that before using it.
const QVector<Section>* sectionsFor(const ReportDefinition& def, int code, int& index) {
    // Also keeps out negative codes, whose remainders would be negative.
    if (code < 1000)
        return nullptr;
    const int type = code / 1000;
    const int rest = code % 1000;
    const int group = rest % 25;
    index = rest / 25;
    return def.area(type, group);
}
} // namespace

bool ReportEngine::sectionHeight(int handle, int code, int& height) {
    trace(QStringLiteral("sectionHeight"), {num(handle), num(code)});
    Job* j = job(handle);
    if (!j)
        return false;
    int index = 0;
    const QVector<Section>* area = sectionsFor(*j->report->def, code, index);
    if (!area || index >= area->size())
        return fail(handle, rules::noSection(code));
    // Rounds to the nearest whole point: 20.4 gives 20 and 20.5 gives 21.
    height = int(area->at(index).height + 0.5);
    return true;
}

int ReportEngine::subreportCountInSection(int handle, int code) {
    trace(QStringLiteral("subreportCountInSection"), {num(handle), num(code)});
    Job* j = job(handle);
    if (!j)
        return -1;
    int index = 0;
    const QVector<Section>* area = sectionsFor(*j->report->def, code, index);
    // The comma runs fail() for its record and then returns -1; its own false would read as a
    // count of 0.
    if (!area || index >= area->size())
        return fail(handle, rules::noSection(code)), -1;
    int n = 0;
    for (const ReportObject& o : area->at(index).objects)
        n += o.kind == ReportObject::Subreport ? 1 : 0;
    return n;
}

int ReportEngine::nthSubreportInSection(int handle, int code, int index) {
    trace(QStringLiteral("nthSubreportInSection"), {num(handle), num(code), num(index)});
    Job* j = job(handle);
    if (!j)
        return 0;
    int sectionIndex = 0;
    const QVector<Section>* area = sectionsFor(*j->report->def, code, sectionIndex);
    if (!area || sectionIndex >= area->size())
        return fail(handle, rules::noSection(code)), 0;
    int n = 0;
    for (const ReportObject& o : area->at(sectionIndex).objects) {
        if (o.kind != ReportObject::Subreport)
            continue;
        // Counts subreports only, from 0. With a text, subreport A, a line and subreport B in the
        // section, index 1 gives B. An index that is negative or too high matches nothing and ends
        // in the refusal below.
        if (n++ == index) {
            const int h = m_nextHandle++;
            // Each call makes a new handle, even for the same subreport. It holds the parent's
            // report, which therefore stays in memory until closeEngine clears the handles.
            m_subreportHandles.insert(h, SubreportRef{j->report, o.subreport});
            return h;
        }
    }
    return fail(handle, rules::noSubreportInSection(code, index)), 0;
}

bool ReportEngine::getSubreportInfo(int handle, int subreportHandle, SubreportInfo& info) {
    trace(QStringLiteral("getSubreportInfo"), {num(handle), num(subreportHandle)});
    Job* j = job(handle);
    if (!j)
        return false;
    auto it = m_subreportHandles.constFind(subreportHandle);
    // A handle is good only with a job on the very report it came from; another job opened from
    // the same file has a report of its own and is refused. Reading does not use the handle up,
    // unlike a text handle.
    if (it == m_subreportHandles.constEnd() || it->parent != j->report)
        return fail(handle, rules::noSubreportHandle(subreportHandle));
    info.name = it->name;
    return true;
}

// Gives the subreport a job of its own, so that the calls for formulas, parameters and tables work
// on it too. Its settings must be made before the parent starts, because the run copies the report
// at that moment. The caller closes it with closePrintJob, as closing the parent does not.
int ReportEngine::openSubreport(int handle, const QString& name) {
    trace(QStringLiteral("openSubreport"), {num(handle), quoted(name)});
    Job* j = job(handle);
    if (!j)
        return 0;
    std::shared_ptr<JobReport> sub = j->report->subreport(name);
    if (!sub)
        return fail(handle, rules::noSubreport(name)), 0;
    auto s = std::make_unique<Job>();
    s->report = sub; // shared: what is set through the subreport job stays in the parent
    s->isSubreport = true;
    s->path = j->path;
    const int h = m_nextJob++;
    m_jobs.emplace(h, std::move(s));
    trace(QStringLiteral("  ->"), {num(h)});
    return h;
}

} // namespace platform::printengine
