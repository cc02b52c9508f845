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
    body_->rebuild();
}

QCoro::Task<std::optional<QString>> NewChatPage::choose(QWidget* from, Repo& repo, std::optional<QString> onBehalfOf)
{
    auto* page = new NewChatPage(repo, std::move(onBehalfOf));
    auto* scaffold = new PageScaffold(QStringLiteral("New chat"), page);
    ModalResult<QString> result;
    connect(page, &NewChatPage::chosen, scaffold, [result, scaffold](const QString& id) {
        result.complete(id);
        popPage(scaffold);
    });
    connect(scaffold, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    if (!pushPage(from, scaffold)) co_return std::nullopt;
    co_return co_await result;
}

void NewChatPage::open(const QString& chatId)
{
    Q_EMIT chosen(chatId);
}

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
    for (QWidget* child : head->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    head->setMinimumHeight(headRow->sizeHint().height());
    v->addWidget(head);
    auto* members = new QWidget(box);
    auto* mv = new QVBoxLayout(members);
    mv->setContentsMargins(16, 0, 0, 0);
    for (QWidget* t : tiles) mv->addWidget(t);
    members->setVisible(openGroups_.value(key, false));
    v->addWidget(members);
    connect(head, &QToolButton::clicked, this, [this, key, members] {
        openGroups_[key] = !openGroups_.value(key, false);
        members->setVisible(openGroups_[key]);
    });
    return box;
}

QWidget* NewChatPage::build()
{
    auto* body = new PageBody(900, {0, 8, 0, 24});
    std::optional<Person> owner = Lookups::person(repo_, onBehalfOf_);
    if (!owner) owner = Lookups::person(repo_, repo_.userId());
    if (!owner) return body;
    const QDateTime now = commsNow(repo_);
    const QColor primary = displayThemeOf(this).scheme.primary;
    const QString q = query_.toLower();
    QList<Person> centres, plain;
    for (const Person& p : Lookups::people(repo_)) {
        if (p.id() == owner->id()) continue;
        (CocPerson::isCoc(p) ? centres : plain) << p;
    }
    const auto matches = [&](const Person& p) {
        if (q.isEmpty() || p.fullName().toLower().contains(q)) return true;
        for (UserRole role : p.roles())
            if (label(role).toLower().contains(q)) return true;
        return false;
    };
    QList<CocRegion> regions;
    for (const CocRegion& r : CommsLookups::cocRegions(repo_))
        if (CommsRules::inRegion(*owner, r, repo_, now)) regions << r;
    QList<CocRegion> matchingRegions;
    for (const CocRegion& r : regions)
        if (q.isEmpty() || (QStringLiteral("oc ") + r.displayName()).toLower().contains(q)) matchingRegions << r;
    QList<Base> memberBases, joinBases;
    for (const Base& b : Lookups::bases(repo_)) {
        if (!(QStringLiteral("base ") + b.name()).toLower().contains(q)) continue;
        (CommsRules::inBase(*owner, b.id(), repo_, now) ? memberBases : joinBases) << b;
    }
    QList<Person> matchingCentres;
    for (const Person& c : centres)
        if (matches(c)) matchingCentres << c;
    std::stable_sort(matchingCentres.begin(), matchingCentres.end(),
                     [](const Person& a, const Person& b) { return a.fullName() < b.fullName(); });

    // A new mission, for those who may send missions to a base.
    const bool offerMission = !CommsRules::missionBases(*owner, repo_).isEmpty() &&
                              (q.isEmpty() || QStringLiteral("new mission").contains(q));

    // The operation centres.
    if (offerMission || !matchingCentres.isEmpty() || !matchingRegions.isEmpty() || !memberBases.isEmpty()) {
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("new-chat-centres"));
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
        if (offerMission) {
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
        QList<Person> allRegion, alpine, regional;
        for (const Person& c : matchingCentres) {
            if (CocPerson::isAlpineCentre(c)) alpine << c;
            else if (CocPerson::cocRegionId(c) == QLatin1String("all")) allRegion << c;
            else regional << c;
        }
        const auto centreTile = [&](const Person& c) {
            const QString regionId = CocPerson::cocRegionId(c);
            QString sub;
            if (regionId == QLatin1String("all")) sub = QStringLiteral("All regions");
            else {
                const std::optional<CocRegion> r = CommsLookups::cocRegion(repo_, regionId);
                sub = QStringLiteral("Region ") + (r ? r->displayName() : QStringLiteral("-"));
            }
            auto* tile = newChatTile(QStringLiteral("new-chat-centre-") + c.id(),
                                     newChatCircle(CocPerson::isAlpineCentre(c) ? QStringLiteral("landscape") : QStringLiteral("support_agent")),
                                     c.fullName(), sub, true);
            connect(tile, &QPushButton::clicked, this, [this, id = ChatIds::direct(owner->id(), c.id())] { open(id); });
            v->addWidget(tile);
        };
        const auto regionTile = [&](const CocRegion& r, bool isAlpine) {
            const QString id = isAlpine ? ChatIds::alpine(r.id()) : r.id();
            auto* tile = newChatTile(QStringLiteral("new-chat-region-") + id,
                                     newChatCircle(isAlpine ? QStringLiteral("landscape") : QStringLiteral("chat")),
                                     (isAlpine ? QStringLiteral("Alpine ") : QStringLiteral("OC ")) + r.displayName() + QStringLiteral(" chat"),
                                     (isAlpine ? QStringLiteral("The Alpine rescue centre and the crews of ")
                                               : QStringLiteral("The operation center and the crews of ")) + regionBases(repo_, r),
                                     true);
            connect(tile, &QPushButton::clicked, this, [this, id] { open(id); });
            v->addWidget(tile);
        };
        for (const Person& c : allRegion) centreTile(c);
        if (!alpine.isEmpty() || !matchingRegions.isEmpty()) {
            v->addWidget(newChatHeading(QStringLiteral("Alpine Operation Centers"), primary));
            for (const Person& c : alpine) centreTile(c);
            for (const CocRegion& r : matchingRegions) regionTile(r, true);
        }
        if (!regional.isEmpty() || !matchingRegions.isEmpty()) {
            v->addWidget(newChatHeading(QStringLiteral("Regional Operation Centers"), primary));
            for (const Person& c : regional) centreTile(c);
            for (const CocRegion& r : matchingRegions) regionTile(r, false);
        }
        if (!memberBases.isEmpty()) {
            v->addWidget(newChatHeading(QStringLiteral("Base groups"), primary));
            for (const Base& b : memberBases) {
                auto* tile = newChatTile(QStringLiteral("new-chat-base-") + b.id(), newChatCircle(QStringLiteral("warehouse")),
                                         QStringLiteral("Base ") + b.name() + QStringLiteral(" group"),
                                         QStringLiteral("Everyone on duty or on the roster there today, with the Brenvalda Operation Center"), true);
                connect(tile, &QPushButton::clicked, this, [this, id = ChatIds::base(b.id())] { open(id); });
                v->addWidget(tile);
            }
        }
        body->addWidget(card);
    }

    if (q.isEmpty()) {
        body->addWidget(newChatHeading(QStringLiteral("People"), primary));
        for (PeopleGroup g : allPeopleGroups) {
            if (g == PeopleGroup::coc) continue;
            QList<QWidget*> tiles;
            for (const Person& p : plain)
                if (p.inGroup(g)) tiles << personTile(*owner, p);
            if (!tiles.isEmpty()) body->addWidget(group(label(g), newChatGroupIcon(g), tiles));
        }
        QList<QWidget*> others;
        for (const Person& p : plain) {
            bool any = false;
            for (PeopleGroup g : allPeopleGroups)
                if (g != PeopleGroup::coc && p.inGroup(g)) any = true;
            if (!any) others << personTile(*owner, p);
        }
        if (!others.isEmpty()) body->addWidget(group(QStringLiteral("Others"), QStringLiteral("person_outline"), others));
        body->addWidget(newChatHeading(QStringLiteral("Bases"), primary));
        for (const Base& b : Lookups::bases(repo_)) {
            QList<QWidget*> tiles;
            for (const Person& p : plain)
                if (p.homeBaseId() == b.id()) tiles << personTile(*owner, p);
            if (!tiles.isEmpty()) body->addWidget(group(b.name(), QStringLiteral("location_city"), tiles));
        }
        const QList<CustomGroup> custom = Lookups::customGroups(repo_);
        if (!custom.isEmpty()) {
            body->addWidget(newChatHeading(QStringLiteral("Groups"), primary));
            for (const CustomGroup& cg : custom) {
                QList<QWidget*> tiles;
                for (const Person& p : plain)
                    if (cg.hasMember(p.id())) tiles << personTile(*owner, p);
                const QString name = cg.name().isEmpty() ? QStringLiteral("Unnamed group") : cg.name();
                if (!tiles.isEmpty()) body->addWidget(group(name, QStringLiteral("group"), tiles));
            }
        }
    } else {
        int shown = 0;
        for (const Person& p : plain)
            if (matches(p)) {
                body->addWidget(personTile(*owner, p));
                ++shown;
            }
        if (shown == 0 && matchingCentres.isEmpty() && regions.isEmpty())
            body->addWidget(new EmptyHint(QStringLiteral("search_off"), QStringLiteral("Nobody found")));
    }

    if (!joinBases.isEmpty()) {
        body->addWidget(newChatHeading(QStringLiteral("Join a base chat"), primary));
        const QString until = commsTimeText(now.addMSecs(joinMillis));
        for (const Base& b : joinBases) {
            auto* tile = newChatTile(QStringLiteral("new-chat-join-") + b.id(), newChatCircle(QStringLiteral("warehouse")),
                                     QStringLiteral("Base ") + b.name(), QStringLiteral("You leave by yourself after 24 hours"));
            tile->layout()->addWidget(new IconLabel(QStringLiteral("login"), 20, {}, tile));
            connect(tile, &QPushButton::clicked, this, [this, ownerId = owner->id(), baseId = b.id(), until] {
                repo_.patch(ChatRead::recordType, ChatRead::idFor(ownerId),
                            FieldChanges{}.set(ChatRead::joinKey(ChatIds::base(baseId)), until));
                open(ChatIds::base(baseId));
            });
            body->addWidget(tile);
        }
    }
    return body;
}
