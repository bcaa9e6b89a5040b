// The lookup dialog on a small fixture of persons, users and general contacts.
#include "codetables/forLookup.h"
#include "database/Database.h"

#include "platform/database/Recordset.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Twips.h"
#include "support/TestSupport.h"
#include "support/TextRoom.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

using platform::db::Connection;

namespace {

// The tables the lookup reads, as the database builder makes them.
void createTables(Connection& c) {
    // These three tables are all that the fixtures have. There is no Pharmacy table, and
    // typesWithoutTablesReportAndListNothing relies on that.
    CreateUser(c);
    CreatePeople(c);
    CreateGeneralContact(c);
}

struct Person {
    int id;
    // An empty QVariant stands for a missing value and "" for an empty text. The blank person has
    // empty names, while Cher has no last name at all.
    QVariant first, last, phone, birth, ss;
    // 1 for a live person, 0 for a removed one, who is listed only with the box for removed
    // records ticked.
    int active;
};

// Active persons, a removed one, one without a last name, one with an apostrophe, the blank
// person, and IDs on both sides of 10 for the text sort.
const QVector<Person> persons = {
    {0, "", "", {}, {}, {}, 1},
    {1, "John", "Smith", "5551234567", "1950-03-04 00:00:00", "123456789", 1},
    {2, "Jane", "Smyth", "5551234", {}, {}, 1},
    {3, "Sean", "O'Brien", {}, "1950-03-04 10:30:00", {}, 1},
    {4, "Ann", "Adams", "5559876543", {}, {}, 0},
    {5, "Cher", {}, {}, {}, {}, 1},
    {6, "Alice", "Brown", {}, "1961-12-31 00:00:00", {}, 1},
    {7, "Sam", "smithers", {}, {}, {}, 1},
    {8, {}, "Jones", {}, {}, {}, 1},
    {9, "Min", "Kim", {}, {}, {}, 1},
    {10, "Lin", "Lee", {}, {}, {}, 1},
};

// The IDs are given rather than left to the table, because the tests name persons by them.
void fillFixture(Connection& c) {
    createTables(c);
    // One transaction for all the inserts spares a commit, and with it a write to disk, for each
    // row.
    c.beginTransaction();
    for (const Person& p : persons)
        c.execute(QStringLiteral(
                      "INSERT INTO People (ID, UserID, FirstName, LastName, Phone, BirthDate, SS, Active) "
                      "VALUES (?, 'Admin', ?, ?, ?, ?, ?, ?)"),
                  {p.id, p.first, p.last, p.phone, p.birth, p.ss, p.active});
    // Pat Peoples has a last name that starts with the name of the People table, for the search in
    // userLookupUsesItsOwnConditions. The order by last name, Doe, Peoples, Smith, differs from
    // the order by user ID, and Olive Olds is removed.
    const QVector<QVariantList> users = {{"Jdoe", "John", "Doe", 1},
                                         {"Asmith", "Ann", "Smith", 1},
                                         {"Pmartin", "Pat", "Peoples", 1},
                                         {"Old", "Olive", "Olds", 0}};
    for (const QVariantList& u : users)
        c.execute(
            QStringLiteral("INSERT INTO [User] (UserID, FirstName, LastName, Active) VALUES (?, ?, ?, ?)"),
            u);
    // Zip and the number are stored as bare digits; the list has to show them as 12345-6789 and
    // (555) 000-1111.
    c.execute(QStringLiteral("INSERT INTO GeneralContact (Company, LastName, Zip, Other, Active) VALUES "
                             "('Acme Care', 'Ray', '123456789', '5550001111', 1)"));
    c.commit();
}

// 131 persons: more than a first page and a "Show More" page. Their first names run against their
// last names, pairs of them differ only in case, most have no middle name and some no birth date.
struct PagedPerson {
    int id;
    QVariant first, middle, last, birth;
};

// Builds the same persons on each call, so fillPagedPersons can store them and
// pagesFollowTheClickedOrder can work out the expected order from a second copy.
QVector<PagedPerson> pagedPersons() {
    QVector<PagedPerson> out;
    for (int i = 1; i <= 131; ++i) {
        PagedPerson p;
        p.id = i;
        // Padded to three digits so that the order of the texts is the order of the numbers.
        p.last = QStringLiteral("Last%1").arg(i, 3, 10, QLatin1Char('0'));
        // The whole-number division gives two neighbours one number: persons 1 and 2 both get 65,
        // as "Afirst065" and "afirst065", and 129 and 130 both get 001. Person 131 alone gets 000,
        // so the last person has the earliest first name.
        p.first = QStringLiteral("%1first%2")
                      .arg(i % 2 ? QStringLiteral("A") : QStringLiteral("a"))
                      .arg((132 - i) / 2, 3, 10, QLatin1Char('0'));
        // Only persons 111 to 131 have a middle name. The 110 without one fill more than a page,
        // so a page ends between rows that have no value to go on from.
        if (i > 110)
            p.middle = QStringLiteral("M%1").arg(i);
        // Spreads the dates over three years, out of step with the IDs. Person 10 gets 370 % 365 =
        // 5 days plus one times 366, so 371 days after 1 January 1950, which is 7 January 1951.
        // Persons 7, 14, 21 and so on have no date.
        if (i % 7 != 0)
            p.birth = QDateTime(QDate(1950, 1, 1).addDays(i * 37 % 365 + (i % 3) * 366), QTime(0, 0));
        out << p;
    }
    return out;
}

// Active is not given, so it takes the column's default. The paging tests need that default to
// count as live, since they list these persons without asking for removed ones.
void fillPagedPersons(Connection& c) {
    createTables(c);
    c.beginTransaction();
    for (const PagedPerson& p : pagedPersons())
        c.execute(
            QStringLiteral("INSERT INTO People (ID, UserID, FirstName, MiddleName, LastName, BirthDate) "
                           "VALUES (?, 'Admin', ?, ?, ?, ?)"),
            {p.id, p.first, p.middle, p.last, p.birth});
    c.commit();
}

// The texts come from top to bottom as the list shows them, so a comparison checks order and
// content at once.
QStringList columnTexts(const QTreeWidget* list, int column) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

// Looks for a lookup that is visible, not just alive, so a dialog object that exists but is not
// showing is passed over.
forLookup* shownLookup() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<forLookup*>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

// Runs `drive` on the dialog once it shows; a dialog still open afterwards is cancelled, so a
// failing check never leaves the test waiting.
void whenShown(std::function<void(forLookup*)> drive) {
    // The timer fires once an event loop runs, which is the one that Lookup starts. So whenShown
    // has to be called before Lookup, in the same scope if the function captures locals by
    // reference. The timer's lambda keeps its own copy of drive, as whenShown has returned by
    // then.
    QTimer::singleShot(0, [drive] {
        forLookup* d = shownLookup();
        if (!d) {
            // Marks the running test as failed from inside the timer's call, where there is no
            // dialog to drive.
            QTest::qFail("The lookup dialog did not show", __FILE__, __LINE__);
            return;
        }
        drive(d);
        // A failed check inside drive returns from drive alone, so control still gets here and the
        // waiting Lookup call is released.
        if (d->isVisible())
            d->reject();
    });
}

// Clicks five pixels inside the left edge of the column at half the header's height. The mouse
// event goes to the header's viewport, and the section's position is given in the viewport's
// coordinates too.
void clickHeader(QTreeWidget* list, int column) {
    QHeaderView* header = list->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

// Finds a control by type and object name together, so a renamed control or one of another class
// ends the program here with its name. Callers may therefore use the pointer without a check for
// null.
template <typename T> T* child(QWidget* d, const char* name) {
    T* w = d->findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}
QTreeWidget* list(QWidget* d) {
    return child<QTreeWidget>(d, "lisLookup");
}
QLineEdit* searchBox(QWidget* d) {
    return child<QLineEdit>(d, "txtSearchCriteria");
}

// The steps of the engine's plan for a statement of the dialog, run with the page's limit.
QStringList planOf(Connection& c, const BoundCondition& statement) {
    // A copy, since the statement still belongs to the caller and must not gain the limit.
    QVariantList params = statement.params;
    // The value for "Limit ?" goes last because its marker stands at the end of the statement.
    // With a first page of 100 rows the limit is 101.
    params << forLookup::FirstPageRows + 1;
    return testsupport::queryPlan(c, statement.sql + QStringLiteral(" Limit ?"), params);
}

} // namespace

// The tests share one filled database and only read from it. Those that write rows or drop a table
// make a TempDatabase of their own, and a new test that changes data has to do the same or the
// others lose their counts.
class TestLookupDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Forgets the boxes of earlier tests, so that a check on the number of boxes counts only those
    // of the running test.
    void init() { m_dialogs.shown.clear(); }

    void personListAllShowsActivePersonsByLastName();
    void includeRemovedRecordsAddsRemovedPersons();
    void typingFiltersTheList();
    void cellsShowTheirFormats();
    void choosingARowReturnsKeyAndReturnColumns();
    void cancellingReturnsNothing();
    void okWithoutASelectedRowKeepsTheDialogOpen();
    void unknownTypeRaisesAndOpensNothing();
    void privateConnectionNeedsAnOpenCaller();
    void userLookupUsesItsOwnConditions();
    void typesWithoutTablesReportAndListNothing();
    void keySearchIsAnEqualitySearchOnTheNumber();
    void dateSearchFindsTheRowsOfThatDay();
    void whereClauseAndSearchTextNarrowTheRows();
    void headerClicksSortByText();
    void showMoreLoadsFurtherPages();
    void aHeaderClickSortsEveryRowNotThePageLoaded();
    // Qt Test pairs a slot ending in _data with the test of the same name and runs that test once
    // for each row.
    void pagesFollowTheClickedOrder_data();
    void pagesFollowTheClickedOrder();
    void rowsChangedBetweenPagesNeitherRepeatNorHide_data();
    void rowsChangedBetweenPagesNeitherRepeatNorHide();
    void aFailedPageIsReportedAndTheListKept();
    void aFailedLoadIsToldInItsBox();
    void entryPointsReturnTheChosenKey();
    void keystrokesReadThroughTheSearchColumnsIndex_data();
    void keystrokesReadThroughTheSearchColumnsIndex();
    void everyOrderOfThePersonsIsReadFromAnIndex_data();
    void everyOrderOfThePersonsIsReadFromAnIndex();

private:
    testsupport::TempDatabase m_db;
    // Stands for as long as the test object does, so message boxes raised in any of the tests land
    // in its shown list.
    platform::ScopedScriptedDialogs m_dialogs;
};

// Runs once before the first test.
void TestLookupDialog::initTestCase() {
    fillFixture(m_db.connection());
}

// The true given to Lookup starts the search on the last name;
// keySearchIsAnEqualitySearchOnTheNumber gives false and starts on the ID.
void TestLookupDialog::personListAllShowsActivePersonsByLastName() {
    forLookup dialog;
    QStringList results;
    whenShown([](forLookup* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Record Lookup By Last Name"));
        QCOMPARE(child<QLabel>(d, "labSearch")->text(), QStringLiteral("Last Name-->"));
        QTreeWidget* l = list(d);
        QCOMPARE(l->columnCount(), 8);
        QStringList headers;
        for (int i = 0; i < l->columnCount(); ++i) {
            headers << l->headerItem()->text(i);
            // The widths in twips, widened where the caption or a phone would be cut.
            const int twips = QVector<int>{500, 1000, 1200, 1500, 1200, 1200, 1400, 800}.at(i);
            // At least the width asked for, not exactly it, because a column may have been
            // widened.
            QVERIFY(l->columnWidth(i) >= platform::twipsToPixels(l, twips));
            QVERIFY(testsupport::textWidth(l->header(), l->headerItem()->text(i)) <=
                    testsupport::headerTextRoom(l->header(), i));
        }
        QCOMPARE(headers, QStringList({"ID", "First Name", "Middle Name", "Last Name", "Birth Date", "SS #",
                                       "Phone", "Active"}));
        // The blank person and the removed one are left out; a missing last name sorts first.
        QCOMPARE(columnTexts(l, 3),
                 QStringList({"", "Brown", "Jones", "Kim", "Lee", "O'Brien", "Smith", "smithers", "Smyth"}));
        // The same order told by ID: 5 has no last name and leads. 1, 7 and 2 are Smith, smithers
        // and Smyth, so the small s makes no difference to the order.
        QCOMPARE(columnTexts(l, 0), QStringList({"5", "6", "8", "9", "10", "3", "1", "7", "2"}));
        // The first row is chosen from the start, so Enter has something to return without a
        // click.
        QVERIFY(l->topLevelItem(0)->isSelected());
        // Nine persons fit on the first page, so there is no further one to offer.
        QVERIFY(child<QPushButton>(d, "cmdMore")->isHidden());
        // Looks at each control's own hidden state. The controls must exist all the same: child
        // would stop the program if one were gone, and other tests use two of them while hidden.
        for (const char* hidden :
             {"lisSearchFields", "lisSearchType", "labFindWhere", "cmdFind", "comListAll"})
            QVERIFY2(child<QWidget>(d, hidden)->isHidden(), hidden);
        QCOMPARE(child<QTreeWidget>(d, "lisSearchFields")->topLevelItemCount(), 7);
        QCOMPARE(d->focusWidget(), searchBox(d));
        // The plus signs keep SQLite from using an index for ID or Active, so it stays with the
        // index that gives the order. The last name is selected a second time, after the eight
        // columns shown, and the ID in the order settles equal names.
        const BoundCondition& sql = d->LastStatement();
        QCOMPARE(sql.sql,
                 QStringLiteral("Select People.ID, People.FirstName, People.MiddleName, People.LastName, "
                                "People.BirthDate, People.SS, People.Phone, People.Active, "
                                "People.LastName From People Where +People.ID > 0 And +People.Active = 1 "
                                "Order By People.LastName, People.ID"));
    });
    // Comes back only once the dialog is closed. The checks queued by whenShown run inside this
    // call.
    dialog.Lookup(true, results, LookupFile::People, m_db.connection());
    QVERIFY(m_dialogs.shown.isEmpty());
    // The dialog reads through a connection of its own, which must be closed again when the call
    // ends.
    QVERIFY(!dialog.IsLookupConnectionOpen());
}

void TestLookupDialog::includeRemovedRecordsAddsRemovedPersons() {
    forLookup dialog;
    QStringList results;
    whenShown([](forLookup* d) {
        auto* box = child<QCheckBox>(d, "cbIncludeInactive");
        // Ticking the box reads the list again at once, without a button.
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(columnTexts(list(d), 3).contains("Adams"));
        QCOMPARE(list(d)->topLevelItemCount(), 10); // every person but the blank one
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!columnTexts(list(d), 3).contains("Adams"));
        // In a search it keeps the search.
        QTest::keyClicks(searchBox(d), "a");
        // Adams is the only last name with an A, and she is removed, so the search is empty until
        // the box is ticked.
        QCOMPARE(columnTexts(list(d), 3), QStringList());
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(columnTexts(list(d), 3), QStringList({"Adams"}));
    });
    dialog.Lookup(true, results, LookupFile::People, m_db.connection());
}

void TestLookupDialog::typingFiltersTheList() {
    forLookup dialog;
    QStringList results;
    whenShown([this](forLookup* d) {
        QLineEdit* box = searchBox(d);
        QTest::keyClicks(box, "S");
        // The search looks at the start of the name and ignores letter case, so a typed S also
        // finds "smithers".
        QCOMPARE(columnTexts(list(d), 3), QStringList({"Smith", "smithers", "Smyth"}));
        QTest::keyClicks(box, "mi");
        QCOMPARE(columnTexts(list(d), 3), QStringList({"Smith", "smithers"}));
        QVERIFY(list(d)->topLevelItem(0)->isSelected());
        QVERIFY(d->LastStatement().sql.contains(QLatin1String("People.LastName Like ?")));
        // The typed text travels as a value, with the percent sign added behind it: "Smi" becomes
        // "Smi%".
        QVERIFY(d->LastStatement().params.contains(QStringLiteral("Smi%")));

        box->clear(); // an empty search lists those that have a last name
        // Nine live persons less Cher. Her last name is missing, and no Like pattern matches a
        // missing value, not even one that accepts any text.
        QCOMPARE(list(d)->topLevelItemCount(), 8);
        QVERIFY(!columnTexts(list(d), 1).contains("Cher"));

        QTest::keyClicks(box, "o'b");
        QCOMPARE(columnTexts(list(d), 3), QStringList({"O'Brien"}));

        // Text that would be SQL elsewhere is only a value here.
        box->setText(QStringLiteral("x' Or 1=1; Drop Table People; --"));
        // No last name starts with this text, so the list is empty. The check after Lookup
        // confirms that the table is still there.
        QCOMPARE(list(d)->topLevelItemCount(), 0);
        QVERIFY(m_dialogs.shown.isEmpty());
        // The cursor has to stay in the box through the reloads, or the next keystroke would go
        // elsewhere.
        QCOMPARE(d->focusWidget(), box);
    });
    dialog.Lookup(true, results, LookupFile::People, m_db.connection());
    QVERIFY(m_db.connection().tableExists(QStringLiteral("People")));
}

void TestLookupDialog::cellsShowTheirFormats() {
    forLookup dialog;
    QStringList results;
    whenShown([](forLookup* d) {
        // Needed for person 4, who is removed and supplies the "No" in the Active column.
        QTest::mouseClick(child<QCheckBox>(d, "cbIncludeInactive"), Qt::LeftButton);
        // Finds the rows by their ID text, so that the cell checks do not depend on the order of
        // the list.
        QHash<QString, QTreeWidgetItem*> byId;
        for (int i = 0; i < list(d)->topLevelItemCount(); ++i)
            byId.insert(list(d)->topLevelItem(i)->text(0), list(d)->topLevelItem(i));
        struct Cell {
            const char* id;
            int column;
            const char* shown;
        };
        // A number of seven digits keeps three blanks where its area code would be. Person 3 was
        // born at 10:30 by the stored value, and the cell shows the day alone.
        const Cell cells[] = {
            {"1", 6, "(555) 123-4567"},
            {"1", 5, "123-45-6789"},
            {"1", 4, "03/04/1950"},
            {"1", 7, "Yes"},
            {"2", 6, "(   ) 555-1234"},
            {"2", 4, ""},
            {"2", 5, ""}, // no SS#: blank, not its dashes
            {"3", 4, "03/04/1950"},
            {"3", 6, ""}, // no phone: blank, not its brackets
            {"4", 7, "No"},
            {"8", 1, ""},
        };
        for (const Cell& c : cells) {
            // Checked first because the lookup of an unknown ID would give a null item, and
            // reading its text would crash.
            QVERIFY2(byId.contains(c.id), c.id);
            QCOMPARE(byId.value(c.id)->text(c.column), QString::fromLatin1(c.shown));
        }
    });
    dialog.Lookup(true, results, LookupFile::People, m_db.connection());
}

void TestLookupDialog::choosingARowReturnsKeyAndReturnColumns() {
    struct Way {
        const char* name;
        std::function<void(forLookup*)> choose;
        // The whole result: an empty text in place 0, the key in place 1, then the return columns,
        // here last name and first name.
        QStringList expected;
    };
    // Goes by the text of the ID column. If no row has the ID, the current row stays as it was and
    // the comparison of the results shows it.
    const auto selectId = [](forLookup* d, const QString& id) {
        for (int i = 0; i < list(d)->topLevelItemCount(); ++i) {
            if (list(d)->topLevelItem(i)->text(0) == id)
                list(d)->setCurrentItem(list(d)->topLevelItem(i));
        }
    };
    const QVector<Way> ways = {
        {"OK button",
         [&](forLookup* d) {
             selectId(d, "3");
             QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
         },
         {"", "3", "O'Brien", "Sean"}},
        {"type and Enter",
         [](forLookup* d) {
             // "smy" leaves Smyth alone in the list. She is chosen without a click, so Enter in
             // the search box takes her.
             QTest::keyClicks(searchBox(d), "smy");
             QTest::keyClick(searchBox(d), Qt::Key_Return);
         },
         {"", "2", "Smyth", "Jane"}},
        {"double-click",
         [](forLookup* d) {
             QTreeWidget* l = list(d);
             // Row 1 is Brown, since row 0 is the person without a last name.
             const QRect r = l->visualItemRect(l->topLevelItem(1));
             // A double-click follows a first click on the same row.
             QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
             QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, r.center());
         },
         {"", "6", "Brown", "Alice"}},
        {"Enter in the list",
         [&](forLookup* d) {
             selectId(d, "7");
             list(d)->setFocus();
             // Key_Enter is the key of the number pad, while the search box above is tried with
             // Key_Return. Both have to choose the row.
             QTest::keyClick(list(d), Qt::Key_Enter);
         },
         {"", "7", "smithers", "Sam"}},
        {"missing last name and first name",
         [&](forLookup* d) {
             // Missing names come back as empty texts in their places, so a caller can read the
             // columns by position.
             selectId(d, "5");
             QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
         },
         {"", "5", "", "Cher"}},
        {"missing first name",
         [&](forLookup* d) {
             selectId(d, "8");
             QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
         },
         {"", "8", "Jones", ""}},
    };
    for (const Way& way : ways) {
        forLookup dialog;
        // Starts with an old entry to show that Lookup replaces the list and does not add to it.
        QStringList results{"left over"};
        whenShown(way.choose);
        dialog.Lookup(true, results, LookupFile::People, m_db.connection());
        // Compares by hand so that the message can name the way of choosing and show what came
        // back.
        QVERIFY2(results == way.expected,
                 qPrintable(QString::fromLatin1(way.name) + ": " + results.join('|')));
        QVERIFY(!dialog.IsLookupConnectionOpen());
    }
}

void TestLookupDialog::cancellingReturnsNothing() {
    const QVector<std::pair<const char*, std::function<void(forLookup*)>>> ways = {
        {"Cancel button",
         [](forLookup* d) { QTest::mouseClick(child<QPushButton>(d, "cmdCancel"), Qt::LeftButton); }},
        {"Esc", [](forLookup* d) { QTest::keyClick(searchBox(d), Qt::Key_Escape); }},
        {"window closed", [](forLookup* d) { d->close(); }},
    };
    for (const auto& [name, cancel] : ways) {
        forLookup dialog;
        QStringList results{"left", "over"};
        whenShown([cancel](forLookup* d) {
            // A row is chosen before the dialog is left, so the empty result shows that cancelling
            // drops the choice.
            list(d)->setCurrentItem(list(d)->topLevelItem(2));
            cancel(d);
            QVERIFY(!d->isVisible());
        });
        dialog.Lookup(true, results, LookupFile::People, m_db.connection());
        // Cancelling leaves one empty text, not an empty list: place 0 is there and the key in
        // place 1 is missing. That is how a caller tells it from a choice.
        QVERIFY2(results == QStringList{QString()}, name);
        QVERIFY(!dialog.IsLookupConnectionOpen());
    }
}

void TestLookupDialog::okWithoutASelectedRowKeepsTheDialogOpen() {
    forLookup dialog;
    QStringList results;
    whenShown([](forLookup* d) {
        // Empties the list, so that neither OK nor Return has a row to take.
        QTest::keyClicks(searchBox(d), "zzz");
        QCOMPARE(list(d)->topLevelItemCount(), 0);
        QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
        QTest::keyClick(searchBox(d), Qt::Key_Return);
        QVERIFY(d->isVisible());
    });
    dialog.Lookup(true, results, LookupFile::People, m_db.connection());
    // The dialog was still open when the checks ended, and whenShown cancelled it, hence the
    // result of a cancelled lookup.
    QCOMPARE(results, QStringList{QString()});
}

void TestLookupDialog::unknownTypeRaisesAndOpensNothing() {
    // Three numbers that name no lookup. No drive is queued for them, because the call has to
    // raise before the dialog shows.
    for (int type : {11, -1, 1000}) {
        forLookup dialog;
        QStringList results{"left", "over"};
        const platform::Error e =
            testsupport::expectError([&] { dialog.Lookup(true, results, type, m_db.connection()); });
        QCOMPARE(e.number(), platform::ProgramError);
        QCOMPARE(e.description(), QStringLiteral("No File Selected For Lookup"));
        // The old entries are gone even though the call raised, so a caller cannot take them for a
        // choice.
        QCOMPARE(results, QStringList{QString()});
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.IsLookupConnectionOpen());
    }
    // The same dialog goes on to serve a valid type.
    forLookup dialog;
    QStringList results;
    testsupport::expectError([&] { dialog.Lookup(true, results, 11, m_db.connection()); });
    // The nine live persons: the failed call before has left nothing behind that narrows or spoils
    // this one.
    whenShown([](forLookup* d) { QCOMPARE(list(d)->topLevelItemCount(), 9); });
    dialog.Lookup(true, results, LookupFile::People, m_db.connection());
}

void TestLookupDialog::privateConnectionNeedsAnOpenCaller() {
    // Never opened, so there is no file that the dialog's own connection could be opened on.
    Connection closed;
    forLookup dialog;
    QStringList results;
    const platform::Error e =
        testsupport::expectError([&] { dialog.Lookup(true, results, LookupFile::People, closed); });
    QCOMPARE(e.number(), platform::dberr::NotOpen);
    QVERIFY(!dialog.IsLookupConnectionOpen());

    // A connection opened alongside reads the same file with the same key.
    Connection second;
    second.openSameAs(m_db.connection());
    QCOMPARE(second.path(), m_db.connection().path());
    // Counts all eleven rows straight from the table, with the blank person and the removed one.
    QCOMPARE(second.scalar(QStringLiteral("Select Count(*) From People")).toInt(), int(persons.size()));
}

void TestLookupDialog::userLookupUsesItsOwnConditions() {
    forLookup dialog;
    QStringList results;
    // A person lookup first: nothing of it may stay for the users.
    whenShown(
        [](forLookup* d) { QTest::mouseClick(child<QCheckBox>(d, "cbIncludeInactive"), Qt::LeftButton); });
    dialog.Lookup(true, results, LookupFile::People, m_db.connection());

    // The same dialog object serves a second lookup of another type. Title, columns, search fields
    // and the ticked box must all be set anew.
    whenShown([this](forLookup* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("User Lookup By Last Name"));
        QCOMPARE(list(d)->columnCount(), 4);
        QVERIFY(!child<QCheckBox>(d, "cbIncludeInactive")->isChecked());
        QCOMPARE(child<QTreeWidget>(d, "lisSearchFields")->topLevelItemCount(), 3);
        // In the order of the last names Doe, Peoples, Smith. Olive Olds is removed and stays out.
        QCOMPARE(columnTexts(list(d), 0), QStringList({"Jdoe", "Pmartin", "Asmith"}));
        QCOMPARE(columnTexts(list(d), 3), QStringList({"Yes", "Yes", "Yes"}));
        // The name of the person table typed as a search is just a search.
        QTest::keyClicks(searchBox(d), "People");
        // Matches the last name Peoples.
        QCOMPARE(columnTexts(list(d), 0), QStringList({"Pmartin"}));
        QVERIFY(m_dialogs.shown.isEmpty());
        // The conditions and the order name User alone, with no trace of the People lookup before.
        // The search condition has no plus sign, unlike the one on Active, so its index can be
        // used.
        QCOMPARE(d->LastStatement().sql,
                 QStringLiteral(
                     "Select User.UserID, User.FirstName, User.LastName, User.Active, User.LastName "
                     "From [User] "
                     "Where User.LastName Like ? And +User.Active = 1 Order By User.LastName, User.UserID"));
        QTest::keyClick(searchBox(d), Qt::Key_Return);
    });
    dialog.Lookup(true, results, LookupFile::User, m_db.connection());
    // A user lookup returns the key and no further columns.
    QCOMPARE(results, QStringList({"", "Pmartin"}));
}

// A missing table is told in one box while the dialog still opens with an empty list, so the user
// can leave it in the usual way. OK does nothing there, and the result is that of a cancelled
// lookup.
void TestLookupDialog::typesWithoutTablesReportAndListNothing() {
    forLookup dialog;
    QStringList results;
    whenShown([](forLookup* d) {
        QCOMPARE(list(d)->topLevelItemCount(), 0);
        QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
    });
    dialog.Lookup(true, results, LookupFile::Pharmacy, m_db.connection());
    QCOMPARE(results, QStringList{QString()});
    // Exactly one box: opening the dialog must not try the same failing read twice and report it
    // twice.
    QCOMPARE(m_dialogs.shown.size(), 1);
    QCOMPARE(m_dialogs.last().text,
             QStringLiteral("Error in RefreshlstLookup\r\n\r\nThe table 'Pharmacy' does not "
                            "exist in this database."));
    QCOMPARE(m_dialogs.last().style, 0);
    QVERIFY(!m_dialogs.last().caption.has_value());
    QVERIFY(!dialog.IsLookupConnectionOpen());

    // The general contacts are read through the table's real key and column names.
    m_dialogs.shown.clear();
    whenShown([](forLookup* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("General Contact Lookup By Company"));
        QCOMPARE(list(d)->columnCount(), 14);
        QCOMPARE(list(d)->topLevelItemCount(), 1);
        // Stored as 123456789; the dash comes from the cell's format.
        QCOMPARE(list(d)->topLevelItem(0)->text(8), QStringLiteral("12345-6789"));
        QCOMPARE(list(d)->topLevelItem(0)->text(12), QStringLiteral("(555) 000-1111"));
        QTest::keyClick(searchBox(d), Qt::Key_Return);
    });
    dialog.Lookup(true, results, LookupFile::GeneralContact, m_db.connection());
    QVERIFY(m_dialogs.shown.isEmpty());
    // The return columns of this type are company, last name and the live mark, which comes as the
    // shown "Yes" and not as the stored 1.
    QCOMPARE(results, QStringList({"", "1", "Acme Care", "Ray", "Yes"}));
}

void TestLookupDialog::keySearchIsAnEqualitySearchOnTheNumber() {
    forLookup dialog;
    QStringList results;
    whenShown([](forLookup* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Record Lookup By ID"));
        // Typed key by key, and the list follows each time. The letters behind the number are
        // ignored, so the search stays at 3.
        QTest::keyClicks(searchBox(d), "3abc");
        QCOMPARE(columnTexts(list(d), 0), QStringList({"3"}));
        // The type of search changes with the field: a number is compared as a whole, so 3 would
        // not find 30.
        QCOMPARE(child<QTreeWidget>(d, "lisSearchType")->currentItem()->text(0),
                 QStringLiteral("Is Equal To"));
        QCOMPARE(searchBox(d)->text(), QStringLiteral("3abc")); // what was typed stays
        searchBox(d)->clear(); // searches for 0: the blank person is never listed
        QCOMPARE(list(d)->topLevelItemCount(), 0);
        searchBox(d)->setText(QStringLiteral("4"));
        QCOMPARE(list(d)->topLevelItemCount(), 0); // removed
        // The number is read as every typed number is: blanks inside skipped, an exponent taken.
        for (const char* typed : {"+ 3", "0.3e1", "3 x"}) {
            searchBox(d)->setText(QString::fromLatin1(typed));
            QCOMPARE(columnTexts(list(d), 0), QStringList({"3"}));
        }
    });
    dialog.Lookup(false, results, LookupFile::People, m_db.connection());
}

void TestLookupDialog::dateSearchFindsTheRowsOfThatDay() {
    forLookup dialog;
    QStringList results;
    whenShown([this](forLookup* d) {
        auto* fields = child<QTreeWidget>(d, "lisSearchFields");
        // The field list is hidden, but choosing an entry in it still changes the column searched.
        fields->setCurrentItem(fields->findItems(QStringLiteral("Birth Date"), Qt::MatchExactly).value(0));
        searchBox(d)->setText(QStringLiteral("3/4/1950"));
        // Person 3 has the time 10:30 in the stored value. Comparing it with midnight of the day
        // would miss him, so the search has to cover the whole day.
        QCOMPARE(columnTexts(list(d), 0), QStringList({"1", "3"}));

        // There is no month 13. The text is refused with one notice, and the search is not run.
        searchBox(d)->setText(QStringLiteral("13/45/1950"));
        QCOMPARE(m_dialogs.shown.size(), 1);
        QCOMPARE(m_dialogs.last().text, QStringLiteral("Dates Need To Be In 'MM/DD/YYYY' Format"));
        QCOMPARE(m_dialogs.last().style, 64);
        QVERIFY(!m_dialogs.last().caption.has_value());
        QCOMPARE(columnTexts(list(d), 0), QStringList({"1", "3"})); // left as it was
    });
    dialog.Lookup(true, results, LookupFile::People, m_db.connection());
}

void TestLookupDialog::whereClauseAndSearchTextNarrowTheRows() {
    forLookup dialog;
    QStringList results;
    // The condition carries a question mark for its value, and the value goes along beside it.
    const BoundCondition born1950{QStringLiteral("People.BirthDate < ?"),
                                  {QDateTime(QDate(1951, 1, 1), QTime(0, 0))}};
    whenShown([](forLookup* d) {
        // Only Smith passes both conditions: smithers and Smyth match "Sm" but have no birth date,
        // and a missing date is not before 1951.
        QCOMPARE(columnTexts(list(d), 0), QStringList({"1"})); // the search ran before the dialog showed
        QCOMPARE(searchBox(d)->text(), QStringLiteral("Sm"));
        // The caller's condition stands in brackets, so an Or inside it could not loosen the
        // conditions joined on behind.
        QVERIFY(d->LastStatement().sql.contains(
            QLatin1String("Where (People.BirthDate < ?) And People.LastName Like ?")));
        searchBox(d)->clear();
        // Clearing the text ends the search but not the caller's condition: O'Brien and Smith were
        // both born in 1950, and Brown, born in 1961, stays out.
        QCOMPARE(columnTexts(list(d), 0), QStringList({"3", "1"}));
    });
    dialog.Lookup(true, results, LookupFile::People, m_db.connection(), born1950, QStringLiteral("Sm"));
}

void TestLookupDialog::headerClicksSortByText() {
    forLookup dialog;
    QStringList results;
    whenShown([](forLookup* d) {
        QHeaderView* header = list(d)->header();
        const auto click = [&](int column) { clickHeader(list(d), column); };
        click(0);
        // The IDs sort as texts, so 10 comes between 1 and 2.
        QCOMPARE(columnTexts(list(d), 0), QStringList({"1", "10", "2", "3", "5", "6", "7", "8", "9"}));
        click(0);
        QCOMPARE(columnTexts(list(d), 0), QStringList({"9", "8", "7", "6", "5", "3", "2", "10", "1"}));
        click(1); // another column keeps the direction
        // Falling order carried over from the ID column. The person without a first name comes
        // last, as missing values lead in rising order.
        QCOMPARE(columnTexts(list(d), 1),
                 QStringList({"Sean", "Sam", "Min", "Lin", "John", "Jane", "Cher", "Alice", ""}));
        QCOMPARE(header->sortIndicatorSection(), 1);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    });
    dialog.Lookup(true, results, LookupFile::People, m_db.connection());
}

void TestLookupDialog::showMoreLoadsFurtherPages() {
    testsupport::TempDatabase db;
    Connection& c = db.connection();
    createTables(c);
    // Two full pages and five rows over, so that the button has to stay after the first click and
    // go after the second.
    const int total = forLookup::FirstPageRows + forLookup::MoreRows + 5;
    c.beginTransaction();
    for (int i = 1; i <= total; ++i)
        c.execute(
            QStringLiteral("INSERT INTO People (UserID, FirstName, LastName) VALUES ('Admin', ?, 'Same')"),
            {i});
    c.commit();
    forLookup dialog;
    QStringList results;
    whenShown([total](forLookup* d) {
        auto* more = child<QPushButton>(d, "cmdMore");
        QCOMPARE(list(d)->topLevelItemCount(), forLookup::FirstPageRows);
        QVERIFY(!more->isHidden());
        QTest::mouseClick(more, Qt::LeftButton);
        QCOMPARE(list(d)->topLevelItemCount(), forLookup::FirstPageRows + forLookup::MoreRows);
        QVERIFY(!more->isHidden());
        QTest::mouseClick(more, Qt::LeftButton);
        QCOMPARE(list(d)->topLevelItemCount(), total);
        QVERIFY(more->isHidden());
        // Equal last names page by the key: every person once.
        QStringList ids = columnTexts(list(d), 0);
        ids.removeDuplicates();
        QCOMPARE(ids.size(), total);
    });
    dialog.Lookup(true, results, LookupFile::People, c);
}

// Calls the report directly, without a dialog. The error's number decides the form: ProgramError,
// which is 9999, gets two lines and the icon, while the other number gets three lines and none.
void TestLookupDialog::aFailedLoadIsToldInItsBox() {
    // Any error: three lines, the middle one saying the lookup cannot show; OK only, no icon.
    ReportLookupLoadFailure(platform::Error(3021, QStringLiteral("No current record.")));
    QCOMPARE(m_dialogs.last().text,
             QStringLiteral("Error 3021\r\nUnable To Display Lookup.\r\nNo current record."));
    QCOMPARE(m_dialogs.last().style, 0);
    QVERIFY(!m_dialogs.last().caption.has_value());
    // A fault the program found itself: its number and description, with the critical icon.
    ReportLookupLoadFailure(platform::Error(platform::ProgramError, QStringLiteral("New Search Type")));
    QCOMPARE(m_dialogs.last().text, QStringLiteral("9999\r\nNew Search Type"));
    QCOMPARE(m_dialogs.last().style, int(platform::mb::Critical));
    QVERIFY(!m_dialogs.last().caption.has_value());
}

void TestLookupDialog::aFailedPageIsReportedAndTheListKept() {
    testsupport::TempDatabase db;
    Connection& c = db.connection();
    createTables(c);
    c.beginTransaction();
    // One row more than a first page is the least that brings up the "Show More" button.
    for (int i = 1; i <= forLookup::FirstPageRows + 1; ++i)
        c.execute(QStringLiteral("INSERT INTO People (UserID, LastName) VALUES ('Admin', ?)"),
                  {QString::number(i)});
    c.commit();
    forLookup dialog;
    QStringList results;
    whenShown([&](forLookup* d) {
        // Nothing of the dialog holds the file between pages, so the table can go meanwhile.
        c.execute(QStringLiteral("DROP TABLE People"));
        QTest::mouseClick(child<QPushButton>(d, "cmdMore"), Qt::LeftButton);
        QCOMPARE(m_dialogs.shown.size(), 1);
        // Only the words around the error number are compared, together with the engine's "no such
        // table".
        QVERIFY2(m_dialogs.last().text.startsWith(QLatin1String("Unexpected Error ")),
                 qPrintable(m_dialogs.last().text));
        QVERIFY(m_dialogs.last().text.contains(QLatin1String(" In LoadlstLookup\r\n\r\n")));
        QVERIFY(m_dialogs.last().text.contains(QLatin1String("no such table")));
        QCOMPARE(m_dialogs.last().caption, std::optional<QString>(QStringLiteral("Error In Program")));
        QCOMPARE(m_dialogs.last().style, 16);
        // The page that failed must not cost the user the rows already read.
        QCOMPARE(list(d)->topLevelItemCount(), forLookup::FirstPageRows);
        QVERIFY(d->isVisible());
    });
    dialog.Lookup(true, results, LookupFile::People, c);
    QCOMPARE(results, QStringList{QString()});
}

void TestLookupDialog::aHeaderClickSortsEveryRowNotThePageLoaded() {
    testsupport::TempDatabase db;
    fillPagedPersons(db.connection());
    forLookup dialog;
    QStringList results;
    whenShown([](forLookup* d) {
        auto* more = child<QPushButton>(d, "cmdMore");
        // The first page by last name holds persons 1 to 100, whose first names are the later ones.
        QCOMPARE(list(d)->topLevelItemCount(), forLookup::FirstPageRows);
        QCOMPARE(list(d)->topLevelItem(99)->text(3), QStringLiteral("Last100"));
        // The list starts sorted by last name in rising order, and a click on another column keeps
        // that direction.
        clickHeader(list(d), 1); // First Name, keeping the direction
        // The earliest first names belong to persons never loaded before the click: 131
        // ("Afirst000"), then 129 and 130, whose names differ only in case ("Afirst001", "afirst001").
        QCOMPARE(list(d)->topLevelItemCount(), forLookup::FirstPageRows);
        // Persons 129 and 130 count as equal without regard to case, so the lower ID goes first.
        QCOMPARE(columnTexts(list(d), 0).mid(0, 3), QStringList({"131", "129", "130"}));
        QCOMPARE(list(d)->topLevelItem(0)->text(1), QStringLiteral("Afirst000"));
        QVERIFY(!more->isHidden());
        // The new order is part of the statement, so the file sorts all persons. Sorting the 100
        // loaded rows could not bring up person 131.
        QVERIFY(d->LastStatement().sql.endsWith(QLatin1String(" Order By People.FirstName, People.ID")));
        QCOMPARE(list(d)->header()->sortIndicatorSection(), 1);
        QCOMPARE(list(d)->header()->sortIndicatorOrder(), Qt::AscendingOrder);
        // The same column again: the latest first names, read again from the file.
        clickHeader(list(d), 1);
        // The ID falls along with the name, so of the equal pair "Afirst065" and "afirst065"
        // person 2 now leads.
        QCOMPARE(columnTexts(list(d), 0).mid(0, 2), QStringList({"2", "1"}));
        QCOMPARE(list(d)->topLevelItem(0)->text(1), QStringLiteral("afirst065"));
        QVERIFY(d->LastStatement().sql.endsWith(
            QLatin1String(" Order By People.FirstName Desc, People.ID Desc")));
        QVERIFY(!more->isHidden());
        // The chosen row stays chosen when the new first page holds it.
        list(d)->setCurrentItem(list(d)->topLevelItem(60));
        // Row 60 is person 62. By last name in falling order the first page holds persons 131 down
        // to 32, so that row is still there to be chosen again.
        const QString chosen = list(d)->currentItem()->text(0);
        clickHeader(list(d), 3); // Last Name, still descending
        QCOMPARE(list(d)->topLevelItem(0)->text(3), QStringLiteral("Last131"));
        QCOMPARE(list(d)->currentItem()->text(0), chosen);
    });
    dialog.Lookup(true, results, LookupFile::People, db.connection());
}

void TestLookupDialog::pagesFollowTheClickedOrder_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("clicks"); // one: ascending; two: descending
    // The list opens in rising order of last name. One click on another column keeps the
    // direction, and the second click on it reverses it.
    for (int clicks : {1, 2}) {
        const char* way = clicks == 1 ? "ascending" : "descending";
        // Equal names in other cases break ties by the key.
        QTest::addRow("first name %s", way) << 1 << clicks;
        // Mostly empty: page ends fall on rows without a value.
        QTest::addRow("middle name %s", way) << 2 << clicks;
        // The number column orders as its text: 1, 10, 100, 101, ...
        QTest::addRow("ID %s", way) << 0 << clicks;
        // Dates by their day, not as month-first text; some persons have none.
        QTest::addRow("birth date %s", way) << 4 << clicks;
    }
}

void TestLookupDialog::pagesFollowTheClickedOrder() {
    QFETCH(int, column);
    QFETCH(int, clicks);
    // The order the file gives: empty values first, letters without regard to case, ties by ID.
    QVector<PagedPerson> expected = pagedPersons();
    // Gives each person a text whose plain comparison matches the order of the column. The ID is a
    // text here too, names are lowered, and a date in ISO form sorts by day. A missing value stays
    // null so that the sort can put it first.
    const auto key = [column](const PagedPerson& p) -> QVariant {
        switch (column) {
        case 0:
            return QString::number(p.id);
        case 1:
            return p.first.toString().toLower();
        case 2:
            return p.middle.isNull() ? QVariant() : QVariant(p.middle.toString().toLower());
        default:
            return p.birth.isNull() ? QVariant() : QVariant(p.birth.toDateTime().toString(Qt::ISODate));
        }
    };
    // A missing value goes before a present one, then the texts decide, then the ID as a number.
    // With two missing values only the ID counts, which orders the 110 persons without a middle
    // name.
    std::sort(expected.begin(), expected.end(), [&](const PagedPerson& a, const PagedPerson& b) {
        const QVariant ka = key(a), kb = key(b);
        if (ka.isNull() != kb.isNull())
            return ka.isNull();
        if (!ka.isNull() && ka.toString() != kb.toString())
            return ka.toString() < kb.toString();
        return a.id < b.id;
    });
    // Turns the whole order round, ties and missing values included, as the statement does by
    // putting Desc on both the column and the ID.
    if (clicks == 2)
        std::reverse(expected.begin(), expected.end());
    QStringList expectedIds;
    for (const PagedPerson& p : expected)
        expectedIds << QString::number(p.id);

    testsupport::TempDatabase db;
    fillPagedPersons(db.connection());
    forLookup dialog;
    QStringList results;
    whenShown([&](forLookup* d) {
        for (int i = 0; i < clicks; ++i)
            clickHeader(list(d), column);
        auto* more = child<QPushButton>(d, "cmdMore");
        // A click on a header starts again with one page, even after two clicks in a row.
        QCOMPARE(list(d)->topLevelItemCount(), forLookup::FirstPageRows);
        while (!more->isHidden())
            QTest::mouseClick(more, Qt::LeftButton);
        // All 131 IDs in the worked-out order: a row lost or repeated where two pages meet would
        // show here.
        QCOMPARE(columnTexts(list(d), 0), expectedIds);
    });
    dialog.Lookup(true, results, LookupFile::People, db.connection());
    QVERIFY(m_dialogs.shown.isEmpty());
}

void TestLookupDialog::rowsChangedBetweenPagesNeitherRepeatNorHide_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("nextPage"); // the last names "Show More" lists first
    // By offset, the next page would begin again at Last100.
    QTest::newRow("added before the last row shown")
        << "INSERT INTO People (ID, UserID, LastName) VALUES (500, 'Admin', 'Last050b')"
        << QStringList({"Last101", "Last102"});
    // The same name as the last row shown, with a later ID: it follows that row.
    QTest::newRow("added beside the last row shown")
        << "INSERT INTO People (ID, UserID, LastName) VALUES (500, 'Admin', 'last100')"
        << QStringList({"last100", "Last101"});
    // "Last100a" sorts straight behind "Last100", where the next page begins.
    QTest::newRow("added after the last row shown")
        << "INSERT INTO People (ID, UserID, LastName) VALUES (500, 'Admin', 'Last100a')"
        << QStringList({"Last100a", "Last101"});
    // By offset, the next page would leave out Last101.
    QTest::newRow("removed from the rows shown")
        << "DELETE FROM People WHERE ID = 20" << QStringList({"Last101", "Last102"});
}

void TestLookupDialog::rowsChangedBetweenPagesNeitherRepeatNorHide() {
    QFETCH(QString, change);
    QFETCH(QStringList, nextPage);
    testsupport::TempDatabase db;
    Connection& c = db.connection();
    fillPagedPersons(c);
    forLookup dialog;
    QStringList results;
    whenShown([&](forLookup* d) {
        QCOMPARE(list(d)->topLevelItemCount(), forLookup::FirstPageRows);
        // Kept to show later that loading more does not touch the rows already listed.
        const QStringList firstPage = columnTexts(list(d), 0);
        c.execute(change); // another window of the program writes meanwhile
        auto* more = child<QPushButton>(d, "cmdMore");
        QTest::mouseClick(more, Qt::LeftButton);
        // The two rows directly behind the first page, which is where a shifted page would show.
        QCOMPARE(columnTexts(list(d), 3).mid(forLookup::FirstPageRows, 2), nextPage);
        while (!more->isHidden())
            QTest::mouseClick(more, Qt::LeftButton);
        // The rows shown are those listed before and every row after the last of them, once each.
        const QStringList ids = columnTexts(list(d), 0);
        QCOMPARE(ids.mid(0, forLookup::FirstPageRows), firstPage);
        // And binds before Or, so this counts the persons after Last100 plus the added one if it
        // is called last100, which the comparison by name alone leaves out. That makes 31 rows for
        // the removed person and for Last050b, and 32 for the other two changes.
        const int rowsAfter = c.scalar(QStringLiteral("SELECT Count(*) FROM People WHERE ID > 0 AND "
                                                      "LastName > 'Last100' COLLATE NOCASE OR ID = 500 "
                                                      "AND LastName = 'last100'"))
                                  .toInt();
        QCOMPARE(ids.size(), forLookup::FirstPageRows + rowsAfter);
        // A set drops repeats, so an equal size means that no person is listed twice.
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
    });
    dialog.Lookup(true, results, LookupFile::People, c);
}

void TestLookupDialog::entryPointsReturnTheChosenKey() {
    whenShown([](forLookup* d) {
        QTest::keyClicks(searchBox(d), "O'");
        QTest::keyClick(searchBox(d), Qt::Key_Return);
    });
    // "O'" leaves O'Brien alone, and Return takes him as the chosen row.
    QCOMPARE(LookupPersonID(m_db.connection()), std::optional<int>(3));

    whenShown([](forLookup* d) { QTest::keyClick(searchBox(d), Qt::Key_Escape); });
    // A cancelled lookup gives no value at all, so a caller cannot mistake it for an ID.
    QCOMPARE(LookupPersonID(m_db.connection()), std::nullopt);

    whenShown([](forLookup* d) {
        QTest::keyClicks(searchBox(d), "smi");
        QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
    });
    // "smi" finds the user Ann Smith, whose key is a text and not a number.
    QCOMPARE(LookupUserID(m_db.connection()), std::optional<QString>(QStringLiteral("Asmith")));

    whenShown([](forLookup* d) { QTest::mouseClick(child<QPushButton>(d, "cmdCancel"), Qt::LeftButton); });
    QCOMPARE(LookupUserID(m_db.connection()), std::nullopt);
}

void TestLookupDialog::keystrokesReadThroughTheSearchColumnsIndex_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("index");
    // The names have to match the indexes that the table builders make, because the test looks for
    // them in the plan's text.
    const QString people = QStringLiteral("ix_PeopleSearchLastName");
    const QString contacts = QStringLiteral("ix_GeneralContactCompany");
    QTest::newRow("persons, list all") << LookupFile::People << QString() << people;
    QTest::newRow("persons, one letter") << LookupFile::People << QStringLiteral("S") << people;
    QTest::newRow("persons, three letters") << LookupFile::People << QStringLiteral("Smi") << people;
    QTest::newRow("persons, apostrophe") << LookupFile::People << QStringLiteral("o'b") << people;
    QTest::newRow("contacts, list all") << LookupFile::GeneralContact << QString() << contacts;
    QTest::newRow("contacts, two letters") << LookupFile::GeneralContact << QStringLiteral("Ac") << contacts;
}

// A keystroke reads the first page through the index of the column searched, in its order: neither a
// scan of the whole table nor a sort of its rows, however many there are.
void TestLookupDialog::keystrokesReadThroughTheSearchColumnsIndex() {
    QFETCH(int, type);
    QFETCH(QString, typed);
    QFETCH(QString, index);
    forLookup dialog;
    QStringList results;
    // Lives outside the drive function, since the plan is asked for after the dialog has closed.
    BoundCondition statement;
    whenShown([&](forLookup* d) {
        if (!typed.isEmpty())
            QTest::keyClicks(searchBox(d), typed);
        // The statement of the last key typed, which is the one that has to be quick.
        statement = d->LastStatement();
    });
    dialog.Lookup(true, results, type, m_db.connection());
    QVERIFY(!statement.sql.isEmpty());
    const QStringList steps = planOf(m_db.connection(), statement);
    QVERIFY(!steps.isEmpty());
    // Each step has to name the index. "TEMP B-TREE" is SQLite's word for sorting rows on the
    // side, which would mean reading all the matches before showing the first page.
    for (const QString& step : std::as_const(steps)) {
        QVERIFY2(step.contains(index), qPrintable(steps.join(QLatin1String("; "))));
        QVERIFY2(!step.contains(QLatin1String("TEMP B-TREE")), qPrintable(steps.join(QLatin1String("; "))));
    }
    if (!typed.isEmpty()) // a search reads only the rows that start with the text
        QVERIFY2(steps.first().startsWith(QLatin1String("SEARCH")), qPrintable(steps.first()));
}

void TestLookupDialog::everyOrderOfThePersonsIsReadFromAnIndex_data() {
    QTest::addColumn<bool>("removedToo");
    QTest::addColumn<QString>("typed");
    QTest::newRow("active persons") << false << QString();
    QTest::newRow("every person") << true << QString();
    QTest::newRow("active persons, a search") << false << QStringLiteral("Sm");
    QTest::newRow("every person, a search") << true << QStringLiteral("Sm");
}

// Each header click, in each direction, reads its first page through an index, whatever the number of
// persons: never a scan of the table. Without a search the index gives the order itself, so nothing
// is sorted and the read stops after a page; with one, the persons found through the search's index
// are read (in the search column's order straight from it) and only they are sorted.
void TestLookupDialog::everyOrderOfThePersonsIsReadFromAnIndex() {
    QFETCH(bool, removedToo);
    QFETCH(QString, typed);
    // Matches a step that ends with the table's name, such as "SCAN People", with or without the
    // word TABLE. "SCAN People USING INDEX ..." goes on behind the name and is allowed, as it
    // reads through an index.
    const QRegularExpression tableScan(QStringLiteral("^SCAN (TABLE )?\\S+$"));
    const int searched = 3; // Last Name
    forLookup dialog;
    QStringList results;
    whenShown([&](forLookup* d) {
        if (removedToo)
            QTest::mouseClick(child<QCheckBox>(d, "cbIncludeInactive"), Qt::LeftButton);
        if (!typed.isEmpty())
            QTest::keyClicks(searchBox(d), typed);
        QHeaderView* header = list(d)->header();
        for (int column = 0; column < list(d)->columnCount(); ++column) {
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                // A click on the sort column reverses it; a click on another keeps the direction.
                if (header->sortIndicatorSection() != column)
                    clickHeader(list(d), column);
                // Up to two clicks are needed. After column 0 in falling order, the click on
                // column 1 keeps it falling, and this one turns it to rising.
                if (header->sortIndicatorOrder() != order)
                    clickHeader(list(d), column);
                QCOMPARE(header->sortIndicatorSection(), column);
                QCOMPARE(header->sortIndicatorOrder(), order);
                const QStringList steps = planOf(m_db.connection(), d->LastStatement());
                // Column, direction and steps together, so that a failing check says which of the
                // many orders it was.
                const QString plan = QStringLiteral("column %1 %2: ").arg(column).arg(int(order)) +
                                     steps.join(QLatin1String("; "));
                QVERIFY2(!steps.isEmpty(), qPrintable(plan));
                for (const QString& step : steps)
                    QVERIFY2(!tableScan.match(step).hasMatch(), qPrintable(plan));
                // With a search, sorting the few persons found is accepted in other columns. In
                // the searched column itself the index already gives the order.
                if (typed.isEmpty() || column == searched)
                    QVERIFY2(!plan.contains(QLatin1String("TEMP B-TREE")), qPrintable(plan));
                // SQLite turns the pattern "Sm%" into a lower and an upper bound on the last name.
                // Both bounds in the first step show that only the matching part of the index is
                // read.
                if (!typed.isEmpty())
                    QVERIFY2(steps.first().startsWith(QLatin1String("SEARCH")) &&
                                 steps.first().contains(QLatin1String("LastName>? AND LastName<?")),
                             qPrintable(plan));
            }
        }
    });
    dialog.Lookup(true, results, LookupFile::People, m_db.connection());
}

// Starts a full QApplication, which the dialog's widgets need.
QTEST_MAIN(TestLookupDialog)
#include "tst_lookupdialog.moc"
