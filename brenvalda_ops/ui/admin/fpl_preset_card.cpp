/*
 * Builds the collapsible card in which a helicopter's flight plan preset is filled in, one control
 * for each preset field. fplPresetCard gathers the missing fields, the type defaults and the right
 * to edit, then passes each field to fplPresetAddField, which picks the control by the field's
 * key. The controls start from the stored text and write through FplPresetContext::save, one field
 * per patch. Defaults are only displayed: a field left empty stays empty in the record.
 */
#include "ui/admin/fpl_preset_card.h"

#include "model/fleet_rules.h"
#include "model/lookups.h"
#include "model/person.h"
#include "planning/fpl.h"
#include "planning/fpl_codes.h"
#include "planning/fpl_preset.h"
#include "services/repo.h"
#include "ui/shared/flight_plan/fpl_code_dropdown.h"
#include "ui/shared/flight_plan/fpl_item18_tools.h"
#include "ui/shared/flight_plan/fpl_multi_dropdown.h"
#include "ui/shared/flight_plan/fpl_prefixed_field.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/flow_layout.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

using FplPresetSave = std::function<void(const QString&)>;

// What every control of the card reads and writes through.
struct FplPresetContext {
    // Becomes null when the repo is destroyed; a control that saves after that does nothing.
    QPointer<Repo> store;
    QString id;
    // Only a reference, valid while the card is being built. What runs later, such as the save
    // functions, must copy the store and the id and not keep the context.
    const Helicopter& helicopter;
    bool editable;

    // The one save of every control: the trimmed text, or null to fall back to the defaults.
    FplPresetSave save(const QString& field) const
    {
        // Captures copies because the context is a local of fplPresetCard and is gone when the
        // user types. Text of blanks only is saved as null, so clearing a field removes the
        // override instead of storing an empty one.
        return [store = store, id = id, field](const QString& text) {
            if (!store) return;
            const QString trimmed = text.trimmed();
            store->patch(Helicopter::recordType, id, {{FplPreset::key(field), trimmed.isEmpty() ? Json(nullptr) : toJson(trimmed)}});
        };
    }
    // A field that was never set, or was cleared, reads as empty text, which the controls take as
    // "nothing chosen".
    QString stored(const QString& field) const { return helicopter.record().str(FplPreset::key(field)).value_or(QString()); }
};

// Names the control after its field and returns the same widget, so it can wrap a constructor
// inside an addWidget call.
QWidget* fplPresetKeyed(QWidget* w, const QString& key)
{
    w->setObjectName("fpl-preset-" + key);
    return w;
}

// Item 10 is one text "<10a>/<10b>": each half is written with the other as stored.
void fplPresetAddEquipment(FlowLayout* flow, const FplPresetContext& ctx)
{
    const auto [navigation, surveillance] = FplCodes::splitEquipment(ctx.stored(QStringLiteral("equipment")));
    // Makes the save function for one half, true for 10a and false for 10b. On each save it reads
    // the record again and does not use the halves split above: the other list may have been
    // changed since the card was built, and its choice would be overwritten.
    const auto write = [store = ctx.store, id = ctx.id, save = ctx.save(QStringLiteral("equipment"))](bool first) {
        return [store, id, save, first](const QString& half) {
            if (!store) return;
            const SyncRecord* r = store->get(id);
            const QString now = r ? r->str(FplPreset::key(QStringLiteral("equipment"))).value_or(QString()) : QString();
            auto [a, b] = FplCodes::splitEquipment(now);
            (first ? a : b) = half;
            // With "SG/C" stored, choosing E in 10b writes "SG/E". If one half is empty the slash
            // stays, as in "SG/", so the other keeps its place. With both empty, the empty text is
            // passed on and save turns it into null.
            save(a.isEmpty() && b.isEmpty() ? QString() : a + u'/' + b);
        };
    };
    flow->addWidget(fplPresetKeyed(new FplMultiDropdown(QStringLiteral("10a Radio, navigation, approach aids"), FplCodes::equipmentCodes(),
                                                        navigation, write(true), 280,
                                                        {.join = [](const QStringList& codes) {
                                                             return FplCodes::join(codes, FplCodes::equipmentCodes(), QStringLiteral("S"));
                                                         },
                                                         .emptyText = QStringLiteral("Not set"),
                                                         .enabled = ctx.editable}),
                                   QStringLiteral("equipment")));
    flow->addWidget(fplPresetKeyed(new FplMultiDropdown(QStringLiteral("10b Surveillance"), FplCodes::surveillanceCodes(), surveillance,
                                                        write(false), 240, {.emptyText = QStringLiteral("Not set"), .enabled = ctx.editable}),
                                   QStringLiteral("surveillance")));
}

// The type default appears as the hint and its source as the helper text, never as the field's
// value. The user sees what applies, yet nothing is stored until something is typed.
AutoField* fplPresetText(const FplPresetContext& ctx, const FplPresetField& f, const std::optional<FplTypeDefault>& def)
{
    auto* text = new AutoField(ctx.stored(f.key), ctx.save(f.key),
                               {.label = f.label, .hint = def ? def->value : f.hint, .helperText = def ? def->source : QString(),
                                .enabled = ctx.editable});
    text->setFixedWidth(static_cast<int>(f.width));
    return text;
}

// The control of one field: a list where ICAO fixes the values, else a text.
void fplPresetAddField(FlowLayout* flow, const FplPresetContext& ctx, const FplPresetField& f, const std::optional<FplTypeDefault>& def)
{
    const QString helper = def ? def->source : QString();
    // The keys compared in this chain must match those of FplPreset::fields(). A key with no
    // branch of its own gets a plain text field, so a new field works without a change here.
    if (f.key == u"rules" || f.key == u"type" || f.key == u"wake") {
        const QList<FplCode>& table = f.key == u"rules" ? FplCodes::flightRuleCodes()
                                      : f.key == u"type" ? FplCodes::flightTypeCodes()
                                                         : FplCodes::wakeCodes();
        const double width = f.key == u"rules" ? 230 : f.key == u"type" ? 260 : 250;
        // The entry for "no choice" names the type default if there is one, so leaving the list
        // unset still tells the user which value applies.
        FplCodeDropdownOptions options{.noneLabel = def ? "Type default: " + def->value : QStringLiteral("Not set"),
                                       .helper = def ? std::optional(def->source) : std::nullopt,
                                       .enabled = ctx.editable};
        flow->addWidget(fplPresetKeyed(new FplCodeDropdown(f.label, table, ctx.stored(f.key), ctx.save(f.key), width, options), f.key));
    } else if (f.key == u"speed" || f.key == u"level") {
        const QList<FplCode>& table = f.key == u"speed" ? FplCodes::speedUnitCodes() : FplCodes::levelUnitCodes();
        FplPrefixedFieldOptions options{.hint = def ? def->value : f.hint,
                                        .helper = helper,
                                        .enabled = ctx.editable,
                                        .prefixNoneLabel = QStringLiteral("Default")};
        flow->addWidget(fplPresetKeyed(new FplPrefixedField(f.label, table, ctx.stored(f.key), ctx.save(f.key), 250, options), f.key));
    } else if (f.key == u"radio" || f.key == u"survival" || f.key == u"jackets") {
        const QList<FplCode>& table = f.key == u"radio" ? FplCodes::emergencyRadioCodes()
                                      : f.key == u"survival" ? FplCodes::survivalCodes()
                                                             : FplCodes::jacketCodes();
        flow->addWidget(fplPresetKeyed(new FplMultiDropdown(f.label, table, ctx.stored(f.key), ctx.save(f.key), 230,
                                                            {.emptyText = QStringLiteral("Not set"), .enabled = ctx.editable}),
                                       f.key));
    } else if (f.key == u"equipment") {
        // This one field becomes two controls, because its text has two halves with separate code
        // tables.
        fplPresetAddEquipment(flow, ctx);
    } else if (f.key == u"item18") {
        auto* box = new QWidget;
        auto* bl = new QVBoxLayout(box);
        bl->setContentsMargins(0, 0, 0, 0);
        // The tools and the text field below start from the same stored text and save to the same
        // field, so each save replaces the whole text of item 18.
        bl->addWidget(new FplItem18Tools(ctx.stored(f.key), ctx.save(f.key), ctx.editable));
        bl->addWidget(fplPresetKeyed(fplPresetText(ctx, f, def), f.key));
        flow->addWidget(box);
    } else {
        flow->addWidget(fplPresetKeyed(fplPresetText(ctx, f, def), f.key));
    }
}

} // namespace

QWidget* fplPresetCard(Repo& repo, const Helicopter& helicopter)
{
    const FplHelicopter fplHeli = fplHelicopterOf(helicopter);
    const QList<FplPresetField> missing = FplPreset::missingFor(fplHeli);
    QHash<QString, FplTypeDefault> defaults;
    // Keyed by field so the loop at the end can look defaults up. They depend on the helicopter's
    // designator, so another type brings other defaults.
    for (const auto& [key, value] : FplPreset::typeDefaults(FplPreset::designatorOf(fplHeli))) defaults.insert(key, value);
    // The right to edit is read once for the whole card and handed to every control; it changes
    // only when the card is built again.
    const FplPresetContext ctx{.store = &repo, .id = helicopter.id(), .helicopter = helicopter,
                               .editable = FleetRules::canEditFplPreset(repo.signedInPerson())};
    // The summary gives the state in the heading: "Complete" if nothing is missing, else a count
    // such as "3 to fill in".
    auto* card = new CollapsibleSection("fpl-preset-" + ctx.id, QStringLiteral("Flight plan preset"),
                                        {.icon = QStringLiteral("description"),
                                         .summary = missing.isEmpty() ? QStringLiteral("Complete")
                                                                      : QString::number(missing.size()) + " to fill in"});
    card->setObjectName(QStringLiteral("fpl-preset"));
    auto* intro = new QLabel(QStringLiteral(
        "What belongs to this helicopter in the ICAO flight plan. It is written into every flight plan made for it and can be "
        "changed there. Where ICAO fixes the values (ICAO Doc 4444, Appendix 2) you pick them from a list; the type default is "
        "shown with its source underneath."));
    intro->setWordWrap(true);
    intro->setProperty("role", QStringLiteral("small"));
    card->addWidget(intro);
    // The line naming the missing fields is left out when there are none.
    if (!missing.isEmpty()) {
        QStringList labels;
        for (const FplPresetField& f : missing) labels << f.label;
        auto* line = new QLabel("Still to fill in (no source gives them): " + labels.join(QStringLiteral(", ")) + u'.');
        line->setObjectName(QStringLiteral("fpl-preset-missing"));
        line->setWordWrap(true);
        card->addWidget(line);
    }
    auto* fields = new QWidget;
    auto* flow = new FlowLayout(fields, 12, 8);
    // The fields appear in the order FplPreset lists them. One without a type default gets none,
    // and its control falls back to its own hint or to "Not set".
    for (const FplPresetField& f : FplPreset::fields())
        fplPresetAddField(flow, ctx, f, defaults.contains(f.key) ? std::optional(defaults.value(f.key)) : std::nullopt);
    card->addWidget(fields);
    return card;
}
