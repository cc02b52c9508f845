/*
 * Lists people with a switch that puts them on the travel desk or takes them off. build() reads
 * the people and the rights of the signed-in person from the repo whenever it runs, and a flipped
 * switch patches the person's record at once, so there is no save step.
 */
#include "ui/travel/travel_desk_screen.h"

#include "model/access.h"
#include "model/lookups.h"
#include "model/people_rules.h"
#include "model/person.h"
#include "services/repo.h"
#include "travel/travel.h"
#include "ui/travel/travel_parts.h"
#include "ui/widgets/muted_label.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

TravelDeskScreen::TravelDeskScreen(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("travel-desk-screen"));
    auto* builder = new RepoBuilder(repo_, [this] { return build(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(QStringLiteral("Travel desk"), builder));
}

QWidget* TravelDeskScreen::build()
{
    auto* body = new PageBody(640);
    body->addWidget(mutedLabel(QStringLiteral("People on the travel desk work through everybody's travel: proposals, bookings, tickets, "
                                                      "hotels and costs. The office, management and creators always can."),
                                       QStringLiteral("travel-desk-intro")));
    auto* card = new SectionCard(QString());
    const std::optional<Person> me = repo_.signedInPerson();
    const bool mayChange = PeopleRules::canChangeOfficeFields(me);
    for (const Person& p : Lookups::people(repo_)) {
        const QList<UserRole> roles = p.roles();
        // all_of is true for an empty list, so the roles are checked for being empty first: a
        // person without roles stays listed. Only people whose roles are all coc are skipped; one
        // further role keeps them in.
        if (!roles.isEmpty() && std::all_of(roles.begin(), roles.end(), [](UserRole r) { return r == UserRole::coc; })) continue;
        // Whoever may manage people has the travel desk by right, so the switch shows on and is
        // locked, whatever the record says.
        const bool company = PersonAccess::can(p.record(), Access::managePeople);
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("travel-desk-") + p.id());
        auto* l = new QHBoxLayout(row);
        l->addWidget(new PersonAvatar(repo_, &p.record(), 32));
        auto* col = new QVBoxLayout;
        col->addWidget(new QLabel(p.fullName()));
        QStringList labels;
        for (UserRole r : roles) labels << label(r);
        auto* sub = new QLabel(company ? QStringLiteral("Company: always") : labels.join(QStringLiteral(", ")));
        sub->setObjectName(QStringLiteral("travel-desk-subtitle"));
        sub->setProperty("muted", true);
        col->addWidget(sub);
        l->addLayout(col, 1);
        auto* toggle = new ToggleSwitch;
        toggle->setObjectName(QStringLiteral("travel-desk-switch"));
        // The state is set before toggled is connected. The other way round, drawing the list
        // would itself write patches.
        toggle->setChecked(company || PersonTravel::isTravelDesk(p));
        toggle->setEnabled(!company && mayChange);
        connect(toggle, &QAbstractButton::toggled, this, [this, id = p.id()](bool on) {
            // Switching off writes an empty value instead of false.
            repo_.patch(Person::recordType, id, {{QStringLiteral("travelDesk"), on ? Json(true) : Json()}});
        });
        l->addWidget(toggle);
        card->addWidget(row);
    }
    body->addWidget(card);
    return body;
}
