#pragma once

#include <QDateTime>
#include <QVariant>
#include <QWidget>

class QCheckBox;
class QDateEdit;

namespace platform {

// A date entry shown month first ("MM/dd/yyyy") with a calendar drop-down. Its value is a date and
// time (the time is kept, though not shown). With its check box shown it can also hold no date at
// all: the box is then unchecked and the date greyed.
class DatePicker : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool checkBoxShown READ isCheckBoxShown WRITE setCheckBoxShown)
    Q_PROPERTY(QDateTime dateTime READ dateTime WRITE setDateTime NOTIFY valueChanged USER true)
    Q_PROPERTY(QString displayFormat READ displayFormat WRITE setDisplayFormat)

public:
    explicit DatePicker(QWidget* parent = nullptr);

    bool isCheckBoxShown() const { return m_checkBoxShown; }
    void setCheckBoxShown(bool shown);

    // The date and time, or a null value when the check box is shown and unchecked.
    QVariant value() const;
    // A null value unchecks the box (and is ignored when no check box is shown, since such a
    // picker always holds a date); a date or date-time checks it and shows the date.
    void setValue(const QVariant& value);
    bool isNull() const;

    // The date and time held, also while unchecked (the date the picker would show).
    QDateTime dateTime() const;
    void setDateTime(const QDateTime& value);
    QDate date() const;
    // The date as shown, or "" while unchecked.
    QString text() const;

    QString displayFormat() const;
    void setDisplayFormat(const QString& format);

    QCheckBox* checkBox() const { return m_check; }
    QDateEdit* dateEdit() const { return m_edit; }

signals:
    void valueChanged(const QDateTime& value);
    // Emitted whenever the value changes, null included.
    void changed();

private:
    void updateState();

    QCheckBox* m_check;
    QDateEdit* m_edit;
    QTime m_time;
    bool m_checkBoxShown = false;
};

} // namespace platform
