#include "WindowSystemKeys.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <memory>

namespace platform {

namespace {

// Whether `modal` blocks `window`, as the toolkit decides it: a window that belongs to the modal one
// is not blocked; an application-modal window blocks every other, a window-modal one the windows it
// stands over.
bool blockedBy(QWindow* window, QWindow* modal) {
    if (!modal || window == modal)
        return false;
    for (QWindow* w = window; w; w = w->transientParent() ? w->transientParent() : w->parent()) {
        if (w == modal)
            return false;
    }
    if (modal->modality() == Qt::ApplicationModal)
        return true;
    for (QWindow* w = modal->transientParent(); w; w = w->transientParent()) {
        if (w == window)
            return true;
    }
    return false;
}

QWindow* windowOf(xcb_window_t id) {
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (window->handle() && window->winId() == id)
            return window;
    }
    return nullptr;
}

// The toolkit's keys for the keys that type no character.
int keyOfSymbol(xkb_keysym_t symbol) {
    struct Named {
        xkb_keysym_t symbol;
        int key;
    };
    static const Named named[] = {
        {XKB_KEY_Return, Qt::Key_Return},
        {XKB_KEY_KP_Enter, Qt::Key_Enter},
        {XKB_KEY_Tab, Qt::Key_Tab},
        {XKB_KEY_ISO_Left_Tab, Qt::Key_Backtab},
        {XKB_KEY_Escape, Qt::Key_Escape},
        {XKB_KEY_BackSpace, Qt::Key_Backspace},
        {XKB_KEY_Delete, Qt::Key_Delete},
        {XKB_KEY_Insert, Qt::Key_Insert},
        {XKB_KEY_Home, Qt::Key_Home},
        {XKB_KEY_End, Qt::Key_End},
        {XKB_KEY_Left, Qt::Key_Left},
        {XKB_KEY_Right, Qt::Key_Right},
        {XKB_KEY_Up, Qt::Key_Up},
        {XKB_KEY_Down, Qt::Key_Down},
        {XKB_KEY_Page_Up, Qt::Key_PageUp},
        {XKB_KEY_Page_Down, Qt::Key_PageDown},
        {XKB_KEY_Shift_L, Qt::Key_Shift},
        {XKB_KEY_Shift_R, Qt::Key_Shift},
        {XKB_KEY_Control_L, Qt::Key_Control},
        {XKB_KEY_Control_R, Qt::Key_Control},
        {XKB_KEY_Alt_L, Qt::Key_Alt},
        {XKB_KEY_Alt_R, Qt::Key_Alt},
        {XKB_KEY_Super_L, Qt::Key_Meta},
        {XKB_KEY_Super_R, Qt::Key_Meta},
        {XKB_KEY_ISO_Level3_Shift, Qt::Key_AltGr},
        {XKB_KEY_Menu, Qt::Key_Menu},
    };
    for (const Named& n : named) {
        if (n.symbol == symbol)
            return n.key;
    }
    if (symbol >= XKB_KEY_F1 && symbol <= XKB_KEY_F35)
        return Qt::Key_F1 + int(symbol - XKB_KEY_F1);
    return 0;
}

// Reads a key event as the toolkit's X11 platform does: the key's symbol and text under the
// modifiers and the layout group the event names, from the keyboard's map as it is now.
bool read(xcb_connection_t* connection, const xcb_key_press_event_t* event, WindowSystemKey& key) {
    const std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(XKB_CONTEXT_NO_FLAGS), xkb_context_unref);
    if (!context || !xkb_x11_setup_xkb_extension(
                        connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                        XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return false;
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    const std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        device < 0
            ? nullptr
            : xkb_x11_keymap_new_from_device(context.get(), connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS),
        xkb_keymap_unref);
    const std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(
        keymap ? xkb_state_new(keymap.get()) : nullptr, xkb_state_unref);
    if (!state)
        return false;
    // The core modifiers are the first eight bits of the event's state, its group bits 13 and 14.
    xkb_state_update_mask(state.get(), event->state & 0xff, 0, 0, 0, 0, (event->state >> 13) & 3);
    const xkb_keysym_t symbol = xkb_state_key_get_one_sym(state.get(), event->detail);
    char utf8[64] = {};
    xkb_state_key_get_utf8(state.get(), event->detail, utf8, sizeof utf8);
    key.modifiers = {};
    if (event->state & XCB_MOD_MASK_SHIFT)
        key.modifiers |= Qt::ShiftModifier;
    if (event->state & XCB_MOD_MASK_CONTROL)
        key.modifiers |= Qt::ControlModifier;
    if (event->state & XCB_MOD_MASK_1)
        key.modifiers |= Qt::AltModifier;
    if (event->state & XCB_MOD_MASK_4)
        key.modifiers |= Qt::MetaModifier;
    key.key = keyOfSymbol(symbol);
    const QString text = QString::fromUtf8(utf8);
    if (!key.key && !text.isEmpty() && text.at(0).isPrint())
        key.key = text == QLatin1String(" ") ? int(Qt::Key_Space) : int(text.toUpper().at(0).unicode());
    if (!key.key)
        return false;
    key.text = text;
    return true;
}

// The window manager's own window, which it names on the root window; 0 where none runs.
xcb_window_t windowManagerWindow(xcb_connection_t* connection, xcb_window_t root) {
    static const xcb_atom_t check = [connection] {
        const QByteArray name = QByteArrayLiteral("_NET_SUPPORTING_WM_CHECK");
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
            xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr),
            free);
        return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    }();
    if (check == XCB_ATOM_NONE)
        return 0;
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> property(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr),
        free);
    if (!property || property->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(property.get()) < 4)
        return 0;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(property.get()));
}

// Whether the window system gives the keys to a window of another program now: a window made by
// a connection other than the one `ours` was made by (each connection makes its windows within a
// range of its own), and other than the window manager's (its frames, or its own window while it
// hands the keys on).
bool keysWithAnotherProgram(xcb_connection_t* connection, xcb_window_t ours) {
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&free)> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), free);
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (!focus || !setup || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    const uint32_t range = ~setup->resource_id_mask;
    const auto sameMaker = [range](xcb_window_t a, xcb_window_t b) { return (a & range) == (b & range); };
    if (focus->focus == root || sameMaker(focus->focus, ours))
        return false;
    const xcb_window_t manager = windowManagerWindow(connection, root);
    return !(manager && sameMaker(focus->focus, manager));
}

class Watch : public QAbstractNativeEventFilter {
public:
    explicit Watch(std::function<void(const WindowSystemKey&)> taken) : m_taken(std::move(taken)) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !message)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & ~0x80;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        if (QApplication::activePopupWidget())
            return false;
        const auto* pressed = static_cast<const xcb_key_press_event_t*>(message);
        // Sent to a window the program has destroyed since (a dialog that closed as the person typed
        // on, before the window system gave the keys to another window): the toolkit drops it.
        QWindow* source = windowOf(pressed->event);
        // The toolkit hands a key to the window it saw take the keys last, else to the window it was
        // sent to. Either may be one a modal window blocks: the window system may hand the keys to a
        // window shown behind the modal one, and back.
        QWindow* focus = QGuiApplication::focusWindow();
        QWindow* modal = QGuiApplication::modalWindow();
        if (source && !blockedBy(source, modal) && !(focus && blockedBy(focus, modal)))
            return false;
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        WindowSystemKey key;
        if (!x11 || !x11->connection() || !read(x11->connection(), pressed, key))
            return false;
        key.type = kind == XCB_KEY_PRESS ? QEvent::KeyPress : QEvent::KeyRelease;
        key.time = pressed->time;
        m_taken(key);
        return true;
    }

private:
    std::function<void(const WindowSystemKey&)> m_taken;
};

} // namespace

void HideGivingKeysTo(QWindow* hiding, QWindow* to) {
    if (!hiding || !to || !hiding->handle() || !to->handle() || !to->isVisible() ||
        to->windowStates().testFlag(Qt::WindowMinimized))
        return;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) {
        to->requestActivate();
        return;
    }
    xcb_connection_t* connection = x11->connection();
    if (keysWithAnotherProgram(connection, xcb_window_t(hiding->winId())))
        return;
    // The keys given on, and the window taken off the screen, in one go: the window system hands
    // the keys to `to` before the window goes, never to no window, and a window manager reads that
    // `to` has the keys once the window is gone (it hands the keys on to a modal window still up).
    // The toolkit's own taking off that follows finds the window off the screen already. Refused
    // (the window is not viewable after all), the keys stay where the window system puts them; the
    // error is its answer, not the toolkit's to report.
    const xcb_void_cookie_t asked = xcb_set_input_focus_checked(connection, XCB_INPUT_FOCUS_PARENT,
                                                                xcb_window_t(to->winId()), XCB_CURRENT_TIME);
    xcb_unmap_window(connection, xcb_window_t(hiding->winId()));
    free(xcb_request_check(connection, asked));
}

void WatchKeysTheToolkitDrops(std::function<void(const WindowSystemKey&)> taken) {
    if (!qApp || !taken)
        return;
    static Watch* watch = nullptr;
    if (watch)
        return;
    watch = new Watch(std::move(taken));
    qApp->installNativeEventFilter(watch);
}

} // namespace platform
