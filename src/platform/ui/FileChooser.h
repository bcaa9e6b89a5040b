#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QDialogButtonBox;
class QFileSystemModel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeView;

namespace platform {

// The program's file dialog, made of the toolkit's public widgets: the folder shown with the way
// up, its files (of the kind chosen) or its folders, the name typed, the kinds of file offered. The
// name is taken as it stands: every character the file system allows is part of it (quotes and
// semicolons too), it goes in the folder shown, and a name that cannot be used is refused with the
// reason while the dialog stays open to mend it. A folder typed or opened is gone into.
class FileChooser : public QDialog {
    Q_OBJECT

public:
    enum Kind { OpenFile, SaveFile, Folder };

    // `start` is the folder to show first, or a file there to offer; where it does not exist, its
    // nearest folder that does, else the person's home. `filter` is a list of kinds of file,
    // ";;" between them, each "Words (*.a *.b)"; a save offered one kind with one extension adds
    // that extension to a name typed without one.
    FileChooser(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                Kind kind);

    // The file or folder chosen; "" when the dialog was cancelled.
    QString chosen() const;

    // The folder shown, and going to another.
    QString folder() const;
    void setFolder(const QString& path);

    QLineEdit* nameBox() const { return m_name; }
    QTreeView* fileList() const { return m_list; }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyKind(int index);
    void open(const QModelIndex& index);
    void updateAcceptButton();
    void refuse(const QString& why);

    Kind m_kind;
    QString m_suffix;
    QString m_folder;
    QString m_chosen;
    QList<QStringList> m_patterns;
    QFileSystemModel* m_model = nullptr;
    QLineEdit* m_lookIn = nullptr;
    QToolButton* m_up = nullptr;
    QTreeView* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_kinds = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QPushButton* m_accept = nullptr;
};

} // namespace platform
