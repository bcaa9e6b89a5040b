#pragma once

#include <QWidget>

#include <memory>

class QListWidget;

namespace platform::db {
class Connection;
}

namespace Ui {
class forPrint;
}
class Session;

// The print chooser: the person reports on two tabs, "Listings" and "Forms", printed or previewed
// for the person in fPeopleID (blank forms below 1). One instance serves every request while it is
// open (see PrintingWindows.h), so its selections and its open tab survive between requests; it
// reads and prints in the session it was made with.
// Unloading it closes the report engine.
class forPrint : public QWidget {
    Q_OBJECT

public:
    enum Tab { TabListings = 0, TabForms = 1 };

    explicit forPrint(Session& session, QWidget* parent = nullptr);
    ~forPrint() override;

    int fPeopleID() const { return m_peopleID; }
    void setFPeopleID(int peopleID) { m_peopleID = peopleID; }

    // Captions the window for fPeopleID; a failure keeps the old caption and is reported.
    void SetCaption(platform::db::Connection& ADOCon);
    // Brings a tab forward (the record window asks for the forms).
    void selectTab(Tab tab);

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Form_Load();
    void Form_Activate();
    void sstPrint_Click(int previousTab);
    void comPrint_Click(short index);
    void PrintListings(short dest);
    void PrintFormal(short dest);
    // Prints the selected items of a list in list order, deselecting each one as it goes.
    void printSelected(const QString& procedure, QListWidget* list, short dest, bool listings);
    void comClose_Click();

    Session& m_session;
    std::unique_ptr<Ui::forPrint> ui;
    int m_peopleID = 0;
    int m_openTab = TabListings;
    bool m_placed = false;
};
