#pragma once

#include "SectionDescription.h"
#include "SectionStore.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QWidget;

namespace platform {
class ListView;
}

namespace records {
class RecordWindowHost;
}

namespace records::sections {

// Runs one section's editing cycle on the record window: the list set-up and load, showing a row,
// the Add/Update click with its save, Remove, Modify, the entry and modify modes and the
// unfinished-entry test. The controls are found by their names on the section's page.
class SectionController : public QObject {
    Q_OBJECT

public:
    SectionController(RecordWindowHost& host, const SectionDescription& desc, QObject* parent = nullptr);

    const SectionDescription& desc() const { return m_desc; }
    RecordWindowHost& host() const { return m_host; }
    platform::ListView* list() const;
    QWidget* control(const QString& name) const;
    QAbstractButton* button(const QString& name) const;

    // The list's columns, tool tip, header rule and sort column, and the code-list boxes' lists.
    void setUp();
    // Loads the owner's rows, setting the list up first as the load policy says.
    void load(platform::db::Connection& connection);
    // Adds the row, or rewrites the row with the same ID.
    void showRow(const RowCells& cells);

    // The commands, as their clicks run them.
    void addClick();
    void removeClick();
    void edit();

    // Whether a row is being modified (the hidden row-ID box holds its ID).
    bool modifying() const;
    // Whether the section holds an entry neither added nor updated.
    bool unfinished() const;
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
    SectionNames m_names;
    bool m_setUp = false;
    RowAsRead m_asRead; // the row being modified, as read; empty in entry mode
};

// Builds the section's controls on its page and plugs it into the window: its loader, its
// unfinished-entry test and its reset in ClearFields. Returns the controller (owned by the page).
SectionController* InstallSection(RecordWindowHost& host, const SectionDescription& desc);

} // namespace records::sections
