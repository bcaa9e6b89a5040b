#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <optional>

class QCheckBox;
class QFrame;
class QLineEdit;
class QToolButton;

namespace platform {

// A date as a person types it, month first.
struct TypedDate {
    std::optional<QDate> date; // the date, when the text is one
    QString reason;            // why it is none, in words ("there is no month 13"); may be empty
};

// Reads a typed date: month, day and year with "/", "-" or "." between them ("3/22/1957",
// "03-22-1957"), or their digits alone (eight, "03221957", or six, "032257"). Months and days may
// have one digit or two. A year has four digits, or two read in the fixed window 1930 to 2029: 30
// to 99 are 1930 to 1999 and 00 to 29 are 2000 to 2029, so "12/25/50" is December 25, 1950. A date
// that does not exist ("02/30/2024", "13/45/2024") is no date; nothing is moved to another day,
// month or year.
TypedDate ReadTypedDate(const QString& text);

// The date entry of every window: a box that takes the date as typed (see ReadTypedDate) and shows
// it month first ("MM/dd/yyyy"), a calendar that drops down from its button (or Alt+Down, F4), and
// Up and Down, which step the month, day or year under the caret. Its value is a date and time
// (the time is kept, though not shown).
//
// What is typed is read when the box is left (Tab, a click elsewhere in the window, an access key;
// see LeaveCheck) and on Enter. A text that is no date is refused there with a notice that names
// the field; the focus stays in the box and the value is not touched. The box never passes on an
// older date for text it could not read: value() and dateTime() raise a ValidationError then.
//
// With its check box shown it can also hold no date: the box is then unchecked and empty. Ticking
// it (or typing on it: what is typed goes into the box) brings a date back; emptying the box and
// leaving it unticks it. The tick box is then a stop of its own, before the date: Tab reaches the
// tick box, and from a ticked one the date, chosen whole so that what is typed replaces it (what is
// typed on the ticked box goes there too); Shift+Tab goes back from the date to the tick box, and Tab
// from the date on to the next control. Ticking it (Space or a click) leaves the keys on it. A date
// emptied and left by Tab or Shift+Tab unticks the box and the keys go on from the picker, to the
// control after it or back to its tick box, as from the date.
class DatePicker : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool checkBoxShown READ isCheckBoxShown WRITE setCheckBoxShown)
    Q_PROPERTY(QDateTime dateTime READ dateTime WRITE setDateTime NOTIFY valueChanged USER true)
    Q_PROPERTY(QString displayFormat READ displayFormat WRITE setDisplayFormat)
    Q_PROPERTY(QString fieldName READ fieldName WRITE setFieldName)

public:
    explicit DatePicker(QWidget* parent = nullptr);
    ~DatePicker() override;

    bool isCheckBoxShown() const { return m_checkBoxShown; }
    void setCheckBoxShown(bool shown);

    // The date and time, or a null value when the picker holds no date. Raises ValidationError
    // (its text names the field) while the box holds typed text that is no date.
    QVariant value() const;
    // A null value unchecks the box (and is ignored when no check box is shown, since such a
    // picker always holds a date); a date or date-time checks it and shows the date.
    void setValue(const QVariant& value);
    // Unchecked, or emptied by the person where a check box is shown.
    bool isNull() const;

    // The date and time held; while unchecked, the date the picker would show. Raises as value().
    QDateTime dateTime() const;
    void setDateTime(const QDateTime& value);
    QDate date() const;
    // The text as shown: "" while there is no date, else the date or what was typed over it.
    QString text() const;
    // Puts text into the box as if it had been typed (it is read when the box is left); "" where
    // a check box is shown leaves the picker without a date.
    void setText(const QString& text);

    QString displayFormat() const { return m_format; }
    void setDisplayFormat(const QString& format);

    // The name the notices give the field: this property, else the text of the label whose buddy
    // the picker is, else its accessible name, else its object name in words.
    QString fieldName() const;
    void setFieldName(const QString& name) { m_fieldName = name; }

    // Offers the present date and time. Until a date is typed, picked or set, the picker follows
    // the clock: shown, entered or read on a later day, it offers that day.
    void offerToday();

    // Whether the box holds a date (or nothing where a check box is shown), without telling anyone.
    bool hasAcceptableInput() const;
    // Reads what was typed. A date becomes the value and is shown month first; an empty box where a
    // check box is shown leaves no date. Otherwise the person is told (the notice names the field),
    // the focus goes back into the box with the text selected, and the result is false.
    bool commit();

    // Drops the calendar down under the box.
    void showCalendar();

    QCheckBox* checkBox() const { return m_check; }
    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* calendarButton() const { return m_button; }

signals:
    void valueChanged(const QDateTime& value);
    // Emitted whenever the value changes, null included.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool hasDate() const;
    // The value held, whatever the box shows.
    QVariant heldValue() const;
    QString shownText(const QDate& date) const;
    // The date the text stands for: the date held when the text shows it, else the text read.
    TypedDate readText() const;
    QString refusal(const TypedDate& typed) const;
    void updateState();
    // A date chosen by the person (typed, picked or stepped): the picker stops following the clock.
    void takeDate(const QDate& date);
    // The state as it is and, when the value differs from `before`, the notices.
    void noticeChange(const QVariant& before);
    void followToday();
    bool stepPart(int delta);
    void checkedByPerson(bool checked);
    // Gives the keys to the date, its text chosen whole.
    void enterDate(Qt::FocusReason reason);

    QCheckBox* m_check;
    QLineEdit* m_edit;
    QToolButton* m_button;
    QPointer<QFrame> m_popup;
    QDate m_date;
    QTime m_time;
    QString m_format = QStringLiteral("MM/dd/yyyy");
    QString m_fieldName;
    bool m_checkBoxShown = false;
    bool m_followsToday = false;
    bool m_enteringDate = false; // the keys go from the tick box to the date
    bool m_emptiedByKey = false; // the date, emptied, gave the keys to the tick box
};

} // namespace platform
