/*
 * Builds the card for the active tasking of a duty's helicopter: route, sender, time sent and
 * whether it has reached the flight plan. Nothing is built without a helicopter or an active
 * tasking. The card is a snapshot of the store at ctx.now(), while its style sheets are produced
 * by callbacks that take the theme. Its one action patches the tasking's status in the store.
 */
#include "ui/today/tasking_card.h"
#include "ui/theme/display_theme.h"

#include "duty/tasking.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/theme/look_changes.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "util/dates.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QWidget* taskingCard(const TodayContext& ctx, const Duty& duty)
{
    const auto heli = duty.helicopterId();
    if (!heli) return nullptr;
    const QDateTime now = ctx.now();
    const auto tasking = TaskingLookups::activeTasking(*ctx.repo, *heli, now);
    if (!tasking) return nullptr;

    auto* card = new QFrame;
    card->setObjectName("mission-tasking-" + tasking->id());
    // The rule names this one frame because QLabel is itself a QFrame: a bare QFrame rule would
    // give each label the background and round corners too. The object name must be set before
    // this, since the callback reads it.
    styleFromLook(card, [card](const DisplayTheme& theme) {
        const ScreenColours& c = ScreenColours::of(theme);
        return QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; } QLabel { color: %3; }")
            .arg(card->objectName(), cssColour(c.heroTop), cssColour(c.onFill));
    });
    auto* l = new QHBoxLayout(card);
    l->addWidget(new IconLabel(QStringLiteral("navigation"), 28, ScreenColours::now().onFill));
    auto* texts = new QVBoxLayout;
    auto* fly = new QLabel(QStringLiteral("FLY TO"));
    QFont small = fly->font();
    small = scaledFont(small, 0.8);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    fly->setFont(small);
    texts->addWidget(fly);
    auto* route = new QLabel(tasking->routeLabel());
    QFont bold = route->font();
    bold.setBold(true);
    route->setFont(bold);
    texts->addWidget(route);
    const auto sender = Lookups::person(*ctx.repo, tasking->sentBy());
    // The line may read "From the operations centre · 14:05 · going into the flight plan"; the
    // time is left out when the tasking has none.
    QStringList details{"From " + (sender ? sender->fullName() : QStringLiteral("the operations centre"))};
    if (const auto sent = tasking->sentAt()) details.append(hhmm(toLocal(*sent)));
    // Being applied is not enough: a tasking applied to another duty is not in the plan below this
    // card, so it still reads as going in.
    const bool applied = !tasking->record().str("appliedAt").value_or(QString()).isEmpty() && tasking->dutyId() == duty.id();
    details.append(applied ? QStringLiteral("in the flight plan below") : QStringLiteral("going into the flight plan"));
    auto* detail = new QLabel(details.join(QStringLiteral(" · ")));
    detail->setWordWrap(true);
    texts->addWidget(detail);
    l->addLayout(texts, 1);

    const auto me = ctx.repo->signedInPerson();
    // Done is offered only to a signed-in person whom TaskingRules lets close this tasking, judged
    // at the time of drawing.
    if (me && TaskingRules::canClose(*me, *tasking, *ctx.repo, now)) {
        Repo& repo = *ctx.repo;
        // The handler runs after this function has returned, so it keeps its own copy of the id
        // and a reference to the store, not to ctx or the tasking.
        const QString id = tasking->id();
        auto* done = TodayParts::button("mission-tasking-done-" + id, {}, QStringLiteral("Done"),
                                        [&repo, id] { repo.patch(Tasking::recordType, id, {{"status", toJson(QStringLiteral("done"))}}); });
        done->setFlat(true);
        styleFromLook(done, [](const DisplayTheme& theme) { return QStringLiteral("color: %1;").arg(cssColour(ScreenColours::of(theme).onFill)); });
        l->addWidget(done);
    }
    return card;
}
