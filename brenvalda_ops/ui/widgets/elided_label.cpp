/*
 * Keeps the whole text in full_ and gives QLabel a version cut to the present width. Every cut
 * starts again from full_, after a resize, a new text or a font or style change, so a label that
 * grows gets its letters back.
 */
#include "ui/widgets/elided_label.h"

#include <QEvent>
#include <QResizeEvent>

#include <algorithm>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), full_(text)
{
    setWordWrap(false);
    setTextFormat(Qt::PlainText);
    setProperty("elides", true);
    QLabel::setText(full_);
}

void ElidedLabel::setFullText(const QString& text)
{
    if (text == full_) return;
    full_ = text;
    elide();
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const
{
    const QSize hint = QLabel::sizeHint();
    const int extra = contentsMargins().left() + contentsMargins().right() + 2 * margin() + std::max(0, indent());
    // Measures full_, not the text shown; otherwise a label once cut would ask for the cut width
    // and stay narrow.
    return {fontMetrics().horizontalAdvance(full_) + extra, hint.height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QSize hint = QLabel::minimumSizeHint();
    return {fontMetrics().horizontalAdvance(QStringLiteral("Mm…")), hint.height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) elide();
}

void ElidedLabel::elide()
{
    // An indent of -1, Qt's default, counts as 0: 100 pixels with a margin of 4 leave 92.
    const int room = contentsRect().width() - 2 * margin() - std::max(0, indent());
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, room));
    // setText can trigger another layout pass and resize, so an unchanged text is not set again.
    if (shown != text()) QLabel::setText(shown);
    setToolTip(shown == full_ ? QString() : full_);
}
