/*
 * Writes a small database file at a path and with a key that the caller gives, in two steps.
 * makeBillingDatabase first has makeProgramLikeDatabase create the file with its Medication table,
 * then opens the file again and adds the billing tables and their rows. Rows of person 8 and rows
 * with Active 0 stand beside those of person 7, so a query that leaves out such a filter gets
 * another total. Dates are fixed text, except the InvoiceDate values that daysAgo works out from
 * the current day.
 */
#pragma once

// A database of the kind the look-ups read: the billing tables that other software fills (the
// program's own database has none of them), keyed with a given password, with a small, known set
// of rows for the persons 7 and 8. Invoice dates lie a fixed number of days before today, so that
// their ages are known.

#include "platform/database/Connection.h"

#include <QDate>
#include <QString>

namespace testsupport {

// The time part is fixed at midnight, in the same text form as the fixed dates of the scripts, so
// ages come out in whole days: on the 15th, daysAgo(10) gives the 5th at 00:00:00.
inline QString daysAgo(int days) {
    return QDate::currentDate().addDays(-days).toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(" 00:00:00");
}

// A keyed database with one per-person table of the program (Medication) and no billing tables.
inline void makeProgramLikeDatabase(const QString& path, const QString& key) {
    platform::db::Connection::create(path, key);
    platform::db::Connection db;
    db.open(path, key);
    // For person 7 the latest DateModified is later than either DateEntered, and the second row
    // has no DateModified at all, so a look-up of the last change has to cope with NULL.
    db.executeScript(
        QStringLiteral("CREATE TABLE Medication (ID INTEGER PRIMARY KEY AUTOINCREMENT, PeopleID INTEGER, "
                       "Medication VARCHAR(50), DateEntered DATETIME, DateModified DATETIME);"
                       "INSERT INTO Medication (PeopleID, Medication, DateEntered, DateModified) VALUES "
                       "(7, 'Aspirin', '2010-12-20 00:00:00', '2011-01-05 00:00:00'),"
                       "(7, 'Insulin', '2010-11-01 00:00:00', NULL),"
                       "(8, 'Statin', '2010-10-10 10:00:00', NULL);"));
}

inline void makeBillingDatabase(const QString& path, const QString& key) {
    // Has to come first: it creates the file that the connection below opens with the same key.
    makeProgramLikeDatabase(path, key);
    platform::db::Connection db;
    db.open(path, key);
    // Person 7 has active credits of 30 + 70.5 = 100.5; the inactive 1000 stays out. A payment
    // names no person, just the GUID of an ActivityLog row: active payments on active rows of
    // person 7 are 50 + 20 + 0 = 70, without the inactive 500 and without the 77 on the inactive
    // g5. The doubled quotes store a category with apostrophes in it.
    db.executeScript(QStringLiteral(
        "CREATE TABLE ActivityLog (ID INTEGER PRIMARY KEY AUTOINCREMENT, GUID VARCHAR(38), Active INTEGER, "
        "PeopleID INTEGER, CareProviderID VARCHAR(20), Balance REAL, Fee REAL, WriteOff REAL, "
        "InvoiceNumber INTEGER, InvoiceDate DATETIME, ActivityDate DATETIME);"
        "CREATE TABLE Payment (ID INTEGER PRIMARY KEY AUTOINCREMENT, ActivityLogGUID VARCHAR(38), "
        "Active INTEGER, Payment REAL, PaymentDate DATETIME, DateEntered DATETIME);"
        "CREATE TABLE Credit (ID INTEGER PRIMARY KEY AUTOINCREMENT, PeopleID INTEGER, Active INTEGER, "
        "Retainer INTEGER, Balance REAL);"
        "CREATE TABLE Invoice (ID INTEGER PRIMARY KEY AUTOINCREMENT, PeopleID INTEGER, Status INTEGER, "
        "InvoiceNumber INTEGER, DateEntered DATETIME);"
        "CREATE TABLE CaseClientContact (ID INTEGER PRIMARY KEY AUTOINCREMENT, PeopleID INTEGER, "
        "Category VARCHAR(30), DateEntered DATETIME, DateModified DATETIME);"
        "CREATE TABLE LTCBenefit (ID INTEGER PRIMARY KEY AUTOINCREMENT, PeopleID INTEGER, "
        "BenefitType VARCHAR(30), Enabled INTEGER);"
        "INSERT INTO Credit (PeopleID, Active, Retainer, Balance) VALUES "
        "(7, 1, 0, 30), (7, 1, 1, 70.5), (7, 0, 1, 1000), (8, 1, 0, 5);"
        "INSERT INTO Invoice (PeopleID, Status, InvoiceNumber, DateEntered) VALUES "
        "(7, 1, 1001, '2010-12-20 15:04:05'), (7, 1, 1002, '2011-01-05 00:00:00'),"
        "(7, 0, 1003, '2011-02-01 00:00:00'), (7, 1, 1004, '2011-03-01 08:00:00');"
        "INSERT INTO CaseClientContact (PeopleID, Category, DateEntered, DateModified) VALUES "
        "(7, 'Legal', '2011-02-01 00:00:00', '2011-02-03 00:00:00'),"
        "(7, 'Medical', '2011-05-01 00:00:00', NULL),"
        "(7, 'O''Brien''s', '2011-06-01 00:00:00', NULL);"
        "INSERT INTO LTCBenefit (PeopleID, BenefitType, Enabled) VALUES "
        "(7, 'Home Care', 1), (7, 'Nursing', 0), (7, 'Respite', NULL);"
        "INSERT INTO Payment (ActivityLogGUID, Active, Payment, PaymentDate, DateEntered) VALUES "
        "('g1', 1, 50, '2011-03-02 00:00:00', '2011-03-02 09:00:00'),"
        "('g2', 1, 20, '2011-03-16 00:00:00', '2011-03-16 10:30:00'),"
        "('g3', 1, 0, '2011-04-05 00:00:00', '2011-04-05 08:00:00'),"
        "('g1', 0, 500, '2011-06-01 00:00:00', '2011-06-01 08:00:00'),"
        "('g6', 1, 12, '2011-03-11 00:00:00', '2011-03-11 12:00:00'),"
        "('g5', 1, 77, '2011-07-01 00:00:00', '2011-07-01 09:00:00');"));
    // The six dates fill the question marks in row order, g1 to g6, while g7 has NULL written out;
    // a new dated row needs its date at the matching place. Ages 59 and 60 fall on either side of
    // a 60-day limit. Active balances of person 7 add up to 100 + 40 + 25.5 + 1000 + 7 = 1172.5.
    db.execute(QStringLiteral(
                   "INSERT INTO ActivityLog (GUID, Active, PeopleID, CareProviderID, Balance, Fee, WriteOff, "
                   "InvoiceNumber, InvoiceDate, ActivityDate) VALUES "
                   "('g1', 1, 7, 'DRX', 100, 150, 5, 1001, ?, '2011-03-01 00:00:00'),"
                   "('g2', 1, 7, 'DRY', 40, 60, 2, 1002, ?, '2011-03-15 14:00:00'),"
                   "('g3', 1, 7, 'DRX', 25.5, 30, 0, 1003, ?, '2011-04-01 00:00:00'),"
                   "('g4', 1, 7, 'DRX', 1000, 1000, 0, 1004, ?, '2011-04-02 00:00:00'),"
                   "('g5', 0, 7, 'DRX', 999, 999, 99, 1000, ?, '2011-03-20 00:00:00'),"
                   "('g6', 1, 8, 'DRX', 12.25, 20, 1, 2001, ?, '2011-03-10 00:00:00'),"
                   "('g7', 1, 7, 'DRX', 7, 8, 0, NULL, NULL, '2011-05-01 00:00:00')"),
               {daysAgo(10), daysAgo(30), daysAgo(59), daysAgo(60), daysAgo(45), daysAgo(35)});
}

} // namespace testsupport
