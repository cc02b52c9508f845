/*
 * Builds the read-only page of one maintenance flight from the duty with the given id. A
 * RepoBuilder runs a function that looks the duty up, sets the page title and returns either a
 * hint that the flight is gone or a column of cards: flight, report, flight data, legs and media.
 * The function keeps only the id and reads the repo on each run, so no record is carried over from
 * one run to the next. Scaffold and builder refer to each other, which fixes the order of the last
 * steps in the constructor.
 */
#include "ui/maintenance/mx_flight_detail.h"

#include "maintenance/maintenance_flight.h"
#include "ui/maintenance/mx_flight_parts.h"
#include "ui/maintenance/mx_media.h"
#include "model/lookups.h"
#include "model/roles.h"
#include "services/repo.h"
#include "ui/maintenance/mx_common.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/auto_mark.h"
#include "ui/widgets/linked_look.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/photo_viewer.h"
#include "ui/widgets/scope_banner.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QCoro/QCoroTask>
#include <QDesktopServices>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTextLayout>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A label and its selectable value, with the mark of where the value came from.
void mxFlightDetailRow(SectionCard* card, const QString& label, const QString& value, QWidget* mark = nullptr)
{
    auto* w = new QWidget;
    auto* r = new QHBoxLayout(w);
    r->setContentsMargins(0, 0, 0, 0);
    auto* l = new QLabel(label);
    l->setStyleSheet(QStringLiteral("font-weight: 700;"));
    r->addWidget(l);
    auto* v = new QLabel(value);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->setObjectName(QStringLiteral("mx-detail-value"));
    r->addWidget(v, 1);
    // The mark is optional; without one the value, which has the only stretch, takes the rest of
    // the row.
    if (mark) r->addWidget(mark);
    card->addWidget(w);
}

// Each leg's times and fuel.
QWidget* mxFlightLegsCard(const QList<Leg>& legs)
{
    auto* card = new SectionCard(QStringLiteral("Legs"), {.icon = QStringLiteral("route")});
    for (const Leg& leg : legs) {
        const auto dash = [](const QString& t) { return t.isEmpty() ? QStringLiteral("-") : t; };
        // All four times appear for each leg, with a dash for an empty one, so that rows can be
        // compared at a glance.
        QString sub = QStringLiteral("Off ") + dash(leg.blockOff()) + QStringLiteral(" · Takeoff ") + dash(leg.takeoff()) +
                      QStringLiteral(" · Landing ") + dash(leg.landing()) + QStringLiteral(" · On ") + dash(leg.blockOn());
        // Rounded to whole kilograms, so 299.5 reads 300; a leg with no figure gets no fuel part
        // at all.
        if (const auto fob = leg.fob()) sub += QStringLiteral(" · Fuel ") + QString::number(qRound64(*fob)) + QStringLiteral(" kg");
        card->addWidget(new ListEntry((leg.from().isEmpty() ? QStringLiteral("?") : leg.from()) + QStringLiteral(" → ") +
                                          (leg.to().isEmpty() ? QStringLiteral("?") : leg.to()),
                                      {.subtitle = sub, .dense = true, .tappable = false}));
    }
    return card;
}

} // namespace

MxFlightDetail::MxFlightDetail(Repo& repo, const QString& dutyId, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mx-flight-detail"));
    // Shared between this constructor and the builder's function, which lives on after the
    // constructor returns. The QPointer inside turns null if the scaffold is destroyed, and
    // setTitle then does nothing.
    auto scaffoldOf = std::make_shared<QPointer<PageScaffold>>();
    auto* builder = new RepoBuilder(repo, [&repo, dutyId, scaffoldOf]() -> QWidget* {
        const auto setTitle = [&](const QString& title) {
            if (*scaffoldOf) (*scaffoldOf)->setTitle(title);
        };
        const auto duty = Lookups::duty(repo, dutyId);
        // A duty that cannot be found and one marked as deleted end in the same hint. The title
        // goes back to the plain one, since an earlier run may have put a date in it.
        if (!duty || duty->isDeleted()) {
            setTitle(QStringLiteral("Maintenance flight"));
            return new EmptyHint(QStringLiteral("flight_land"), QStringLiteral("This flight was deleted."));
        }
        setTitle(QStringLiteral("Maintenance flight · ") + formDate(duty->date()));
        const MaintenanceFlight flight(*duty);
        auto* body = new PageBody(900);
        auto* info = new SectionCard(QStringLiteral("Flight"), {.icon = QStringLiteral("flight")});
        mxFlightDetailRow(info, QStringLiteral("Helicopter"), mxFlightHeli(repo, *duty, QStringLiteral("-")));
        QStringList crew;
        for (const CrewSeat& seat : duty->crew())
            if (seat.slot.userId)
                if (const SyncRecord* u = repo.get(*seat.slot.userId); u && u->type == QStringLiteral("user"))
                    crew << label(seat.role) + QStringLiteral(": ") + u->str("lastName").value_or(QString());
        mxFlightDetailRow(info, QStringLiteral("Crew"), crew.isEmpty() ? QStringLiteral("-") : crew.join(QStringLiteral(", ")));
        const auto outcome = flight.outcome();
        mxFlightDetailRow(info, QStringLiteral("Outcome"), outcome ? label(*outcome) : QStringLiteral("-"));
        body->addWidget(info);
        auto* report = new SectionCard(QStringLiteral("Maintenance report"), {.icon = QStringLiteral("description")});
        // Trimming only decides whether there is a report; the text itself is shown with its
        // spacing as stored.
        auto* text = new QLabel(flight.report().trimmed().isEmpty() ? QStringLiteral("No report written.") : flight.report());
        text->setObjectName(QStringLiteral("mx-detail-report"));
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        report->addWidget(text);
        body->addWidget(report);
        auto* data = new SectionCard(QStringLiteral("Flight data"), {.icon = QStringLiteral("insights")});
        for (const MxFlightItem& item : mxFlightItems) {
            const Linked<QString> value = flight.data(repo, QString::fromLatin1(item.key));
            QWidget* mark = nullptr;
            // Only a value that is present gets a mark: AUTO with its source when nothing
            // overrides it, otherwise the description of the override.
            if (value.value()) {
                if (!value.override) mark = new AutoMark(QStringLiteral("AUTO"), true, value.source);
                else mark = mxSmall(value.describe([](const QString& t) { return t; }));
            }
            mxFlightDetailRow(data, QString::fromUtf8(item.label), value.value().value_or(QStringLiteral("-")), mark);
        }
        body->addWidget(data);
        const QList<Leg> legs = Lookups::legsOfDuty(repo, dutyId);
        // A duty without legs gets no card, rather than an empty one.
        if (!legs.isEmpty()) body->addWidget(mxFlightLegsCard(legs));
        auto* media = new SectionCard(QStringLiteral("Photos and videos"), {.icon = QStringLiteral("perm_media")});
        // The empty callback goes with editable being false: this page offers no way to add or
        // remove files.
        media->addWidget(new MxMedia(repo, flight.files(), false, {}));
        body->addWidget(media);
        return body;
    });
    auto* scaffold = new PageScaffold(QStringLiteral("Maintenance flight"), builder);
    *scaffoldOf = scaffold;
    // Comes after the scaffold was stored in scaffoldOf; run earlier, this build would find no
    // scaffold and its title would be lost.
    builder->rebuild();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}
