// The preferences window driven through its controls: opening, saving, cancelling, the browse
// dialogs and the checks on its boxes, and the desktop-dialog manners: tab order, access keys,
// Enter and Escape.

#include "database/Database.h"
#include "platform/database/Recordset.h"
#include "platform/system/RegistryFile.h"
#include "platform/system/SystemServices.h"
#include "platform/ui/DialogService.h"
#include "services/FileUtilities.h"
#include "services/Globals.h"
#include "services/Preferences.h"
#include "services/RegAPI.h"
#include "services/RegistryPreferences.h"
#include "shell/forPreferences.h"
#include "support/EventsHandled.h"
#include "support/PrivateMounts.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using platform::db::Recordset;

namespace {

// The same key path serves the machine's store and the user's store, so the tests pair it with
// StoreFile(HKEY_LOCAL_MACHINE) or StoreFile(HKEY_CURRENT_USER) to say which one they read.
const QString GeneralKey = QStringLiteral("Software\\Orvanta\\KestrovaHome\\General");

// Looks a control up by object name and type through the whole widget tree, so a control on a tab
// that is not showing is found too. A missing name, or a name on a widget of another type, ends
// the run in qFatal; that is why callers use the result without checking it for null. Renaming a
// control in the window means renaming it here.
template <typename T = QWidget> T* control(QWidget* window, const char* name) {
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// A check box takes a click on its box or its caption, not on the empty room beside them.
void clickBox(QCheckBox* box) {
    // Six pixels in from the left edge at half height lands on the box itself. The default
    // position of QTest::mouseClick is the centre of the widget, which in a box stretched wider
    // than its caption can fall on empty room and toggle nothing.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// The name of the control that has the focus (the tab strip stands for its tab control).
QString focusName() {
    QWidget* w = QApplication::focusWidget();
    if (!w)
        return QStringLiteral("<none>");
    // The keyboard focus sits on the QTabBar inside the tab control. Its parent is the QTabWidget,
    // whose object name is the one the tests list.
    if (qobject_cast<QTabBar*>(w))
        w = w->parentWidget();
    return w->objectName();
}

} // namespace

// Drives a real forPreferences window with synthetic clicks and keys, then checks four places
// where a save can show: the session's values, the Preference table, the registry files and the
// alertsEnabled signal. Qt Test runs init and cleanup round each test function and each data row,
// so every case starts from a new database and a session filled from it. Message boxes and file
// dialogs are answered by ScopedScriptedDialogs, which each test creates before opening the
// window; answers have to be queued before the click or key that brings the dialog up.
class TestPreferencesWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TempDatabase> m_db;
    // Handed out by address in init, so it has to stay alive until cleanup has put nullptr in its
    // place; as a member it outlives each test.
    platform::FakeSystemServices m_clock;
    // The alertsEnabled signals in the order they came, "load" for true and "unload" for false.
    // Comparing the whole list also catches a signal sent twice, and an empty list shows that none
    // was sent.
    QStringList m_timer;

    // Reads the UserIDModified column, so the answer is the user who last changed the setting,
    // such as "Smith", and not a date.
    QString dateModified(const QString& name) {
        return SharedConnection()
            .scalar(QStringLiteral("Select UserIDModified From Preference Where SettingName = ?"), {name})
            .toString();
    }
    // Goes to the table and not to the session, so a test can tell a value that was saved from one
    // that was only kept in memory.
    QString stored(const QString& name) {
        return SharedConnection()
            .scalar(QStringLiteral("Select SettingValue From Preference Where SettingName = ?"), {name})
            .toString();
    }
    // Counts the rows that carry a modification date. The rows made by CreatePreference in init
    // have none, so after a test's window closes the number tells how many settings its save
    // wrote, and 0 means the table was left alone. WritePreference called by a test itself may add
    // to the count.
    int stampedRows() {
        return SharedConnection()
            .scalar(QStringLiteral("Select Count(*) From Preference Where DateModified Is Not Null"))
            .toInt();
    }

    // Builds the window on the shared session, so values a test puts into session() beforehand are
    // there when the window opens. The caller owns the window; a saved or cancelled one is only
    // hidden, which is why its result() and its boxes can still be read afterwards.
    std::unique_ptr<forPreferences> openWindow() {
        auto window = std::make_unique<forPreferences>(session());
        // Connected before show(), so a signal sent while the window opens would be recorded as
        // well.
        connect(window.get(), &forPreferences::alertsEnabled, this,
                [this](bool on) { m_timer << (on ? QStringLiteral("load") : QStringLiteral("unload")); });
        window->show();
        // Focus and access keys need an active window. If activation times out there is only a
        // warning, and a test that depends on the focus then fails at its own check.
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the window did not become active");
        return window;
    }

private slots:
    // The order matters: the store files take their paths from m_db, the connection opens its
    // database, the table has to exist before ReadPreferences can fill the session from it, and
    // the user ID has to be set before a save stamps it on a row.
    void init() {
        m_db = std::make_unique<testsupport::TempDatabase>();
        // Points the registry stores at files under the test's own folder, so neither the real
        // settings nor those of an earlier test can leak in.
        CRegAPI::SetStoreFiles(m_db->filePath(QStringLiteral("program/KestrovaHome.ini")),
                               m_db->filePath(QStringLiteral("config/Orvanta/KestrovaHome.ini")));
        platform::setSystemServices(&m_clock);
        SharedConnection().open(m_db->path(), testsupport::TestKey);
        CreatePreference(SharedConnection());
        session().CurrentUserID = QStringLiteral("Smith");
        session().AppTitle = QStringLiteral("Kestrova Home");
        ReadPreferences(SharedConnection(), session());
        m_timer.clear();
    }
    // The session, the system services and the store paths are global and would carry over into
    // the next test, so each is put back. m_db goes last because the store files took their paths
    // from it.
    void cleanup() {
        session().reset();
        platform::setSystemServices(nullptr);
        CRegAPI::SetStoreFiles({}, {});
        m_db.reset();
    }

    // Sets the sources at odds with each other to show which one each control is filled from: some
    // from the session, one from the registry, two from the database.
    void openingShowsTheValuesInMemory() {
        platform::ScopedScriptedDialogs dialogs;
        // The registry is read again as the window opens.
        platform::RegistryFile machine(CRegAPI::StoreFile(HKEY_LOCAL_MACHINE));
        // The registry says 0 and the session, just below, says 1. The box is expected to be
        // clear, which can only come from the registry.
        machine.createKey(GeneralKey);
        machine.setValue(GeneralKey, QStringLiteral("Remember User ID"), platform::RegistryValue::number(0));
        session().RememberUserID = 1;
        // These three are changed in the session alone, while the table keeps what
        // CreatePreference put there. The window has to show the session's values, so it does not
        // reload them from the table.
        session().PrefEnableShading = 0;
        session().PrefEnableAlerts = 0;
        session().PrefAudioFile = QStringLiteral("/sounds/bell.wav");
        // The last backup and the reminder's days as the database holds them as it opens: another
        // computer made a backup and changed the days since this one read them.
        session().PrefWarningDays = 2;
        session().PrefPreviousDate = QStringLiteral("N/A");
        WritePreference(SharedConnection(), PreferenceApplication, QString(), QStringLiteral("Warning Days"),
                        QStringLiteral("9"), QStringLiteral("Bob"));
        WritePreference(SharedConnection(), PreferenceApplication, QString(), QStringLiteral("Previous Date"),
                        QStringLiteral("03/04/2025"), QStringLiteral("BKUP"));
        auto w = openWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("Maintain Preferences"));
        QVERIFY(!control<QCheckBox>(w.get(), "cbEnableShading")->isChecked());
        QVERIFY(!control<QCheckBox>(w.get(), "cbRememberUserID")->isChecked());
        QVERIFY(control<QCheckBox>(w.get(), "cbPrefill")->isChecked());
        QVERIFY(control<QCheckBox>(w.get(), "cbEnableAudio")->isChecked());
        QCOMPARE(control<QLineEdit>(w.get(), "tbFileLocation")->text(), QStringLiteral("/sounds/bell.wav"));
        QCOMPARE(control<QLineEdit>(w.get(), "tbBackupLocation")->text(), session().PrefBackupPath);
        QCOMPARE(control<QLineEdit>(w.get(), "tbBackupDays")->text(), QStringLiteral("9"));
        QCOMPARE(control<QLabel>(w.get(), "lblBackupLastPerformed")->text(), QStringLiteral("03/04/2025"));
        // Alerts off: their sound settings are greyed.
        for (const char* name : {"cbEnableAudio", "tbFileLocation", "comBrowse"})
            QVERIFY2(!control(w.get(), name)->isEnabled(), name);
        control<QCheckBox>(w.get(), "cbEnableAlerts")->setChecked(true);
        // isEnabledTo leaves out the state of fraAlerts and whatever holds it. The first tab is
        // still in front here, so plain isEnabled() would be false because of the surrounding
        // frame, whatever the alerts box says.
        for (const char* name : {"cbEnableAudio", "tbFileLocation", "comBrowse"})
            QVERIFY2(control(w.get(), name)->isEnabledTo(control(w.get(), "fraAlerts")), name);
        // The first tab shows, and only its frame takes part.
        auto* tabs = control<QTabWidget>(w.get(), "tabOptions");
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(control(w.get(), "fraSettings_0")->isEnabled());
        QVERIFY(!control(w.get(), "fraSettings_1")->isEnabled());
        // The enabled frame moves with the tab: after the switch to index 2 the frame of tab 0 is
        // off and that of tab 2 is on. Controls behind other tabs can then take neither focus nor
        // clicks, which is why the tests change tab before they use a control.
        tabs->setCurrentIndex(2);
        QVERIFY(!control(w.get(), "fraSettings_0")->isEnabled());
        QVERIFY(control(w.get(), "fraSettings_2")->isEnabled());
        QVERIFY(dialogs.shown.isEmpty());
    }

    // Makes four changes on three tabs and follows each to its place: shading, alerts and warning
    // days go to the Preference table, the remembered user ID goes to the registry.
    void savingThroughTheControls() {
        platform::ScopedScriptedDialogs dialogs;
        auto w = openWindow();
        // Both boxes start ticked, so one click clears each and the saved values to look for are
        // 0.
        clickBox(control<QCheckBox>(w.get(), "cbEnableShading"));
        clickBox(control<QCheckBox>(w.get(), "cbRememberUserID"));
        control<QTabWidget>(w.get(), "tabOptions")->setCurrentIndex(1);
        clickBox(control<QCheckBox>(w.get(), "cbEnableAlerts"));
        control<QTabWidget>(w.get(), "tabOptions")->setCurrentIndex(2);
        auto* days = control<QLineEdit>(w.get(), "tbBackupDays");
        days->setFocus();
        // With the whole text selected, the first key replaces it. Without this the "0" would be
        // added to the number already there.
        days->selectAll();
        QTest::keyClicks(days, QStringLiteral("0"));
        QTest::mouseClick(control<QPushButton>(w.get(), "butSave"), Qt::LeftButton);

        QCOMPARE(w->result(), int(QDialog::Accepted));
        QVERIFY(!w->isVisible());
        QVERIFY(dialogs.shown.isEmpty());
        QCOMPARE(session().PrefEnableShading, 0);
        QCOMPARE(session().PrefEnableAlerts, 0);
        // QCOMPARE wants the same type on both sides, and the setting is a short.
        QCOMPARE(session().PrefWarningDays, short(0));
        QCOMPARE(stored(QStringLiteral("Warning Days")), QStringLiteral("0"));
        QCOMPARE(dateModified(QStringLiteral("Warning Days")), QStringLiteral("Smith"));
        QCOMPARE(stored(QStringLiteral("Enable Shading")), QStringLiteral("0"));
        QCOMPARE(stored(QStringLiteral("Enable Alerts")), QStringLiteral("0"));
        // Three and not four: the Remember User ID click leaves no dated row in the table. A
        // higher number would mean that settings nobody touched were written too.
        QCOMPARE(stampedRows(), 3);
        // The registry: the flag for the machine, the user's name for the user, whatever the box.
        QCOMPARE(platform::RegistryFile(CRegAPI::StoreFile(HKEY_LOCAL_MACHINE))
                     .value(GeneralKey, QStringLiteral("Remember User ID"))
                     ->data,
                 QVariant(0));
        QCOMPARE(platform::RegistryFile(CRegAPI::StoreFile(HKEY_CURRENT_USER))
                     .value(GeneralKey, QStringLiteral("User ID"))
                     ->data,
                 QVariant(QStringLiteral("Smith")));
        // One signal in all, sent by the save with alerts now off. Clicking the alerts box did not
        // send one of its own.
        QCOMPARE(m_timer, QStringList{QStringLiteral("unload")});
    }

    // An untouched window still closes as accepted and still sends the alerts signal, here "load"
    // because alerts are on. Only the database writes depend on a change having been made.
    void savingWithoutChangesWritesNothing() {
        platform::ScopedScriptedDialogs dialogs;
        auto w = openWindow();
        QTest::mouseClick(control<QPushButton>(w.get(), "butSave"), Qt::LeftButton);
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(stampedRows(), 0);
        QCOMPARE(m_timer, QStringList{QStringLiteral("load")});
    }

    void cancellingAsksFirst() {
        platform::ScopedScriptedDialogs dialogs;
        auto w = openWindow();
        clickBox(control<QCheckBox>(w.get(), "cbEnableShading"));
        // The answer has to wait in the queue before the click, since the question is asked and
        // answered while mouseClick is still running.
        dialogs.answers.enqueue(platform::mb::IdNo);
        QTest::mouseClick(control<QPushButton>(w.get(), "butCancel"), Qt::LeftButton);
        QCOMPARE(dialogs.last().text, QStringLiteral("Discard any changes?"));
        QCOMPARE(dialogs.last().style, 292);
        QCOMPARE(dialogs.last().caption, std::optional<QString>(session().AppTitle));
        QVERIFY(w->isVisible());
        dialogs.answers.enqueue(platform::mb::IdYes);
        QTest::mouseClick(control<QPushButton>(w.get(), "butCancel"), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Rejected));
        // The box was cleared, yet the session still has 1: the controls hold the edits, and
        // neither the session nor the table sees them before a save.
        QCOMPARE(session().PrefEnableShading, 1);
        QCOMPARE(stampedRows(), 0);
        QVERIFY(m_timer.isEmpty());
    }

    // Escape takes the same road as the Cancel button, asking even though nothing was edited here,
    // and Enter inside a text box takes that of the Save button.
    void escapeAsksAndEnterSaves() {
        platform::ScopedScriptedDialogs dialogs;
        {
            auto w = openWindow();
            dialogs.answers.enqueue(platform::mb::IdNo);
            QTest::keyClick(w.get(), Qt::Key_Escape);
            QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Discard any changes?")});
            QVERIFY(w->isVisible());
            dialogs.answers.enqueue(platform::mb::IdYes);
            QTest::keyClick(w.get(), Qt::Key_Escape);
            QVERIFY(!w->isVisible());
            QCOMPARE(w->result(), int(QDialog::Rejected));
        }
        // Drops the two questions of the first window, so the empty check further down speaks only
        // of the save.
        dialogs.shown.clear();
        auto w = openWindow();
        control<QTabWidget>(w.get(), "tabOptions")->setCurrentIndex(2);
        auto* days = control<QLineEdit>(w.get(), "tbBackupDays");
        days->setFocus();
        days->selectAll();
        // The box is not left before Enter is pressed, so the save itself has to cut "12 days"
        // down to 12. Both the box and the stored value are checked for the cut text.
        QTest::keyClicks(days, QStringLiteral("12 days"));
        QTest::keyClick(days, Qt::Key_Return);
        QVERIFY(dialogs.shown.isEmpty());
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(days->text(), QStringLiteral("12"));
        QCOMPARE(session().PrefWarningDays, short(12));
        QCOMPARE(stored(QStringLiteral("Warning Days")), QStringLiteral("12"));
    }

    // Each row gives a tab's index and the controls Tab should reach, in order, by object name.
    // The tab's own controls come first, then Save and Cancel, and the tab strip closes the round.
    // A control added to a tab needs its place here.
    void tabOrderFollowsEachTab_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("General") << 0 << QStringList{"cbEnableShading",   "cbRememberUserID",   "cbPrefill",
                                                     "cbConfirmQuickAdd", "cbOpenPreviousCase", "butSave",
                                                     "butCancel",         "tabOptions"};
        QTest::newRow("Alerts") << 1 << QStringList{"cbEnableAlerts", "cbEnableAudio", "tbFileLocation",
                                                    "comBrowse",      "butSave",       "butCancel",
                                                    "tabOptions"};
        QTest::newRow("Backup") << 2 << QStringList{"tbBackupLocation", "butBrowseBackup", "tbBackupDays",
                                                    "butSave",          "butCancel",       "tabOptions"};
    }
    void tabOrderFollowsEachTab() {
        QFETCH(int, tab);
        QFETCH(QStringList, order);
        platform::ScopedScriptedDialogs dialogs;
        auto w = openWindow();
        auto* tabs = control<QTabWidget>(w.get(), "tabOptions");
        tabs->setCurrentIndex(tab);
        // The walk starts on the tab strip, so the strip is also the last name in each row: as
        // many presses as there are names lead once round and back to the start.
        tabs->tabBar()->setFocus(Qt::TabFocusReason);
        QCOMPARE(focusName(), QStringLiteral("tabOptions"));
        QStringList visited;
        for (int i = 0; i < order.size(); ++i) {
            // The key goes to whatever has the focus at that moment, asked for again at each step,
            // so the walk follows the real chain and not the expected one.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << focusName();
        }
        QCOMPARE(visited, order);
        // The walk over the Alerts and Backup tabs also leaves their checked boxes. Text that was
        // not changed must not bring up a message.
        QVERIFY(dialogs.shown.isEmpty());
    }

    // First gathers the access keys from the captions and looks for clashes, then uses a chain of
    // them to edit, change tabs and save without the mouse.
    void accessKeysAreUniqueAndWork() {
        platform::ScopedScriptedDialogs dialogs;
        auto w = openWindow();
        // Every access key of the window, once.
        QStringList keys;
        // Takes the character after an ampersand, at most one key for each caption. It is put in
        // lower case, so "&S" and "&s" would count as the same key.
        const QRegularExpression mnemonic(QStringLiteral("&([^&])"));
        const auto collect = [&](const QString& text) {
            const auto m = mnemonic.match(text);
            if (m.hasMatch())
                keys << m.captured(1).toLower();
        };
        // QAbstractButton covers check boxes and push buttons alike. Captions without an ampersand
        // add nothing.
        for (auto* b : w->findChildren<QAbstractButton*>())
            collect(b->text());
        for (auto* l : w->findChildren<QLabel*>())
            collect(l->text());
        auto* tabs = control<QTabWidget>(w.get(), "tabOptions");
        for (int i = 0; i < tabs->count(); ++i)
            collect(tabs->tabText(i));
        // The fixed number catches a caption that loses its key, which the uniqueness check cannot
        // see: 16 different keys are still unique. Adding or removing a control with an access key
        // means changing it.
        QCOMPARE(keys.size(), 17);
        // A set drops doubles, so equal sizes mean that no key is used twice, even between
        // controls on different tabs.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());

        auto* shading = control<QCheckBox>(w.get(), "cbEnableShading");
        QVERIFY(shading->isChecked());
        QTest::keyClick(w.get(), Qt::Key_H, Qt::AltModifier);
        // An access key presses a button through Qt's animated click, which lets go only a moment
        // later, so the result has to be waited for. The Alt+S further down waits for the same
        // reason.
        QTRY_VERIFY(!shading->isChecked());
        // Alt+A has to come before Alt+F and Alt+K before Alt+Y: each box lies on the tab just
        // brought forward, and its frame is disabled until then.
        QTest::keyClick(w.get(), Qt::Key_A, Qt::AltModifier);
        QCOMPARE(tabs->currentIndex(), 1);
        QTest::keyClick(w.get(), Qt::Key_F, Qt::AltModifier);
        QCOMPARE(focusName(), QStringLiteral("tbFileLocation"));
        // Arriving by access key selects the whole path, so typing replaces it. After the browse
        // button the cursor stands at the end instead.
        QTRY_COMPARE(control<QLineEdit>(w.get(), "tbFileLocation")->selectedText(), session().PrefAudioFile);
        QTest::keyClick(w.get(), Qt::Key_K, Qt::AltModifier);
        QCOMPARE(tabs->currentIndex(), 2);
        QTest::keyClick(w.get(), Qt::Key_Y, Qt::AltModifier);
        QCOMPARE(focusName(), QStringLiteral("tbBackupDays"));
        QTest::keyClick(w.get(), Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(w->result(), int(QDialog::Accepted));
        // Ties the chain together: the box cleared by Alt+H was saved as 0 by Alt+S.
        QCOMPARE(session().PrefEnableShading, 0);
    }

    // Follows both browse buttons from the request they make, through the path put into the box,
    // to the value saved.
    void browsingForTheSoundFileAndTheBackupFolder() {
        QTemporaryDir dir;
        const QString sound = dir.filePath(QStringLiteral("bell.wav"));
        QFile file(sound);
        // The file is really made, though empty, because the window refuses a sound file that does
        // not exist.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        platform::ScopedScriptedDialogs dialogs;
        auto w = openWindow();
        control<QTabWidget>(w.get(), "tabOptions")->setCurrentIndex(1);
        auto* location = control<QLineEdit>(w.get(), "tbFileLocation");
        // The next path the scripted file dialog hands back. An empty string, used below, stands
        // for a dialog that was cancelled.
        dialogs.files.enqueue(sound);
        QTest::mouseClick(control<QPushButton>(w.get(), "comBrowse"), Qt::LeftButton);
        QCOMPARE(dialogs.last().kind, QStringLiteral("open"));
        // Sound files only, starting where the box points, remembered as the sound file's.
        const platform::FileRequest asked = dialogs.last().request;
        QCOMPARE(asked.purpose, QStringLiteral("sound file"));
        // In Qt's filter text ";;" begins another entry, so a filter without any semicolon offers
        // just the audio one, and "(*)" would let in all files.
        QVERIFY2(asked.filter.startsWith(QStringLiteral("Audio File (*.wav")) &&
                     !asked.filter.contains(u';') && !asked.filter.contains(QStringLiteral("(*)")),
                 qPrintable(asked.filter));
        QCOMPARE(location->text(), sound);
        // The whole path in the box, the keys behind it: typing goes on at its end.
        QCOMPARE(QApplication::focusWidget(), location);
        QCOMPARE(location->cursorPosition(), int(sound.size()));
        QVERIFY(!location->hasSelectedText());
        // Cancelled: nothing changes.
        dialogs.files.enqueue(QString());
        QTest::mouseClick(control<QPushButton>(w.get(), "comBrowse"), Qt::LeftButton);
        QCOMPARE(location->text(), sound);

        control<QTabWidget>(w.get(), "tabOptions")->setCurrentIndex(2);
        auto* backup = control<QLineEdit>(w.get(), "tbBackupLocation");
        // Kept before the click, since the dialog is to start at the folder the box showed then
        // and the click replaces that text.
        const QString startedAt = backup->text();
        dialogs.files.enqueue(dir.path());
        QTest::mouseClick(control<QPushButton>(w.get(), "butBrowseBackup"), Qt::LeftButton);
        QCOMPARE(dialogs.last().kind, QStringLiteral("folder"));
        QCOMPARE(dialogs.last().request.purpose, QStringLiteral("backup folder"));
        QCOMPARE(dialogs.last().request.start, startedAt);
        // The dialog gives the folder without a closing slash and the box shows it with one:
        // /tmp/x becomes /tmp/x/.
        QCOMPARE(backup->text(), dir.path() + QLatin1Char('/'));
        // Keys typed now go behind the path, without a click.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("QQ"));
        QCOMPARE(backup->text(), dir.path() + QStringLiteral("/QQ"));
        // Puts the real folder back. With "QQ" on the end the path names no existing folder and
        // the save would be refused.
        backup->setText(dir.path() + QLatin1Char('/'));
        QTest::mouseClick(control<QPushButton>(w.get(), "butSave"), Qt::LeftButton);
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(stored(QStringLiteral("Audio File")), sound);
        QCOMPARE(stored(QStringLiteral("Path")), dir.path() + QLatin1Char('/'));
        // One for the chosen sound, one for the cancelled dialog and one for the folder, so the
        // save added no message of its own.
        QCOMPARE(dialogs.shown.size(), 3);
    }

    // Tries each way out of the box with a bad path (Shift+Tab, Tab, a click on the browse button,
    // Enter). Each has to add exactly one message and leave the focus in the box, so the count
    // goes 1, 2, 3, 4.
    void aTypedSoundFileMustExist() {
        platform::ScopedScriptedDialogs dialogs;
        auto w = openWindow();
        control<QTabWidget>(w.get(), "tabOptions")->setCurrentIndex(1);
        auto* location = control<QLineEdit>(w.get(), "tbFileLocation");
        location->setFocus();
        location->selectAll();
        QTest::keyClicks(location, QStringLiteral("/no/such/sound.wav"));
        QTest::keyClick(location, Qt::Key_Backtab);
        // The message and the return of the focus may come after the key press has been handled,
        // so both are waited for.
        QTRY_COMPARE(dialogs.texts(), QStringList{QStringLiteral("Please select a valid sound file")});
        QCOMPARE(dialogs.last().style, 64);
        QCOMPARE(dialogs.last().caption, std::optional<QString>(session().AppTitle));
        QTRY_COMPARE(focusName(), QStringLiteral("tbFileLocation"));
        // Tab, with the browse button next, checks it as well; so does a click on the button.
        QTest::keyClick(location, Qt::Key_Tab);
        QCOMPARE(dialogs.shown.size(), 2);
        QCOMPARE(focusName(), QStringLiteral("tbFileLocation"));
        auto* browse = control<QPushButton>(w.get(), "comBrowse");
        // Sent to the window's handle at the button's place, so that Qt itself finds the widget
        // under the pointer, as it does for a real click.
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {},
                          browse->mapTo(w.get(), browse->rect().center()));
        // The browse dialog would be recorded in this list too. One entry more, and not two, shows
        // that the click brought the message but did not go on to open the dialog.
        QCOMPARE(dialogs.shown.size(), 3);
        QCOMPARE(focusName(), QStringLiteral("tbFileLocation"));
        // Enter does not save it either.
        QTest::keyClick(location, Qt::Key_Return);
        QCOMPARE(dialogs.shown.size(), 4);
        QVERIFY(w->isVisible());
        // An empty box is accepted.
        location->clear();
        // A single blank counts as empty for the check but is not trimmed: the value stored at the
        // end is the blank itself.
        QTest::keyClicks(location, QStringLiteral(" "));
        QTest::keyClick(location, Qt::Key_Tab);
        // Lets anything still queued run first. A message that came late would otherwise miss the
        // count on the next line.
        QVERIFY(testsupport::waitUntilEventsHandled());
        QCOMPARE(dialogs.shown.size(), 4);
        QCOMPARE(focusName(), QStringLiteral("comBrowse"));
        QTest::mouseClick(control<QPushButton>(w.get(), "butSave"), Qt::LeftButton);
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(stored(QStringLiteral("Audio File")), QStringLiteral(" "));
    }

    // Three kinds of refusal: nothing but blanks, a path that is not full, and a full path with no
    // folder behind it. The last two messages quote the text just as it was typed, closing slash
    // included.
    void theBackupLocationMustBeAnExistingFolder_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "Please enter the Backup Location: the folder the backups are copied to.";
        QTest::newRow("blanks") << "   "
                                << "Please enter the Backup Location: the folder the backups are copied to.";
        QTest::newRow("relative") << "Backup"
                                  << "The Backup Location \"Backup\" is not a full path.\r\nPlease enter the "
                                     "whole path of the folder, or choose it with the browse button.";
        QTest::newRow("relative with folders")
            << "backups/mine/"
            << "The Backup Location \"backups/mine/\" is not a full path.\r\nPlease enter "
               "the whole path of the folder, or choose it with the browse button.";
        QTest::newRow("missing folder")
            << "/no/such/folder/"
            << "The Backup Location \"/no/such/folder/\" is not an existing "
               "folder.\r\nPlease choose an existing folder, or make the folder first.";
    }
    // A refused location has to stop the whole save, not just its own setting. The same window
    // then takes a good folder and saves.
    void theBackupLocationMustBeAnExistingFolder() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        platform::ScopedScriptedDialogs dialogs;
        const QString before = session().PrefBackupPath;
        const QString storedBefore = stored(QStringLiteral("Path"));
        auto w = openWindow();
        control<QTabWidget>(w.get(), "tabOptions")->setCurrentIndex(2);
        auto* location = control<QLineEdit>(w.get(), "tbBackupLocation");
        location->setFocus();
        location->selectAll();
        // Needed for the "empty" row: it types no keys, so the selected text would stay in the box
        // if it were not deleted first.
        QTest::keyClick(location, Qt::Key_Delete);
        QTest::keyClicks(location, typed);
        // Goes to another tab and makes a valid change there, so the test can see two things: that
        // the window comes back to tab 2 by itself, and that the shading change is held back
        // together with the bad path.
        control<QTabWidget>(w.get(), "tabOptions")->setCurrentIndex(0);
        clickBox(control<QCheckBox>(w.get(), "cbEnableShading"));
        QTest::mouseClick(control<QPushButton>(w.get(), "butSave"), Qt::LeftButton);
        QCOMPARE(dialogs.texts(), QStringList{message});
        QCOMPARE(dialogs.last().style, 64);
        QCOMPARE(dialogs.last().caption, std::optional<QString>(session().AppTitle));
        // Nothing was kept, and the box is shown to be put right.
        QVERIFY(w->isVisible());
        QCOMPARE(control<QTabWidget>(w.get(), "tabOptions")->currentIndex(), 2);
        QTRY_COMPARE(focusName(), QStringLiteral("tbBackupLocation"));
        QCOMPARE(session().PrefBackupPath, before);
        // Still 1 although the box was cleared: the location is checked before any value reaches
        // the session.
        QCOMPARE(session().PrefEnableShading, 1);
        QCOMPARE(stored(QStringLiteral("Path")), storedBefore);
        QCOMPARE(stampedRows(), 0);

        // An existing folder given by its whole path is taken, and the user's settings keep a copy
        // for the maintenance before log-in.
        QTemporaryDir folder;
        location->selectAll();
        QTest::keyClicks(location, folder.path());
        QTest::mouseClick(control<QPushButton>(w.get(), "butSave"), Qt::LeftButton);
        QCOMPARE(w->result(), int(QDialog::Accepted));
        // A typed path is kept as it stands, without the closing slash that the browse button
        // adds.
        QCOMPARE(session().PrefBackupPath, folder.path());
        QCOMPARE(stored(QStringLiteral("Path")), folder.path());
        QCOMPARE(platform::RegistryFile(CRegAPI::StoreFile(HKEY_CURRENT_USER))
                     .value(GeneralKey, QStringLiteral("Backup Location"))
                     ->data,
                 QVariant(folder.path()));
        QCOMPARE(ReadRegistryBackupFolder(), folder.path());
    }

    void aBackupLocationThatCannotBeWrittenIsRefusedWhenChosen_data() {
        QTest::addColumn<bool>("mounted"); // a folder mounted read-only, else one of the system's
        QTest::newRow("a folder mounted read-only") << true;
        QTest::newRow("a folder of the system's") << false;
    }
    // Chosen with the browse button or typed: a folder that backups cannot be written to is refused
    // there and then, with the reason; the location and the stored value stay as they were.
    void aBackupLocationThatCannotBeWrittenIsRefusedWhenChosen() {
        QFETCH(bool, mounted);
        QTemporaryDir plain;
        // Declared after the temporary folder so that it is destroyed first, before the folder it
        // was set up on is removed.
        std::unique_ptr<testsupport::ReadOnlyFolder> readOnly;
        QString folder;
        if (mounted) {
            folder = plain.path();
            readOnly = std::make_unique<testsupport::ReadOnlyFolder>(folder);
            // A computer where the read-only folder cannot be set up skips the row with the reason
            // instead of failing it.
            if (!readOnly->failure().isEmpty())
                QSKIP(qPrintable(readOnly->failure()));
        } else {
            folder = testsupport::SystemFolderRefusingFiles();
            if (folder.isEmpty())
                QSKIP("this system has no folder of the kernel's that refuses files");
        }
        const QString shown = SetTrailingBackslash(folder, true);
        // The refusal names the folder twice in two forms: in quotes as the box shows it, with the
        // closing separator, and then plain, as cleanPath leaves it without one. The system's
        // reason follows and differs between the two rows, so only the start and the end are
        // fixed.
        const QString refusal = QStringLiteral("The Backup Location \"") + shown +
                                QStringLiteral("\" cannot be used: the folder ") + QDir::cleanPath(folder) +
                                QStringLiteral(" cannot be written: ");
        const QString before = stored(QStringLiteral("Path"));
        platform::ScopedScriptedDialogs dialogs;
        auto w = openWindow();
        control<QTabWidget>(w.get(), "tabOptions")->setCurrentIndex(2);
        auto* location = control<QLineEdit>(w.get(), "tbBackupLocation");
        const QString shownBefore = location->text();
        dialogs.files.enqueue(folder);
        QTest::mouseClick(control<QPushButton>(w.get(), "butBrowseBackup"), Qt::LeftButton);
        // The folder dialog says why, while it is open (the scripted one has no other folder to
        // give then, so it ends cancelled).
        QVERIFY2(dialogs.shown.size() == 2, qPrintable(dialogs.texts().join(QLatin1Char('|'))));
        // Kept as a copy, because the list is cleared below and the refusal at Save has to match
        // this one word for word.
        const QString text = dialogs.last().text;
        QCOMPARE(dialogs.last().style, int(platform::mb::Exclamation));
        QVERIFY2(text.startsWith(refusal), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral(".\r\nPlease choose a folder that backups can be written to.")),
                 qPrintable(text));
        if (mounted)
            QVERIFY2(text.contains(QStringLiteral("it is read-only")), qPrintable(text));
        QCOMPARE(location->text(), shownBefore);

        // Typed: refused at Save, nothing kept.
        dialogs.shown.clear();
        location->setFocus();
        location->selectAll();
        QTest::keyClicks(location, shown);
        QTest::mouseClick(control<QPushButton>(w.get(), "butSave"), Qt::LeftButton);
        QCOMPARE(dialogs.texts(), QStringList{text});
        QVERIFY(w->isVisible());
        QCOMPARE(stored(QStringLiteral("Path")), before);
    }

    // Another screen on the same file changes a setting while this window is open: one this window
    // leaves alone stays as the other screen stored it (and the session takes it); one this window
    // changes too is asked about, Yes keeping this window's, No the other's, Cancel saving nothing
    // and keeping the window open.
    void anotherScreensSettingIsKeptOrAskedAbout_data() {
        // The other screen stores 9 in each row. When this window typed 5, Yes ends with 5 and No
        // with 9; Cancel also leaves 9, and saves nothing else either. The answer 0 in the first
        // row is not used, since no question comes up.
        QTest::addColumn<QString>("typedDays"); // "" when this window leaves the days alone
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("storedDays");
        QTest::addColumn<bool>("saved");
        QTest::newRow("other setting kept") << "" << 0 << "9" << true;
        QTest::newRow("same setting, yes") << "5" << int(platform::mb::IdYes) << "5" << true;
        QTest::newRow("same setting, no") << "5" << int(platform::mb::IdNo) << "9" << true;
        QTest::newRow("same setting, cancel") << "5" << int(platform::mb::IdCancel) << "9" << false;
    }
    void anotherScreensSettingIsKeptOrAskedAbout() {
        QFETCH(QString, typedDays);
        QFETCH(int, answer);
        QFETCH(QString, storedDays);
        QFETCH(bool, saved);
        platform::ScopedScriptedDialogs dialogs;
        const int shading = session().PrefEnableShading;
        auto w = openWindow();
        platform::db::Connection other;
        // A second connection to the same database plays the other screen. It has to write after
        // the window has opened: written earlier, the 9 would be what the window read, and there
        // would be no conflict to find.
        other.openSameAs(SharedConnection());
        WritePreference(other, PreferenceApplication, QString(), QStringLiteral("Warning Days"),
                        QStringLiteral("9"), QStringLiteral("Bea"));
        clickBox(control<QCheckBox>(w.get(), "cbEnableShading"));
        if (!typedDays.isEmpty()) {
            control<QTabWidget>(w.get(), "tabOptions")->setCurrentIndex(2);
            auto* days = control<QLineEdit>(w.get(), "tbBackupDays");
            days->setFocus();
            days->selectAll();
            QTest::keyClicks(days, typedDays);
            // Queued only when a question is expected, so the row without one leaves no answer
            // behind.
            dialogs.answers.enqueue(answer);
        }
        QTest::mouseClick(control<QPushButton>(w.get(), "butSave"), Qt::LeftButton);
        QCOMPARE(dialogs.shown.size(), typedDays.isEmpty() ? 0 : 1);
        // The question names the setting and both values, so the user can choose without looking
        // at the other screen.
        if (!typedDays.isEmpty())
            QVERIFY2(dialogs.shown.first().text.startsWith(QStringLiteral(
                         "A preference was changed on another screen after this window read it:"
                         "\r\n\r\nWarning Days: other screen \"9\", this window \"5\"")),
                     qPrintable(dialogs.shown.first().text));
        QCOMPARE(stored(QStringLiteral("Warning Days")), storedDays);
        // The shading click belongs to the same save. It is stored along with either answer that
        // saves, 1 becoming 0, and dropped on Cancel.
        QCOMPARE(stored(QStringLiteral("Enable Shading")), QString::number(saved ? 1 - shading : shading));
        QCOMPARE(w->isVisible(), !saved);
        if (saved)
            QCOMPARE(session().PrefWarningDays, short(storedDays.toInt()));
    }

    void aStoredBackupLocationThatIsMissingDoesNotBlockSaving() {
        // A drive that is not plugged in must not keep the other settings from being saved.
        platform::ScopedScriptedDialogs dialogs;
        // The same missing folder goes into the table and into the session, so the window opens
        // with it as an unchanged value. The folder check is for a location the user changed; one
        // that was already stored passes.
        WritePreference(SharedConnection(), PreferenceApplication, QString(), QStringLiteral("Path"),
                        QStringLiteral("/media/unplugged/backups/"), QStringLiteral("SYSTEM"));
        session().PrefBackupPath = QStringLiteral("/media/unplugged/backups/");
        const int shading = session().PrefEnableShading;
        auto w = openWindow();
        clickBox(control<QCheckBox>(w.get(), "cbEnableShading"));
        QTest::mouseClick(control<QPushButton>(w.get(), "butSave"), Qt::LeftButton);
        QVERIFY(dialogs.shown.isEmpty());
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(stored(QStringLiteral("Path")), QStringLiteral("/media/unplugged/backups/"));
        QCOMPARE(stored(QStringLiteral("Enable Shading")), QString::number(1 - shading));
    }

    void theWarningDaysBox() {
        platform::ScopedScriptedDialogs dialogs;
        auto w = openWindow();
        control<QTabWidget>(w.get(), "tabOptions")->setCurrentIndex(2);
        auto* days = control<QLineEdit>(w.get(), "tbBackupDays");
        // Leaving the box keeps the number the text begins with: "abc" has none and becomes 0, "7
        // days or so" becomes 7, and 2.5 keeps its fraction.
        for (const auto& [typed, kept] :
             {std::pair{"abc", "0"}, std::pair{"7 days or so", "7"}, std::pair{"2.5", "2.5"}}) {
            days->setFocus();
            days->selectAll();
            QTest::keyClicks(days, QString::fromLatin1(typed));
            QTest::keyClick(days, Qt::Key_Tab);
            QCOMPARE(days->text(), QString::fromLatin1(kept));
        }
        // Halves go to the even number.
        QTest::mouseClick(control<QPushButton>(w.get(), "butSave"), Qt::LeftButton);
        QCOMPARE(session().PrefWarningDays, short(2));
        // A number too large for the setting is reported and nothing is kept.
        session().PrefEnableShading = 1;
        auto again = openWindow();
        control<QTabWidget>(again.get(), "tabOptions")->setCurrentIndex(2);
        clickBox(control<QCheckBox>(again.get(), "cbEnableShading"));
        auto* days2 = control<QLineEdit>(again.get(), "tbBackupDays");
        // 99999 is more than the 32767 a short can hold, so converting it for PrefWarningDays
        // overflows during the save.
        days2->setText(QStringLiteral("99999"));
        QTest::mouseClick(control<QPushButton>(again.get(), "butSave"), Qt::LeftButton);
        QCOMPARE(dialogs.last().text, QStringLiteral("Unexpected Error 6 In butSave_Click\r\n\r\nOverflow"));
        QCOMPARE(dialogs.last().caption, std::optional<QString>(QString()));
        QVERIFY(again->isVisible());
        QCOMPARE(session().PrefEnableShading, 1);
        QCOMPARE(session().PrefWarningDays, short(2));
        // The report was logged.
        QVERIFY(SharedConnection().tableExists(QStringLiteral("ErrorLog")));
    }

    void aFailedSaveKeepsTheWindowOpen() {
        platform::ScopedScriptedDialogs dialogs;
        auto w = openWindow();
        // Dropped once the window is open, so opening succeeds and the save is the first to miss
        // the table. No control was touched: a save goes to the table even with nothing to write.
        SharedConnection().execute(QStringLiteral("Drop Table Preference"));
        QTest::mouseClick(control<QPushButton>(w.get(), "butSave"), Qt::LeftButton);
        QCOMPARE(dialogs.shown.size(), 1);
        QVERIFY(dialogs.last().text.startsWith(QStringLiteral("Unexpected Error ")));
        // The text names the handler and then the routine below it that failed, so the error was
        // passed up from WritePreferences and reported once, in butSave_Click.
        QVERIFY(dialogs.last().text.contains(
            QStringLiteral(" In butSave_Click\r\n\r\nError In WritePreferences\r\n")));
        QCOMPARE(dialogs.last().style, 16);
        QVERIFY(w->isVisible());
        // No alerts signal on a failed save, so it is sent only after the writing has succeeded.
        QVERIFY(m_timer.isEmpty());
    }
};

// Supplies the program's main function for this test class. The moc file has to be included after
// it because a class with Q_OBJECT declared in a .cpp file has no header from which its
// meta-object code could be built.
KV_TEST_MAIN_WITH_PRIVATE_MOUNTS(TestPreferencesWindow)
#include "tst_preferenceswindow.moc"
