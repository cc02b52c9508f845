/*
 * Builds the form for a new mission and sends it as one chat message. The choice of base runs
 * through chooseBase, which redraws the tiles, while the sheet keeps its own values until send
 * reads them. Rights are worked out by sender and the comms rules when the page is built, again
 * when the tiles are drawn and again on sending, so a right lost meanwhile stops the mission. A
 * count kept with the store spans the open pages: the constructor raises it and the destructor
 * lowers it.
 */
#include "ui/mission/new_mission_page.h"

#include "comms/coc_person.h"
#include "comms/comms.h"
#include "comms/comms_rules.h"
#include "model/base.h"
#include "model/duty.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "services/sync_service.h"
#include "ui/comms/chat_messages.h"
#include "ui/comms/mission_here.h"
#include "ui/mission/pick_tile.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Pages open now: one of them is enough to hold "Mission here" back.
struct NewMissionPagesOpen {
    int count = 0;
};

// The count belongs to the store and not to a window, so pages opened on the same store share it.
int& newMissionPagesOpen(const Repo& repo) { return StoreState::of<NewMissionPagesOpen>(repo).count; }

} // namespace

NewMissionPage::NewMissionPage(Repo& repo, std::optional<QString> onBehalfOf, std::optional<ChatPosition> position,
                               MissionFieldsOptions options, QWidget* parent)
    : PageScaffold(QStringLiteral("New mission"), new QWidget, parent), repo_(repo), store_(&repo), onBehalfOf_(std::move(onBehalfOf))
{
    setObjectName(QStringLiteral("new-mission"));
    ++newMissionPagesOpen(repo_);
    MissionHere::of(repo_).setBeingWritten(true);

    auto* v = new QVBoxLayout(body());
    v->setContentsMargins(0, 0, 0, 0);
    auto* page = new PageBody(720, {12, 12, 12, 12});
    auto* heading = new QLabel(QStringLiteral("Base"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    page->addWidget(heading);
    auto* host = new QWidget;
    baseHost_ = new QVBoxLayout(host);
    baseHost_->setContentsMargins(0, 0, 0, 0);
    page->addWidget(host);
    const std::optional<Person> from = sender();
    const QList<Base> bases = from ? CommsRules::missionBases(*from, repo_) : QList<Base>{};
    // With a single base there is nothing to choose, so it is preselected. This has to come before
    // buildBases, which marks the tile whose id equals baseId_.
    if (bases.size() == 1) baseId_ = bases.first().id();
    buildBases();

    CocMission start;
    start.position = position;
    fields_ = new MissionFields(repo_, start, {}, options);
    page->addWidget(fields_);
    auto* send = new QPushButton(materialIcon(QStringLiteral("send")), QStringLiteral("Send to the crew"));
    send->setObjectName(QStringLiteral("new-mission-send"));
    send->setMinimumHeight(44);
    // Follows the bases found while the page is built; send checks the rights again by itself.
    send->setEnabled(!bases.isEmpty());
    connect(send, &QPushButton::clicked, this, &NewMissionPage::send);
    page->addWidget(send);
    v->addWidget(page);
}

NewMissionPage::~NewMissionPage()
{
    // With two pages open, closing one takes the count from 2 to 1 and the flag stays set; closing
    // the second clears it. When the store has gone first, its count went with it and nothing is
    // left to lower.
    if (store_ && --newMissionPagesOpen(*store_) == 0) MissionHere::of(*store_).setBeingWritten(false);
}

NewMissionPage* NewMissionPage::open(QWidget* from, Repo& repo, std::optional<QString> onBehalfOf)
{
    MissionHere& here = MissionHere::of(repo);
    const std::optional<ChatPosition> position = here.position();
    auto* page = new NewMissionPage(repo, std::move(onBehalfOf), position, {.scope = from});
    // A page that could not be pushed leaves the position in place, so the next attempt still
    // starts there.
    if (!pushPage(from, page)) return nullptr;
    // Taken up: the next new mission does not start there again.
    here.setPosition(std::nullopt);
    return page;
}

std::optional<Person> NewMissionPage::sender() const
{
    const std::optional<Person> me = repo_.signedInPerson();
    if (!me || !onBehalfOf_) return me;
    // Acting for a centre only while the right to do so holds; never quietly as oneself.
    const std::optional<Person> centre = Lookups::person(repo_, *onBehalfOf_);
    // An unknown centre or a lost right gives no sender at all. buildBases then shows that there
    // is no base, and send refuses.
    if (!centre || !CocPerson::canActFor(*me, *centre)) return std::nullopt;
    return centre;
}

void NewMissionPage::chooseBase(const QString& baseId)
{
    baseId_ = baseId;
    buildBases();
}

void NewMissionPage::buildBases()
{
    // The box is built anew because a tile gets its selected state when it is made. On the first
    // call the pointer is null and the delete does nothing.
    delete baseBox_;
    baseBox_ = new QWidget;
    baseBox_->setObjectName(QStringLiteral("new-mission-bases"));
    const std::optional<Person> from = sender();
    const QList<Base> bases = from ? CommsRules::missionBases(*from, repo_) : QList<Base>{};
    if (bases.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("There is no base you may send missions to."), baseBox_);
        none->setObjectName(QStringLiteral("new-mission-no-base"));
        none->setWordWrap(true);
        auto* l = new QVBoxLayout(baseBox_);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(none);
    } else {
        auto* flow = new FlowLayout(baseBox_, 6, 6);
        for (const Base& b : bases) {
            auto* tile = new PickTile(QStringLiteral("warehouse"), b.name(), baseId_ == b.id(),
                                      [this, id = b.id()] { chooseBase(id); }, 120, std::nullopt, baseBox_);
            tile->setObjectName(QStringLiteral("new-mission-base-") + b.id());
            flow->addWidget(tile);
        }
    }
    baseHost_->addWidget(baseBox_);
}

bool NewMissionPage::send()
{
    const auto refuse = [this](const QString& why) {
        showMessage(this, why, {.error = true});
        return false;
    };
    // The checks run from sender to base to region, and each refusal shows its reason and leaves
    // the page open with the sheet as filled in.
    const std::optional<Person> from = sender();
    if (!from) return refuse(QStringLiteral("You may not send missions for this operation center"));
    if (!baseId_) return refuse(QStringLiteral("Choose the base whose crew takes the mission"));
    const QString baseId = *baseId_;
    if (!CommsRules::canSendMission(*from, baseId, repo_)) return refuse(QStringLiteral("You may not send missions to this base"));
    const std::optional<CocRegion> region = CommsRules::regionOf(baseId, repo_);
    if (!region) return refuse(QStringLiteral("The base belongs to no operation center region yet"));

    CocMission mission = fields_->value();
    // The base is chosen outside the sheet, so it is put into the mission here.
    mission.baseId = baseId;
    const QDateTime now = commsNow(repo_);
    JsonArray recipients;
    // The recipients are the crew on duty at the time of sending. The same moment is used for the
    // duty below, so both describe one state of the base.
    for (const QString& id : CommsRules::crewOnDuty(baseId, repo_, now)) recipients.push_back(toJson(id));
    FieldChanges fields;
    fields.set(QStringLiteral("mission"), Json(mission.toJson()));
    fields.set(QStringLiteral("recipients"), Json(recipients));
    // The duty and helicopter at the base when it was sent; a duty with a helicopter first.
    std::optional<Duty> duty;
    // The first duty is taken, and replaced just while it has no helicopter and a later one has.
    // With A without, B with and C with a helicopter, A gives way to B and C changes nothing.
    for (const Duty& d : CommsRules::activeDuties(repo_, {.time = now, .baseId = baseId}))
        if (!duty || (!duty->helicopterId() && d.helicopterId())) duty = d;
    if (duty) {
        fields.set(QStringLiteral("dutyId"), duty->id());
        if (const std::optional<QString> heli = duty->helicopterId()) fields.set(QStringLiteral("helicopterId"), *heli);
    }
    // Records the centre acted for; a mission sent as oneself carries no such field.
    if (onBehalfOf_) fields.set(QStringLiteral("onBehalfOf"), *onBehalfOf_);
    if (!sendChatMessage(repo_, region->id(), ChatKind::mission, fields)) return refuse(QStringLiteral("The mission was not sent"));
    if (AppServices* services = AppScope::read(this)) services->sync().syncNow();

    const std::optional<Base> base = Lookups::base(repo_, baseId);
    const QString report = QStringLiteral("Mission sent to the crew of ") + (base ? base->name() : QStringLiteral("the base"));
    // The parent is fetched before the page is popped, because the message has to appear on a
    // widget that stays behind.
    QWidget* anchor = parentWidget();
    popPage(this);
    if (anchor) showMessage(anchor, report);
    Q_EMIT sent(region->id());
    return true;
}
