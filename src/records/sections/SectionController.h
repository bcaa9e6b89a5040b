#pragma once

#include "SectionDescription.h"
#include "SectionStore.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace platform {
class ListView;
}

namespace records {
class RecordWindowHost;
}

namespace records::sections {

// The controls a section's page was built with: the list, the hidden row-ID box, the three
// commands and the entry controls by name.
struct SectionControls {
    platform::ListView* list = nullptr;
    QLineEdit* hidden = nullptr;
    QAbstractButton* add = nullptr;
    QAbstractButton* remove = nullptr;
    QAbstractButton* modify = nullptr;
    QHash<QString, QWidget*> entries;
};

// Runs one section's editing cycle on the record window: the list set-up and load, showing a row,
// the Add/Update click with its save, Remove, Modify, the entry and modify modes and the
// unfinished-entry test. It keeps the controls its page was built with.
class SectionController : public QObject {
    Q_OBJECT

public:
    SectionController(RecordWindowHost& host, const SectionDescription& desc, SectionControls controls,
                      QObject* parent = nullptr);

    const SectionDescription& desc() const { return m_desc; }
    RecordWindowHost& host() const { return m_host; }
    platform::ListView* list() const { return m_controls.list; }
    // A control of the section by its name: an entry, the hidden row-ID box, a command, or one a hook
    // built and handed over with keep(); nullptr for any other name.
    QWidget* control(const QString& name) const;
    QAbstractButton* button(const QString& name) const;
    // Takes a control a hook built on the section's page, so that control() finds it.
    void keep(QWidget* control);

    // The list's columns, tool tip, header rule and sort column, and the code-list boxes' lists.
    void setUp();
    // Loads the owner's rows, setting the list up first as the load policy says.
    void load(platform::db::Connection& connection);
    // Rewrites the row with the same ID, or adds it when the list has none (unless `addMissing` is
    // false).
    void showRow(const RowCells& cells, bool addMissing = true);
    // Reads the owner's rows again into the list, as it is set up.
    void reloadRows(platform::db::Connection& connection);

    // The commands, as their clicks run them.
    void addClick();
    void removeClick();
    void edit();

    // Whether a row is being modified (the hidden row-ID box holds its ID).
    bool modifying() const;
    // Whether the section holds an entry neither added nor updated.
    bool unfinished() const;
    // Entry mode after a save: the entries and the hidden box emptied, the list and the commands
    // enabled, the Add command with its caption, optional dates without a date.
    void clearEntries();
    // What the window's Clear Fields leaves to the section: the Add command's caption and the
    // optional dates (the window empties and enables the page's controls).
    void resetEntryMode();
    // The entry fields' values as the store takes them.
    QVector<FieldValue> values() const;
    // Puts a value into an entry field as the modify step does (a cell's text).
    void putCell(const EntryField& field, const QString& cell);
    // Puts back a value that values() gave.
    void putValue(const FieldValue& value);
    // The entry fields as shown (a date as its text, typed or not) and putting them back.
    QVector<FieldValue> shownValues() const;
    void putShown(const FieldValue& value);

private:
    QVector<FieldValue> fieldValues(bool datesAsShown) const;
    void addRows(platform::db::Connection& connection);
    QVariant fieldValue(const EntryField& f, bool dateAsShown = false) const;
    // Add/Update: stores the entry, asking about fields changed here and on another screen too.
    void save();
    // Takes the user's answer about conflicting fields into the row as read (and the entries).
    void takeConflicts(const QVector<rowmerge::FieldConflict>& conflicts, rowmerge::ConflictAnswer answer);
    // Runs a write for the section's owner in its write transaction (RecordWindowHost::WriteForPerson);
    // false when nothing was written: the user declined, or the person was removed elsewhere (the
    // window said so).
    bool writeForOwner(const std::function<void(platform::db::Connection&)>& write);
    void setModifyMode(bool modifying);

    RecordWindowHost& m_host;
    const SectionDescription& m_desc;
    SectionControls m_controls;
    QHash<QString, QWidget*> m_kept; // the hidden box, the commands and what hooks handed over
    SectionNames m_names;
    bool m_setUp = false;
    RowAsRead m_asRead; // the row being modified, as read; empty in entry mode
};

// Builds the section's controls on its page and plugs it into the window: its loader, its
// unfinished-entry test and its reset in ClearFields. Returns the controller (owned by the page).
SectionController* InstallSection(RecordWindowHost& host, const SectionDescription& desc);

} // namespace records::sections
