#pragma once

// What the section tests share: a logged-in program with the sections a test wants installed into
// every record window, a person to work on, and a record window opened on a tab.

#include "../core/WindowFixture.h"

#include "WindowSections.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ListView.h"
#include "records/forRecords.h"
#include "records/sections/SectionController.h"
#include "records/sections/SectionDescriptions.h"
#include "services/Globals.h"
#include "services/JetUtilities.h"
#include "services/Preferences.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>

namespace sectiontest {

inline platform::db::Connection& db() {
    return SharedConnection();
}

inline QVariant value(const QString& sql, const QVariantList& params = {}) {
    return db().scalar(sql, params);
}

inline int number(const QString& sql, const QVariantList& params = {}) {
    return static_cast<int>(value(sql, params).toLongLong());
}

inline int addPerson(const QString& first = QStringLiteral("Ada"),
                     const QString& last = QStringLiteral("Moss")) {
    db().execute(QStringLiteral("Insert Into People (UserID, FirstName, LastName) Values ('Zed', ?, ?)"),
                 {first, last});
    return number(QStringLiteral("Select Max(ID) From People"));
}

// Which sections the record windows of a test get.
struct Sections {
    bool all = false;
    QStringList words; // by their word, when not all

    static Sections none() { return {}; }
    static Sections every() { return {true, {}}; }
    static Sections named(const QStringList& words) { return {false, words}; }
};

// A logged-in program ("Ann") on a complete database.
struct LoggedIn {
    testsupport::ProgramFolder program;
    explicit LoggedIn(const Sections& sections = Sections::none(), int confirmQuickAdd = 1) {
        program.installCompleteDatabase();
        SharedConnection().open(program.databasePath(), DatabaseKey());
        session().CurrentUserID = QStringLiteral("Ann");
        session().AppTitle = QStringLiteral("Kestrova Home");
        session().PrefConfirmQuickAdd = confirmQuickAdd;
        testsupport::windowSections().clear();
        if (sections.all)
            testsupport::windowSections() = records::sections::SectionInstallers();
        for (const QString& word : sections.words) {
            const records::sections::SectionDescription* desc =
                records::sections::findSectionDescription(word);
            if (!desc)
                qFatal("no section %s", qPrintable(word));
            testsupport::windowSections().append(
                [desc](records::RecordWindowHost& host) { records::sections::InstallSection(host, *desc); });
        }
    }
    ~LoggedIn() {
        testsupport::windowSections().clear();
        session().PrefConfirmQuickAdd = 1;
    }
    platform::ScriptedDialogs& boxes() { return program.boxes; }
    // The texts of the boxes shown since the last call.
    QStringList shown() {
        const QStringList texts = boxes().texts();
        boxes().shown.clear();
        return texts;
    }
    // No box was shown since the last call (the texts of those that were go to the log).
    bool quiet() {
        const bool none = boxes().shown.isEmpty();
        if (!none)
            qWarning() << boxes().texts();
        boxes().shown.clear();
        return none;
    }
};

// A record window of one person, shown on a records tab or a personal sub-tab.
struct RecordWindow {
    QPointer<forRecords> w;
    RecordWindow(int peopleID, records::RecordPlace place) : RecordWindow(session(), peopleID, place) {}
    // A window of another screen: a session with a connection of its own.
    RecordWindow(Session& screen, int peopleID, records::RecordPlace place) {
        w = new forRecords(screen, peopleID, nullptr, testsupport::windowSections());
        w->Form_Load();
        w->show();
        show(place);
    }
    RecordWindow(int peopleID, int tab, int subTab = 0)
        : RecordWindow(peopleID, records::RecordPlace{tab, subTab}) {}
    ~RecordWindow() { delete w.data(); }
    RecordWindow(const RecordWindow&) = delete;
    RecordWindow& operator=(const RecordWindow&) = delete;

    forRecords* operator->() const { return w.data(); }
    void show(records::RecordPlace place) const {
        if (place.subTab >= 0)
            personalTab(place.subTab);
        mainTab(place.tab);
    }
    void mainTab(int tab) const { c<QTabWidget>(QStringLiteral("sstRecords"))->setCurrentIndex(tab); }
    void personalTab(int tab) const { c<QTabWidget>(QStringLiteral("sstPersonal"))->setCurrentIndex(tab); }

    template <typename T = QWidget> T* c(const QString& name) const {
        return testsupport::control<T>(w.data(), name);
    }
    QLineEdit* box(const QString& name) const { return c<QLineEdit>(name); }
    QPlainTextEdit* note(const QString& name) const { return c<QPlainTextEdit>(name); }
    QComboBox* combo(const QString& name) const { return c<QComboBox>(name); }
    platform::DatePicker* picker(const QString& name) const { return c<platform::DatePicker>(name); }
    platform::ListView* list(const QString& name) const { return c<platform::ListView>(name); }
    void type(const QString& name, const QString& text) const { box(name)->setText(text); }
    void click(const QString& name) const { c<QAbstractButton>(name)->click(); }
    void select(const QString& listName, int row) const {
        platform::ListView* lv = list(listName);
        lv->setCurrentItem(lv->row(row));
    }
    // Selects a row of the section's list and presses its Modify.
    void modify(const QString& word, int row) const {
        select(QStringLiteral("lv") + word, row);
        click(QStringLiteral("comlv") + word + QStringLiteral("Modify"));
    }
    // The cells of one column, top to bottom.
    QStringList column(const QString& listName, const QString& caption) const {
        platform::ListView* lv = list(listName);
        QStringList cells;
        for (int i = 0; i < lv->rowCount(); ++i)
            cells << lv->cellText(i, caption);
        return cells;
    }
    QString unfinished() const {
        const records::UnfinishedEntry* entry = w->unfinishedEntries().firstUnfinished();
        return entry ? entry->message : QString();
    }
};

} // namespace sectiontest
