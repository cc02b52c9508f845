/*
 * Makes labels, recorder names and the card of uplift tiles. The widgets are returned without a
 * parent, so the caller has to put them into a layout or own them.
 */
#include "ui/fuel/fuel_parts.h"

#include "flight/fuel_uplift.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/fuel/fuel_uplift_tile.h"
#include "ui/maintenance/mx_common.h"
#include "ui/widgets/scope_banner.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

QLabel* fuelWidgetsText(const QString& text, const QString& style, const QString& name)
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    if (!style.isEmpty()) l->setStyleSheet(style);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

QString fuelWidgetsRecorder(const Repo& repo, const FuelUplift& uplift)
{
    // An empty id is not looked up. An uplift without a recorder and one whose recorder is not
    // found both read "unknown".
    const auto who = uplift.recordedBy().isEmpty() ? std::nullopt : Lookups::person(repo, uplift.recordedBy());
    return who ? who->fullName() : QStringLiteral("unknown");
}

QWidget* fuelScreenList(Repo& repo, const QList<FuelUplift>& uplifts)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("fuel-history-card"));
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    // One tile per uplift, in the order given; an empty list leaves an empty card.
    for (const FuelUplift& u : uplifts) column->addWidget(new FuelUpliftTile(repo, u));
    return card;
}
