// The record window's check-list tab switching between two categories of 200 questions each (the
// codes with the person's answers, and the category note, put into the answer boxes) until it is
// painted, against reading the same rows through the sqlite3 C API into a plain copy of the window
// (the same kinds of widgets, made straight from Qt), painted too.
#include "common/BenchSupport.h"

#include "database/Database.h"
#include "platform/database/Connection.h"
#include "records/MHCheckList.h"
#include "records/data/RecordPlaces.h"
#include "records/data/RecordSave.h"
#include "records/forRecords.h"
#include "services/Globals.h"

#include "common/PlainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

const QString Key = QStringLiteral("bench-key");
constexpr int Questions = 200;
constexpr int Rounds = 101;
const QStringList Captions = {QStringLiteral("Skin"), QStringLiteral("Eyes")};
const QStringList Kinds = {QStringLiteral("MHSkin"), QStringLiteral("MHEye")};

// Grows each category to 200 questions and gives the person answers and notes.
int preparePerson(platform::db::Connection& c) {
    c.beginTransaction();
    c.execute(
        QStringLiteral("Insert Into People (UserID, FirstName, LastName) Values ('Admin', 'Mary', 'Bench')"));
    const int person = c.scalar(QStringLiteral("Select Max(ID) From People")).toInt();
    for (const QString& kind : Kinds) {
        const int have =
            c.scalar(QStringLiteral("Select Count(*) From CodeTable Where SystemType = ?"), {kind}).toInt();
        for (int i = have; i < Questions; ++i)
            c.execute(QStringLiteral("Insert Into CodeTable (SystemType, Code, Description, System) "
                                     "Values (?, ?, ?, 'N')"),
                      {kind, QStringLiteral("Q%1").arg(i),
                       QStringLiteral("Question number %1 of %2").arg(i).arg(kind)});
        c.execute(QStringLiteral("Insert Into [Note] (PeopleID, SystemType, Note) Values (?, ?, ?)"),
                  {person, kind, QStringLiteral("A note of a few words for %1").arg(kind)});
    }
    c.execute(QStringLiteral("Insert Into MedicalHistory (PeopleID, CodeTableID, Response) "
                             "Select ?, ID, ID % 3 From CodeTable Where SystemType Like 'MH%'"),
              {person});
    c.commit();
    return person;
}

void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        qFatal("raw %s failed: %s", what, sqlite3_errmsg(db));
}

// The codes of the kind with the person's answers, and the note, put into a plain copy of the
// window's answer boxes (each its question and its answer) and note box, then painted. Gives the
// number of questions.
struct PlainCheckList {
    QWidget* grid = nullptr;
    QVector<QCheckBox*> boxes;
    QPlainTextEdit* note = nullptr;
};

// The boxes of a plain copy of the window, found once.
PlainCheckList boxesOf(QWidget& copy) {
    PlainCheckList plain;
    plain.grid = copy.findChild<QWidget*>(QStringLiteral("grdMedicalHistory"));
    plain.note = copy.findChild<QPlainTextEdit*>(QStringLiteral("tbMedicalHistoryNote"));
    for (int i = 0; i < Questions; ++i)
        plain.boxes << copy.findChild<QCheckBox*>(QStringLiteral("cbMedicalHistory_%1").arg(i));
    if (!plain.grid || !plain.note || plain.boxes.contains(nullptr))
        qFatal("the plain window lacks boxes of the check list");
    return plain;
}

int rawSwitch(sqlite3* db, int person, const QString& kind, const PlainCheckList& copy) {
    const QByteArray k = kind.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db,
                             "Select c.ID, c.Description, m.Response From CodeTable c "
                             "Left Join MedicalHistory m On m.PeopleID = ? And m.CodeTableID = c.ID "
                             "Where c.SystemType = ? Order By c.Description, c.ID",
                             -1, &stmt, nullptr),
          db, "prepare");
    sqlite3_bind_int(stmt, 1, person);
    sqlite3_bind_text(stmt, 2, k.constData(), int(k.size()), SQLITE_TRANSIENT);
    copy.grid->setUpdatesEnabled(false);
    int rows = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QCheckBox* box = copy.boxes.value(rows++);
        if (!box)
            qFatal("the plain window has too few answer boxes");
        box->setText(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                                       sqlite3_column_bytes(stmt, 1)));
        const int response = sqlite3_column_type(stmt, 2) == SQLITE_NULL ? 0 : sqlite3_column_int(stmt, 2);
        box->setCheckState(response == 1   ? Qt::Checked
                           : response == 2 ? Qt::PartiallyChecked
                                           : Qt::Unchecked);
        box->show();
    }
    check(rc, db, "read");
    sqlite3_finalize(stmt);
    copy.grid->setUpdatesEnabled(true);
    check(sqlite3_prepare_v2(db, "Select Note From [Note] Where PeopleID = ? And SystemType = ?", -1, &stmt,
                             nullptr),
          db, "prepare note");
    sqlite3_bind_int(stmt, 1, person);
    sqlite3_bind_text(stmt, 2, k.constData(), int(k.size()), SQLITE_TRANSIENT);
    QString note;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        note = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                 sqlite3_column_bytes(stmt, 0));
    check(rc, db, "read note");
    sqlite3_finalize(stmt);
    copy.note->setPlainText(note);
    bench::settle();
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    platform::db::Connection::create(path, Key);
    SharedConnection().open(path, Key);
    UpdateDB(SharedConnection(), records::SaveBlankPerson);
    session().CurrentUserID = QStringLiteral("Admin");
    session().AppTitle = QStringLiteral("Kestrova Home");
    const int person = preparePerson(SharedConnection());

    sqlite3* raw = bench::openRaw(path, Key);

    // A shown record window on the check-list tab; both categories shown once, so that their boxes
    // exist before the clock starts.
    forRecords window{session(), person};
    window.Form_Load();
    window.show();
    window.findChild<QTabWidget*>(QStringLiteral("sstRecords"))
        ->setCurrentIndex(records::TabMedicalHistoryCheckList);
    auto* list = window.findChild<QListWidget*>(QStringLiteral("lisMedicalHistoryCategory"));
    auto choose = [&](int which) {
        list->setCurrentItem(list->findItems(Captions.at(which), Qt::MatchExactly).first());
    };
    records::MHCheckList* checkList = &window.medicalHistoryCheckList();
    for (int which : {0, 1, 0})
        choose(which);
    bench::settle();

    // The plain copy of the shown window, shown beside it.
    std::unique_ptr<QWidget> copy = bench::plainCopy(window);
    copy->show();
    bench::settle();
    const PlainCheckList plain = boxesOf(*copy);

    int oursRound = 0;
    int rawRound = 0;
    const bench::Comparison times = bench::alternate(
        Rounds,
        [&] {
            const int which = 1 - oursRound++ % 2;
            choose(which);
            bench::settle();
            if (checkList->shownKind() != Kinds.at(which) || checkList->shownCount() != Questions)
                qFatal("the window did not show the category");
        },
        [&] {
            if (rawSwitch(raw, person, Kinds.at(1 - rawRound++ % 2), plain) != Questions)
                qFatal("raw read the wrong rows");
        });
    const bool ok =
        bench::report(QStringLiteral("mh_checklist_switch_category_200"), times.ours, times.raw, 2.0);
    sqlite3_close(raw);
    return ok ? 0 : 1;
}
