// Code lists put into boxes: a combo box, a list box and a list view, with the value to show.
#include "CodeTableFixture.h"

#include "codetables/CodeListFill.h"
#include "codetables/data/CodeTableService.h"
#include "platform/system/DialogService.h"
#include "services/Globals.h"

#include <QComboBox>
#include <QListWidget>
#include <QTreeWidget>
#include <QtTest>

using platform::db::Connection;

namespace {

QStringList itemsOf(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

} // namespace

class TestCodeListFill : public QObject {
    Q_OBJECT

    std::unique_ptr<codetablefixture::CodeListDatabase> m_db;
    Connection& db() { return m_db->connection(); }

private slots:
    void init() { m_db = std::make_unique<codetablefixture::CodeListDatabase>(); }
    void cleanup() { m_db.reset(); }

    // Only the live codes of the one list, in the order the database gives them (by its key); the
    // value shown in an editable box whether or not a code has it.
    void fillComboBox() {
        platform::ScopedScriptedDialogs boxes;
        QComboBox box;
        box.setEditable(true);
        box.addItem(QStringLiteral("left over"));
        LoadcombBox(db(), &box, QStringLiteral("Ethnic"), false, QStringLiteral("ASIAN"));
        QCOMPARE(itemsOf(box), (QStringList{"ASIAN", "CAUCASIAN", "DON'T CALL"}));
        QCOMPARE(box.currentText(), QStringLiteral("ASIAN"));
        QCOMPARE(box.currentIndex(), 0);

        LoadcombBox(db(), &box, QStringLiteral("ethnic"), true, QStringLiteral("NOT A CODE"));
        QCOMPARE(itemsOf(box), (QStringList{"Asian", "Caucasian", "Don't call"}));
        QCOMPARE(box.currentText(), QStringLiteral("NOT A CODE"));
        QCOMPARE(box.currentIndex(), -1);

        // No selection asked: nothing shows (the first item is not picked by itself).
        LoadcombBox(db(), &box, QStringLiteral("Ethnic"), false, QString());
        QCOMPARE(box.currentText(), QString());

        // A list without live codes: empty, and the value still shows.
        LoadcombBox(db(), &box, QStringLiteral("EmployerType"), false, QStringLiteral("ACME"));
        QCOMPARE(box.count(), 0);
        QCOMPARE(box.currentText(), QStringLiteral("ACME"));

        // A box that takes only its items' texts keeps no selection when none has the value.
        QComboBox fixed;
        LoadcombBox(db(), &fixed, QStringLiteral("Ethnic"), false, QStringLiteral("NOT A CODE"));
        QCOMPARE(fixed.count(), 3);
        QCOMPARE(fixed.currentIndex(), -1);
        QVERIFY(boxes.shown.isEmpty());
    }

    void fillListBoxAndListView() {
        platform::ScopedScriptedDialogs boxes;
        QListWidget list;
        LoadListBox(db(), &list, QStringLiteral("Ethnic"), true, QStringLiteral("Asian"));
        QCOMPARE(list.count(), 3);
        QCOMPARE(list.currentItem()->text(), QStringLiteral("Asian"));
        LoadListBox(db(), &list, QStringLiteral("Ethnic"), false, QStringLiteral("Asian"));
        QCOMPARE(list.item(0)->text(), QStringLiteral("ASIAN"));
        QVERIFY(!list.currentItem()); // no item has the text "Asian" now

        QTreeWidget view;
        LoadListView(db(), &view, QStringLiteral("Religion"), false, QStringLiteral("BUDDHIST"));
        QCOMPARE(view.topLevelItemCount(), 1);
        QCOMPARE(view.topLevelItem(0)->text(0), QStringLiteral("BUDDHIST"));
        QVERIFY(view.topLevelItem(0)->isSelected());
        QVERIFY(boxes.shown.isEmpty());
    }

    // A failing fill shows one untitled box under the fill's name, and leaves
    // the control usable: emptied, the value still shown.
    void fillFailureIsReported_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("combo box") << "LoadcombBox";
        QTest::newRow("list box") << "LoadListBox";
        QTest::newRow("list view") << "LoadListView";
    }
    void fillFailureIsReported() {
        QFETCH(QString, kind);
        platform::ScopedScriptedDialogs boxes;
        db().execute(QStringLiteral("Drop Table CodeTable"));
        int left = -1;
        if (kind == QLatin1String("LoadcombBox")) {
            QComboBox box;
            box.setEditable(true);
            box.addItem(QStringLiteral("old"));
            LoadcombBox(db(), &box, QStringLiteral("Ethnic"), false, QStringLiteral("ASIAN"));
            QCOMPARE(box.currentText(), QStringLiteral("ASIAN"));
            left = box.count();
        } else if (kind == QLatin1String("LoadListBox")) {
            QListWidget list;
            list.addItem(QStringLiteral("old"));
            LoadListBox(db(), &list, QStringLiteral("Ethnic"), false, QStringLiteral("ASIAN"));
            left = list.count();
        } else {
            QTreeWidget view;
            view.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("old")}));
            LoadListView(db(), &view, QStringLiteral("Ethnic"), false, QStringLiteral("ASIAN"));
            left = view.topLevelItemCount();
        }
        QCOMPARE(left, 0);
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(boxes.last().text.startsWith(QStringLiteral("Unexpected Error ")));
        QVERIFY(boxes.last().text.contains(QStringLiteral(" In ") + kind + QStringLiteral("\r\n\r\n")));
        QCOMPARE(boxes.last().caption, std::optional<QString>(CodeListErrorTitle));
        QVERIFY(CodeListErrorTitle.isEmpty());
        QCOMPARE(boxes.last().style, int(platform::mb::Critical));
    }
};

QTEST_MAIN(TestCodeListFill)
#include "tst_codelistfill.moc"
