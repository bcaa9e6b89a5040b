// What the print windows hand to the report driver, worked out without a window: the chooser's
// lists and extra selections, its caption, and the selections and filter label of the notes,
// error-log and general-contacts print windows, also run through the formula language to show
// that a category or type with quotes selects exactly itself.
#include "../core/ProgramFolderFixture.h"
#include "TestSupport.h"
#include "platform/printengine/Formula.h"
#include "printing/PrintSelections.h"
#include "services/Session.h"

#include <QtTest>

using platform::printengine::Formula;
using platform::printengine::FormulaError;
using platform::printengine::FormulaScope;
using platform::printengine::ValueType;

namespace {

// One row of CaseNote, ErrorLog or GeneralContact fields, for running a selection on it.
class RowScope : public FormulaScope {
public:
    // Keys have to be spelled just as resolveField builds them, alias, dot, column, since
    // fieldValue looks values up by that same string. A key missing from the map gives an invalid
    // QVariant, not an error.
    QVariantMap row; // "Alias.Field" -> value
    // A slot is an index into this list. resolveField appends to it while a formula is checked,
    // and fieldValue reads it while the formula is evaluated, so entries must not be removed or
    // reordered in between.
    QStringList names;

    // Binds a field reference to a slot and a type. A field outside the table is refused with a
    // message, so a selection that misspells a field name fails here instead of comparing against
    // an empty value.
    bool resolveField(const QString& alias, const QString& column, int& slot, ValueType& type,
                      QString& message) override {
        const QString name = alias + u'.' + column;
        // The types are fixed here because the check needs them before it sees any row. A
        // selection that uses another field needs an entry here as well as a value in the test
        // rows.
        static const QMap<QString, ValueType> known = {
            {QStringLiteral("CaseNote.PeopleID"), ValueType::Number},
            {QStringLiteral("CaseNote.Category"), ValueType::String},
            {QStringLiteral("CaseNote.NoteDate"), ValueType::DateTime},
            {QStringLiteral("ErrorLog.DateEntered"), ValueType::DateTime},
            {QStringLiteral("GeneralContact.GeneralContactType"), ValueType::String},
        };
        if (!known.contains(name)) {
            message = QStringLiteral("unknown field ") + name;
            return false;
        }
        type = known.value(name);
        // The slot is taken before the name is appended, so it is the index the name is about to
        // get: the first field resolved gets 0, the second 1. A field resolved twice gets two
        // slots that read the same value.
        slot = static_cast<int>(names.size());
        names << name;
        return true;
    }
    // Formulas, parameters, tables and library functions are all refused, so only selections built
    // from plain fields and the language's own functions can run on this scope. The extra
    // selection on {@DateEnded}, for instance, cannot.
    bool resolveFormula(const QString&, int&, ValueType&, QString& message) override {
        message = QStringLiteral("no formulas");
        return false;
    }
    bool resolveParameter(const QString&, int&, ValueType&, QString& message) override {
        message = QStringLiteral("no parameters");
        return false;
    }
    bool resolveTable(const QString&, int&, QString& message) override {
        message = QStringLiteral("no tables");
        return false;
    }
    bool resolveFunction(const QString&, int&, std::vector<ValueType>&, ValueType&,
                         QString& message) override {
        message = QStringLiteral("no library");
        return false;
    }
    QVariant fieldValue(int slot) override { return row.value(names.at(slot)); }
    // The resolvers for these kinds hand out no slots, so these readers have nothing to look up
    // and return empty values.
    QVariant formulaValue(int) override { return {}; }
    QVariant parameterValue(int) override { return {}; }
    QString tableLocation(int) override { return {}; }
    QVariant callFunction(int, const QVariantList&) override { return {}; }
};

// The rows of `rows` that a selection keeps, by their position; an empty selection keeps all.
QList<int> selected(const QString& selection, const QVector<QVariantMap>& rows) {
    // Failures come back as negative numbers, which no row position can be: -1 for a selection
    // that is not a condition, -2 for one that raises a FormulaError. A broken selection therefore
    // can't pass for one that simply keeps no rows, even where the expected list is empty.
    try {
        Formula formula = Formula::parse(selection);
        QList<int> kept;
        for (int i = 0; i < rows.size(); ++i) {
            // The formula is parsed once, but each row gets its own scope with an empty slot list.
            // That is why the check is repeated inside the loop: it fills the names that
            // fieldValue indexes during evaluation.
            RowScope scope;
            scope.row = rows.at(i);
            // Tested before the check, because an empty selection has no condition whose type
            // could be Boolean. It stands for no restriction, as with all dates of the error log.
            if (formula.isEmpty()) {
                kept << i;
                continue;
            }
            if (formula.check(scope) != ValueType::Boolean)
                return {-1};
            if (platform::printengine::isTrue(formula.evaluate(scope)))
                kept << i;
        }
        return kept;
    } catch (const FormulaError& e) {
        // The list {-2} alone would not tell what went wrong, so the selection and the parser's
        // message go to the test output.
        qWarning("%s: %s", qPrintable(selection), qPrintable(e.message));
        return {-2};
    }
}

// Midnight unless an hour is given. Rows with an hour show that a date condition looks at the day
// and not at the moment.
QDateTime at(int y, int m, int d, int hour = 0) {
    return QDateTime(QDate(y, m, d), QTime(hour, 0));
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once per row; column names and types there must match
// the QFETCH lines.
class TestPrintSelections : public QObject {
    Q_OBJECT
private slots:
    // Every item of both lists: the report it prints and the extra selection its text gives.
    void listItemsPrintTheirReports_data() {
        QTest::addColumn<bool>("listings");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<QString>("extra");
        // Both extras start with " And ", so they only make sense appended to a selection that
        // already holds a condition.
        const QString active = QStringLiteral(" And {@DateEnded} = ''");
        const QString yes = QStringLiteral(" And {MedicalHistory.Response} = 1");
        const struct {
            bool listings;
            const char* text;
            const char* base;
            QString extra;
        } rows[] = {
            {true, "Record Face Sheet", "lisFaceSheet", {}},
            {true, "Record Face Sheet With Notes", "lisFaceSheet", {}},
            {true, "Medications Listing - All", "lisMedications", {}},
            {true, "Medications Listing - Active", "lisMedications", active},
            {false, "Personal Information", "PersonalInformation", {}},
            {false, "Family Medical History", "FamilyMedical", {}},
            {false, "Family Contacts", "FamilyContact", {}},
            {false, "Insurance Information", "Insurance", {}},
            {false, "Physicians Record", "Doctor", {}},
            {false, "Doctors Office Visits", "OfficeVisit", {}},
            {false, "Active Medications Record", "Medications", active},
            {false, "All Medications Record", "Medications", {}},
            {false, "Hospitalization Record", "Hospital", {}},
            {false, "Special Contacts", "SpecialContacts", {}},
            {false, "Medical History Check-List", "MedicalHistory", {}},
            {false, "Medical History Check-List - Yes", "MedicalHistory", yes},
        };
        // Positions are counted separately for the two lists, so the order of rows within each
        // group is the expected order on screen. "Medications Listing - All" gets position 2 of
        // the listings, while "Personal Information", the fifth row, gets position 0 of the forms.
        int listing = 0, form = 0;
        for (const auto& r : rows) {
            const int position = r.listings ? listing++ : form++;
            QTest::addRow("%s", r.text) << r.listings << position << QString::fromLatin1(r.text)
                                        << QString::fromLatin1(r.base) << r.extra;
        }
    }
    void listItemsPrintTheirReports() {
        QFETCH(bool, listings);
        QFETCH(int, position);
        QFETCH(QString, text);
        QFETCH(QString, baseName);
        QFETCH(QString, extra);
        const QVector<PrintListItem>& list = listings ? ListingReports() : FormReports();
        // The size is compared first: a failed QCOMPARE leaves the function, so at() is not
        // reached with a position beyond a shortened list. It also catches an added item that has
        // no row in the table; both numbers change together with the table.
        QCOMPARE(list.size(), listings ? 4 : 12);
        QCOMPARE(list.at(position).text, text);
        QCOMPARE(list.at(position).baseName, baseName);
        // The extra selection is derived from the item's text, not its position, so rewording an
        // item can change what it prints.
        QCOMPARE(listings ? ListingExtraSelection(text) : FormExtraSelection(text), extra);
    }

    // The rules read the text as it is: case counts, and both words are needed.
    void extraSelectionsFollowTheTextExactly() {
        // QCOMPARE treats a null and an empty QString as equal, so these lines require only that
        // no extra text comes back.
        QCOMPARE(FormExtraSelection(QStringLiteral("active medications record")), QString());
        QCOMPARE(FormExtraSelection(QStringLiteral("Medications")), QString());
        // The blank between the dash and "Yes" is missing, and that is enough for the rule not to
        // apply.
        QCOMPARE(FormExtraSelection(QStringLiteral("Check-List -Yes")), QString());
        // The medications rule wins over " - Yes" on the forms; the listings know only the first.
        QCOMPARE(FormExtraSelection(QStringLiteral("Active Medications - Yes")),
                 QStringLiteral(" And {@DateEnded} = ''"));
        QCOMPARE(ListingExtraSelection(QStringLiteral("Check-List - Yes")), QString());
    }

    void chooserCaptionNamesThePerson() {
        testsupport::ProgramFolder program;
        program.installCompleteDatabase();
        auto& db = program.db();
        db.execute(
            QStringLiteral("Insert Into People (UserID, FirstName, LastName) Values ('ann', 'Jane', 'Doe')"));
        // Read straight after its own insert, because the next insert replaces the value.
        const int jane = static_cast<int>(db.lastInsertRowId());
        db.execute(
            QStringLiteral("Insert Into People (UserID, FirstName, LastName) Values ('ann', Null, 'Doe')"));
        const int noFirst = static_cast<int>(db.lastInsertRowId());

        // Zero and negative IDs both mean blank forms, and the caption keeps its trailing blank
        // after the colon.
        QCOMPARE(PrintChooserCaption(db, 0), QStringLiteral("Printing Blank Forms: "));
        QCOMPARE(PrintChooserCaption(db, -1), QStringLiteral("Printing Blank Forms: "));
        QCOMPARE(PrintChooserCaption(db, jane),
                 QStringLiteral("Printing Forms: Doe, Jane (ID# %1)").arg(jane));
        // A missing first name leaves the comma's blank and the one before "(ID#".
        QCOMPARE(PrintChooserCaption(db, noFirst),
                 QStringLiteral("Printing Forms: Doe,  (ID# %1)").arg(noFirst));
        // No row: the read fails and the caller keeps its caption.
        const platform::Error e = testsupport::expectError([&] { PrintChooserCaption(db, 99999); });
        QVERIFY(e.number() != -1);
    }

    // A document of pages says what it is and whose: the form's title and the person, last name
    // first; a name missing in part leaves no stray comma, and a form of no one is its title alone.
    void documentTitleNamesFormAndPerson() {
        testsupport::ProgramFolder program;
        program.installCompleteDatabase();
        auto& db = program.db();
        // A null QString is stored as Null, while a string of blanks is stored as it stands. That
        // lets the cases below tell a missing name from a blank one. Returns the new row's ID.
        const auto add = [&db](const QString& first, const QString& last) {
            db.execute(
                QStringLiteral("Insert Into People (UserID, FirstName, LastName) Values ('ann', ?, ?)"),
                {first.isNull() ? QVariant() : QVariant(first), last.isNull() ? QVariant() : QVariant(last)});
            return long(db.lastInsertRowId());
        };
        const QString form = QStringLiteral("Record Face Sheet");
        QCOMPARE(DocumentTitle(db, form, add(QStringLiteral("Ben"), QStringLiteral("Carter"))),
                 QStringLiteral("Record Face Sheet - Carter, Ben"));
        QCOMPARE(DocumentTitle(db, form, add(QStringLiteral("Zoë"), QStringLiteral("O'Hara / Smith"))),
                 QStringLiteral("Record Face Sheet - O'Hara / Smith, Zoë"));
        QCOMPARE(DocumentTitle(db, form, add(QString(), QStringLiteral("Doe"))),
                 QStringLiteral("Record Face Sheet - Doe"));
        // Blanks in the first name count as missing, so with no last name either, not even the " -
        // " remains.
        QCOMPARE(DocumentTitle(db, form, add(QStringLiteral("  "), QString())), form);
        QCOMPARE(DocumentTitle(db, form, BlankPeopleID), form);
        QCOMPARE(DocumentTitle(db, form, -1), form);
        // An ID without a row gives the bare title here, whereas PrintChooserCaption raises an
        // error for the same ID.
        QCOMPARE(DocumentTitle(db, form, 99999), form);
        // Closing comes last because every case above needs the open database. Even then the title
        // is returned alone and no error escapes.
        db.close();
        QCOMPARE(DocumentTitle(db, form, 1), form);
    }

    void formulaStringValue_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<bool>("isText");
        QTest::addColumn<QString>("value");
        QTest::newRow("double quotes") << "\"Record Face Sheet\"" << true << "Record Face Sheet";
        QTest::newRow("single quotes, blanks around") << "  'Notes' " << true << "Notes";
        // Without the C++ escapes the formula reads "O""Brien": the doubled quote stands for one
        // quote character and does not end the string.
        QTest::newRow("a quote doubled inside") << "\"O\"\"Brien\"" << true << "O\"Brien";
        QTest::newRow("empty") << "\"\"" << true << "";
        // This begins and ends with a quote, so looking at the outer characters alone would take
        // it for one string. The single quote after the a closes the literal, and the rest makes
        // it an expression.
        QTest::newRow("a lone quote inside ends it") << "\"a\" & \"b\"" << false << "";
        QTest::newRow("a formula") << "{People.LastName}" << false << "";
        QTest::newRow("unclosed") << "\"abc" << false << "";
    }
    void formulaStringValue() {
        QFETCH(QString, formula);
        QFETCH(bool, isText);
        QFETCH(QString, value);
        const std::optional<QString> read = FormulaStringValue(formula);
        // Compared before the value is read, since a mismatch returns from the test. The
        // dereference below is then reached only when the optional holds a value.
        QCOMPARE(read.has_value(), isText);
        if (isText)
            QCOMPARE(*read, value);
    }

    void notesSelection_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("allDates");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("selection");
        const QDate mar8(2011, 3, 8);
        QTest::newRow("all, all dates") << AllEntries << true << mar8 << mar8 << "{CaseNote.PeopleID} = 12";
        // Equal first and last dates give a plain comparison with "=", not a range from a day to
        // itself.
        QTest::newRow("category, one day")
            << "GENERAL" << false << mar8 << mar8
            << "{CaseNote.PeopleID} = 12 And {CaseNote.Category} = 'GENERAL' And "
               "DateValue({CaseNote.NoteDate}) = Date(2011,3,8)";
        // Month and day are written without leading zeros, and the range crosses a year end, so
        // each of its two dates must carry its own year.
        QTest::newRow("all, a range") << AllEntries << false << QDate(2010, 12, 25) << QDate(2011, 1, 2)
                                      << "{CaseNote.PeopleID} = 12 And DateValue({CaseNote.NoteDate}) in "
                                         "Date(2010,12,25) To Date(2011,1,2)";
        // The dates are not swapped into order: the selection repeats them as picked.
        QTest::newRow("range as picked, last before first")
            << AllEntries << false << QDate(2011, 1, 31) << QDate(2011, 1, 1)
            << "{CaseNote.PeopleID} = 12 And DateValue({CaseNote.NoteDate}) in Date(2011,1,31) To "
               "Date(2011,1,1)";
        QTest::newRow("category, all dates: the pickers do not count")
            << "MEDICAL" << true << mar8 << QDate(2011, 4, 1)
            << "{CaseNote.PeopleID} = 12 And {CaseNote.Category} = 'MEDICAL'";
        // Only the exact AllEntries text lifts the category condition. In lower case it is an
        // ordinary category and gets compared like any other.
        QTest::newRow("<ALL> compared exactly")
            << "<all>" << true << mar8 << mar8
            << "{CaseNote.PeopleID} = 12 And {CaseNote.Category} = '<all>'";
        // The quote is doubled inside the literal, so DR'S becomes 'DR''S' and reads back as the
        // original text.
        QTest::newRow("a quote in the category")
            << "DR'S" << true << mar8 << mar8 << "{CaseNote.PeopleID} = 12 And {CaseNote.Category} = 'DR''S'";
    }
    void notesSelection() {
        QFETCH(QString, category);
        QFETCH(bool, allDates);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, selection);
        QCOMPARE(CaseNotesSelection(12, category, allDates, first, last), selection);
    }

    void errorLogSelection_data() {
        QTest::addColumn<bool>("allDates");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("selection");
        QTest::newRow("all dates: the whole log") << true << QDate(2011, 1, 1) << QDate(2011, 1, 31) << "";
        // No person's condition comes first here, unlike in the notes, so the date condition has
        // to stand at the very start.
        QTest::newRow("a range, no leading And")
            << false << QDate(2011, 1, 1) << QDate(2011, 1, 31)
            << "DateValue({ErrorLog.DateEntered}) in Date(2011,1,1) To Date(2011,1,31)";
        QTest::newRow("one day") << false << QDate(2026, 1, 15) << QDate(2026, 1, 15)
                                 << "DateValue({ErrorLog.DateEntered}) = Date(2026,1,15)";
    }
    void errorLogSelection() {
        QFETCH(bool, allDates);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, selection);
        QCOMPARE(ErrorLogSelection(allDates, first, last), selection);
    }

    void generalContactsSelectionAndLabel_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("label");
        QTest::newRow("<ALL>") << AllEntries << ""
                               << "";
        // The leading blank belongs to the selection only; the label begins directly with its
        // first word.
        QTest::newRow("a type, after one blank") << "SUPPLIER"
                                                 << " {GeneralContact.GeneralContactType} = 'SUPPLIER'"
                                                 << "Type Is Equal To 'SUPPLIER'";
        // The label is plain text: the driver quotes it when it becomes the report's filter formula.
        QTest::newRow("a quote in the type") << "O'NEIL"
                                             << " {GeneralContact.GeneralContactType} = 'O''NEIL'"
                                             << "Type Is Equal To 'O'NEIL'";
        // An empty type still produces a condition and a label. It is not the same as choosing all
        // entries.
        QTest::newRow("the empty type") << ""
                                        << " {GeneralContact.GeneralContactType} = ''"
                                        << "Type Is Equal To ''";
    }
    void generalContactsSelectionAndLabel() {
        QFETCH(QString, type);
        QFETCH(QString, selection);
        QFETCH(QString, label);
        QCOMPARE(GeneralContactsSelection(type), selection);
        QCOMPARE(GeneralContactsFilterLabel(type), label);
    }

    // Run on rows, a selection keeps exactly the rows it names: a category or type with quotes,
    // also one written to add a condition of its own, never widens it.
    void selectionsKeepExactlyTheirRows() {
        // Expected results are positions in this list. Row 0 has a time of 9:00, row 2 matches row
        // 0's category and day but belongs to person 13, and row 3 has a category that looks like
        // formula text.
        const QVector<QVariantMap> notes = {
            {{"CaseNote.PeopleID", 12},
             {"CaseNote.Category", "GENERAL"},
             {"CaseNote.NoteDate", at(2011, 3, 8, 9)}},
            {{"CaseNote.PeopleID", 12}, {"CaseNote.Category", "DR'S"}, {"CaseNote.NoteDate", at(2011, 3, 9)}},
            {{"CaseNote.PeopleID", 13},
             {"CaseNote.Category", "GENERAL"},
             {"CaseNote.NoteDate", at(2011, 3, 8)}},
            {{"CaseNote.PeopleID", 12},
             {"CaseNote.Category", "X' Or 'a'='a"},
             {"CaseNote.NoteDate", at(2011, 3, 1)}},
        };
        const QDate mar8(2011, 3, 8), mar9(2011, 3, 9);
        QCOMPARE(selected(CaseNotesSelection(12, AllEntries, true, mar8, mar8), notes),
                 (QList<int>{0, 1, 3}));
        // Row 0 is kept despite its 9:00 time because DateValue drops the time of day. Row 2 falls
        // out on the person alone.
        QCOMPARE(selected(CaseNotesSelection(12, QStringLiteral("GENERAL"), false, mar8, mar8), notes),
                 QList<int>{0});
        // Both ends of the range count: March 8 and March 9 are kept, and row 3, dated March 1, is
        // not.
        QCOMPARE(selected(CaseNotesSelection(12, AllEntries, false, mar8, mar9), notes), (QList<int>{0, 1}));
        QCOMPARE(selected(CaseNotesSelection(12, QStringLiteral("DR'S"), true, mar8, mar8), notes),
                 QList<int>{1});
        // Crafted to close the quote and add "Or 'a'='a": it matches only the row of that very text.
        QCOMPARE(selected(CaseNotesSelection(12, QStringLiteral("X' Or 'a'='a"), true, mar8, mar8), notes),
                 QList<int>{3});
        // No note of person 13 has this category, so nothing is kept. Had the quote ended the
        // literal, 'a'='a' would be true for every row and the result would not be empty.
        QCOMPARE(selected(CaseNotesSelection(13, QStringLiteral("X' Or 'a'='a"), true, mar8, mar8), notes),
                 QList<int>{});

        const QVector<QVariantMap> contacts = {
            {{"GeneralContact.GeneralContactType", "SUPPLIER"}},
            {{"GeneralContact.GeneralContactType", "O'NEIL"}},
            {{"GeneralContact.GeneralContactType", "DOCTOR"}},
        };
        QCOMPARE(selected(GeneralContactsSelection(AllEntries), contacts), (QList<int>{0, 1, 2}));
        QCOMPARE(selected(GeneralContactsSelection(QStringLiteral("O'NEIL")), contacts), QList<int>{1});
        QCOMPARE(selected(GeneralContactsSelection(QStringLiteral("x' Or '1'='1")), contacts), QList<int>{});

        // The first two rows lie late on the first day and at noon on the last day of January; the
        // third is the midnight just after. Comparing moments with the midnight of January 31
        // would lose the second row, so the list shows that whole days are compared.
        const QVector<QVariantMap> log = {
            {{"ErrorLog.DateEntered", at(2011, 1, 1, 23)}},
            {{"ErrorLog.DateEntered", at(2011, 1, 31, 12)}},
            {{"ErrorLog.DateEntered", at(2011, 2, 1)}},
        };
        QCOMPARE(selected(ErrorLogSelection(false, QDate(2011, 1, 1), QDate(2011, 1, 31)), log),
                 (QList<int>{0, 1}));
        QCOMPARE(selected(ErrorLogSelection(false, QDate(2011, 2, 1), QDate(2011, 2, 1)), log),
                 QList<int>{2});
        // With all dates set, the two dates passed are ignored: February 1 alone would keep only
        // row 2.
        QCOMPARE(selected(ErrorLogSelection(true, QDate(2011, 2, 1), QDate(2011, 2, 1)), log),
                 (QList<int>{0, 1, 2}));
    }
};

// Supplies main() and runs the slots of the class. The moc include after it is needed because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestPrintSelections)
#include "tst_printselections.moc"
