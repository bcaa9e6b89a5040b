#include "DatePicker.h"

#include "Calendar.h"
#include "LeaveCheck.h"
#include "TextBoxes.h"

#include "platform/system/DialogService.h"
#include "platform/system/Error.h"
#include "platform/system/SystemServices.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace platform {

namespace {

// Two-digit years fall in this fixed hundred years: 30 to 99 before 2000, 00 to 29 after.
constexpr int TwoDigitYearWindowStart = 1930;
constexpr int EarliestYear = 1000;

const QString HowToType =
    QStringLiteral("Please type the month, day and year, such as 03/22/1957, 3/22/57 or 03221957.");

int windowedYear(int twoDigits) {
    const int century = TwoDigitYearWindowStart / 100 * 100;
    const int year = century + twoDigits;
    return year < TwoDigitYearWindowStart ? year + 100 : year;
}

// "dtpBirthDate_1" as words: "Birth Date".
QString objectNameAsWords(QString name) {
    static const QRegularExpression index(QStringLiteral("_\\d+$"));
    name.remove(index);
    if (name.startsWith(QLatin1String("dtp")))
        name = name.mid(3);
    QString words;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool wordStart =
            i > 0 && c.isUpper() &&
            (name.at(i - 1).isLower() || (i + 1 < name.size() && name.at(i + 1).isLower()));
        if (wordStart)
            words += QLatin1Char(' ');
        words += c;
    }
    return words.isEmpty() ? QStringLiteral("Date") : words;
}

} // namespace

TypedDate ReadTypedDate(const QString& input) {
    static const QRegularExpression separated(
        QStringLiteral("^(\\d{1,2})\\s*[/.\\-]\\s*(\\d{1,2})\\s*[/.\\-]\\s*(\\d{4}|\\d{2})$"));
    static const QRegularExpression digitsOnly(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4}|\\d{2})$"));
    TypedDate result;
    const QString text = input.trimmed();
    QRegularExpressionMatch parts = separated.match(text);
    if (!parts.hasMatch())
        parts = digitsOnly.match(text);
    if (!parts.hasMatch())
        return result;
    const int month = parts.captured(1).toInt();
    const int day = parts.captured(2).toInt();
    const QString yearText = parts.captured(3);
    const int year = yearText.size() == 2 ? windowedYear(yearText.toInt()) : yearText.toInt();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    if (year < EarliestYear) {
        result.reason = QStringLiteral("the year must have four digits, from %1 on").arg(EarliestYear);
    } else if (month < 1 || month > 12) {
        result.reason = QStringLiteral("there is no month %1").arg(month);
    } else if (day < 1 || day > 31) {
        result.reason = QStringLiteral("there is no day %1").arg(day);
    } else if (day > QDate(year, month, 1).daysInMonth()) {
        result.reason = QStringLiteral("%1 %2 has %3 days")
                            .arg(english.monthName(month))
                            .arg(year)
                            .arg(QDate(year, month, 1).daysInMonth());
    } else {
        result.date = QDate(year, month, day);
    }
    return result;
}

DatePicker::DatePicker(QWidget* parent)
    : QWidget(parent), m_check(new QCheckBox(this)), m_edit(new QLineEdit(this)),
      m_button(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_check);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    m_check->setAccessibleName(tr("Has date"));
    m_check->setToolTip(tr("Tick to give a date; untick to leave it without one"));
    m_check->setChecked(true);
    m_check->setVisible(false);
    m_check->setFocusPolicy(Qt::StrongFocus); // shown, a stop of its own before the date
    m_edit->setToolTip(
        tr("Type the month, day and year (3/22/1957); Up and Down step the part at the caret"));
    // Wide enough for "MM/dd/yyyy" and a little room.
    m_edit->setMinimumWidth(m_edit->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setToolTip(tr("Choose the date from a calendar (Alt+Down)"));
    m_button->setAccessibleName(tr("Calendar"));
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_edit);
    // As tall as its box, wherever a layout puts it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    const QDateTime now = systemServices().now();
    m_date = now.date();
    m_time = QTime(0, 0);
    m_followsToday = true; // until a date is set
    m_edit->setText(shownText(m_date));

    // SelectTextOnFocus first: this picker's own filter, installed later, runs before it, so a date
    // brought up to today is what gets selected.
    SelectTextOnFocus(m_edit);
    m_edit->installEventFilter(this);
    m_check->installEventFilter(this);
    connect(m_check, &QCheckBox::toggled, this, &DatePicker::checkedByPerson);
    connect(m_button, &QToolButton::clicked, this, &DatePicker::showCalendar);
    LeaveCheck::watch(this, [this](bool& asked) {
        const bool accepted = commit();
        asked = !accepted;
        return accepted;
    });
}

// The picker leaves the leave check before any part of it is freed: its check uses it whole.
DatePicker::~DatePicker() {
    LeaveCheck::unwatch(this);
}

bool DatePicker::hasDate() const {
    return !m_checkBoxShown || m_check->isChecked();
}

QString DatePicker::shownText(const QDate& date) const {
    return QLocale::c().toString(date, m_format);
}

void DatePicker::setCheckBoxShown(bool shown) {
    m_checkBoxShown = shown;
    m_check->setVisible(shown);
    if (!shown) {
        const QSignalBlocker block(m_check);
        m_check->setChecked(true);
    }
    updateState();
}

void DatePicker::setDisplayFormat(const QString& format) {
    m_format = format;
    updateState();
}

void DatePicker::updateState() {
    const bool has = hasDate();
    // Emptied while the person is in the date (a Tab or Shift+Tab read it): the keys go to the tick
    // box before the date is disabled, where Qt would hand them to the control after the picker, and
    // the key then goes on from the picker (focusNextPrevChild) rather than from that control. Only
    // the key being handled goes on so; what comes after it starts afresh.
    if (!has && m_edit->isEnabled() && window()->focusWidget() == m_edit) {
        m_check->setFocus(Qt::OtherFocusReason);
        m_emptiedByKey = true;
        QTimer::singleShot(0, this, [this] { m_emptiedByKey = false; });
    }
    m_edit->setEnabled(has);
    m_edit->setText(has ? shownText(m_date) : QString());
    // Focus given to the picker lands where the person can act: on the date, or on the tick box while
    // there is none. Tab reaches the tick box first all the same (see eventFilter).
    setFocusProxy(has ? static_cast<QWidget*>(m_edit) : static_cast<QWidget*>(m_check));
}

QVariant DatePicker::heldValue() const {
    return hasDate() ? QVariant(QDateTime(m_date, m_time)) : QVariant();
}

void DatePicker::noticeChange(const QVariant& before) {
    if (heldValue() == before)
        return;
    emit changed();
    if (hasDate())
        emit valueChanged(QDateTime(m_date, m_time));
}

TypedDate DatePicker::readText() const {
    const QString typed = m_edit->text().trimmed();
    if (typed == shownText(m_date))
        return {m_date, {}};
    return ReadTypedDate(typed);
}

QString DatePicker::refusal(const TypedDate& typed) const {
    const QString text = m_edit->text().trimmed();
    QString message;
    if (text.isEmpty()) {
        message = fieldName() + QStringLiteral(": please type a date.");
    } else {
        message = fieldName() + QStringLiteral(": \"") + text + QStringLiteral("\" is not a date");
        if (!typed.reason.isEmpty())
            message += QStringLiteral(" (") + typed.reason + QLatin1Char(')');
        message += QLatin1Char('.');
    }
    return message + CrLf + HowToType;
}

QString DatePicker::fieldName() const {
    if (!m_fieldName.isEmpty())
        return CaptionAsName(m_fieldName);
    if (QWidget* top = window()) {
        for (const QLabel* label : top->findChildren<QLabel*>()) {
            const QWidget* buddy = label->buddy();
            if (buddy && (buddy == this || buddy == m_edit || buddy == m_check)) {
                const QString name = CaptionAsName(label->text());
                if (!name.isEmpty())
                    return name;
            }
        }
    }
    if (!accessibleName().isEmpty())
        return accessibleName();
    return objectNameAsWords(objectName());
}

QVariant DatePicker::value() const {
    return isNull() ? QVariant() : QVariant(dateTime());
}

bool DatePicker::isNull() const {
    return m_checkBoxShown && (!m_check->isChecked() || m_edit->text().trimmed().isEmpty());
}

void DatePicker::setValue(const QVariant& value) {
    if (value.isNull() || !value.isValid()) {
        if (!m_checkBoxShown)
            return;
        const QVariant before = heldValue();
        {
            const QSignalBlocker block(m_check);
            m_check->setChecked(false);
        }
        updateState();
        noticeChange(before);
        return;
    }
    if (value.typeId() == QMetaType::QDate)
        setDateTime(QDateTime(value.toDate(), QTime(0, 0)));
    else
        setDateTime(value.toDateTime());
}

QDateTime DatePicker::dateTime() const {
    if (!hasDate() || (m_checkBoxShown && m_edit->text().trimmed().isEmpty()))
        return QDateTime(m_date, m_time);
    const TypedDate typed = readText();
    if (!typed.date)
        throw Error(ValidationError, refusal(typed));
    return QDateTime(*typed.date, m_time);
}

void DatePicker::setDateTime(const QDateTime& value) {
    if (!value.isValid())
        return;
    const QVariant before = heldValue();
    m_followsToday = false;
    m_date = value.date();
    m_time = value.time();
    {
        const QSignalBlocker block(m_check);
        m_check->setChecked(true);
    }
    updateState();
    noticeChange(before);
}

QDate DatePicker::date() const {
    return dateTime().date();
}

QString DatePicker::text() const {
    return hasDate() ? m_edit->text() : QString();
}

void DatePicker::setText(const QString& text) {
    if (m_checkBoxShown && text.trimmed().isEmpty()) {
        setValue(QVariant());
        return;
    }
    if (!hasDate()) {
        const QSignalBlocker block(m_check);
        m_check->setChecked(true);
        updateState();
    }
    m_edit->setText(text);
}

void DatePicker::offerToday() {
    const QDateTime now = systemServices().now();
    const bool wasNull = !hasDate();
    setDateTime(now);
    m_followsToday = true;
    if (wasNull && m_checkBoxShown)
        setValue(QVariant());
}

void DatePicker::followToday() {
    if (!m_followsToday)
        return;
    const QDateTime now = systemServices().now();
    if (now.date() == m_date)
        return;
    // What the person is typing over the date is theirs.
    if (hasDate() && m_edit->text() != shownText(m_date))
        return;
    const QVariant before = heldValue();
    m_date = now.date();
    m_time = now.time();
    if (hasDate())
        m_edit->setText(shownText(m_date));
    noticeChange(before);
}

void DatePicker::takeDate(const QDate& date) {
    const QVariant before = heldValue();
    m_followsToday = false;
    m_date = date;
    {
        const QSignalBlocker block(m_check);
        m_check->setChecked(true);
    }
    updateState();
    noticeChange(before);
}

bool DatePicker::hasAcceptableInput() const {
    if (!hasDate() || (m_checkBoxShown && m_edit->text().trimmed().isEmpty()))
        return true;
    return readText().date.has_value();
}

bool DatePicker::commit() {
    followToday();
    if (!hasDate())
        return true;
    const QString typed = m_edit->text().trimmed();
    if (typed.isEmpty() && m_checkBoxShown) {
        setValue(QVariant());
        return true;
    }
    if (typed == shownText(m_date))
        return true;
    const TypedDate read = readText();
    if (read.date) {
        takeDate(*read.date);
        return true;
    }
    Notice(refusal(read));
    m_edit->setFocus(Qt::OtherFocusReason);
    m_edit->selectAll();
    return false;
}

void DatePicker::checkedByPerson(bool checked) {
    const QVariant before = checked ? QVariant() : QVariant(QDateTime(m_date, m_time));
    if (checked)
        followToday();
    // The keys stay on the tick box: the next Tab, or what is typed, goes to the date.
    updateState();
    noticeChange(before);
}

void DatePicker::enterDate(Qt::FocusReason reason) {
    m_enteringDate = true;
    m_edit->setFocus(reason);
    m_enteringDate = false;
    m_edit->selectAll();
}

bool DatePicker::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab inside the picker (the keys reach the picker from its tick box and its date):
    // from the ticked box on to its date, from the date back to the box. A date emptied by the key
    // gave the keys to the box in its place: Shift+Tab stays there, Tab goes on to the next control.
    if (m_checkBoxShown) {
        const QWidget* focused = window()->focusWidget();
        const bool emptied = std::exchange(m_emptiedByKey, false);
        if (next && focused == m_check && hasDate()) {
            enterDate(Qt::TabFocusReason);
            return true;
        }
        if (!next && (focused == m_edit || (focused == m_check && emptied))) {
            m_check->setFocus(Qt::BacktabFocusReason);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

bool DatePicker::stepPart(int delta) {
    if (!hasDate())
        return false;
    const TypedDate typed = readText();
    if (!typed.date)
        return false;
    // The part under the caret, in the order typed (month, day, year): counted by the separators
    // before it, or by its place among eight or six digits.
    const QString text = m_edit->text();
    const int caret = m_edit->hasSelectedText() ? m_edit->selectionStart() : m_edit->cursorPosition();
    static const QRegularExpression nonDigits(QStringLiteral("[^0-9]+"));
    int part = 0;
    if (text.trimmed().contains(nonDigits)) {
        const QString before = text.left(caret).trimmed();
        for (auto it = nonDigits.globalMatch(before); it.hasNext(); it.next())
            ++part;
    } else {
        part = caret <= 2 ? 0 : caret <= 4 ? 1 : 2;
    }
    static const char letters[] = {'M', 'd', 'y'};
    const QChar letter = QLatin1Char(letters[std::clamp(part, 0, 2)]);
    QDate date = *typed.date;
    if (letter == QLatin1Char('M'))
        date = date.addMonths(delta);
    else if (letter == QLatin1Char('d'))
        date = date.addDays(delta);
    else
        date = date.addYears(delta);
    if (!date.isValid() || date.year() < EarliestYear || date.year() > 9999)
        return true;
    takeDate(date);
    // The same part stays selected in the date as now shown.
    const int start = int(m_format.indexOf(letter));
    if (start >= 0) {
        int length = 0;
        while (start + length < m_format.size() && m_format.at(start + length) == letter)
            ++length;
        m_edit->setSelection(start, length);
    }
    return true;
}

void DatePicker::showCalendar() {
    if (m_popup)
        return;
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("calendarPopup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* calendar = new Calendar(popup);
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setGridVisible(true);
    const TypedDate shown = hasDate() ? readText() : TypedDate{m_date, {}};
    calendar->setSelectedDate(shown.date ? *shown.date : m_date);
    layout->addWidget(calendar);
    auto pick = [this, popup](const QDate& date) {
        popup->close();
        takeDate(date);
        m_edit->setFocus(Qt::PopupFocusReason);
        m_edit->selectAll();
    };
    connect(calendar, &QCalendarWidget::clicked, this, pick);
    connect(calendar, &QCalendarWidget::activated, this, pick);
    popup->adjustSize();
    // Under the box, or above it where the screen ends.
    QPoint place = m_edit->mapToGlobal(QPoint(0, m_edit->height()));
    if (const QScreen* screen = m_edit->screen()) {
        const QRect room = screen->availableGeometry();
        if (place.y() + popup->height() > room.bottom())
            place.setY(m_edit->mapToGlobal(QPoint(0, 0)).y() - popup->height());
        place.setX(std::clamp(place.x(), room.left(), std::max(room.left(), room.right() - popup->width())));
    }
    popup->move(place);
    m_popup = popup;
    popup->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

void DatePicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    followToday();
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn) {
            // Tab from the control before the picker reaches its tick box first: Qt hands the keys
            // to the date, the picker's focus proxy while it holds one.
            const bool tabbedIn = static_cast<QFocusEvent*>(event)->reason() == Qt::TabFocusReason;
            if (tabbedIn && m_checkBoxShown && !m_enteringDate) {
                m_check->setFocus(Qt::TabFocusReason);
                return true;
            }
            followToday();
        } else if (event->type() == QEvent::FocusOut) {
            // A date typed and left some other way (another window, a page turned) is taken as it
            // is; text that is no date stays for the check at the next leave or save.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && hasDate() && !LeaveCheck::isChecking()) {
                const QString typed = m_edit->text().trimmed();
                if (typed.isEmpty() && m_checkBoxShown)
                    setValue(QVariant());
                else if (typed != shownText(m_date))
                    if (const TypedDate read = readText(); read.date)
                        takeDate(*read.date);
            }
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                return !commit(); // a date read goes on to the window's default button
            if ((key->key() == Qt::Key_Down && modifiers == Qt::AltModifier) ||
                (key->key() == Qt::Key_F4 && modifiers == Qt::NoModifier)) {
                showCalendar();
                return true;
            }
            if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && modifiers == Qt::NoModifier)
                return stepPart(key->key() == Qt::Key_Up ? 1 : -1);
        }
    } else if (watched == m_check && event->type() == QEvent::KeyPress) {
        // Typing on the tick box goes into the date: on the unticked box it starts a date, on the
        // ticked one it replaces the date shown. What is typed is read when the box is left, so
        // letters get the same notice as anywhere else. Space still ticks and unticks it.
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (!command && text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace()) {
            if (!hasDate())
                m_check->setChecked(true); // through checkedByPerson: the box is the person's
            enterDate(Qt::OtherFocusReason);
            m_edit->setText(text);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace platform
