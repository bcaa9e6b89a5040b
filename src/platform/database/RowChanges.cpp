#include "RowChanges.h"

namespace platform::db {

bool ChangesRow(Recordset& rs, const QStringList& ignoring) {
    switch (rs.editMode()) {
    case EditMode::Add:
        return true;
    case EditMode::None:
        return false;
    case EditMode::InProgress:
        break;
    }
    // A written value is kept converted to its column's type, as the row's values are read: a
    // value written as it was read compares equal.
    for (int i = 0; i < rs.fieldCount(); ++i) {
        Field& field = rs.field(i);
        if (ignoring.contains(field.name(), Qt::CaseInsensitive))
            continue;
        if (field.value() != field.originalValue())
            return true;
    }
    return false;
}

bool UpdateIfChanged(Recordset& rs, const std::function<void()>& stamp, const QStringList& ignoring) {
    if (!ChangesRow(rs, ignoring)) {
        if (rs.editMode() != EditMode::None)
            rs.cancelUpdate();
        return false;
    }
    if (stamp && rs.editMode() == EditMode::InProgress)
        stamp();
    rs.update();
    return true;
}

} // namespace platform::db
