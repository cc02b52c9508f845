/*
 * Builds the card of one flight leg: a header with texts and actions and, when expanded, folding
 * groups for route, times, fuel and, outside the duty view, passengers. The widgets are made from
 * the Leg handed to the constructor, while inputs and buttons write patches to the store; nothing
 * here redraws the card after a write, so the host builds a new one. Folding a group is the
 * exception: it changes in place and is kept in the state map under the leg's id, which carries it
 * over to the next card.
 */
#include "ui/forms/ofp_leg_card.h"
#include "ui/widgets/actions_wrap.h"
#include "ui/mission/leg_passengers_link.h"

#include "ui/flight/leg_from_flight.h"
#include "ui/flight/leg_from_planned.h"

#include "flight/flight_log.h"
#include "flight/leg_link.h"
#include "flight/lid.h"
#include "line/booking.h"
#include "line/leg_auto.h"
#include "line/planned_links.h"
#include "model/lookups.h"
#include "model/number.h"
#include "planning/ntc_fuel.h"
#include "services/repo.h"
#include "ui/fuel/fuel_widgets.h"
#include "ui/map/map_screen.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/linked_look.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"
#include "util/json.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString olcRecorded = QStringLiteral("the recorded flight");

QLabel* olcText(const QString& text, QWidget* parent, const QString& style = {}, const QString& name = {})
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (!style.isEmpty()) l->setStyleSheet(style);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

QLabel* olcSource(const QString& text, QWidget* parent, const QString& name)
{
    auto* l = olcText(text, parent, QStringLiteral("font-style:italic;font-size:11px;"), name);
    l->setProperty("muted", true);
    return l;
}

// Arranges its items in rows of `wide` from 560 pixels of width on, else in rows of `narrow`.
class OlcGrid : public QWidget {
public:
    OlcGrid(QList<QWidget*> items, int wide, int narrow, QWidget* parent) : QWidget(parent), items_(std::move(items)), wide_(wide), narrow_(narrow)
    {
        grid_ = new QGridLayout(this);
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setHorizontalSpacing(10);
        grid_->setVerticalSpacing(6);
        for (QWidget* w : items_) w->setParent(this);
        place(wide_);
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        const int n = width() >= 560 ? wide_ : narrow_;
        // Resizing on one side of the 560 pixel limit leaves the arrangement alone.
        if (n != columns_) place(n);
    }

private:
    void place(int n)
    {
        columns_ = n;
        for (QWidget* w : items_) grid_->removeWidget(w);
        // The grid keeps its column count when items leave it, so this also reaches columns of a
        // wider arrangement: going from 4 to 2, columns 2 and 3 lose their stretch and take no
        // more width.
        for (int i = 0; i < grid_->columnCount(); ++i) grid_->setColumnStretch(i, 0);
        for (int i = 0; i < items_.size(); ++i) grid_->addWidget(items_[i], i / n, i % n);
        for (int i = 0; i < n; ++i) grid_->setColumnStretch(i, 1);
    }
    QList<QWidget*> items_;
    int wide_, narrow_, columns_ = 0;
    QGridLayout* grid_;
};

// The orange frame around a field whose value is missing.
QWidget* olcFramed(QWidget* field, bool missing)
{
    // The frame is made without a parent; the layout it is later added to gives it one.
    auto* frame = new QFrame;
    frame->setObjectName(field->objectName() + QStringLiteral("/frame"));
    frame->setProperty("missing", missing);
    if (missing)
        frame->setStyleSheet(QStringLiteral("QFrame#%1{border:1.5px solid %2;border-radius:10px;}")
                                 .arg(frame->objectName().replace(u'/', u'_'), cssColour(ScreenColours::now().orange)));
    // The stylesheet above selects the frame by a name with underscores, since a slash cannot
    // stand in an id selector. Only a frame with a missing value is renamed, so its name depends
    // on the state: "leg/7/lid/frame" or "leg_7_lid_frame".
    if (missing) frame->setObjectName(frame->objectName().replace(u'/', u'_'));
    auto* l = new QVBoxLayout(frame);
    // The border of a missing value gets 3 pixels of room; otherwise the frame adds nothing around
    // the field.
    l->setContentsMargins(missing ? 3 : 0, missing ? 3 : 0, missing ? 3 : 0, missing ? 3 : 0);
    l->addWidget(field);
    frame->setProperty("missing", missing);
    return frame;
}

// No value and zero both give an empty text. Whole numbers are written without decimals or
// exponent, 250.0 as "250", and 250.5 stays "250.5". The limit of 1e15 keeps the cast to qint64
// within its range.
QString olcNumberText(const std::optional<double>& v)
{
    if (!v || *v == 0) return {};
    if (std::floor(*v) == *v && std::abs(*v) < 1e15) return QString::number(static_cast<qint64>(*v));
    return QString::number(*v, 'g', 12);
}

// Text that is no number, an empty one included, becomes null, so emptying a number field clears
// the value in the record.
Json olcParseNumber(const QString& text)
{
    if (const std::optional<Number> n = Numbers::parse(text)) return n->toDouble();
    return nullptr;
}

// A leg counts as linked only when the recording it names is found as well. With an id alone, its
// fields behave like those of a leg without a recording.
bool olcLinked(const RecordLookup& repo, const Leg& leg)
{
    return leg.flightLogId() && LandingSiteLookups::flightLog(repo, leg.flightLogId()).has_value();
}

QWidget* olcPill(const QString& icon, const QString& text, const QString& name, QWidget* parent)
{
    auto* pill = new QFrame(parent);
    pill->setObjectName(name);
    // QLabel is itself a QFrame, so the first rule would also draw a border around the icon and
    // text; the second one takes it off again.
    pill->setStyleSheet(QStringLiteral("QFrame{border:1px solid %1;border-radius:9px;}QLabel{border:none;}")
                            .arg(cssColour(withOpacity(ScreenColours::now().neutral, 100 / 255.0))));
    auto* l = new QHBoxLayout(pill);
    l->setContentsMargins(6, 1, 8, 1);
    l->setSpacing(4);
    l->addWidget(new IconLabel(icon, 14, {}, pill));
    auto* t = new QLabel(text, pill);
    t->setObjectName(name + QStringLiteral("/text"));
    l->addWidget(t);
    return pill;
}

} // namespace

// The leg is read again from the store because the card's copy may be old by the time the user
// types. A leg that is gone is left alone.
void writeLegValue(Repo& repo, const QString& legId, const QString& key, const Json& value)
{
    const auto leg = Lookups::leg(repo, legId);
    if (!leg) return;
    FieldChanges changes{{key, value}};
    // On a linked leg, a field that the recording supplies also needs the changes from
    // LegLink::override. They go into the same patch, so the record is not left with the new value
    // and without them.
    if (olcLinked(repo, *leg) && LegLink::linkedFields().contains(key))
        for (const auto& [k, v] : LegLink::override(*leg, key)) changes.set(k, v);
    repo.patch(Leg::recordType, legId, changes);
}

// Call this after the write that changed a time or a place: it reads the leg from the store, and
// called earlier it would work out the night from the old values. Nothing is written when
// LegAuto::nightPatch has nothing to propose.
void proposeLegNight(Repo& repo, const QString& legId)
{
    const auto leg = Lookups::leg(repo, legId);
    if (!leg) return;
    if (const auto patch = LegAuto::nightPatch(repo, *leg)) repo.patch(Leg::recordType, legId, *patch);
}

// The leg is only read while the card is built. Handlers keep its id and fetch the record again
// when they need it, apart from a few that carry a value worked out here.
OfpLegCard::OfpLegCard(Repo& repo, const FormContext& context, const Leg& leg, OfpLegCardOptions options, QWidget* parent)
    : QFrame(parent), repo_(repo), ctx_(context), legId_(leg.id()), options_(std::move(options))
{
    setObjectName(QStringLiteral("ofp-leg-") + leg.id());
    setFrameShape(QFrame::StyledPanel);
    // With a map from the caller, the folding survives this card, and the map must then outlive
    // it. Otherwise ownState_ holds the folding for this card alone.
    if (!options_.state) options_.state = &ownState_;
    auto* l = new QVBoxLayout(this);
    l->addWidget(header(leg));
    if (options_.expanded) {
        l->addWidget(routeGroup(leg));
        l->addWidget(timesGroup(leg));
        l->addWidget(fuelGroup(leg));
        if (!options_.dutyView) l->addWidget(paxGroup(leg));
    }
    // A linked leg follows its recording, and in the Duty tab the night is worked out without an
    // edit; written after this frame so that nothing is written while the host builds.
    QPointer<Repo> store(&repo);
    const QString id = leg.id();
    const bool duty = options_.dutyView;
    std::optional<FieldChanges> sync = olcLinked(repo, leg) ? LegLink::syncPatch(repo, leg) : std::nullopt;
    std::optional<FieldChanges> night = duty ? LegAuto::nightPatch(repo, leg) : std::nullopt;
    // The timer hangs on the store and not on the card, so the write still happens when the host
    // has replaced the card before the event loop comes round.
    if (sync || night)
        QTimer::singleShot(0, &repo, [store, id, sync, night] {
            if (!store) return;
            if (sync) store->patch(Leg::recordType, id, *sync);
            // The night patch worked out above only tells that one is due. The sync patch may just
            // have changed the times, so the night is worked out again from the stored leg.
            if (night) proposeLegNight(*store, id);
        });
}

QWidget* OfpLegCard::header(const Leg& leg)
{
    auto* head = new TapArea(this);
    head->setObjectName(QStringLiteral("ofp-leg-header-") + leg.id());
    if (options_.onTap) connect(head, &TapArea::tapped, this, [tap = options_.onTap] { tap(); });
    // Narrower than 520 pixels the actions wrap under the badge and texts, aligned to the end.
    auto* wrap = new ActionsWrapLayout(head, 520);
    wrap->setContentsMargins(0, 0, 0, 0);
    auto* main = new QWidget(head);
    main->setObjectName(QStringLiteral("ofp-leg-header-main"));
    auto* row = new QHBoxLayout(main);
    row->setContentsMargins(0, 0, 0, 0);
    auto* badge = new QLabel(QString::number(options_.number), head);
    badge->setObjectName(QStringLiteral("ofp-leg-badge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(32, 32);
    badge->setStyleSheet(QStringLiteral("background:%1;color:%2;font-weight:700;border-radius:16px;")
                             .arg(ScreenColours::now().olcBlue.name(), cssColour(ScreenColours::now().onFill)));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    row->addLayout(texts, 1);

    // Stays empty when both places are missing, which leaves the route out of the header. With one
    // place known the other shows as a question mark, as in "A → ?".
    QString route;
    if (!leg.from().isEmpty() || !leg.to().isEmpty())
        route = (leg.from().isEmpty() ? QStringLiteral("?") : leg.from()) + QStringLiteral(" → ") + (leg.to().isEmpty() ? QStringLiteral("?") : leg.to());
    if (!options_.dutyView)
        addFormHeaderTexts(leg, route, head, texts);
    else
        addDutyHeaderTexts(leg, route, head, texts);

    QWidget* actionsBox = headerActions(leg, head);
    wrap->setContent(main);
    wrap->setActions(actionsBox);
    return head;
}

void OfpLegCard::addFormHeaderTexts(const Leg& leg, const QString& route, QWidget* head, QVBoxLayout* texts)
{
    // Either duration may be absent, and its pill is then left out.
    const auto flightMin = minutesBetween(leg.takeoff(), leg.landing());
    const auto blockMin = minutesBetween(leg.blockOff(), leg.blockOn());
    texts->addWidget(olcText(QStringLiteral("Leg ") + QString::number(options_.number), head, QStringLiteral("font-weight:700;"), QStringLiteral("ofp-leg-title")));
    QStringList line;
    if (!leg.lid().isEmpty()) line << QStringLiteral("LID ") + leg.lid();
    if (!route.isEmpty()) line << route;
    if (!line.isEmpty()) {
        auto* sub = olcText(line.join(QStringLiteral("  ·  ")), head, {}, QStringLiteral("ofp-leg-route"));
        sub->setProperty("muted", true);
        texts->addWidget(sub);
    }
    // This must name every condition that adds a pill below: a condition left out would hide its
    // pill when no other applies, and without the test a leg with no pills would get an empty row.
    if (blockMin || flightMin || leg.night() || leg.flightLogId()) {
        auto* pills = new QWidget(head);
        auto* pl = new QHBoxLayout(pills);
        pl->setContentsMargins(0, 2, 0, 0);
        if (blockMin) pl->addWidget(olcPill(QStringLiteral("timer"), QStringLiteral("Block ") + formatDuration(*blockMin), QStringLiteral("pill-block"), pills));
        if (flightMin) pl->addWidget(olcPill(QStringLiteral("flight_takeoff"), QStringLiteral("Flight ") + formatDuration(*flightMin), QStringLiteral("pill-flight"), pills));
        if (leg.night()) pl->addWidget(olcPill(QStringLiteral("dark_mode"), QStringLiteral("Night"), QStringLiteral("pill-night"), pills));
        // This pill needs only the id of a recording, while the map button in the actions also
        // needs the recording to be found.
        if (leg.flightLogId()) pl->addWidget(olcPill(QStringLiteral("sensors"), QStringLiteral("Recorded"), QStringLiteral("pill-recorded"), pills));
        pl->addStretch();
        texts->addWidget(pills);
    }
}

void OfpLegCard::addDutyHeaderTexts(const Leg& leg, const QString& route, QWidget* head, QVBoxLayout* texts)
{
    const auto flightMin = minutesBetween(leg.takeoff(), leg.landing());
    QStringList times;
    // An empty or unreadable time is drawn as dashes, so takeoff and landing keep their place in
    // the line.
    const auto shown = [](const QString& t) { return normalizeTime(t).value_or(QStringLiteral("--:--")); };
    times << QStringLiteral("T/O ") + shown(leg.takeoff()) << QStringLiteral("LDG ") + shown(leg.landing());
    if (flightMin) times << formatDuration(*flightMin);
    if (leg.night()) times << QStringLiteral("night");
    auto* top = new QHBoxLayout;
    if (!leg.lid().isEmpty()) {
        auto* chip = olcText(QStringLiteral("LID ") + leg.lid(), head, QStringLiteral("border:1px solid %1;border-radius:8px;padding:1px 6px;").arg(ScreenColours::now().olcBlue.name()),
                             QStringLiteral("ofp-leg-lid-chip"));
        chip->setWordWrap(false);
        top->addWidget(chip);
    }
    top->addWidget(olcText(times.join(QStringLiteral("   ")), head, QStringLiteral("font-weight:700;"), QStringLiteral("ofp-leg-times")), 1);
    texts->addLayout(top);
    QString line = route;
    // The sources follow the route in the same line, or stand alone when the leg has no place yet.
    if (!options_.sources.isEmpty()) line = line.isEmpty() ? options_.sources : line + QStringLiteral("   ") + options_.sources;
    if (!line.isEmpty()) {
        auto* sub = olcText(line, head, {}, QStringLiteral("ofp-leg-route"));
        sub->setProperty("muted", true);
        texts->addWidget(sub);
    }
}

QWidget* OfpLegCard::headerActions(const Leg& leg, QWidget* head)
{
    auto* actionsBox = new QWidget(head);
    actionsBox->setObjectName(QStringLiteral("ofp-leg-actions"));
    auto* actions = new QHBoxLayout(actionsBox);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(0);
    if (options_.onMergePrevious) {
        auto* merge = iconButton(QStringLiteral("ofp-leg-merge"), QStringLiteral("merge"),
                                 QStringLiteral("Merge with previous flight (they are one flight)"), head, {.autoRaise = true});
        connect(merge, &QToolButton::clicked, this, [run = options_.onMergePrevious] { run(); });
        actions->addWidget(merge);
    }
    Repo& repo = repo_;
    const QString id = leg.id();
    const QColor blue = ScreenColours::now().olcBlue;
    if (options_.dutyView) {
        // A matching planned flight only turns the icon blue; the button can be used without one.
        const bool planned = PlannedLinks::plannedFor(repo_, leg).has_value();
        auto* fromPlanned = iconButton(QStringLiteral("leg/") + id + QStringLiteral("/from-planned"), QStringLiteral("edit_note"),
                                       QStringLiteral("From a planned flight"), head, {.colour = planned ? blue : QColor(), .autoRaise = true});
        connect(fromPlanned, &QToolButton::clicked, this, [this, &repo, id] { LegFromPlanned::takePlannedFlight(this, repo, id, ctx_); });
        actions->addWidget(fromPlanned);
    }
    // The id alone changes the icon and its colour, even if the recording itself is not found.
    const bool hasLog = leg.flightLogId().has_value();
    auto* link = iconButton(QStringLiteral("leg/") + id + QStringLiteral("/link-flight"),
                            hasLog ? QStringLiteral("published_with_changes") : QStringLiteral("flight_takeoff"),
                            QStringLiteral("Link recorded flight"), head, {.colour = hasLog ? blue : QColor(), .autoRaise = true});
    connect(link, &QToolButton::clicked, this, [this, &repo, id] { LegFromFlight::fillLegFromFlight(this, repo, id, ctx_); });
    actions->addWidget(link);
    // The test also guarantees that flightLogId() holds a value, which the handler below takes out
    // without asking again.
    if (olcLinked(repo_, leg)) {
        const QString title = leg.lid().isEmpty() ? QStringLiteral("Leg ") + QString::number(options_.number) + QStringLiteral(" on the map")
                                                  : QStringLiteral("LID ") + leg.lid() + QStringLiteral(" on the map");
        auto* onMap = iconButton(QStringLiteral("leg/") + id + QStringLiteral("/view-map"), QStringLiteral("map"), QStringLiteral("View on map"),
                                 head, {.autoRaise = true});
        connect(onMap, &QToolButton::clicked, this, [this, &repo, log = *leg.flightLogId(), title] {
            MapScreen::showFlight(this, repo, log, title);
        });
        actions->addWidget(onMap);
    }
    actions->addWidget(deleteLegButton(head));
    if (options_.onTap) {
        auto* arrow = new IconLabel(options_.expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 22, {}, head);
        arrow->setObjectName(QStringLiteral("ofp-leg-arrow"));
        actions->addWidget(arrow);
    }
    return actionsBox;
}

QWidget* OfpLegCard::deleteLegButton(QWidget* head)
{
    auto* del =
        iconButton(QStringLiteral("ofp-leg-delete"), QStringLiteral("delete"), QStringLiteral("Delete leg"), head, {.autoRaise = true});
    // The number is copied for the question in the dialog; the leg itself is deleted by its id.
    const int number = options_.number;
    connect(del, &QToolButton::clicked, this, [this, number] {
        // The card, the id and the number are passed as parameters and not captured: a coroutine
        // keeps its parameters across co_await, but the captures of this temporary lambda would be
        // gone by then. The card may be destroyed while the dialog is open, so it is held by a
        // QPointer and not used after the answer. The Repo is a reference and has to outlive the
        // dialog.
        [](QPointer<OfpLegCard> card, Repo& repo, QString id, int n) -> QCoro::Task<> {
            const bool yes = co_await confirm(card, QStringLiteral("Delete leg ") + QString::number(n) + QStringLiteral("?"),
                                              QStringLiteral("Its loadsheet is deleted too."), QStringLiteral("Delete"));
            if (!yes) co_return;
            // The loadsheet of the leg goes with it: its form no longer finds its leg.
            repo.patch(Leg::recordType, id, {{"_deleted", true}});
        }(QPointer<OfpLegCard>(this), repo_, legId_, number);
    });
    return del;
}

// Wraps a body in a foldable box whose header tells what is missing. The caller works out the
// missing list first, since it decides the mark, the orange text and whether the group starts
// open.
QWidget* OfpLegCard::group(const QString& id, const QString& icon, const QString& title, const QStringList& missing, QWidget* body)
{
    missing_.insert(id, missing);
    // The group opens when something goes missing and never closes by itself.
    const QString key = legId_ + QLatin1Char('/') + id;
    // A copy of the stored map: changes reach the state only through the insert below.
    QVariantMap st = options_.state->value(key).toMap();
    // The user's last choice wins. Without one, a group starts open when something is missing and
    // folded when it is complete.
    bool open = st.contains(QStringLiteral("open")) ? st.value(QStringLiteral("open")).toBool() : !missing.isEmpty();
    // Only the change from complete to incomplete forces the group open. If Times was complete and
    // folded and the landing is then cleared, the next card opens it. If the user folds it while
    // the landing is still missing, "missing" was already true and it stays folded.
    if (st.contains(QStringLiteral("missing")) && !st.value(QStringLiteral("missing")).toBool() && !missing.isEmpty()) open = true;
    st.insert(QStringLiteral("open"), open);
    st.insert(QStringLiteral("missing"), !missing.isEmpty());
    options_.state->insert(key, st);

    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("leg-group/") + key);
    box->setProperty("open", open);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 4, 0, 4);
    auto* head = new TapArea(box);
    head->setObjectName(QStringLiteral("leg-group-header/") + key);
    auto* hl = new QHBoxLayout(head);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(new IconLabel(icon, 18, {}, head));
    hl->addWidget(olcText(title.toUpper(), head, QStringLiteral("font-size:11px;font-weight:700;letter-spacing:1px;")));
    auto* mark = new IconLabel(missing.isEmpty() ? QStringLiteral("check_circle") : QStringLiteral("warning"), 16, missing.isEmpty() ? ScreenColours::now().green : ScreenColours::now().orange, head);
    mark->setAccessibleName(missing.isEmpty() ? QStringLiteral("Complete") : QStringLiteral("Something is missing"));
    hl->addWidget(mark);
    auto* list = olcText(missing.join(QStringLiteral(", ")), head, QStringLiteral("color:%1;").arg(ScreenColours::now().orange.name()), QStringLiteral("leg-group-missing/") + key);
    list->setWordWrap(false);
    hl->addWidget(list, 1);
    hl->addWidget(new IconLabel(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 20, {}, head));
    // Tab goes from the fields of one group to the next group's: an open group's header is no
    // stop between them, a folded one is, to be opened from the keyboard.
    const auto headStops = [head](bool opened) { head->setFocusPolicy(opened ? Qt::ClickFocus : Qt::StrongFocus); };
    headStops(open);
    QVariantMap* state = options_.state;
    // The entry is read again at the tap and only "open" is changed, so "missing" keeps what the
    // build wrote and the next build can compare against it.
    connect(head, &TapArea::tapped, box, [box, body, state, key, headStops] {
        QVariantMap st = state->value(key).toMap();
        const bool now = !st.value(QStringLiteral("open")).toBool();
        st.insert(QStringLiteral("open"), now);
        state->insert(key, st);
        box->setProperty("open", now);
        body->setVisible(now);
        headStops(now);
    });
    l->addWidget(head);
    body->setParent(box);
    // A change of parent hides a widget, so the visibility is set after it.
    body->setVisible(open);
    l->addWidget(body);
    return box;
}

namespace {

// The inputs of one card, all writing straight to the leg.
struct OlcFields {
    // Bound to the store itself. The struct is a local of the group methods and is gone when a
    // handler runs, so the handlers capture the store, the id and the key, and not this object.
    Repo& repo;
    const RecordLookup& lookup;
    // The leg as it was when the card was built; it fills the inputs, while writes look the leg up
    // again.
    Leg leg;
    bool linked;
    // What the recording supplies, by field key. It is empty on a leg that is not linked.
    FieldChanges linkedValues;
    QStringList overridden;

    // A value is marked automatic when the recording supplies it and the user has not replaced it.
    bool isAuto(const QString& key) const { return linked && linkedValues.contains(key) && !overridden.contains(key); }
    // Offers the way back to the recorded value, and only for a field that the recording supplies
    // and the user has overridden. In other cases it returns an empty function, which stands for
    // no such offer.
    std::function<void()> relinkOf(const QString& key) const
    {
        if (!linked || !linkedValues.contains(key) || !overridden.contains(key)) return {};
        const QString id = leg.id();
        return [&r = repo, id, key] {
            // The leg is looked up at the click, so the patch is made from the stored record and
            // not from the card's copy.
            if (const auto l = Lookups::leg(r, id)) r.patch(Leg::recordType, id, LegLink::relink(r, *l, key));
        };
    }
    AutoFieldOptions base(const QString& label, const QString& key) const
    {
        AutoFieldOptions o;
        o.label = label;
        o.dense = true;
        o.automatic = isAuto(key);
        o.automaticSource = olcRecorded;
        o.relink = relinkOf(key);
        o.inputAt = storeInputAt(repo);
        return o;
    }
    QString name(const QString& key) const { return QStringLiteral("leg/") + leg.id() + QLatin1Char('/') + key; }

    AutoField* time(const QString& key, const QString& label) const
    {
        AutoFieldOptions o = base(label, key);
        o.hint = QStringLiteral("hh:mm");
        const QString id = leg.id();
        auto* now = iconButton(name(key) + QStringLiteral("/now"), QStringLiteral("schedule"), label + QStringLiteral(" now"), nullptr,
                               {.autoRaise = true});
        // Stores the store's own clock as local time in hh:mm. The time is written before the
        // night is proposed, because the proposal reads it from the record.
        QObject::connect(now, &QToolButton::clicked, now, [&r = repo, id, key] {
            writeLegValue(r, id, key, toJson(hhmm(toLocal(QDateTime::fromMSecsSinceEpoch(r.wallMillis())))));
            proposeLegNight(r, id);
        });
        o.suffixView = now;
        auto* f = new AutoField(record(key), [&r = repo, id, key](const QString& text) {
            const QString t = text.trimmed();
            // Text that cannot be read as a time is stored as typed and not dropped. timesGroup()
            // then finds it unreadable and puts the orange frame around it.
            const auto normal = normalizeTime(t);
            writeLegValue(r, id, key, t.isEmpty() ? Json() : toJson(normal.value_or(t)));
            proposeLegNight(r, id);
        }, o);
        f->setObjectName(name(key));
        return f;
    }
    AutoField* text(const QString& key, const QString& label, QWidget* suffix = nullptr) const
    {
        AutoFieldOptions o = base(label, key);
        o.suffixView = suffix;
        const QString id = leg.id();
        // Only the places matter for the night; a new LID leaves it as it is.
        const bool place = key == u"from" || key == u"to";
        auto* f = new AutoField(record(key), [&r = repo, id, key, place](const QString& text) {
            const QString t = text.trimmed();
            writeLegValue(r, id, key, t.isEmpty() ? Json() : toJson(t));
            if (place) proposeLegNight(r, id);
        }, o);
        f->setObjectName(name(key));
        return f;
    }
    // The options do not start from base() here, so the caller sets the automatic mark and the
    // relink itself. Label, density, keyboard and inputAt are overwritten whatever the caller put
    // there.
    AutoField* number(const QString& key, const QString& label, std::optional<double> value, AutoFieldOptions o,
                      std::function<void(const Json&)> onNumber = {}) const
    {
        o.label = label;
        o.dense = true;
        o.keyboard = KeyboardKind::decimal;
        o.inputAt = storeInputAt(repo);
        const QString id = leg.id();
        auto* f = new AutoField(olcNumberText(value), [&r = repo, id, key, onNumber](const QString& text) {
            const Json n = olcParseNumber(text);
            // onNumber replaces the plain write, for a caller that has to store more than this one
            // key.
            if (onNumber) onNumber(n);
            else writeLegValue(r, id, key, n);
        }, o);
        f->setObjectName(name(key));
        return f;
    }
    // A field missing from the record reads as an empty text.
    QString record(const QString& key) const { return leg.record().str(key).value_or(QString()); }
};

// Takes the link, the recorded values and the overridden keys from the same leg, so that the
// inputs of one group agree with each other.
OlcFields olcFieldsOf(Repo& repo, const Leg& leg)
{
    const bool linked = olcLinked(repo, leg);
    return OlcFields{repo, repo, leg, linked, linked ? LegLink::values(repo, leg) : FieldChanges{}, LegLink::overridden(leg)};
}

// The group methods cast this widget's layout to QVBoxLayout without a check, so the type of
// layout made here must not change.
QWidget* olcBody(QWidget* parent)
{
    auto* body = new QWidget(parent);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(24, 0, 0, 0);
    return body;
}

} // namespace

QWidget* OfpLegCard::routeGroup(const Leg& leg)
{
    const OlcFields f = olcFieldsOf(repo_, leg);
    auto* body = olcBody(this);
    auto* bl = static_cast<QVBoxLayout*>(body->layout());
    auto* presets = iconButton(QStringLiteral("leg/") + leg.id() + QStringLiteral("/presets"), QStringLiteral("bookmarks"),
                               QStringLiteral("Preset LIDs"), nullptr, {.autoRaise = true});
    Repo& repo = repo_;
    const QString id = leg.id();
    const auto activity = ctx_.activity();
    // An absent activity is passed on as no id, and the picker then offers the global presets
    // only.
    const std::optional<QString> activityId = activity ? std::optional(activity->id()) : std::nullopt;
    connect(presets, &QToolButton::clicked, this, [this, &repo, id, activityId] {
        // Card, id and activity id are parameters so that they live on in the coroutine while the
        // sheet is open.
        [](QPointer<OfpLegCard> card, Repo& repo, QString id, std::optional<QString> activityId) -> QCoro::Task<> {
            const auto preset = co_await pickLidPreset(card, repo, activityId);
            if (!preset) co_return;
            FieldChanges changes{{"lid", toJson(preset->lid)}};
            // A preset without a place leaves the leg's own place alone: one with a LID and a From
            // changes those two and keeps To.
            if (!preset->from.isEmpty()) changes.set(QStringLiteral("from"), preset->from);
            if (!preset->to.isEmpty()) changes.set(QStringLiteral("to"), preset->to);
            repo.patch(Leg::recordType, id, changes);
        }(QPointer<OfpLegCard>(this), repo, id, activityId);
    });
    // A value of blanks counts as missing here, although the header tests the untrimmed text.
    const bool noLid = leg.lid().trimmed().isEmpty();
    const bool noFrom = leg.from().trimmed().isEmpty();
    const bool noTo = leg.to().trimmed().isEmpty();
    QWidget* lid = olcFramed(f.text(QStringLiteral("lid"), QStringLiteral("LID"), presets), noLid);
    // The outer lambda may capture by reference because it is called only within this method. The
    // click handler inside it runs later and copies the id and the direction.
    const auto mapPick = [&](bool arrival) {
        auto* pick = iconButton(QStringLiteral("leg/") + id + (arrival ? QStringLiteral("/pick-to") : QStringLiteral("/pick-from")),
                                QStringLiteral("add_location"), QStringLiteral("Pick on the map"), nullptr, {.autoRaise = true});
        connect(pick, &QToolButton::clicked, this, [this, &repo, id, arrival] { LegFromPlanned::pickLegPlaceOnMap(this, repo, id, arrival); });
        return pick;
    };
    QWidget* from = olcFramed(f.text(QStringLiteral("from"), QStringLiteral("From"), mapPick(false)), noFrom);
    QWidget* to = olcFramed(f.text(QStringLiteral("to"), QStringLiteral("To"), mapPick(true)), noTo);
    auto* places = new QWidget(body);
    auto* pl = new QHBoxLayout(places);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(from, 1);
    pl->addWidget(new IconLabel(QStringLiteral("arrow_forward"), 18, {}, places));
    pl->addWidget(to, 1);
    auto* row = new QHBoxLayout;
    lid->setMaximumWidth(190);
    row->addWidget(lid);
    row->addWidget(places, 1);
    bl->addLayout(row);
    QStringList missing;
    if (noLid) missing << QStringLiteral("LID");
    if (noFrom) missing << QStringLiteral("From");
    if (noTo) missing << QStringLiteral("To");
    // A leg without a LID is not checked for doubles; its LID is already listed as missing.
    const QList<Leg> conflicts = noLid ? QList<Leg>{} : LidNumbers::conflicts(repo_, leg);
    if (!conflicts.isEmpty()) {
        // One conflicting leg is enough for the note, so the others are not named.
        const Leg& other = conflicts.first();
        QString note = QStringLiteral("LID ") + leg.lid() + QStringLiteral(" is also used by another leg of the same day");
        if (!other.from().isEmpty()) note += QStringLiteral(" (") + other.from() + QLatin1Char('-') + other.to() + QLatin1Char(')');
        note += QStringLiteral(" - please check.");
        bl->addWidget(olcText(QStringLiteral("⚠ ") + note, body, QStringLiteral("color:%1;").arg(ScreenColours::now().orange.name()), QStringLiteral("leg-lid-conflict")));
        // A double LID goes on the missing list although the field is filled. This gives the group
        // its warning mark and opens it when it was complete before.
        missing << QStringLiteral("LID used twice");
    }
    return group(QStringLiteral("route"), QStringLiteral("route"), QStringLiteral("Route"), missing, body);
}

QWidget* OfpLegCard::timesGroup(const Leg& leg)
{
    const OlcFields f = olcFieldsOf(repo_, leg);
    auto* body = olcBody(this);
    auto* bl = static_cast<QVBoxLayout*>(body->layout());
    const QList<std::pair<QString, QString>> times{{QStringLiteral("blockOff"), QStringLiteral("Block-off")},
                                                   {QStringLiteral("takeoff"), QStringLiteral("Takeoff")},
                                                   {QStringLiteral("landing"), QStringLiteral("Landing")},
                                                   {QStringLiteral("blockOn"), QStringLiteral("Block-on")}};
    QStringList missing;
    QList<QWidget*> items;
    for (const auto& [key, label] : times) {
        // An unreadable time is treated like an empty one: it gets the frame and its label is
        // listed as missing.
        const bool bad = !normalizeTime(f.record(key)).has_value();
        if (bad) missing << label;
        items << olcFramed(f.time(key, label), bad);
    }
    // The four times stand in one row when there is room and otherwise in two rows, block-off
    // beside takeoff and landing beside block-on.
    bl->addWidget(new OlcGrid(items, 4, 2, body));
    // In the duty view the night is not a choice; the constructor and the time and place fields
    // have it worked out instead.
    if (!options_.dutyView) {
        auto* row = new QHBoxLayout;
        row->addWidget(new IconLabel(leg.night() ? QStringLiteral("dark_mode") : QStringLiteral("light_mode"), 18, {}, body));
        auto* box = new QComboBox(body);
        box->setObjectName(QStringLiteral("leg/") + leg.id() + QStringLiteral("/night"));
        box->addItem(QStringLiteral("Day"), false);
        box->addItem(QStringLiteral("Night"), true);
        box->setCurrentIndex(leg.night() ? 1 : 0);
        Repo& repo = repo_;
        const QString id = leg.id();
        // activated fires for the user's choice and not for setCurrentIndex, so showing the stored
        // value writes nothing. Clearing nightAuto with the choice marks it as made by hand.
        connect(box, &QComboBox::activated, box, [&repo, id, box](int i) {
            repo.patch(Leg::recordType, id, {{"night", box->itemData(i).toBool()}, {"nightAuto", nullptr}});
        });
        row->addWidget(box);
        std::function<void()> relink;
        const auto computed = LegAuto::night(repo_, leg);
        // The way back to the worked out night is offered only when the night was set by hand and
        // can be worked out. It writes the value found while building this card.
        if (!leg.nightAuto() && computed)
            relink = [&repo, id, value = *computed] { repo.patch(Leg::recordType, id, {{"night", value}, {"nightAuto", true}}); };
        // There may be no marks to show, so the result is tested before it is named and placed.
        if (QWidget* marks = LinkedLook::trailing(leg.nightAuto(), nullptr, relink, QStringLiteral("the sun at the places and times"), body)) {
            marks->setObjectName(QStringLiteral("leg/") + leg.id() + QStringLiteral("/night-marks"));
            row->addWidget(marks);
        }
        row->addStretch();
        bl->addLayout(row);
    }
    if (f.linked) bl->addWidget(olcSource(QStringLiteral("Route and times from the recorded flight"), body, QStringLiteral("leg-times-source")));
    return group(QStringLiteral("times"), QStringLiteral("schedule"), QStringLiteral("Times"), missing, body);
}

QWidget* OfpLegCard::fuelGroup(const Leg& leg)
{
    const OlcFields f = olcFieldsOf(repo_, leg);
    auto* body = olcBody(this);
    auto* bl = static_cast<QVBoxLayout*>(body->layout());
    // An own fuel value comes first, so nothing is worked out when the leg has one.
    const std::optional<LegFuel> autoFob = leg.fob() ? std::nullopt : LegAuto::fob(repo_, leg, QDateTime::fromMSecsSinceEpoch(repo_.wallMillis()));
    // Fuel counts as missing only when it is neither stored on the leg nor found by LegAuto. A
    // worked out value fills the field without being written to the leg.
    const bool fobMissing = !leg.fob() && !autoFob;
    Repo& repo = repo_;
    const QString id = leg.id();
    auto* uplift = iconButton(QStringLiteral("leg/") + id + QStringLiteral("/fob-uplift"), kFuelPumpIcon,
                              QStringLiteral("Take FOB from a fuel uplift"), nullptr, {.autoRaise = true});
    const auto heli = ctx_.helicopter();
    const std::optional<QString> heliId = heli ? std::optional(heli->id()) : std::nullopt;
    // Closing the picker without a choice writes nothing. The chosen amount goes through
    // writeLegValue so that on a linked leg it is handled like a typed one.
    connect(uplift, &QToolButton::clicked, this, [this, &repo, id, heliId] {
        [](QPointer<OfpLegCard> card, Repo& repo, QString id, std::optional<QString> heliId) -> QCoro::Task<> {
            const auto choice = co_await pickFuelValue(card, repo, heliId);
            if (choice) writeLegValue(repo, id, QStringLiteral("fob"), choice->kg);
        }(QPointer<OfpLegCard>(this), repo, id, heliId);
    });
    AutoFieldOptions fobOptions;
    fobOptions.unit = QStringLiteral("kg");
    fobOptions.suffixView = uplift;
    fobOptions.automatic = f.isAuto(QStringLiteral("fob"));
    fobOptions.automaticSource = olcRecorded;
    fobOptions.relink = f.relinkOf(QStringLiteral("fob"));
    // The stored value wins over the worked out one; with neither, the field stays empty.
    const std::optional<double> fobShown = leg.fob() ? leg.fob() : autoFob ? std::optional(autoFob->value) : std::nullopt;
    QWidget* fob = olcFramed(f.number(QStringLiteral("fob"), options_.dutyView ? QStringLiteral("Before") : QStringLiteral("Fuel on board"), fobShown, fobOptions),
                             fobMissing);
    QStringList missing;
    if (fobMissing) missing << QStringLiteral("Fuel on board");
    if (options_.dutyView) {
        AutoFieldOptions endOptions;
        endOptions.unit = QStringLiteral("kg");
        endOptions.automatic = f.isAuto(QStringLiteral("fobEnd"));
        endOptions.automaticSource = olcRecorded;
        endOptions.relink = f.relinkOf(QStringLiteral("fobEnd"));
        auto* row = new QHBoxLayout;
        row->addWidget(fob, 1);
        row->addWidget(f.number(QStringLiteral("fobEnd"), QStringLiteral("After"), leg.fobEnd(), endOptions), 1);
        bl->addLayout(row);
        if (leg.fobEnd()) bl->addWidget(olcSource(QStringLiteral("After goes to the next flight as its fuel on board"), body, QStringLiteral("leg-fob-end-source")));
        // Fuel after the flight is asked for only once the block-on time can be read, so a leg
        // still to be flown is not marked incomplete for it.
        if (!leg.fobEnd() && normalizeTime(leg.blockOn())) missing << QStringLiteral("Fuel after the flight");
    } else {
        bl->addWidget(fob);
    }
    // Without any fuel on board, the company's standard fuel of the base is offered.
    const auto activity = ctx_.activity();
    // The offer needs an activity with ocReport() set, and below that a helicopter for which a
    // fuel column is found. If any of these is absent, the group just shows the fuel as missing.
    if (fobMissing && activity && activity->ocReport()) {
        const auto legHeli = LegAuto::helicopterOf(repo_, leg);
        const auto base = ctx_.base();
        const auto column = legHeli ? NtcFuel::forHelicopter(repo_, *legHeli, base ? std::optional(base->id()) : std::nullopt) : std::nullopt;
        if (column) {
            // The six parts are added into one amount: with 10, 120, 12, 0, 90 and 18 the button
            // reads "Default fuel 250 kg" and a click stores 250.
            const int total = column->startTaxi + column->trip + column->contingency + column->alternate + column->finalReserve + column->discretionary;
            auto* button = new QPushButton(materialIcon(kFuelPumpIcon), QStringLiteral("Default fuel ") + QString::number(total) + QStringLiteral(" kg"), body);
            button->setObjectName(QStringLiteral("leg/") + id + QStringLiteral("/default-fuel"));
            // Stored as a double, the same type that a typed amount gets from olcParseNumber.
            connect(button, &QPushButton::clicked, button, [&repo, id, total] { writeLegValue(repo, id, QStringLiteral("fob"), double(total)); });
            auto* row = new QHBoxLayout;
            row->addWidget(button);
            row->addStretch();
            bl->addLayout(row);
            bl->addWidget(olcSource(QStringLiteral("Default fuel: NTC 2024-08 \"Carburanti Standard per basi HEMS/HOFO\", Form NTC Ed.1 Rev.0, 29/11/2024"), body,
                                    QStringLiteral("leg-default-fuel-source")));
        }
    }
    QString source;
    // A worked out amount names where it came from. For a stored one the record does not tell how
    // it was set, so on a leg with a recording the text leaves both ways open.
    if (!leg.fob() && autoFob) source = QStringLiteral("Fuel on board ") + label(autoFob->source);
    else if (leg.fob()) source = leg.flightLogId() ? QStringLiteral("Fuel on board: set from the Flight tab or typed") : QStringLiteral("Fuel on board: typed");
    if (!source.isEmpty()) bl->addWidget(olcSource(source, body, QStringLiteral("leg-fob-source")));
    return group(QStringLiteral("fuel"), kFuelPumpIcon, QStringLiteral("Fuel"), missing, body);
}

QWidget* OfpLegCard::paxGroup(const Leg& leg)
{
    const OlcFields f = olcFieldsOf(repo_, leg);
    auto* body = olcBody(this);
    auto* bl = static_cast<QVBoxLayout*>(body->layout());
    const bool lineLeg = LineLegLookups::lineLeg(repo_, leg.id()).has_value();
    // Who boards, stays and leaves comes from the mission's passengers, except on a scheduled line leg.
    if (!lineLeg) bl->addWidget(Passengers::legPassengersLink(repo_, leg));
    // One stored count is enough for the leg to count as filled by hand; the worked out numbers
    // are then not shown for the other two either.
    const bool stored = !leg.record()["paxA"].is_null() || !leg.record()["paxC"].is_null() || !leg.record()["paxI"].is_null();
    // Worked out even when counts are stored, because the way back below is offered only if there
    // is something to go back to.
    const auto computation = LegAuto::pax(repo_, leg);
    const auto computed = stored ? std::nullopt : computation;
    Repo& repo = repo_;
    const QString id = leg.id();
    std::function<void()> back;
    // Clearing all three is what brings the worked out numbers back: if one stayed, the leg would
    // still count as filled by hand.
    if (stored && computation) back = [&repo, id] { repo.patch(Leg::recordType, id, {{"paxA", nullptr}, {"paxC", nullptr}, {"paxI", nullptr}}); };
    const QList<std::pair<QString, QString>> keys{{QStringLiteral("paxA"), QStringLiteral("Adults")},
                                                  {QStringLiteral("paxC"), QStringLiteral("Children")},
                                                  {QStringLiteral("paxI"), QStringLiteral("Infants")}};
    // These lists follow the order of keys, since the loop below pairs them by position.
    const QList<int> shown = computed ? QList<int>{computed->adults, computed->children, computed->infants}
                                      : QList<int>{leg.paxAdults(), leg.paxChildren(), leg.paxInfants()};
    const QString source = computed ? label(computed->source) : QString();
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    for (int i = 0; i < keys.size(); ++i) {
        AutoFieldOptions o;
        o.automatic = computed.has_value();
        o.automaticSource = source;
        o.relink = back;
        const QString key = keys[i].first;
        std::function<void(const Json&)> onNumber;
        // As soon as one count is stored, the worked out numbers no longer apply to the others.
        // All three are therefore written together: with 2, 1 and 0 shown, typing 3 adults stores
        // 3, 1 and 0.
        if (computed) {
            // The two other counts keep what they showed.
            const QList<int> counts = shown;
            onNumber = [&repo, id, key, counts](const Json& n) {
                FieldChanges c{{"paxA", counts[0]}, {"paxC", counts[1]}, {"paxI", counts[2]}};
                // Replaces the shown count for the edited field. An emptied field puts null here
                // while the other two are still stored.
                c.set(key, n);
                repo.patch(Leg::recordType, id, c);
            };
        }
        // Without worked out numbers onNumber is empty, and the field writes its own key alone. A
        // count of 0 shows as an empty field.
        row->addWidget(f.number(key, keys[i].second, double(shown[i]), o, onNumber), 1);
    }
    bl->addLayout(row);
    if (computed) bl->addWidget(olcSource(QStringLiteral("Passengers ") + source, body, QStringLiteral("leg-pax-source")));
    QStringList missing;
    // Passengers are demanded only on a scheduled line leg; on another leg, no counts at all still
    // leaves the group complete.
    if (!stored && !computed && lineLeg) missing << QStringLiteral("Passengers");
    return group(QStringLiteral("passengers"), QStringLiteral("group"), QStringLiteral("Passengers"), missing, body);
}

// Shows the presets in a bottom sheet and returns the chosen one, or nothing when the sheet is
// closed without a choice. The activity id is taken by value so that it stays valid while the
// coroutine waits.
QCoro::Task<std::optional<LidPreset>> pickLidPreset(QWidget* context, Repo& repo, std::optional<QString> activityId)
{
    const auto activity = Lookups::activity(repo, activityId);
    // Both lists are copies that live as long as the coroutine, so the position an entry answers
    // with still fits them if the store changes while the sheet is open. An unknown activity
    // simply gives no base presets.
    const QList<LidPreset> base = activity ? activity->lidPresets() : QList<LidPreset>{};
    const QList<LidPreset> global = Lookups::globalLidPresets(repo);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("lid-preset-sheet"));
    auto* column = new QVBoxLayout(content);
    column->addWidget(olcText(QStringLiteral("Preset LIDs") + (activity ? QStringLiteral(" · ") + activity->displayName() : QString()), content,
                              QStringLiteral("font-size:16px;font-weight:700;"), QStringLiteral("lid-preset-title")));
    auto* show = new QComboBox(content);
    show->setObjectName(QStringLiteral("lid-preset-show"));
    show->addItem(QStringLiteral("All (%1)").arg(base.size() + global.size()), QStringLiteral("all"));
    show->addItem(QStringLiteral("Base lids (%1)").arg(base.size()), QStringLiteral("base"));
    show->addItem(QStringLiteral("Global lids (%1)").arg(global.size()), QStringLiteral("global"));
    column->addWidget(show);
    auto* list = new QWidget(content);
    auto* ll = new QVBoxLayout(list);
    ll->setContentsMargins(0, 0, 0, 0);
    column->addWidget(list);
    column->addStretch();
    auto* sheet = new BottomSheet(context, content, BottomSheet::Options{.maxHeightFraction = 0.8});
    // An entry answers with its position: base lids first, then the global ones.
    const auto fill = [list, ll, base, global, sheet](bool showBase, bool showGlobal) {
        // Removes the entries of the previous filter. Only direct children are taken, as their own
        // children go with them.
        for (QWidget* w : list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->deleteLater();
        int shown = 0;
        // Captures by reference, which is fine because it is called only while fill runs; the
        // click handler below keeps its own copies.
        const auto add = [&](const LidPreset& p, int at, const QString& kind) {
            QStringList parts;
            if (!p.route().isEmpty()) parts << p.route();
            if (!p.note.isEmpty()) parts << p.note;
            parts << kind;
            auto* entry = new QPushButton(materialIcon(QStringLiteral("sell")), QStringLiteral("LID ") + p.lid + QStringLiteral("\n") + parts.join(QStringLiteral("  ·  ")), list);
            entry->setObjectName(QStringLiteral("lid-preset/") + QString::number(at));
            entry->setStyleSheet(QStringLiteral("text-align:left;"));
            entry->setFlat(true);
            // The position given to close() is what open() returns to the waiting coroutine.
            QObject::connect(entry, &QPushButton::clicked, sheet, [sheet, at] { sheet->close(at); });
            ll->addWidget(entry);
            ++shown;
        };
        if (showBase)
            for (int i = 0; i < base.size(); ++i) add(base[i], i, QStringLiteral("Base lid"));
        // Global presets are numbered after the base ones even when the filter hides the base
        // ones, so the answer means the same under each filter.
        if (showGlobal)
            for (int i = 0; i < global.size(); ++i) add(global[i], int(base.size()) + i, QStringLiteral("Global lid"));
        // Counts what the current filter shows, so the hint also appears for an empty base list
        // while global presets exist.
        if (shown == 0) {
            auto* none = olcText(QStringLiteral("No preset LIDs here\nBase lids are set on the activity, global lids on the Base page. You can always type a LID in the field."), list, {},
                                 QStringLiteral("lid-preset-none"));
            ll->addWidget(none);
        }
    };
    fill(true, true);
    // The handler keeps its own copy of fill, with the lists in it.
    QObject::connect(show, &QComboBox::activated, content, [show, fill](int i) {
        const QString v = show->itemData(i).toString();
        // Each filter switches off the other kind: "base" gives true and false, "global" gives
        // false and true, and "all" leaves both on.
        fill(v != u"global", v != u"base");
    });
    const std::optional<QVariant> result = co_await sheet->open();
    if (!result) co_return std::nullopt;
    const int at = result->toInt();
    // An answer outside both lists counts as no choice, so the lookup below cannot run past their
    // end.
    if (at < 0 || at >= base.size() + global.size()) co_return std::nullopt;
    // With 3 base and 2 global presets, position 1 is the second base preset and position 4 is
    // global[4 - 3], the second global one.
    LidPreset chosen = at < base.size() ? base[at] : global[at - base.size()];
    co_return chosen;
}
