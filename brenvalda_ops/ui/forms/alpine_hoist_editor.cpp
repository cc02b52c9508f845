/*
 * Shows the duty's hoist cycles as a fixed list of rows, with no input and no write to the Repo.
 * The constructor takes the cycles from the duty in the context once and builds a numbered row for
 * each, with the person, the direction and the local time. Nothing here listens for changes, so
 * new cycles need a new editor.
 */
#include "ui/forms/alpine_hoist_editor.h"

#include "flight/hoist.h"
#include "services/repo.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AlpineHoistEditor::AlpineHoistEditor(Repo& repo, const FormContext& ctx, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("alpine-hoists"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // A context without a duty ends up with an empty list, which shows the hint and skips the
    // loop; the loop body can therefore dereference the duty.
    const QList<HoistCycle> cycles = ctx.duty() ? HoistCycles::of(*ctx.duty()) : QList<HoistCycle>{};
    if (cycles.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No hoist cycle yet. Add them in the Mission tab with \"Add hoist cycle\"."), this);
        none->setObjectName(QStringLiteral("alpine-no-cycles"));
        none->setWordWrap(true);
        l->addWidget(none);
    }
    for (int i = 0; i < cycles.size(); ++i) {
        const HoistCycle& c = cycles[i];
        auto* row = new QWidget(this);
        // Named by the cycle's key, whereas the badge shows its position counted from 1.
        row->setObjectName(QStringLiteral("alpine-cycle-") + c.key);
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 2, 0, 2);
        auto* badge = new QLabel(QString::number(i + 1), row);
        badge->setFixedSize(28, 28);
        badge->setAlignment(Qt::AlignCenter);
        // Half of the 28 pixel side as radius makes the badge round.
        badge->setStyleSheet(QStringLiteral("border-radius:14px;background:%1;").arg(cssColour(withOpacity(ScreenColours::now().neutral, 60 / 255.0))));
        rl->addWidget(badge);
        auto* texts = new QVBoxLayout;
        // The Repo is needed here to turn the cycle's who value into a label; an empty label gets
        // a visible placeholder so that the row keeps its title.
        QString who = HoistCycles::whoLabel(repo, *ctx.duty(), c.who);
        if (who.isEmpty()) who = QStringLiteral("Who? (not said yet)");
        auto* title = new QLabel(who, row);
        title->setObjectName(QStringLiteral("alpine-cycle-title"));
        texts->addWidget(title);
        auto* sub = new QLabel((c.down ? QStringLiteral("Descent") : QStringLiteral("Ascent")) + QStringLiteral(" · ") + hhmm(toLocal(c.at)), row);
        sub->setObjectName(QStringLiteral("alpine-cycle-subtitle"));
        sub->setProperty("muted", true);
        texts->addWidget(sub);
        rl->addLayout(texts, 1);
        rl->addWidget(new IconLabel(c.down ? QStringLiteral("arrow_downward") : QStringLiteral("arrow_upward"), 20, {}, row));
        l->addWidget(row);
    }
    auto* foot = new QLabel(QStringLiteral("Filled from the Mission tab; the order is the order of the cycles there."), this);
    foot->setStyleSheet(QStringLiteral("font-size:11px;"));
    foot->setWordWrap(true);
    l->addWidget(foot);
}
