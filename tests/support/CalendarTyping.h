#pragma once

// Typing a date on Qt's calendar as a person does, and the date being typed as the calendar shows
// it, so that a test can tell that the typing is under way when it closes the calendar.

#include <QCalendarWidget>
#include <QFrame>
#include <QLabel>
#include <QtTest>

namespace testsupport {

// The day grid of a calendar, which takes the keys.
inline QWidget* dayGrid(QCalendarWidget* calendar) {
    return calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_calendarview"));
}

// The date being typed on a calendar, as the small frame Qt's calendar shows it in; empty when none
// shows.
inline QString typedDate(QCalendarWidget* calendar) {
    for (QFrame* frame : calendar->findChildren<QFrame*>(Qt::FindDirectChildrenOnly))
        if (frame->metaObject() == &QFrame::staticMetaObject && frame->isVisible())
            if (auto* label = frame->findChild<QLabel*>())
                return label->text();
    return {};
}

// Types digits on a calendar's day grid; no pause takes them while the test goes on, only what it
// does next ends the typing.
inline void typeOnCalendar(QCalendarWidget* calendar, const QString& digits) {
    calendar->setDateEditAcceptDelay(60 * 60 * 1000);
    QWidget* days = dayGrid(calendar);
    QVERIFY(days);
    QTest::keyClicks(days, digits);
    QVERIFY2(typedDate(calendar).contains(digits), qPrintable(typedDate(calendar)));
}

} // namespace testsupport
