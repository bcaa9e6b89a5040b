// Every window that saves a row keeps the other screen's work. Two real connections on one database
// file: the real window of each kind here, driven through its controls, and another screen that
// changes or removes the row (or the row's person) meanwhile; the database is checked after each
// save. One table: each window x (other fields kept; the same field asked, answered Yes, No and
// Cancel; the row removed elsewhere, answered No and Yes; the person removed elsewhere).

#include "../core/OtherScreen.h"
#include "../records/SectionFixture.h"

#include "codetables/forMaintainCodeTable.h"
#include "contacts/forAttachments.h"
#include "contacts/forContacts.h"
#include "records/MHCheckList.h"
#include "shell/forSetupUser.h"
#include "tasks/forToDo.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

using platform::CrLf;
using sectiontest::db;
using sectiontest::LoggedIn;
using sectiontest::number;
using sectiontest::value;
namespace mb = platform::mb;

namespace {

void setText(QWidget* control, const QString& text) {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        // Typed, so that the box knows it was changed.
        plain->selectAll();
        plain->insertPlainText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        combo->setCurrentText(text);
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        check->setChecked(text == QLatin1String("1"));
    } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->setText(text);
    }
}

QString textOf(QWidget* control) {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        return plain->toPlainText();
    if (auto* check = qobject_cast<QCheckBox*>(control))
        return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* line = qobject_cast<QLineEdit*>(control))
        return line->text();
    return {};
}

// One window of this screen with a row open for a change; `controls` names the control of each
// column the cases change.
struct Screen {
    virtual ~Screen() = default;
    virtual QWidget* window() const = 0;
    // Saves (Update, Add To List, Save, leaving the note's category...).
    virtual void save() = 0;
    QHash<QString, QString> controls;
    QWidget* control(const QString& column) const {
        return testsupport::control<QWidget>(window(), controls.value(column));
    }
    void enter(const QString& column, const QString& text) { setText(control(column), text); }
    QString entry(const QString& column) const { return textOf(control(column)); }
    template <typename T = QWidget> T* c(const QString& name) const {
        return testsupport::control<T>(window(), name);
    }
};

// A window kept for the time of a case.
template <typename W> struct Kept : Screen {
    std::unique_ptr<W> w;
    QWidget* window() const override { return w.get(); }
};

// A kind of window, the row it edits and the two columns the cases change: `first` only this
// window changes in the "kept" case; `second` both screens change in the "asked" case (and this
// window in the others). The row starts with "F0" (or `f0`) and "S0".
struct Kind {
    QString name;
    QString table;
    QString first;
    QString second;
    QString subject;     // what its questions call the row
    bool person = false; // the row belongs to a person
    QString live;        // the column that is 0 for a removed row; "" for a table whose rows go
    QString f0 = QStringLiteral("F0");
    QString a1 = QStringLiteral("A1"); // this window's value of `first`
    // What was typed stays after a No to adding a removed row again (a window that shows one stored
    // row at a time shows what is stored instead).
    bool keepsTyped = true;
    std::function<int(int person)> makeRow;
    std::function<std::unique_ptr<Screen>(int person, int id)> open;
};

Kind make(const QString& name, const QString& table, const QString& first, const QString& second,
          const QString& subject, bool person = false) {
    Kind k;
    k.name = name;
    k.table = table;
    k.first = first;
    k.second = second;
    k.subject = subject;
    k.person = person;
    return k;
}

int lastID(const QString& table) {
    return number(QStringLiteral("Select Max(ID) From ") + table);
}

QVector<Kind> kinds() {
    QVector<Kind> k;
    {
        Kind c = make("general contact", "GeneralContact", "Address", "City", "This contact");
        c.makeRow = [](int) {
            db().execute(
                "Insert Into GeneralContact (Company, Address, City, Active) Values ('Acme', 'F0', 'S0', 1)");
            return lastID("GeneralContact");
        };
        c.open = [](int, int) {
            struct S : Kept<forContacts> {
                void save() override { c<QPushButton>("butlvGeneralContacts_0")->click(); }
            };
            auto s = std::make_unique<S>();
            s->controls = {{"Address", "tbAddress"}, {"City", "tbCity"}};
            s->w = std::make_unique<forContacts>(session());
            auto* list = s->c<platform::ListView>("lvGeneralContacts");
            list->setCurrentItem(list->row(0));
            s->c<QPushButton>("butlvGeneralContacts_2")->click();
            return std::unique_ptr<Screen>(std::move(s));
        };
        k << c;
    }
    {
        Kind a = make("attachment", "Attachment", "Name", "Note", "This attachment", true);
        a.makeRow = [](int person) {
            db().execute("Insert Into Attachment (PeopleID, Category, Name, Note, FileLocation, FileDate) "
                         "Values (?, 'DOCUMENT', 'F0', 'S0', '/tmp/letter.txt', '2024-01-02 00:00:00')",
                         {person});
            return lastID("Attachment");
        };
        a.open = [](int person, int) {
            struct S : Kept<forAttachments> {
                void save() override { c<QPushButton>("butlvAttachmentsAdd")->click(); }
            };
            auto s = std::make_unique<S>();
            s->controls = {{"Name", "tbName"}, {"Note", "tbNote"}};
            s->w = std::make_unique<forAttachments>(session(), person);
            auto* list = s->c<platform::ListView>("lvAttachments");
            list->setCurrentItem(list->row(0));
            s->c<QPushButton>("butlvAttachmentsModify")->click();
            return std::unique_ptr<Screen>(std::move(s));
        };
        k << a;
    }
    {
        // This window takes the code off (Active); the description is what both screens change.
        Kind code = make("code", "CodeTable", "Active", "Description", "This code");
        code.live = "Active";
        code.f0 = "1";
        code.a1 = "0";
        code.keepsTyped = false;
        code.makeRow = [](int) {
            db().execute("Insert Into CodeTable (SystemType, Code, Description, Active, System) "
                         "Values ('TestList', 'ACME', 'S0', 1, 'N')");
            return lastID("CodeTable");
        };
        code.open = [](int, int) {
            struct S : Kept<forMaintainCodeTable> {
                void save() override { c<QPushButton>("cmdAddToList")->click(); }
            };
            auto s = std::make_unique<S>();
            s->controls = {{"Active", "chkActive"}, {"Description", "txtDescription"}};
            s->w =
                std::make_unique<forMaintainCodeTable>(session(), "TestList", "Code Table Maintenance", db());
            s->c<QPushButton>("cmdEdit")->click();
            return std::unique_ptr<Screen>(std::move(s));
        };
        k << code;
    }
    {
        Kind user = make("user", "User", "FirstName", "LastName", "This user");
        user.live = "Active";
        user.makeRow = [](int) {
            db().execute("Insert Into [User] (UserID, FirstName, LastName, Password, PeopleID, Active) "
                         "Values ('Cy', 'F0', 'S0', ?, 0, 1)",
                         {testsupport::hashOf("secret")});
            return lastID("[User]");
        };
        user.open = [](int, int) {
            struct S : Kept<forSetupUser> {
                void save() override { c<QPushButton>("comSave")->click(); }
            };
            auto s = std::make_unique<S>();
            s->controls = {{"FirstName", "tbFirstName"}, {"LastName", "tbLastName"}};
            s->w = std::make_unique<forSetupUser>(session());
            s->w->fUserID = "Cy";
            s->w->show();
            return std::unique_ptr<Screen>(std::move(s));
        };
        k << user;
    }
    {
        Kind toDo = make("to-do", "ToDoList", "Duration", "Description", "This to-do", true);
        toDo.live = "Active";
        toDo.f0 = "30";
        toDo.a1 = "45";
        toDo.makeRow = [](int person) {
            db().execute(
                "Insert Into ToDoList (UserID, PeopleID, ToDoDate, ToDoStart, Duration, Type, Description, "
                "Active) Values ('Ann', ?, '2026-01-20 00:00:00', '1899-12-30 09:00:00', 30, 'TODO', 'S0', "
                "1)",
                {person});
            return lastID("ToDoList");
        };
        toDo.open = [](int person, int id) {
            struct S : Kept<forToDo> {
                void save() override { c<QPushButton>("comExit")->click(); }
            };
            auto s = std::make_unique<S>();
            s->controls = {{"Duration", "tbDuration"}, {"Description", "tbDescription"}};
            s->w = std::make_unique<forToDo>(session());
            s->w->fToDoID = id;
            s->w->fPeopleID = person;
            s->w->Form_Load();
            s->w->show();
            return std::unique_ptr<Screen>(std::move(s));
        };
        k << toDo;
    }
    {
        Kind medication = make("section row", "CaseMedication", "Dosage", "Schedule", "This entry", true);
        medication.makeRow = [](int person) {
            db().execute("Insert Into CaseMedication (PeopleID, Medication, Dosage, Schedule) "
                         "Values (?, 'Aspirin', 'F0', 'S0')",
                         {person});
            return lastID("CaseMedication");
        };
        medication.open = [](int person, int) {
            struct S : Screen {
                sectiontest::RecordWindow r;
                explicit S(int person) : r(person, records::RecordPlace::records(records::TabMedications)) {}
                QWidget* window() const override { return r.w.data(); }
                void save() override { r.click("comlvMedicationAdd"); }
            };
            auto s = std::make_unique<S>(person);
            s->controls = {{"Dosage", "tbMedicationDosage"}, {"Schedule", "tbMedicationSchedule"}};
            s->r.modify("Medication", 0);
            return std::unique_ptr<Screen>(std::move(s));
        };
        k << medication;
    }
    {
        // A note of the notes section: removed notes stay, with Status 0.
        Kind note = make("note", "CaseNote", "", "Note", "This entry", true);
        note.live = "Status";
        note.makeRow = [](int person) {
            db().execute("Insert Into CaseNote (PeopleID, Category, NoteDate, Note, EnteredUserID, Status) "
                         "Values (?, 'GENERAL', '2024-01-02 00:00:00', 'S0', 'Ann', 1)",
                         {person});
            return lastID("CaseNote");
        };
        note.open = [](int person, int) {
            struct S : Screen {
                sectiontest::RecordWindow r;
                explicit S(int person) : r(person, records::RecordPlace::records(records::TabNotes)) {}
                QWidget* window() const override { return r.w.data(); }
                void save() override { r.click("butlvCaseNoteAdd"); }
            };
            auto s = std::make_unique<S>(person);
            s->controls = {{"Note", "tbCaseNote"}};
            s->r.select("lvCaseNote", 0);
            s->r.click("butlvCaseNoteModify");
            return std::unique_ptr<Screen>(std::move(s));
        };
        k << note;
    }
    {
        // The check-list's note of a category, stored when the category is left.
        Kind checkList = make("check-list note", "Note", "", "Note", "This note", true);
        checkList.keepsTyped = false;
        checkList.makeRow = [](int person) {
            db().execute("Insert Into [Note] (PeopleID, SystemType, Note) Values (?, 'MHGeneral', 'S0')",
                         {person});
            return lastID("[Note]");
        };
        checkList.open = [](int person, int) {
            struct S : Screen {
                sectiontest::RecordWindow r;
                explicit S(int person)
                    : r(person, records::RecordPlace::records(records::TabMedicalHistoryCheckList)) {}
                QWidget* window() const override { return r.w.data(); }
                void save() override {
                    auto* categories = r.c<QListWidget>("lisMedicalHistoryCategory");
                    categories->setCurrentItem(categories->findItems("Skin", Qt::MatchExactly).first());
                }
            };
            auto s = std::make_unique<S>(person);
            s->controls = {{"Note", "tbMedicalHistoryNote"}};
            return std::unique_ptr<Screen>(std::move(s));
        };
        k << checkList;
    }
    return k;
}

const Kind& kindNamed(const QString& name) {
    static const QVector<Kind> all = kinds();
    for (const Kind& k : all)
        if (k.name == name)
            return k;
    qFatal("no kind %s", qPrintable(name));
}

enum Case { OtherFieldsKept, AskedYes, AskedNo, AskedCancel, RemovedNo, RemovedYes, PersonRemoved };

// The two columns of the row, "first|second" ("" for a column the kind has not), and whether it is
// live ("live", "removed", "gone").
QString row(const Kind& k, int id) {
    const QString table = platform::db::quoteIdentifier(k.table);
    if (number("Select Count(*) From " + table + " Where ID = ?", {id}) == 0)
        return QStringLiteral("gone");
    const QString first = k.first.isEmpty() ? QStringLiteral("''") : k.first;
    QString text = value("Select Coalesce(" + first + ", '') || '|' || Coalesce(" + k.second + ", '') From " +
                             table + " Where ID = ?",
                         {id})
                       .toString();
    if (!k.live.isEmpty() && k.live != k.first &&
        number("Select " + k.live + " From " + table + " Where ID = ?", {id}) == 0)
        text += QStringLiteral("|removed");
    return text;
}

} // namespace

class TestSharedSaves : public QObject {
    Q_OBJECT

private slots:
    void everyWindowKeepsTheOtherScreensWork_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("which");
        for (const Kind& k : kinds()) {
            const QString name = k.name;
            if (!k.first.isEmpty())
                QTest::addRow("%s: other fields kept", qPrintable(name)) << name << int(OtherFieldsKept);
            QTest::addRow("%s: same field, yes", qPrintable(name)) << name << int(AskedYes);
            QTest::addRow("%s: same field, no", qPrintable(name)) << name << int(AskedNo);
            QTest::addRow("%s: same field, cancel", qPrintable(name)) << name << int(AskedCancel);
            QTest::addRow("%s: removed elsewhere, no", qPrintable(name)) << name << int(RemovedNo);
            QTest::addRow("%s: removed elsewhere, yes", qPrintable(name)) << name << int(RemovedYes);
            if (k.person)
                QTest::addRow("%s: person removed elsewhere", qPrintable(name)) << name << int(PersonRemoved);
        }
    }
    void everyWindowKeepsTheOtherScreensWork() {
        QFETCH(QString, kind);
        QFETCH(int, which);
        const Kind& k = kindNamed(kind);
        LoggedIn env(sectiontest::Sections::named({"Medication", "CaseNote"}));
        testsupport::OtherScreen other(env.program, QStringLiteral("Bea"));
        const int person = sectiontest::addPerson();
        const int id = k.makeRow(person);
        std::unique_ptr<Screen> a = k.open(person, id);
        QVERIFY2(env.quiet(), "the window opened with a question");
        const QString table = platform::db::quoteIdentifier(k.table);
        auto otherScreen = [&](const QString& sql, const QVariantList& params = {}) {
            other.s.connection().execute(sql, params);
        };
        const QString s0 = k.first.isEmpty() ? QStringLiteral("|") : k.f0 + "|";

        switch (which) {
        case OtherFieldsKept:
            otherScreen("Update " + table + " Set " + k.second + " = 'B2' Where ID = ?", {id});
            a->enter(k.first, k.a1);
            a->save();
            QVERIFY(env.quiet());
            QCOMPARE(row(k, id), k.a1 + "|B2");
            break;
        case AskedYes:
        case AskedNo:
        case AskedCancel: {
            otherScreen("Update " + table + " Set " + k.second + " = 'B2' Where ID = ?", {id});
            if (!k.first.isEmpty())
                a->enter(k.first, k.a1);
            a->enter(k.second, "A2");
            env.boxes().answers.enqueue(which == AskedYes  ? mb::IdYes
                                        : which == AskedNo ? mb::IdNo
                                                           : mb::IdCancel);
            a->save();
            const QStringList shown = env.shown();
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.first().startsWith(k.subject +
                                              " was changed on another screen after this window read it:"),
                     qPrintable(shown.first()));
            QVERIFY2(shown.first().contains("other screen \"B2\", this window \"A2\""),
                     qPrintable(shown.first()));
            const QString first = k.first.isEmpty() ? QString() : which == AskedCancel ? k.f0 : k.a1;
            QCOMPARE(row(k, id), first + "|" + (which == AskedYes ? "A2" : "B2"));
            break;
        }
        case RemovedNo:
        case RemovedYes: {
            const int rows = number("Select Count(*) From " + table);
            otherScreen(k.live.isEmpty() ? "Delete From " + table + " Where ID = ?"
                                         : "Update " + table + " Set " + k.live + " = 0 Where ID = ?",
                        {id});
            a->enter(k.second, "A2");
            env.boxes().answers.enqueue(which == RemovedYes ? mb::IdYes : mb::IdNo);
            a->save();
            const QStringList shown = env.shown();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first(), k.subject + " was removed on another screen, so nothing was saved." +
                                        CrLf + CrLf + "Add it again with the entries of this window?");
            if (which == RemovedNo) {
                // As the other screen left it.
                const QString removed = k.live.isEmpty()    ? QStringLiteral("gone")
                                        : k.live == k.first ? QStringLiteral("0|S0")
                                                            : s0 + "S0|removed";
                QCOMPARE(row(k, id), removed);
                QCOMPARE(number("Select Count(*) From " + table), k.live.isEmpty() ? rows - 1 : rows);
                // What was typed is not lost.
                if (k.keepsTyped)
                    QCOMPARE(a->entry(k.second), QStringLiteral("A2"));
            } else if (k.live.isEmpty()) {
                // Deleted: added as a new row with this window's entries.
                QCOMPARE(number("Select Count(*) From " + table), rows);
                QCOMPARE(row(k, lastID(table)), s0 + "A2");
            } else {
                // Removed in place: live again, this window's change in it.
                QCOMPARE(row(k, id), s0 + "A2");
            }
            break;
        }
        case PersonRemoved: {
            const int rows = number("Select Count(*) From " + table);
            otherScreen("Update People Set Active = 0 Where ID = ?", {person});
            a->enter(k.second, "A2");
            env.boxes().answers.enqueue(mb::IdNo); // keeps the window open
            a->save();
            const QStringList shown = env.shown();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first(), "This person was removed on another screen, so nothing was saved." +
                                        CrLf + CrLf + "Close this window?");
            QCOMPARE(row(k, id), s0 + "S0");
            QCOMPARE(number("Select Count(*) From " + table), rows);
            QCOMPARE(number("Select Active From People Where ID = ?", {person}), 0);
            break;
        }
        }
        QCOMPARE(number("Select Count(*) From ErrorLog"), 0);
    }

    // Two copies on one program folder, each with its own General Contacts window on the same
    // contact: one saves a new Address, the other then a new City. Both are stored, nobody is asked,
    // and the second window's list shows the first one's Address.
    void twoContactWindowsBothKept() {
        LoggedIn env;
        testsupport::OtherScreen other(env.program, QStringLiteral("Bea"));
        db().execute("Insert Into GeneralContact (Company, Address, City, Active) Values ('Acme', 'Old St', "
                     "'Basel', 1)");
        forContacts a(session());
        forContacts b(other.s);
        for (forContacts* w : {&a, &b}) {
            auto* list = testsupport::control<platform::ListView>(w, "lvGeneralContacts");
            list->setCurrentItem(list->row(0));
            testsupport::control<QPushButton>(w, "butlvGeneralContacts_2")->click();
        }
        testsupport::control<QLineEdit>(&a, "tbAddress")->setText("Main 1");
        testsupport::control<QPushButton>(&a, "butlvGeneralContacts_0")->click();
        testsupport::control<QLineEdit>(&b, "tbCity")->setText("Bern");
        testsupport::control<QPushButton>(&b, "butlvGeneralContacts_0")->click();
        QVERIFY(env.quiet());
        QCOMPARE(value("Select Address || '|' || City From GeneralContact").toString(),
                 QStringLiteral("Main 1|Bern"));
        auto* listB = testsupport::control<platform::ListView>(&b, "lvGeneralContacts");
        QCOMPARE(listB->rowCount(), 1);
        QCOMPARE(listB->cellText(0, "Address"), QStringLiteral("Main 1"));
    }

    // An attachment added, or one removed, for a person removed on the other screen writes nothing
    // and says why. The window kept open reads its list again, as after a save: it shows nothing
    // new, and the attachment the other screen renamed meanwhile under its new name; what was typed
    // stays.
    void attachmentForAPersonRemovedElsewhere_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("add") << "butlvAttachmentsAdd";
        QTest::newRow("remove") << "butlvAttachmentsRemove";
    }
    void attachmentForAPersonRemovedElsewhere() {
        QFETCH(QString, button);
        LoggedIn env;
        testsupport::OtherScreen other(env.program, QStringLiteral("Bea"));
        const int person = sectiontest::addPerson();
        db().execute("Insert Into Attachment (PeopleID, Category, Name, FileLocation, FileDate) "
                     "Values (?, 'DOCUMENT', 'Scan', '/tmp/scan-old.pdf', '2024-01-02 00:00:00')",
                     {person});
        forAttachments a(session(), person);
        auto* list = testsupport::control<platform::ListView>(&a, "lvAttachments");
        QCOMPARE(list->cellText(0, "Name"), QStringLiteral("Scan"));
        other.s.connection().execute("Update Attachment Set Name = 'Scan, signed' Where PeopleID = ?",
                                     {person});
        records::DeletePerson(other.s.connection(), person);
        testsupport::control<QComboBox>(&a, "combCategory")->setCurrentText("DOCUMENT");
        testsupport::control<QLineEdit>(&a, "tbFileLocation")->setText("/tmp/scan.pdf");
        if (button.endsWith("Remove")) {
            list->setCurrentItem(list->row(0));
            env.boxes().answers.enqueue(mb::IdYes); // delete the attachment
        }
        env.boxes().answers.enqueue(mb::IdNo); // keeps the window open
        testsupport::control<QPushButton>(&a, button)->click();
        QCOMPARE(env.shown().last(), "This person was removed on another screen, so nothing was saved." +
                                         CrLf + CrLf + "Close this window?");
        QCOMPARE(number("Select Count(*) From Attachment"), 1);
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->cellText(0, "Name"), QStringLiteral("Scan, signed"));
        QCOMPARE(testsupport::control<QLineEdit>(&a, "tbFileLocation")->text(),
                 QStringLiteral("/tmp/scan.pdf"));
    }
};

QTEST_MAIN(TestSharedSaves)
#include "tst_sharedsaves.moc"
