#pragma once

// A workspace that writes down what the windows ask of it, one line a request, and apart from them
// the persons made current. While `printing` is false it has no print windows: the requests give
// false and nothing is written.

#include "services/Workspace.h"

#include <QDateTime>
#include <QStringList>

namespace testsupport {

struct RecordingWorkspace : Workspace {
    QStringList calls;
    QList<int> current;
    bool printing = true;

    bool printForms(int peopleID) override { return record(QStringLiteral("forms %1").arg(peopleID)); }
    bool printCaseNotes(int peopleID, const QStringList& categories, const QString& category,
                        QWidget*) override {
        return record(
            QStringLiteral("notes %1 %2 %3").arg(peopleID).arg(categories.join(QLatin1Char(',')), category));
    }
    bool printGeneralContacts(QWidget*, const QStringList& types) override {
        return record(QStringLiteral("general contacts ") + types.join(QLatin1Char(',')));
    }
    bool printReport(int dest, const QString& reportFile, int peopleID, const QString& extraSelection,
                     const QString& reportTitle, const QString& notesOption) override {
        return record(QStringLiteral("report %1 %2 %3 [%4] [%5] [%6]")
                          .arg(dest)
                          .arg(reportFile)
                          .arg(peopleID)
                          .arg(extraSelection, reportTitle, notesOption));
    }
    // The persons the windows made the previous case, in order; the last is the session's now.
    void setCurrentPerson(int peopleID) override { current << peopleID; }
    void showToDoList(int peopleID, const QDateTime& date) override {
        calls << QStringLiteral("to-do list %1 ").arg(peopleID) + date.toString(Qt::ISODate);
    }
    // Windows stay where they are.
    void placeInside(QWidget*) override {}

private:
    bool record(const QString& call) {
        if (printing)
            calls << call;
        return printing;
    }
};

} // namespace testsupport
