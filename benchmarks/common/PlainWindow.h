#pragma once

#include <memory>

class QWidget;

namespace bench {

// A plain copy of a window, for the raw side of a window's benchmark: the same kinds of standard
// widgets (line edits, combo boxes with their items, check boxes, labels, buttons, lists, tabs with
// their pages, frames) in the same places and with the same texts and object names, made straight
// from Qt without anything of the program. The window must have been laid out (shown once), so
// that its widgets' places are known. The copy is not shown.
std::unique_ptr<QWidget> plainCopy(const QWidget& window);

} // namespace bench
