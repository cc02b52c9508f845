/*
 * Builds list rows and their pieces as plain widgets without a parent, so the caller, or the
 * layout they are added to, has to take them over. tapRow assembles the full row from text() and
 * the caller's trailing widgets, and listRow is the same call with no action.
 */
#include "ui/widgets/row_parts.h"

#include "ui/widgets/material_icon.h"
#include "ui/widgets/tap_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace TodayParts {

QPushButton* button(const QString& key, const QString& icon, const QString& text, std::function<void()> action, bool filled)
{
    auto* b = new QPushButton(text);
    b->setObjectName(key);
    if (!icon.isEmpty()) b->setIcon(materialIcon(icon));
    if (filled) b->setProperty("filled", true);
    // Without an action nothing is connected and a click has no effect; the stored action lives as
    // long as the button's connection.
    if (action) QObject::connect(b, &QPushButton::clicked, b, [action = std::move(action)] { action(); });
    return b;
}

QLabel* text(const QString& content, bool muted, bool bold)
{
    auto* l = new QLabel(content);
    l->setWordWrap(true);
    // Content is shown literally; with automatic detection, a text containing tags could be
    // rendered as rich text.
    l->setTextFormat(Qt::PlainText);
    if (muted) l->setProperty("muted", true);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QWidget* row(std::initializer_list<QWidget*> items, bool centred)
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    if (centred) l->addStretch();
    // Null items are skipped, so a caller can pass an optional widget without testing it first.
    for (QWidget* item : items)
        if (item) l->addWidget(item);
    l->addStretch();
    return w;
}

QWidget* listRow(const QString& key, const QString& icon, const QString& title, const QString& subtitle,
                 std::initializer_list<QWidget*> trailing)
{
    return tapRow(key, icon, title, subtitle, trailing, {});
}

QWidget* tapRow(const QString& key, const QString& icon, const QString& title, const QString& subtitle,
                std::initializer_list<QWidget*> trailing, std::function<void()> onTap)
{
    QWidget* w = nullptr;
    // Only a row with an action becomes a TapArea; an empty function gives a plain widget that
    // does not react to taps.
    if (onTap) {
        auto* area = new TapArea;
        QObject::connect(area, &TapArea::tapped, area, std::move(onTap));
        w = area;
    } else {
        w = new QWidget;
    }
    w->setObjectName(key);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(4, 4, 4, 4);
    if (!icon.isEmpty()) l->addWidget(new IconLabel(icon, 22));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(text(title, false, true));
    if (!subtitle.isEmpty()) texts->addWidget(text(subtitle, true));
    // The texts take all the spare width, which pushes the trailing widgets to the right edge.
    l->addLayout(texts, 1);
    for (QWidget* t : trailing)
        if (t) l->addWidget(t);
    return w;
}

} // namespace TodayParts
