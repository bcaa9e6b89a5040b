#pragma once

#include "PageModel.h"
#include "PrintEngine.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QKeySequence;
class QLabel;
class QLineEdit;
class QPrintDialog;
class QPrinter;
class QPrintPreviewWidget;

namespace platform::printengine {

// The pages of a report on screen: navigation, zoom, search, print, export to PDF, refresh and
// close, as the job's window options allow. It keeps its own pages and outlives its print job.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    // `refresh` runs the report again and gives new pages (false with a message on failure).
    using Refresh = std::function<bool(PageModel& pages, QString& error)>;

    PreviewWindow(std::shared_ptr<PageModel> pages, const WindowOptions& options, Refresh refresh,
                  QWidget* parent = nullptr);
    ~PreviewWindow() override;

    const PageModel& pages() const { return *m_pages; }
    int currentPage() const; // 1-based
    int pageCount() const;
    void goToPage(int page);
    double zoomFactor() const;
    void zoomIn();
    void zoomOut();
    // Goes to the next page (after the current one, wrapping) whose text holds `text`, without
    // case; false when none does.
    bool find(const QString& text);
    bool exportToPdf(const QString& path, QString& error);
    bool refresh(QString& error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintRequested(QPrinter* printer);
    void updateStatus();
    void printWithDialog();
    void exportWithDialog();
    void pageSetup();
    // Ctrl+F: the keys to the Find text box, its text chosen.
    void focusSearch();
    // Find, F3 and Enter in the box: the next page that holds the text, or a word that none does.
    void findCommand();
    // `key` runs one of the window's commands.
    bool isCommandKey(const QKeySequence& key) const;

    std::shared_ptr<PageModel> m_pages;
    Refresh m_refresh;
    QPrinter* m_printer;
    QPrintPreviewWidget* m_view;
    QLabel* m_status = nullptr;
    QLineEdit* m_search = nullptr;
    bool m_exports = false; // it offers Export to PDF
};

// The dialog a preview's Print shows for `printer`: the system's printers, never a file (Print to
// File would write past the program's file dialog and its rules; Export to PDF writes files).
QPrintDialog* printersDialog(QPrinter* printer, QWidget* parent);

} // namespace platform::printengine
