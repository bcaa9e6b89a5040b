#pragma once

#include "platform/system/DialogService.h"

#include <QFileDialog>

class QAbstractItemView;
class QLineEdit;
class QPushButton;

namespace platform {

// Qt's file dialog: the desktop's own where the platform offers one, Qt's widget dialog otherwise,
// with its places, New Folder, hidden files (Ctrl+H), typed paths with completion, history and
// kinds of file. The program's rules are checks on the choice: the name is taken as the person
// typed it (the widget dialog's name box is read here, as Qt would read a double quote in it as a
// list of names), the one extension of the kind offered goes only on a name without one, and a
// choice that cannot be taken is refused in words with the dialog on it again. Replacing a file
// is asked once.
//
// No Q_OBJECT: Qt hands the desktop's own dialog only to a dialog whose class reads as QFileDialog.
class FileDialog : public QFileDialog {
public:
    enum Kind { Open, Save, Folder };

    // `start` is a folder to show, or a file whose folder is shown with the file's name offered.
    FileDialog(QWidget* parent, Kind kind, const FileRequest& request, const QString& start);
    ~FileDialog() override;

    // The file or folder chosen, once the dialog was accepted.
    QString chosen() const;
    // Whether the choice was checked while the dialog was open (the widget dialog); the desktop's
    // own dialog is checked once it has closed.
    bool checked() const { return m_checked; }

    void accept() override;
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* nameBox() const;
    QPushButton* acceptButton() const;
    bool acceptWanted() const;
    void chooseInList(const QString& path);
    QAbstractItemView* shownView() const; // the list or the details, as shown
    QString pickedFolder() const;
    void backToName();

    Kind m_kind;
    FileRequest m_request;
    QString m_chosen;
    bool m_checked = false;
    QList<QUrl> m_placesFound; // the places beside the list as Qt's settings file held them
    QString m_madeFolder;      // the folder New Folder made, under its name now
    bool m_naming = false;     // its name is being given in the list
    bool m_leaving = false;
};

// Shows the dialog until a choice passes every check (the path chosen) or the person cancels ("").
// Every file and folder made while it is open is its maker's alone (a new folder, the dialog's own
// settings).
QString chooseFileFor(QWidget* parent, FileDialog::Kind kind, const FileRequest& request);

// Where the dialog for `request` starts: the place `start` names when there is one (a gone one
// gives its nearest folder that is there), else the last choice for the purpose in this run, else
// the person's documents or home; a save's proposed name is kept with the folder.
QString fileDialogStart(FileDialog::Kind kind, const FileRequest& request);

} // namespace platform
