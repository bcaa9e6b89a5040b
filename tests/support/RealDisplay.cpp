#include "RealDisplay.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

RealDisplay::RealDisplay() {
    int ends[2];
    if (pipe(ends) != 0)
        return;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The server goes with the test, however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        close(ends[0]);
        const std::string fd = std::to_string(ends[1]);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return;
    }
    m_pid = pid;
    // The server writes its display number once it takes connections.
    QByteArray number;
    char c = 0;
    while (read(ends[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ends[0]);
    if (number.isEmpty())
        return;
    m_display = QStringLiteral(":") + QString::fromLatin1(number);
    qputenv("DISPLAY", m_display.toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    m_wantsManager = qgetenv("KV_WINDOW_MANAGER") == "openbox";
    if (m_wantsManager && !startManager())
        qWarning("the window manager (openbox) did not start on %s", qPrintable(m_display));
}

namespace {

// Whether a window manager that follows the desktop's conventions runs on the display: it names its
// own window on the root window.
bool managerRuns(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &items, &after, &data) == Success &&
                       type == XA_WINDOW && items == 1;
    if (data)
        XFree(data);
    return named;
}

} // namespace

bool RealDisplay::startManager() {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        // The system's own settings, whatever the user running the tests keeps.
        execlp("openbox", "openbox", "--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0)
        return false;
    m_managerPid = pid;
    Display* display = XOpenDisplay(m_display.toLatin1().constData());
    if (!display)
        return false;
    // The program starts once the manager looks after the screen.
    const QDeadlineTimer deadline(20000);
    bool runs = false;
    while (!(runs = managerRuns(display)) && !deadline.hasExpired() && waitpid(pid, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    XCloseDisplay(display);
    if (!runs)
        m_managerPid = 0;
    return runs;
}

bool RealDisplay::managed() {
    return qgetenv("KV_WINDOW_MANAGER") == "openbox";
}

RealDisplay::~RealDisplay() {
    for (const long pid : {m_managerPid, m_pid}) {
        if (pid <= 0)
            continue;
        kill(pid_t(pid), SIGTERM);
        waitpid(pid_t(pid), nullptr, 0);
    }
}

namespace {

// Thrown to end a script early; act() reports its text.
struct ScriptFailed {
    QString why;
};

int s_shots = 0;

} // namespace

struct Person::Keyboard {
    Display* display = nullptr;
    ~Keyboard() {
        if (display)
            XCloseDisplay(display);
    }

    KeyCode code(KeySym sym) const { return XKeysymToKeycode(display, sym); }

    void press(KeyCode key, bool down) const {
        XTestFakeKeyEvent(display, key, down ? True : False, CurrentTime);
        XFlush(display);
    }

    // A named key ("Alt+Y", "Return"): its modifiers and the key itself.
    struct Stroke {
        QList<KeyCode> modifiers;
        KeyCode key = 0;
    };
    Stroke stroke(const QString& named) const {
        QStringList parts = named.split(QLatin1Char('+'));
        const QString last = parts.takeLast();
        Stroke stroke;
        for (const QString& modifier : parts) {
            const KeySym sym = modifier == QLatin1String("Alt")     ? XK_Alt_L
                               : modifier == QLatin1String("Ctrl")  ? XK_Control_L
                               : modifier == QLatin1String("Shift") ? XK_Shift_L
                                                                    : NoSymbol;
            if (sym != NoSymbol)
                stroke.modifiers.append(code(sym));
        }
        const QByteArray name = last.size() == 1 ? last.toLower().toLatin1() : last.toLatin1();
        stroke.key = code(XStringToKeysym(name.constData()));
        return stroke;
    }

    // The modifiers go down, the key is pressed (and held `heldMs`, repeating as a keyboard does),
    // all come up.
    void named(const QString& named, int heldMs = 0) const {
        const Stroke keys = stroke(named);
        for (const KeyCode modifier : keys.modifiers)
            press(modifier, true);
        press(keys.key, true);
        if (heldMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(heldMs));
        press(keys.key, false);
        for (auto it = keys.modifiers.crbegin(); it != keys.modifiers.crend(); ++it)
            press(*it, false);
    }

    // A character as typed on the server's keyboard: with Shift where the keyboard needs it.
    void character(QChar c) const {
        const KeySym sym = c == QLatin1Char(' ') ? XK_space : KeySym(c.unicode());
        const KeyCode key = code(sym);
        if (!key)
            return;
        const bool shifted = XkbKeycodeToKeysym(display, key, 0, 0) != sym;
        const KeyCode shift = code(XK_Shift_L);
        if (shifted)
            press(shift, true);
        press(key, true);
        press(key, false);
        if (shifted)
            press(shift, false);
    }
};

namespace {

// Counts every event the application hands out.
class EventCount : public QObject {
public:
    explicit EventCount(std::shared_ptr<std::atomic<qint64>> handled) : m_handled(std::move(handled)) {
        if (qApp)
            qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent*) override {
        ++*m_handled;
        return false;
    }

private:
    std::shared_ptr<std::atomic<qint64>> m_handled;
};

} // namespace

Person::Person()
    : m_keyboard(std::make_unique<Keyboard>()), m_handled(std::make_shared<std::atomic<qint64>>(0)),
      m_eventCount(std::make_unique<EventCount>(m_handled)) {
    m_keyboard->display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (m_keyboard->display && !XTestQueryExtension(m_keyboard->display, &event, &error, &major, &minor)) {
        XCloseDisplay(m_keyboard->display);
        m_keyboard->display = nullptr;
    }
}

Person::~Person() = default;

bool Person::ready() const {
    return m_keyboard->display != nullptr;
}

QString Person::act(const std::function<void(Person&)>& script, int timeoutMs) {
    std::atomic<bool> finished{false};
    QString failure;
    m_stop = false;
    std::thread acting([&] {
        try {
            script(*this);
        } catch (const ScriptFailed& failed) {
            failure = failed.why;
            // What the screen showed then, for whoever reads the failure.
            QMetaObject::invokeMethod(
                qApp,
                [&failure] {
                    const QString shot = QDir::temp().filePath(QStringLiteral("kv-screen-%1-%2.png")
                                                                   .arg(QCoreApplication::applicationPid())
                                                                   .arg(++s_shots));
                    if (QScreen* screen = QGuiApplication::primaryScreen();
                        screen && screen->grabWindow(0).save(shot))
                        failure += QStringLiteral(" (the screen: %1)").arg(shot);
                },
                Qt::BlockingQueuedConnection);
            // What the script left open in front ends, so that the program's event loops below it
            // return and the test can end. Closed on the program's next turn: a window may ask
            // before it goes (that question is closed next).
            for (int i = 0; i < 20; ++i) {
                bool closed = false;
                QMetaObject::invokeMethod(
                    qApp,
                    [&closed] {
                        QWidget* modal = QApplication::activeModalWidget();
                        if (auto* dialog = qobject_cast<QDialog*>(modal))
                            QTimer::singleShot(0, dialog, [dialog] { dialog->done(QDialog::Rejected); });
                        else if (modal)
                            QTimer::singleShot(0, modal, [modal] { modal->close(); });
                        closed = modal != nullptr;
                    },
                    Qt::BlockingQueuedConnection);
                if (!closed)
                    break;
                pause(100);
            }
        }
        XSync(m_keyboard->display, False);
        finished = true;
    });
    if (!QTest::qWaitFor([&] { return finished.load(); }, timeoutMs)) {
        // The script's next look at the screen or stroke ends it. Its thread uses what lives here
        // (and the test's own objects), so it is waited for: the looks are answered meanwhile.
        m_stop = true;
        const QDeadlineTimer deadline(120000);
        while (!finished.load()) {
            if (deadline.hasExpired()) {
                qCritical("the person never stopped: %s", qPrintable(failure));
                std::abort();
            }
            QTest::qWait(20);
        }
        if (failure.isEmpty() || failure.startsWith(QLatin1String("stopped")))
            failure = QStringLiteral("the person was still at it after %1 ms").arg(timeoutMs);
    }
    acting.join();
    return failure;
}

void Person::keys(const QStringList& strokes, int paceMs) {
    for (const QString& stroke : strokes) {
        if (m_stop)
            fail(QStringLiteral("stopped"));
        if (stroke.size() == 1)
            m_keyboard->character(stroke.front());
        else
            m_keyboard->named(stroke);
        pause(paceMs);
    }
}

void Person::hold(const QString& stroke, int ms) {
    if (m_stop)
        fail(QStringLiteral("stopped"));
    m_keyboard->named(stroke, ms);
}

void Person::type(const QString& text, int paceMs) {
    keys(characters(text), paceMs);
}

QStringList Person::characters(const QString& text) {
    QStringList strokes;
    for (const QChar c : text)
        strokes.append(QString(c));
    return strokes;
}

void Person::click(QPoint global) {
    Display* display = m_keyboard->display;
    // The pointer comes to the place as a hand moves it, the last few pixels too: the control there
    // knows the pointer is over it before the press.
    for (const QPoint step : {global - QPoint(6, 4), global - QPoint(2, 1), global}) {
        XTestFakeMotionEvent(display, DefaultScreen(display), step.x(), step.y(), CurrentTime);
        XFlush(display);
        pause(20);
    }
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    pause(30);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

void Person::pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Person::runOnScreen(const std::function<void()>& look) {
    if (m_stop)
        fail(QStringLiteral("stopped"));
    QMetaObject::invokeMethod(qApp, look, Qt::BlockingQueuedConnection);
}

void Person::settle() {
    // The server has taken every stroke and sent it on to the program before its events are counted.
    XSync(m_keyboard->display, False);
    // At rest: two looks 60 ms apart between which the program handled hardly anything but the
    // looks themselves and a caret's blink. Waiting inside the program's thread instead would stop
    // there for good when what it handles meanwhile opens a window that waits for the person.
    constexpr qint64 Quiet = 6;
    // Each look is a round trip through the program's events, so it counts only what came before it.
    const auto handled = [this] { return onScreen<qint64>([this] { return m_handled->load(); }); };
    const QDeadlineTimer deadline(15000);
    int quietLooks = 0;
    qint64 before = handled();
    while (quietLooks < 2) {
        if (deadline.hasExpired())
            fail(QStringLiteral("the program never came to rest"));
        pause(60);
        const qint64 now = handled();
        quietLooks = now - before <= Quiet ? quietLooks + 1 : 0;
        before = now;
    }
}

void Person::waitFor(const QString& what, const std::function<bool()>& shows, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!onScreen<bool>(shows)) {
        if (deadline.hasExpired())
            fail(QStringLiteral("never came: ") + what);
        pause(20);
    }
}

void Person::fail(const QString& why) {
    throw ScriptFailed{why};
}

struct OtherProgram::Window {
    Display* display = nullptr;
    ::Window window = 0;
};

OtherProgram::OtherProgram() : m_window(std::make_unique<Window>()) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    m_window->display = display;
    const int screen = DefaultScreen(display);
    ::Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 600, 500, 300, 200, 1,
                                          BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, "Another program");
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(display, window, &hints);
    XSelectInput(display, window, StructureNotifyMask | FocusChangeMask);
    XMapRaised(display, window);
    // Shown once the server says so.
    XEvent event;
    do
        XWindowEvent(display, window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
    m_window->window = window;
}

OtherProgram::~OtherProgram() {
    if (m_window->display) {
        if (m_window->window)
            XDestroyWindow(m_window->display, m_window->window);
        XCloseDisplay(m_window->display);
    }
}

void OtherProgram::takeKeys() {
    Display* display = m_window->display;
    if (!display || !m_window->window)
        return;
    if (RealDisplay::managed()) {
        // As a pager or a click on the window asks it: the manager gives the keys (source 2, the
        // person's own request).
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = m_window->window;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XSetInputFocus(display, m_window->window, RevertToParent, CurrentTime);
    }
    XFlush(display);
}

bool OtherProgram::hasKeys() const {
    Display* display = m_window->display;
    if (!display || !m_window->window)
        return false;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == m_window->window;
}

} // namespace testsupport
