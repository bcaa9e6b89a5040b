#include "TabRows.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <numeric>

namespace platform {

TabRows* TabRows::install(QTabWidget* tabs) {
    QWidget* parent = tabs->parentWidget();
    auto* holder = new QWidget(parent);
    holder->setObjectName(tabs->objectName() + QStringLiteral("Rows"));
    holder->setSizePolicy(tabs->sizePolicy());
    if (parent && parent->layout())
        delete parent->layout()->replaceWidget(tabs, holder);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* rows = new TabRows(tabs, holder);
    column->addWidget(rows);
    column->addWidget(tabs, 1);
    tabs->tabBar()->hide();
    // The rows take the keys the control is given, as its own bar did: a window that gives them to
    // the control (the workspace does, to the first control of a window chosen with no control
    // remembered) has them where the person sees them.
    tabs->setFocusProxy(rows);
    return rows;
}

TabRows::TabRows(QTabWidget* tabs, QWidget* parent) : QWidget(parent), m_tabs(tabs) {
    setObjectName(tabs->objectName() + QStringLiteral("Bar"));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    connect(tabs, &QTabWidget::currentChanged, this, [this] { update(); });
    // The control's own bar tells of tabs added, removed or renamed.
    tabs->tabBar()->installEventFilter(this);
    tabs->installEventFilter(this);
}

QSize TabRows::tabSize(int index) const {
    QStyleOptionTab option;
    option.initFrom(this);
    option.shape = QTabBar::RoundedNorth;
    option.text = m_tabs->tabText(index);
    const QFontMetrics metrics = fontMetrics();
    const int hSpace = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
    const int vSpace = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
    const QSize contents(metrics.horizontalAdvance(option.text) + hSpace, metrics.height() + vSpace);
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this);
}

int TabRows::tabHeight() const {
    int height = 0;
    for (int i = 0; i < (m_tabs ? m_tabs->count() : 0); ++i)
        height = std::max(height, tabSize(i).height());
    return height > 0 ? height : fontMetrics().height() + 8;
}

QVector<QPair<int, int>> TabRows::rowsFor(int width) const {
    const int count = m_tabs ? m_tabs->count() : 0;
    QVector<int> widths;
    for (int i = 0; i < count; ++i)
        widths << tabSize(i).width();
    // The fewest rows: each row takes tabs while they fit.
    QVector<QPair<int, int>> greedy;
    for (int first = 0; first < count;) {
        int last = first;
        int used = widths.at(first);
        while (last + 1 < count && used + widths.at(last + 1) <= width)
            used += widths.at(++last);
        greedy.append({first, last});
        first = last + 1;
    }
    // As many tabs in each row as can be (the last rows one fewer), when they fit so.
    const int rows = int(greedy.size());
    if (rows <= 1)
        return greedy;
    QVector<QPair<int, int>> even;
    int first = 0;
    for (int row = 0; row < rows; ++row) {
        const int take = (count - first + (rows - row) - 1) / (rows - row);
        const int last = first + take - 1;
        const int used = std::accumulate(widths.begin() + first, widths.begin() + last + 1, 0);
        if (used > width && take > 1)
            return greedy;
        even.append({first, last});
        first = last + 1;
    }
    return even;
}

QSize TabRows::sizeHint() const {
    return minimumSizeHint();
}

QSize TabRows::minimumSizeHint() const {
    int width = 0;
    for (int i = 0; i < (m_tabs ? m_tabs->count() : 0); ++i)
        width = std::max(width, tabSize(i).width());
    return {width, m_rowCount * tabHeight()};
}

void TabRows::relayout() {
    m_rects.clear();
    // Until it is shown the bar has no width of its own yet: it takes no more rows than needed.
    const QVector<QPair<int, int>> rows = rowsFor(isVisible() ? width() : QWIDGETSIZE_MAX);
    const int height = tabHeight();
    for (int row = 0; row < rows.size(); ++row) {
        const auto [first, last] = rows.at(row);
        int natural = 0;
        for (int i = first; i <= last; ++i)
            natural += tabSize(i).width();
        // The row fills the width; each tab takes its share in the proportion of its caption.
        int x = 0;
        int taken = 0;
        for (int i = first; i <= last; ++i) {
            taken += tabSize(i).width();
            const int right = i == last ? width() : int(qint64(width()) * taken / std::max(1, natural));
            m_rects.append(QRect(x, row * height, right - x, height));
            x = right;
        }
    }
    const int rowCount = std::max<int>(1, int(rows.size()));
    if (rowCount != m_rowCount || minimumHeight() != rowCount * height) {
        m_rowCount = rowCount;
        setFixedHeight(rowCount * height);
    }
    update();
}

QRect TabRows::tabRect(int index) const {
    return m_rects.value(index);
}

int TabRows::tabAt(const QPoint& point) const {
    for (int i = 0; i < m_rects.size(); ++i)
        if (m_rects.at(i).contains(point))
            return i;
    return -1;
}

void TabRows::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

bool TabRows::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
        update();
        break;
    case QEvent::Show:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::Polish:
        relayout();
        updateGeometry();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool TabRows::eventFilter(QObject* watched, QEvent* event) {
    if (m_tabs && watched == m_tabs->tabBar() && event->type() == QEvent::LayoutRequest) {
        relayout();
        updateGeometry();
    }
    if (m_tabs && watched == m_tabs && event->type() == QEvent::LayoutRequest && passesLayoutOn())
        return true;
    return QWidget::eventFilter(watched, event);
}

bool TabRows::passesLayoutOn() {
    // A layout request reaches the control whenever something on a page changes the size it asks
    // for. The control would lay out its bar and its pages' area again and repaint itself whole,
    // every page's control included; but its bar is hidden under the rows, and the pages' area
    // follows the control's own size, which a resize lays out. Without corner widgets nothing of
    // it moves, so only the change of size goes on, to the layout the control stands in.
    if (!m_tabs->tabBar()->isHidden() || m_tabs->cornerWidget(Qt::TopLeftCorner) ||
        m_tabs->cornerWidget(Qt::TopRightCorner))
        return false;
    m_tabs->updateGeometry();
    return true;
}

void TabRows::paintEvent(QPaintEvent*) {
    if (!m_tabs)
        return;
    if (m_rects.size() != m_tabs->count())
        relayout();
    QStylePainter painter(this);
    const int current = m_tabs->currentIndex();
    const QPoint mouse = mapFromGlobal(QCursor::pos());
    // The current tab is drawn last, so that its raised edges lie over its neighbours'.
    QVector<int> order(m_rects.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_partition(order.begin(), order.end(), [current](int i) { return i != current; });
    for (const int i : order) {
        QStyleOptionTab option;
        option.initFrom(this);
        option.shape = QTabBar::RoundedNorth;
        option.rect = m_rects.at(i);
        option.text = m_tabs->tabText(i);
        option.row = 0;
        const bool firstInRow = i == 0 || m_rects.at(i - 1).top() != option.rect.top();
        const bool lastInRow = i + 1 >= m_rects.size() || m_rects.at(i + 1).top() != option.rect.top();
        option.position = firstInRow && lastInRow ? QStyleOptionTab::OnlyOneTab
                          : firstInRow            ? QStyleOptionTab::Beginning
                          : lastInRow             ? QStyleOptionTab::End
                                                  : QStyleOptionTab::Middle;
        option.selectedPosition = !firstInRow && i - 1 == current  ? QStyleOptionTab::PreviousIsSelected
                                  : !lastInRow && i + 1 == current ? QStyleOptionTab::NextIsSelected
                                                                   : QStyleOptionTab::NotAdjacent;
        option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver | QStyle::State_Selected);
        if (!isEnabled() || !m_tabs->isTabEnabled(i))
            option.state &= ~QStyle::State_Enabled;
        if (i == current) {
            option.state |= QStyle::State_Selected;
            if (hasFocus())
                option.state |= QStyle::State_HasFocus;
        }
        if (underMouse() && option.rect.contains(mouse))
            option.state |= QStyle::State_MouseOver;
        // A style draws the current tab reaching down to the pages: it must not cover the row
        // below it.
        const bool bottomRow = option.rect.bottom() >= height() - 1;
        painter.setClipRect(option.rect.adjusted(-2, -2, 2, bottomRow ? 2 : 0));
        painter.drawControl(QStyle::CE_TabBarTab, option);
    }
}

void TabRows::mousePressEvent(QMouseEvent* event) {
    const int index = event->button() == Qt::LeftButton ? tabAt(event->position().toPoint()) : -1;
    if (index < 0 || !m_tabs || !m_tabs->isTabEnabled(index)) {
        QWidget::mousePressEvent(event);
        return;
    }
    // As the tab control's own strip tells of a click on a tab, before the page comes forward.
    emit m_tabs->tabBarClicked(index);
    m_tabs->setCurrentIndex(index);
    event->accept();
}

void TabRows::step(int by) {
    if (!m_tabs)
        return;
    for (int i = m_tabs->currentIndex() + by; i >= 0 && i < m_tabs->count(); i += by) {
        if (m_tabs->isTabEnabled(i)) {
            m_tabs->setCurrentIndex(i);
            return;
        }
    }
}

void TabRows::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        step(-1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        step(1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace platform
