// Every window of the program, and every page of the record window, opened as a person would open
// them on a record that holds the widest values one realistically keeps (full phone numbers, dates
// with times of day, the longest codes of every list, the longest titles), at the size each window
// opens with. Nothing may be drawn cut (a caption, a cell, an entry, a label or a tab wider than
// the room its control gives it) and no control may lie outside its page or over another; a label
// stands beside its box, and every box and list is drawn with its whole frame. The same holds at
// 1.25 times the normal size (the test runs again so, see CMakeLists.txt). A value longer than its
// box shows from its start. The child windows open at the workspace's top left and close with
// their frame. With KV_SCREENSHOTS set to a folder, every window inspected is saved there.

#include "../core/WindowFixture.h"

#include "app/ProgramWindows.h"
#include "codetables/data/CodeTableService.h"
#include "codetables/forLookup.h"
#include "codetables/forMaintainCodeTable.h"
#include "codetables/forSetup.h"
#include "maintenance/forBackupWarning.h"
#include "platform/ui/ListView.h"
#include "platform/ui/ReadableBoxes.h"
#include "platform/ui/TabRows.h"
#include "platform/ui/Twips.h"
#include "printing/forPrint.h"
#include "printing/forPrintCaseNotes.h"
#include "printing/forPrintErrorLog.h"
#include "printing/forPrintGeneralContacts.h"
#include "records/data/RecordPlaces.h"
#include "records/forRecords.h"
#include "services/Globals.h"
#include "services/Preferences.h"
#include "shell/forAbout.h"
#include "shell/forLogin.h"
#include "shell/forMDIMain.h"
#include "shell/forPreferences.h"
#include "shell/forSetupUser.h"
#include "support/TextRoom.h"
#include "tasks/forAlerts.h"
#include "tasks/forToDo.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace testsupport;

namespace {

// Shorthand for the shared connection, which Program's constructor opens. Anything here that reads
// or writes through it, widestCode included, therefore needs a Program to exist first.
platform::db::Connection& db() {
    return SharedConnection();
}

// Builds the path a fault is reported under by climbing from the widget to its window and putting
// each name in front. Names a, b and c from the window down to a line edit give
// "a/b/c(QLineEdit)". The class is added even when the widget has no name, so a fault still says
// what kind of control it means.
QString named(const QWidget* w) {
    QStringList path;
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        // Names beginning with "qt_" are Qt's own for inner parts, such as the viewport of a
        // scroll area. They would lengthen the path without helping anyone find the control.
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            path.prepend(p->objectName());
        // The window's own name has been added by now. Climbing further would put the main window
        // in front of the path of every dialog made with it as parent.
        if (p->isWindow())
            break;
    }
    return path.join(QLatin1Char('/')) + QLatin1Char('(') +
           QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(')');
}

// Gives a caption as it is drawn. A doubled ampersand stands for a real one, so it is parked as
// the character 1 before the single ones are removed, then put back: "Q&&A &List" becomes "Q&A
// List". Removing the single ones first would lose the real ampersand too.
QString withoutAccessKeys(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// The widgets a person sees as one control each; their inner parts (the line edit of a combo box,
// the scroll bars of a list) belong to them.
bool isControl(const QWidget* w) {
    // The answer serves twice in Inspector::inspect: it picks the widgets to check, and it drops
    // any widget that has one of these above it. A kind added here is therefore checked as a
    // whole, and its inner parts are no longer checked for themselves. Group boxes are absent on
    // purpose of that rule: their children must still count as controls, and checkText looks at
    // their titles through those children.
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QCalendarWidget*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const platform::TabRows*>(w);
}

// The place a control must keep within: its tab page, the inside of a scrolled area, its frame, or
// the window.
const QWidget* pageOf(const QWidget* w, const QWidget* root) {
    // The climb begins at the parent and the nearest match wins, so a box in a group on a tab page
    // is held to the group, not to the page.
    for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget()) {
        // A QTabWidget keeps its pages in a QStackedWidget, so a page is recognised by its parent
        // being one.
        if (qobject_cast<const QStackedWidget*>(p->parentWidget()) || qobject_cast<const QGroupBox*>(p))
            return p;
        // The contents of a QScrollArea lie two levels below it, with the viewport between.
        // Answering with the contents and not the viewport lets a control be scrolled out of sight
        // without counting as misplaced.
        if (p->parentWidget() && p->parentWidget()->parentWidget() &&
            qobject_cast<const QScrollArea*>(p->parentWidget()->parentWidget()))
            return p;
    }
    return root;
}

// Finds what is drawn cut or misplaced in a window.
struct Inspector {
    // Faults are gathered and not raised one at a time, so a single run names everything that is
    // cut in every window; the test fails on the whole list at its end.
    QStringList faults;

    void fault(const QString& where, const QString& what) { faults << where + QStringLiteral(": ") + what; }

    // The part of a widget on screen: its rectangle in `root`, clipped by every widget around it.
    static QRect shownRect(const QWidget* w, const QWidget* root) {
        // Starts from the full rectangle and cuts it by each ancestor in turn. A control scrolled
        // wholly out of sight ends as an invalid rectangle, which the overlap check in inspect
        // tests for.
        QRect rect(w->mapTo(root, QPoint(0, 0)), w->size());
        for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
            rect &= QRect(p->mapTo(root, QPoint(0, 0)), p->size());
        // The loop stops before root, so root's own edges are applied here.
        return rect & root->rect();
    }

    // Checks one window in its present state: it draws the window once, collects the visible
    // controls, checks each alone, then checks them in pairs. Controls on a tab page that is not
    // current are hidden and left out, which is why the tests switch tabs and call this again for
    // each.
    void inspect(QWidget* root, const QString& name) {
        // Lets pending layout requests run, so that the sizes measured below are the final ones
        // and not those from before a tab change or a show.
        QCoreApplication::processEvents();
        // The picture holds screen pixels, not logical ones; checkFrame converts between the two
        // with the picture's device pixel ratio.
        const QImage shot = root->grab().toImage();
        // Saving is off unless the variable is set. The folder has to exist already, since saving
        // an image does not create it.
        if (const QString folder = qEnvironmentVariable("KV_SCREENSHOTS"); !folder.isEmpty()) {
            QString file = name;
            // Each run of other characters becomes one hyphen, so "record, Family Medical History"
            // is saved as record-Family-Medical-History.png. Two inspections under one name would
            // leave just the later picture.
            file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
            shot.save(QDir(folder).filePath(file + QStringLiteral(".png")));
        }
        // Holds the outermost controls alone. It is filled completely before any check, because
        // the overlap check needs every pair.
        QList<QWidget*> controls;
        for (QWidget* w : root->findChildren<QWidget*>()) {
            if (!w->isVisible() || !isControl(w) || w->width() <= 0 || w->height() <= 0)
                continue;
            // A widget with a control anywhere above it, short of root, is part of that control:
            // the line edit of an editable combo box, or the header of a list. Checking it as well
            // would report each such part as lying over its owner.
            bool inner = false;
            for (QWidget* p = w->parentWidget(); p && p != root && !inner; p = p->parentWidget())
                inner = isControl(p);
            if (!inner)
                controls << w;
        }
        for (QWidget* w : controls) {
            const QString where = name + QStringLiteral(" ") + named(w);
            const QWidget* page = pageOf(w, root);
            // Measured in the page's coordinates with the full size, not the part on screen, so a
            // control that is clipped by its page is found here.
            const QRect own(w->mapTo(page, QPoint(0, 0)), w->size());
            if (!page->rect().contains(own))
                fault(where, QStringLiteral("lies outside its page %1: %2 in %3")
                                 .arg(named(page))
                                 .arg(toText(own), toText(page->rect())));
            checkText(w, where);
            checkBeside(w, root, where);
            // The frame is read from the picture, so it is checked just for controls shown whole.
            // One partly scrolled away has edges that are not in the picture and would be reported
            // wrongly.
            if (shownRect(w, root) == QRect(w->mapTo(root, QPoint(0, 0)), w->size()))
                checkFrame(w, root, shot, where);
        }
        // Each pair is taken once, since the inner loop starts after the outer one. The parts on
        // screen are compared, so two controls that would meet only in a scrolled-away region do
        // not count, and neighbours that merely touch do not intersect: one covering x 0 to 9 and
        // one starting at 10 pass.
        for (int i = 0; i < controls.size(); ++i) {
            const QRect a = shownRect(controls.at(i), root);
            for (int j = i + 1; j < controls.size(); ++j) {
                const QRect b = shownRect(controls.at(j), root);
                if (a.isValid() && b.isValid() && a.intersects(b))
                    fault(name, QStringLiteral("%1 %2 lies over %3 %4")
                                    .arg(named(controls.at(i)), toText(a), named(controls.at(j)), toText(b)));
            }
        }
    }

    // A label with a box stands right before it on its row, not across the page from it.
    void checkBeside(const QWidget* w, const QWidget* root, const QString& where) {
        // The pairing comes from the label's buddy, so a label without one is left alone, as is
        // one whose box is hidden at the moment.
        const auto* label = qobject_cast<const QLabel*>(w);
        const QWidget* box = label ? label->buddy() : nullptr;
        if (!box || !box->isVisible() || label->text().isEmpty())
            return;
        const QRect text(label->mapTo(root, QPoint(0, 0)), label->size());
        const QRect field(box->mapTo(root, QPoint(0, 0)), box->size());
        // The distance means something only when the two share at least one row of pixels and the
        // box does not begin left of the label.
        if (field.top() > text.bottom() || field.bottom() < text.top() || field.left() < text.left())
            return; // a label above its box, as a list's caption
        // Finds where the words end, not where the label ends. A left-aligned label may be much
        // wider than its text, and measuring from its right edge would hide the gap inside it; a
        // right-aligned one has its text against that edge.
        const int textEnd = label->alignment() & Qt::AlignRight
                                ? text.right()
                                : text.left() + label->contentsMargins().left() + label->sizeHint().width();
        // The allowed gap grows with the font: with an average character of 7 pixels it is 42, so
        // text ending at 100 with a box starting at 150 is a fault, and a box starting at 142 is
        // not.
        const int room = 6 * label->fontMetrics().averageCharWidth();
        if (field.left() - textEnd > room)
            fault(where, QStringLiteral("label \"%1\" stands %2 pixels from its box")
                             .arg(label->text())
                             .arg(field.left() - textEnd));
    }

    // A box or a list shows the line of its frame on all four edges, at any scale: along each edge
    // a pixel under the line is darker than what lies outside the box.
    void checkFrame(const QWidget* w, const QWidget* root, const QImage& shot, const QString& where) {
        // Only scroll areas, which include lists and text boxes, and line edits that have a frame
        // set go further. Combo boxes, spin boxes and buttons return here, as the style draws
        // their borders in its own way.
        const auto* area = qobject_cast<const QAbstractScrollArea*>(w);
        const auto* line = qobject_cast<const QLineEdit*>(w);
        if (!(area && area->frameShape() != QFrame::NoFrame) && !(line && line->hasFrame()))
            return;
        // Widget positions are logical pixels and the picture is in screen pixels, so each
        // coordinate below is multiplied by this. At 1.25 times the normal size, one logical pixel
        // covers one and a quarter screen pixels.
        const double scale = shot.devicePixelRatio();
        const QRect r(w->mapTo(root, QPoint(0, 0)), w->size());
        // The lightness at a screen pixel, -1 outside the picture.
        const auto lightness = [&](int x, int y) {
            // Lightness runs from 0 for black to 255 for white, which leaves -1 free to mean that
            // there is no such pixel.
            return shot.rect().contains(x, y) ? shot.pixelColor(x, y).lightness() : -1;
        };
        // One description serves all four edges, so that the same steps can look along x for the
        // sides and along y for top and bottom.
        struct Edge {
            const char* name;
            int line;    // where the frame's line of one pixel begins, across the edge
            int inward;  // +1 when the box lies at greater coordinates, -1 when at smaller
            bool across; // the edge runs across (top, bottom), else down (left, right)
        };
        // QRect::bottom() and right() give the last pixel inside the rectangle, not the one after
        // it, so these values are already where the frame's line lies.
        const Edge edges[] = {
            {"top", r.top(), 1, true},
            {"bottom", r.bottom(), -1, true},
            {"left", r.left(), 1, false},
            {"right", r.right(), -1, false},
        };
        for (const Edge& e : edges) {
            // Each edge is sampled at its middle, away from the corners, where two lines meet or a
            // rounded corner may leave the line out.
            const int along = int((e.across ? r.center().x() : r.center().y()) * scale);
            // Takes a logical position across the edge and reads the screen pixel under it,
            // rounding down.
            const auto at = [&](double logical) {
                const int d = int(std::floor(logical * scale));
                return e.across ? lightness(along, d) : lightness(d, along);
            };
            // Steps two logical pixels away from the box and aims at the middle of that pixel. For
            // a top edge at 20 this is 18.5, screen pixel 23 at a scale of 1.25; for a bottom edge
            // at 41 it is 43.5, screen pixel 54.
            const int outside = at(e.line - 2 * e.inward + 0.5);
            if (outside < 0)
                continue; // at the window's own edge
            // The screen pixels the frame's line of one pixel covers.
            int darkest = 255;
            // At a fractional scale one logical pixel can touch two screen pixels, and the line
            // may be drawn in either. A line at 21 with a scale of 1.25 runs from 26.25 to 27.5,
            // so pixels 26 and 27 are both read and the darker one counts.
            for (int d = int(std::floor(e.line * scale)); d < int(std::ceil((e.line + 1) * scale)); ++d)
                darkest = std::min(darkest, e.across ? lightness(along, d) : lightness(d, along));
            // The line must be at least 15 levels darker than its surroundings: beside an outside
            // of 240, a line of 225 passes and one of 226 is a fault. The comparison is relative,
            // so it does not depend on the background's own colour. A value below 0 means the line
            // fell outside the picture.
            if (darkest < 0 || darkest > outside - 15)
                fault(where,
                      QStringLiteral("the %1 edge of its frame is not drawn").arg(QLatin1String(e.name)));
        }
    }

    // Position first, then size: a box at 10, 20 that is 100 wide and 25 high reads (10,20
    // 100x25).
    static QString toText(const QRect& r) {
        return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    // The common comparison for text drawn on one line. Text exactly as wide as its room passes;
    // the fault gives both widths, which tells how far a column or box must grow.
    void fits(const QString& where, const QWidget* w, const QString& text, int room) {
        const int needed = textWidth(w, text);
        if (needed > room)
            fault(where, QStringLiteral("\"%1\" needs %2 pixels, has %3").arg(text).arg(needed).arg(room));
    }

    // Picks the measure that suits the kind of control. Where the style adds parts of its own, as
    // around a button or beside a check box, the size hint is compared with the width; for
    // entries, cells and tabs, the text is compared with the room left for it. Kinds without a
    // branch, such as tool buttons, are not measured for text.
    void checkText(QWidget* w, const QString& where) {
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A label that wraps has no single line to measure, so it is passed over. The size
            // hint of any other label covers its text and its margins.
            if (!label->wordWrap() && !label->text().isEmpty() && label->sizeHint().width() > label->width())
                fault(where, QStringLiteral("label \"%1\" needs %2 pixels, has %3")
                                 .arg(label->text())
                                 .arg(label->sizeHint().width())
                                 .arg(label->width()));
        } else if (auto* check = qobject_cast<QCheckBox*>(w); check && !check->text().isEmpty()) {
            // The size hint includes the box that is ticked and the gap after it, which the width
            // of the caption alone would leave out.
            if (check->sizeHint().width() > check->width())
                fault(where, QStringLiteral("check box \"%1\" is cut").arg(check->text()));
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            if (radio->sizeHint().width() > radio->width())
                fault(where, QStringLiteral("option \"%1\" is cut").arg(radio->text()));
        } else if (auto* push = qobject_cast<QPushButton*>(w); push && !push->text().isEmpty()) {
            // The style sizes a button for its caption and the margins it draws around it.
            if (push->sizeHint().width() > push->width())
                fault(where, QStringLiteral("button \"%1\" needs %2 pixels, has %3")
                                 .arg(push->text())
                                 .arg(push->sizeHint().width())
                                 .arg(push->width()));
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // displayText is what is drawn, so a box with an input mask or a hidden echo is
            // measured by its visible characters and not by its stored ones.
            fits(where, edit, edit->displayText(), lineEditTextRoom(edit));
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            // A spin box, and with it a date or time entry, draws its value in an inner line edit.
            // That inner box was dropped from the list of controls, so it is measured here.
            if (auto* inner = spin->findChild<QLineEdit*>())
                fits(where, inner, inner->displayText(), lineEditTextRoom(inner));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // An editable combo box shows its value in a line edit of its own, whose room is the
            // one that counts; a fixed one is drawn by the style and has to be asked about through
            // it.
            if (combo->lineEdit()) {
                fits(where, combo->lineEdit(), combo->lineEdit()->displayText(),
                     lineEditTextRoom(combo->lineEdit()));
            } else {
                // Rebuilds the description the style draws from, so that it can tell how much of
                // the control is left for the text beside the arrow. Editable is set to false
                // because the style may lay out the two kinds differently.
                QStyleOptionComboBox option;
                option.initFrom(combo);
                option.editable = false;
                const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                   QStyle::SC_ComboBoxEditField, combo);
                // The room is the style's field less 4 pixels, so a text that would just reach the
                // field's ends is already a fault.
                fits(where, combo, combo->currentText(), field.width() - 4);
            }
        } else if (auto* tree = qobject_cast<QTreeView*>(w)) {
            checkTree(tree, where);
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            // An item shows whole when it fits its place and the list's view, not scrolled away.
            const int scrolled = list->horizontalScrollBar()->value();
            // Item rectangles come in the coordinates of the scrolled view. With the list scrolled
            // by 30, an item's left edge reads -30; adding the 30 back measures it as if the list
            // stood at its start. The room is the smaller of the item's own width and what remains
            // of the view.
            for (int i = 0; i < list->count(); ++i) {
                const QRect item = list->visualItemRect(list->item(i)).translated(scrolled, 0);
                const int room = std::min(item.width(), list->viewport()->width() - item.left());
                fits(where, list, list->item(i)->text(), cellTextRoom(list, room));
            }
        } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
            // The style's padding at both sides of a tab's caption, taken off the tab's width to
            // get the room for the words.
            const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
            for (int i = 0; i < bar->count(); ++i) {
                const QRect tab = bar->tabRect(i);
                // The last pixel of a bar 300 wide is 299, so a tab whose right edge is 299 still
                // lies inside and one at 300 does not.
                if (tab.right() >= bar->width())
                    fault(where, QStringLiteral("tab \"%1\" lies beyond the bar").arg(bar->tabText(i)));
                // The ampersand that marks an access key is not drawn as a character, so it is
                // removed before measuring.
                fits(where, bar, withoutAccessKeys(bar->tabText(i)), tab.width() - space);
            }
        } else if (auto* rows = qobject_cast<platform::TabRows*>(w)) {
            // This control draws the tabs of another widget, so the captions come from that tab
            // widget and the rectangles from the rows, matched by index.
            QTabWidget* tabs = rows->tabWidget();
            const int space = rows->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, rows);
            for (int i = 0; i < tabs->count(); ++i)
                fits(where, rows, tabs->tabText(i), rows->tabRect(i).width() - space);
        }
        // A group box is not one of the controls, so its title is checked through the controls
        // directly inside it. A title that is too long is therefore reported once for each of
        // them, and the path given is the group's own.
        if (auto* group = qobject_cast<QGroupBox*>(w->parentWidget()); group && !group->title().isEmpty())
            fits(named(group), group, group->title(), group->width() - 16);
    }

    // Handles lists built on QTreeWidget, whose items can be read directly; a tree view over some
    // other model returns without being measured.
    void checkTree(QTreeView* tree, const QString& where) {
        auto* widget = qobject_cast<QTreeWidget*>(tree);
        if (!widget)
            return;
        const int columns = widget->columnCount();
        // Captions are measured with the header's font and room, not the list's, because the
        // header is a widget of its own and may also draw a sort mark.
        if (!widget->isHeaderHidden()) {
            for (int c = 0; c < columns; ++c) {
                if (widget->isColumnHidden(c))
                    continue;
                const QString caption = widget->headerItem()->text(c);
                fits(where + QStringLiteral(" header"), widget->header(), caption,
                     headerTextRoom(widget->header(), c));
            }
        }
        // Sixty rows are enough for lists whose widest values are in the first ones, and they keep
        // long code lists quick. Only top-level rows are read, not rows nested under them.
        for (int r = 0; r < widget->topLevelItemCount() && r < 60; ++r) {
            const QTreeWidgetItem* item = widget->topLevelItem(r);
            for (int c = 0; c < columns; ++c) {
                if (widget->isColumnHidden(c))
                    continue;
                fits(where + QStringLiteral(" row %1").arg(r), widget, firstLine(item->text(c)),
                     cellTextRoom(widget, widget->columnWidth(c)));
            }
        }
    }
};

// A dialog shown (not run) at the size it opens with, and inspected.
template <typename Window> void shown(Inspector& check, const QString& name) {
    // Which constructor to call is decided when the template is compiled: a window that can be
    // made from the session gets it, any other is made without arguments. Dialogs that need more
    // set up first, such as the to-do editor with its ids, cannot go through here.
    std::unique_ptr<Window> window;
    if constexpr (std::is_constructible_v<Window, Session&>)
        window = std::make_unique<Window>(session());
    else
        window = std::make_unique<Window>();
    // Showing without exec leaves no dialog loop waiting for an answer. The window is destroyed as
    // the function returns, before the next one is made.
    window->show();
    check.inspect(window.get(), name);
}

// The longest (widest drawn) code of a code list.
QString widestCode(const QString& systemType) {
    // Compares by drawn width and not by number of characters, as a short code of wide letters can
    // take more room than a longer one of narrow ones. Of two equally wide codes the first is
    // kept, and an empty list gives an empty string.
    QStringList codes;
    ReadCodeList(db(), systemType, false, codes);
    const QFontMetrics metrics(QApplication::font());
    QString widest;
    for (const QString& code : codes)
        if (metrics.horizontalAdvance(code) > metrics.horizontalAdvance(widest))
            widest = code;
    return widest;
}

// Left-out parts of the time are zero: at(2026, 12, 28) is midnight on that day, and at(1899, 12,
// 30, 22, 48) is 22:48:00.
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// A logged-in program with every window registered, and a person whose record holds the widest
// realistic values.
struct Program {
    // Declared before main, and members are destroyed in reverse order, so the windows are gone
    // before the folder that holds their database.
    ProgramFolder folder;
    // Both ids are set by fill and stay 0 until then. Tests use them to open the to-do editor and
    // the lookups on the filled rows.
    int person = 0;
    int toDo = 0;

    // The order matters: the database file must be in place before it is opened, the user and
    // preferences must be set before a window reads them, and fill comes last because it writes
    // through the open connection.
    Program() {
        folder.installCompleteDatabase();
        SharedConnection().open(folder.databasePath(), DatabaseKey());
        // The same name as the UserID written into the rows by fill, so that the to-do and the
        // alert belong to the user who is logged in.
        session().CurrentUserID = QStringLiteral("Ann");
        session().AppTitle = QStringLiteral("Kestrova Home");
        session().ErrorReportFlag = true;
        session().PrefConfirmQuickAdd = 1;
        session().PrefEnableAlerts = 0;
        session().PrefAudioAlert = 0;
        session().PrefOpenPreviousCase = 0;
        session().PrefWarningDays = 0; // no backup reminder as the program closes
        fill();
    }
    // Closes the windows while the folder and the database still exist. The flag is put back
    // afterwards because the session outlives this object and the next test uses the same one. A
    // test that never called showMain has no main window, hence the check.
    ~Program() {
        if (main) {
            session().SkipPendingSaves = true; // the windows close without their questions
            main->UnloadFromCode();
            session().SkipPendingSaves = false;
        }
    }

    // The main window, shown large enough for every child window at its size, or at the size it
    // opens with (its first size).
    enum Size { Large, FirstSize };
    // Makes and shows the main window, and answers false if it does not appear in time, so callers
    // wrap it in QVERIFY. With FirstSize nothing is resized, and the window keeps the size its own
    // constructor gave it.
    bool showMain(Size size = Large) {
        main = std::make_unique<forMDIMain>(session(), ProgramWindows());
        if (size == Large)
            main->resize(1400, 1000);
        main->move(0, 0);
        main->show();
        // Qt reports a focus widget for the active window alone, and several tests go by the
        // focus, so the window is made active here.
        QApplication::setActiveWindow(main.get());
        return QTest::qWaitForWindowExposed(main.get());
    }
    // Empty until showMain is called. The destructor unloads it before it is released.
    std::unique_ptr<forMDIMain> main;

    // Runs one statement with its values bound to the question marks in order, so values with
    // quotes or line breaks need no escaping.
    void exec(const QString& sql, const QVariantList& params) { db().execute(sql, params); }

    // Writes one row, or a few, for each list the windows show. The person goes in first because
    // the other rows carry that id; the to-do goes in before the alert for the same reason. Codes
    // come from widestCode, so the widest entry of each list is tested even after the lists
    // change.
    void fill() {
        const QString phone = QStringLiteral("5558675309");
        // There are 23 columns but 22 bound values: ServiceVeteran is written as 0 in the
        // statement, between SS and ServiceBranch. A column added to the list needs its question
        // mark and its value at the same place in the order.
        exec(QStringLiteral(
                 "Insert Into People (UserID, FirstName, MiddleName, LastName, Address, City, State, "
                 "Zip, Phone, Cell, BirthDate, BirthPlace, SpouseName, SS, ServiceVeteran, "
                 "ServiceBranch, ServiceDischargeDate, BloodType, Gender, Ethnic, Religion, "
                 "Height, Weight) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, "
                 "?, ?, ?, ?, ?)"),
             {QStringLiteral("Ann"),
              QStringLiteral("Maximilian-Christopher"),
              QStringLiteral("Alexander"),
              QStringLiteral("Abercrombie-Fitzgerald-Whitley"), // 30 characters, all the column holds
              QStringLiteral("12345 Northwest Evergreen Parkway"),
              QStringLiteral("Rancho Santa Margarita"),
              QStringLiteral("CA"),
              QStringLiteral("917301234"),
              phone,
              QStringLiteral("5559876543"),
              at(1948, 12, 28),
              QStringLiteral("Rancho Cucamonga, California"),
              QStringLiteral("Margaret Whitfield-Montgomery"),
              QStringLiteral("888888888"),
              QStringLiteral("United States Navy"),
              at(1972, 11, 30),
              QStringLiteral("AB+"),
              QStringLiteral("M"),
              widestCode(QStringLiteral("Ethnic")),
              widestCode(QStringLiteral("Religion")),
              QStringLiteral("6 ft 2 in"),
              QStringLiteral("185 lbs")});
        // Read straight after the insert, since any later insert on this connection would replace
        // it.
        person = int(db().lastInsertRowId());
        // Makes this person the previous case, which is what the "Previous" menu items open in the
        // tests below.
        session().CurrentPeopleID = person;
        const QVariant id = person;
        // Free text the lists show in part: a note's first line.
        const QString twoLines = QStringLiteral("Call after six\nand ask for the nurse on duty");
        exec(QStringLiteral("Insert Into CaseInsurance (PeopleID, Company, Agent, Phone, Fax, PolicyNumber, "
                            "GroupNumber, Beneficiary, Relationship, Address, CityStateZip, Note) Values "
                            "(?, 'Blue Cross Shield', 'Dana Whitaker', '(555) 867-5309', '(555) 867-5310', "
                            "'XK4420-99812', 'GRP-004471', 'Margaret W.', 'Spouse', '400 Market Street', "
                            "'Ontario, CA 91764', ?)"),
             {id, twoLines});
        // Order is a word of SQL itself, so as a column name it has to stand in brackets, here and
        // in the other lists that keep an order.
        exec(QStringLiteral(
                 "Insert Into FamilyContact (PeopleID, Relationship, Name, Home, Office, Cellular, "
                 "Pager, Note, Address, City, State, Zip, [Order]) Values (?, ?, 'Margaret W.', ?, ?, "
                 "?, ?, ?, '400 Market Street', 'Ontario', 'CA', '917641234', 0)"),
             {id, widestCode(QStringLiteral("ContactRelationship")), phone, phone, phone, phone, twoLines});
        exec(QStringLiteral(
                 "Insert Into CasePhysician (PeopleID, Practice, Name, SpecialtyType, Phone, Fax, "
                 "Address, CityStateZip, Note) Values (?, 'Evergreen Family Care', 'Dr. Lena Ortiz', "
                 "?, '(555) 867-5309', '(555) 867-5310', '77 Hospital Way', 'Ontario, CA 91764', ?)"),
             {id, widestCode(QStringLiteral("SpecialtyType")), twoLines});
        // Months and days of two digits, such as 12/28 and 11/30, make a date as long as it can
        // get; a date like 1/5 would let a column that is too narrow pass.
        exec(QStringLiteral(
                 "Insert Into CaseOfficeVisit (PeopleID, Practice, Physician, VisitDate, "
                 "FollowupDate, Note) Values (?, 'Evergreen Family Care', 'Dr. Lena Ortiz', ?, ?, ?)"),
             {id, at(2026, 12, 28), at(2027, 11, 30), twoLines});
        exec(QStringLiteral(
                 "Insert Into CaseHospital (PeopleID, Hospital, Contact, Phone, Fax, AdmitDate, "
                 "ReleaseDate, Physician, Address, CityStateZip, Note) Values (?, 'St. Mary Medical', "
                 "'Admissions Desk', '(555) 867-5309', '(555) 867-5310', ?, ?, 'Dr. Lena Ortiz', "
                 "'1 Mercy Road', 'Ontario, CA', ?)"),
             {id, at(2026, 12, 28), at(2026, 12, 30), twoLines});
        exec(QStringLiteral("Insert Into CaseMedication (PeopleID, Medication, Generic, Dosage, Schedule, "
                            "Refills, DateStarted, DateEnded, Note, Physician, Pharmacy) Values (?, "
                            "'Hydrochlorothiazide', 'HCTZ', '25 mg', 'Twice a day', '3 of 5', ?, ?, ?, "
                            "'Dr. Lena Ortiz', 'Market Street Pharmacy')"),
             {id, at(2026, 12, 28), at(2027, 11, 30), twoLines});
        exec(QStringLiteral(
                 "Insert Into SpecialContact (PeopleID, Category, Name, Phone, Note, [Order]) Values "
                 "(?, ?, 'Ontario Fire Station 4', ?, ?, 0)"),
             {id, widestCode(QStringLiteral("SpecialContact")), phone, twoLines});
        exec(QStringLiteral("Insert Into CaseEmployer (PeopleID, Company, DateStarted, DateLeft, Phone, "
                            "Contact, Address, CityStateZip, Note) Values (?, 'Inland Freight Co.', ?, ?, "
                            "'(555) 867-5309', 'Human Resources', '9 Depot Street', 'Ontario, CA 91764', ?)"),
             {id, at(1970, 12, 28), at(2008, 11, 30), twoLines});
        exec(QStringLiteral("Insert Into Child (PeopleID, Name, BirthDate, Note, [Order]) Values (?, "
                            "'Elizabeth Whitfield', ?, ?, 0)"),
             {id, at(1978, 12, 28), twoLines});
        exec(QStringLiteral(
                 "Insert Into CaseAllergy (PeopleID, AllergyType, AllergyCode, Note, [Order]) Values "
                 "(?, ?, ?, ?, 0)"),
             {id, widestCode(QStringLiteral("AllergyType")), widestCode(QStringLiteral("MHAllergy")),
              twoLines});
        exec(
            QStringLiteral("Insert Into CaseImmunization (PeopleID, ImmunizationCode, DateGiven, NextDate, "
                           "Note, [Order]) Values (?, ?, ?, ?, ?, 0)"),
            {id, widestCode(QStringLiteral("MHImmunization")), at(2026, 12, 28), at(2027, 11, 30), twoLines});
        exec(QStringLiteral(
                 "Insert Into CaseAssistiveItem (PeopleID, AssistiveItemCode, Note, [Order]) Values "
                 "(?, ?, ?, 0)"),
             {id, widestCode(QStringLiteral("AssistiveItem")), twoLines});
        // Every one of the eight illness columns says Yes, the longer answer beside No, and Other
        // holds exactly 30 characters, the number its box is later checked for.
        exec(QStringLiteral(
                 "Insert Into FamilyMedical (PeopleID, [Order], FamilyRelation, Name, HealthStatus, "
                 "Alzheimers, Arthritis, Cancer, Diabetes, Heart, Lung, Mental, Stroke, Other, "
                 "DiedOf, LivedTo, Note) Values (?, 0, ?, 'Harold W.', ?, 'Yes', 'Yes', 'Yes', "
                 "'Yes', 'Yes', 'Yes', 'Yes', 'Yes', 'Gout and chronic kidney stones', "
                 "'Pneumonia', '103', ?)"),
             {id, widestCode(QStringLiteral("FamilyRelation")), widestCode(QStringLiteral("HealthStatus")),
              twoLines});
        // Hours, minutes and seconds all have two digits, as in 22:48:48, so that the columns
        // showing date and time together are tested at their full length.
        exec(
            QStringLiteral("Insert Into CaseNote (PeopleID, Category, NoteDate, Note, EnteredUserID, "
                           "DateEntered, ModifiedUserID, DateModified, Status) Values (?, ?, ?, ?, 'Ann', ?, "
                           "'Ann', ?, 1)"),
            {id, widestCode(QStringLiteral("CaseNoteCategory")), at(2026, 12, 28, 22, 48, 48), twoLines,
             at(2026, 12, 28, 22, 48, 48), at(2027, 11, 30, 23, 58, 58)});
        // The company has 44 characters, the address 47 and the e-mail 48, all near the limits of
        // their boxes, and both extensions have 7 digits. The four telephone numbers are stored as
        // bare digits.
        exec(QStringLiteral(
                 "Insert Into GeneralContact (Company, FirstName, LastName, Address, City, State, "
                 "Zip, Phone, PhoneExt, Fax, Cell, Other, OtherExt, GeneralContactType, Email, Note) "
                 "Values ('Inland Empire Regional Medical Supplies Corp', 'Dana', 'Whitaker', "
                 "'12345 Northwest Evergreen Parkway, Building 200', 'Ontario', 'CA', '91764', ?, "
                 "'1234567', ?, ?, ?, '1234567', ?, 'dana.whitaker1@inlandempireregionalmedicalco.org', ?)"),
             {phone, phone, phone, phone, widestCode(QStringLiteral("GeneralContactType")), twoLines});
        exec(QStringLiteral("Insert Into Attachment (PeopleID, Category, Name, FileDate, FileLocation, "
                            "DateEntered, Note) Values (?, ?, 'Lab results', ?, '/home/ann/lab.pdf', ?, ?)"),
             {id, widestCode(QStringLiteral("AttachmentCategory")), at(2026, 12, 28),
              at(2026, 12, 28, 22, 48, 48), twoLines});
        // The start is a time of day stored with the date 1899-12-30, day zero of the OLE date
        // format, so just its 22:48 carries meaning. The empty value for DateClosed leaves the
        // to-do open.
        exec(QStringLiteral(
                 "Insert Into ToDoList (UserID, PeopleID, ToDoDate, ToDoStart, Duration, Type, "
                 "Description, DateClosed, AlertMinutes, DateEntered) Values ('Ann', ?, ?, ?, 120, ?, "
                 "?, ?, 15, ?)"),
             {id, at(2026, 1, 15), at(1899, 12, 30, 22, 48), widestCode(QStringLiteral("ToDoType")), twoLines,
              QVariant(), at(2026, 1, 15)});
        // Taken before the alert is inserted, because that insert would replace the last row id;
        // the alert refers to the to-do by this number.
        toDo = int(db().lastInsertRowId());
        exec(QStringLiteral("Insert Into Alert (ToDoListID, NextAlert, UserID) Values (?, ?, 'Ann')"),
             {toDo, at(2026, 1, 15, 10, 0)});
    }
};

// The boxes of a window that show the end of a text longer than they are, not its start.
QStringList shownFromTheirEnd(QWidget* root) {
    // Painting to a picture is enough to make a line edit settle which part of its text it shows,
    // so the check works without waiting for the screen.
    root->grab(); // the boxes lay out their text as they paint
    QStringList found;
    for (QLineEdit* box : root->findChildren<QLineEdit*>()) {
        // A box with the focus may rightly show the place where the caret stands, so it is left
        // out, as are the inner boxes of date and number entries.
        if (!box->isVisible() || box->hasFocus() || qobject_cast<QAbstractSpinBox*>(box->parentWidget()))
            continue;
        // A line edit scrolls to keep its caret in view, so a text wider than the box with the
        // caret anywhere but at 0 can hide its beginning. Text that fits is shown whole wherever
        // the caret is.
        if (textWidth(box, box->displayText()) > lineEditTextRoom(box) && box->cursorPosition() != 0)
            found << named(box) + QStringLiteral(": ") + box->displayText();
    }
    return found;
}

// A box as wide as `chars` characters of its kind: wide enough for them, and no wider.
struct Width {
    // The object name the box is looked up by, anywhere below the window.
    const char* box;
    int chars;
    // Which characters the width is reckoned for. Plain text is assumed; short codes, ZIPs and
    // extensions ask for Code.
    platform::Characters characters = platform::Characters::Text;
};

void checkWidths(Inspector& check, QWidget* root, const QString& name, std::initializer_list<Width> widths) {
    for (const Width& w : widths) {
        auto* box = root->findChild<QWidget*>(QLatin1String(w.box));
        // A box that is not found becomes a fault and the loop goes on, so a renamed box is
        // reported beside the other results and does not crash the test.
        if (!box) {
            check.fault(name, QStringLiteral("%1 is missing").arg(QLatin1String(w.box)));
            continue;
        }
        // The width must match exactly, so a box that is too wide is reported as well as one that
        // is too narrow. The expected value comes from the same function in either scale, which is
        // why no pixel numbers stand in the tests.
        const int wanted = platform::entryWidthFor(box, w.chars, w.characters);
        if (box->width() != wanted)
            check.fault(name, QStringLiteral("%1 is %2 pixels wide for %3 characters of %4")
                                  .arg(named(box))
                                  .arg(box->width())
                                  .arg(w.chars)
                                  .arg(wanted));
    }
}

// Every column of a list lies within its view: none is cut at the window's edge.
void checkColumnsInView(Inspector& check, QTreeView* list, const QString& name) {
    // Complements checkTree, which compares texts with their columns but would not notice a column
    // that runs out of the view.
    for (int c = 0; c < list->model()->columnCount(); ++c) {
        if (list->isColumnHidden(c) || list->columnWidth(c) == 0)
            continue;
        // The position is relative to the view: a column starting at 300 with a width of 120 ends
        // at 420, a fault in a view 400 wide and allowed in one of 420.
        const int right = list->columnViewportPosition(c) + list->columnWidth(c);
        if (right > list->viewport()->width())
            check.fault(name, QStringLiteral("column \"%1\" ends at %2, beyond the view's %3 pixels")
                                  .arg(list->model()->headerData(c, Qt::Horizontal).toString())
                                  .arg(right)
                                  .arg(list->viewport()->width()));
    }
}

} // namespace

// Checks the program's windows as they are drawn, one concern for each test. A test that needs
// windows or data builds its own Program, which sets the session's user and preferences again, so
// the order of the tests does not matter. The helpers above do the measuring: Inspector for text
// and places, checkWidths for entry sizes, shownFromTheirEnd for long values.
class TestReadableWindows : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so the behaviour is in place before any box is
    // made.
    void initTestCase() { platform::installReadableBoxes(); }
    void everyWindowShowsItsValuesWhole();
    void longValuesShowFromTheirStart();
    void childWindowsOpenAtTheTopLeftAndCloseWithTheirFrame();
    void everyWindowFitsTheWorkspaceAtItsFirstSize();
    void escapeClosesEveryWindowWithACloseOrCancel();
    void theProgramHandsTheMainWindowEveryWindow();
    void theOpenersKeepOneWindowOfEachKind();
    void childWindowsOpenWithTheKeysInAnEntry();
};

// Walks through the whole program with one Inspector and fails at the end on its combined list.
// Windows are opened through the main window's toolbar handlers where they have one, and dialogs
// are made directly. Whatever is taken up for modifying is cleared again before moving on, so that
// it does not leave a window with unsaved work.
void TestReadableWindows::everyWindowShowsItsValuesWhole() {
    Program program;
    Inspector check;
    QVERIFY(program.showMain());
    forMDIMain& main = *program.main;
    check.inspect(&main, QStringLiteral("main window"));

    // The record window: every tab and every personal sub-tab.
    main.tlbMain_ButtonMenuClick(QStringLiteral("Access"), QStringLiteral("Previous"));
    // The child window is the widget inside the active frame. The cast checks that the toolbar
    // opened a record window before its parts are used.
    auto* record = qobject_cast<forRecords*>(main.mdiArea()->activeSubWindow()->widget());
    QVERIFY(record);
    auto* tabs = record->findChild<QTabWidget*>(QStringLiteral("sstRecords"));
    auto* personal = record->findChild<QTabWidget*>(QStringLiteral("sstPersonal"));
    // A sub-tab has to be current to be inspected, as the controls of the others are hidden and
    // would be passed over without a word.
    for (int sub = 0; sub < personal->count(); ++sub) {
        personal->setCurrentIndex(sub);
        check.inspect(record, QStringLiteral("record, ") + personal->tabText(sub));
    }
    // The family history taken up for modifying: its Other box shows all 30 characters.
    personal->setCurrentIndex(records::SubTabFamilyMedicalHistory);
    // The Modify button works on the current row, so the row is chosen first. The entry boxes show
    // their values after that, and a second inspection covers them filled.
    auto* family = record->findChild<platform::ListView*>(QStringLiteral("lvFamilyMedical"));
    family->setCurrentItem(family->row(0));
    record->findChild<QPushButton*>(QStringLiteral("comlvFamilyMedicalModify"))->click();
    QVERIFY(record->findChild<QLineEdit*>(QStringLiteral("tbFamilyMedicalOther"))->isVisible());
    check.inspect(record, QStringLiteral("record, Family Medical History, modifying"));
    // Leaves the modifying state, so that the tabs inspected next are in their ordinary condition.
    record->findChild<QPushButton*>(QStringLiteral("comClearFields"))->click();
    personal->setCurrentIndex(0);
    // Names and cities of 30 characters, a state of two; a long address, place or spouse's name as
    // far as a person commonly types; the family history's Other all its 30.
    using platform::Characters;
    // One shared number for fields whose columns hold more than people usually type. Such a box is
    // not made as wide as its column allows; longer values are covered by
    // longValuesShowFromTheirStart.
    const int common = platform::CommonlyTypedChars;
    // Looks the boxes up by name, so those on tabs that are not current are checked here as well.
    checkWidths(check, record, QStringLiteral("record"),
                {{"tbFirst", 30},
                 {"tbMiddle", 30},
                 {"tbLast", 30},
                 {"tbCity", 30},
                 {"tbState", 2, Characters::Code},
                 {"tbAddress", common},
                 {"tbSpouseName", common},
                 {"tbBirthPlace", common},
                 {"tbHeight", 10},
                 {"tbWeight", 10},
                 {"combEthnic", 30},
                 {"combReligion", 30},
                 {"tbFamilyMedicalOther", 30},
                 {"tbFamilyState", 2, Characters::Code}});
    // Begins at 1 because tab 0 is the one with the personal sub-tabs, which have been inspected
    // above.
    for (int tab = 1; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        // The check-list changes its questions with the chosen category, so one inspection of its
        // tab would cover just one of them; it is handled below on its own.
        if (tab != records::TabMedicalHistoryCheckList) {
            check.inspect(record, QStringLiteral("record, ") + tabs->tabText(tab));
            // A medication's name as wide as its generic name: both columns hold 50 characters.
            if (tab == records::TabMedications)
                checkWidths(check, record, QStringLiteral("medications"),
                            {{"tbMedicationName", common}, {"tbMedicationGeneric", common}});
            continue;
        }
        // Every category of the check-list, its questions down three columns.
        auto* categories = record->findChild<QListWidget*>(QStringLiteral("lisMedicalHistoryCategory"));
        // Choosing a row lays out that category's questions, and each category gets an inspection
        // and a name of its own.
        for (int i = 0; i < categories->count(); ++i) {
            categories->setCurrentRow(i);
            check.inspect(record, QStringLiteral("check-list, ") + categories->item(i)->text());
        }
        // "Set All To No" above "Set All To Unknown", at the right beside the question and the
        // note's caption, over the note's right end.
        const auto at = [&](const char* name) {
            // Gives a control's rectangle in the record window's coordinates, so that controls
            // with different parents can be compared. Inside this block the name hides the date
            // helper above.
            auto* w = record->findChild<QWidget*>(QLatin1String(name));
            return QRect(w->mapTo(record, QPoint(0, 0)), w->size());
        };
        const QRect no = at("butSetAll_0");
        const QRect unknown = at("butSetAll_1");
        const QRect question = at("labMedicalHistory");
        const QRect note = at("tbMedicalHistoryNote");
        // The two buttons have to share both edges, which also makes them equally wide, and the
        // later checks place them between the question and the note.
        QCOMPARE(no.left(), unknown.left());
        QCOMPARE(no.right(), unknown.right());
        QVERIFY(unknown.top() > no.bottom() && unknown.bottom() < note.top());
        // Two pixels of difference are allowed on the right, where the button and the note's frame
        // may round differently at a fractional scale.
        QVERIFY(no.left() > question.right() && qAbs(no.right() - note.right()) <= 2);
    }
    // The print chooser opened from the record window is the one the menu opens, of one height.
    tabs->setCurrentIndex(records::TabInsurance);
    record->findChild<QPushButton*>(QStringLiteral("comPrint"))->click();
    QMdiSubWindow* fromRecord = main.mdiArea()->activeSubWindow();
    QVERIFY(qobject_cast<forPrint*>(fromRecord->widget()));
    // The size is copied because the window is about to be closed, after which its frame may no
    // longer exist.
    const QSize chooserFromRecord = fromRecord->size();
    check.inspect(fromRecord->widget(), QStringLiteral("print chooser from the record window"));
    // Closed before the menu opens the chooser again. The openers bring back a chooser that is
    // still open, so otherwise the comparison below would set a window against itself.
    fromRecord->widget()->findChild<QPushButton*>(QStringLiteral("comClose"))->click();
    main.tlbMain_ButtonMenuClick(QStringLiteral("Print"), QStringLiteral("Previous"));
    QMdiSubWindow* fromMenu = main.mdiArea()->activeSubWindow();
    QVERIFY(qobject_cast<forPrint*>(fromMenu->widget()));
    // Two separate openings, one from the record window and one from the toolbar, must give the
    // same size.
    QCOMPARE(chooserFromRecord, fromMenu->size());
    auto* printTabs = fromMenu->widget()->findChild<QTabWidget*>(QStringLiteral("sstPrint"));
    for (int tab = 0; tab < printTabs->count(); ++tab) {
        printTabs->setCurrentIndex(tab);
        check.inspect(fromMenu->widget(), QStringLiteral("print chooser, ") + printTabs->tabText(tab));
    }
    fromMenu->close();

    // The other child windows.
    main.tlbMain_ButtonMenuClick(QStringLiteral("ToDo"), QStringLiteral("Previous"));
    check.inspect(main.mdiArea()->activeSubWindow()->widget(), QStringLiteral("to-do list"));
    main.tlbMain_ButtonMenuClick(QStringLiteral("Attachments"), QStringLiteral("Previous"));
    check.inspect(main.mdiArea()->activeSubWindow()->widget(), QStringLiteral("attachments"));
    checkWidths(check, main.mdiArea()->activeSubWindow()->widget(), QStringLiteral("attachments"),
                {{"combCategory", 20}});
    main.tlbMain_ButtonClick(QStringLiteral("Documents"));
    QWidget* documents = main.mdiArea()->activeSubWindow()->widget();
    auto* titles = documents->findChild<QListWidget*>(QStringLiteral("lisDocumentCategory"));
    // The list may be absent, in which case the loop does not run. Each category fills the window
    // with other titles, so each is inspected.
    for (int i = 0; titles && i < titles->count(); ++i) {
        titles->setCurrentRow(i);
        check.inspect(documents, QStringLiteral("documents, ") + titles->item(i)->text());
    }
    main.tlbMain_ButtonClick(QStringLiteral("Contacts"));
    QWidget* contacts = main.mdiArea()->activeSubWindow()->widget();
    check.inspect(contacts, QStringLiteral("general contacts"));
    // The contact taken up for modifying: a 44-character company, a 47-character address and a
    // 48-character e-mail show whole; the extensions take their 7 digits, no more.
    auto* contactList = contacts->findChild<platform::ListView*>(QStringLiteral("lvGeneralContacts"));
    // As with the family history, the row is made current before its button is clicked, and the
    // inspection that follows sees the longest company, address and e-mail in their boxes.
    contactList->setCurrentItem(contactList->row(0));
    contacts->findChild<QPushButton*>(QStringLiteral("butlvGeneralContacts_2"))->click();
    check.inspect(contacts, QStringLiteral("general contacts, modifying"));
    checkWidths(check, contacts, QStringLiteral("general contacts"),
                {{"tbCompany", 50},
                 {"rtbEmailAddress", 50},
                 {"tbAddress", common},
                 {"tbAddress2", common},
                 {"tbFirst", 30},
                 {"tbLast", 30},
                 {"tbCity", 30},
                 {"tbState", 2, Characters::Code},
                 {"tbZip", 9, Characters::Code},
                 {"tbPhoneExt", 7, Characters::Code},
                 {"tbOtherExt", 7, Characters::Code}});
    // Ends the modifying of the contact before the dialogs are opened.
    contacts->findChild<QPushButton*>(QStringLiteral("comClearFields"))->click();

    // The dialogs.
    {
        // The ids must be set before Form_Load, which is called by hand, and the window is shown
        // after that, so the inspection sees the stored to-do and not an empty form.
        forToDo editor{session()};
        editor.fToDoID = program.toDo;
        editor.fPeopleID = program.person;
        editor.Form_Load();
        editor.show();
        check.inspect(&editor, QStringLiteral("to-do editor"));
        checkWidths(check, &editor, QStringLiteral("to-do editor"), {{"combType", 20}});
    }
    AlertWatch alerts;
    // Runs one check by hand, without waiting for a timer. The alert written by fill gives it
    // something to show, so a missing window is a failure here.
    alerts.check(session());
    QVERIFY(alerts.window());
    check.inspect(alerts.window(), QStringLiteral("alert window"));
    checkColumnsInView(check, alerts.window()->list(), QStringLiteral("alert window"));
    shown<forSetup>(check, QStringLiteral("code tables"));
    // Two different lists are opened, as the maintenance window is made for the list it is given.
    for (const QString& list : {QStringLiteral("SpecialtyType"), QStringLiteral("MHGeni")}) {
        forMaintainCodeTable maintenance(session(), list, session().AppTitle, db());
        maintenance.show();
        check.inspect(&maintenance, QStringLiteral("code maintenance, ") + list);
        checkWidths(check, &maintenance, QStringLiteral("code maintenance"), {{"txtCodeValue", 30}});
    }
    // Has to be arranged before LookupPersonID is called: that call runs the lookup as a modal
    // dialog and returns when it closes. The inspection happens inside, and the reject at its end
    // is what lets the test go on.
    whenModal<forLookup>([&](forLookup* lookup) {
        check.inspect(lookup, QStringLiteral("person lookup"));
        lookup->reject();
    });
    LookupPersonID(db(), &main);
    shown<forLogin>(check, QStringLiteral("log-in"));
    {
        forPreferences preferences{session()};
        preferences.show();
        auto* pages = preferences.findChild<QTabWidget*>();
        // The pages are looked up without a name, as the window's first tab widget; without one
        // the loop is skipped.
        for (int i = 0; pages && i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            check.inspect(&preferences, QStringLiteral("preferences, ") + pages->tabText(i));
        }
    }
    shown<forSetupUser>(check, QStringLiteral("users"));
    shown<forAbout>(check, QStringLiteral("about"));
    shown<forPrintCaseNotes>(check, QStringLiteral("notes printing"));
    shown<forPrintErrorLog>(check, QStringLiteral("error log printing"));
    shown<forPrintGeneralContacts>(check, QStringLiteral("general contacts printing"));
    shown<forBackupWarning>(check, QStringLiteral("backup reminder"));

    // Every fault is printed first, because the failing check below gives just their number.
    for (const QString& fault : check.faults)
        qWarning("%s", qPrintable(fault));
    QVERIFY2(check.faults.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(check.faults.size())));
    // A message box opened on the way would mean that a window complained about the data, even if
    // everything was drawn whole.
    QVERIFY2(program.folder.boxes.shown.isEmpty(),
             qPrintable(program.folder.boxes.texts().join(QLatin1Char('|'))));
}

// Covers the three ways a value gets into a box: with the window, with a row taken up for
// modifying and by typing. The other test has values that fit; these are as long as the columns
// allow, so the boxes must cut them, and what counts is that the beginning is the part left
// visible.
void TestReadableWindows::longValuesShowFromTheirStart() {
    // Values as long as their columns hold, longer than their boxes: each box shows the beginning,
    // whether the value came with the window, with a row taken up for modifying, or with a contact.
    Program program;
    // The phrase has 28 characters with its space, so four make 112, which are cut to 100; fifty
    // is the shorter version for columns that hold 50.
    const QString hundred = QStringLiteral("Northwest Evergreen Parkway ").repeated(4).left(100);
    const QString fifty = hundred.left(50);
    // Each value begins with a number of its own, so a failure tells at once which box is meant.
    // The number and its space take 2 characters and the text 98, which makes exactly 100.
    program.exec(QStringLiteral("Update People Set Address = ?, BirthPlace = ?, SpouseName = ?, "
                                "ServiceBranch = ?, ServiceVeteran = 0 Where ID = ?"),
                 {QStringLiteral("1 ") + hundred.left(98), QStringLiteral("2 ") + hundred.left(98),
                  QStringLiteral("3 ") + hundred.left(98), QStringLiteral("4 ") + hundred.left(98),
                  program.person});
    // No Where is needed because fill wrote one insurance row. Company gets 2 + 48 = 50
    // characters, Address 100.
    program.exec(QStringLiteral("Update CaseInsurance Set Company = ?, Address = ?"),
                 {QStringLiteral("5 ") + fifty.left(48), QStringLiteral("6 ") + hundred.left(98)});
    program.exec(QStringLiteral("Update GeneralContact Set Address = ?, Address2 = ?"),
                 {QStringLiteral("7 ") + hundred.left(98), QStringLiteral("8 ") + hundred.left(98)});
    program.exec(QStringLiteral("Update CaseMedication Set Medication = ?"),
                 {QStringLiteral("9 ") + fifty.left(48)});
    // The main window comes after the updates, so the windows load the long values from the start.
    QVERIFY(program.showMain());
    forMDIMain& main = *program.main;

    main.tlbMain_ButtonMenuClick(QStringLiteral("Access"), QStringLiteral("Previous"));
    auto* record = qobject_cast<forRecords*>(main.mdiArea()->activeSubWindow()->widget());
    QVERIFY(record);
    QTRY_VERIFY(record->isVisible());
    // Covers the first way: values that came with the window.
    QStringList found = shownFromTheirEnd(record);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('|'))));
    // shownFromTheirEnd passes over a box with the focus, so the address must not have it;
    // otherwise the check above would have skipped the very value it is meant for.
    QVERIFY(!record->findChild<QLineEdit*>(QStringLiteral("tbAddress"))->hasFocus());

    record->findChild<QTabWidget*>(QStringLiteral("sstRecords"))->setCurrentIndex(records::TabInsurance);
    auto* insurance = record->findChild<platform::ListView*>(QStringLiteral("lvInsurance"));
    insurance->setCurrentItem(insurance->row(0));
    record->findChild<QPushButton*>(QStringLiteral("comlvInsuranceModify"))->click();
    // Makes sure that the row was really taken up and its address came through uncut, as an empty
    // box would pass the next check too.
    QCOMPARE(record->findChild<QLineEdit*>(QStringLiteral("tbInsuranceAddress"))->text(),
             QStringLiteral("6 ") + hundred.left(98));
    found = shownFromTheirEnd(record);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('|'))));
    record->findChild<QPushButton*>(QStringLiteral("comClearFields"))->click();

    // A medication taken up for change (Enter on its row): its name has the keys, all of it
    // chosen, and shows its beginning.
    record->findChild<QTabWidget*>(QStringLiteral("sstRecords"))->setCurrentIndex(records::TabMedications);
    auto* medications = record->findChild<platform::ListView*>(QStringLiteral("lvMedication"));
    // The key goes to the list itself, so the list needs the focus and a current row before Enter
    // can take that row up.
    medications->setFocus();
    medications->setCurrentItem(medications->row(0));
    QTest::keyClick(medications, Qt::Key_Return);
    auto* medication = record->findChild<QLineEdit*>(QStringLiteral("tbMedicationName"));
    QTRY_VERIFY(medication->hasFocus());
    // The whole text is selected while the caret stands at 0, so the selection must run backwards
    // from the end. Selecting everything in the usual way would leave the caret at the end and
    // show the end of the name.
    QCOMPARE(medication->selectedText(), QStringLiteral("9 ") + fifty.left(48));
    QCOMPARE(medication->cursorPosition(), 0);
    record->findChild<QPushButton*>(QStringLiteral("comClearFields"))->click();

    // An address typed longer than its box shows its beginning again once the person has moved on
    // to Save, as a saved value does.
    record->findChild<QTabWidget*>(QStringLiteral("sstRecords"))->setCurrentIndex(0);
    auto* address = record->findChild<QLineEdit*>(QStringLiteral("tbAddress"));
    address->setFocus();
    // The first key typed replaces the selected text, so the box ends up holding just the new
    // address.
    address->selectAll();
    QTest::keyClicks(address, QStringLiteral("10 ") + hundred.left(60));
    // Confirms that typing moved the caret away from the start, so that finding it at 0 below is
    // the result of leaving the box.
    QVERIFY(address->cursorPosition() > 0);
    // A real mouse click moves the focus to the button, which click() on the button would not do.
    // Leaving the box is the step being tested.
    QTest::mouseClick(record->findChild<QPushButton*>(QStringLiteral("comSave")), Qt::LeftButton);
    QTRY_COMPARE(address->cursorPosition(), 0);
    // Showing the beginning must not change the value: all 63 characters, 3 of the number and 60
    // of the text, have to be in the database.
    QCOMPARE(program.folder.db()
                 .scalar(QStringLiteral("Select Address From People Where ID = ?"), {program.person})
                 .toString(),
             QStringLiteral("10 ") + hundred.left(60));
    found = shownFromTheirEnd(record);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('|'))));

    main.tlbMain_ButtonClick(QStringLiteral("Contacts"));
    QWidget* contacts = main.mdiArea()->activeSubWindow()->widget();
    auto* list = contacts->findChild<platform::ListView*>(QStringLiteral("lvGeneralContacts"));
    list->setCurrentItem(list->row(0));
    contacts->findChild<QPushButton*>(QStringLiteral("butlvGeneralContacts_2"))->click();
    // Address2 was set apart with its own number, so this shows that the right contact and the
    // right column were loaded.
    QCOMPARE(contacts->findChild<QLineEdit*>(QStringLiteral("tbAddress2"))->text(),
             QStringLiteral("8 ") + hundred.left(98));
    found = shownFromTheirEnd(contacts);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('|'))));

    // Typing goes on where the caret is: at the end of what is typed.
    auto* company = contacts->findChild<QLineEdit*>(QStringLiteral("tbCompany"));
    // The opposite case: the handling of long values must leave the caret alone while someone
    // types. After the nine letters of Evergreen it has to stand at 9, and letters put at the
    // start would come out in another order.
    company->clear();
    QTest::keyClicks(company, QStringLiteral("Evergreen"));
    QCOMPARE(company->text(), QStringLiteral("Evergreen"));
    QCOMPARE(company->cursorPosition(), 9);
    contacts->findChild<QPushButton*>(QStringLiteral("comClearFields"))->click();
}

void TestReadableWindows::childWindowsOpenAtTheTopLeftAndCloseWithTheirFrame() {
    // Each child window closed by its own command leaves the workspace and the Window menu; opened
    // again and again, one frame at a time.
    // Each opens at its size in twips (no smaller than its content needs).
    struct Child {
        // The tag of the toolbar button. An empty menu below means that the button itself is
        // clicked, otherwise the named item of its menu.
        QString tag;
        QString menu;
        // The object name of the window's own close button, which differs from window to window.
        QString closeCommand;
        // A twip is a twentieth of a point, 1440 to the inch. At 96 pixels an inch that is 15 to a
        // pixel, so 11415 by 6405 twips are 761 by 427 pixels.
        QSize twips;
    };
    const QVector<Child> children = {
        {QStringLiteral("Contacts"), QString(), QStringLiteral("butClose"), {11415, 6405}},
        {QStringLiteral("Attachments"),
         QStringLiteral("Previous"),
         QStringLiteral("butClose"),
         {11415, 5460}},
        {QStringLiteral("Documents"), QString(), QStringLiteral("comExit"), {11415, 6345}},
        {QStringLiteral("ToDo"), QStringLiteral("Previous"), QStringLiteral("comExit"), {11415, 6345}},
        {QStringLiteral("Print"), QStringLiteral("Previous"), QStringLiteral("comClose"), {7440, 4305}},
        {QStringLiteral("Access"), QStringLiteral("Previous"), QStringLiteral("comExit"), {11295, 6360}},
    };
    Program program;
    QVERIFY(program.showMain());
    forMDIMain& main = *program.main;
    auto* windowMenu = main.findChild<QMenu*>(QStringLiteral("mnuWindow"));
    QVERIFY(windowMenu);
    for (const Child& child : children) {
        // Three rounds bring out anything the first closing leaves behind: a frame still in the
        // workspace, a stale menu entry, or a next window that opens further down.
        for (int round = 0; round < 3; ++round) {
            if (child.menu.isEmpty())
                main.tlbMain_ButtonClick(child.tag);
            else
                main.tlbMain_ButtonMenuClick(child.tag, child.menu);
            QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
            QMdiSubWindow* frame = main.mdiArea()->subWindowList().first();
            // Windows opened beside another are placed lower and to the right, so position 0, 0
            // also shows that the earlier frame was really gone.
            QCOMPARE(frame->pos(), QPoint(0, 0));
            QWidget* window = frame->widget();
            const QSize measures = platform::twipsToPixels(window, child.twips.width(), child.twips.height());
            // The larger of the two in each direction. With measures of 761 by 427 and a content
            // minimum of 800 by 400, 800 by 427 is wanted.
            const QSize wanted = measures.expandedTo(window->minimumSizeHint());
            // The window may not be smaller than its measures, and it may differ from the wanted
            // size by up to 8 pixels. In the example above, widths of 792 to 808 and heights of
            // 427 to 435 pass.
            QVERIFY2(window->width() >= measures.width() && window->height() >= measures.height() &&
                         qAbs(window->width() - wanted.width()) <= 8 &&
                         qAbs(window->height() - wanted.height()) <= 8,
                     qPrintable(child.tag));
            const QString title = window->windowTitle();
            // The entries are read without opening the menu on screen, so the signal that has the
            // list brought up to date is sent by hand.
            emit windowMenu->aboutToShow();
            QStringList entries;
            for (QAction* action : windowMenu->actions())
                entries << action->text();
            // Looks for the title anywhere in the joined entries, because an entry may carry more
            // than the title, such as a number in front.
            QVERIFY2(entries.join(QLatin1Char('|')).contains(title),
                     qPrintable(entries.join(QLatin1Char('|'))));
            auto* close = frame->widget()->findChild<QPushButton*>(child.closeCommand);
            QVERIFY2(close, qPrintable(child.tag));
            QTest::mouseClick(close, Qt::LeftButton);
            // The frame may go away a little after the click, when its deletion is processed, so
            // the check is repeated until the workspace is empty.
            QTRY_VERIFY2(main.mdiArea()->subWindowList().isEmpty(), qPrintable(child.tag));
            // Sent again after the closing; without it, the entries read below could still be the
            // earlier ones.
            emit windowMenu->aboutToShow();
            entries.clear();
            for (QAction* action : windowMenu->actions())
                entries << action->text();
            QVERIFY2(!entries.join(QLatin1Char('|')).contains(title),
                     qPrintable(entries.join(QLatin1Char('|'))));
        }
    }
    // Two record windows on one person: the second stands lower and to the right of the first.
    main.tlbMain_ButtonMenuClick(QStringLiteral("Access"), QStringLiteral("Previous"));
    // Unlike the other windows, a second record window may open beside the first, even for the
    // same person, so both have to be there.
    main.tlbMain_ButtonMenuClick(QStringLiteral("Access"), QStringLiteral("Previous"));
    const QList<QMdiSubWindow*> both = main.mdiArea()->subWindowList();
    QCOMPARE(both.size(), 2);
    QCOMPARE(both.at(0)->pos(), QPoint(0, 0));
    QVERIFY(both.at(1)->pos().x() > 0 && both.at(1)->pos().y() > 0);
    QVERIFY2(program.folder.boxes.shown.isEmpty(),
             qPrintable(program.folder.boxes.texts().join(QLatin1Char('|'))));
}

// The workspace windows, as the toolbar opens them: the button's tag, the item of its menu ("" for
// the button itself) and the command that closes the window.
struct WorkspaceWindow {
    QString tag;
    QString menu;
    QString closeCommand;
};
// Made on first use and kept, so both tests that go through the workspace windows share one list
// and a window added here is covered by both.
const QVector<WorkspaceWindow>& workspaceWindows() {
    static const QVector<WorkspaceWindow> windows = {
        {QStringLiteral("Access"), QStringLiteral("Previous"), QStringLiteral("comExit")},
        {QStringLiteral("ToDo"), QStringLiteral("Previous"), QStringLiteral("comExit")},
        {QStringLiteral("Attachments"), QStringLiteral("Previous"), QStringLiteral("butClose")},
        {QStringLiteral("Documents"), QString(), QStringLiteral("comExit")},
        {QStringLiteral("Contacts"), QString(), QStringLiteral("butClose")},
        {QStringLiteral("Print"), QStringLiteral("Previous"), QStringLiteral("comClose")},
    };
    return windows;
}

// Opens the window the way the toolbar does and returns its frame, taken as the active one
// afterwards. The result can be null when nothing opened, so callers check it first.
QMdiSubWindow* openWorkspaceWindow(forMDIMain& main, const WorkspaceWindow& window) {
    if (window.menu.isEmpty())
        main.tlbMain_ButtonClick(window.tag);
    else
        main.tlbMain_ButtonMenuClick(window.tag, window.menu);
    return main.mdiArea()->activeSubWindow();
}

// The dialogs of the program, each made as its command makes it.
struct DialogWindow {
    QString name;
    // Makes the dialog but does not show it. The caller owns the result; the tests put it in a
    // unique_ptr, and destroying it there before the parent goes also removes it from the parent.
    std::function<QDialog*()> make;
    QString cancelQuestion = {}; // what its Cancel asks before it closes, "" for nothing
};
// Returns functions and not dialogs, so that each one is made when its turn comes and is gone
// before the next.
QVector<DialogWindow> dialogWindows(const Program& program, QWidget* parent) {
    // The ids are copied so that the functions returned hold plain numbers and not a reference to
    // the program.
    const int toDo = program.toDo;
    const int person = program.person;
    return {
        {QStringLiteral("code tables"), [parent] { return new forSetup(session(), parent); }},
        {QStringLiteral("code maintenance"),
         [parent] {
             return new forMaintainCodeTable(session(), QStringLiteral("SpecialtyType"), session().AppTitle,
                                             db(), parent);
         }},
        {QStringLiteral("preferences"), [parent] { return new forPreferences(session(), parent); },
         QStringLiteral("Discard any changes?")},
        {QStringLiteral("users"), [parent] { return new forSetupUser(session(), parent); }},
        {QStringLiteral("about"), [parent] { return new forAbout(session(), parent); }},
        {QStringLiteral("to-do editor"),
         [parent, toDo, person] {
             auto* editor = new forToDo(session(), parent);
             editor->fToDoID = toDo;
             editor->fPeopleID = person;
             // Loads the to-do by the ids set just above, so this call has to come after them and
             // before the dialog is shown.
             editor->Form_Load();
             return editor;
         },
         QStringLiteral("Cancel All Changes?")},
        {QStringLiteral("notes printing"), [parent] { return new forPrintCaseNotes(session(), parent); }},
        {QStringLiteral("error log printing"), [parent] { return new forPrintErrorLog(session(), parent); }},
        {QStringLiteral("general contacts printing"),
         [parent] { return new forPrintGeneralContacts(session(), parent); }},
        {QStringLiteral("backup reminder"), [parent] { return new forBackupWarning(session(), parent); }},
    };
}

QString toText(const QRect& r) {
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// At the size the main window opens with, every window lies whole inside the workspace: a child
// window with its frame and every command, with no scroll bar of the workspace; a dialog and the
// alert window over it. (Also at 1.25 times the normal size: see CMakeLists.txt.)
void TestReadableWindows::everyWindowFitsTheWorkspaceAtItsFirstSize() {
    Program program;
    QVERIFY(program.showMain(Program::FirstSize));
    forMDIMain& main = *program.main;
    // Pins down the premise of the test. If the first size changes, this line says so, and the
    // faults below are not mistaken for faults of the single windows.
    QCOMPARE(main.size(), QSize(1000, 700));
    QMdiArea* area = main.mdiArea();
    // Child windows live in the viewport of the area and not in the area itself, so their places
    // are compared with the viewport's rectangle.
    QWidget* workspace = area->viewport();
    const QRect room = workspace->rect();
    QStringList faults;
    for (const WorkspaceWindow& child : workspaceWindows()) {
        QMdiSubWindow* frame = openWorkspaceWindow(main, child);
        QVERIFY2(frame, qPrintable(child.tag));
        // Lets the new frame be laid out, and lets the workspace decide whether it needs scroll
        // bars, before either is looked at.
        QCoreApplication::processEvents();
        QWidget* window = frame->widget();
        const QString name = window->windowTitle();
        if (!room.contains(frame->geometry()))
            faults << name + QStringLiteral(": its frame ") + toText(frame->geometry()) +
                          QStringLiteral(" is not inside the workspace ") + toText(room);
        if (area->horizontalScrollBar()->isVisible() || area->verticalScrollBar()->isVisible())
            faults << name + QStringLiteral(": the workspace shows a scroll bar");
        // A window squeezed to fit the workspace would pass the check of its frame, so it must
        // also keep the room its content asks for.
        const QSize needed = window->minimumSizeHint();
        if (window->width() < needed.width() || window->height() < needed.height())
            faults << name + QStringLiteral(": it is smaller than its content");
        // Every visible button is placed in workspace coordinates, since a command could lie
        // beyond its window's edge while the frame itself fits.
        for (QAbstractButton* command : window->findChildren<QAbstractButton*>()) {
            if (!command->isVisible())
                continue;
            const QRect place(command->mapTo(workspace, QPoint(0, 0)), command->size());
            if (!room.contains(place))
                faults << name + QLatin1Char(' ') + command->objectName() + QStringLiteral(" lies outside");
        }
        // The window is closed and awaited before the next one opens; a window left behind would
        // shift the next frame and could bring up a scroll bar that is not its own fault.
        window->setProperty(UnloadByCodeProperty, true);
        frame->close();
        QTRY_VERIFY2(area->subWindowList().isEmpty(), qPrintable(child.tag));
    }
    for (const DialogWindow& dialog : dialogWindows(program, &main)) {
        std::unique_ptr<QDialog> window(dialog.make());
        window->show();
        QCoreApplication::processEvents();
        // The frame with its title bar counts, not just the inside. Only the size is compared,
        // because a dialog is a window of its own and can be moved.
        if (window->frameGeometry().width() > room.width() ||
            window->frameGeometry().height() > room.height())
            faults << dialog.name + QStringLiteral(": ") + toText(window->frameGeometry()) +
                          QStringLiteral(" is larger than the workspace ") + toText(room);
    }
    AlertWatch alerts;
    alerts.check(session(), &main);
    QVERIFY(alerts.window());
    // The alert window reports its place in screen coordinates, so the workspace is converted to
    // them before the two are compared.
    const QRect globalRoom(workspace->mapToGlobal(QPoint(0, 0)), room.size());
    if (!globalRoom.contains(alerts.window()->frameGeometry()))
        faults << QStringLiteral("alert window ") + toText(alerts.window()->frameGeometry()) +
                      QStringLiteral(" is not inside the workspace ") + toText(globalRoom);
    // Takes the alert window away before the main window it was opened over is unloaded.
    alerts.unloadWindow();
    // One fault to a line, for all windows together, so one run shows everything that does not
    // fit.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QVERIFY2(program.folder.boxes.shown.isEmpty(),
             qPrintable(program.folder.boxes.texts().join(QLatin1Char('|'))));
}

// Escape closes every window that has a Close or a Cancel, as that command does: each workspace
// window, each dialog and the alert window.
void TestReadableWindows::escapeClosesEveryWindowWithACloseOrCancel() {
    Program program;
    QVERIFY(program.showMain());
    forMDIMain& main = *program.main;
    // Focus and keys depend on the active window, so the first Escape waits for the main window to
    // be active.
    QVERIFY(QTest::qWaitForWindowActive(&main));
    // Sends the key where a real one would go: to the widget with the focus if it lies inside the
    // window, else to the window itself. A box or list that keeps Escape for itself is found this
    // way, which a key sent straight to the window would miss.
    const auto escape = [](QWidget* window) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && window->isAncestorOf(focus) ? focus : window, Qt::Key_Escape);
    };
    for (const WorkspaceWindow& child : workspaceWindows()) {
        QMdiSubWindow* frame = openWorkspaceWindow(main, child);
        QVERIFY2(frame, qPrintable(child.tag));
        // Makes sure the window really has the close command that Escape is said to stand for.
        QVERIFY2(frame->widget()->findChild<QPushButton*>(child.closeCommand), qPrintable(child.tag));
        escape(frame->widget());
        QTRY_VERIFY2(main.mdiArea()->subWindowList().isEmpty(), qPrintable(child.tag));
    }
    for (const DialogWindow& dialog : dialogWindows(program, &main)) {
        std::unique_ptr<QDialog> window(dialog.make());
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY2(QTest::qWaitForWindowActive(window.get()), qPrintable(dialog.name));
        // Forgets earlier boxes, so that the texts compared below are those of this dialog alone.
        program.folder.boxes.shown.clear();
        // The answer has to be waiting before the key is sent, as the question comes up while
        // Escape is being handled. Yes lets the dialog close.
        if (!dialog.cancelQuestion.isEmpty())
            program.folder.boxes.answers.enqueue(platform::mb::IdYes);
        escape(window.get());
        QTRY_VERIFY2(!window->isVisible(), qPrintable(dialog.name));
        // For a dialog without a question both sides are empty, so this also shows that no box
        // came up unasked; for the others, exactly the one expected text must appear.
        QCOMPARE(program.folder.boxes.texts().join(QLatin1Char('|')), dialog.cancelQuestion);
    }
    AlertWatch alerts;
    alerts.check(session(), &main);
    QVERIFY(alerts.window());
    QApplication::setActiveWindow(alerts.window());
    QVERIFY(QTest::qWaitForWindowActive(alerts.window()));
    escape(alerts.window());
    // The watch gives no window once it has closed, so this waits for the window to be gone and
    // not just hidden.
    QTRY_VERIFY(!alerts.window());
    // The last dialog in the list asks nothing and the boxes were cleared before it, so any box
    // found here came up with the alert window.
    QVERIFY2(program.folder.boxes.shown.isEmpty(),
             qPrintable(program.folder.boxes.texts().join(QLatin1Char('|'))));
}

// An opener left out would disable its button, or make a window say printing is not there.
void TestReadableWindows::theProgramHandsTheMainWindowEveryWindow() {
    const WindowOpeners o = ProgramWindows();
    // Each opener is a function that may be empty, and its conversion to bool tells whether it was
    // set. A new opener has to be added to this list by hand to be covered.
    const QList<QPair<const char*, bool>> given = {
        {"records", bool(o.records)},
        {"toDoList", bool(o.toDoList)},
        {"attachments", bool(o.attachments)},
        {"documents", bool(o.documents)},
        {"documentsOpen", bool(o.documentsOpen)},
        {"contacts", bool(o.contacts)},
        {"printChooser", bool(o.printChooser)},
        {"printForms", bool(o.printForms)},
        {"codeTables", bool(o.codeTables)},
        {"errorLogPrint", bool(o.errorLogPrint)},
        {"generalContactsPrint", bool(o.generalContactsPrint)},
        {"caseNotesPrint", bool(o.caseNotesPrint)},
        {"databaseUtilities", bool(o.databaseUtilities)},
        {"backupWarning", bool(o.backupWarning)},
        {"printReport", bool(o.printReport)},
        {"loadAlertPolling", bool(o.loadAlertPolling)},
        {"unloadAlertPolling", bool(o.unloadAlertPolling)},
        {"unloadAlerts", bool(o.unloadAlerts)},
        {"clearAlertHolds", bool(o.clearAlertHolds)},
        {"releaseAbandonedAlertHolds", bool(o.releaseAbandonedAlertHolds)},
    };
    // The name serves as the failure message, so the opener that is missing is named.
    for (const auto& [name, set] : given)
        QVERIFY2(set, name);
}

// The windows one of a kind at a time are kept by the openers that made them: the same table
// brings the open one back, another table (another program's) has its own.
void TestReadableWindows::theOpenersKeepOneWindowOfEachKind() {
    // The main window is not shown here: the openers are called directly, and the program supplies
    // just the database and the session.
    Program program;
    const WindowOpeners o = ProgramWindows();
    // A copy must share the open windows with its original, while a second call of ProgramWindows
    // starts with none. Both cases are compared below.
    const WindowOpeners copy = o;
    const WindowOpeners other = ProgramWindows();
    // Owns the windows the openers return, so that they can all be destroyed at one known moment
    // further down.
    std::vector<std::unique_ptr<QWidget>> made;
    // An opener may return a window it returned before. Adding the same pointer twice would delete
    // it twice, so it is looked for first; the pointer is handed back either way.
    auto keep = [&made](QWidget* w) {
        if (std::find_if(made.begin(), made.end(), [w](const auto& m) { return m.get() == w; }) == made.end())
            made.emplace_back(w);
        return w;
    };
    QWidget* chooser = keep(o.printChooser(session(), program.person));
    // Two openers, printForms from the copy and printChooser from the original, come back with the
    // same window, so the window is shared across both the copy and the two commands.
    QCOMPARE(keep(copy.printForms(session(), program.person)), chooser);
    QVERIFY(keep(other.printChooser(session(), program.person)) != chooser);
    // The state before: asking whether the window is open does not make one, and the answer is
    // still no.
    QVERIFY(!o.documentsOpen(QStringLiteral("RTF")));
    keep(o.documents(session(), QStringLiteral("RTF")));
    QVERIFY(copy.documentsOpen(QStringLiteral("RTF")));
    QVERIFY(!other.documentsOpen(QStringLiteral("RTF")));
    // Destroys the windows without telling the openers. The next line then shows that they notice
    // it, and do not go on holding a window that no longer exists.
    made.clear();
    QVERIFY(!o.documentsOpen(QStringLiteral("RTF")));
    QVERIFY(program.folder.boxes.shown.isEmpty());
}

// Every child window opens with the keys where typing is useful: in an entry or a list of the
// window (not on a command or a tab), and a list with rows has its first row current.
void TestReadableWindows::childWindowsOpenWithTheKeysInAnEntry() {
    // The tag of the toolbar button and the item of its menu; an empty item means the button
    // itself.
    const QList<QPair<QString, QString>> children = {
        {QStringLiteral("Contacts"), QString()},
        {QStringLiteral("Attachments"), QStringLiteral("Previous")},
        {QStringLiteral("Documents"), QString()},
        {QStringLiteral("ToDo"), QStringLiteral("Previous")},
        {QStringLiteral("Print"), QStringLiteral("Previous")},
        {QStringLiteral("Access"), QStringLiteral("Previous")},
    };
    Program program;
    QVERIFY(program.showMain());
    forMDIMain& main = *program.main;
    for (const auto& [tag, menu] : children) {
        if (menu.isEmpty())
            main.tlbMain_ButtonClick(tag);
        else
            main.tlbMain_ButtonMenuClick(tag, menu);
        QMdiSubWindow* frame = main.mdiArea()->activeSubWindow();
        QVERIFY2(frame, qPrintable(tag));
        // Read straight after opening, without setting any focus in the test, so it shows where
        // the window itself put the keys.
        QWidget* focus = QApplication::focusWidget();
        // The focus must lie inside the new window; a focus left on the toolbar or nowhere fails
        // here.
        QVERIFY2(focus && frame->widget()->isAncestorOf(focus), qPrintable(tag));
        QVERIFY2(!qobject_cast<QAbstractButton*>(focus) && !qobject_cast<QTabBar*>(focus),
                 qPrintable(tag + QLatin1Char(' ') + focus->objectName()));
        // An empty list has no row to make current, so it passes; a list with rows must have one,
        // or the arrow keys and Enter would have nothing to start from.
        if (auto* view = qobject_cast<QAbstractItemView*>(focus);
            view && view->model()->rowCount(view->rootIndex()) > 0)
            QVERIFY2(view->currentIndex().isValid(),
                     qPrintable(tag + QLatin1Char(' ') + focus->objectName()));
        // Closed and awaited before the next window opens, so that the focus found there cannot
        // belong to this one.
        frame->widget()->setProperty(UnloadByCodeProperty, true);
        frame->close();
        QTRY_VERIFY2(main.mdiArea()->subWindowList().isEmpty(), qPrintable(tag));
    }
}

// Makes the application object that widgets need and runs the private slots as tests, after
// initTestCase.
QTEST_MAIN(TestReadableWindows)
#include "tst_readablewindows.moc"
