// The formula language: parsing, checking names and types, evaluating, nulls and case.
#include "platform/printengine/Formula.h"
#include "platform/printengine/PrintEngine.h"

#include <QDate>
#include <QLocale>
#include <QTest>

using namespace platform::printengine;

namespace {

// Fields of one row, a few formulas and parameters, and one outside function.
class Scope : public FormulaScope {
public:
    // One field as the checker and the evaluator see it. The type stands apart from the value, so
    // a null field still has a type to be checked against.
    struct FieldDef {
        QString alias, column;
        ValueType type;
        QVariant value;
    };
    // A field's position here is its slot: resolveField hands out the index and fieldValue reads
    // the same entry back. Each type must agree with the value beside it, because the check goes
    // by the one and the evaluation by the other.
    QVector<FieldDef> fields{
        {"People", "ID", ValueType::Number, qlonglong(7)},
        {"People", "LastName", ValueType::String, QStringLiteral("Smith")},
        {"People", "MiddleName", ValueType::String, QVariant()}, // null
        {"People", "BirthDate", ValueType::DateTime, QDateTime(QDate(1950, 3, 4), QTime(0, 0))},
        {"People", "Active", ValueType::Number, qlonglong(1)},
        {"CaseNote", "Note", ValueType::String, QStringLiteral("  two\r\nlines  ")},
    };
    // The index in this list is the formula's slot, shared with compiled, state and m_types. Loop1
    // and Loop2 name each other on purpose, to make a ring.
    QVector<std::pair<QString, QString>> formulaTexts{
        {"DateEnded", "Date(2020, 1, 31)"},
        {"Loop1", "{@Loop2} + 1"},
        {"Loop2", "{@Loop1} + 1"},
        {"FullName", "{People.LastName} & \", \" & \"John\""},
    };
    // Sized by hand to the four entries of formulaTexts, as is state below; a fifth formula needs
    // both counts raised, or resolveFormula would index past their end.
    std::vector<Formula> compiled = std::vector<Formula>(4);
    // Progress per formula: 0 is not looked at yet, 1 is being parsed and checked, 2 is done with
    // its type in m_types.
    QVector<int> state = QVector<int>(4, 0);

    // Linear search by table and column, ignoring case. On a miss only the message is set; slot
    // and type keep what the caller had in them.
    bool resolveField(const QString& alias, const QString& column, int& slot, ValueType& type,
                      QString& m) override {
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].alias.compare(alias, Qt::CaseInsensitive) == 0 &&
                fields[i].column.compare(column, Qt::CaseInsensitive) == 0) {
                slot = i;
                type = fields[i].type;
                return true;
            }
        m = QStringLiteral("no field");
        return false;
    }
    // Compiles a named formula the first time it is mentioned. Its check gets this same scope, so
    // formulas that it names are resolved by re-entering this method, and state tells a finished
    // formula from one still under way.
    bool resolveFormula(const QString& name, int& slot, ValueType& type, QString& m) override {
        for (int i = 0; i < formulaTexts.size(); ++i)
            if (formulaTexts[i].first.compare(name, Qt::CaseInsensitive) == 0) {
                slot = i;
                // Reached again while its own check is still running. For {@Loop1}: Loop1 goes to
                // 1, its text asks for Loop2, which goes to 1 and asks for Loop1, found at 1 here.
                // Without this test the recursion would not end.
                if (state[i] == 1)
                    throw FormulaError{errc::FormulaCycle, QStringLiteral("ring")};
                if (state[i] == 0) {
                    // Must be set before the check below, which may come back here for the same
                    // name. An exception leaves it at 1, which does not reach another test row
                    // because run builds a new Scope each time.
                    state[i] = 1;
                    compiled[size_t(i)] = Formula::parse(formulaTexts[i].second);
                    m_types[i] = compiled[size_t(i)].check(*this);
                    state[i] = 2;
                }
                // A second mention of a finished formula skips the compiling and takes the type
                // stored the first time.
                type = m_types[i];
                return true;
            }
        m = QStringLiteral("no formula");
        return false;
    }
    bool resolveParameter(const QString& name, int& slot, ValueType& type, QString& m) override {
        if (name.compare(QLatin1String("PreparedBy"), Qt::CaseInsensitive) != 0) {
            m = QStringLiteral("no parameter");
            return false;
        }
        slot = 0;
        type = ValueType::String;
        return true;
    }
    bool resolveTable(const QString& alias, int& slot, QString& m) override {
        // People is the one table known by location, though fields also exist under CaseNote;
        // another alias gives slot -1 and false. The message is filled in either way and matters
        // only with false.
        slot = alias.compare(QLatin1String("People"), Qt::CaseInsensitive) == 0 ? 0 : -1;
        m = QStringLiteral("no table");
        return slot == 0;
    }
    // Declares one outside function, Twice, with a single Number parameter. The params list is
    // what a call's argument count and types can be checked against.
    bool resolveFunction(const QString& name, int& slot, std::vector<ValueType>& params, ValueType& result,
                         QString& m) override {
        if (name.compare(QLatin1String("Twice"), Qt::CaseInsensitive) != 0) {
            m = QStringLiteral("no function");
            return false;
        }
        slot = 0;
        params = {ValueType::Number};
        result = ValueType::Number;
        return true;
    }
    // No bounds check: the slot has to be one that resolveField gave out.
    QVariant fieldValue(int slot) override { return fields[slot].value; }
    // Evaluates afresh on each call, with no stored result. It relies on resolveFormula having
    // filled compiled for this slot, which is why check must come before evaluate.
    QVariant formulaValue(int slot) override { return compiled[size_t(slot)].evaluate(*this); }
    QVariant parameterValue(int) override { return QStringLiteral("Ann Lee"); }
    QString tableLocation(int) override { return QStringLiteral("/data/KVHomeA.mdb"); }
    QVariant callFunction(int, const QVariantList& args) override { return args.at(0).toDouble() * 2; }

private:
    QHash<int, ValueType> m_types;
};

// Takes a text through parse, check and evaluate in that order, on a Scope of its own, so rows
// share no state. The type is handed out before evaluating, and a FormulaError from any of the
// three steps passes through to the caller.
QVariant run(const QString& text, ValueType* type = nullptr) {
    Scope scope;
    Formula f = Formula::parse(text);
    const ValueType t = f.check(scope);
    if (type)
        *type = t;
    return f.evaluate(scope);
}

} // namespace

class TestFormula : public QObject {
    Q_OBJECT
private slots:
    // Fixes the locale so that expected texts do not depend on the machine: "1,234.50" with its
    // comma, and 03/04/1950 read as March 4.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void evaluates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected");
        // null is an invalid QVariant; evaluates() takes that as "the result must be null".
        const QVariant yes = true, no = false, null;
        QTest::newRow("number") << "1 + 2 * 3" << QVariant(7.0);
        QTest::newRow("parentheses") << "(1 + 2) * 3" << QVariant(9.0);
        // Division keeps the fraction; whole-number division would give 3.
        QTest::newRow("division") << "7 / 2" << QVariant(3.5);
        // The minus belongs to the field alone: -7 + 1 is -6, where -(7 + 1) would be -8.
        QTest::newRow("negation") << "-{People.ID} + 1" << QVariant(-6.0);
        QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\"" << QVariant("say \"hi\"");
        QTest::newRow("single quotes") << "'Formula Error'" << QVariant("Formula Error");
        QTest::newRow("concatenation") << "\"a\" & 1 & \"b\"" << QVariant("a1b");
        QTest::newRow("chr") << "\"a\" & CHR(13) & \"b\"" << QVariant("a\rb");
        QTest::newRow("field equals") << "{People.ID} = 7" << yes;
        QTest::newRow("not equal") << "{People.ID} <> 7" << no;
        QTest::newRow("compare text without case") << "{People.LastName} = \"SMITH\"" << yes;
        QTest::newRow("names without case") << "{people.lastname} < \"t\"" << yes;
        QTest::newRow("keywords without case") << "TRUE and not FALSE" << yes;
        // The upper end belongs to the range: the ID is 7.
        QTest::newRow("in range") << "{People.ID} in 5 To 7" << yes;
        QTest::newRow("out of range") << "{People.ID} in 8 to 9" << no;
        // Also ignores case: by character code the capital S of "Smith" would sort before "r" and
        // fall outside.
        QTest::newRow("text range") << "{People.LastName} in \"r\" to \"t\"" << yes;
        QTest::newRow("date range") << "{People.BirthDate} in Date(1950,1,1) To Date(1950,12,31)" << yes;
        QTest::newRow("date compare") << "{People.BirthDate} < DateValue(\"1950-03-05\")" << yes;
        QTest::newRow("if then else") << "If {People.Active} = 1 Then \"on\" Else \"off\"" << QVariant("on");
        QTest::newRow("if without else") << "If false Then \"on\"" << null;
        QTest::newRow("or") << "{People.ID} = 1 Or {People.ID} = 7" << yes;
        // Read as true Or (false And false), which is true; grouped from the left it would be
        // false.
        QTest::newRow("and binds tighter than or") << "true Or false And false" << yes;
        QTest::newRow("formula") << "{@DateEnded}" << QVariant(QDate(2020, 1, 31));
        QTest::newRow("formula without case") << "{@fullname}" << QVariant("Smith, John");
        QTest::newRow("parameter") << "{?preparedby}" << QVariant("Ann Lee");
        // Only the blanks at the two ends go; the line break inside stays.
        QTest::newRow("trim") << "Trim({CaseNote.Note})" << QVariant("two\r\nlines");
        QTest::newRow("len") << "Len(\"abc\")" << QVariant(3.0);
        QTest::newRow("totext number") << "ToText(1234.5)" << QVariant("1,234.50");
        QTest::newRow("totext decimals") << "ToText({People.ID}, 0)" << QVariant("7");
        QTest::newRow("totext date") << "ToText({People.BirthDate}, \"yyyy/MM/dd\")"
                                     << QVariant("1950/03/04");
        QTest::newRow("date from parts") << "Date(2024, 2, 29)" << QVariant(QDate(2024, 2, 29));
        QTest::newRow("datevalue") << "DateValue(\"03/04/1950\")" << QVariant(QDate(1950, 3, 4));
        QTest::newRow("date difference") << "Date(2020,1,31) - Date(2020,1,1)" << QVariant(30.0);
        // Adding a number counts days and carries over the month's end.
        QTest::newRow("date plus days") << "Date(2020,1,31) + 1" << QVariant(QDate(2020, 2, 1));
        QTest::newRow("table location") << "TableLocation({People.ID})" << QVariant("/data/KVHomeA.mdb");
        QTest::newRow("table location by name")
            << "TableLocation(\"people\")" << QVariant("/data/KVHomeA.mdb");
        QTest::newRow("outside function") << "twice(21)" << QVariant(42.0);
        // The comment stops at the line break, so the + 1 after it still counts.
        QTest::newRow("comment") << "1 // the rest is a comment\n+ 1" << QVariant(2.0);
        // Nulls.
        QTest::newRow("isnull") << "IsNull({People.MiddleName})" << yes;
        QTest::newRow("isnull of value") << "IsNull({People.LastName})" << no;
        // Null is not the same as empty text: the comparison yields null rather than true.
        QTest::newRow("null compares unknown") << "{People.MiddleName} = \"\"" << null;
        QTest::newRow("null in not") << "Not ({People.MiddleName} = \"x\")" << null;
        // One false side settles an And, and in the next row one true side settles an Or, whatever
        // the null side would be.
        QTest::newRow("false and null") << "false And {People.MiddleName} = \"x\"" << no;
        QTest::newRow("true or null") << "true Or {People.MiddleName} = \"x\"" << yes;
        QTest::newRow("null concatenates empty") << "\"a\" & {People.MiddleName} & \"b\"" << QVariant("ab");
        // Len of null is 0, so the sum is 1, not null.
        QTest::newRow("null arithmetic") << "Len({People.MiddleName}) + 1" << QVariant(1.0);
        QTest::newRow("null condition takes else")
            << "If {People.MiddleName} = \"x\" Then 1 Else 2" << QVariant(2.0);
        // The expected value is valid empty text, so this row goes through the comparison and not
        // the null branch.
        QTest::newRow("trim of null") << "Trim({People.MiddleName})" << QVariant("");
    }
    void evaluates() {
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        const QVariant actual = run(text);
        if (!expected.isValid()) {
            // Accepts both an invalid QVariant and a typed one that holds null.
            QVERIFY2(!actual.isValid() || actual.isNull(), qPrintable(actual.toString()));
            return;
        }
        // Compared as dates, so a result that carries a time of day as well matches on its date
        // part.
        if (expected.typeId() == QMetaType::QDate)
            QCOMPARE(actual.toDate(), expected.toDate());
        else
            QCOMPARE(actual, expected);
    }

    void rejects_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::newRow("unclosed text") << "\"abc" << errc::FormulaSyntax;
        QTest::newRow("unclosed field") << "{People.ID = 1" << errc::FormulaSyntax;
        QTest::newRow("dangling operator") << "1 +" << errc::FormulaSyntax;
        QTest::newRow("missing then") << "If true \"a\" Else \"b\"" << errc::FormulaSyntax;
        QTest::newRow("field without table") << "{ID} = 1" << errc::FormulaSyntax;
        QTest::newRow("stray character") << "1 # 2" << errc::FormulaSyntax;
        QTest::newRow("two values") << "1 2" << errc::FormulaSyntax;
        QTest::newRow("unknown field") << "{People.Nope} = 1" << errc::FormulaName;
        QTest::newRow("unknown table") << "{Nobody.ID} = 1" << errc::FormulaName;
        QTest::newRow("unknown formula") << "{@Nope}" << errc::FormulaName;
        QTest::newRow("unknown parameter") << "{?Nope}" << errc::FormulaName;
        QTest::newRow("unknown function") << "Nope(1)" << errc::FormulaName;
        QTest::newRow("text against number") << "{People.ID} = \"7\"" << errc::FormulaType;
        QTest::newRow("and of numbers") << "1 And 2" << errc::FormulaType;
        QTest::newRow("if needs boolean") << "If 1 Then 2 Else 3" << errc::FormulaType;
        QTest::newRow("branches differ") << "If true Then 1 Else \"a\"" << errc::FormulaType;
        QTest::newRow("text times number") << "\"a\" * 2" << errc::FormulaType;
        QTest::newRow("wrong argument count") << "Trim(\"a\", \"b\")" << errc::FormulaType;
        // Wrong twice over: two arguments where Twice declares one, and the first is a Boolean.
        QTest::newRow("outside function argument") << "Twice(true = false, 1)" << errc::FormulaType;
        QTest::newRow("ring of formulas") << "{@Loop1}" << errc::FormulaCycle;
    }
    // QFAIL is reached only if run returns normally. Another kind of exception is not caught here,
    // so it fails the row too.
    void rejects() {
        QFETCH(QString, text);
        QFETCH(int, code);
        try {
            run(text);
            QFAIL("no error");
        } catch (const FormulaError& e) {
            QCOMPARE(e.code, code);
            QVERIFY(!e.message.isEmpty());
        }
    }

    // However deep a formula nests, it is refused with a message, not a stack overflow; a formula
    // of ordinary depth is not.
    void nestingHasALimit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // nested(2) gives "((1)) + 1".
        const auto nested = [](int depth) {
            return QString(depth, u'(') + u'1' + QString(depth, u')') + QStringLiteral(" + 1");
        };
        QTest::newRow("20,000 parentheses") << nested(20000) << false;
        QTest::newRow("5,000 parentheses") << nested(5000) << false;
        QTest::newRow("40 parentheses") << nested(40) << true;
        // No parentheses here: a long chain of operators must meet the limit as well. The accepted
        // rows, 40 deep and 60 terms, keep the limit from being set too low for ordinary formulas.
        QStringList terms(20000, QStringLiteral("1"));
        QTest::newRow("20,000 terms of one sum") << terms.join(u'+') << false;
        QTest::newRow("60 terms of one sum") << terms.mid(0, 60).join(u'+') << true;
        QTest::newRow("20,000 Nots") << QStringLiteral("Not ").repeated(20000) + QStringLiteral("true")
                                     << false;
        QTest::newRow("20,000 minus signs")
            << QStringLiteral("- ").repeated(20000) + QStringLiteral("1") << false;
        QTest::newRow("20,000 calls")
            << QStringLiteral("Trim(").repeated(20000) + QStringLiteral("\"a\"") + QString(20000, u')')
            << false;
        QTest::newRow("20,000 nested Ifs")
            << QStringLiteral("If true Then 1 Else ").repeated(20000) + u'0' << false;
    }
    void nestingHasALimit() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        try {
            run(text);
            QVERIFY2(accepted, "a formula nested too deep was taken");
        } catch (const FormulaError& e) {
            QVERIFY2(!accepted, qPrintable(e.message));
            QCOMPARE(e.code, errc::FormulaSyntax);
            // Other syntax errors share the code, so the wording is what proves that the depth
            // limit refused it.
            QVERIFY2(e.message.contains(QStringLiteral("nests more than")), qPrintable(e.message));
        }
    }

    void types() {
        ValueType t;
        run(QStringLiteral("{People.ID} = 1 And {People.Active} = 1"), &t);
        QCOMPARE(t, ValueType::Boolean);
        run(QStringLiteral("{People.LastName} & \"\""), &t);
        QCOMPARE(t, ValueType::String);
        run(QStringLiteral("Date(2020,1,1)"), &t);
        QCOMPARE(t, ValueType::Date);
        // Blank text is not a syntax error; it parses to an empty formula.
        QVERIFY(Formula::parse(QStringLiteral("   ")).isEmpty());
    }

    // These texts pass parsing and checking and fail only on their values: the ID is 7, so the
    // divisor is 0, and February has no day 30.
    void runtimeFaults() {
        for (const char* text : {"1 / ({People.ID} - 7)", "Date(2021, 2, 30)", "DateValue(\"not a date\")"}) {
            try {
                run(QString::fromLatin1(text));
                QFAIL(text);
            } catch (const FormulaError& e) {
                QCOMPARE(e.code, errc::EvaluationFailed);
            }
        }
    }

    // Without a format, a whole number shows no decimals and a fraction shows two, while a date
    // with a time shows the date alone. Null shows as empty text and does not count as true.
    void displayTexts() {
        QCOMPARE(displayText(QVariant()), QString());
        QCOMPARE(displayText(7.0), QStringLiteral("7"));
        QCOMPARE(displayText(2.5), QStringLiteral("2.50"));
        QCOMPARE(displayText(QDateTime(QDate(2021, 5, 6), QTime(13, 0))), QStringLiteral("05/06/2021"));
        QCOMPARE(displayText(QDate(2021, 5, 6), QStringLiteral("d MMM yyyy")), QStringLiteral("6 May 2021"));
        QVERIFY(!isTrue(QVariant()));
        QVERIFY(isTrue(QStringLiteral("TRUE")));
    }
};

QTEST_MAIN(TestFormula)
#include "tst_formula.moc"
