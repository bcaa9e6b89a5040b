#pragma once

#include <QMdiArea>

// The main window's workspace. A window that closes while it is the active one hands the keys to
// the window that was active before it, the one the person came from (the record window whose
// Print opened the print chooser), not to the next one in the order the windows were made, which
// after the last one made is the first: with two record windows on one person that is the other
// window, and it shows what was read before the person typed. Ctrl+Tab, the Window menu and the
// arrangements keep the order the windows were made in.
class WorkspaceArea : public QMdiArea {
    Q_OBJECT

public:
    using QMdiArea::QMdiArea;

protected:
    bool viewportEvent(QEvent* event) override;

private:
    void keysToActiveWindow();
};
