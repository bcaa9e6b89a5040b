#pragma once

#include "LeaveCheck.h"

#include <QDialog>
#include <QPointer>

#include <utility>

namespace platform {

// A dialog that runs exec() over a window that may go meanwhile (a workspace window closed by
// another command, the program ending). Made on the heap and watched: when its parent takes it
// along, it is gone and this knows; otherwise it is freed when this ends. A dialog made on the stack
// with a parent would be freed twice.
//
//     platform::Modal<forAbout> window(session, this);
//     window.exec();
template <class Dialog> class Modal {
public:
    template <class... Args>
    explicit Modal(Args&&... args) : m_dialog(new Dialog(std::forward<Args>(args)...)) {}
    ~Modal() {
        // Its controls' checks end before any part of it is freed.
        LeaveCheck::forgetWindow(m_dialog.data());
        delete m_dialog.data();
    }
    Modal(const Modal&) = delete;
    Modal& operator=(const Modal&) = delete;

    Dialog* get() const { return m_dialog.data(); }
    Dialog* operator->() const { return m_dialog.data(); }
    Dialog& operator*() const { return *m_dialog; }
    // Whether the dialog is still there: read what it holds only then.
    explicit operator bool() const { return !m_dialog.isNull(); }

    // Runs it; Rejected when it is gone.
    int exec() { return m_dialog ? m_dialog->exec() : int(QDialog::Rejected); }

private:
    QPointer<Dialog> m_dialog;
};

} // namespace platform
