#pragma once

#include <QCalendarWidget>

namespace platform {

// Qt's month calendar, which gives up a date being typed into it before it goes. Typing digits on
// Qt's calendar shows the date being typed in a small frame, taken after a pause or at Enter and
// given up at Escape; what Qt keeps for it is freed only then, not when the calendar goes, so a
// calendar closed while the frame shows would lose it for the rest of the process. Tab and Shift+Tab
// leave the calendar also while the frame shows (Qt's frame takes every key until its pause), and
// give the date being typed up on their way.
class Calendar : public QCalendarWidget {
    Q_OBJECT
public:
    explicit Calendar(QWidget* parent = nullptr);
    ~Calendar() override;

    // Gives up the date being typed, as Escape does; nothing when none is.
    void closeTypedDate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace platform
