/*
 * Draws its whole state in refresh, from two values: the missing items and whether the list is
 * unfolded. The constructor, setMissing and a left click on an incomplete panel each set one of
 * them and then call refresh, which sets icons, colours, headline and cursor and rebuilds the
 * list. headline and shownItems work from those same values, so what they answer matches what was
 * last drawn.
 */
#include "ui/widgets/missing_data_panel.h"

#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

QColor MissingDataPanel::green() { return ScreenColours::now().green; }
QColor MissingDataPanel::orange() { return ScreenColours::now().orange; }

MissingDataPanel::MissingDataPanel(const QStringList& missing, const QString& title, const QString& completeLabel,
                                   QWidget* trailing, QWidget* parent)
    : QWidget(parent), missing_(missing), title_(title), completeLabel_(completeLabel)
{
    setObjectName(QStringLiteral("missing-data"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    // This icon and its colour are only a start; refresh sets both again before the constructor
    // ends.
    icon_ = new IconLabel(QStringLiteral("check_circle"), 20, green(), this);
    row->addWidget(icon_);
    row->addSpacing(8);
    headline_ = new QLabel(this);
    headline_->setObjectName(QStringLiteral("missing-headline"));
    row->addWidget(headline_, 1);
    if (trailing) row->addWidget(trailing);
    fold_ = new IconLabel(QStringLiteral("expand_more"), 20, orange(), this);
    row->addWidget(fold_);
    column->addLayout(row);
    list_ = new QWidget(this);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(32, 6, 0, 0);
    listLayout_->setSpacing(2);
    column->addWidget(list_);
    refresh();
}

void MissingDataPanel::setMissing(const QStringList& missing)
{
    // expanded_ is left as it is: a panel unfolded before it became complete is unfolded again
    // when items come back.
    missing_ = missing;
    refresh();
}

QString MissingDataPanel::headline() const
{
    if (isComplete()) return completeLabel_;
    // Three missing items under the title "Papers" read "Papers (3)".
    return title_ + QStringLiteral(" (") + QString::number(missing_.size()) + QLatin1Char(')');
}

QColor MissingDataPanel::colour() const { return isComplete() ? green() : orange(); }

QStringList MissingDataPanel::shownItems() const
{
    QStringList out;
    if (isComplete() || !expanded_) return out;
    for (const QString& item : missing_) out << QStringLiteral("• ") + item;
    return out;
}

void MissingDataPanel::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || isComplete()) return;
    expanded_ = !expanded_;
    refresh();
}

void MissingDataPanel::refresh()
{
    const QColor c = colour();
    icon_->setIcon(isComplete() ? QStringLiteral("check_circle") : QStringLiteral("error_outline"));
    icon_->setColour(c);
    headline_->setText(headline());
    headline_->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(c.name()));
    fold_->setVisible(!isComplete());
    fold_->setIcon(expanded_ ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
    fold_->setColour(c);
    setCursor(isComplete() ? Qt::ArrowCursor : Qt::PointingHandCursor);

    // takeAt gives up the layout item but not the widget in it, so both are deleted; otherwise the
    // old lines would stay on list_ beside the new ones.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList lines = shownItems();
    for (const QString& line : lines) {
        auto* label = new QLabel(line, list_);
        label->setWordWrap(true);
        listLayout_->addWidget(label);
    }
    // Hidden when empty, so that its top margin of 6 leaves no gap below the row.
    list_->setVisible(!lines.isEmpty());
}
