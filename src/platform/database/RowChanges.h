#pragma once

#include "Recordset.h"

#include <QStringList>
#include <functional>

// A save that changes nothing writes nothing: a window that saves a row as it stands leaves the
// row, its stamps included, as it was.
namespace platform::db {

// Whether the pending edit of the recordset adds a row, or holds for a column of its current row a
// value other than the row's; the columns named in `ignoring` (stamps) do not count.
bool ChangesRow(Recordset& rs, const QStringList& ignoring = {});

// Stores the pending edit only when it changes the row (see ChangesRow): an edit that leaves every
// value as it was is dropped, so that nothing is written and no stamp moves. `stamp` runs just
// before a changed row (not an added one) is stored, for DateModified and the like. Returns whether
// it wrote.
bool UpdateIfChanged(Recordset& rs, const std::function<void()>& stamp = {},
                     const QStringList& ignoring = {});

} // namespace platform::db
