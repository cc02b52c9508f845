/*
 * Shows the valid combinations of a helicopter type as tiles, and below them chips to put a
 * combination together and a line telling whether it is valid. Tiles and chips write the selection
 * into the shared state and then call its refresh. The widgets are filled once, from the type and
 * the selection at that moment, so a new selection shows in the status line only when refresh
 * leads to the section being built again. Marking goes another way: it writes the changed list of
 * keys through the repo.
 */
#include "ui/admin/valid_configs_section.h"

#include "mb/config_optionals.h"
#include "services/repo.h"
#include "ui/shared/fleet/config_symbols.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/section_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One chip an optional offered; the ticked ones make the combination looked at.
QWidget* heliTypeCombosChips(QObject* context, const QList<HeliConfig>& configs, const std::shared_ptr<ValidCombosState>& state)
{
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 6, 6);
    // One chip for each optional group the configurations offer. The state is shared with the
    // handlers, so the selection outlives these widgets.
    for (const QString& group : ConfigOptionals::offered(configs)) {
        auto* chip = new QPushButton(materialIcon(configSymbolIcon(group)), group);
        chip->setObjectName(QStringLiteral("combo-chip-") + group);
        chip->setCheckable(true);
        chip->setChecked(state->selection.contains(group));
        // Connected after setChecked, so ticking the chips while building does not call refresh.
        // The selection is changed before refresh runs, so that a rebuild sees the new one.
        QObject::connect(chip, &QPushButton::toggled, context, [state, group](bool on) {
            if (on && !state->selection.contains(group)) state->selection.append(group);
            if (!on) state->selection.removeAll(group);
            if (state->refresh) state->refresh();
        });
        flow->addWidget(chip);
    }
    return chips;
}

// Whether the combination looked at is valid, and for the creator the way to mark it.
QWidget* heliTypeCombosStatus(QObject* context, Repo& repo, const HeliType& type, const QStringList& valid, bool canEdit,
                              const QStringList& selection)
{
    const QString key = ConfigOptionals::key(selection);
    // Valid means that the key is in the list, nothing more. Whether a mass & balance
    // configuration matches only adds a remark, and a combination without one can still be marked.
    const bool isValid = valid.contains(key);
    auto* status = new QWidget;
    auto* sl = new QHBoxLayout(status);
    sl->setContentsMargins(0, 0, 0, 0);
    QString text = isValid ? QStringLiteral("This combination is valid.") : QStringLiteral("This combination is not valid.");
    if (!isValid && !ConfigOptionals::configFor(type.configs(), selection)) text += QStringLiteral(" (No mass & balance configuration matches it.)");
    auto* statusText = new QLabel(text);
    statusText->setObjectName(QStringLiteral("combo-status"));
    statusText->setWordWrap(true);
    sl->addWidget(statusText, 1);
    if (canEdit) {
        auto* mark = new QPushButton(isValid ? QStringLiteral("Mark not valid") : QStringLiteral("Mark valid"));
        mark->setObjectName(QStringLiteral("combo-mark"));
        mark->setProperty("filled", !isValid);
        // The handler holds the id and the list by value, since the type is only a reference here,
        // and watches the repo through a QPointer in case it goes first.
        QObject::connect(mark, &QPushButton::clicked, context, [r = QPointer<Repo>(&repo), typeId = type.id(), valid, key, isValid] {
            if (!r) return;
            // The whole list shown is written, not just the difference. With A and B valid,
            // marking C stores A, B and C, and unmarking B stores A and C. The first mark
            // therefore also stores the combinations that were shown before it.
            QStringList next = valid;
            if (isValid) next.removeAll(key);
            else next.append(key);
            ValidConfigsSection::save(*r, typeId, next);
        });
        sl->addWidget(mark);
    }
    return status;
}

} // namespace

// Removing duplicates and sorting give the same set of keys the same stored form, whatever the
// order of marking. The patch names only this one field of the type.
void ValidConfigsSection::save(Repo& repo, const QString& typeId, QStringList keys)
{
    keys.removeDuplicates();
    std::sort(keys.begin(), keys.end());
    repo.patch(HeliType::recordType, typeId, {{QStringLiteral("validCombos"), toJson(keys)}});
}

ValidConfigsSection::ValidConfigsSection(Repo& repo, const HeliType& type, bool canEdit, std::shared_ptr<ValidCombosState> state,
                                         QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("valid-configs"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new SectionCard(QStringLiteral("Valid configurations"), {.icon = QStringLiteral("checklist")});
    card->setObjectName(QStringLiteral("valid-configs-card"));
    layout->addWidget(card);
    auto* help = new QLabel(QStringLiteral("Optionals can be switched on and off in the Configuration window of a mission. Only the "
                                           "combinations marked valid here can be used. Until marked, they are the ones of the "
                                           "configuration chart above."));
    help->setWordWrap(true);
    card->addWidget(help);
    const QList<HeliConfig> configs = type.configs();
    QStringList valid = HeliTypeCombos::validCombos(type);
    // The same order as save writes, so the tiles keep their places however the list was stored,
    // and each key gets one tile.
    valid.removeDuplicates();
    std::sort(valid.begin(), valid.end());
    for (const QString& key : valid) {
        const QStringList groups = ConfigOptionals::fromKey(key);
        // There may be no configuration for a valid combination; the tile then says so in its
        // second line instead of being left out.
        const auto config = ConfigOptionals::configFor(configs, groups);
        auto* tile = new QPushButton(materialIcon(QStringLiteral("check_circle")),
                                     (groups.isEmpty() ? QStringLiteral("No optionals") : groups.join(QStringLiteral(" + "))) + QStringLiteral("\n")
                                         + (config ? config->name : QStringLiteral("No mass & balance configuration for it yet")));
        tile->setObjectName(QStringLiteral("combo-") + key);
        tile->setFlat(true);
        tile->setStyleSheet(QStringLiteral("text-align: left;"));
        // A click loads the tile's combination into the selection, replacing what was ticked, so
        // that it can be looked at or marked below.
        connect(tile, &QPushButton::clicked, this, [state, groups] {
            state->selection = groups;
            if (state->refresh) state->refresh();
        });
        card->addWidget(tile);
    }
    card->addWidget(heliTypeCombosChips(this, configs, state));
    auto* status = heliTypeCombosStatus(this, repo, type, valid, canEdit, state->selection);
    card->addWidget(status);
    // Without the right to edit, tiles and chips still work for looking up combinations; only the
    // mark button is missing.
    if (!canEdit) {
        auto* only = new QLabel(QStringLiteral("<i>Only the creator changes this.</i>"));
        only->setObjectName(QStringLiteral("combo-only-creator"));
        card->addWidget(only);
    }
}
