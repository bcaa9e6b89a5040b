#include "DatePicker.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QSignalBlocker>

namespace platform {

DatePicker::DatePicker(QWidget* parent)
    : QWidget(parent), m_check(new QCheckBox(this)), m_edit(new QDateEdit(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_check);
    layout->addWidget(m_edit, 1);
    m_check->setAccessibleName(tr("Has date"));
    m_check->setChecked(true);
    m_check->setVisible(false);
    m_edit->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    m_edit->setCalendarPopup(true);
    m_edit->setDate(QDate::currentDate());
    m_time = QTime(0, 0);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_edit);

    connect(m_check, &QCheckBox::toggled, this, [this] {
        updateState();
        emit changed();
        if (!isNull())
            emit valueChanged(dateTime());
    });
    connect(m_edit, &QDateEdit::dateChanged, this, [this] {
        emit changed();
        emit valueChanged(dateTime());
    });
}

void DatePicker::setCheckBoxShown(bool shown) {
    m_checkBoxShown = shown;
    m_check->setVisible(shown);
    if (!shown)
        m_check->setChecked(true);
    updateState();
}

void DatePicker::updateState() {
    const bool hasDate = !m_checkBoxShown || m_check->isChecked();
    m_edit->setEnabled(hasDate);
    // Focus lands where the user can act: on the date, or on the box while there is none.
    setFocusProxy(hasDate ? static_cast<QWidget*>(m_edit) : static_cast<QWidget*>(m_check));
}

QVariant DatePicker::value() const {
    return isNull() ? QVariant() : QVariant(dateTime());
}

bool DatePicker::isNull() const {
    return m_checkBoxShown && !m_check->isChecked();
}

void DatePicker::setValue(const QVariant& value) {
    if (value.isNull() || !value.isValid()) {
        if (m_checkBoxShown)
            m_check->setChecked(false);
        return;
    }
    if (value.typeId() == QMetaType::QDate)
        setDateTime(QDateTime(value.toDate(), QTime(0, 0)));
    else
        setDateTime(value.toDateTime());
}

QDateTime DatePicker::dateTime() const {
    return QDateTime(m_edit->date(), m_time);
}

void DatePicker::setDateTime(const QDateTime& value) {
    if (!value.isValid())
        return;
    const QVariant before = this->value();
    {
        // One notice for the whole change, not one per part.
        const QSignalBlocker blockCheck(m_check);
        const QSignalBlocker blockEdit(m_edit);
        m_time = value.time();
        m_edit->setDate(value.date());
        m_check->setChecked(true);
    }
    updateState();
    if (this->value() != before) {
        emit changed();
        emit valueChanged(dateTime());
    }
}

QDate DatePicker::date() const {
    return m_edit->date();
}

QString DatePicker::text() const {
    return isNull() ? QString() : m_edit->text();
}

QString DatePicker::displayFormat() const {
    return m_edit->displayFormat();
}

void DatePicker::setDisplayFormat(const QString& format) {
    m_edit->setDisplayFormat(format);
}

} // namespace platform
