#include "ui/base/roster_overview.h"

#include "model/hangar.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "roster/presentation_team.h"
#include "services/repo.h"
#include "skills/skills.h"
#include "ui/base/brush_bar.h"
#include "ui/base/roster_edit.h"
#include "ui/base/roster_event_editor.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/person_picker.h"

#include <QVBoxLayout>

// The brush bar: what it shows and what its choices change.

void RosterOverview::refreshBrushBar()
{
    if (!editor_->editable) return;
    if (!bar_) {
        BrushBarCallbacks cb = brushSelectionCallbacks();
        addBrushPaintCallbacks(cb);
        bar_ = new BrushBar(std::move(cb), brushBar_);
        brushLayout_->addWidget(bar_);
    }

    const RecordLookup& lookup = repo_;
    guestPeople_.clear();
    BrushBarValues v;
    v.kind = editor_->kind;
    v.mode = editor_->mode;
    v.teamPicking = editor_->picking;
    if (tab_ == RosterPart::helicopter) v.kinds = QSet<BrushKind>{BrushKind::helicopter, BrushKind::flightPlan};
    else if (tab_ != RosterPart::overview) v.kinds = QSet<BrushKind>{BrushKind::people, BrushKind::team, BrushKind::event};
    addBrushPeople(v);
    v.teamHelicopters = tab_ == RosterPart::overview;
    if (RosterParts::helicopters(tab_)) {
        for (const Helicopter& h : Lookups::helicopters(lookup))
            if (!h.registration().isEmpty()) v.helicopters.append(h);
        std::stable_sort(v.helicopters.begin(), v.helicopters.end(),
                         [](const Helicopter& a, const Helicopter& b) { return a.registration() < b.registration(); });
    }
    v.helicopterId = editor_->heli;
    addBrushEventKinds(v);
    v.eventKind = editor_->event;
    for (const SyncRecord* r : repo_.ofType(PresetRoute::recordType))
        if (!r->isDeleted()) v.presets.append(PresetRoute(*r));
    v.flightPlanId = editor_->route;
    v.stayPlaces = StayLookups::stayPlaces(lookup);
    bar_->setValues(std::move(v));
}

// What the bar's kind, mode, people, team places and presentation team change.
BrushBarCallbacks RosterOverview::brushSelectionCallbacks()
{
    BrushBarCallbacks cb;
    const auto changed = [this] { rebuild(); };
    cb.onKind = [this, changed](BrushKind k) {
        editor_->kind = k;
        changed();
    };
    cb.onMode = [this, changed](BrushMode m) {
        editor_->mode = m;
        changed();
    };
    cb.onAddPerson = [this] { addToBrush(); };
    cb.onRemovePerson = [this, changed](const QString& id) {
        editor_->people.removeAll(id);
        editor_->teamExtras.removeAll(id);
        changed();
    };
    cb.onPickSlot = [this](TeamSlot slot) { pickSlot(slot); };
    cb.onClearSlot = [this, changed](TeamSlot slot) {
        editor_->team.removeIf([slot](const TeamMember& m) { return m.slot == slot; });
        changed();
    };
    cb.onPresentationTeam = [this, changed] {
        const auto made = PresentationTeam::make(repo_, RosterParts::slots(tab_), repo_.signedInPerson());
        if (!made.refusal.isEmpty()) {
            showMessage(this, made.refusal);
            return;
        }
        editor_->team = made.team;
        if (editor_->mode == BrushMode::remove) editor_->mode = BrushMode::add;
        changed();
    };
    return cb;
}

// What the helicopter, event, flight plan, labels, stop, team picker and stay change; choosing
// something to paint turns the mode back to add.
void RosterOverview::addBrushPaintCallbacks(BrushBarCallbacks& cb)
{
    const auto changed = [this] { rebuild(); };
    const auto toAdd = [this] {
        if (editor_->mode != BrushMode::add) editor_->mode = BrushMode::add;
    };
    cb.onHelicopter = [this, changed, toAdd](const std::optional<QString>& id) {
        editor_->heli = id;
        if (id) toAdd();
        changed();
    };
    cb.onEventKind = [this, changed, toAdd](const std::optional<QString>& kind) {
        editor_->event = kind;
        if (kind) toAdd();
        changed();
    };
    cb.onFlightPlan = [this, changed, toAdd](const std::optional<QString>& id) {
        editor_->route = id;
        if (id) toAdd();
        changed();
    };
    cb.onAddLabel = [this] { editLabel(std::nullopt); };
    cb.onEditLabel = [this](const QString& id) { editLabel(id); };
    cb.onStop = [this, changed] {
        switch (editor_->kind) {
        case BrushKind::people: editor_->people.clear(); break;
        case BrushKind::team:
            editor_->team.clear();
            editor_->teamExtras.clear();
            break;
        case BrushKind::flightPlan:
            editor_->route.reset();
            editor_->heli.reset();
            break;
        case BrushKind::helicopter: editor_->heli.reset(); break;
        case BrushKind::event: editor_->event.reset(); break;
        }
        editor_->picking = false;
        editor_->mode = BrushMode::add;
        changed();
    };
    cb.onTeamPicker = [this, changed] {
        editor_->picking = !editor_->picking;
        changed();
    };
    cb.onStay = [this](const std::optional<QString>& placeId) { stayForBrush(this, repo_, editor_->active(), shownMonth(), placeId); };
}

// A person of the brush; a guest becomes a person kept in guestPeople_ while the bar shows it.
std::optional<Person> RosterOverview::brushPerson(const QString& id)
{
    if (RosterGuest::isGuestId(id)) {
        const auto g = editor_->guests.constFind(id.mid(6));
        if (g == editor_->guests.constEnd()) return std::nullopt;
        guestPeople_.push_back(std::make_unique<SyncRecord>(g->personRecord()));
        return Person(*guestPeople_.back());
    }
    const RecordLookup& lookup = repo_;
    return Lookups::person(lookup, id);
}

// The people brush, who paints, the team places with the team's colour, and the extras.
void RosterOverview::addBrushPeople(BrushBarValues& v)
{
    for (const QString& id : editor_->people)
        if (auto p = brushPerson(id)) v.people.append(*p);
    for (const QString& id : editor_->active())
        if (auto p = brushPerson(id)) v.active.append(*p);
    if (v.kind == BrushKind::team)
        for (const QString& id : editor_->teamExtras)
            if (auto p = brushPerson(id)) v.active.append(*p);
    v.slots = RosterParts::slots(tab_);
    QStringList teamIds;
    for (const TeamMember& m : editor_->team)
        if (auto p = brushPerson(m.personId)) {
            v.team.append({m.slot, *p});
            teamIds.append(m.personId);
        }
    const RecordLookup& lookup = repo_;
    if (!teamIds.isEmpty()) v.teamColour = Lookups::teamColorFor(lookup, Roster::paintedTeamOf(teamIds));
    for (const QString& id : editor_->teamExtras)
        if (auto p = brushPerson(id)) v.teamExtras.append(*p);
}

// Every kind that may be painted, also those the window holds no event of yet: the meeting,
// each course, each label in use and each aircraft of the hangar.
void RosterOverview::addBrushEventKinds(BrushBarValues& v) const
{
    const RecordLookup& lookup = repo_;
    QStringList kinds{QStringLiteral("meeting")};
    for (const SkillNode& course : SkillLookups::courseList(lookup).courses()) kinds.append(QStringLiteral("course:") + course.id);
    for (const RosterLabel& l : RosterEventLookups::rosterLabels(lookup))
        kinds.append(RosterEventKind::label(l.id().mid(RosterLabel::recordId(QString()).size())));
    for (const Aircraft& a : HangarLookups::aircraftList(lookup)) kinds.append(RosterEventKind::aircraft(a.id()));
    for (const QString& kind : kinds)
        v.eventKinds.append({RosterEventLookups::eventColor(lookup, kind), kind, RosterEventLookups::eventName(lookup, kind)});
}

QDate RosterOverview::shownMonth() const
{
    const int first = std::clamp(static_cast<int>(std::floor(grid_->scrollX() / model_->dayWidth())), 0, model_->span() - 1);
    return model_->dayAt(first);
}

QCoro::Task<> RosterOverview::pickSlot(TeamSlot slot)
{
    QPointer<RosterOverview> self(this);
    const QList<UserRole> roles = userRoles(slot);
    const std::optional<QList<UserRole>> onlyRoles = roles.isEmpty() ? std::nullopt : std::optional<QList<UserRole>>(roles);
    const auto choice = co_await pickRosterPerson(this, repo_, label(slot) + QStringLiteral(" of the team"), onlyRoles);
    if (!self || !choice || !choice->person) co_return;
    const QString id = choice->person->id();
    editor_->team.removeIf([&](const TeamMember& m) { return m.slot == slot || m.personId == id; });
    editor_->team.append({slot, id});
    if (editor_->mode == BrushMode::remove) editor_->mode = BrushMode::add;
    rebuild();
}

QCoro::Task<> RosterOverview::editLabel(std::optional<QString> labelId)
{
    QPointer<RosterOverview> self(this);
    const bool adding = !labelId;
    const auto saved = co_await RosterEventEditor::editRosterLabel(this, repo_, labelId);
    if (!self) co_return;
    if (adding && saved) {
        editor_->event = RosterEventKind::label(*saved);
        editor_->mode = BrushMode::add;
    }
    rebuild();
}

QCoro::Task<> RosterOverview::addToBrush()
{
    QPointer<RosterOverview> self(this);
    const auto choice = co_await pickRosterPerson(this, repo_, QStringLiteral("Add to the brush"));
    if (!self || !choice) co_return;
    QString id;
    if (choice->person) id = choice->person->id();
    else {
        const QString guestId = newId();
        editor_->guests.insert(guestId, RosterGuest{guestId, choice->name.value_or(QString()),
                                                    choice->weight ? std::optional<Number>(*choice->weight) : std::nullopt, choice->kind});
        id = QStringLiteral("guest:") + guestId;
    }
    if (!editor_->people.contains(id)) editor_->people.append(id);
    editor_->kind = BrushKind::people;
    if (editor_->mode == BrushMode::remove) editor_->mode = BrushMode::add;
    rebuild();
}
