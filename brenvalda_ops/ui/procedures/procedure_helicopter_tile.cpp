/*
 * A row that shows which helicopter type the procedures are for and opens a sheet to change it. A
 * pick in the sheet goes to ProcedureHelicopter, whose changed() signal makes the tile rebuild its
 * row, so a choice made elsewhere shows here too. The tile keeps no copy of the choice; it reads
 * it afresh for the row and for the sheet.
 */
#include "ui/procedures/procedure_helicopter_tile.h"

#include "services/repo.h"
#include "ui/procedures/procedure_helicopter.h"
#include "ui/widgets/auto_mark.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {
QWidget* procedureHeliAutoMark(QWidget* parent)
{
    auto* mark = new AutoMark(QStringLiteral("AUTO"), true, QStringLiteral("the helicopter of the flight"), parent);
    mark->setObjectName(QStringLiteral("procedure-heli-auto-mark"));
    return mark;
}
} // namespace

ProcedureHelicopterTile::ProcedureHelicopterTile(Repo& repo, CurrentDuty currentDuty, std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), repo_(repo), currentDuty_(std::move(currentDuty)), onChanged_(std::move(onChanged))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&ProcedureHelicopter::of(repo_), &ProcedureHelicopter::changed, this, &ProcedureHelicopterTile::rebuild);
    rebuild();
}

// A type in effect is shown as it is, be it fixed or found from the duty. Without one, the choice
// decides the text: "*" reads as all helicopters, anything else as no procedures.
QString ProcedureHelicopterTile::subtitle(const std::optional<QString>& chosen, const std::optional<QString>& effective)
{
    if (effective) return *effective;
    return chosen && *chosen == ProcedureHelicopter::all ? QStringLiteral("All helicopters") : QStringLiteral("No duty: no procedures");
}

void ProcedureHelicopterTile::rebuild()
{
    // deleteLater() acts only when control is back in the event loop, so the old row is hidden
    // first; otherwise it would stand beside the new one until then.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    const auto& chosen = ProcedureHelicopter::of(repo_).chosen();
    // currentDuty_ may be empty, and calling an empty std::function throws; no function counts as
    // no duty.
    const auto duty = currentDuty_ ? currentDuty_() : std::nullopt;
    const auto eff = ProcedureHelicopter::effective(repo_, duty);
    auto* sub = new QWidget;
    auto* h = new QHBoxLayout(sub);
    h->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(subtitle(chosen, eff), sub);
    text->setObjectName(QStringLiteral("procedure-heli-subtitle"));
    h->addWidget(text);
    // The mark follows the choice, not the result, so it also shows when automatic finds no type.
    if (!chosen) h->addWidget(procedureHeliAutoMark(sub));
    h->addStretch(1);
    auto* row = new ListEntry(QStringLiteral("Procedures for helicopter type"),
                              ListEntryOptions{.icon = QStringLiteral("flight"), .subtitleView = sub,
                                               .trailing = new IconLabel(QStringLiteral("chevron_right"), 20)});
    row->setObjectName(QStringLiteral("map-procedure-helicopter"));
    connect(row, &ListEntry::tapped, this, &ProcedureHelicopterTile::openSheet);
    content_ = row;
    layout()->addWidget(row);
}

void ProcedureHelicopterTile::openSheet()
{
    const auto& chosen = ProcedureHelicopter::of(repo_).chosen();
    const bool hasDuty = currentDuty_ && currentDuty_().has_value();
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    auto* head = new QLabel(QStringLiteral("Procedures for helicopter type"), content);
    QFont f = head->font();
    f.setBold(true);
    head->setFont(f);
    v->addWidget(head);
    // Guarded pointers, because the sheet or the tile may be gone by the time the lambda below
    // uses them.
    QPointer<BottomSheet> sheet = new BottomSheet(this, content, BottomSheet::Options{.maxHeightFraction = 0.75});
    QPointer<ProcedureHelicopterTile> self(this);
    // choose() comes first and runs the listeners of changed(), this tile's rebuild() among them.
    // What follows therefore checks the sheet and the tile again, and the repo is captured on its
    // own so that storing the choice doesn't go through the tile. onChanged_ is called last, when
    // the new choice is already stored.
    const auto pick = [sheet, self, &repo = repo_](const std::optional<QString>& key) {
        ProcedureHelicopter::choose(repo, key);
        if (sheet) sheet->close(QVariant());
        if (self && self->onChanged_) self->onChanged_();
    };
    const auto check = [](bool on) -> QWidget* { return on ? new IconLabel(QStringLiteral("check"), 20) : nullptr; };
    auto* automatic = new ListEntry(QStringLiteral("Automatic"),
                                    ListEntryOptions{.subtitle = hasDuty ? QStringLiteral("The type of the helicopter of your duty")
                                                                         : QStringLiteral("The type of the helicopter of your duty (none now)"),
                                                     .trailing = chosen ? nullptr : procedureHeliAutoMark(nullptr)});
    automatic->setObjectName(QStringLiteral("procedure-heli-auto"));
    // The content is the context of these connections, so they end with it.
    connect(automatic, &ListEntry::tapped, content, [pick] { pick(std::nullopt); });
    v->addWidget(automatic);
    auto* everyType = new ListEntry(QStringLiteral("All helicopters"),
                                    ListEntryOptions{.trailing = check(chosen && *chosen == ProcedureHelicopter::all)});
    everyType->setObjectName(QStringLiteral("procedure-heli-all"));
    connect(everyType, &ListEntry::tapped, content, [pick] { pick(ProcedureHelicopter::all); });
    v->addWidget(everyType);
    // The list is read when the sheet opens. A fixed type that is no longer among the listed ones
    // has no row and so no tick, yet it stays the choice until another is picked.
    for (const auto& type : ProcedureHelicopter::types(repo_)) {
        auto* row = new ListEntry(type.key, ListEntryOptions{.subtitle = type.registrations.join(QStringLiteral(", ")),
                                                             .trailing = check(chosen && *chosen == type.key)});
        row->setObjectName(QStringLiteral("procedure-heli-") + type.key);
        connect(row, &ListEntry::tapped, content, [pick, key = type.key] { pick(key); });
        v->addWidget(row);
    }
    sheet->open();
}
