/*
 * Formula text is turned into a tree of nodes, checked against a scope and then computed to a
 * QVariant. The text is cut into tokens, a recursive-descent parser builds the tree, and the check
 * works out types and stores in the nodes the slots by which the scope knows its fields, formulas,
 * parameters, tables and functions. Evaluation reads those slots and looks up no names, so check
 * has to succeed before evaluate runs. Each stage reports trouble by throwing a FormulaError whose
 * code tells syntax, name, type and run-time errors apart. The value helpers at the end apply the
 * same null and conversion rules to sorting, conditions and display.
 */
#include "Formula.h"

#include "PrintEngine.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace platform::printengine {

// The words are made to fit into error messages such as "The operand of - must be a number, not a
// string".
QString typeName(ValueType type) {
    switch (type) {
    case ValueType::Null:
        return QStringLiteral("null");
    case ValueType::Number:
        return QStringLiteral("number");
    case ValueType::String:
        return QStringLiteral("string");
    case ValueType::Boolean:
        return QStringLiteral("Boolean");
    case ValueType::Date:
        return QStringLiteral("date");
    case ValueType::DateTime:
        return QStringLiteral("date-time");
    case ValueType::Any:
        return QStringLiteral("any");
    }
    // Reached only by a value outside the enumeration, as the switch names the types one by one.
    return {};
}

namespace {

// And, Or, If and the other words stay Ident tokens; the parser tells them from names by where
// they stand.
enum class Tok { End, Number, String, Field, Ident, Op, LParen, RParen, Comma };

// A default token is the End token, which is why tokenize only sets its position.
struct Token {
    Tok kind = Tok::End;
    QString text; // identifier, operator, string value, field body
    double number = 0;
    int pos = 0;
};

// Positions are counted from 0 inside and from 1 in the message: an error at the very first
// character reads "at character 1".
[[noreturn]] void syntax(const QString& message, int pos) {
    throw FormulaError{errc::FormulaSyntax, QStringLiteral("%1 (at character %2)").arg(message).arg(pos + 1)};
}

// The list closes with an End token, even for an empty text, so the parser can look at its current
// token without testing for the end of the list.
std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> out;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Tested before the operators, as "//" would otherwise be read as two divisions. The line
        // break itself is left for the white-space branch.
        if (c == u'/' && i + 1 < n && s.at(i + 1) == u'/') { // comment to the end of the line
            while (i < n && s.at(i) != u'\n' && s.at(i) != u'\r')
                ++i;
            continue;
        }
        Token t;
        t.pos = i;
        // A point starts a number only when a digit follows: ".5" is 0.5 and "5." is 5. A sign is
        // no part of the number but an operator, and there is no exponent form, so "1e3" gives the
        // number 1 and then the name e3.
        if (c.isDigit() || (c == u'.' && i + 1 < n && s.at(i + 1).isDigit())) {
            int j = i;
            while (j < n && s.at(j).isDigit())
                ++j;
            if (j < n && s.at(j) == u'.') {
                ++j;
                while (j < n && s.at(j).isDigit())
                    ++j;
            }
            t.kind = Tok::Number;
            t.number = s.mid(i, j - i).toDouble();
            i = j;
        } else if (c == u'"' || c == u'\'') {
            // Quoted text; the quote itself is written twice inside.
            const QChar q = c;
            // The value is gathered apart from i, which stays on the opening quote so that the
            // error for an unclosed text points there.
            QString value;
            int j = i + 1;
            for (;;) {
                if (j >= n)
                    syntax(QStringLiteral("A text is not closed"), i);
                if (s.at(j) == q) {
                    // Two quotes in a row stand for one and the text goes on; a single one ends
                    // it. "a""b" gives a"b. The other kind of quote is an ordinary character
                    // inside.
                    if (j + 1 < n && s.at(j + 1) == q) {
                        value += q;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += s.at(j++);
            }
            t.kind = Tok::String;
            t.text = value;
            i = j;
        } else if (c == u'{') {
            // Whatever stands before the next closing brace is the name, so names may hold spaces,
            // points and operator characters. Braces do not nest.
            const int close = int(s.indexOf(u'}', i));
            if (close < 0)
                syntax(QStringLiteral("A field name is not closed with }"), i);
            t.kind = Tok::Field;
            t.text = s.mid(i + 1, close - i - 1).trimmed();
            i = close + 1;
        } else if (c.isLetter() || c == u'_') {
            int j = i;
            while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == u'_'))
                ++j;
            t.kind = Tok::Ident;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == u'(' || c == u')' || c == u',') {
            t.kind = c == u'(' ? Tok::LParen : c == u')' ? Tok::RParen : Tok::Comma;
            ++i;
        } else {
            // The operators of two characters stand first because the first match wins: with "<"
            // ahead of "<=", the text "a <= b" would give "<" and then "=". Near the end of the
            // text mid returns fewer characters, which simply do not match.
            static const QStringList ops = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                            QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),
                                            QStringLiteral("&"),  QStringLiteral("+"),  QStringLiteral("-"),
                                            QStringLiteral("*"),  QStringLiteral("/")};
            bool found = false;
            for (const QString& op : ops) {
                if (s.mid(i, op.size()) == op) {
                    t.kind = Tok::Op;
                    t.text = op;
                    i += int(op.size());
                    found = true;
                    break;
                }
            }
            if (!found)
                syntax(QStringLiteral("The character '%1' is not understood").arg(c), i);
        }
        out.push_back(t);
    }
    Token end;
    // Placed just behind the last character, so that a formula that breaks off is reported at its
    // end.
    end.pos = n;
    out.push_back(end);
    return out;
}

// Keywords and built-in function names are compared through this, which makes them independent of
// case.
bool same(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// None marks a call that is no built-in function and goes to the scope instead.
enum class Builtin { None, Date, DateValue, IsNull, Chr, ToText, Trim, Len, TableLocation };

// The check asks here before it asks the scope, so a scope function that shares one of these names
// is not reached.
Builtin builtinNamed(const QString& name) {
    static const std::pair<const char*, Builtin> names[] = {
        {"Date", Builtin::Date},     {"DateValue", Builtin::DateValue},
        {"IsNull", Builtin::IsNull}, {"CHR", Builtin::Chr},
        {"ToText", Builtin::ToText}, {"Trim", Builtin::Trim},
        {"Len", Builtin::Len},       {"TableLocation", Builtin::TableLocation}};
    for (const auto& [n, b] : names)
        if (same(name, n))
            return b;
    return Builtin::None;
}

// These words cannot serve as function names. "To" has to be among them, or the bound of a range
// could swallow it as a call.
bool isKeyword(const QString& word) {
    for (const char* k : {"And", "Or", "Not", "If", "Then", "Else", "In", "To", "True", "False"})
        if (same(word, k))
            return true;
    return false;
}

} // namespace

// The order of kids is fixed by kind: one operand for Neg and Not, left and right for Binary,
// value, low and high for Range, condition, Then and perhaps Else for If, the arguments in order
// for Call. Check and evaluation index them by that order without testing again.
struct FormulaNode {
    enum Kind { Literal, Field, FormulaRef, Param, Neg, Not, Binary, Range, If, Call } kind = Literal;
    QString op;    // binary operator: = <> < > <= >= & + - * / and or
    QString name;  // field alias, formula, parameter or function name
    QString name2; // field column
    QVariant value;
    std::vector<std::unique_ptr<FormulaNode>> kids;
    int pos = 0;
    // A leaf has depth 1, which is also right for a call without arguments.
    int depth = 1; // levels of nodes from here down
    // Filled by check.
    ValueType type = ValueType::Any;
    // The number the scope handed out for the name when it was resolved; evaluation passes it back
    // to the scope. It stays -1 for nodes that refer to nothing in the scope.
    int slot = -1;
    Builtin builtin = Builtin::None;
    // For a scope function, one type for each child once the check has passed; evaluation indexes
    // both lists together. It stays empty for built-in functions.
    std::vector<ValueType> paramTypes;
};

namespace {

using NodePtr = std::unique_ptr<FormulaNode>;

// One function for each level of precedence, each calling the next tighter one: If, Or, And, Not,
// comparison and In, &, + and -, * and /, sign, primary. The levels that loop put what they have
// so far on the left, so 10 - 2 - 3 is (10 - 2) - 3 = 5.
class Parser {
public:
    // The whole text is cut up first, so an unknown character or an unclosed text is reported
    // before any error of grammar.
    explicit Parser(const QString& text) : m_tokens(tokenize(text)) {}

    // Counts the nesting of the parse functions that call themselves; a formula nested deeper
    // than MaxFormulaNesting is refused before it can exhaust the stack.
    class Nesting {
    public:
        // When this throws, the destructor does not run and the count stays raised; that does no
        // harm, as the error ends the parse and the parser goes with it.
        Nesting(Parser& parser, int pos) : m_parser(parser) {
            if (++m_parser.m_nesting > MaxFormulaNesting)
                tooDeep(pos);
        }
        ~Nesting() { --m_parser.m_nesting; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& m_parser;
    };

    // A text that is empty or holds only blanks and comments gives no tree; Formula treats that as
    // a null value, not as an error.
    NodePtr parseAll() {
        if (peek().kind == Tok::End)
            return nullptr;
        NodePtr root = expression();
        // An expression stops at the first token it cannot use. Without this test "1 2" would pass
        // as 1.
        if (peek().kind != Tok::End)
            syntax(QStringLiteral("Unexpected '%1'").arg(describe(peek())), peek().pos);
        return root;
    }

private:
    // In range as long as the End token has not been taken; only primary can take it, and it then
    // throws at once.
    const Token& peek() const { return m_tokens[m_at]; }
    // The reference stays valid while parsing goes on, because the token list is not changed after
    // the constructor. additive and multiplicative rely on that: they hold a token while they
    // parse the right operand.
    const Token& take() { return m_tokens[m_at++]; }
    bool isWord(const char* w) const { return peek().kind == Tok::Ident && same(peek().text, w); }
    bool isOp(const char* o) const { return peek().kind == Tok::Op && peek().text == QLatin1String(o); }
    static QString describe(const Token& t) {
        switch (t.kind) {
        case Tok::End:
            return QStringLiteral("end of formula");
        case Tok::Number:
            return QString::number(t.number);
        case Tok::String:
            return QStringLiteral("\"%1\"").arg(t.text);
        case Tok::Field:
            return QStringLiteral("{%1}").arg(t.text);
        case Tok::LParen:
            return QStringLiteral("(");
        case Tok::RParen:
            return QStringLiteral(")");
        case Tok::Comma:
            return QStringLiteral(",");
        default:
            return t.text;
        }
    }
    // The position is that of the token found in place of the word, not of the construct that
    // needs it.
    void expectWord(const char* w) {
        if (!isWord(w))
            syntax(QStringLiteral("'%1' expected, found '%2'").arg(QLatin1String(w), describe(peek())),
                   peek().pos);
        take();
    }
    [[noreturn]] static void tooDeep(int pos) {
        syntax(QStringLiteral("The formula nests more than %1 levels deep").arg(MaxFormulaNesting), pos);
    }
    static NodePtr node(FormulaNode::Kind kind, int pos) {
        auto n = std::make_unique<FormulaNode>();
        n->kind = kind;
        n->pos = pos;
        return n;
    }
    // Works out the depth of a node whose children are in place; checking and running a formula
    // recurse that deep, and a long chain of operators builds depth without nesting the parser.
    static NodePtr sealed(NodePtr n) {
        // In a + b + c the inner sum has depth 2 and the outer one 3, so a chain of n operands is
        // n deep although the parser only looped.
        for (const auto& k : n->kids)
            n->depth = std::max(n->depth, k->depth + 1);
        if (n->depth > MaxFormulaNesting)
            tooDeep(n->pos);
        return n;
    }
    // Takes over both operands. Nodes with children have to pass through sealed, or the depth
    // above them would be counted too small.
    static NodePtr binary(const QString& op, NodePtr a, NodePtr b, int pos) {
        auto n = node(FormulaNode::Binary, pos);
        n->op = op;
        n->kids.push_back(std::move(a));
        n->kids.push_back(std::move(b));
        return sealed(std::move(n));
    }

    // If is known only here, so within an operand it needs parentheses: "1 + If ..." is refused,
    // "1 + (If ...)" is not.
    NodePtr expression() {
        const Nesting nesting(*this, peek().pos);
        if (isWord("If")) {
            const int pos = take().pos;
            auto n = node(FormulaNode::If, pos);
            n->kids.push_back(expression());
            expectWord("Then");
            n->kids.push_back(expression());
            // An Else belongs to the nearest open If, since the inner expression sees it first.
            // Its branch runs as far as it can: "Else 2 + 3" gives 5. Without Else the node has
            // just two children, which check and evaluation test for.
            if (isWord("Else")) {
                take();
                n->kids.push_back(expression());
            }
            return sealed(std::move(n));
        }
        return orExpr();
    }
    // Or binds looser than And: "a Or b And c" is a Or (b And c).
    NodePtr orExpr() {
        NodePtr left = andExpr();
        while (isWord("Or")) {
            const int pos = take().pos;
            left = binary(QStringLiteral("or"), std::move(left), andExpr(), pos);
        }
        return left;
    }
    NodePtr andExpr() {
        NodePtr left = notExpr();
        while (isWord("And")) {
            const int pos = take().pos;
            left = binary(QStringLiteral("and"), std::move(left), notExpr(), pos);
        }
        return left;
    }
    // Not stands above the comparisons, so "Not a = b" means Not (a = b). It calls itself for "Not
    // Not a" and therefore counts its nesting.
    NodePtr notExpr() {
        if (isWord("Not")) {
            const Nesting nesting(*this, peek().pos);
            const int pos = take().pos;
            auto n = node(FormulaNode::Not, pos);
            n->kids.push_back(notExpr());
            return sealed(std::move(n));
        }
        return comparison();
    }
    // There is no loop here, so comparisons do not chain: in "a = b = c" the second "=" is left
    // over and is refused by the caller. (a = b) = c needs its parentheses.
    NodePtr comparison() {
        NodePtr left = concat();
        if (peek().kind == Tok::Op) {
            const QString op = peek().text;
            if (op == u"=" || op == u"<>" || op == u"<" || op == u">" || op == u"<=" || op == u">=") {
                const int pos = take().pos;
                return binary(op, std::move(left), concat(), pos);
            }
        }
        // The bounds are parsed one level below the comparisons, and the word To ends the lower
        // one. "x + 1 In 2 To 3 + 4" tests x + 1 against 2 and 7.
        if (isWord("In")) {
            const int pos = take().pos;
            auto n = node(FormulaNode::Range, pos);
            n->kids.push_back(std::move(left));
            n->kids.push_back(concat());
            expectWord("To");
            n->kids.push_back(concat());
            return sealed(std::move(n));
        }
        return left;
    }
    // Binds looser than + and -, so "a" & 1 + 2 joins the text with the sum and gives a3.
    NodePtr concat() {
        NodePtr left = additive();
        while (isOp("&")) {
            const int pos = take().pos;
            left = binary(QStringLiteral("&"), std::move(left), additive(), pos);
        }
        return left;
    }
    NodePtr additive() {
        NodePtr left = multiplicative();
        while (isOp("+") || isOp("-")) {
            const Token& t = take();
            left = binary(t.text, std::move(left), multiplicative(), t.pos);
        }
        return left;
    }
    NodePtr multiplicative() {
        NodePtr left = unary();
        while (isOp("*") || isOp("/")) {
            const Token& t = take();
            left = binary(t.text, std::move(left), unary(), t.pos);
        }
        return left;
    }
    // A sign binds tighter than * and /, and it may follow them, as in 2 * -3. A plus adds no node
    // to the tree; a minus becomes a Neg node.
    NodePtr unary() {
        if (isOp("-") || isOp("+")) {
            const Nesting nesting(*this, peek().pos);
            const Token& t = take();
            if (t.text == u"+")
                return unary();
            auto n = node(FormulaNode::Neg, t.pos);
            n->kids.push_back(unary());
            return sealed(std::move(n));
        }
        return primary();
    }
    NodePtr primary() {
        // A copy of the token, which the branches below use after they have moved on.
        const Token t = take();
        switch (t.kind) {
        case Tok::Number: {
            auto n = node(FormulaNode::Literal, t.pos);
            n->value = t.number;
            return n;
        }
        case Tok::String: {
            auto n = node(FormulaNode::Literal, t.pos);
            n->value = t.text;
            return n;
        }
        case Tok::Field:
            return fieldNode(t);
        // Parentheses leave no node: they show only in the shape of the tree. Their nesting is
        // counted by expression, not by the depth of nodes.
        case Tok::LParen: {
            NodePtr inner = expression();
            if (peek().kind != Tok::RParen)
                syntax(QStringLiteral("')' expected, found '%1'").arg(describe(peek())), peek().pos);
            take();
            return inner;
        }
        case Tok::Ident: {
            // Has to come before the keyword test, whose list holds these two words as well.
            if (same(t.text, "True") || same(t.text, "False")) {
                auto n = node(FormulaNode::Literal, t.pos);
                n->value = same(t.text, "True");
                return n;
            }
            if (isKeyword(t.text))
                syntax(QStringLiteral("Unexpected '%1'").arg(t.text), t.pos);
            // A name with no parentheses is a call without arguments, so Name and Name() give the
            // same tree. Whether such a function exists is settled by the check.
            auto n = node(FormulaNode::Call, t.pos);
            n->name = t.text;
            if (peek().kind == Tok::LParen) {
                take();
                if (peek().kind != Tok::RParen) {
                    // After a comma another expression must follow: "f(1,)" fails on the closing
                    // parenthesis.
                    for (;;) {
                        n->kids.push_back(expression());
                        if (peek().kind == Tok::Comma) {
                            take();
                            continue;
                        }
                        break;
                    }
                }
                if (peek().kind != Tok::RParen)
                    syntax(QStringLiteral("')' expected, found '%1'").arg(describe(peek())), peek().pos);
                take();
            }
            return sealed(std::move(n));
        }
        default:
            syntax(QStringLiteral("Unexpected '%1'").arg(describe(t)), t.pos);
        }
    }
    // The first character decides: {@Total} is the formula Total, {?From} the parameter From, and
    // anything else must be a table and a field.
    NodePtr fieldNode(const Token& t) {
        const QString body = t.text;
        if (body.startsWith(u'@') || body.startsWith(u'?')) {
            auto n = node(body.startsWith(u'@') ? FormulaNode::FormulaRef : FormulaNode::Param, t.pos);
            n->name = body.mid(1).trimmed();
            if (n->name.isEmpty())
                syntax(QStringLiteral("A name is missing in {%1}").arg(body), t.pos);
            return n;
        }
        // Split at the first point, so later points belong to the field: {a.b.c} is the field b.c
        // of table a. No point, a leading one and a trailing one are refused.
        const int dot = int(body.indexOf(u'.'));
        auto n = node(FormulaNode::Field, t.pos);
        if (dot <= 0 || dot == body.size() - 1)
            syntax(QStringLiteral("{%1} is not of the form {Table.Field}").arg(body), t.pos);
        n->name = body.left(dot).trimmed();
        n->name2 = body.mid(dot + 1).trimmed();
        return n;
    }

    std::vector<Token> m_tokens;
    size_t m_at = 0;
    int m_nesting = 0;
};

// Type and name errors come from the check, evaluation errors from running. The code thrown lets a
// caller tell a formula that cannot work from one that failed on its data.
[[noreturn]] void typeError(const QString& message) {
    throw FormulaError{errc::FormulaType, message};
}
[[noreturn]] void nameError(const QString& message) {
    throw FormulaError{errc::FormulaName, message};
}
[[noreturn]] void runError(const QString& message) {
    throw FormulaError{errc::EvaluationFailed, message};
}

bool isDateType(ValueType t) {
    return t == ValueType::Date || t == ValueType::DateTime;
}
// Null and Any say nothing firm about the value to come, so the check lets them pass and leaves
// the decision to the conversions at run time.
bool loose(ValueType t) {
    return t == ValueType::Any || t == ValueType::Null;
}

// The two date types count as one here. A number and a Boolean do not mix, nor do a number and a
// text.
bool compatible(ValueType a, ValueType b) {
    if (loose(a) || loose(b))
        return true;
    if (isDateType(a) && isDateType(b))
        return true;
    return a == b;
}

// The text in `what` begins the message, so it is written as the start of a sentence.
void require(ValueType actual, ValueType wanted, const QString& what) {
    if (loose(actual) || actual == wanted || (isDateType(actual) && isDateType(wanted)))
        return;
    typeError(QStringLiteral("%1 must be a %2, not a %3").arg(what, typeName(wanted), typeName(actual)));
}

// Declared ahead because checkNode and checkBuiltin call each other.
ValueType checkNode(FormulaNode& n, FormulaScope& scope);

// The arguments are checked before their count, so an error within an argument is reported first.
// The count tested here is what lets evalBuiltin index its arguments without looking.
ValueType checkBuiltin(FormulaNode& n, FormulaScope& scope) {
    std::vector<ValueType> a;
    for (auto& k : n.kids)
        a.push_back(checkNode(*k, scope));
    const int count = int(a.size());
    const QString name = n.name;
    // Both limits are included. With 1 and 2 and three arguments given, the message reads "ToText
    // takes 1 to 2 arguments, not 3".
    auto arity = [&](int lo, int hi) {
        if (count < lo || count > hi)
            typeError(
                QStringLiteral("%1 takes %2 arguments, not %3")
                    .arg(name, lo == hi ? QString::number(lo) : QStringLiteral("%1 to %2").arg(lo).arg(hi))
                    .arg(count));
    };
    switch (n.builtin) {
    case Builtin::Date:
    case Builtin::DateValue:
        // Three numbers are year, month and day; otherwise there must be exactly one value, a date
        // or a text to be read as one.
        if (count == 3) {
            for (int i = 0; i < 3; ++i)
                require(a[i], ValueType::Number, QStringLiteral("Argument %1 of %2").arg(i + 1).arg(name));
        } else {
            arity(1, 1);
            if (!loose(a[0]) && !isDateType(a[0]) && a[0] != ValueType::String)
                typeError(QStringLiteral("%1 needs a date or a text, not a %2").arg(name, typeName(a[0])));
        }
        return ValueType::Date;
    case Builtin::IsNull:
        arity(1, 1);
        return ValueType::Boolean;
    case Builtin::Chr:
        arity(1, 1);
        require(a[0], ValueType::Number, QStringLiteral("The argument of CHR"));
        return ValueType::String;
    case Builtin::ToText:
        arity(1, 2);
        // What the second argument means depends on the first: decimals for a number, a format
        // text for a date. When the first type is not known yet, neither can be tested here.
        if (count == 2) {
            if (a[0] == ValueType::Number)
                require(a[1], ValueType::Number, QStringLiteral("The decimals of ToText"));
            else if (isDateType(a[0]))
                require(a[1], ValueType::String, QStringLiteral("The format of ToText"));
            else if (!loose(a[0]))
                typeError(QStringLiteral("ToText takes a second argument only for numbers and dates"));
        }
        return ValueType::String;
    case Builtin::Trim:
        arity(1, 1);
        require(a[0], ValueType::String, QStringLiteral("The argument of Trim"));
        return ValueType::String;
    case Builtin::Len:
        arity(1, 1);
        require(a[0], ValueType::String, QStringLiteral("The argument of Len"));
        return ValueType::Number;
    case Builtin::TableLocation: {
        // The count must be right before the first child is touched below.
        arity(1, 1);
        // The table is named by one of its fields or by its alias as a text constant.
        const FormulaNode& arg = *n.kids[0];
        QString alias;
        if (arg.kind == FormulaNode::Field)
            alias = arg.name;
        else if (arg.kind == FormulaNode::Literal && arg.value.typeId() == QMetaType::QString)
            alias = arg.value.toString();
        else
            typeError(QStringLiteral("TableLocation needs a field of the table or its name in quotes"));
        QString message;
        // The slot of the call node receives the table; evaluation needs only that to ask the
        // scope for the location.
        if (!scope.resolveTable(alias, n.slot, message))
            nameError(message);
        return ValueType::String;
    }
    case Builtin::None:
        break;
    }
    return ValueType::Any;
}

// Children are checked before the node that uses them, and the result is both stored in the node
// and returned. This is the pass that fills slot, builtin and paramTypes, so a tree that has not
// been through it cannot be evaluated.
ValueType checkNode(FormulaNode& n, FormulaScope& scope) {
    QString message;
    switch (n.kind) {
    case FormulaNode::Literal:
        // The parser makes literals of three kinds only, double, bool and text, so the default
        // branch is text.
        switch (n.value.typeId()) {
        case QMetaType::Double:
            n.type = ValueType::Number;
            break;
        case QMetaType::Bool:
            n.type = ValueType::Boolean;
            break;
        default:
            n.type = ValueType::String;
            break;
        }
        break;
    case FormulaNode::Field:
        // The scope fills slot and type on success and the message on failure; the formula and
        // parameter branches follow the same contract.
        if (!scope.resolveField(n.name, n.name2, n.slot, n.type, message))
            nameError(message);
        break;
    case FormulaNode::FormulaRef:
        if (!scope.resolveFormula(n.name, n.slot, n.type, message))
            nameError(message);
        break;
    case FormulaNode::Param:
        if (!scope.resolveParameter(n.name, n.slot, n.type, message))
            nameError(message);
        break;
    case FormulaNode::Neg:
        require(checkNode(*n.kids[0], scope), ValueType::Number, QStringLiteral("The operand of -"));
        n.type = ValueType::Number;
        break;
    case FormulaNode::Not:
        require(checkNode(*n.kids[0], scope), ValueType::Boolean, QStringLiteral("The operand of Not"));
        n.type = ValueType::Boolean;
        break;
    case FormulaNode::Range: {
        const ValueType v = checkNode(*n.kids[0], scope);
        const ValueType lo = checkNode(*n.kids[1], scope);
        const ValueType hi = checkNode(*n.kids[2], scope);
        // The bounds are compared with each other too, because an unknown type fits everything:
        // with an Any value, a number and a text as bounds would each pass against the value
        // alone.
        if (!compatible(v, lo) || !compatible(v, hi) || !compatible(lo, hi))
            typeError(QStringLiteral("A %1 cannot lie in a range from a %2 to a %3")
                          .arg(typeName(v), typeName(lo), typeName(hi)));
        n.type = ValueType::Boolean;
        break;
    }
    case FormulaNode::If: {
        require(checkNode(*n.kids[0], scope), ValueType::Boolean, QStringLiteral("The condition of If"));
        const ValueType a = checkNode(*n.kids[1], scope);
        // A missing Else counts as null, which fits any type of Then.
        const ValueType b = n.kids.size() > 2 ? checkNode(*n.kids[2], scope) : ValueType::Null;
        if (!compatible(a, b))
            typeError(QStringLiteral("Then gives a %1 but Else a %2").arg(typeName(a), typeName(b)));
        // The first branch with a firm type names the result: Then null and Else number give
        // number. If a date meets a date-time, Then decides.
        n.type = loose(a) ? b : a;
        // When neither branch has a firm type the result is unknown, not null.
        if (n.type == ValueType::Null)
            n.type = ValueType::Any;
        break;
    }
    case FormulaNode::Binary: {
        const ValueType a = checkNode(*n.kids[0], scope);
        const ValueType b = checkNode(*n.kids[1], scope);
        const QString& op = n.op;
        if (op == u"and" || op == u"or") {
            require(a, ValueType::Boolean, QStringLiteral("The left side of %1").arg(op));
            require(b, ValueType::Boolean, QStringLiteral("The right side of %1").arg(op));
            n.type = ValueType::Boolean;
        } else if (op == u"&") {
            // No test of the operands: displayText can turn a value of any type into text.
            n.type = ValueType::String;
        } else if (op == u"=" || op == u"<>" || op == u"<" || op == u">" || op == u"<=" || op == u">=") {
            if (!compatible(a, b))
                typeError(QStringLiteral("A %1 cannot be compared with a %2").arg(typeName(a), typeName(b)));
            n.type = ValueType::Boolean;
        } else if (op == u"+") {
            // An unknown side leaves the sum open, as it may be a number, a text or a date; only a
            // text on the other side settles it. With both types known, a number may be added to a
            // date, but the date must stand on the left.
            if (loose(a) || loose(b))
                n.type =
                    (a == ValueType::String || b == ValueType::String) ? ValueType::String : ValueType::Any;
            else if (a == ValueType::Number && b == ValueType::Number)
                n.type = ValueType::Number;
            else if (a == ValueType::String && b == ValueType::String)
                n.type = ValueType::String;
            else if (isDateType(a) && b == ValueType::Number)
                n.type = a;
            else
                typeError(QStringLiteral("A %1 cannot be added to a %2").arg(typeName(b), typeName(a)));
        } else if (op == u"-") {
            // Two dates give the number of days between them; a date and a number give an earlier
            // date of the same type.
            if (isDateType(a) && isDateType(b))
                n.type = ValueType::Number;
            else if (isDateType(a)) {
                require(b, ValueType::Number, QStringLiteral("What is taken from a date"));
                n.type = a;
            } else {
                require(a, ValueType::Number, QStringLiteral("The left side of -"));
                require(b, ValueType::Number, QStringLiteral("The right side of -"));
                // Both sides may still turn out to be dates or numbers, so nothing firmer can be
                // said.
                n.type = loose(a) && loose(b) ? ValueType::Any : ValueType::Number;
            }
        } else {
            require(a, ValueType::Number, QStringLiteral("The left side of %1").arg(op));
            require(b, ValueType::Number, QStringLiteral("The right side of %1").arg(op));
            n.type = ValueType::Number;
        }
        break;
    }
    case FormulaNode::Call: {
        n.builtin = builtinNamed(n.name);
        if (n.builtin != Builtin::None) {
            n.type = checkBuiltin(n, scope);
            break;
        }
        ValueType result = ValueType::Any;
        // Resolved before the arguments are looked at, since their count and types are judged by
        // paramTypes, which this call fills.
        if (!scope.resolveFunction(n.name, n.slot, n.paramTypes, result, message))
            nameError(message);
        if (n.kids.size() != n.paramTypes.size())
            typeError(QStringLiteral("%1 takes %2 arguments, not %3")
                          .arg(n.name)
                          .arg(n.paramTypes.size())
                          .arg(n.kids.size()));
        // Passing here promises only that a conversion exists. A text given for a number is
        // accepted and fails in toParameter if it does not read as one; a date given for a number
        // is refused now.
        for (size_t i = 0; i < n.kids.size(); ++i) {
            const ValueType a = checkNode(*n.kids[i], scope);
            const ValueType p = n.paramTypes[i];
            // Numbers, texts and Booleans convert into each other as a parameter needs; dates
            // take dates and texts.
            const bool ok = loose(a) || loose(p) || a == p || (isDateType(a) && isDateType(p)) ||
                            (p == ValueType::String && a != ValueType::Null) ||
                            (isDateType(p) && a == ValueType::String) ||
                            ((p == ValueType::Number || p == ValueType::Boolean) &&
                             (a == ValueType::Number || a == ValueType::Boolean || a == ValueType::String));
            if (!ok)
                typeError(QStringLiteral("Argument %1 of %2 must be a %3, not a %4")
                              .arg(i + 1)
                              .arg(n.name, typeName(p), typeName(a)));
        }
        n.type = result;
        break;
    }
    }
    return n.type;
}

// ---- evaluation ----

bool isNull(const QVariant& v) {
    // Evaluation passes a null on as an unset variant, which is what the many `return {}` below
    // produce.
    return !v.isValid() || v.isNull();
}

bool isDateValue(const QVariant& v) {
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

// A plain date counts as the midnight it begins with, which lets it be compared and subtracted
// together with date-times.
QDateTime asDateTime(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

// Callers deal with null first. True counts as 1, and a text that is no number raises an
// evaluation error.
double asNumber(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        // The locale's format is tried first and wins: where the comma is the decimal mark, "1,5"
        // is 1.5. The plain format is only the second attempt.
        double d = QLocale().toDouble(v.toString().trimmed(), &ok);
        if (!ok)
            d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            runError(QStringLiteral("\"%1\" is not a number").arg(v.toString()));
        return d;
    }
    return v.toDouble();
}

// Only the day is kept, so "2024-03-05 14:30:00" gives 5 March 2024. An invalid date as the result
// means that no form fitted.
QDate parseDate(const QString& text) {
    const QString t = text.trimmed();
    // The first form that fits the whole text wins, and those with slashes put the month before
    // the day unless the year leads: "03/04/2024" is 4 March.
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "MM/dd/yyyy", "M/d/yyyy",
                          "MM/dd/yyyy HH:mm:ss", "M/d/yyyy h:mm:ss AP", "yyyy/MM/dd"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return dt.date();
    }
    // The locale's short form comes last, so it cannot change the meaning of a text that one of
    // the fixed forms accepts.
    const QDate d = QLocale().toDate(t, QLocale::ShortFormat);
    return d;
}

// -1, 0 or 1; texts without case.
int compareValues(const QVariant& a, const QVariant& b) {
    // One date is enough to make this a comparison of dates, the other side being read as one. As
    // a date means midnight, 5 March is less than 5 March 14:30 and equal only to 5 March 00:00.
    if (isDateValue(a) || isDateValue(b)) {
        const QDateTime x = isDateValue(a) ? asDateTime(a) : QDateTime(parseDate(a.toString()), QTime(0, 0));
        const QDateTime y = isDateValue(b) ? asDateTime(b) : QDateTime(parseDate(b.toString()), QTime(0, 0));
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // Two texts are compared as texts even if both look like numbers, so "10" comes before "9".
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        const int c = QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (a.typeId() == QMetaType::Bool && b.typeId() == QMetaType::Bool)
        return int(a.toBool()) - int(b.toBool());
    // Mixed kinds meet as numbers: the text "10" against the number 9 gives 1. A text that is no
    // number throws from here, which compareForSort catches.
    const double x = asNumber(a);
    const double y = asNumber(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

QVariant evalNode(const FormulaNode& n, FormulaScope& scope);

// The arguments are evaluated first, whichever function is called, so an error in one of them
// surfaces even where its value is not used.
QVariant evalBuiltin(const FormulaNode& n, FormulaScope& scope) {
    QVariantList a;
    for (const auto& k : n.kids)
        a.push_back(evalNode(*k, scope));
    switch (n.builtin) {
    case Builtin::Date:
    case Builtin::DateValue: {
        // One null part makes the date null, where a wrong part is an error.
        for (const QVariant& v : a)
            if (isNull(v))
                return {};
        if (a.size() == 3) {
            // The fractions of the parts are cut off. QDate accepts only real days: Date(2024, 2,
            // 30) raises an error and does not roll over into March.
            const QDate d(int(asNumber(a[0])), int(asNumber(a[1])), int(asNumber(a[2])));
            if (!d.isValid())
                runError(QStringLiteral("%1(%2, %3, %4) is no date")
                             .arg(n.name, a[0].toString(), a[1].toString(), a[2].toString()));
            return d;
        }
        // The time of day is dropped, which fits the type Date promised by the check.
        if (isDateValue(a[0]))
            return asDateTime(a[0]).date();
        const QDate d = parseDate(a[0].toString());
        if (!d.isValid())
            runError(QStringLiteral("\"%1\" is no date").arg(a[0].toString()));
        return d;
    }
    case Builtin::IsNull:
        return isNull(a[0]);
    case Builtin::Chr: {
        if (isNull(a[0]))
            return {};
        const int code = int(asNumber(a[0]));
        // The limit is that of a single UTF-16 unit, the most one QChar holds. CHR(65) gives "A".
        if (code < 0 || code > 0xFFFF)
            runError(QStringLiteral("CHR(%1) is no character").arg(code));
        return QString(QChar(code));
    }
    case Builtin::ToText: {
        // A null becomes an empty text here, while CHR and Date above hand the null on.
        if (isNull(a[0]))
            return QString();
        if (a.size() == 2 && isNull(a[1]))
            return QString();
        if (a[0].typeId() == QMetaType::Double || a[0].typeId() == QMetaType::LongLong ||
            a[0].typeId() == QMetaType::Int) {
            // Two decimals unless told otherwise, so ToText(3) shows them where 3 joined with &
            // shows a bare 3. Counts outside 0 to 15 are drawn to the nearer limit.
            const int decimals = a.size() == 2 ? int(asNumber(a[1])) : 2;
            return QLocale().toString(asNumber(a[0]), 'f', qBound(0, decimals, 15));
        }
        if (isDateValue(a[0]))
            return displayText(a[0], a.size() == 2 ? a[1].toString() : QString());
        if (a[0].typeId() == QMetaType::Bool)
            return a[0].toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return a[0].toString();
    }
    case Builtin::Trim:
        return isNull(a[0]) ? QString() : a[0].toString().trimmed();
    // The length is returned as a double, the same type number constants have, and a null has
    // length 0.
    case Builtin::Len:
        return isNull(a[0]) ? 0.0 : double(a[0].toString().size());
    case Builtin::TableLocation:
        return scope.tableLocation(n.slot);
    case Builtin::None:
        break;
    }
    return {};
}

// Functions of the scope get no null for a number, Boolean or text: it arrives as 0, false or an
// empty text. Dates have no such neutral value, so there a null stays null.
QVariant toParameter(const QVariant& v, ValueType p) {
    switch (p) {
    case ValueType::Number:
        return isNull(v) ? 0.0 : asNumber(v);
    case ValueType::Boolean:
        if (isNull(v))
            return false;
        // The word is tested first because asNumber would raise an error on it; other texts count
        // by their number, "0" being false.
        if (v.typeId() == QMetaType::QString)
            return same(v.toString().trimmed(), "true") || asNumber(v) != 0;
        return asNumber(v) != 0;
    case ValueType::String:
        // A double takes the display form, so 3.0 arrives as "3" and not with decimals.
        return isNull(v) ? QString() : (v.typeId() == QMetaType::Double ? displayText(v) : v.toString());
    case ValueType::Date:
    case ValueType::DateTime:
        if (isNull(v))
            return {};
        // Both date types hand over a QDateTime, a plain date as its midnight.
        if (isDateValue(v))
            return asDateTime(v);
        {
            const QDate d = parseDate(v.toString());
            if (!d.isValid())
                runError(QStringLiteral("\"%1\" is no date").arg(v.toString()));
            return QDateTime(d, QTime(0, 0));
        }
    default:
        return v;
    }
}

// Leaves the tree as it is, so one check serves any number of evaluations, provided the scope
// still understands the slots it gave out.
QVariant evalNode(const FormulaNode& n, FormulaScope& scope) {
    switch (n.kind) {
    case FormulaNode::Literal:
        return n.value;
    case FormulaNode::Field:
        return scope.fieldValue(n.slot);
    case FormulaNode::FormulaRef:
        return scope.formulaValue(n.slot);
    case FormulaNode::Param:
        return scope.parameterValue(n.slot);
    case FormulaNode::Neg: {
        const QVariant v = evalNode(*n.kids[0], scope);
        // A null operand gives null and not 0; Not below keeps to the same rule.
        return isNull(v) ? QVariant() : QVariant(-asNumber(v));
    }
    case FormulaNode::Not: {
        const QVariant v = evalNode(*n.kids[0], scope);
        return isNull(v) ? QVariant() : QVariant(!v.toBool());
    }
    case FormulaNode::Range: {
        const QVariant v = evalNode(*n.kids[0], scope);
        const QVariant lo = evalNode(*n.kids[1], scope);
        const QVariant hi = evalNode(*n.kids[2], scope);
        // Null and not false, so Not around a range with a missing bound is null as well.
        if (isNull(v) || isNull(lo) || isNull(hi))
            return {};
        // Both bounds belong to the range: 5 In 1 To 5 is true. Bounds in falling order hold
        // nothing: 5 In 10 To 1 is false.
        return compareValues(v, lo) >= 0 && compareValues(v, hi) <= 0;
    }
    case FormulaNode::If: {
        // Only the chosen branch is evaluated, so "If x = 0 Then 0 Else 10 / x" does not divide by
        // zero. A null condition counts as false and leads to Else.
        if (isTrue(evalNode(*n.kids[0], scope)))
            return evalNode(*n.kids[1], scope);
        return n.kids.size() > 2 ? evalNode(*n.kids[2], scope) : QVariant();
    }
    case FormulaNode::Binary: {
        const QString& op = n.op;
        if (op == u"and" || op == u"or") {
            // Three-valued: a false (and) or a true (or) decides; otherwise a null leaves it open.
            const QVariant a = evalNode(*n.kids[0], scope);
            const bool isAnd = op == u"and";
            // One test serves both operators: for and, a false differs from isAnd and yields
            // false; for or, a true differs and yields true. The right side is then not evaluated
            // at all.
            if (!isNull(a) && a.toBool() != isAnd)
                return !isAnd;
            const QVariant b = evalNode(*n.kids[1], scope);
            if (!isNull(b) && b.toBool() != isAnd)
                return !isAnd;
            // Neither side decided: false and null is already false above, while true and null
            // ends here as null.
            if (isNull(a) || isNull(b))
                return {};
            return isAnd;
        }
        // From here on both sides are evaluated, whatever the operator.
        const QVariant a = evalNode(*n.kids[0], scope);
        const QVariant b = evalNode(*n.kids[1], scope);
        // Must stay ahead of the null test: & shows a null as nothing, so null & "x" is "x" where
        // the other operators would give null.
        if (op == u"&")
            return displayText(a) + displayText(b);
        // This covers the comparisons too: even null = null is null, which is why IsNull exists as
        // a function of its own.
        if (isNull(a) || isNull(b))
            return {};
        if (op == u"=")
            return compareValues(a, b) == 0;
        if (op == u"<>")
            return compareValues(a, b) != 0;
        if (op == u"<")
            return compareValues(a, b) < 0;
        if (op == u">")
            return compareValues(a, b) > 0;
        if (op == u"<=")
            return compareValues(a, b) <= 0;
        if (op == u">=")
            return compareValues(a, b) >= 0;
        if (op == u"+") {
            // Only two texts are joined. A text and a number are added, so "2" + 3 is 5, and a
            // text that is no number raises an error.
            if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
                return a.toString() + b.toString();
            if (isDateValue(a)) {
                // Days are turned into whole seconds: 1.5 days are 129600. Rounding keeps a
                // fraction such as one third from losing a second to binary arithmetic.
                const QDateTime d = asDateTime(a).addSecs(qint64(std::llround(asNumber(b) * 86400)));
                // The result keeps the type of the left side. For a plain date the time is
                // dropped: 1 March + 1.5 reaches noon on 2 March and gives 2 March.
                return a.typeId() == QMetaType::QDate ? QVariant(d.date()) : QVariant(d);
            }
            return asNumber(a) + asNumber(b);
        }
        if (op == u"-") {
            // secsTo counts from its own object to its argument, hence the swapped order: the
            // result is positive when the left date is the later one. 36 hours give 129600 / 86400
            // = 1.5.
            if (isDateValue(a) && isDateValue(b))
                return double(asDateTime(b).secsTo(asDateTime(a))) / 86400.0;
            if (isDateValue(a)) {
                // A plain date starts at midnight, so taking away any half day already reaches the
                // day before: 2 March - 0.5 gives 1 March, while + 0.5 stays on 2 March.
                const QDateTime d = asDateTime(a).addSecs(-qint64(std::llround(asNumber(b) * 86400)));
                return a.typeId() == QMetaType::QDate ? QVariant(d.date()) : QVariant(d);
            }
            return asNumber(a) - asNumber(b);
        }
        if (op == u"*")
            return asNumber(a) * asNumber(b);
        // The operators have been tested one by one, so only division is left. The divisor is
        // looked at first, as a double division by zero would give infinity or NaN without an
        // error.
        const double divisor = asNumber(b);
        if (divisor == 0)
            runError(QStringLiteral("Division by zero"));
        return asNumber(a) / divisor;
    }
    case FormulaNode::Call: {
        if (n.builtin != Builtin::None)
            return evalBuiltin(n, scope);
        QVariantList args;
        // Each argument is converted to its declared type first, so the function need not handle
        // the types a formula happens to produce.
        for (size_t i = 0; i < n.kids.size(); ++i)
            args.push_back(toParameter(evalNode(*n.kids[i], scope), n.paramTypes[i]));
        return scope.callFunction(n.slot, args);
    }
    }
    return {};
}

// Names come in the order they are written, without the @ and with repeats, as each mention adds
// one.
void collectReferences(const FormulaNode& n, QStringList& out) {
    if (n.kind == FormulaNode::FormulaRef)
        out.append(n.name);
    for (const auto& k : n.kids)
        collectReferences(*k, out);
}

} // namespace

// These are defined here because FormulaNode is complete only in this source, and destroying or
// replacing the owned tree needs the complete type.
Formula::Formula() = default;
Formula::~Formula() = default;
Formula::Formula(Formula&&) noexcept = default;
Formula& Formula::operator=(Formula&&) noexcept = default;

// A syntax error leaves by exception, so a Formula that is returned has either a whole tree or,
// for a blank text, none.
Formula Formula::parse(const QString& text) {
    Formula f;
    f.m_root = Parser(text).parseAll();
    return f;
}

// Not const, because it writes what it learns into the nodes. Evaluating against a scope with
// other slots needs a new check.
ValueType Formula::check(FormulaScope& scope) {
    if (!m_root)
        return ValueType::Null;
    return checkNode(*m_root, scope);
}

QVariant Formula::evaluate(FormulaScope& scope) const {
    if (!m_root)
        return {};
    return evalNode(*m_root, scope);
}

// Works on the parsed tree alone and may be called before check, when the names have not been
// resolved yet.
QStringList Formula::formulaReferences() const {
    QStringList out;
    if (m_root)
        collectReferences(*m_root, out);
    return out;
}

int compareForSort(const QVariant& a, const QVariant& b) {
    // Nulls sort before everything else and equal each other, unlike in a formula, where comparing
    // with null gives null.
    const bool na = isNull(a), nb = isNull(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    // Sorting needs an answer for any pair, so values that do not compare are ordered by their
    // text: "abc" against 5 compares "abc" with "5".
    try {
        return compareValues(a, b);
    } catch (const FormulaError&) {
        return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
    }
}

// A null is false. Of the texts only "true" counts, in any case and with blanks around it; the
// text "1" does not, though the number 1 does.
bool isTrue(const QVariant& value) {
    if (isNull(value))
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString)
        return same(value.toString().trimmed(), "true");
    return value.toDouble() != 0;
}

// The format means a date pattern for dates and a count of decimals for numbers; Booleans and
// texts ignore it.
QString displayText(const QVariant& value, const QString& format) {
    if (isNull(value))
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(format.isEmpty() ? QStringLiteral("MM/dd/yyyy") : format);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!format.isEmpty())
            return dt.toString(format);
        // Without a format the time of day is not shown.
        return dt.date().toString(QStringLiteral("MM/dd/yyyy"));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!format.isEmpty()) {
            bool ok = false;
            // "3" shows 1.5 with three decimals. A format that is no whole number is passed over,
            // and the default display below applies.
            const int decimals = format.toInt(&ok);
            if (ok)
                return QLocale().toString(d, 'f', decimals);
        }
        // Whole numbers show neither decimals nor group separators: 1234.0 gives "1234". The limit
        // keeps the cast to qint64 in range and sends infinity to the line below.
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QLocale().toString(d, 'f', 2);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

} // namespace platform::printengine
