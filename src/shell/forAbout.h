#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

class Session;

namespace Ui {
class forAbout;
}
class QTreeWidgetItem;

// "About Kestrova Home": the title, the version the error log records, and a list of additional
// information whose entries a double-click copies to the clipboard.
class forAbout : public QDialog {
    Q_OBJECT

public:
    explicit forAbout(Session& session, QWidget* parent = nullptr);
    ~forAbout() override;

    // Starts the desktop's system-information program without waiting for it, or says that there
    // is none.
    void StartSysInfo();

    // The system-information programs tried in turn, found on the search path.
    static QStringList SystemInfoPrograms;

private:
    void SetupLV();
    void LoadLV();
    void lvInfo_DblClick(QTreeWidgetItem* item);

    Session& m_session;

    std::unique_ptr<Ui::forAbout> ui;
};
