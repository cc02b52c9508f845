/*
 * Builds the part of a flight's page where its helicopter is chosen and its legs are listed. The
 * constructor reads the records from the repo once and does not listen for changes, so the host
 * has to build the widget anew to show later ones. User choices go straight to the repo, as a
 * patch of the flight's form record or through DutyActions.
 */
#include "ui/forms/ofp_legs_editor.h"

#include "duty/duty_helicopter.h"
#include "model/form_record.h"
#include "model/lookups.h"
#include "operations/duty_actions.h"
#include "services/repo.h"
#include "ui/forms/ofp_leg_card.h"
#include "ui/shared/fleet/duty_heli_mark.h"
#include "ui/shared/fleet/helicopter_picture.h"
#include "ui/widgets/material_icon.h"
#include "util/json.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Only works out the changes; the caller writes them. Both keys are set in every case, so a config
// belonging to the previous helicopter cannot stay behind after a switch.
FieldChanges flightHelicopterChoice(const RecordLookup& lookup, const FormContext& context, const QString& helicopterId)
{
    FieldChanges out{{"helicopterId", toJson(helicopterId)}};
    // With a duty on H1, choosing H1 leaves the config empty, while choosing H2 with config "c2"
    // stores "c2". An unknown helicopter or an empty config id also ends up empty.
    const bool dutyOwn = context.duty() && context.duty()->helicopterId() == helicopterId;
    std::optional<QString> config;
    if (!dutyOwn)
        if (const auto heli = Lookups::helicopter(lookup, helicopterId))
            if (const auto c = heli->config(); c && !c->id.isEmpty()) config = c->id;
    out.set(QStringLiteral("heliConfig"), config ? toJson(*config) : Json());
    return out;
}

OfpLegsEditor::OfpLegsEditor(Repo& repo, const FormContext& ctx, QVariantMap* state, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ofp-legs-editor"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);

    // The helicopter of the flight, among those of the activity's base.
    const auto current = ctx.helicopter();
    const auto activity = ctx.activity();
    QList<Helicopter> helis;
    if (activity) helis = Lookups::helicopters(repo, {.baseId = activity->record().str("baseId").value_or(QString())});
    else helis = Lookups::helicopters(repo);
    // The flight's helicopter may belong to another base. It is appended so that findData below
    // finds it; otherwise the chooser would look blank although a helicopter is set.
    if (current && std::none_of(helis.begin(), helis.end(), [&](const Helicopter& h) { return h.id() == current->id(); })) helis.append(*current);
    // Only decides which entry gets the star; it does not preselect anything.
    const auto mine = DutyHelicopter::idFor(repo.userId(), repo, QDateTime::fromMSecsSinceEpoch(repo.wallMillis()));

    auto* row = new QHBoxLayout;
    if (current) {
        auto* picture = new HelicopterPicture(repo, *current, {.width = 72, .height = 50}, this);
        picture->setObjectName(QStringLiteral("ofp-heli-picture"));
        row->addWidget(picture);
    }
    auto* column = new QVBoxLayout;
    const auto base = ctx.base();
    const QString callsign = base ? base->callsign().trimmed() : QString();
    auto* label = new QLabel(callsign.isEmpty() ? QStringLiteral("Helicopter") : QStringLiteral("Helicopter · ") + callsign, this);
    label->setObjectName(QStringLiteral("ofp-heli-label"));
    column->addWidget(label);
    auto* chooserRow = new QHBoxLayout;
    chooserRow->addWidget(new IconLabel(QStringLiteral("flight"), 18, {}, this));
    auto* chooser = new QComboBox(this);
    chooser->setObjectName(QStringLiteral("ofp-heli-chooser"));
    for (const Helicopter& h : helis) {
        const QString text = h.registration() + QStringLiteral(" - ") + h.model();
        if (mine == h.id()) chooser->addItem(materialIcon(QStringLiteral("star"), DutyHeliMark::color()), text, h.id());
        else chooser->addItem(text, h.id());
    }
    // A combo box selects its first item by itself, so -1 is needed to show that no helicopter is
    // chosen yet.
    chooser->setCurrentIndex(current ? chooser->findData(current->id()) : -1);
    const FormContext context = ctx;
    // activated fires only on a user's pick, so the setCurrentIndex above writes nothing. The
    // context is copied because the lambda outlives the constructor's reference; the repo must
    // outlive the widget.
    connect(chooser, &QComboBox::activated, chooser, [&repo, context, chooser](int i) {
        const QString id = chooser->itemData(i).toString();
        repo.patch(FormRecord::recordType, context.formId(), flightHelicopterChoice(repo, context, id));
    });
    chooserRow->addWidget(chooser, 1);
    column->addLayout(chooserRow);
    row->addLayout(column, 1);
    l->addLayout(row);
    l->addSpacing(10);

    // Numbers are positions; the cards build anew with the page.
    const QList<Leg> legs = Lookups::legsOf(repo, ctx.formId());
    // All cards share the one state map, which must live as long as they do.
    for (int i = 0; i < legs.size(); ++i) l->addWidget(new OfpLegCard(repo, ctx, legs[i], {.number = i + 1, .expanded = true, .state = state}, this));
    if (ctx.duty()) {
        auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add leg"), this);
        add->setObjectName(QStringLiteral("ofp-add-leg"));
        const QString dutyId = ctx.duty()->id();
        const QString flightId = ctx.formId();
        // Keeps ids and looks the duty up again at the click, so addLeg gets the current record;
        // if the duty is gone, nothing happens.
        connect(add, &QPushButton::clicked, add, [&repo, dutyId, flightId] {
            if (const auto duty = Lookups::duty(repo, dutyId))
                DutyActions(repo, [&repo] { return QDateTime::fromMSecsSinceEpoch(repo.wallMillis()); }).addLeg(*duty, flightId);
        });
        auto* addRow = new QHBoxLayout;
        addRow->addWidget(add);
        addRow->addStretch();
        l->addLayout(addRow);
    }
    l->addSpacing(12);
}
