#pragma once

#include "platform/ui/Calendar.h"

#include <QDate>
#include <QSet>

#include <functional>

class QMimeData;
class QTableView;

// The to-do list's month calendar: the platform's calendar with a run of days that a Shift+click (or
// Shift+arrow) extends, days drawn bold, a tooltip per day, and to-dos dropped onto a day.
//
// It always shows six weeks (42 day cells); when a month begins on the first day of the week a
// whole week of the month before comes first.
class ToDoCalendar : public platform::Calendar {
    Q_OBJECT
public:
    static constexpr int CellCount = 42;

    explicit ToDoCalendar(QWidget* parent = nullptr);

    // The selected run of days; start and end are the same day when one day is selected.
    QDate selStart() const { return m_start; }
    QDate selEnd() const { return m_end; }
    // Selects a run (one day when both are the same) and shows the month of its end.
    void setSelectedRun(const QDate& start, const QDate& end);

    // The day of a cell (0 to 41) of the shown six weeks.
    QDate cellDate(int cell) const;
    // The day under a point of the calendar, or an invalid date outside the day cells. With
    // `shownMonthOnly` the leading and trailing days of the neighbouring months give none.
    QDate dateAt(const QPoint& pos, bool shownMonthOnly = true) const;
    // Where a day's cell is on the calendar (its centre), for tests and hit checks.
    QPoint cellCenter(const QDate& date) const;

    // The bold days; every other day is drawn plain.
    void setBoldDays(const QSet<QDate>& days);
    bool isBold(const QDate& date) const { return m_bold.contains(date); }

    // The text of the tooltip over a day of the shown month ("" for none).
    std::function<QString(const QDate&)> toolTipFor;
    // Whether a drag's data is a to-do of this program: gives its ID, else 0.
    std::function<int(const QMimeData*)> toDoOf;

    QTableView* dayView() const { return m_view; }

signals:
    // The run or the shown month changed.
    void runChanged();
    // A day was clicked (after the run has been updated).
    void dayClicked(const QDate& date);
    // A to-do was dropped on a day of the shown month.
    void toDoDropped(int toDoID, const QDate& day);

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onSelectionChanged();
    QDate cellDateAtViewport(const QPoint& viewportPos, bool shownMonthOnly) const;

    QTableView* m_view = nullptr;
    QDate m_start;
    QDate m_end;
    QDate m_anchor;
    QSet<QDate> m_bold;
    bool m_settingRun = false;
};
