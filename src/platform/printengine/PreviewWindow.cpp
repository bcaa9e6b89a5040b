#include "PreviewWindow.h"

#include "platform/system/DialogService.h"

#include <QAction>
#include <QGraphicsView>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace platform::printengine {

namespace {

// The keys of the preview's commands, by the name of the command (and of the Find text box), as
// print previews commonly have them. The first is the one the command's tool tip names.
QList<QKeySequence> commandKeys(const QString& name) {
    static const QHash<QString, QList<QKeySequence>> keys{
        {QStringLiteral("actionFirstPage"), {Qt::Key_Home, Qt::CTRL | Qt::Key_Home}},
        {QStringLiteral("actionPreviousPage"), {Qt::Key_PageUp}},
        {QStringLiteral("actionNextPage"), {Qt::Key_PageDown}},
        {QStringLiteral("actionLastPage"), {Qt::Key_End, Qt::CTRL | Qt::Key_End}},
        {QStringLiteral("actionZoomIn"), {Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_Equal}},
        {QStringLiteral("actionZoomOut"), {Qt::CTRL | Qt::Key_Minus}},
        {QStringLiteral("actionFitWidth"), {Qt::CTRL | Qt::Key_2}},
        {QStringLiteral("actionWholePage"), {Qt::CTRL | Qt::Key_0}},
        {QStringLiteral("actionPrint"), {Qt::CTRL | Qt::Key_P}},
        {QStringLiteral("actionPageSetup"), {Qt::CTRL | Qt::SHIFT | Qt::Key_P}},
        {QStringLiteral("actionExport"), {Qt::CTRL | Qt::Key_E, Qt::CTRL | Qt::Key_S, Qt::ALT | Qt::Key_E}},
        {QStringLiteral("actionRefresh"), {Qt::Key_F5}},
        {QStringLiteral("textSearch"), {Qt::CTRL | Qt::Key_F}},
        {QStringLiteral("actionFind"), {Qt::Key_F3}},
        {QStringLiteral("actionCancel"), {Qt::Key_Escape}},
        {QStringLiteral("actionClose"), {Qt::Key_Escape}},
    };
    return keys.value(name);
}

// "Export to PDF... (Ctrl+E)": a command's text with its first key, as this system writes keys.
QString withKeys(const QString& text, const QList<QKeySequence>& keys) {
    if (keys.isEmpty())
        return text;
    return QStringLiteral("%1 (%2)").arg(text, keys.first().toString(QKeySequence::NativeText));
}

} // namespace

PreviewWindow::PreviewWindow(std::shared_ptr<PageModel> pages, const WindowOptions& options,
                             Refresh refresher, QWidget* parent)
    : QWidget(parent, Qt::Window), m_pages(std::move(pages)), m_refresh(std::move(refresher)),
      m_printer(new QPrinter(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("reportPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_printer->setFullPage(true);
    m_printer->setPageLayout(QPageLayout(QPageSize(m_pages->pageSize, QPageSize::Point),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    m_view = new QPrintPreviewWidget(m_printer, this);
    m_view->setObjectName(QStringLiteral("previewPages"));
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, &PreviewWindow::paintRequested);
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, &PreviewWindow::updateStatus);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewToolBar"));
    const auto add = [&](bool shown, const QString& name, const QString& text, auto slot) {
        if (!shown)
            return static_cast<QAction*>(nullptr);
        QAction* a = bar->addAction(text);
        a->setObjectName(name);
        const QList<QKeySequence> keys = commandKeys(name);
        // Escape is the window's own (below), for Cancel and Close alike; their tips name it.
        if (!keys.contains(QKeySequence(Qt::Key_Escape)))
            a->setShortcuts(keys);
        a->setToolTip(withKeys(text, keys));
        // Tab comes to the buttons too, and Space presses the one it is on.
        bar->widgetForAction(a)->setFocusPolicy(Qt::TabFocus);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    if (options.navigation) {
        add(true, QStringLiteral("actionFirstPage"), tr("First"), [this] { goToPage(1); });
        add(true, QStringLiteral("actionPreviousPage"), tr("Previous"),
            [this] { goToPage(currentPage() - 1); });
        add(true, QStringLiteral("actionNextPage"), tr("Next"), [this] { goToPage(currentPage() + 1); });
        add(true, QStringLiteral("actionLastPage"), tr("Last"), [this] { goToPage(pageCount()); });
    }
    if (options.progress) {
        m_status = new QLabel(this);
        m_status->setObjectName(QStringLiteral("labelPage"));
        bar->addWidget(m_status);
    }
    if (options.zoom) {
        add(true, QStringLiteral("actionZoomIn"), tr("Zoom In"), [this] { zoomIn(); });
        add(true, QStringLiteral("actionZoomOut"), tr("Zoom Out"), [this] { zoomOut(); });
        add(true, QStringLiteral("actionFitWidth"), tr("Fit Width"), [this] { m_view->fitToWidth(); });
        add(true, QStringLiteral("actionWholePage"), tr("Whole Page"), [this] { m_view->fitInView(); });
    }
    add(options.printButton, QStringLiteral("actionPrint"), tr("Print..."), [this] { printWithDialog(); });
    add(options.printSetupButton, QStringLiteral("actionPageSetup"), tr("Page Setup..."),
        [this] { pageSetup(); });
    m_exports = add(options.exportButton, QStringLiteral("actionExport"), tr("Export to PDF..."),
                    [this] { exportWithDialog(); }) != nullptr;
    add(options.refreshButton, QStringLiteral("actionRefresh"), tr("Refresh"), [this] {
        QString error;
        if (!refresh(error))
            MsgBox(error, mb::Exclamation);
    });
    if (options.searchButton) {
        m_search = new QLineEdit(this);
        m_search->setObjectName(QStringLiteral("textSearch"));
        m_search->setPlaceholderText(tr("Find text"));
        m_search->setToolTip(withKeys(tr("Find text"), commandKeys(m_search->objectName())));
        m_search->setMaximumWidth(200);
        m_search->installEventFilter(this);
        bar->addWidget(m_search);
        // Ctrl+F puts the keys in the box, its text chosen so that what is typed replaces it.
        auto* toSearch = new QAction(this);
        toSearch->setObjectName(QStringLiteral("actionFindText"));
        toSearch->setShortcuts(commandKeys(m_search->objectName()));
        connect(toSearch, &QAction::triggered, this, &PreviewWindow::focusSearch);
        addAction(toSearch);
        add(true, QStringLiteral("actionFind"), tr("Find"), [this] { findCommand(); });
        connect(m_search, &QLineEdit::returnPressed, this, &PreviewWindow::findCommand);
    }
    if (options.cancelButton)
        add(true, QStringLiteral("actionCancel"), tr("Cancel"), [this] { close(); });
    add(options.closeButton, QStringLiteral("actionClose"), tr("Close"), [this] { close(); });
    // Escape closes a window that has a Cancel or a Close, as the command does.
    if (options.cancelButton || options.closeButton) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(escape, &QShortcut::activated, this, &QWidget::close);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_view, 1);

    // Tab goes round the page and the tool bar from left to right; the keys start on the page,
    // where Home, End and the page keys turn the pages.
    QWidget* page = m_view->findChild<QGraphicsView*>();
    if (!page)
        page = m_view;
    QWidget* last = page;
    for (QAction* a : bar->actions()) {
        QWidget* w = bar->widgetForAction(a);
        if (w && (w->focusPolicy() & Qt::TabFocus)) {
            setTabOrder(last, w);
            last = w;
        }
    }
    page->setFocus();

    m_view->updatePreview();
    updateStatus();
}

PreviewWindow::~PreviewWindow() {
    delete m_printer;
}

void PreviewWindow::paintRequested(QPrinter* printer) {
    QPainter painter(printer);
    const double scale = printer->resolution() / 72.0;
    for (int p = 0; p < m_pages->pages.size(); ++p) {
        if (p > 0)
            printer->newPage();
        paintPage(painter, *m_pages, p, scale);
    }
}

int PreviewWindow::currentPage() const {
    return m_view->currentPage();
}
int PreviewWindow::pageCount() const {
    return m_view->pageCount();
}

void PreviewWindow::goToPage(int page) {
    m_view->setCurrentPage(qBound(1, page, qMax(1, pageCount())));
    updateStatus();
}

double PreviewWindow::zoomFactor() const {
    return m_view->zoomFactor();
}
void PreviewWindow::zoomIn() {
    m_view->zoomIn(1.25);
}
void PreviewWindow::zoomOut() {
    m_view->zoomOut(1.25);
}

bool PreviewWindow::find(const QString& text) {
    const int n = int(m_pages->pages.size());
    for (int step = 1; step <= n; ++step) {
        const int page = (currentPage() - 1 + step) % n;
        if (m_pages->pageText(page).contains(text, Qt::CaseInsensitive)) {
            goToPage(page + 1);
            return true;
        }
    }
    return false;
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
    // The Find text box asks for keys of the window's commands that it has no use for: Ctrl+Home and
    // Ctrl+End, which it then leaves unused, and where the system's keys are the X11 ones, Ctrl+E,
    // a second End. There the commands have them, as anywhere else in the window; Home and End stay
    // the box's, for its caret.
    if (watched == m_search && event->type() == QEvent::ShortcutOverride) {
        const QKeySequence key(static_cast<QKeyEvent*>(event)->keyCombination());
        if (key != QKeySequence(Qt::Key_Home) && key != QKeySequence(Qt::Key_End) && isCommandKey(key))
            return true; // not taken by the box: the window's shortcut runs
    }
    return QWidget::eventFilter(watched, event);
}

bool PreviewWindow::isCommandKey(const QKeySequence& key) const {
    const QList<QAction*> commands = findChildren<QAction*>();
    return std::any_of(commands.begin(), commands.end(),
                       [&key](const QAction* a) { return a->shortcuts().contains(key); });
}

void PreviewWindow::focusSearch() {
    m_search->setFocus(Qt::ShortcutFocusReason);
    m_search->selectAll();
}

void PreviewWindow::findCommand() {
    // With nothing to find, the keys go to the box to type it in.
    if (m_search->text().isEmpty()) {
        focusSearch();
        return;
    }
    if (!find(m_search->text()))
        MsgBox(tr("The text was not found."), mb::Information);
}

bool PreviewWindow::exportToPdf(const QString& path, QString& error) {
    return writePdf(*m_pages, path, 1, windowTitle(), error);
}

bool PreviewWindow::refresh(QString& error) {
    if (!m_refresh) {
        error = tr("This preview cannot be refreshed.");
        return false;
    }
    PageModel fresh;
    if (!m_refresh(fresh, error))
        return false;
    *m_pages = std::move(fresh);
    m_view->updatePreview();
    updateStatus();
    return true;
}

void PreviewWindow::updateStatus() {
    if (m_status)
        m_status->setText(tr("Page %1 of %2").arg(currentPage()).arg(pageCount()));
}

QPrintDialog* printersDialog(QPrinter* printer, QWidget* parent) {
    auto* dialog = new QPrintDialog(printer, parent);
    dialog->setOption(QAbstractPrintDialog::PrintToFile, false);
    return dialog;
}

void PreviewWindow::printWithDialog() {
    // Print prints; a file is Export to PDF's, with the program's file dialog and its rules. Without
    // a printer Print says so, as the print chooser's Print does, instead of a dialog with none.
    const QString printer = printerSetUp();
    if (printer.isEmpty()) {
        const QString exportHint = QStringLiteral(
            "\n\nTo keep the report, or to print it elsewhere, \"Export to PDF...\" saves it as a PDF file.");
        MsgBox(m_exports ? NoPrinterSetUp + exportHint : NoPrinterSetUp, mb::Information);
        return;
    }
    if (m_printer->outputFormat() != QPrinter::NativeFormat || m_printer->printerName().isEmpty())
        m_printer->setPrinterName(printer);
    // The printer chosen in Page Setup stays chosen; the paper follows the report.
    // On the heap and watched: the preview may go while the dialog is up, and take it along.
    const QPointer<PreviewWindow> self(this);
    const QPointer<QPrintDialog> dialog = printersDialog(m_printer, this);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    delete dialog.data();
    if (!self || !accepted)
        return;
    QString error;
    if (!printPages(*m_pages, *m_printer, error))
        MsgBox(error, mb::Exclamation);
}

void PreviewWindow::pageSetup() {
    const QPointer<QPageSetupDialog> dialog = new QPageSetupDialog(m_printer, this);
    dialog->exec();
    delete dialog.data();
}

void PreviewWindow::exportWithDialog() {
    // The name proposed says what the pages are: the window's title, less what a file name cannot
    // hold.
    QString proposed = windowTitle().simplified();
    proposed.replace(u'/', u'-');
    proposed.remove(QChar(0));
    if (proposed.isEmpty() || proposed == u"." || proposed == u"..")
        proposed = tr("Report");
    FileRequest request;
    request.purpose = QStringLiteral("export");
    request.caption = tr("Export to PDF");
    request.start = proposed + QStringLiteral(".pdf");
    request.filter = tr("PDF files (*.pdf)");
    for (;;) {
        const QString path = dialogs().saveFileName(request);
        if (path.isEmpty())
            return;
        QString error;
        if (exportToPdf(path, error))
            return;
        // A place that turns out full or closed only at the writing: said, and the dialog again on
        // the same name.
        MsgBox(error, mb::Exclamation);
        request.start = path;
        request.afterRefusal = true;
    }
}

} // namespace platform::printengine
