#pragma once

// What the print windows hand to PrintReport, worked out without a window: the print chooser's two
// lists and their extra selections, its caption, and the record selections and filter label of the
// notes, error-log and general-contacts print windows.
//
// A category or type goes into a selection as a quoted literal of the formula language (the quote
// doubled inside), so a text with a quote selects exactly that text and never adds a condition.

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

namespace platform::db {
class Connection;
}

// The entry of a filter box that stands for every category or type.
inline const QString AllEntries = QStringLiteral("<ALL>");

inline const QString CaseNotesReport = QStringLiteral("Note01.rpt");
inline const QString ErrorLogReport = QStringLiteral("ErrorLog.rpt");

// One item of a print chooser list: its text and the report it prints (base name, no ".rpt").
struct PrintListItem {
    QString text;
    QString baseName;
};

// The "Listings" list (lisListings) and the "Forms" list (lisFormal), in their order.
const QVector<PrintListItem>& ListingReports();
const QVector<PrintListItem>& FormReports();

// The extra selection of a list item, derived from its text when it prints.
QString ListingExtraSelection(const QString& itemText);
QString FormExtraSelection(const QString& itemText);

// "Printing Blank Forms: " below 1; otherwise "Printing Forms: " + last name + ", " + first name +
// " (ID# " + id + ")". A person without a People row raises the error of reading past the end.
QString PrintChooserCaption(platform::db::Connection& connection, int peopleID);

// What a document of pages says it is (the preview's title, the PDF's title, the name proposed for
// the file): the form's title, and whose it is for a person ("Record Face Sheet - Carter, Ben").
// A person without a People row, a form of no person (below 1), or no database open, gives the
// form's title alone.
QString DocumentTitle(platform::db::Connection& connection, const QString& formTitle, long peopleID);

// The text of a formula that is one string literal ("Notes", 'Notes'), without its quotes; nothing
// for any other formula.
std::optional<QString> FormulaStringValue(const QString& formula);

// A date as the formula language writes one: Date(2011,3,8).
QString FormulaDateTerm(const QDate& date);

// The notes of one person, of one category (unless "<ALL>") and, unless allDates, of one day or a
// range of days (taken as given, also when `last` comes before `first`).
QString CaseNotesSelection(long peopleID, const QString& category, bool allDates, const QDate& first,
                           const QDate& last);
// The error log of one day or a range of days; "" (the whole log) with allDates.
QString ErrorLogSelection(bool allDates, const QDate& first, const QDate& last);
// The general contacts of one type; "" for "<ALL>".
QString GeneralContactsSelection(const QString& type);
// The caption that tells the report which type it lists; "" for "<ALL>".
QString GeneralContactsFilterLabel(const QString& type);
