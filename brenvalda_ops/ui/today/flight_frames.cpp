#include "ui/today/flight_frames.h"

#include "duty/tasking.h"
#include "flight/leg_merge.h"
#include "forms/form_catalog.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/today/tasking_card.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString legLabel(const Leg& leg)
{
    QStringList places;
    for (const QString& p : {leg.from(), leg.to()})
        if (!p.trimmed().isEmpty()) places.append(p);
    QStringList parts;
    if (!leg.lid().isEmpty()) parts.append(leg.lid());
    if (!places.isEmpty()) parts.append(places.join(QStringLiteral(" → ")));
    return parts.join(QStringLiteral(" · "));
}

namespace {

QWidget* flightsBreakBar(const QString& key, const QString& text, QPushButton* remove)
{
    auto* bar = new QFrame;
    bar->setObjectName(key);
    bar->setFrameShape(QFrame::StyledPanel);
    auto* l = new QHBoxLayout(bar);
    l->setContentsMargins(8, 2, 8, 2);
    l->addWidget(TodayParts::text(text, true, true), 1);
    if (remove) l->addWidget(remove);
    return bar;
}

} // namespace

QWidget* flightsCard(const TodayContext& ctx, const Duty& duty, const Activity& activity)
{
    if (!activity.requiresForm(QStringLiteral("ofp")) && !activity.requiresForm(QStringLiteral("loadsheet"))) return nullptr;
    Repo* repo = ctx.repo;
    const QString dutyId = duty.id();
    const DutyActions::Clock clock = ctx.clock;

    const QList<FormRecord> flights = Lookups::flightsOf(*repo, duty.id());
    QList<std::pair<FormRecord, QList<Leg>>> withLegs;
    QList<Leg> allLegs;
    int troubled = 0;
    for (const FormRecord& f : flights) {
        const auto fctx = formContext(*repo, f.id(), ctx.now());
        if (!fctx || !fctx->formType().status(*fctx).complete) ++troubled;
        const QList<Leg> legs = Lookups::legsOf(*repo, f.id());
        if (legs.isEmpty()) continue;
        allLegs += legs;
        withLegs.append({f, legs});
    }
    const QString summary = allLegs.isEmpty() ? QStringLiteral("No flights yet on this duty.")
                            : allLegs.size() == 1 ? QStringLiteral("1 flight")
                                                  : QString::number(allLegs.size()) + " flights";
    QString warning;
    if (troubled == 1) warning = QStringLiteral("1 flight has something missing");
    else if (troubled > 1) warning = QString::number(troubled) + " flights have something missing";

    auto* buttons = new QWidget;
    auto* bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(TodayParts::button(QStringLiteral("new-flight"), QStringLiteral("add"), QStringLiteral("New flight"), [repo, dutyId, clock] {
        if (const auto d = Lookups::duty(*repo, dutyId)) DutyActions(*repo, clock).addFlightLeg(*d);
    }));
    const bool tasked = duty.helicopterId() && TaskingLookups::activeTasking(*repo, *duty.helicopterId(), ctx.now());
    auto* section = new CollapsibleSection(QStringLiteral("mission.flights"), QStringLiteral("Flights"),
                                           {.icon = QStringLiteral("flight_takeoff"), .summary = summary, .trailing = buttons,
                                            .warning = warning, .initiallyOpen = tasked});
    section->setObjectName(QStringLiteral("flights-card"));
    if (QWidget* tasking = taskingCard(ctx, duty)) section->addWidget(tasking);

    for (int fi = 0; fi < withLegs.size(); ++fi) {
        const QList<Leg>& legs = withLegs[fi].second;
        for (int j = 0; j < legs.size(); ++j) {
            const Leg& leg = legs[j];
            auto* frame = new QFrame;
            frame->setObjectName("flight-frame-" + leg.id());
            frame->setFrameShape(QFrame::StyledPanel);
            auto* fl = new QVBoxLayout(frame);
            const QString label = legLabel(leg);
            QStringList times;
            for (const QString& t : {leg.blockOff(), leg.takeoff(), leg.record().str("landing").value_or(QString()), leg.record().str("blockOn").value_or(QString())})
                if (!t.isEmpty()) times.append(t);
            fl->addWidget(TodayParts::listRow("flight-leg-" + leg.id(), QStringLiteral("flight"),
                                              "Leg " + QString::number(j + 1) + (label.isEmpty() ? QString() : " · " + label),
                                              times.join(QStringLiteral(" – "))));
            const int at = static_cast<int>(allLegs.indexOf(leg));
            if (at + 1 < allLegs.size() && LegMerge::suggest(leg, allLegs[at + 1])) {
                const Leg next = allLegs[at + 1];
                const QString first = leg.id(), second = next.id();
                auto* merge = TodayParts::button("merge-" + leg.id(), QStringLiteral("merge"), QStringLiteral("Merge"), [repo, first, second, clock] {
                    const auto a = Lookups::leg(*repo, first);
                    const auto b = Lookups::leg(*repo, second);
                    if (a && b) DutyActions(*repo, clock).mergeLegs(*a, *b);
                });
                auto* hint = TodayParts::listRow("suggest-merge-" + leg.id(), QStringLiteral("merge"),
                                                 "Landing " + normalizeTime(leg.record().str("landing").value_or(QString())).value_or(QString()) + " and takeoff " +
                                                     normalizeTime(next.takeoff()).value_or(QString()) + ": probably one flight.",
                                                 {}, {merge});
                hint->setStyleSheet(QStringLiteral("color: #FF8A3D;"));
                fl->addWidget(hint);
            }
            if (j + 1 < legs.size()) {
                const QString legId = leg.id();
                auto* add = TodayParts::button("add-break-" + leg.id(), {}, QStringLiteral("Add OFP Break?"), [repo, dutyId, legId, clock] {
                    const auto d = Lookups::duty(*repo, dutyId);
                    const auto l = Lookups::leg(*repo, legId);
                    if (d && l) DutyActions(*repo, clock).addOfpBreak(*d, *l);
                });
                fl->addWidget(TodayParts::row({add}, true));
            }
            section->addWidget(frame);
        }
        if (fi + 1 < withLegs.size()) {
            const QString nextId = withLegs[fi + 1].first.id();
            auto* remove = TodayParts::button("remove-break-" + nextId, {}, QStringLiteral("Remove"), [repo, dutyId, nextId, clock] {
                if (const auto d = Lookups::duty(*repo, dutyId)) DutyActions(*repo, clock).removeOfpBreak(*d, nextId);
            });
            section->addWidget(flightsBreakBar("ofp-break-" + nextId, QStringLiteral("OFP Break"), remove));
        }
    }
    if (!allLegs.isEmpty())
        section->addWidget(flightsBreakBar(QStringLiteral("ofp-break-end"), QStringLiteral("Automatic OFP Break - End of flight list"), nullptr));
    return section;
}
