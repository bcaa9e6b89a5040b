#pragma once

// Report pages for the preview's tests: each page holds one line of text.

#include "platform/printengine/PageModel.h"

#include <QStringList>

#include <memory>

namespace testsupport {

// One page per text, its line at the top of the page.
inline std::shared_ptr<platform::printengine::PageModel> textPages(const QStringList& texts) {
    using namespace platform::printengine;
    static const FontSpec font{QStringLiteral("DejaVu Sans"), 9, false, false};
    auto model = std::make_shared<PageModel>();
    for (const QString& text : texts) {
        PageItem item;
        item.kind = PageItem::Text;
        item.font = font;
        item.lines = QStringList{text};
        item.offsets = {0};
        item.lineHeight = TextMeasure::instance().lineHeight(font);
        item.rect = QRectF(36, 36, 540, item.lineHeight);
        model->pages.append(Page{{item}});
    }
    return model;
}

// Pages that say "Page 1", "Page 2", ...; the last also holds the word "needle".
inline std::shared_ptr<platform::printengine::PageModel> numberedPages(int count) {
    QStringList texts;
    for (int p = 1; p <= count; ++p)
        texts << QStringLiteral("Page %1").arg(p) + (p == count ? QStringLiteral(" needle") : QString());
    return textPages(texts);
}

} // namespace testsupport
