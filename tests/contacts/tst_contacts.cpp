// "General Contacts": adding, modifying and removing contacts, the checks of a save and of closing,
// and the hand-over to the print window.
#include "ContactsFixture.h"
#include "RecordingWorkspace.h"

#include "codetables/CodeListBox.h"
#include "contacts/forContacts.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MaskedEdit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using contactsfixture::child;
using contactsfixture::LoggedIn;
namespace mb = platform::mb;

namespace {

platform::ListView* list(QWidget* w) {
    return child<platform::ListView>(w, QStringLiteral("lvGeneralContacts"));
}
// Works for the masked phone boxes as well: the tests reach mebPhone and mebFax as QLineEdit here
// and as MaskedEdit where they need the digits. The note is a QPlainTextEdit and has to be looked
// up with its own type.
QLineEdit* box(QWidget* w, const char* name) {
    return child<QLineEdit>(w, QLatin1String(name));
}
// QPushButton::click() does nothing on a disabled button, so a test that uses this also depends on
// the button being enabled. Tests that call butlvGeneralContacts_Click directly go past that
// state.
void click(QWidget* w, const char* name) {
    child<QPushButton>(w, QLatin1String(name))->click();
}
void selectRow(QWidget* w, int index) {
    list(w)->setCurrentItem(list(w)->row(index));
}

} // namespace

// Each test builds its own LoggedIn and then its own window, so no test relies on rows or boxes
// left by another. The index of butlvGeneralContacts picks the command: 0 saves the entry, 1
// removes the selected contact, 2 loads it for modifying. What the user would see is read from
// p.boxes, and what was stored is read with p.value().
class TestContacts : public QObject {
    Q_OBJECT

private slots:
    // Add, modify and remove one contact, checking the stored row and the list at each step.
    void contactCycle() {
        // Declared before the window so that it outlives it, as locals are destroyed in reverse
        // order.
        LoggedIn p;
        forContacts w(session());
        QCOMPARE(w.windowTitle(), QStringLiteral("General Contacts"));
        QCOMPARE(list(&w)->rowCount(), 0);
        QCOMPARE(list(&w)->toolTip(), QStringLiteral("# Listed = 0"));

        // The blanks around the company are there to be trimmed: the stored value below is "Acme
        // Care". The address keeps its leading blank and is stored as " 1 Main St", so trimming
        // must not be spread to that box.
        box(&w, "tbCompany")->setText(QStringLiteral("  Acme Care  "));
        child<CodeListBox>(&w, QStringLiteral("combGeneralContactType"))
            ->setCurrentText(QStringLiteral("SUPPLIER"));
        // The phones are typed key by key, so the digits pass through the mask as a user's would.
        // "5551234567" is stored as those ten digits and listed as "(555) 123-4567".
        QTest::keyClicks(box(&w, "mebPhone"), QStringLiteral("5551234567"));
        box(&w, "tbPhoneExt")->setText(QStringLiteral("12"));
        QTest::keyClicks(box(&w, "mebFax"), QStringLiteral("5559876543"));
        box(&w, "tbAddress")->setText(QStringLiteral(" 1 Main St"));
        box(&w, "tbState")->setText(QStringLiteral("OH"));
        // An extension without its phone number is kept too: the 9 comes back into the box on
        // Modify and is still stored after the update.
        box(&w, "tbOtherExt")->setText(QStringLiteral("9"));
        child<QPlainTextEdit>(&w, QStringLiteral("tbNote"))
            ->setPlainText(QStringLiteral("Delivers on Mondays"));
        click(&w, "butlvGeneralContacts_0");

        QCOMPARE(p.boxes.shown.size(), 0);
        // The queries need no Where because the table holds this one contact. The ID is kept to
        // prove later that an update changes this row and does not replace it with a new one.
        const QVariant id = p.value(QStringLiteral("Select ID From GeneralContact"));
        // Joining with || gives Null as soon as one part is Null, so this single comparison also
        // proves that each of the eight columns was filled. Nothing in the test sets Active; the 1
        // comes from the save itself.
        QCOMPARE(p.value(QStringLiteral(
                             "Select Company || '|' || Phone || '|' || Fax || '|' || PhoneExt || '|' || "
                             "Address || '|' || State || '|' || GeneralContactType || '|' || Active "
                             "From GeneralContact"))
                     .toString(),
                 QStringLiteral("Acme Care|5551234567|5559876543|12| 1 Main St|OH|SUPPLIER|1"));
        // An empty phone box stores an empty value, not a masked one.
        QVERIFY(
            p.value(QStringLiteral("Select Coalesce(Cell, '') From GeneralContact")).toString().isEmpty());
        // Adding a contact leaves DateModified empty; it is first set by an update.
        QVERIFY(p.value(QStringLiteral("Select DateModified From GeneralContact")).isNull());
        QCOMPARE(list(&w)->rowCount(), 1);
        QCOMPARE(list(&w)->cellText(0, QStringLiteral("Phone")), QStringLiteral("(555) 123-4567"));
        QCOMPARE(list(&w)->cellText(0, QStringLiteral("Company")), QStringLiteral("Acme Care"));
        // The new contact becomes the current row, which is why the Modify click below needs no
        // selectRow before it.
        QCOMPARE(list(&w)->currentItem(), list(&w)->row(0));
        QVERIFY(box(&w, "tbCompany")->text().isEmpty());

        // Modify: the contact is read afresh into its list row and the boxes, phones as their digits;
        // a phone it has not shows no pattern.
        click(&w, "butlvGeneralContacts_2");
        QCOMPARE(list(&w)->cellText(0, QStringLiteral("Cell")), QString());
        QCOMPARE(list(&w)->cellText(0, QStringLiteral("Phone")), QStringLiteral("(555) 123-4567"));
        QVERIFY(w.isModifying());
        // With the list and the Remove button disabled, the contact being edited can be neither
        // switched nor deleted before the update is finished.
        QVERIFY(!list(&w)->isEnabled());
        // One button serves both saves: its caption turns to Update while a contact is being
        // modified, and the same index 0 then writes to the existing row.
        QCOMPARE(child<QPushButton>(&w, QStringLiteral("butlvGeneralContacts_0"))->text(),
                 QStringLiteral("&Update"));
        QVERIFY(!child<QPushButton>(&w, QStringLiteral("butlvGeneralContacts_1"))->isEnabled());
        QCOMPARE(child<platform::MaskedEdit>(&w, QStringLiteral("mebPhone"))->digits(),
                 QStringLiteral("5551234567"));
        QCOMPARE(box(&w, "tbPhoneExt")->text(), QStringLiteral("12"));
        QCOMPARE(box(&w, "tbOtherExt")->text(), QStringLiteral("9"));
        // Only the city is changed. The phone and both extensions are compared after the save
        // because they must survive a trip through the boxes and back.
        box(&w, "tbCity")->setText(QStringLiteral("Dayton"));
        click(&w, "butlvGeneralContacts_0");

        QCOMPARE(p.value(QStringLiteral("Select Count(*) From GeneralContact")).toInt(), 1);
        QCOMPARE(p.value(QStringLiteral("Select ID From GeneralContact")), id);
        QCOMPARE(p.value(QStringLiteral("Select City || '|' || Phone || '|' || PhoneExt || '|' || OtherExt "
                                        "From GeneralContact"))
                     .toString(),
                 QStringLiteral("Dayton|5551234567|12|9"));
        // The stamp comes from the fixture's fixed clock, so it can be compared exactly.
        QCOMPARE(p.value(QStringLiteral("Select DateModified From GeneralContact")).toDateTime(),
                 p.system.fixedNow);
        QVERIFY(!w.isModifying());
        QCOMPARE(list(&w)->rowCount(), 1);
        QCOMPARE(list(&w)->cellText(0, QStringLiteral("City")), QStringLiteral("Dayton"));

        // Modified and updated again without a change: nothing is written, DateModified stays.
        const QDateTime stamped = p.system.fixedNow;
        // The clock moves on a day first. Without that, an unwanted write would store the same
        // time again and the check of DateModified could not tell it from no write at all.
        p.system.fixedNow = stamped.addDays(1);
        click(&w, "butlvGeneralContacts_2");
        click(&w, "butlvGeneralContacts_0");
        QVERIFY(!w.isModifying());
        QCOMPARE(p.value(QStringLiteral("Select DateModified From GeneralContact")).toDateTime(), stamped);
        QCOMPARE(list(&w)->cellText(0, QStringLiteral("City")), QStringLiteral("Dayton"));

        // Remove: No keeps it, Yes deletes row and list item.
        selectRow(&w, 0);
        // The answer has to be queued before the click, because the question comes up while the
        // click is still being handled.
        p.boxes.answers.enqueue(mb::IdNo);
        click(&w, "butlvGeneralContacts_1");
        QCOMPARE(p.boxes.last().text, QStringLiteral("Delete selected Contact?"));
        QCOMPARE(p.boxes.last().style, 260);
        QCOMPARE(p.value(QStringLiteral("Select Count(*) From GeneralContact")).toInt(), 1);
        p.boxes.answers.enqueue(mb::IdYes);
        // Answering No leaves the contact selected, so the second attempt works without selecting
        // it again.
        click(&w, "butlvGeneralContacts_1");
        QCOMPARE(p.value(QStringLiteral("Select Count(*) From GeneralContact")).toInt(), 0);
        QCOMPARE(list(&w)->rowCount(), 0);
        // The list is read again after each save and removal: its count is the one stored.
        QCOMPARE(list(&w)->toolTip(), QStringLiteral("# Listed = 0"));
    }

    // A save needs a company, or a first and a last name together. The "saved" column is the
    // expected outcome, and each failing row breaks the rule in one way.
    void saveNeedsCompanyOrBothNames_data() {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("saved");
        QTest::newRow("company alone") << "Acme"
                                       << ""
                                       << "" << true;
        QTest::newRow("both names") << ""
                                    << "Ann"
                                    << "Lee" << true;
        QTest::newRow("first name alone") << ""
                                          << "Ann"
                                          << "" << false;
        QTest::newRow("last name alone") << ""
                                         << ""
                                         << "Lee" << false;
        // Blanks count as empty, so three boxes filled with spaces are refused like three empty
        // ones.
        QTest::newRow("blanks only") << "   "
                                     << "  "
                                     << " " << false;
    }
    void saveNeedsCompanyOrBothNames() {
        QFETCH(QString, company);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(bool, saved);
        LoggedIn p;
        forContacts w(session());
        w.show();
        QApplication::setActiveWindow(&w);
        // A widget reports focus only in an active window, so the focus check further down would
        // fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        box(&w, "tbCompany")->setText(company);
        box(&w, "tbFirst")->setText(first);
        box(&w, "tbLast")->setText(last);
        w.butlvGeneralContacts_Click(0);
        // The count is checked in both cases, so a refusal that still wrote a row would be caught.
        QCOMPARE(p.value(QStringLiteral("Select Count(*) From GeneralContact")).toInt(), saved ? 1 : 0);
        if (!saved) {
            QCOMPARE(p.boxes.last().text,
                     QStringLiteral("Please either enter a Company Name or both a First And Last Name"));
            QCOMPARE(p.boxes.last().style, int(mb::Information));
            // Focus may arrive only after further events have run, hence the retrying check.
            QTRY_VERIFY(box(&w, "tbCompany")->hasFocus());
            QCOMPARE(box(&w, "tbFirst")->text(), first); // the entry stays
        }
    }

    // The boxes take no more than their columns hold, the e-mail box included.
    void boxesTakeTheirColumnSizes() {
        LoggedIn p;
        forContacts w(session());
        // Pairs each entry box with the column it is saved to. The phone boxes and the note are
        // not in the table.
        const QList<std::pair<const char*, const char*>> boxes = {
            {"tbCompany", "Company"},     {"tbFirst", "FirstName"}, {"tbLast", "LastName"},
            {"rtbEmailAddress", "Email"}, {"tbAddress", "Address"}, {"tbCity", "City"},
            {"tbState", "State"},         {"tbZip", "Zip"},         {"tbPhoneExt", "PhoneExt"},
            {"tbOtherExt", "OtherExt"}};
        for (const auto& [name, column] : boxes) {
            int size = 0;
            // The expected size is read from the database's own column definition, so a changed
            // column makes this test fail until the box follows.
            for (const auto& info : SharedConnection().columns(QStringLiteral("GeneralContact")))
                if (info.name == QLatin1String(column))
                    size = info.definedSize;
            // The size stays 0 when no column has the given name. This stops a misspelt or renamed
            // column from being compared as if it had a length.
            QVERIFY2(size > 0, column);
            QCOMPARE(box(&w, name)->maxLength(), size);
        }
        // Typing goes through the real input path: of 60 characters the box keeps the first 50.
        QTest::keyClicks(box(&w, "rtbEmailAddress"), QString(60, QLatin1Char('x')));
        QCOMPARE(box(&w, "rtbEmailAddress")->text().size(), 50);
    }

    // A typed company or first name, or a contact being modified, holds the window open. A last
    // name alone does not, and SkipPendingSaves overrides all of it, even with both a typed
    // company and a contact being modified.
    void closeIsRefusedWithWorkInProgress_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("modifying");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<bool>("closes");
        QTest::newRow("nothing typed") << "" << false << false << true;
        QTest::newRow("company typed") << "tbCompany" << false << false << false;
        QTest::newRow("first name typed") << "tbFirst" << false << false << false;
        QTest::newRow("last name alone is discarded") << "tbLast" << false << false << true;
        QTest::newRow("modifying") << "" << true << false << false;
        QTest::newRow("pending saves skipped") << "tbCompany" << true << true << true;
    }
    void closeIsRefusedWithWorkInProgress() {
        // This local hides the helper function box(), so the line edit is looked up with child()
        // below.
        QFETCH(QString, box);
        QFETCH(bool, modifying);
        QFETCH(bool, skip);
        QFETCH(bool, closes);
        LoggedIn p;
        // Inserted before the window is built, because the window reads its list when it opens and
        // the modifying rows need a contact to select.
        SharedConnection().execute(QStringLiteral("Insert Into GeneralContact (Company) Values ('Acme')"));
        forContacts w(session());
        w.show();
        if (modifying) {
            selectRow(&w, 0);
            w.butlvGeneralContacts_Click(2);
        }
        // The text goes in after Modify, since Modify fills the boxes from the stored contact and
        // would overwrite it.
        if (!box.isEmpty())
            child<QLineEdit>(&w, box)->setText(QStringLiteral("Someone"));
        session().SkipPendingSaves = skip;
        // QWidget::close() returns false when the window refuses the close event, so the result
        // can be compared directly with the expected one.
        QCOMPARE(w.close(), closes);
        if (!closes)
            QCOMPARE(p.boxes.last().text,
                     QStringLiteral("Please resolve the work in progress for the current contact"));
        else
            QVERIFY(p.boxes.shown.isEmpty());
        // Still the one inserted row: neither a refused nor an accepted close saves what was
        // typed.
        QCOMPARE(p.value(QStringLiteral("Select Count(*) From GeneralContact")).toInt(), 1);
    }

    void commandsWithoutSelectionAsk() {
        LoggedIn p;
        forContacts w(session());
        // The handlers are called directly on a window with an empty list. Each must stop at its
        // own message, and Modify must not enter the modifying state.
        w.butlvGeneralContacts_Click(1);
        QCOMPARE(p.boxes.last().text, QStringLiteral("Please select a Contact to remove"));
        w.butlvGeneralContacts_Click(2);
        QCOMPARE(p.boxes.last().text, QStringLiteral("Please select a Contact to edit"));
        QVERIFY(!w.isModifying());
    }

    // Every row is listed at load, sorted by type; header clicks keep the direction on a new column.
    void listsAndSorts() {
        LoggedIn p;
        // Type, company and city are chosen so that the three columns sort the rows differently; a
        // sort on the wrong column would give another order. All three rows are inserted with
        // Active 0, so the count of 3 also shows that inactive contacts are listed.
        const QStringList rows = {"PERSONAL|Bravo|Zed", "BUSINESS|Alpha|Mid", "SUPPLIER|Charlie|Alder"};
        for (const QString& row : rows) {
            const QStringList cells = row.split(QLatin1Char('|'));
            SharedConnection().execute(
                QStringLiteral("Insert Into GeneralContact (GeneralContactType, Company, City, Active) "
                               "Values (?, ?, ?, 0)"),
                {cells[0], cells[1], cells[2]});
        }
        forContacts w(session());
        // Reads one column from top to bottom into a comma-separated string, so an order can be
        // compared in one step.
        const auto column = [&](const char* caption) {
            QStringList texts;
            for (int i = 0; i < list(&w)->rowCount(); ++i)
                texts << list(&w)->cellText(i, QLatin1String(caption));
            return texts.join(QLatin1Char(','));
        };
        QCOMPARE(list(&w)->toolTip(), QStringLiteral("# Listed = 3"));
        QCOMPARE(column("Type"), QStringLiteral("BUSINESS,PERSONAL,SUPPLIER"));
        const int company = list(&w)->columnIndex(QStringLiteral("Company"));
        // The list starts ascending by type, and the first click on Company keeps that direction.
        // The second click on the same header reverses it, and City then takes over the descending
        // order: Zed, Mid, Alder.
        list(&w)->headerClicked(company);
        QCOMPARE(column("Company"), QStringLiteral("Alpha,Bravo,Charlie"));
        list(&w)->headerClicked(company);
        QCOMPARE(column("Company"), QStringLiteral("Charlie,Bravo,Alpha"));
        list(&w)->headerClicked(list(&w)->columnIndex(QStringLiteral("City")));
        QCOMPARE(column("City"), QStringLiteral("Zed,Mid,Alder"));
    }

    // Print hands the types to the print window; without one it says so plainly.
    void printGoesToThePrintWindow() {
        LoggedIn p;
        // The window gets a pointer to this workspace, so it is declared first and outlives the
        // window.
        testsupport::RecordingWorkspace workspace;
        workspace.printing = false;
        forContacts w(session(), &workspace);
        click(&w, "butPrint");
        QCOMPARE(p.boxes.last().text, QStringLiteral("Printing the general contacts is not available yet."));

        workspace.printing = true;
        click(&w, "butPrint");
        // The type box's entries, in the box's order.
        auto* types = child<CodeListBox>(&w, QStringLiteral("combGeneralContactType"));
        QStringList offered;
        for (int i = 0; i < types->count(); ++i)
            offered << types->itemText(i);
        // Guards the comparison below: if the type box were empty, the expected text would be
        // built from nothing.
        QCOMPARE(offered.size(), 4);
        // One recorded call after two clicks: the refused first click handed nothing over.
        QCOMPARE(workspace.calls,
                 QStringList{QStringLiteral("general contacts ") + offered.join(QLatin1Char(','))});
    }
};

QTEST_MAIN(TestContacts)
#include "tst_contacts.moc"
