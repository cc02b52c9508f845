/*
 * Shows one base on one chosen day: its picture, name, phone and rostered people and, for those
 * who manage bases, its activities. day_ holds the shown day as ISO text; the date bar changes it
 * through setDay(), which rebuilds the whole page from the repo. build() adds the sections from
 * top to bottom, and peopleOfDay() turns the day's rosters into what the phone card shows. Button
 * handlers capture ids or copies, since the records read for one build end with it.
 */
#include "ui/base/base_detail.h"

#include "duty/activity_category.h"
#include "model/activity.h"
#include "model/base.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/roles.h"
#include "model/roster.h"
#include "services/repo.h"
#include "ui/admin/activity_editor.h"
#include "ui/admin/base_editor.h"
#include "ui/admin/category_settings_screen.h"
#include "ui/base/base_rights.h"
#include "ui/base/building_page.h"
#include "ui/base/scans/base_buildings.h"
#include "ui/people/person_photo.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/city_picture.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/logo_badge.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"
#include "util/weekdays.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

// Who is rostered at the base on the shown day, day shift first, and who holds its phone.
struct BaseDetail::DayPeople {
    std::optional<Person> holder;
    // Somebody rostered for both shifts is in both sets. The list beside them keeps the order of
    // the rosters, which a set would lose, and names each person once.
    QSet<QString> day, night;
    QStringList everyone;
};

BaseDetail::BaseDetail(Repo& repo, QString baseId, std::function<QDateTime()> now, QWidget* parent)
    : QWidget(parent), repo_(repo), baseId_(std::move(baseId)), now_(std::move(now))
{
    setObjectName(QStringLiteral("base-detail"));
    // Has to come before the first rebuild, because build() reads day_ for the date bar and the
    // rosters.
    day_ = today();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    builder_ = new RepoBuilder(repo, [this] { return build(); }, this);
    layout->addWidget(builder_);
    builder_->rebuild();
}

// Without a clock function the system time is used. The time is made local before the date is
// taken from it, as the two can differ around midnight: 23:30 UTC is already the next day where
// local time is one hour ahead.
QString BaseDetail::today() const { return isoDate(toLocal(now_ ? now_() : QDateTime::currentDateTimeUtc()).date()); }

// Counts in calendar days, so the ends of months and years come out right: "2024-02-28" moved by 2
// gives "2024-03-01". Text that cannot be read as a date is given back unchanged, and the arrows
// then leave the day as it is.
QString BaseDetail::shiftDay(const QString& day, int n)
{
    const std::optional<QDateTime> d = tryParseIsoDate(day);
    return d ? isoDate(d->date().addDays(n)) : day;
}

// The date bar, the phone holder and the list of people all depend on the day, so the page is
// rebuilt as a whole and no part of it can still show the day before.
void BaseDetail::setDay(const QString& day)
{
    day_ = day;
    builder_->rebuild();
}

QWidget* BaseDetail::build()
{
    // Looked up by id on each build and not kept, so a change to the base shows with the next
    // build, and a base that is gone leads to the hint.
    const std::optional<Base> base = Lookups::base(repo_, baseId_);
    if (!base) return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Base not found"));
    const BaseRights rights = BaseRights::of(repo_);
    auto* body = new PageBody(720, {12, 12, 12, 88});
    auto* scaffold = new PageScaffold(base->name(), body);
    // The same right decides on the edit button here, the scan button and the activities card.
    // Everyone else gets the page without these three.
    if (rights.manageBases) {
        auto* edit = new QToolButton;
        edit->setObjectName(QStringLiteral("base-edit"));
        edit->setIcon(materialIcon(QStringLiteral("edit_outlined")));
        edit->setToolTip(QStringLiteral("Edit base"));
        connect(edit, &QToolButton::clicked, this, [this, id = base->id()] { pushPage(this, new BaseEditor(repo_, id)); });
        scaffold->addAction(edit);
    }
    addPicture(body, *base);
    addHeading(body, *base);
    addBuildingButtons(body, *base, rights);
    addDateBar(body);
    addPhoneCard(body, *base);
    if (rights.manageBases) addActivitiesCard(body, *base, rights);
    return scaffold;
}

void BaseDetail::addPicture(PageBody* body, const Base& base)
{
    auto* picture = new QWidget;
    picture->setObjectName(QStringLiteral("base-picture"));
    auto* stack = new QGridLayout(picture);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(new CityPicture(repo_, base, std::nullopt, 200, picture), 0, 0);
    auto* badgeBox = new QWidget(picture);
    auto* badgeRow = new QHBoxLayout(badgeBox);
    badgeRow->setContentsMargins(14, 0, 0, 12);
    badgeRow->addWidget(new LogoBadge(repo_, base.record(), 64, badgeBox));
    badgeRow->addStretch();
    // The badge goes into the grid cell that already holds the picture, which lays one over the
    // other. Its box is created later as a child of the same widget and is therefore drawn on top,
    // and the alignment keeps it at the lower edge.
    stack->addWidget(badgeBox, 0, 0, Qt::AlignBottom);
    body->addWidget(picture);
    // The credit belongs to the photo, so the line is added only when the base has one.
    if (const auto credit = base.cityPhotoCredit()) {
        auto* line = new QLabel(credit->line());
        line->setObjectName(QStringLiteral("base-photo-credit"));
        line->setAlignment(Qt::AlignRight);
        line->setProperty("textStyle", QStringLiteral("labelSmall"));
        body->addWidget(line);
    }
}

// The name, the callsign and, where the base has a building page, the way to watch it.
void BaseDetail::addHeading(PageBody* body, const Base& base)
{
    const QString name = base.name();
    body->columnLayout()->addSpacing(8);
    auto* heading = new QLabel(name);
    heading->setObjectName(QStringLiteral("base-name"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setProperty("textStyle", QStringLiteral("titleLarge"));
    body->addWidget(heading);
    if (!base.callsign().isEmpty()) {
        auto* call = new QLabel(base.callsign());
        call->setObjectName(QStringLiteral("base-callsign"));
        call->setAlignment(Qt::AlignCenter);
        body->addWidget(call);
    }
    // The button depends on buildingUri() accepting the stored text. When it gives no address the
    // button is not made at all, so a press has an address to open every time.
    if (const std::optional<QUrl> url = BuildingLinks::buildingUri(base.buildingUrl())) {
        auto* watch = new QPushButton(materialIcon(QStringLiteral("view_in_ar_outlined")), QStringLiteral("Watch base"));
        watch->setObjectName(QStringLiteral("watch-base"));
        watch->setProperty("filled", true);
        connect(watch, &QPushButton::clicked, this, [this, address = *url, name] { showBuilding(this, repo_, address, name); });
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 8, 0, 0);
        row->addStretch();
        row->addWidget(watch);
        row->addStretch();
        body->columnLayout()->addLayout(row);
    }
}

// The building scans: everyone may look at the finished ones, managers start new ones.
void BaseDetail::addBuildingButtons(PageBody* body, const Base& base, const BaseRights& rights)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 8, 0, 0);
    row->addStretch();
    auto* enter = new QPushButton(materialIcon(QStringLiteral("door_front")), QStringLiteral("Enter the building"));
    enter->setObjectName(QStringLiteral("base-enter"));
    enter->setFlat(true);
    // The base is captured as a copy, because the reference leads to a local of build() that is
    // gone by the time the button is pressed. The scan button does the same.
    connect(enter, &QPushButton::clicked, this, [this, shown = base] { openBaseBuildings(this, shown); });
    row->addWidget(enter);
    if (rights.manageBases) {
        auto* scan = new QPushButton(materialIcon(QStringLiteral("add_a_photo")), QStringLiteral("Scan a building"));
        scan->setObjectName(QStringLiteral("base-scan-building"));
        scan->setFlat(true);
        connect(scan, &QPushButton::clicked, this, [this, shown = base] { startBuildingScan(this, shown); });
        row->addWidget(scan);
    }
    row->addStretch();
    body->columnLayout()->addLayout(row);
}

void BaseDetail::addDateBar(PageBody* body)
{
    auto* dateBar = new QWidget;
    dateBar->setObjectName(QStringLiteral("base-date-bar"));
    auto* dateRow = new QHBoxLayout(dateBar);
    dateRow->setContentsMargins(8, 8, 8, 0);
    dateRow->addStretch();
    auto* prev = new QToolButton(dateBar);
    prev->setObjectName(QStringLiteral("base-prev-day"));
    prev->setIcon(materialIcon(QStringLiteral("chevron_left")));
    prev->setToolTip(QStringLiteral("Previous day"));
    // The handler reads day_ at the press and not when the bar is built, so the step starts from
    // the day now set.
    connect(prev, &QToolButton::clicked, this, [this] { setDay(shiftDay(day_, -1)); });
    dateRow->addWidget(prev);
    dateRow->addWidget(dayChip(dateBar));
    auto* nextDay = new QToolButton(dateBar);
    nextDay->setObjectName(QStringLiteral("base-next-day"));
    nextDay->setIcon(materialIcon(QStringLiteral("chevron_right")));
    nextDay->setToolTip(QStringLiteral("Next day"));
    connect(nextDay, &QToolButton::clicked, this, [this] { setDay(shiftDay(day_, 1)); });
    dateRow->addWidget(nextDay);
    // The way back is offered only on another day. The handler asks for today again at the press,
    // so a page left open past midnight goes to the new date and not to the one it was built on.
    if (day_ != today()) {
        auto* back = new QPushButton(QStringLiteral("Today"), dateBar);
        back->setObjectName(QStringLiteral("base-today"));
        back->setFlat(true);
        connect(back, &QPushButton::clicked, this, [this] { setDay(this->today()); });
        dateRow->addWidget(back);
    }
    dateRow->addStretch();
    body->addWidget(dateBar);
    body->columnLayout()->addSpacing(8);
}

QWidget* BaseDetail::dayChip(QWidget* parent)
{
    const QDate shown = tryParseIsoDate(day_).value_or(QDateTime()).date();
    // For a day that could not be read the date is invalid and its dayOfWeek() is 0. Raising that
    // to 1, the number for Monday, keeps the argument within 1 to 7.
    QString chipText = shortWeekdayName(std::max(1, shown.dayOfWeek())) + u' ' + formDate(day_);
    if (day_ == today()) chipText += QStringLiteral(" · today");
    auto* chip = new QPushButton(materialIcon(QStringLiteral("event")), chipText, parent);
    chip->setObjectName(QStringLiteral("base-day-chip"));
    chip->setProperty("chip", true);
    connect(chip, &QPushButton::clicked, this, [this, shown] {
        // The dialog answers later, when the page may already be closed. The guarded pointer then
        // drops the picked day instead of calling into a deleted widget.
        QPointer<BaseDetail> self(this);
        askDayThen(this, QStringLiteral("Pick a day"),
                   AskDayOptions{.initial = shown, .first = QDate(2024, 1, 1), .last = QDate(2100, 1, 1),
                                 .dialogName = QStringLiteral("base-date-picker")},
                   [self](const QDate& day) {
                       if (self) self->setDay(isoDate(day));
                   });
    });
    return chip;
}

// Reads the rosters of the shown day at this base and sums them up as the phone holder, the two
// shifts and the list of everyone. It must see the day shift first, since the choice of the holder
// and the order of the list both follow the order of the rosters.
BaseDetail::DayPeople BaseDetail::peopleOfDay(const Base& base) const
{
    QList<Roster> rosters = Lookups::rostersOn(repo_, day_, {.baseId = base.id()});
    // Only a day roster beside a night roster is put in order. Rosters of the same shift count as
    // equal and keep the order in which the lookup gave them, which is why the sort has to be a
    // stable one.
    std::stable_sort(rosters.begin(), rosters.end(), [](const Roster& a, const Roster& b) {
        return parseShift(a.record().str("shift")) == Shift::day && parseShift(b.record().str("shift")) == Shift::night;
    });
    DayPeople people;
    // The first roster that names a phone user decides, so the day shift goes before the night; a
    // name in a night roster counts when no day roster has one. The search ends there even if that
    // person is not found, and the holder is then empty.
    for (const Roster& r : rosters)
        if (const auto id = r.phoneUserId()) {
            people.holder = Lookups::person(repo_, *id);
            break;
        }
    // With A and B on the day shift and B and C at night, day holds A and B, night holds B and C,
    // and everyone reads A, B, C. Any shift that is not night is counted as day.
    for (const Roster& r : rosters) {
        const bool night = parseShift(r.record().str("shift")) == Shift::night;
        for (const QString& id : r.people()) {
            (night ? people.night : people.day).insert(id);
            if (!people.everyone.contains(id)) people.everyone.append(id);
        }
    }
    return people;
}

void BaseDetail::addPhoneCard(PageBody* body, const Base& base)
{
    // Read once for the whole card, so the holder's row and the chips below it agree on who has
    // the phone.
    const DayPeople people = peopleOfDay(base);
    auto* card = new SectionCard(QStringLiteral("Phone and people"), {.icon = QStringLiteral("phone_in_talk_outlined")});
    card->setObjectName(QStringLiteral("base-phone-card"));
    card->addWidget(phoneRow(card, base));
    card->addWidget(holderRow(card, people.holder));
    addAlsoAtBase(card, people);
    body->addWidget(card);
}

QWidget* BaseDetail::phoneRow(QWidget* parent, const Base& base)
{
    auto* phoneRow = new QWidget(parent);
    phoneRow->setObjectName(QStringLiteral("base-phone-row"));
    auto* pr = new QHBoxLayout(phoneRow);
    pr->setContentsMargins(0, 0, 0, 0);
    auto* pIcon = new QLabel(phoneRow);
    pIcon->setPixmap(materialIcon(QStringLiteral("phone_in_talk_outlined")).pixmap(24, 24));
    pr->addWidget(pIcon);
    auto* pTexts = new QVBoxLayout;
    const QString phone = base.phone();
    auto* number = new QLabel(phone.isEmpty() ? QStringLiteral("No base phone number") : phone, phoneRow);
    number->setObjectName(QStringLiteral("base-phone"));
    QFont nf = number->font();
    nf.setPixelSize(17);
    nf.setWeight(QFont::DemiBold);
    number->setFont(nf);
    pTexts->addWidget(number);
    pTexts->addWidget(new QLabel(QStringLiteral("Base phone"), phoneRow));
    pr->addLayout(pTexts, 1);
    // An empty number gets no call button, as there would be nothing to dial; the label above says
    // so instead.
    if (!phone.isEmpty()) {
        auto* call = new QToolButton(phoneRow);
        call->setObjectName(QStringLiteral("base-call"));
        call->setIcon(materialIcon(QStringLiteral("phone")));
        call->setToolTip(QStringLiteral("Call the base"));
        // Only digits and plus signs go into the tel: address, so "+1 (23) 4-5" is dialled as
        // "+12345". The label keeps the number as it was entered.
        QString digits;
        for (QChar c : phone)
            if (c.isDigit() || c == u'+') digits += c;
        connect(call, &QToolButton::clicked, this, [this, digits] { LinkOpener::open(repo_, QUrl(QStringLiteral("tel:") + digits)); });
        pr->addWidget(call);
    }
    return phoneRow;
}

QWidget* BaseDetail::holderRow(QWidget* parent, const std::optional<Person>& holder)
{
    auto* holderRow = new QWidget(parent);
    holderRow->setObjectName(QStringLiteral("base-phone-holder"));
    auto* hr = new QHBoxLayout(holderRow);
    hr->setContentsMargins(0, 8, 0, 0);
    // This is also the case when a roster names a phone user whose record was not found. The label
    // has the same object name as that of a real holder, so it can be found in the same way in
    // both cases.
    if (!holder) {
        auto* off = new QLabel(holderRow);
        off->setPixmap(materialIcon(QStringLiteral("phone_disabled_outlined"), displayThemeOf(this).scheme.outline).pixmap(24, 24));
        hr->addWidget(off);
        auto* none = new QLabel(QStringLiteral("Nobody assigned to the phone"), holderRow);
        none->setObjectName(QStringLiteral("holder-name"));
        hr->addWidget(none, 1);
        return holderRow;
    }
    auto* avatarTap = new TapArea(holderRow);
    avatarTap->setObjectName(QStringLiteral("holder-avatar"));
    auto* avatarBox = new QHBoxLayout(avatarTap);
    avatarBox->setContentsMargins(0, 0, 0, 0);
    avatarBox->addWidget(new PersonAvatar(repo_, &holder->record(), 24, {}, avatarTap));
    const QString holderId = holder->id();
    connect(avatarTap, &TapArea::tapped, this, [this, holderId] {
        // Looked up again at the tap, so the photo comes from the person's present record. If the
        // record has gone since the page was built, nothing opens.
        if (const std::optional<Person> p = Lookups::person(repo_, holderId)) showPersonPhoto(this, repo_, *p);
    });
    hr->addWidget(avatarTap);
    auto* texts = new QVBoxLayout;
    auto* who = new QLabel(holder->fullName(), holderRow);
    who->setObjectName(QStringLiteral("holder-name"));
    texts->addWidget(who);
    QStringList roles;
    for (UserRole r : holder->roles())
        if (r != UserRole::creator && r != UserRole::softwareSpecialist) roles << label(r);
    auto* sub = new QLabel(QStringLiteral("Has the base phone · ") + roles.join(QStringLiteral(", ")), holderRow);
    sub->setObjectName(QStringLiteral("holder-roles"));
    texts->addWidget(sub);
    hr->addLayout(texts, 1);
    auto* open = new QToolButton(holderRow);
    open->setObjectName(QStringLiteral("holder-open"));
    open->setIcon(materialIcon(QStringLiteral("chevron_right")));
    connect(open, &QToolButton::clicked, this, [this, holderId] { openPerson(this, repo_, holderId); });
    hr->addWidget(open);
    return holderRow;
}

void BaseDetail::addAlsoAtBase(SectionCard* card, const DayPeople& people)
{
    // Leaves out the holder, who has a row above, and ids without a person record. That second
    // test is what lets the loop below take the person from the lookup without checking it again.
    QStringList others;
    for (const QString& id : people.everyone)
        if ((!people.holder || id != people.holder->id()) && Lookups::person(repo_, id)) others << id;
    // Leaves before the heading is made, so it does not stand above an empty space.
    if (others.isEmpty()) return;
    auto* also = new QLabel(QStringLiteral("Also at the base"), card);
    also->setProperty("textStyle", QStringLiteral("labelLarge"));
    card->addWidget(also);
    auto* chips = new QWidget(card);
    chips->setObjectName(QStringLiteral("base-also"));
    auto* flow = new FlowLayout(chips, 6, 6);
    for (const QString& id : others) {
        const Person p = *Lookups::person(repo_, id);
        QString text = p.fullName();
        // The mark is only for people whose sole shift is the night. Somebody on both shifts is
        // there by day as well and gets the plain name.
        if (people.night.contains(id) && !people.day.contains(id)) text += QStringLiteral(" (night)");
        auto* b = new QPushButton(text, chips);
        b->setObjectName(QStringLiteral("also-") + id);
        b->setProperty("chip", true);
        // The chip shows the person's avatar in front of the name.
        PersonAvatar avatar(repo_, &p.record(), 12);
        // grab() paints the avatar into a pixmap, and the icon keeps that picture. The avatar
        // widget itself can therefore be a local that ends with this turn of the loop.
        b->setIcon(QIcon(avatar.grab()));
        b->setIconSize(QSize(12, 12));
        connect(b, &QPushButton::clicked, this, [this, id] { openPerson(this, repo_, id); });
        flow->addWidget(b);
    }
    card->addWidget(chips);
}

void BaseDetail::addActivitiesCard(PageBody* body, const Base& base, const BaseRights& rights)
{
    // Stays null without the right to the category settings, and the card then has no button in
    // its title. This right is tested in addition to the one that shows the card at all.
    QWidget* trailing = nullptr;
    if (rights.categorySettings) {
        auto* tune = new QToolButton;
        tune->setObjectName(QStringLiteral("base-category-settings"));
        tune->setIcon(materialIcon(QStringLiteral("tune")));
        tune->setToolTip(QStringLiteral("Category settings (Line, Offshore, HEMS)"));
        connect(tune, &QToolButton::clicked, this, [this] { pushPage(this, new CategorySettingsScreen(repo_)); });
        trailing = tune;
    }
    auto* acts = new SectionCard(QStringLiteral("Activities"), {.subtitle = QStringLiteral("Documents, shifts, fuel plan and LID presets"),
                                                             .icon = QStringLiteral("work_outline"),
                                                             .trailing = trailing});
    acts->setObjectName(QStringLiteral("base-activities"));
    // Inactive activities are listed too, so they can still be opened in the editor from here;
    // their rows say "(inactive)" after the name.
    for (const Activity& a : Lookups::activities(repo_, {.baseId = base.id(), .includeInactive = true}))
        acts->addWidget(activityRow(acts, a));
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(addActivityButton(base));
    addRow->addStretch();
    acts->bodyLayout()->addLayout(addRow);
    body->addWidget(acts);
}

QWidget* BaseDetail::activityRow(QWidget* parent, const Activity& activity)
{
    auto* row = new TapArea(parent);
    row->setObjectName(QStringLiteral("activity-") + activity.id());
    connect(row, &TapArea::tapped, this, [this, id = activity.id()] { pushPage(this, new ActivityEditor(repo_, id)); });
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    const std::optional<ActivityCategory> cat = activity.category();
    auto* icon = new QLabel(row);
    // Only two categories have an icon of their own. The flight icon stands for all the rest,
    // including an activity without a category, since an empty optional equals neither of the two.
    icon->setPixmap(materialIcon(cat == ActivityCategory::hems       ? QStringLiteral("medical_services")
                                 : cat == ActivityCategory::offshore ? QStringLiteral("sailing")
                                                                     : QStringLiteral("flight"))
                        .pixmap(24, 24));
    h->addWidget(icon);
    auto* texts = new QVBoxLayout;
    QString title = activity.name();
    if (!activity.active()) title += QStringLiteral(" (inactive)");
    auto* t = new QLabel(title, row);
    t->setObjectName(QStringLiteral("activity-title"));
    texts->addWidget(t);
    QStringList shiftLabels;
    for (Shift s : activity.shifts()) shiftLabels << label(s);
    // The documents are counted from the raw list in the record, so an activity just added with
    // the button below shows 3 document types and its one shift. Several shifts are joined with a
    // slash.
    auto* sub = new QLabel(QString::number(activity.record().list("forms").size()) + QStringLiteral(" document type(s) · ") +
                               shiftLabels.join(u'/'),
                           row);
    sub->setObjectName(QStringLiteral("activity-subtitle"));
    texts->addWidget(sub);
    h->addLayout(texts, 1);
    auto* chevron = new IconLabel(QStringLiteral("chevron_right"), 24, {}, row);
    chevron->setObjectName(QStringLiteral("activity-chevron"));
    h->addWidget(chevron);
    return row;
}

// Stores a new activity with starting values and opens its editor. The record is written first
// because the editor is given only an id, so the activity exists from the press on, before
// anything has been entered.
QWidget* BaseDetail::addActivityButton(const Base& base)
{
    auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add activity"));
    add->setObjectName(QStringLiteral("base-add-activity"));
    add->setFlat(true);
    connect(add, &QPushButton::clicked, this, [this, baseId = base.id()] {
        // One id serves the stored record and the editor, so it is made before both. The base id
        // is captured as a copy, since the base itself ends with the build.
        const QString id = newId();
        repo_.patch(QStringLiteral("activity"), id,
                     {{"baseId", toJson(baseId)},
                      {"name", Json("New activity")},
                      {"forms", Json(JsonArray{"ofp", "meteo", "loadsheet"})},
                      {"shifts", Json(JsonArray{"day"})},
                      {"roles", Json(JsonArray{"commander", "copilot"})},
                      {"active", Json(true)},
                      {"order", Json(99)}});
        pushPage(this, new ActivityEditor(repo_, id));
    });
    return add;
}
