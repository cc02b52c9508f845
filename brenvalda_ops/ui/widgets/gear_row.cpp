/*
 * Lays out a list row from left to right: leading view, dot, text column, trailing view and
 * chevron, leaving out what the options do not give. The text column alone has a stretch, so it
 * takes the spare width. Painting draws the card first and then lets the base class paint over it.
 */
#include "ui/widgets/gear_row.h"

#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

class GearWidgetsDot : public QWidget {
public:
    explicit GearWidgetsDot(const QColor& c) : colour_(c) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour_);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QColor colour_;
};

} // namespace

GearRow::GearRow(const QString& title, GearRowOptions options, QWidget* parent) : TapArea(parent), dot_(options.dot)
{
    setObjectName(QStringLiteral("gear-row"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(10);
    if (options.leading) row->addWidget(options.leading);
    if (options.dot) row->addWidget(new GearWidgetsDot(*options.dot));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("gear-row-title"));
    title_->setText(title);
    title_->setToolTip(title);
    title_->setMinimumWidth(40);
    // Ignoring the size hint keeps a long title from widening the row; the tooltip still shows it
    // in full.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(title_);
    if (!options.subtitle.isEmpty()) {
        subtitle_ = new QLabel(options.subtitle);
        subtitle_->setObjectName(QStringLiteral("gear-row-subtitle"));
        subtitle_->setWordWrap(true);
        // Caps the text at about two lines: a line spacing of 16 gives 34 pixels.
        subtitle_->setMaximumHeight(subtitle_->fontMetrics().lineSpacing() * 2 + 2);
        subtitle_->setProperty("muted", true);
        subtitle_->setStyleSheet(QStringLiteral("font-size:12px;"));
        column->addWidget(subtitle_);
    }
    row->addLayout(column, 1);
    if (options.trailing) row->addWidget(options.trailing);
    if (options.onTap) {
        chevron_ = new IconLabel(QStringLiteral("chevron_right"), 20);
        row->addWidget(chevron_);
        connect(this, &TapArea::tapped, this, options.onTap);
    } else {
        // Without an action the row must not react like a button, so both are switched off and no
        // chevron is made.
        setTappable(false);
        setHighlight(false);
    }
}

void GearRow::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = displayThemeOf(this).scheme;
    p.setPen(QPen(s.outlineVariant, 1));
    p.setBrush(s.surfaceContainerLow);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    // Qt allows one active painter per widget, so this one ends before the base class paints.
    p.end();
    TapArea::paintEvent(event);
}
