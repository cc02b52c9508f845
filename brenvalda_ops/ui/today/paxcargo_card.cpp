/*
 * Builds the mass-and-balance section for one leg of a duty and rebuilds it as legs are picked.
 * The leg comes from a remembered pick or from currentLeg, its loadsheet form is read from the
 * store, and the computed result feeds the summary and the warning. Picking a chip records the leg
 * and asks the enclosing RepoBuilder to build again, so the pick has to live outside the widgets.
 */
#include "ui/today/paxcargo_card.h"

#include "forms/form_catalog.h"
#include "forms/form_samples.h"
#include "ui/shared/forms/form_writers.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/sample_data_button.h"
#include "forms/loadsheet_form.h"
#include "mb/mb_compute.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "ui/forms/loadsheet_cabin.h"
#include "ui/today/today_context.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/collapsible_section.h"

#include <QHash>
#include <QPushButton>

#include <cmath>

namespace {

// The picked leg of each duty while the program runs: the tab rebuilds its cards on every
// store change.
struct PaxCargoPicked {
    // Duty id to leg id.
    QHash<QString, QString> byDuty;
};

// Kept with the store through StoreState and returned by reference, so that the chips can write to
// it.
QHash<QString, QString>& paxCargoPicked(const Repo& repo) { return StoreState::of<PaxCargoPicked>(repo).byDuty; }

} // namespace

namespace PassengersCargo {

// With the first leg blocked on and two more still open, this gives the second; with all three
// blocked on, the third. A block-on of nothing but spaces counts as empty.
std::optional<Leg> currentLeg(const QList<Leg>& legs)
{
    for (const Leg& leg : legs)
        if (leg.blockOn().trimmed().isEmpty()) return leg;
    if (legs.isEmpty()) return std::nullopt;
    return legs.last();
}

QString legLabel(const Leg& leg)
{
    if (!leg.lid().isEmpty()) return "LID " + leg.lid();
    const QString from = leg.from().isEmpty() ? QStringLiteral("?") : leg.from();
    const QString to = leg.to().isEmpty() ? QStringLiteral("?") : leg.to();
    return from + u'-' + to;
}

} // namespace PassengersCargo

namespace {

QWidget* paxCargoBuild(const TodayContext& ctx, const Duty& duty)
{
    Repo& repo = *ctx.repo;
    const QList<Leg> legs = Lookups::legsOfDuty(repo, duty.id());
    std::optional<Leg> shown;
    const QString picked = paxCargoPicked(repo).value(duty.id());
    // A picked leg that is no longer among the duty's legs matches nothing, and the card falls
    // back to currentLeg.
    for (const Leg& leg : legs)
        if (leg.id() == picked) shown = leg;
    if (!shown) shown = PassengersCargo::currentLeg(legs);

    std::optional<FormContext> loadsheet;
    std::optional<MbResult> result;
    if (shown) {
        // The result stays empty when there is no loadsheet form or no definition for it. Both
        // cases give the "no mass & balance data" summary, but with a form the cabin is still
        // added below.
        loadsheet = formContext(repo, Ids::scopedForm(QStringLiteral("loadsheet"), shown->id()), ctx.now());
        if (loadsheet)
            if (const auto definition = LoadsheetForm::definition(*loadsheet))
                result = computeMassBalance(*definition, LoadsheetForm::input(*loadsheet, *definition));
    }
    QString summary;
    if (!shown) summary = QStringLiteral("Add a flight with its legs to place passengers and cargo.");
    else if (!result) summary = PassengersCargo::legLabel(*shown) + " · no mass & balance data for this helicopter";
    else
        summary = PassengersCargo::legLabel(*shown) + " · " + QString::number(result->paxCount) + " pax · T.O.M. " +
                  QString::number(std::lround(result->tom)) + " kg · C.G. " + QString::number(std::lround(result->cg)) + " mm";
    // The warning is filled only when there is a result and it is not ok. Without a leg the
    // section is fixed closed and returned with its summary alone.
    auto* section = new CollapsibleSection(QStringLiteral("mission.paxcargo"), QStringLiteral("Mass and balance"),
                                           {.icon = QStringLiteral("airline_seat_recline_normal"),
                                            .summary = summary,
                                            .warning = result && !result->ok() ? result->warnings.join(QStringLiteral(" · ")) : QString(),
                                            .initiallyOpen = true,
                                            .fixedClosed = !shown});
    section->setObjectName(QStringLiteral("paxcargo-card"));
    if (!shown) return section;
    // A single leg leaves nothing to choose, so chips appear from two legs on.
    if (legs.size() >= 2) {
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(chips, 6, 6);
        const QString dutyId = duty.id();
        for (const Leg& leg : legs) {
            auto* chip = new QPushButton(PassengersCargo::legLabel(leg));
            chip->setObjectName("paxcargo-leg-" + leg.id());
            chip->setCheckable(true);
            chip->setChecked(leg.id() == shown->id());
            const QString legId = leg.id();
            QObject::connect(chip, &QPushButton::clicked, section, [&repo, dutyId, legId, chip] {
                // The pick is stored before the rebuild is asked for, since paxCargoBuild reads it
                // to choose the leg. The walk up the parents stops at the nearest RepoBuilder, so
                // this card is rebuilt rather than the page around it.
                paxCargoPicked(repo)[dutyId] = legId;
                for (QWidget* w = chip; w; w = w->parentWidget())
                    if (auto* builder = qobject_cast<RepoBuilder*>(w)) return builder->scheduleRebuild();
            });
            flow->addWidget(chip);
        }
        section->addWidget(chips);
    }
    if (loadsheet) {
        section->addWidget(new LoadsheetCabin(repo, *loadsheet));
        const QString formId = loadsheet->formId();
        const QDateTime now = ctx.now();
        auto* sample = new SampleDataButton(repo, [&repo, formId, now] {
            // The form is read again at the press, because its fields may have changed since the
            // card was drawn. Only fields of sections visible at that moment are filled; the time
            // passed along is still that of the drawing.
            const auto form = formContext(repo, formId, now);
            if (!form) return;
            QList<FieldDef> fields;
            for (const SectionDef& s : form->sections())
                if (s.isVisible(*form)) fields << s.fields;
            writeFields(repo, *form, FormSamples::formFields(*form, fields));
        });
        // The button may be null, so it is named and given its icon only when present.
        if (QPushButton* b = sample->button()) {
            b->setObjectName(QStringLiteral("generate-test-data"));
            b->setIcon(materialIcon(QStringLiteral("auto_fix_high")));
        }
        section->addWidget(sample);
    }
    return section;
}

} // namespace

QWidget* passengersCargoCard(const TodayContext& ctx, const Duty& given)
{
    const QString dutyId = given.id();
    // Rebuilt on its own when another leg is picked.
    return new RepoBuilder(*ctx.repo, [ctx, dutyId, given]() -> QWidget* {
        // Each build looks the duty up afresh, so the card follows changes in the store; the duty
        // passed in serves when the lookup finds none.
        return paxCargoBuild(ctx, Lookups::duty(*ctx.repo, dutyId).value_or(given));
    });
}
