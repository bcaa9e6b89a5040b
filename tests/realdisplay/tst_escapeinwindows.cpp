// Escape on an open list or calendar, and Tab and Shift+Tab round a window, in each window of the
// program that the main window opens, pressed on a real keyboard through the window system: a real
// key asks the window's shortcuts (its Escape that closes it) before the pop-up or the control sees
// it, which the offscreen tests, sending keys straight to a widget, never do.

#include "RealProgram.h"

#include "codetables/forSetup.h"
#include "platform/ui/DatePicker.h"

#include <QAction>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace testsupport;
using namespace realprogram;

namespace {

// The windows, as the main window opens them.
enum class Window { Record, Attachments, Contacts, ToDoList, ToDoEditor, CodeTable, Preferences };

const char* classOf(Window window) {
    switch (window) {
    case Window::Record:
        return "forRecords";
    case Window::Attachments:
        return "forAttachments";
    case Window::Contacts:
        return "forContacts";
    case Window::ToDoList:
        return "forToDoList";
    case Window::ToDoEditor:
        return "forToDo";
    case Window::CodeTable:
        return "forMaintainCodeTable";
    case Window::Preferences:
        return "forPreferences";
    }
    return "";
}

// The window of its kind in front with the keys in it: the modal window in front, else the
// workspace window in front of the main window. Else nullptr.
QWidget* windowInFront(const Program& program, Window window) {
    const char* kind = classOf(window);
    const QWidget* keys = QApplication::focusWidget();
    if (!keys)
        return nullptr;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal->inherits(kind) && hasKeys(modal) ? modal : nullptr;
    QMdiSubWindow* child = program.main->mdiArea()->activeSubWindow();
    QWidget* form = child ? child->widget() : nullptr;
    return form && form->inherits(kind) && hasKeys(program.main) && form->isAncestorOf(keys) ? form : nullptr;
}

// A control as the failures name it: its name, else its kind inside the nearest named control.
QString nameOf(const QWidget* widget) {
    if (!widget)
        return QStringLiteral("nothing");
    const QString own = widget->objectName();
    if (!own.isEmpty() && !own.startsWith(QLatin1String("qt_")))
        return own;
    QString name = QString::fromLatin1(widget->metaObject()->className());
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            return w->objectName() + QLatin1Char('/') + name;
    }
    return name;
}

QString textOf(const QWidget* box) {
    if (auto* line = qobject_cast<const QLineEdit*>(box))
        return line->text();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(box))
        return plain->toPlainText();
    return {};
}

// The person's way to each window, and out of the modal ones.
struct Windows {
    Person& person;
    const Program& program;
    Steps steps{person, program};

    void clickToolbar(const QString& tag) {
        person.click(
            person.onScreen<QPoint>([this, tag] { return centreOf(program.main->toolbarButton(tag)); }));
    }

    // Eva, chosen in the lookup the toolbar button opened.
    void chooseEva() {
        person.waitFor(QStringLiteral("the lookup"), [] { return inFront<forLookup>() != nullptr; });
        person.keys({QStringLiteral("Down"), QStringLiteral("Return")});
    }

    void open(Window window, int page) {
        steps.start();
        switch (window) {
        case Window::Record:
            steps.openEva();
            if (page != records::TabPersonalInformation)
                steps.showPage(page);
            break;
        case Window::Attachments:
            clickToolbar(QStringLiteral("Attachments"));
            chooseEva();
            break;
        case Window::Contacts:
            clickToolbar(QStringLiteral("Contacts"));
            break;
        case Window::ToDoList:
        case Window::ToDoEditor:
            clickToolbar(QStringLiteral("ToDo"));
            chooseEva();
            if (window == Window::ToDoList)
                break;
            person.waitFor(QStringLiteral("the to-do list"),
                           [this] { return windowInFront(program, Window::ToDoList) != nullptr; });
            person.keys({QStringLiteral("Alt+N")}); // New ToDo
            break;
        case Window::CodeTable:
            steps.chooseMenuItem(QStringLiteral("mnuSetupCodeTables"));
            // The keys come to the list of code tables on its first row: Maintain opens it.
            person.waitFor(QStringLiteral("the list of code tables"),
                           [] { return inFront<forSetup>() != nullptr; });
            person.keys({QStringLiteral("Alt+M")});
            break;
        case Window::Preferences:
            steps.chooseMenuItem(QStringLiteral("mnuSetupPreferences"));
            break;
        }
        person.waitFor(QStringLiteral("the window in front with the keys: ") + QLatin1String(classOf(window)),
                       [this, window] { return windowInFront(program, window) != nullptr; });
        // Its first entry is chosen as it opens, and may come a moment after the keys.
        person.settle();
    }

    // The modal windows left open end without a question, so that their event loops return.
    void closeModalWindows() {
        for (int i = 0; i < 5; ++i) {
            QWidget* closing = person.onScreen<QWidget*>([] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (dialog)
                    QTimer::singleShot(0, dialog, [dialog] { dialog->done(QDialog::Rejected); });
                return dialog;
            });
            if (!closing)
                return;
            person.waitFor(QStringLiteral("the modal window closed"),
                           [closing] { return QApplication::activeModalWidget() != closing; });
        }
    }
};

// Where the keys rest after a Tab or Shift+Tab from `from`: the control they moved to, once they stay
// there a moment (a control may hand them on as they arrive). nullptr when they went nowhere; the
// script fails when they never left `from`.
QWidget* keysMovedFrom(Person& person, QWidget* from, const QString& key) {
    QWidget* now = from;
    person.waitFor(key + QStringLiteral(" to leave ") +
                       person.onScreen<QString>([from] { return nameOf(from); }),
                   [&now, from] {
                       now = QApplication::focusWidget();
                       return now != from;
                   });
    const QDeadlineTimer restless(5000);
    for (;;) {
        person.pause(40);
        QWidget* again = person.onScreen<QWidget*>([] { return QApplication::focusWidget(); });
        if (again == now)
            return now;
        if (restless.hasExpired())
            person.fail(key + QStringLiteral(": the keys never came to rest"));
        now = again;
    }
}

} // namespace

Q_DECLARE_METATYPE(Window)

class TestEscapeInWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(Person().ready(), "no X server with the XTest extension to type at");
        platform::installWidgetDialogs();
        platform::installInputRules();
        platform::installReadableBoxes();
    }

    // A window's list or calendar opened by its arrow, F4 or Alt+Down, then Escape: the pop-up
    // closes alone, no question comes, the window stays open in front with the keys in the control
    // the pop-up belongs to, and what was typed in the window before is still there.
    void escapeClosesTheOpenPopupAlone_data() {
        QTest::addColumn<Window>("window");
        QTest::addColumn<int>("page"); // of the record window
        QTest::addColumn<QString>("typedInto");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("opening"); // "arrow", or the key that opens it
        // The text box typed in first (none where the window has none), and the list or date. The code
        // table windows and Preferences hold neither.
        const auto row = [](const char* name, Window window, int page, const char* typedInto,
                            const char* control, const char* opening) {
            QTest::newRow(name) << window << page << QString::fromLatin1(typedInto)
                                << QString::fromLatin1(control) << QString::fromLatin1(opening);
        };
        using namespace records;
        const int noPage = 0;
        row("record, Physicians: Specialty list, F4", Window::Record, TabPhysicians, "tbPhysicianPractice",
            "combPhysicianSpecialty", "F4");
        row("record, Office Visits: Visit Date calendar, Alt+Down", Window::Record, TabOfficeVisits,
            "tbOVPractice", "dtpOVVisitDate", "Alt+Down");
        row("record, Medications: Started calendar, arrow", Window::Record, TabMedications,
            "tbMedicationName", "dtpMedicationStarted", "arrow");
        row("record, Notes: Category list, arrow", Window::Record, TabNotes, "tbCaseNote",
            "combCaseNoteCategory", "arrow");
        row("Attachments: Category list, F4", Window::Attachments, noPage, "tbName", "combCategory", "F4");
        row("Attachments: Category list, arrow", Window::Attachments, noPage, "tbName", "combCategory",
            "arrow");
        row("Attachments: Date calendar, Alt+Down", Window::Attachments, noPage, "tbName", "dtpDate",
            "Alt+Down");
        row("General Contacts: Type list, Alt+Down", Window::Contacts, noPage, "tbCompany",
            "combGeneralContactType", "Alt+Down");
        row("General Contacts: Type list, arrow", Window::Contacts, noPage, "tbCompany",
            "combGeneralContactType", "arrow");
        row("to-do list: Show list, arrow", Window::ToDoList, noPage, "", "combShowWhich", "arrow");
        row("to-do list: From calendar, F4", Window::ToDoList, noPage, "", "dtpFrom", "F4");
        row("to-do editor: Type list, F4", Window::ToDoEditor, noPage, "tbDescription", "combType", "F4");
        row("to-do editor: Date calendar, Alt+Down", Window::ToDoEditor, noPage, "tbDescription", "dtpDate",
            "Alt+Down");
        row("to-do editor: Date calendar, arrow", Window::ToDoEditor, noPage, "tbDescription", "dtpDate",
            "arrow");
    }
    void escapeClosesTheOpenPopupAlone() {
        QFETCH(Window, window);
        QFETCH(int, page);
        QFETCH(QString, typedInto);
        QFETCH(QString, control);
        QFETCH(QString, opening);
        const bool byArrow = opening == QLatin1String("arrow");
        const QString typed = QStringLiteral("Dover");
        Program program;
        Person person;
        Windows windows{person, program};
        const QString failure = person.act([&](Person& p) {
            windows.open(window, page);
            const auto controlIn = [&](const QString& name) {
                QWidget* form = windowInFront(program, window);
                return form ? form->findChild<QWidget*>(name) : nullptr;
            };
            if (!typedInto.isEmpty()) {
                clickInto(p, [&] { return controlIn(typedInto); });
                p.type(typed, 20);
                p.waitFor(QStringLiteral("the letters typed"),
                          [&] { return textOf(controlIn(typedInto)) == typed; });
            }
            // A date that may be left without one is ticked first: its box then takes the keys.
            const QPoint tick = p.onScreen<QPoint>([&] {
                auto* picker = qobject_cast<platform::DatePicker*>(controlIn(control));
                return picker && picker->isNull() ? centreOf(picker->checkBox()) : QPoint();
            });
            if (!tick.isNull()) {
                p.click(tick);
                p.waitFor(QStringLiteral("the date ticked"), [&] {
                    auto* picker = qobject_cast<platform::DatePicker*>(controlIn(control));
                    return picker && !picker->isNull();
                });
            }
            // The control by a click, as the person reaches it: a list's arrow opens the list, a
            // date's box takes the keys before its arrow is clicked.
            const bool isList =
                p.onScreen<bool>([&] { return qobject_cast<QComboBox*>(controlIn(control)); });
            if (isList && byArrow)
                openByArrow(p, [&] { return qobject_cast<QComboBox*>(controlIn(control)); });
            else
                p.click(p.onScreen<QPoint>([&] {
                    QWidget* widget = controlIn(control);
                    if (auto* picker = qobject_cast<platform::DatePicker*>(widget))
                        return centreOf(picker->lineEdit());
                    return centreOf(widget);
                }));
            const QPoint dateArrow = p.onScreen<QPoint>([&] {
                auto* picker = qobject_cast<platform::DatePicker*>(controlIn(control));
                return picker && byArrow ? centreOf(picker->calendarButton()) : QPoint();
            });
            if (!dateArrow.isNull()) {
                p.waitFor(QStringLiteral("the keys in the date"), [&] {
                    auto* picker = qobject_cast<platform::DatePicker*>(controlIn(control));
                    return picker && QApplication::focusWidget() == picker->lineEdit();
                });
                p.click(dateArrow);
            } else if (!byArrow) {
                p.waitFor(QStringLiteral("the keys in the control"), [&] {
                    QWidget* widget = controlIn(control);
                    return widget && (widget == QApplication::focusWidget() ||
                                      widget->isAncestorOf(QApplication::focusWidget()));
                });
                p.keys({opening});
            }
            p.waitFor(QStringLiteral("the pop-up open"),
                      [] { return QApplication::activePopupWidget() != nullptr; });
            p.keys({QStringLiteral("Escape")});
            p.waitFor(QStringLiteral("the pop-up closed"),
                      [] { return QApplication::activePopupWidget() == nullptr; });
            p.settle();
            const QString after = p.onScreen<QString>([&] {
                if (anyQuestionLeft())
                    return QStringLiteral("a question came");
                if (QApplication::activePopupWidget())
                    return QStringLiteral("the pop-up opened again");
                QWidget* form = windowInFront(program, window);
                if (!form)
                    return QStringLiteral("the window has no keys or is gone");
                QWidget* widget = form->findChild<QWidget*>(control);
                QWidget* keys = QApplication::focusWidget();
                if (widget != keys && !widget->isAncestorOf(keys))
                    return QStringLiteral("the keys went to ") + nameOf(keys);
                if (!typedInto.isEmpty() && textOf(form->findChild<QWidget*>(typedInto)) != typed)
                    return QStringLiteral("the typed text became \"%1\"")
                        .arg(textOf(form->findChild<QWidget*>(typedInto)));
                return QString();
            });
            if (!after.isEmpty())
                p.fail(after);
            windows.closeModalWindows();
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Tab round a window from its first entry, by real keys: every stop is a control of that window
    // (never the main window's other windows, never nowhere), every press moves the keys, and the
    // round comes back to the first entry; Shift+Tab goes round the same controls in exactly the
    // reverse order.
    void tabGoesRoundTheWindowAndShiftTabBack_data() {
        QTest::addColumn<Window>("window");
        QTest::newRow("record window, first page") << Window::Record;
        QTest::newRow("Attachments") << Window::Attachments;
        QTest::newRow("General Contacts") << Window::Contacts;
        QTest::newRow("to-do list") << Window::ToDoList;
        QTest::newRow("to-do editor") << Window::ToDoEditor;
        QTest::newRow("code table") << Window::CodeTable;
        QTest::newRow("Preferences") << Window::Preferences;
    }
    void tabGoesRoundTheWindowAndShiftTabBack() {
        QFETCH(Window, window);
        constexpr int MostStops = 80;
        Program program;
        Person person;
        Windows windows{person, program};
        const QString failure = person.act([&](Person& p) {
            windows.open(window, records::TabPersonalInformation);
            QWidget* first = p.onScreen<QWidget*>([] { return QApplication::focusWidget(); });
            const auto names = [&p](const QList<QWidget*>& controls) {
                return p.onScreen<QString>([&controls] {
                    QStringList all;
                    for (const QWidget* w : controls)
                        all.append(nameOf(w));
                    return all.join(QStringLiteral(", "));
                });
            };
            // A stop of the round: a control of the window, which is still in front.
            const auto checkStop = [&](QWidget* stop, const QString& key, const QList<QWidget*>& before) {
                const QString wrong = p.onScreen<QString>([&] {
                    QWidget* form = windowInFront(program, window);
                    if (!form)
                        return QStringLiteral("the window lost the keys to ") +
                               nameOf(QApplication::focusWidget());
                    if (!stop || !form->isAncestorOf(stop))
                        return QStringLiteral("the keys went to ") + nameOf(stop) +
                               QStringLiteral(", outside the window");
                    return QString();
                });
                if (!wrong.isEmpty())
                    p.fail(QStringLiteral("%1 after %2: %3").arg(key, names(before), wrong));
            };

            QList<QWidget*> round{first};
            for (;;) {
                p.keys({QStringLiteral("Tab")});
                QWidget* stop = keysMovedFrom(p, round.last(), QStringLiteral("Tab"));
                checkStop(stop, QStringLiteral("Tab"), round);
                if (stop == first)
                    break;
                if (round.contains(stop) || round.size() >= MostStops)
                    p.fail(QStringLiteral("Tab never came back to the first control: ") +
                           names(round << stop));
                round.append(stop);
            }
            QList<QWidget*> back{first};
            for (qsizetype i = 1; i <= round.size(); ++i) {
                p.keys({QStringLiteral("Shift+Tab")});
                QWidget* stop = keysMovedFrom(p, back.last(), QStringLiteral("Shift+Tab"));
                checkStop(stop, QStringLiteral("Shift+Tab"), back);
                back.append(stop);
                if (stop != round.at(round.size() - i))
                    p.fail(QStringLiteral("Shift+Tab is not Tab backwards: Tab went %1; Shift+Tab went %2")
                               .arg(names(round), names(back)));
            }
            windows.closeModalWindows();
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

KV_REAL_DISPLAY_MAIN(TestEscapeInWindows)

#include "tst_escapeinwindows.moc"
