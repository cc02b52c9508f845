/*
 * Builds a one-line heading from a title and a count, both styled once in the constructor.
 */
#include "ui/widgets/gear_heading.h"

#include "ui/theme/display_theme.h"

#include <QHBoxLayout>

GearHeading::GearHeading(const QString& title, int count, const QColor& colour, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 10, 4, 2);
    row->setSpacing(8);
    title_ = new QLabel(title.toUpper());
    title_->setObjectName(QStringLiteral("gear-heading-title"));
    title_->setStyleSheet(QStringLiteral("color:%1;font-size:11px;font-weight:700;letter-spacing:1px;").arg(legibleText(colour).name()));
    count_ = new QLabel(QString::number(count));
    count_->setObjectName(QStringLiteral("gear-heading-count"));
    count_->setStyleSheet(QStringLiteral("color:%1;font-size:11px;").arg(displayThemeOf(nullptr).scheme.onSurfaceVariant.name()));
    row->addWidget(title_);
    row->addWidget(count_);
    // The stretch takes the spare width, so the count stays right beside the title.
    row->addStretch();
}

// Reads the labels back, so the title comes in capitals: "Hoist" with 3 gives "HOIST 3".
QString GearHeading::text() const { return title_->text() + u' ' + count_->text(); }
