/*
 * Shows the map's credits as one line of text beside an info button that opens the same credits as
 * a dialog. setSources() is the single place where the stored lines and the label change, so the
 * two stay in step.
 */
#include "ui/map/map_attribution.h"
#include "ui/theme/map_look.h"

#include "ui/widgets/material_icon.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

MapAttribution::MapAttribution(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("map-attribution"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    info_ = new QToolButton(this);
    info_->setObjectName(QStringLiteral("map-credits"));
    info_->setToolTip(QStringLiteral("Map data credits"));
    info_->setIcon(materialIcon(QStringLiteral("info_outline"), MapLook::current().muted));
    info_->setAutoRaise(true);
    info_->setIconSize(QSize(14, 14));
    text_ = new QLabel(this);
    // On a plate of its own: the credits must read over pale and dark map tiles alike.
    text_->setStyleSheet(mapSheet(QStringLiteral("color: @credits; font-size: 10px; background: @glass/c7;"
                                                 " border-radius: 4px; padding: 1px 4px;")));
    row->addWidget(info_);
    row->addWidget(text_, 1);
    connect(info_, &QToolButton::clicked, this, &MapAttribution::openCredits);
    // Must come last, as it writes to text_. It gives the label its regions line before the owner
    // has named any source.
    setSources(false, {});
}

QStringList MapAttribution::lines(bool baseMap, const QString& positionsAttribution)
{
    QStringList out;
    if (baseMap) out << QStringLiteral("© OpenStreetMap contributors");
    out << QStringLiteral("Regions: ISTAT (CC BY)");
    if (!positionsAttribution.isEmpty()) out << positionsAttribution;
    return out;
}

void MapAttribution::setSources(bool baseMap, const QString& positionsAttribution)
{
    // Both values are kept for openCredits(), which may run much later. With a base map and a
    // positions text, the label joins three credits with dots; the dialog lists them one per row.
    baseMap_ = baseMap;
    lines_ = lines(baseMap, positionsAttribution);
    text_->setText(lines_.join(QStringLiteral(" · ")));
}

void MapAttribution::openCredits()
{
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("map-data-dialog"));
    dialog->setWindowTitle(QStringLiteral("Map data"));
    // open() below returns at once, so the dialog has to free itself. Without this attribute each
    // opening would leave another hidden dialog behind until the window is destroyed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    auto* title = new QLabel(QStringLiteral("Map data"), dialog);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(title);
    for (const QString& line : lines_) column->addWidget(new QLabel(line, dialog));
    auto* buttons = new QDialogButtonBox(dialog);
    if (baseMap_) {
        auto* copyright = buttons->addButton(QStringLiteral("OpenStreetMap copyright"), QDialogButtonBox::ActionRole);
        copyright->setObjectName(QStringLiteral("map-data-copyright"));
        // The click is only passed on as a signal; the owner decides what to open, and the dialog
        // stays up.
        connect(copyright, &QPushButton::clicked, this, &MapAttribution::copyrightRequested);
    }
    auto* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("map-data-close"));
    // Connected by hand, because the button box's own rejected signal is not wired to the dialog.
    connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    column->addWidget(buttons);
    dialog->open();
}

