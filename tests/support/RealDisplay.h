#pragma once

// A real X display for the tests that need the window system itself (activation, the keys handed
// between windows, shortcuts asked before a key goes to its widget): an Xvfb server of the test's
// own, with a window manager (openbox) when KV_WINDOW_MANAGER=openbox and without one otherwise, and
// a person at it who presses real keys and buttons through the server (XTest), at their own pace on
// a thread of their own, whatever the program is doing.

#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace testsupport {

// Starts an Xvfb server on a free display and points the toolkit at it (QT_QPA_PLATFORM=xcb,
// DISPLAY); made before the application object. With KV_WINDOW_MANAGER=openbox in the environment,
// openbox manages the windows of the server, as on a person's desktop, before the program starts.
// The server and its window manager go with it.
class RealDisplay {
public:
    RealDisplay();
    ~RealDisplay();
    RealDisplay(const RealDisplay&) = delete;
    RealDisplay& operator=(const RealDisplay&) = delete;

    bool started() const {
        return m_pid > 0 && !m_display.isEmpty() && (!m_wantsManager || m_managerPid > 0);
    }
    // Whether a window manager runs on the display.
    static bool managed();

private:
    bool startManager();

    long m_pid = 0;
    long m_managerPid = 0;
    bool m_wantsManager = false;
    QString m_display;
};

// The person at the display. act() runs what they do on a thread of their own while the program
// runs on (its own questions and dialogs included); they look at the screen through onScreen(),
// which asks on the program's thread, and type and click through the X server as a real keyboard
// and mouse do.
class Person {
public:
    Person();
    ~Person();
    Person(const Person&) = delete;
    Person& operator=(const Person&) = delete;

    bool ready() const;

    // Runs `script` and waits for its end, handling the program's events meanwhile. The text of the
    // first failure (a fail() or a wait that ran out), or empty.
    QString act(const std::function<void(Person&)>& script, int timeoutMs = 120000);

    // What the person does, in order, `paceMs` apart: each stroke of one character is typed as that
    // character (with Shift where the keyboard needs it), each longer one is a named key with the
    // modifiers held: "Alt+Y", "Ctrl+F1", "Return", "Tab", "Shift+Tab", "Escape", "Down".
    void keys(const QStringList& strokes, int paceMs = 10);
    void type(const QString& text, int paceMs = 10);
    // A named key held down `ms` long, so that the keyboard repeats it, then let go.
    void hold(const QString& stroke, int ms);
    // The pointer moved to a place on the screen, and a press and release of the first button there.
    void click(QPoint global);
    void pause(int ms);

    // Looks at the program: `look` runs on the program's thread, between its events.
    template <typename T> T onScreen(const std::function<T()>& look) {
        T seen{};
        runOnScreen([&] { seen = look(); });
        return seen;
    }
    // Waits until the program has handled every key and click given so far, and what they set
    // going, and has been at rest a moment: before a check that something did NOT happen (no more
    // keys came, nothing else changed). Only looks: the program may open a window meanwhile.
    void settle();
    // Waits until `shows` holds on screen; a failure when it never does.
    void waitFor(const QString& what, const std::function<bool()>& shows, int timeoutMs = 15000);
    // Ends the script with a failure.
    [[noreturn]] void fail(const QString& why);

    // One character's strokes, for keys().
    static QStringList characters(const QString& text);

private:
    struct Keyboard;
    void runOnScreen(const std::function<void()>& look);

    std::unique_ptr<Keyboard> m_keyboard;
    std::shared_ptr<std::atomic<qint64>> m_handled; // the events the program has handled
    std::unique_ptr<QObject> m_eventCount;          // counts them
    std::atomic<bool> m_stop{false};
};

// Another program on the display, a window of its own from a connection of its own, which the
// person can go to while the program runs. Made and used on the person's thread.
class OtherProgram {
public:
    OtherProgram();
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // The person goes to it: it asks the window manager for the keys as a person's click on its
    // window does, or takes them itself where no window manager runs.
    void takeKeys();
    // Whether the window system gives it the keys.
    bool hasKeys() const;

private:
    struct Window;
    std::unique_ptr<Window> m_window;
};

} // namespace testsupport
