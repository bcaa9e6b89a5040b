#pragma once

// The formula language of report files (selections, formulas, conditions, field objects).
// See README.md in this folder for the language and its rules on nulls and case.

#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>
#include <vector>

namespace platform::printengine {

// Static types. Any: known only when the formula runs (a field of an undeclared type).
enum class ValueType { Null, Number, String, Boolean, Date, DateTime, Any };
QString typeName(ValueType type);

// A formula that cannot be read, checked or evaluated; `code` is an engine error code. `where`
// names the report, subreport and formula or object the fault lies in, as far as it is known.
struct FormulaError {
    FormulaError(int errorCode, QString text) : code(errorCode), message(std::move(text)) {}
    int code;
    QString message;
    QString where;
    QString text() const { return where.isEmpty() ? message : where + QStringLiteral(": ") + message; }
    // Names the innermost place once; outer places go in front.
    void at(const QString& place) {
        if (where.isEmpty())
            where = place;
    }
    void within(const QString& outer) {
        where = where.isEmpty() ? outer : outer + QStringLiteral(", ") + where;
    }
};

// How deep a formula may nest (parentheses, operators, If, Not, calls) and how long a chain of
// formulas naming formulas may be: deeper ones are refused, so none can exhaust the stack.
inline constexpr int MaxFormulaNesting = 100;
inline constexpr int MaxFormulaChain = 32;

// Names a formula uses, resolved when it is checked, and their values when it runs. Resolving
// gives a slot number that evaluation hands back.
class FormulaScope {
public:
    virtual ~FormulaScope() = default;
    // Each returns false with a message when the name is unknown.
    virtual bool resolveField(const QString& alias, const QString& column, int& slot, ValueType& type,
                              QString& message) = 0;
    virtual bool resolveFormula(const QString& name, int& slot, ValueType& type, QString& message) = 0;
    virtual bool resolveParameter(const QString& name, int& slot, ValueType& type, QString& message) = 0;
    virtual bool resolveTable(const QString& alias, int& slot, QString& message) = 0;
    // A function that is not built in: its parameter types and result type.
    virtual bool resolveFunction(const QString& name, int& slot, std::vector<ValueType>& parameters,
                                 ValueType& result, QString& message) = 0;

    virtual QVariant fieldValue(int slot) = 0;
    virtual QVariant formulaValue(int slot) = 0;
    virtual QVariant parameterValue(int slot) = 0;
    virtual QString tableLocation(int slot) = 0;
    // Arguments already converted to the parameter types; raises FormulaError on failure.
    virtual QVariant callFunction(int slot, const QVariantList& args) = 0;
};

struct FormulaNode;

// A parsed formula. Values: null is an invalid QVariant; numbers are double, texts QString,
// Booleans bool, dates QDate, date-times QDateTime.
class Formula {
public:
    Formula();
    ~Formula();
    Formula(Formula&&) noexcept;
    Formula& operator=(Formula&&) noexcept;

    // Raises FormulaError (FormulaSyntax) when the text does not parse. An empty or blank text
    // parses to an empty formula.
    static Formula parse(const QString& text);
    bool isEmpty() const { return !m_root; }

    // Resolves every name against the scope and works out the type; raises FormulaError.
    ValueType check(FormulaScope& scope);
    // Runs the checked formula; raises FormulaError (EvaluationFailed) on a run-time fault.
    QVariant evaluate(FormulaScope& scope) const;

    // The names of formulas this one refers to ({@Name}), as written.
    QStringList formulaReferences() const;

private:
    std::unique_ptr<FormulaNode> m_root;
};

// Order of two values for sorting: nulls first, texts without case, dates and numbers by value.
int compareForSort(const QVariant& a, const QVariant& b);
// Truth of a condition value: null counts as false.
bool isTrue(const QVariant& value);
// A value as report text: numbers without a fraction as integers, others with two decimals in
// the locale's form; dates as MM/dd/yyyy unless `format` says otherwise; null as "".
QString displayText(const QVariant& value, const QString& format = {});

} // namespace platform::printengine
