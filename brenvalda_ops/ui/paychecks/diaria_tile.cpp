/*
 * Shows whether one date counts for the per-diem and stores a change under that date's key in the
 * month's paycheck. The state comes from the computed month, read once in the constructor.
 */
#include "ui/paychecks/diaria_tile.h"

#include "personnel/paycheck.h"
#include "personnel/statino.h"
#include "services/repo.h"
#include "ui/paychecks/paycheck_actions.h"
#include "ui/widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

DiariaTile::DiariaTile(Repo& repo, const QString& userId, const QString& date, bool editable, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("diaria"));
    const QString month = Paycheck::monthOf(date);
    const StatinoMonth s = StatinoLookups::statino(repo, userId, month);
    // Stays off when the month has no entry for the date.
    bool on = false;
    for (const StatinoDay& d : s.days)
        if (d.date == date) on = d.perDiem;
    // Asks whether a manual value exists, not what it is: switched off by hand also counts as
    // changed.
    const bool byHand = StatinoPaycheck::diariaOverride(s.paycheck ? &*s.paycheck : nullptr, date).has_value();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(QStringLiteral("Diaria (per-diem)")));
    auto* sub = new QLabel(byHand ? QStringLiteral("Changed by hand") : QStringLiteral("Automatic: a day with a service or a trip"));
    sub->setObjectName(QStringLiteral("diaria-subtitle"));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    auto* toggle = new ToggleSwitch;
    toggle->setObjectName(QStringLiteral("diaria-switch"));
    toggle->setCheckable(true);
    toggle->setChecked(on);
    toggle->setEnabled(editable);
    row->addWidget(toggle);
    // Connected after setChecked(), so showing the initial state does not write it back as a
    // manual change.
    connect(toggle, &QAbstractButton::toggled, this, [&repo, userId, date, month](bool value) {
        PaycheckActions::patch(repo, userId, month, {{Statino::diariaKey(date), Json(value)}});
    });
}
