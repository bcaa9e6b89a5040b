#include "ToDoCalendar.h"

#include "platform/ui/ToolkitInternals.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolTip>

ToDoCalendar::ToDoCalendar(QWidget* parent) : platform::Calendar(parent) {
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_view = platform::toolkit::calendarDays(this);
    Q_ASSERT(m_view);
    // Drag and tooltip events arrive at the viewport of the inner view, not at the calendar, so
    // the filter and the drop setting belong there.
    m_view->viewport()->installEventFilter(this);
    m_view->viewport()->setAcceptDrops(true);
    m_start = m_end = m_anchor = selectedDate();
    connect(this, &QCalendarWidget::selectionChanged, this, &ToDoCalendar::onSelectionChanged);
    connect(this, &QCalendarWidget::currentPageChanged, this, [this] { emit runChanged(); });
    connect(this, &QCalendarWidget::clicked, this, [this](QDate date) { emit dayClicked(date); });
}

void ToDoCalendar::setSelectedRun(const QDate& start, const QDate& end) {
    // setSelectedDate() emits selectionChanged at once, and onSelectionChanged() would shrink the
    // run to a single day without this flag. The run is set first, so listeners told of a page
    // change on the way already see the new days.
    m_settingRun = true;
    m_start = m_anchor = start;
    // An end before the start gives a single day: start 10 and end 7 select only the 10th.
    m_end = end < start ? start : end;
    setSelectedDate(m_end);
    setCurrentPage(m_end.year(), m_end.month());
    m_settingRun = false;
    m_view->viewport()->update();
    emit runChanged();
}

void ToDoCalendar::onSelectionChanged() {
    if (m_settingRun)
        return;
    const QDate d = selectedDate();
    // The anchor stays put while Shift is held, so the run can turn round it: from the 10th,
    // Shift+click on the 14th gives 10 to 14, and then on the 7th gives 7 to 10.
    if ((QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) && m_anchor.isValid()) {
        m_start = std::min(m_anchor, d);
        m_end = std::max(m_anchor, d);
    } else {
        m_start = m_end = m_anchor = d;
    }
    m_view->viewport()->update();
    emit runChanged();
}

QDate ToDoCalendar::cellDate(int cell) const {
    const QDate first(yearShown(), monthShown(), 1);
    // The number of days shown before the 1st. With weeks starting on Sunday (7), a 1st on
    // Wednesday (3) gives (3 - 7 + 7) % 7 = 3, so the 1st is in cell 3. A 1st on Sunday gives 0,
    // which becomes 7 and puts it in cell 7.
    int offset = (first.dayOfWeek() - int(firstDayOfWeek()) + 7) % 7;
    if (offset == 0)
        offset = 7;
    return first.addDays(cell - offset);
}

QDate ToDoCalendar::cellDateAtViewport(const QPoint& viewportPos, bool shownMonthOnly) const {
    const QModelIndex index = m_view->indexAt(viewportPos);
    if (!index.isValid())
        return {};
    // A visible header takes up row 0 or column 0 of the view's model, so it is subtracted to
    // reach the day cells.
    const int row = index.row() - (horizontalHeaderFormat() != NoHorizontalHeader ? 1 : 0);
    const int column = index.column() - (verticalHeaderFormat() != NoVerticalHeader ? 1 : 0);
    if (row < 0 || column < 0 || row >= CellCount / 7 || column >= 7)
        return {};
    const QDate d = cellDate(row * 7 + column);
    if (shownMonthOnly && (d.month() != monthShown() || d.year() != yearShown()))
        return {};
    return d;
}

QDate ToDoCalendar::dateAt(const QPoint& pos, bool shownMonthOnly) const {
    return cellDateAtViewport(m_view->viewport()->mapFrom(this, pos), shownMonthOnly);
}

QPoint ToDoCalendar::cellCenter(const QDate& date) const {
    // The reverse of cellDate(): the distance from the first cell is the cell number. A date
    // outside the six weeks gives a null point.
    const int cell = int(cellDate(0).daysTo(date));
    if (cell < 0 || cell >= CellCount)
        return {};
    const int row = cell / 7 + (horizontalHeaderFormat() != NoHorizontalHeader ? 1 : 0);
    const int column = cell % 7 + (verticalHeaderFormat() != NoVerticalHeader ? 1 : 0);
    const QRect rect = m_view->visualRect(m_view->model()->index(row, column));
    return m_view->viewport()->mapTo(this, rect.center());
}

void ToDoCalendar::setBoldDays(const QSet<QDate>& days) {
    if (days == m_bold)
        return;
    m_bold = days;
    // A null date clears the formats of all days; without this, days dropped from the set would
    // stay bold.
    setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (const QDate& d : days)
        setDateTextFormat(d, bold);
}

void ToDoCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const {
    // The cell is drawn first and the shade laid over it half-transparent, so that the day number
    // stays readable.
    QCalendarWidget::paintCell(painter, rect, date);
    // The days of a run other than the selected one get a lighter highlight.
    if (m_end > m_start && date >= m_start && date <= m_end && date != selectedDate()) {
        QColor shade = palette().color(QPalette::Highlight);
        shade.setAlpha(80);
        painter->fillRect(rect, shade);
    }
}

bool ToDoCalendar::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_view->viewport())
        return platform::Calendar::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // The enter and move events derive from QDropEvent, so one cast serves all three cases.
        auto* drop = static_cast<QDropEvent*>(event);
        const int id = toDoOf ? toDoOf(drop->mimeData()) : 0;
        const QDate day = cellDateAtViewport(drop->position().toPoint(), true);
        // Entering is allowed for one of our to-dos anywhere, so that the moves over the days are
        // seen; only a day of the shown month takes the drop.
        const bool ok = id > 0 && (event->type() == QEvent::DragEnter || day.isValid());
        if (ok) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            if (event->type() == QEvent::Drop)
                emit toDoDropped(id, day);
        } else {
            drop->ignore();
        }
        // Handled here even when refused, so that the inner view does not apply its own drop
        // rules.
        return true;
    }
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const QDate day = cellDateAtViewport(help->pos(), true);
        const QString text = day.isValid() && toolTipFor ? toolTipFor(day) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, m_view->viewport());
        return true;
    }
    default:
        return platform::Calendar::eventFilter(watched, event);
    }
}
