#pragma once

#include <QPointer>
#include <QVector>
#include <QWidget>

class QTabWidget;

namespace platform {

// The tabs of a tab control in as many rows as their captions need, so that every caption shows
// whole and no scroll arrows are needed. It stands above the tab control's pages in place of the
// control's own tab bar, and follows and sets the control's current tab: the control keeps its
// pages, its current index and its signals. The rows fill the width; the tabs of a row share it
// in the proportion of their captions.
class TabRows : public QWidget {
    Q_OBJECT

public:
    // Puts the rows above `tabs` (in the place `tabs` had in its parent's layout).
    static TabRows* install(QTabWidget* tabs);

    QTabWidget* tabWidget() const { return m_tabs; }
    // The tab under a point, or -1.
    int tabAt(const QPoint& point) const;
    QRect tabRect(int index) const;
    int rowCount() const { return m_rowCount; }

    // As wide as the widest tab: the rows follow the width the window gives, and the height
    // follows the rows.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TabRows(QTabWidget* tabs, QWidget* parent);
    // The rows of tabs (first and last index of each) for a width.
    QVector<QPair<int, int>> rowsFor(int width) const;
    QSize tabSize(int index) const;
    int tabHeight() const;
    void relayout();
    // Takes a layout request of the tab control in its place, when the control has nothing of its
    // own to lay out again; false when it has.
    bool passesLayoutOn();
    void step(int by);

    QPointer<QTabWidget> m_tabs;
    QVector<QRect> m_rects;
    int m_rowCount = 1;
};

} // namespace platform
