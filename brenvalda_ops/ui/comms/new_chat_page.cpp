/*
 * Lets a person pick whom or which group to write to, and hands back the id of that chat. Typing
 * sets query_ and rebuilds the body: build() finds the person the page acts for, chatFacts() reads
 * and filters the store once, and the card and list methods turn that snapshot into tiles. A click
 * on a tile ends in open(), whose signal completes the result that choose() awaits. The widgets
 * below the search field are thrown away at each rebuild, so what must last, the query and the
 * unfolded groups, is kept in members.
 */
#include "ui/comms/new_chat_page.h"

#include "comms/coc_person.h"
#include "comms/comms_lookups.h"
#include "model/custom_group.h"
#include "model/lookups.h"
#include "model/roles.h"
#include "services/repo.h"
#include "ui/comms/chat_messages.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/standard_keys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString newChatGroupIcon(PeopleGroup group)
{
    switch (group) {
    case PeopleGroup::pilots: return QStringLiteral("flight");
    case PeopleGroup::captain: return QStringLiteral("flight_takeoff");
    case PeopleGroup::copilot: return QStringLiteral("airline_seat_recline_normal");
    case PeopleGroup::technician: return QStringLiteral("build");
    case PeopleGroup::office: return QStringLiteral("work");
    case PeopleGroup::safetyOffice: return QStringLiteral("health_and_safety");
    case PeopleGroup::management: return QStringLiteral("military_tech");
    case PeopleGroup::nurse: return QStringLiteral("healing");
    case PeopleGroup::medic: return QStringLiteral("medical_services");
    case PeopleGroup::alpineRescuer: return QStringLiteral("landscape");
    case PeopleGroup::softwareSpecialist: return QStringLiteral("code");
    default: return QStringLiteral("person_outline");
    }
}

// The label has no parent yet; the layout it is added to gives it one. The text is upper-cased
// here, so callers pass it in normal case ("Bases" shows as "BASES").
QLabel* newChatHeading(const QString& text, const QColor& colour)
{
    auto* label = new QLabel(text.toUpper());
    QFont f = label->font();
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1; margin-top: 8px;").arg(colour.name()));
    return label;
}

// A tappable row: leading widget, title, subtitle.
QPushButton* newChatTile(const QString& name, QWidget* leading, const QString& title, const QString& subtitle, bool semiBold = false)
{
    auto* tile = new QPushButton;
    tile->setObjectName(name);
    tile->setFlat(true);
    tile->setMinimumHeight(52);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(8, 4, 8, 4);
    leading->setParent(tile);
    // The widgets inside the row let mouse events through, so a press lands on the button wherever
    // the row is hit.
    leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(leading);
    auto* texts = new QVBoxLayout;
    auto* t = new QLabel(title, tile);
    t->setObjectName(QStringLiteral("tile-title"));
    if (semiBold) {
        QFont f = t->font();
        f.setWeight(QFont::DemiBold);
        t->setFont(f);
    }
    t->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(t);
    if (!subtitle.isEmpty()) {
        auto* s = new QLabel(subtitle, tile);
        s->setObjectName(QStringLiteral("tile-subtitle"));
        s->setWordWrap(true);
        s->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(s);
    }
    row->addLayout(texts, 1);
    return tile;
}

QLabel* newChatCircle(const QString& icon)
{
    auto* box = new QLabel;
    box->setFixedSize(36, 36);
    box->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px;").arg(cssColour(ScreenColours::now().red)));
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new IconLabel(icon, 20, ScreenColours::now().onFill, box), 0, Qt::AlignCenter);
    return box;
}

// Ids without a base in the store and bases without a name are left out, so three ids of which one
// is unknown give two names with one comma. The order is that of the region's own list.
QString regionBases(const Repo& repo, const CocRegion& region)
{
    QStringList names;
    for (const QString& id : region.baseIds())
        if (const std::optional<Base> base = Lookups::base(repo, id); base && !base->name().isEmpty()) names << base->name();
    return names.join(QStringLiteral(", "));
}

} // namespace

NewChatPage::NewChatPage(Repo& repo, std::optional<QString> onBehalfOf, QWidget* parent)
    : QWidget(parent), repo_(repo), onBehalfOf_(std::move(onBehalfOf))
{
    setObjectName(QStringLiteral("new-chat-page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    // The field is made outside the rebuilt body, so the rebuild at each change of the text leaves
    // its content, cursor and focus alone.
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("new-chat-search"));
    search_->setPlaceholderText(QStringLiteral("Search by name or role"));
    markSearchField(search_);
    search_->addAction(materialIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    // In the page's 900 column, above the lists that the store rebuilds.
    search_->setMaximumWidth(900);
    auto* searchRow = new QHBoxLayout;
    searchRow->addStretch(0);
    searchRow->addWidget(search_, 1);
    searchRow->addStretch(0);
    layout->addLayout(searchRow);
    body_ = new RepoBuilder(repo_, [this] { return build(); }, this);
    layout->addWidget(body_, 1);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        query_ = text.trimmed();
        body_->rebuild();
    });
    // The first build is asked for by hand, as the field starts empty and no textChanged has come
    // yet.
    body_->rebuild();
}

// Shows the page and waits for its outcome: the chat's id, or nullopt when the page goes away
// without a choice. The result object is captured by value in both handlers, so they can still
// complete it whatever the state of this coroutine's own frame.
QCoro::Task<std::optional<QString>> NewChatPage::choose(QWidget* from, Repo& repo, std::optional<QString> onBehalfOf)
{
    auto* page = new NewChatPage(repo, std::move(onBehalfOf));
    auto* scaffold = new PageScaffold(QStringLiteral("New chat"), page);
    ModalResult<QString> result;
    connect(page, &NewChatPage::chosen, scaffold, [result, scaffold](const QString& id) {
        // The id goes in before the page is popped, because the destruction of the scaffold
        // completes the same result with nullopt. In the other order a choice could be reported as
        // none.
        result.complete(id);
        popPage(scaffold);
    });
    connect(scaffold, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    // A page that was not pushed can never be chosen from, so waiting on the result would have no
    // end.
    if (!pushPage(from, scaffold)) co_return std::nullopt;
    co_return co_await result;
}

// The common end of the tiles and of a sent mission. The page only reports the id; showing the
// chat is left to whoever listens to the signal.
void NewChatPage::open(const QString& chatId)
{
    Q_EMIT chosen(chatId);
}

// The subtitle is the roles, then the home base: two roles and a base read "role, role · base",
// and a missing part takes its separator with it. The chat's id is worked out from the owner, who
// may be someone other than the signed-in user, and copied into the handler, since both persons
// are gone by the time of a click.
QWidget* NewChatPage::personTile(const Person& owner, const Person& person)
{
    QStringList roles;
    for (UserRole role : person.roles()) roles << label(role);
    QStringList parts;
    if (!roles.isEmpty()) parts << roles.join(QStringLiteral(", "));
    if (const std::optional<Base> home = Lookups::base(repo_, person.homeBaseId())) parts << home->name();
    auto* tile = newChatTile(QStringLiteral("new-chat-person-") + person.id(), new PersonAvatar(repo_, &person.record(), 36),
                             person.fullName(), parts.join(QStringLiteral(" · ")));
    connect(tile, &QPushButton::clicked, this, [this, id = ChatIds::direct(owner.id(), person.id())] { open(id); });
    return tile;
}

QWidget* NewChatPage::group(const QString& title, const QString& icon, const QList<QWidget*>& tiles)
{
    // The key names the box and also finds its fold state in openGroups_, which is how a group
    // stays unfolded after a rebuild has replaced its widgets.
    const QString key = QStringLiteral("new-chat-") + title;
    auto* box = new QWidget;
    box->setObjectName(key);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    // The icon, the title and, at the far end, how many people the group holds.
    auto* head = new QToolButton(box);
    head->setObjectName(QStringLiteral("group-head"));
    head->setAutoRaise(true);
    head->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    head->setAccessibleName(title);
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(6, 4, 10, 4);
    headRow->setSpacing(8);
    headRow->addWidget(new IconLabel(icon, 18, {}, head));
    auto* titleLabel = new QLabel(title, head);
    titleLabel->setObjectName(QStringLiteral("group-title"));
    headRow->addWidget(titleLabel, 1);
    auto* count = new QLabel(QString::number(tiles.size()), head);
    count->setObjectName(QStringLiteral("group-count"));
    headRow->addWidget(count);
    // This runs after the icon, title and count are in place, since it reaches only children that
    // exist by now; a label added later would need the flag set too.
    for (QWidget* child : head->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A tool button's own size hint counts its text and icon but not a layout put inside it, so
    // the height has to come from the row.
    head->setMinimumHeight(headRow->sizeHint().height());
    v->addWidget(head);
    auto* members = new QWidget(box);
    auto* mv = new QVBoxLayout(members);
    mv->setContentsMargins(16, 0, 0, 0);
    for (QWidget* t : tiles) mv->addWidget(t);
    members->setVisible(openGroups_.value(key, false));
    v->addWidget(members);
    // The click changes the stored state and the visible widget together, without a rebuild. A
    // group not yet in the map counts as folded, so its first click stores true. The members
    // pointer is good for as long as the head can be clicked, as both belong to the same box.
    connect(head, &QToolButton::clicked, this, [this, key, members] {
        openGroups_[key] = !openGroups_.value(key, false);
        members->setVisible(openGroups_[key]);
    });
    return box;
}

namespace {

// A person is found by a part of the name or of a role's name.
bool newChatMatches(const Person& p, const QString& q)
{
    // The query must arrive in lower case, as chatFacts() makes it, because only the names are
    // lowered here. An empty query matches everyone, and a match may sit anywhere in the text:
    // "ann" finds "Joanna".
    if (q.isEmpty() || p.fullName().toLower().contains(q)) return true;
    for (UserRole role : p.roles())
        if (label(role).toLower().contains(q)) return true;
    return false;
}

} // namespace

// Whom the page's person can reach and what the search leaves, read once before building.
struct NewChatPage::ChatFacts {
    // A reference to the person held in build(), so these facts must not outlive that call. Click
    // handlers therefore copy the ids they need and never keep the struct.
    const Person& owner;
    // One moment for all the region and base checks and for the end of a join, so the lists of one
    // build agree with each other.
    QDateTime now;
    QColor primary;
    QString q;
    // Everyone but the owner, split in two: operation centres go to the card, the rest to the
    // people lists.
    QList<Person> centres, plain;
    // The first list holds the owner's regions before the search, the second those the search
    // leaves. The two base lists below are both already filtered.
    QList<CocRegion> regions, matchingRegions;
    QList<Base> memberBases, joinBases;
    QList<Person> matchingCentres;
    // A new mission, for those who may send missions to a base.
    bool offerMission = false;
};

QWidget* NewChatPage::build()
{
    auto* body = new PageBody(900, {0, 8, 0, 24});
    // The person acted for comes first; when none is given or the id is not found, the signed-in
    // person takes the place. With neither there is no one to work out chats for, and the body
    // stays empty.
    std::optional<Person> owner = Lookups::person(repo_, onBehalfOf_);
    if (!owner) owner = repo_.signedInPerson();
    if (!owner) return body;
    const ChatFacts f = chatFacts(*owner);
    // The card is left out when it would hold nothing but its title.
    if (f.offerMission || !f.matchingCentres.isEmpty() || !f.matchingRegions.isEmpty() || !f.memberBases.isEmpty())
        body->addWidget(centresCard(f));
    // An empty query gives the grouped, foldable view; otherwise the hits come as one flat list,
    // so that none is hidden in a folded group.
    if (f.q.isEmpty()) addPeopleGroups(body, f);
    else addFoundPeople(body, f);
    if (!f.joinBases.isEmpty()) addJoinTiles(body, f);
    return body;
}

NewChatPage::ChatFacts NewChatPage::chatFacts(const Person& owner) const
{
    ChatFacts f{.owner = owner};
    f.now = commsNow(repo_);
    f.primary = displayThemeOf(this).scheme.primary;
    f.q = query_.toLower();
    for (const Person& p : Lookups::people(repo_)) {
        // The owner is skipped here, which keeps a chat with oneself out of every list built from
        // these two.
        if (p.id() == owner.id()) continue;
        (CocPerson::isCoc(p) ? f.centres : f.plain) << p;
    }
    for (const CocRegion& r : CommsLookups::cocRegions(repo_))
        if (CommsRules::inRegion(owner, r, repo_, f.now)) f.regions << r;
    // The prefix makes the search follow the title on the tile: "oc" finds each of the owner's
    // regions, and "oc no" one named "North".
    for (const CocRegion& r : f.regions)
        if (f.q.isEmpty() || (QStringLiteral("oc ") + r.displayName()).toLower().contains(f.q)) f.matchingRegions << r;
    // No test for an empty query is needed, since every string contains the empty one. Bases the
    // owner is in now become open chats, the others become offers to join, so a base is never in
    // both lists.
    for (const Base& b : Lookups::bases(repo_)) {
        if (!(QStringLiteral("base ") + b.name()).toLower().contains(f.q)) continue;
        (CommsRules::inBase(owner, b.id(), repo_, f.now) ? f.memberBases : f.joinBases) << b;
    }
    for (const Person& c : f.centres)
        if (newChatMatches(c, f.q)) f.matchingCentres << c;
    // Centres are ordered by name, and those with equal names keep the store's order. The plain
    // people are not sorted and stay as the store lists them.
    std::stable_sort(f.matchingCentres.begin(), f.matchingCentres.end(),
                     [](const Person& a, const Person& b) { return a.fullName() < b.fullName(); });
    // The offer needs at least one base the owner may send a mission to. The search treats it like
    // any other entry: "miss" keeps it, "nurse" drops it.
    f.offerMission = !CommsRules::missionBases(owner, repo_).isEmpty() && (f.q.isEmpty() || QStringLiteral("new mission").contains(f.q));
    return f;
}

// The operation centres: a new mission, the centres and region chats, and the person's base groups.
QFrame* NewChatPage::centresCard(const ChatFacts& f)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("new-chat-centres"));
    // The rule names this one frame. QLabel is a QFrame too, so a rule for the bare type would
    // paint the background and corners on the labels inside as well.
    card->setStyleSheet(QStringLiteral("QFrame#new-chat-centres { background: %1; border-radius: 12px; }")
                            .arg(displayThemeOf(this).scheme.errorContainer.name()));
    auto* v = new QVBoxLayout(card);
    auto* head = new QHBoxLayout;
    head->addWidget(new IconLabel(QStringLiteral("support_agent"), 20, {}, card));
    auto* title = new QLabel(QStringLiteral("Operation Centers"), card);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    head->addWidget(title, 1);
    v->addLayout(head);
    if (f.offerMission) {
        auto* tile = newChatTile(QStringLiteral("new-chat-mission"), newChatCircle(QStringLiteral("emergency")),
                                 QStringLiteral("New mission"),
                                 QStringLiteral("For the crew on duty at a base, in the chat of its region"), true);
        connect(tile, &QPushButton::clicked, this, [this] {
            // The mission's chat opens once it is sent.
            if (pageOpeners().newMission)
                pageOpeners().newMission(this, repo_, onBehalfOf_, [this](const QString& chatId) { open(chatId); });
        });
        v->addWidget(tile);
    }
    // The Alpine test comes first, so an Alpine centre that serves "all" regions is listed under
    // the Alpine heading and not at the top. The centres for all regions go straight under the
    // card's title, without a heading of their own.
    QList<Person> allRegion, alpine, regional;
    for (const Person& c : f.matchingCentres) {
        if (CocPerson::isAlpineCentre(c)) alpine << c;
        else if (CocPerson::cocRegionId(c) == QLatin1String("all")) allRegion << c;
        else regional << c;
    }
    for (const Person& c : allRegion) v->addWidget(centreTile(f.owner, c));
    // Each matching region gives two tiles, its Alpine chat here and its operation centre chat
    // below, so one region is enough to show both headings even when no centre matches.
    if (!alpine.isEmpty() || !f.matchingRegions.isEmpty()) {
        v->addWidget(newChatHeading(QStringLiteral("Alpine Operation Centers"), f.primary));
        for (const Person& c : alpine) v->addWidget(centreTile(f.owner, c));
        for (const CocRegion& r : f.matchingRegions) v->addWidget(regionTile(r, true));
    }
    if (!regional.isEmpty() || !f.matchingRegions.isEmpty()) {
        v->addWidget(newChatHeading(QStringLiteral("Regional Operation Centers"), f.primary));
        for (const Person& c : regional) v->addWidget(centreTile(f.owner, c));
        for (const CocRegion& r : f.matchingRegions) v->addWidget(regionTile(r, false));
    }
    if (!f.memberBases.isEmpty()) {
        v->addWidget(newChatHeading(QStringLiteral("Base groups"), f.primary));
        for (const Base& b : f.memberBases) {
            auto* tile = newChatTile(QStringLiteral("new-chat-base-") + b.id(), newChatCircle(QStringLiteral("warehouse")),
                                     QStringLiteral("Base ") + b.name() + QStringLiteral(" group"),
                                     QStringLiteral("Everyone on duty or on the roster there today, with the Brenvalda Operation Center"), true);
            // The owner is already in these bases, so the chat opens with nothing written first,
            // unlike the join tiles further down.
            connect(tile, &QPushButton::clicked, this, [this, id = ChatIds::base(b.id())] { open(id); });
            v->addWidget(tile);
        }
    }
    return card;
}

// An operation centre, with the region it serves.
QWidget* NewChatPage::centreTile(const Person& owner, const Person& c)
{
    const QString regionId = CocPerson::cocRegionId(c);
    QString sub;
    if (regionId == QLatin1String("all")) sub = QStringLiteral("All regions");
    else {
        // A centre whose region is not in the store still gets its tile, with "Region -" below the
        // name.
        const std::optional<CocRegion> r = CommsLookups::cocRegion(repo_, regionId);
        sub = QStringLiteral("Region ") + (r ? r->displayName() : QStringLiteral("-"));
    }
    auto* tile = newChatTile(QStringLiteral("new-chat-centre-") + c.id(),
                             newChatCircle(CocPerson::isAlpineCentre(c) ? QStringLiteral("landscape") : QStringLiteral("support_agent")),
                             c.fullName(), sub, true);
    connect(tile, &QPushButton::clicked, this, [this, id = ChatIds::direct(owner.id(), c.id())] { open(id); });
    return tile;
}

// A region's chat, the operation centre's or the Alpine one, with the bases in it.
QWidget* NewChatPage::regionTile(const CocRegion& r, bool isAlpine)
{
    // The operation centre's chat uses the region's id as it is, the Alpine one an id derived from
    // it. The tile's object name is built from the result, which keeps the two tiles of one region
    // apart.
    const QString id = isAlpine ? ChatIds::alpine(r.id()) : r.id();
    auto* tile = newChatTile(QStringLiteral("new-chat-region-") + id,
                             newChatCircle(isAlpine ? QStringLiteral("landscape") : QStringLiteral("chat")),
                             (isAlpine ? QStringLiteral("Alpine ") : QStringLiteral("OC ")) + r.displayName() + QStringLiteral(" chat"),
                             (isAlpine ? QStringLiteral("The Alpine rescue centre and the crews of ")
                                       : QStringLiteral("The operation center and the crews of ")) + regionBases(repo_, r),
                             true);
    connect(tile, &QPushButton::clicked, this, [this, id] { open(id); });
    return tile;
}

// Without a search: the people by role group, the others, by home base and by user-made group.
void NewChatPage::addPeopleGroups(PageBody* body, const ChatFacts& f)
{
    body->addWidget(newChatHeading(QStringLiteral("People"), f.primary));
    // A person is listed under each role group they belong to, so someone in two groups has two
    // tiles that open the same chat. The coc group is passed over because the centres stand on the
    // card, and a group with nobody in it gets no box.
    for (PeopleGroup g : allPeopleGroups) {
        if (g == PeopleGroup::coc) continue;
        QList<QWidget*> tiles;
        for (const Person& p : f.plain)
            if (p.inGroup(g)) tiles << personTile(f.owner, p);
        if (!tiles.isEmpty()) body->addWidget(group(label(g), newChatGroupIcon(g), tiles));
    }
    // Those left over from the loop above. The test must pass over the same group as that loop, or
    // a person could end up in neither place.
    QList<QWidget*> others;
    for (const Person& p : f.plain) {
        bool any = false;
        for (PeopleGroup g : allPeopleGroups)
            if (g != PeopleGroup::coc && p.inGroup(g)) any = true;
        if (!any) others << personTile(f.owner, p);
    }
    if (!others.isEmpty()) body->addWidget(group(QStringLiteral("Others"), QStringLiteral("person_outline"), others));
    body->addWidget(newChatHeading(QStringLiteral("Bases"), f.primary));
    // These boxes go by home base, whatever the person's duty today, and cover all bases, not just
    // the owner's. They repeat people already shown by role; someone without a known home base is
    // missing here only.
    for (const Base& b : Lookups::bases(repo_)) {
        QList<QWidget*> tiles;
        for (const Person& p : f.plain)
            if (p.homeBaseId() == b.id()) tiles << personTile(f.owner, p);
        if (!tiles.isEmpty()) body->addWidget(group(b.name(), QStringLiteral("location_city"), tiles));
    }
    const QList<CustomGroup> custom = Lookups::customGroups(repo_);
    if (!custom.isEmpty()) {
        body->addWidget(newChatHeading(QStringLiteral("Groups"), f.primary));
        for (const CustomGroup& cg : custom) {
            QList<QWidget*> tiles;
            // Only plain people are counted, so a user-made group whose members are just centres
            // or the owner gets no box.
            for (const Person& p : f.plain)
                if (cg.hasMember(p.id())) tiles << personTile(f.owner, p);
            const QString name = cg.name().isEmpty() ? QStringLiteral("Unnamed group") : cg.name();
            if (!tiles.isEmpty()) body->addWidget(group(name, QStringLiteral("group"), tiles));
        }
    }
}

// With a search: the people it finds, or "Nobody found".
void NewChatPage::addFoundPeople(PageBody* body, const ChatFacts& f)
{
    int shown = 0;
    for (const Person& p : f.plain)
        if (newChatMatches(p, f.q)) {
            body->addWidget(personTile(f.owner, p));
            ++shown;
        }
    // Centres that match are shown on the card and are not in the count, so they are asked about
    // separately before the page says that nobody was found.
    if (shown == 0 && f.matchingCentres.isEmpty() && f.regions.isEmpty())
        body->addWidget(new EmptyHint(QStringLiteral("search_off"), QStringLiteral("Nobody found")));
}

// The base chats the person may join for 24 hours.
void NewChatPage::addJoinTiles(PageBody* body, const ChatFacts& f)
{
    body->addWidget(newChatHeading(QStringLiteral("Join a base chat"), f.primary));
    // One end time is worked out for all the tiles of this build and copied as text into each
    // handler.
    const QString until = commsTimeText(f.now.addMSecs(joinMillis));
    for (const Base& b : f.joinBases) {
        auto* tile = newChatTile(QStringLiteral("new-chat-join-") + b.id(), newChatCircle(QStringLiteral("warehouse")),
                                 QStringLiteral("Base ") + b.name(), QStringLiteral("You leave by yourself after 24 hours"));
        // The tile's layout is its row, in which the texts take the spare width, so a widget added
        // now lands at the far end.
        tile->layout()->addWidget(new IconLabel(QStringLiteral("login"), 20, {}, tile));
        connect(tile, &QPushButton::clicked, this, [this, ownerId = f.owner.id(), baseId = b.id(), until] {
            // The join is written before the chat opens, so the membership is already on its way
            // to the store when the chat is shown. The patch sets one field named after the base's
            // chat in the owner's own record, so joining a second base does not replace the first.
            repo_.patch(ChatRead::recordType, ChatRead::idFor(ownerId),
                        FieldChanges{}.set(ChatRead::joinKey(ChatIds::base(baseId)), until));
            open(ChatIds::base(baseId));
        });
        body->addWidget(tile);
    }
}
