#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class Session;

// The two kinds of blank documents.
struct DocumentKind {
    QString caption;       // "RTF Documents"
    QString categoryList;  // the code list of its categories
    QString folder;        // below the program folder
    QString extension;     // with its dot
    QString fileSentence;  // of the help text
    QString programPhrase; // of the help text
};
// "RTF" selects the rich-text kind (exact, case-sensitive); anything else the word-processor kind.
const DocumentKind& DocumentKindOf(const QString& fType);

// The file of a document: program folder + kind folder + title + extension. A title is a plain
// file name only: one holding a separator, "..", or naming nothing raises ProgramError "File not
// found" instead of giving a path outside the documents folder.
QString DocumentPath(const QString& fType, const QString& title);

// "RTF Documents" / "Word Documents": the library of blank documents shipped in the program folder.
// The user picks a category, then a title, reads its description and opens the title's file with
// the desktop's program for it. Reads DocumentsAvailable; writes nothing.
class forDocumentsSimple : public QWidget {
    Q_OBJECT

public:
    // `openFlag`, shared with the opener, is true while the window is loaded.
    forDocumentsSimple(Session& session, const QString& fType, std::shared_ptr<bool> openFlag = {},
                       QWidget* parent = nullptr);
    ~forDocumentsSimple() override;

    const QString fType;

    void LoadDocument(const QString& title);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void Form_Load();
    void SetUplabInfo();
    void SetUplisDocumentCategory();
    // Makes the documents list wide enough for the longest title, so that no title is cut.
    void FitDocumentTitles();
    void LoadlisAvailableDocuments(const QString& category);
    void LoadlabDescription(const QString& title);
    void comDisclaimer_Click();
    void clearOpenFlag();
    QString chosenTitle() const;

    Session& m_session;
    const std::shared_ptr<bool> m_openFlag;
    bool m_flagSet = false;
    QListWidget* lisDocumentCategory = nullptr;
    QListWidget* lisAvailableDocuments = nullptr;
    QLabel* labDescription = nullptr;
    QLabel* labInfo = nullptr;
    QPushButton* comAccessDocument = nullptr;
    QPushButton* comDisclaimer = nullptr;
    QPushButton* comExit = nullptr;
};
