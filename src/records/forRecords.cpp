#include "forRecords.h"

#include "ui_forRecords.h"

#include "codetables/CodeListBox.h"
#include "codetables/CodeListFill.h"
#include "platform/ui/ControlUtilities.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/LeaveCheck.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/TabRows.h"
#include "platform/ui/Twips.h"
#include "schema/TableDefinitions.h"
#include "services/Globals.h"
#include "services/Workspace.h"
#include "windowkit/SaveQuestions.h"
#include "windowkit/WinUtilities.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

using platform::CrLf;
using platform::Error;
using platform::db::Connection;
using records::LoadRule;
using records::RecordPlace;
namespace mb = platform::mb;

namespace {

// The window's size and place in twips, as a record window opens.
constexpr int WindowWidthTwips = 11295;
constexpr int WindowHeightTwips = 6360;

const QString FieldsWarning =
    QStringLiteral("Warning - An error prevented all of the information from being loaded.") + CrLf +
    QStringLiteral("If you choose 'Save' or 'Exit', you may loose data.") + CrLf + CrLf +
    QStringLiteral("Following will be the error message to report to support.");

// The maximum length of an entry box: its People column's size.
int peopleColumnSize(const QString& column) {
    return schema::columnSize(QStringLiteral("People"), column);
}

QDate pickerDate(const platform::DatePicker* picker) {
    return picker->isNull() ? QDate() : picker->date();
}

QVariant dateValue(const QDate& date) {
    return date.isValid() ? QVariant(date.startOfDay()) : QVariant();
}

void selectItem(QComboBox* box, const QString& stored) {
    box->setCurrentIndex(box->findText(QLatin1Char(' ') + stored, Qt::MatchExactly));
}

} // namespace

forRecords::forRecords(Session& session, int peopleID, Workspace* workspace,
                       const QVector<records::SectionInstaller>& sections, QWidget* parent)
    : QWidget(parent), m_session(session), m_workspace(workspace), ui(std::make_unique<Ui::forRecords>()),
      m_tabLoaded(records::RecordsTabCount, false) {
    m_person.PeopleID = peopleID;
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // Every tab caption shows whole: the tabs take as many rows as they need.
    platform::TabRows::install(ui->sstRecords);
    platform::TabRows::install(ui->sstPersonal);
    setUpEntryBoxes();

    connect(ui->comSave, &QPushButton::clicked, this, &forRecords::comSave_Click);
    connect(ui->comCancel, &QPushButton::clicked, this, &forRecords::comCancel_Click);
    connect(ui->comExit, &QPushButton::clicked, this, &forRecords::comExit_Click);
    connect(ui->comClearFields, &QPushButton::clicked, this, &forRecords::comClearFields_Click);
    connect(ui->comDelete, &QPushButton::clicked, this, &forRecords::comDelete_Click);
    connect(ui->comPrint, &QPushButton::clicked, this, &forRecords::comPrint_Click);
    connect(ui->sstRecords, &QTabWidget::currentChanged, this, [this](int tab) {
        const int previous = m_currentTab;
        m_currentTab = tab;
        sstRecords_Click(previous);
    });
    connect(ui->sstPersonal, &QTabWidget::currentChanged, this, [this](int subTab) {
        const int previous = m_currentSubTab;
        m_currentSubTab = subTab;
        sstPersonal_Click(previous);
    });
    connect(ui->cbVeteran, &QCheckBox::toggled, this, &forRecords::cbVeteran_Click);

    // The name comes first in the walk. Fields that were never read are not saved, so their name is
    // not tested either.
    m_unfinished.add(records::wip::Name, [this] {
        return m_tabLoaded[0] && !m_personalLoadFailed &&
               records::NameIsMissing(ui->tbFirst->text(), ui->tbLast->text());
    });
    m_checkList = std::make_unique<records::MHCheckList>(*this);
    for (const records::SectionInstaller& install : sections)
        install(*this);
}

forRecords::~forRecords() = default;

void forRecords::setUpEntryBoxes() {
    using platform::Characters;
    struct Box {
        QWidget* box;
        QString column;
        Characters characters;
    };
    const QList<Box> boxes = {
        {ui->tbFirst, QStringLiteral("FirstName"), Characters::Text},
        {ui->tbMiddle, QStringLiteral("MiddleName"), Characters::Text},
        {ui->tbLast, QStringLiteral("LastName"), Characters::Text},
        {ui->tbAddress, QStringLiteral("Address"), Characters::Text},
        {ui->tbCity, QStringLiteral("City"), Characters::Text},
        {ui->tbState, QStringLiteral("State"), Characters::Code},
        {ui->tbSpouseName, QStringLiteral("SpouseName"), Characters::Text},
        {ui->tbBirthPlace, QStringLiteral("BirthPlace"), Characters::Text},
        {ui->tbBranchOfService, QStringLiteral("ServiceBranch"), Characters::Text},
        {ui->tbHeight, QStringLiteral("Height"), Characters::Text},
        {ui->tbWeight, QStringLiteral("Weight"), Characters::Text},
        {ui->combEthnic, QStringLiteral("Ethnic"), Characters::Text},
        {ui->combReligion, QStringLiteral("Religion"), Characters::Text},
    };
    // Each box as wide as what its column holds, or as what a person commonly types into a long one.
    for (const auto& [box, column, characters] : boxes) {
        const int size = peopleColumnSize(column);
        box->setFixedWidth(platform::entryWidthFor(box, platform::entryChars(size), characters));
        if (auto* line = qobject_cast<QLineEdit*>(box)) {
            line->setMaxLength(size);
            SelectTextOnFocus(line);
        }
    }
    for (QLineEdit* box : {static_cast<QLineEdit*>(ui->mebZip), static_cast<QLineEdit*>(ui->mebPhone),
                           static_cast<QLineEdit*>(ui->mebCell), static_cast<QLineEdit*>(ui->mebSS)})
        SelectTextOnFocus(box);
    ui->combEthnic->setColumn(QStringLiteral("People"), QStringLiteral("Ethnic"));
    ui->combReligion->setColumn(QStringLiteral("People"), QStringLiteral("Religion"));
    ui->combEthnic->setSession(m_session);
    ui->combReligion->setSession(m_session);
    connect(ui->tbState, &QLineEdit::textEdited, this, [this] { UpperCaseText(ui->tbState); });
    connect(ui->tbFirst, &QLineEdit::editingFinished, this, &forRecords::SetCaption);
    connect(ui->tbLast, &QLineEdit::editingFinished, this, &forRecords::SetCaption);
    // Cancel discards what was typed: leaving a code-list box for it checks nothing.
    platform::LeaveCheck::exempt(ui->comCancel);
}

Connection& forRecords::connection() {
    return m_session.connection();
}

QWidget* forRecords::tabFrame(const QString& array, int index) const {
    return findChild<QWidget*>(array + QLatin1Char('_') + QString::number(index));
}

QWidget* forRecords::page(RecordPlace place) {
    if (place.isPersonal())
        return tabFrame(QStringLiteral("fraPersonal"), place.subTab);
    return tabFrame(QStringLiteral("fraRecords"), place.tab);
}

void forRecords::Form_Load() {
    const bool loaded = HandleErrors(QStringLiteral("Form_Load"), [&] {
        if (m_person.PeopleID != BlankPeopleID) {
            // No narrower than it opens: the pages are laid out for that width (the check-list's
            // wrapped texts would otherwise ask for more height than the window has).
            const QSize size = platform::twipsToPixels(this, WindowWidthTwips, WindowHeightTwips);
            setMinimumWidth(size.width());
            resize(size.expandedTo(minimumSizeHint()));
            ResetDTPControls(this);
        } else {
            // The blank person's window only saves: it never reaches the screen.
            m_inUse = false;
            setAttribute(Qt::WA_DontShowOnScreen, true);
            resize(1, 1);
        }
        m_tabLoaded.fill(false, records::RecordsTabCount);
        ResetTabsTo0(this);
        m_currentTab = ui->sstRecords->currentIndex();
        m_currentSubTab = ui->sstPersonal->currentIndex();
        // Only the frame of the shown tab can be used.
        for (int tab = 0; tab < records::RecordsTabCount; ++tab)
            SetControlsEnablePropertySub(tabFrame(QStringLiteral("fraRecords"), tab), tab == m_currentTab);
        for (int subTab = 0; subTab < records::PersonalTabCount; ++subTab)
            SetControlsEnablePropertySub(tabFrame(QStringLiteral("fraPersonal"), subTab),
                                         subTab == m_currentSubTab);
        platform::passingOn(QStringLiteral("SetupForm"), [this] { SetupForm(connection()); });
    });
    if (!loaded)
        return;
    LoadTabFields(connection());
}

void forRecords::SetupForm(Connection& ADOCon) {
    LoadcombBox(ADOCon, ui->combEthnic, QStringLiteral("Ethnic"), false, QString());
    SetComboDropWidth(ui->combEthnic, 100);
    LoadcombBox(ADOCon, ui->combReligion, QStringLiteral("Religion"), false, QString());
    SetComboDropWidth(ui->combReligion, 100);
}

void forRecords::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        connect(sub, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates, Qt::WindowStates now) {
                    if (now & Qt::WindowActive)
                        Form_Activate();
                });
        if (sub->isActiveWindow() && (sub->windowState() & Qt::WindowActive))
            Form_Activate();
    }
}

bool forRecords::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !qobject_cast<QMdiSubWindow*>(parentWidget()))
        Form_Activate();
    return QWidget::event(event);
}

void forRecords::Form_Activate() {
    tellCurrentPerson();
}

void forRecords::tellCurrentPerson() {
    if (m_workspace)
        m_workspace->setCurrentPerson(m_person.PeopleID);
}

void forRecords::LoadTabFields(Connection& ADOCon) {
    try {
        const int tab = ui->sstRecords->currentIndex();
        if (tab < 0 || tab >= records::RecordsTabCount) {
            platform::MsgBox(QStringLiteral("Invalid Tab Index"), mb::Critical, m_session.AppTitle);
        } else if (tab == records::TabPersonalInformation) {
            LoadTabPersonalInfo(ADOCon);
            runLoaders(ADOCon, tab, false);
        } else {
            runLoaders(ADOCon, tab, false);
        }
        showTabCommands();
    } catch (const Error& e) {
        showTabCommands();
        platform::MsgBox(FieldsWarning, mb::Critical, m_session.AppTitle);
        ReportError(QStringLiteral("LoadTabFields"), e, m_session.AppTitle, m_session.ErrorReportFlag,
                    mb::Critical);
    }
}

// Runs the registered loaders of a records tab. On tab 0, `personalOnce` picks the sub-tabs'
// once-per-window loaders (run inside the personal information's load), otherwise the loaders of
// every visit; sub-tabs go in their order.
void forRecords::runLoaders(Connection& ADOCon, int tab, bool personalOnce) {
    QVector<const records::TabLoader*> due;
    for (const records::TabLoader& loader : m_loaders) {
        if (loader.place.tab != tab)
            continue;
        if (tab == records::TabPersonalInformation &&
            (loader.rule == LoadRule::OncePerWindow) != personalOnce)
            continue;
        due.append(&loader);
    }
    std::stable_sort(due.begin(), due.end(), [](const records::TabLoader* a, const records::TabLoader* b) {
        return a->place.subTab < b->place.subTab;
    });
    for (const records::TabLoader* loader : due) {
        if (tab != records::TabPersonalInformation && loader->rule == LoadRule::OncePerWindow) {
            if (m_tabLoaded[tab])
                continue;
            m_tabLoaded[tab] = true; // before reading: a failed read is not tried again
        }
        loader->load(ADOCon);
    }
}

void forRecords::LoadTabPersonalInfo(Connection& ADOCon) {
    if (m_tabLoaded[0])
        return;
    m_tabLoaded[0] = true;
    platform::passingOn(QStringLiteral("LoadTabPersonalInfo"), [&] {
        try {
            records::ReadPersonalInfo(ADOCon, m_person);
            putPersonalInfo(m_person.Personal);
        } catch (...) {
            // Fields half read are never saved over the person's row.
            m_personalLoadFailed = true;
            m_person.PersonalInfoLoaded = false;
            throw;
        }
        SetCaption();
        runLoaders(ADOCon, records::TabPersonalInformation, true);
    });
}

void forRecords::putPersonalInfo(const records::PersonalInfo& p) {
    ui->tbFirst->setText(p.First);
    ui->tbMiddle->setText(p.Middle);
    ui->tbLast->setText(p.Last);
    ui->tbAddress->setText(p.Address);
    ui->tbCity->setText(p.City);
    ui->tbState->setText(p.State);
    ui->mebZip->setValue(p.Zip);
    ui->mebPhone->setValue(p.Phone);
    ui->mebCell->setValue(p.Cell);
    ui->tbSpouseName->setText(p.SpouseName);
    ui->mebSS->setValue(p.SS);
    // A date comes in when there is one, and goes when a later save found none.
    if (p.BirthDate.isValid() || !ui->dtpBirthDate->isNull())
        ui->dtpBirthDate->setValue(dateValue(p.BirthDate));
    ui->tbBirthPlace->setText(p.BirthPlace);
    ui->cbVeteran->setChecked(p.Veteran); // its click rule runs before the service fields are filled
    ui->tbBranchOfService->setText(p.BranchOfService);
    if (p.DischargeDate.isValid() || !ui->dtpDischargeDate->isNull())
        ui->dtpDischargeDate->setValue(dateValue(p.DischargeDate));
    selectItem(ui->combBloodType, p.BloodType);
    selectItem(ui->combGender, p.Gender.trimmed());
    ui->combEthnic->showHeld(p.Ethnic);
    ui->combReligion->showHeld(p.Religion);
    ui->tbHeight->setText(p.Height);
    ui->tbWeight->setText(p.Weight);
}

records::PersonalInfo forRecords::personalInfo() const {
    records::PersonalInfo p;
    p.First = ui->tbFirst->text();
    p.Middle = ui->tbMiddle->text();
    p.Last = ui->tbLast->text();
    p.Address = ui->tbAddress->text();
    p.City = ui->tbCity->text();
    p.State = ui->tbState->text();
    p.Zip = ui->mebZip->value();
    p.Phone = ui->mebPhone->value();
    p.Cell = ui->mebCell->value();
    p.SpouseName = ui->tbSpouseName->text();
    p.SS = ui->mebSS->value();
    p.BirthDate = pickerDate(ui->dtpBirthDate);
    p.BirthPlace = ui->tbBirthPlace->text();
    p.Veteran = ui->cbVeteran->isChecked();
    p.BranchOfService = ui->tbBranchOfService->text();
    p.DischargeDate = pickerDate(ui->dtpDischargeDate);
    p.BloodType = ui->combBloodType->currentText();
    p.Gender = ui->combGender->currentText();
    p.Ethnic = ui->combEthnic->currentText();
    p.Religion = ui->combReligion->currentText();
    p.Height = ui->tbHeight->text();
    p.Weight = ui->tbWeight->text();
    return p;
}

void forRecords::cbVeteran_Click() {
    const bool veteran = ui->cbVeteran->isChecked();
    if (!veteran) {
        ui->tbBranchOfService->clear();
        ui->dtpDischargeDate->setValue(QVariant());
    }
    SetControlsEnablePropertySub(ui->tbBranchOfService, veteran);
    SetControlsEnablePropertySub(ui->dtpDischargeDate, veteran);
}

void forRecords::SetCaption() {
    const int id = m_person.PeopleID;
    setWindowTitle(ui->tbLast->text() + QStringLiteral(", ") + ui->tbFirst->text() +
                   (id > 0 ? QStringLiteral(" (ID# %1)").arg(id) : QStringLiteral(" (New)")));
}

void forRecords::showTabCommands() {
    const bool personal = ui->sstRecords->currentIndex() == records::TabPersonalInformation;
    ui->comSave->setVisible(personal);
    ui->comCancel->setVisible(personal);
    ui->comDelete->setVisible(personal);
}

void forRecords::sstRecords_Click(int previousTab) {
    SetControlsEnablePropertySub(tabFrame(QStringLiteral("fraRecords"), previousTab), false);
    SetControlsEnablePropertySub(tabFrame(QStringLiteral("fraRecords"), ui->sstRecords->currentIndex()),
                                 true);
    LoadTabFields(connection());
    showTabCommands();
}

void forRecords::sstPersonal_Click(int previousTab) {
    SetControlsEnablePropertySub(tabFrame(QStringLiteral("fraPersonal"), previousTab), false);
    SetControlsEnablePropertySub(tabFrame(QStringLiteral("fraPersonal"), ui->sstPersonal->currentIndex()),
                                 true);
}

void forRecords::ResolveWIP() {
    m_unfinished.check();
}

bool forRecords::UpdateDB(Connection& ADOCon) {
    if (!mayRevive())
        return false;
    return savePerson(ADOCon);
}

bool forRecords::mayRevive() {
    if (m_person.WasLive || m_person.PeopleID <= BlankPeopleID || !m_person.PersonalInfoLoaded)
        return true;
    restoreAndFocus();
    return rowmerge::AskMakePersonLive(m_session.AppTitle);
}

bool forRecords::savePerson(Connection& ADOCon) {
    platform::BusyPointer busy;
    m_person.PersonalInfoLoaded = m_tabLoaded[0] && !m_personalLoadFailed;
    if (m_person.PersonalInfoLoaded)
        m_person.Personal = personalInfo();
    const records::PersonalInfo shown = m_person.Personal;
    m_person.UserID = m_session.CurrentUserID;
    // The window names its person as the previous case once it is saved. A new person whose save
    // failed does not exist: a question asked meanwhile may have let the window name it already.
    struct NameThePerson {
        forRecords& window;
        bool saved = false;
        ~NameThePerson() {
            if (saved || window.m_person.PeopleID == NewPeopleID)
                window.tellCurrentPerson();
        }
    } previousCase{*this};
    previousCase.saved = records::UpdateDB(
        ADOCon, m_person, [this] { ResolveWIP(); },
        [&](const QVector<records::FieldConflict>& conflicts) {
            busy.release();
            return askAboutConflict(conflicts);
        });
    // What another screen changed (or what the user chose to take from it) shows here now.
    if (m_person.PersonalInfoLoaded && !(m_person.Personal == shown))
        putPersonalInfo(m_person.Personal);
    if (previousCase.saved)
        SetCaption();
    return previousCase.saved;
}

records::ConflictAnswer forRecords::askAboutConflict(const QVector<records::FieldConflict>& conflicts) {
    restoreAndFocus();
    return rowmerge::AskAboutConflicts(QStringLiteral("This person"), conflicts, m_session.AppTitle);
}

bool forRecords::closeForRemovedPerson() {
    restoreAndFocus();
    if (!rowmerge::TellPersonRemoved(m_session.AppTitle))
        return false;
    // The person stays removed: nothing of this window is saved.
    m_discardChanges = true;
    return true;
}

void forRecords::PersonWasRemoved() {
    if (closeForRemovedPerson())
        UnloadFromCode();
}

bool forRecords::WriteForPerson(const std::function<void(Connection&)>& write) {
    if (!mayRevive())
        return false;
    Connection& c = connection();
    try {
        records::WriteForPerson(c, m_person, [&] { write(c); });
        return true;
    } catch (const Error& e) {
        if (e.number() != records::PersonRemovedError)
            throw;
    }
    // Not a fault: the user is told, and may close the window.
    PersonWasRemoved();
    return false;
}

int forRecords::SavePersonFirst() {
    if (m_person.PeopleID == NewPeopleID) {
        UpdateDB(connection());
        // A person whose fields could not be read is not saved, and nothing may be written for it.
        if (m_person.PeopleID == NewPeopleID)
            throw Error(platform::ProgramError,
                        QStringLiteral("This person could not be saved, because the personal information "
                                       "was not loaded."));
    }
    return m_person.PeopleID;
}

std::unique_ptr<platform::BusyPointer> forRecords::busyPointer() {
    return std::make_unique<platform::BusyPointer>();
}

void forRecords::addTabLoader(records::TabLoader loader) {
    m_loaders.append(std::move(loader));
}

void forRecords::addClearFieldsStep(RecordPlace place, std::function<void()> step) {
    m_clearSteps.append({place, std::move(step)});
}

void forRecords::ClearFields(int tab, int subTab) {
    HandleErrors(QStringLiteral("ClearFields"), m_session.AppTitle, [&] {
        const bool personal = tab == records::TabPersonalInformation;
        const QString array = personal ? QStringLiteral("fraPersonal") : QStringLiteral("fraRecords");
        const int index = personal ? subTab : tab;
        ClearControls(this, array, QString(), index);
        SetControlsEnableProperty(this, true, array, QString(), index);
        // What else is reset (an Add command's caption, dates left without a date) each section
        // knows of its own fields: it registered it as a step.
        const RecordPlace place = personal ? RecordPlace::personal(subTab) : RecordPlace::records(tab);
        for (const auto& [where, step] : m_clearSteps) {
            if (where == place)
                step();
        }
    });
}

void forRecords::restoreAndFocus() {
    QWidget* shown = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    if (shown->isMinimized())
        shown->showNormal();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    activateWindow();
    // The keys stay with the control the person is at in this window; a window that has them
    // nowhere gives them to its first entry, never to itself, where typing goes nowhere.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus == this || !isAncestorOf(focus) || !focus->isVisible())
        FocusFirstEntry(shownPage());
}

QWidget* forRecords::shownPage() const {
    QWidget* page = ui->sstRecords->currentWidget();
    if (ui->sstRecords->currentIndex() == records::TabPersonalInformation && ui->sstPersonal->currentWidget())
        page = ui->sstPersonal->currentWidget();
    return page ? page : const_cast<forRecords*>(this);
}

void forRecords::ProcessWipError(const Error& error) {
    // The conversions come before the handler: a source or help-file field that is no number goes
    // back to the caller.
    const records::UnfinishedEntryShowing shown = records::ShowingOfUnfinishedEntry(error);
    HandleErrors(QStringLiteral("ProcessWipError"), [&] {
        ui->sstRecords->setCurrentIndex(shown.mainTab);
        if (shown.personalTab > -1)
            ui->sstPersonal->setCurrentIndex(shown.personalTab);
        restoreAndFocus();
        platform::MsgBox(shown.message, mb::Information, m_session.AppTitle);
    });
}

bool forRecords::personalEntriesAccepted() {
    // Fields never read are not saved, so there is nothing of theirs to check.
    if (!m_tabLoaded[0] || m_personalLoadFailed)
        return true;
    if (platform::LeaveCheck::checkAll(tabFrame(QStringLiteral("fraPersonal"), 0)))
        return true;
    // The refused field has the focus; its window comes forward with it.
    QWidget* shown = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    if (shown->isMinimized())
        shown->showNormal();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    return false;
}

void forRecords::comSave_Click() {
    if (!personalEntriesAccepted())
        return;
    try {
        UpdateDB(connection());
    } catch (const Error& e) {
        if (e.number() == platform::ValidationError)
            ProcessWipError(e);
        else if (e.number() == records::PersonRemovedError)
            PersonWasRemoved();
        else
            ReportError(QStringLiteral("comSave_Click"), e, m_session.AppTitle, m_session.ErrorReportFlag,
                        mb::Critical);
    }
}

void forRecords::comCancel_Click() {
    // Enter answers No: what was typed is dropped only on a deliberate Yes.
    if (platform::MsgBox(QStringLiteral("Cancel Demographic Changes?"),
                         mb::YesNo | mb::Question | mb::DefaultButton2, m_session.AppTitle) != mb::IdYes)
        return;
    m_discardChanges = true;
    UnloadFromCode();
}

void forRecords::comExit_Click() {
    UnloadFromCode();
}

void forRecords::comClearFields_Click() {
    ClearFields(ui->sstRecords->currentIndex(), ui->sstPersonal->currentIndex());
}

void forRecords::comDelete_Click() {
    HandleErrors(QStringLiteral("comDelete_Click"), m_session.AppTitle, [&] {
        if (platform::MsgBox(QStringLiteral("Are You Sure You Want To Delete This Case?"),
                             mb::YesNo | mb::Question | mb::DefaultButton2, m_session.AppTitle) != mb::IdYes)
            return;
        // A person never saved has no row: there is nothing to remove, only the window to discard.
        if (m_person.PeopleID != NewPeopleID)
            records::DeletePerson(connection(), m_person.PeopleID);
        if (m_workspace)
            m_workspace->setCurrentPerson(BlankPeopleID);
        m_discardChanges = true;
        UnloadFromCode();
    });
}

void forRecords::comPrint_Click() {
    if (!personalEntriesAccepted())
        return;
    try {
        if (!UpdateDB(connection()))
            return;
    } catch (const Error& e) {
        if (e.number() == platform::ValidationError)
            platform::MsgBox(e.description(), mb::Information, m_session.AppTitle);
        else if (e.number() == records::PersonRemovedError)
            PersonWasRemoved();
        else
            ReportError(QStringLiteral("comPrint_Click"), e, m_session.AppTitle, m_session.ErrorReportFlag,
                        mb::Critical);
        return;
    }
    HandleErrors(QStringLiteral("comPrint_Click"), m_session.AppTitle, [&] {
        bool printed = false;
        if (ui->sstRecords->currentIndex() == records::TabNotes) {
            QStringList categories;
            QString category;
            if (auto* filter = findChild<QComboBox*>(QStringLiteral("combCaseNoteCategoryFilter"))) {
                for (int i = 0; i < filter->count(); ++i)
                    categories << filter->itemText(i);
                category = filter->currentText();
            }
            printed =
                m_workspace && m_workspace->printCaseNotes(m_person.PeopleID, categories, category, this);
        } else {
            printed = m_workspace && m_workspace->printForms(m_person.PeopleID);
        }
        if (!printed)
            platform::MsgBox(records::PrintingNotAvailable, mb::Information, m_session.AppTitle);
    });
}

void forRecords::UnloadFromCode() {
    m_unloadFromCode = true;
    CloseWindowFrame(this);
    m_unloadFromCode = false;
}

bool forRecords::Form_Unload() {
    if (!m_inUse || m_discardChanges || m_session.SkipPendingSaves)
        return true;
    // A removed person that the user does not want made live again: the window closes unsaved.
    if (!mayRevive())
        return true;
    if (!personalEntriesAccepted())
        return false;
    // A check-list answer on show but not stored is asked about once more; Cancel keeps the window.
    if (!m_checkList->saveUnsavedAnswers())
        return false;
    try {
        // Saving nothing after all (the question of a change made elsewhere) keeps the window open.
        return savePerson(connection());
    } catch (const Error& e) {
        if (e.number() == platform::ValidationError)
            ProcessWipError(e);
        else if (e.number() == records::PersonRemovedError)
            return closeForRemovedPerson();
        else
            ReportError(QStringLiteral("Form_UnLoad"), e, m_session.AppTitle, m_session.ErrorReportFlag,
                        mb::Critical);
    }
    return false;
}

void forRecords::closeEvent(QCloseEvent* event) {
    // Only the user's own close (the close box or the window menu) asks; the window's commands
    // and the main window's shut-down close without a question.
    const bool fromCode = m_unloadFromCode || property(UnloadByCodeProperty).toBool();
    if (!fromCode) {
        const int answer = platform::MsgBox(QStringLiteral("Save Any Pending Changes?"),
                                            mb::YesNoCancel | mb::Question, m_session.AppTitle);
        if (answer == mb::IdCancel) {
            event->ignore();
            return;
        }
        if (answer == mb::IdNo)
            m_discardChanges = true;
    }
    if (!Form_Unload()) {
        event->ignore();
        return;
    }
    event->accept();
}
