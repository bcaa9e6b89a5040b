#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class Session;

namespace platform {
class DatePicker;
}

// What the notes, error-log and general-contacts print windows share: a filter frame above
// "&View" (the default button), "&Print" and "&Close" (Escape); a fixed border; window-modal over
// the window that opened it, so the previews it opens stay usable; centred on that window. Each
// window builds its selection and hands its fixed report to PrintReport in the session it is given;
// it stays open afterwards, so several reports can be printed with different filters.
class PrintFilterDialog : public QDialog {
    Q_OBJECT

protected:
    PrintFilterDialog(Session& session, QWidget* parent);

    // Wires "&View", "&Print" and "&Close" (found by name: comView, comPrint, comClose) and fixes
    // the size; call once the controls are set up.
    void setUpCommands();
    // "All Dates" ticked disables both pickers, cleared enables them; they keep their dates.
    static void bindAllDates(QCheckBox* allDates, platform::DatePicker* first, platform::DatePicker* last);
    // Both pickers on today's date (no time of day).
    static void setToday(platform::DatePicker* first, platform::DatePicker* last);

    // Prints (dest 0) or previews (dest 1) the report for the current filter.
    virtual void PrintTo(short dest) = 0;

    Session& m_session;

private:
    void command(const QString& procedure, short dest);
};

// Fills a sorted filter box (sorted without case, as the user reads it) and shows `text`; a text
// the box does not offer shows "<ALL>" instead.
void FillFilterBox(QComboBox* box, const QStringList& entries, const QString& text);
