#include "InputRulePlaces.h"

#include <QApplication>
#include <QList>
#include <QPointer>

#include <array>

namespace platform {

namespace {

class Rules : public QObject {
public:
    using QObject::QObject;

    std::array<QPointer<QObject>, std::size_t(InputRule::KeysBack) + 1> rules;
    QList<QPointer<QObject>> after;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        for (const QPointer<QObject>& rule : rules) {
            // Called as the application calls its filters: the rule decides alone.
            if (QObject* filter = rule.data(); filter && filter->eventFilter(watched, event))
                return true;
        }
        for (qsizetype i = 0; i < after.size(); ++i) {
            if (QObject* filter = after.at(i).data(); filter && filter->eventFilter(watched, event))
                return true;
        }
        return false;
    }
};

// The one filter of the application's events that runs the rules, installed the first time a rule
// takes its place.
Rules* rules() {
    static QPointer<Rules> installed;
    if (!installed && qApp) {
        installed = new Rules(qApp);
        qApp->installEventFilter(installed);
    }
    return installed;
}

} // namespace

void PlaceInputRule(InputRule rule, QObject* filter) {
    if (Rules* all = rules())
        all->rules.at(std::size_t(rule)) = filter;
}

void RunAfterInputRules(QObject* filter) {
    Rules* all = rules();
    if (!all || !filter)
        return;
    qApp->removeEventFilter(filter);
    all->after.removeAll(nullptr);
    if (!all->after.contains(filter))
        all->after.append(filter);
}

} // namespace platform
