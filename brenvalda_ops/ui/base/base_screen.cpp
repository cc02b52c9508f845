#include "ui/base/base_screen.h"

#include "duty/activity_category.h"
#include "line/line_terminal.h"
#include "model/access.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/roles.h"
#include "services/repo.h"
#include "ui/admin/activity_editor.h"
#include "ui/admin/base_editor.h"
#include "ui/admin/category_settings_screen.h"
#include "ui/admin/lid_presets.h"
#include "ui/admin/station_logins.h"
#include "ui/admin/terminal_editor.h"
#include "ui/widgets/base_picture.h"
#include "ui/base/building_page.h"
#include "ui/base/scans/base_buildings.h"
#include "ui/people/person_photo.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/people_services.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/sync_badge.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"
#include "util/weekdays.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool baseScreenManager(const Repo& repo)
{
    const SyncRecord* me = repo.me();
    return me && PersonAccess::can(*me, Access::manageBases);
}

QWidget* baseScreenTile(Repo& repo, const SyncRecord& record, std::optional<QString> pictureId, std::function<void()> onTap)
{
    auto* tile = new TapArea;
    tile->setObjectName(QStringLiteral("base-tile-") + record.id);
    tile->setFrameShape(QFrame::StyledPanel);
    tile->setFixedHeight(190);
    QObject::connect(tile, &TapArea::tapped, tile, std::move(onTap));
    auto* col = new QVBoxLayout(tile);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* picture = new QWidget(tile);
    auto* grid = new QGridLayout(picture);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new CityPicture(repo, Base(record), std::move(pictureId), 120, picture), 0, 0);
    // The logo stands over the picture's lower left corner, clear of its edges.
    auto* badgeBox = new QWidget(picture);
    badgeBox->setObjectName(QStringLiteral("tile-badge-box"));
    auto* badgeRow = new QHBoxLayout(badgeBox);
    badgeRow->setContentsMargins(10, 0, 0, 8);
    badgeRow->addWidget(new LogoBadge(repo, record, 40, badgeBox));
    badgeRow->addStretch();
    grid->addWidget(badgeBox, 0, 0, Qt::AlignBottom);
    picture->setObjectName(QStringLiteral("tile-picture"));
    col->addWidget(picture, 1);
    const Base base(record);
    QString name = record.str("name").value_or(QString());
    if (!base.active()) name += QStringLiteral(" (inactive)");
    auto* label = new QLabel(name, tile);
    label->setObjectName(QStringLiteral("tile-name"));
    label->setProperty("textStyle", QStringLiteral("titleMedium"));
    QFont f = label->font();
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    label->setContentsMargins(12, 8, 12, 10);
    col->addWidget(label);
    return tile;
}

QWidget* baseScreenAddTile(const QString& text, const char* name, std::function<void()> onTap, QWidget* context)
{
    auto* tile = new TapArea;
    tile->setObjectName(QString::fromLatin1(name));
    tile->setFixedHeight(190);
    QObject::connect(tile, &TapArea::tapped, tile, std::move(onTap));
    const ColorScheme& s = displayThemeOf(context).scheme;
    tile->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }").arg(tile->objectName(), s.surface.name()));
    auto* col = new QVBoxLayout(tile);
    col->addStretch();
    auto* icon = new QLabel(tile);
    icon->setPixmap(materialIconPixmap(QStringLiteral("add_location_alt_outlined"), 48, s.primary, context->devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    col->addWidget(icon);
    col->addSpacing(8);
    auto* label = new QLabel(text, tile);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(s.primary.name()));
    col->addWidget(label);
    col->addStretch();
    return tile;
}

// Cells flow left to right in as many columns as the width allows.
class BaseScreenGrid : public QWidget {
public:
    explicit BaseScreenGrid(QWidget* parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("base-grid")); }
    void add(QWidget* cell)
    {
        cell->setParent(this);
        cells_.append(cell);
        place();
    }
    int columns() const { return BaseScreen::columnsFor(width()); }
    QSize sizeHint() const override
    {
        const int cols = BaseScreen::columnsFor(std::max(width(), 1));
        const int rows = (static_cast<int>(cells_.size()) + cols - 1) / cols;
        return {width(), rows == 0 ? 0 : rows * 190 + (rows - 1) * 12 + 4};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        const int cols = BaseScreen::columnsFor(w);
        const int rows = (static_cast<int>(cells_.size()) + cols - 1) / cols;
        return rows == 0 ? 0 : rows * 190 + (rows - 1) * 12 + 4;
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        place();
    }

private:
    void place()
    {
        const int cols = columns();
        const double cell = (width() - 12.0 * (cols - 1)) / cols;
        for (int i = 0; i < cells_.size(); ++i) {
            const int r = i / cols, c = i % cols;
            cells_[i]->setGeometry(static_cast<int>(c * (cell + 12)), 4 + r * 202, static_cast<int>(cell), 190);
            cells_[i]->show();
        }
        setMinimumHeight(heightForWidth(width()));
    }
    QList<QWidget*> cells_;
};

} // namespace

BaseScreen::BaseScreen(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("base-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    builder_ = new RepoBuilder(repo, [this] { return build(); }, this);
    layout->addWidget(builder_);
    builder_->rebuild();
}

int BaseScreen::columnsFor(int width) { return width >= 640 ? 3 : width >= 380 ? 2 : 1; }

QWidget* BaseScreen::build()
{
    const bool manager = baseScreenManager(repo_);
    const QList<Base> bases = Lookups::bases(repo_, {.includeInactive = manager});
    const QList<LineTerminal> terminals = LineTerminalLookups::terminals(repo_, {.includeInactive = manager});
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("title-bar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 8, 12, 8);
    auto* title = new QLabel(QStringLiteral("Base"), bar);
    title->setObjectName(QStringLiteral("base-title"));
    title->setProperty("textStyle", QStringLiteral("titleLarge"));
    barRow->addWidget(title, 1);
    barRow->addWidget(new NarrowSyncBadge(this, bar));
    outer->addWidget(bar);
    if (bases.isEmpty() && terminals.isEmpty() && !manager) {
        outer->addWidget(new EmptyHint(QStringLiteral("location_city"), QStringLiteral("No bases yet")), 1);
        return page;
    }
    auto* body = new PageBody(900, {12, 12, 12, 88});
    outer->addWidget(body, 1);
    if (manager) {
        const QList<LidPreset> presets = Lookups::globalLidPresets(repo_);
        QStringList lids;
        for (const LidPreset& p : presets) lids << p.lid;
        auto* lidsTile = new TapArea;
        lidsTile->setObjectName(QStringLiteral("global-lids-tile"));
        connect(lidsTile, &TapArea::tapped, this, [this] { pushPage(this, makeGlobalLidsPage(repo_)); });
        lidsTile->setFrameShape(QFrame::StyledPanel);
        auto* row = new QHBoxLayout(lidsTile);
        auto* icon = new QLabel(lidsTile);
        icon->setPixmap(materialIcon(QStringLiteral("bookmarks_outlined")).pixmap(24, 24));
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->addWidget(new QLabel(QStringLiteral("Global LIDs"), lidsTile));
        auto* sub = new QLabel(lids.isEmpty() ? QStringLiteral("LIDs offered in the flight log of every base") : lids.join(QStringLiteral(", ")), lidsTile);
        sub->setObjectName(QStringLiteral("global-lids-subtitle"));
        sub->setProperty("textStyle", QStringLiteral("bodySmall"));
        texts->addWidget(sub);
        row->addLayout(texts, 1);
        body->addWidget(lidsTile);
        body->addWidget(stationLogins(false));
    }
    auto* baseGrid = new BaseScreenGrid;
    for (const Base& b : bases) {
        const QString id = b.id();
        baseGrid->add(baseScreenTile(repo_, b.record(), std::nullopt, [this, id] { pushPage(this, new BaseDetail(repo_, id)); }));
    }
    if (manager)
        baseGrid->add(baseScreenAddTile(QStringLiteral("Add base"), "add-base-tile", [this] {
            const QString id = newId();
            repo_.patch(QStringLiteral("base"), id,
                         {{"name", Json("New base")}, {"icaos", Json(JsonArray{})}, {"active", Json(true)}, {"order", Json(99)}});
            pushPage(this, new BaseEditor(repo_, id));
        }, this));
    body->addWidget(baseGrid);
    if (!terminals.isEmpty() || manager) {
        body->columnLayout()->addSpacing(16);
        auto* heading = new QLabel(QStringLiteral("Terminals"));
        heading->setObjectName(QStringLiteral("terminals-heading"));
        heading->setProperty("textStyle", QStringLiteral("titleMedium"));
        body->addWidget(heading);
        if (manager) body->addWidget(stationLogins(true));
        auto* termGrid = new BaseScreenGrid;
        for (const LineTerminal& t : terminals) {
            const std::optional<QString> photo = t.record().str("photo");
            const QString id = t.id();
            termGrid->add(baseScreenTile(repo_, t.record(), photo && !photo->isEmpty() ? photo : std::nullopt,
                                         [this, id] { pushPage(this, new TerminalEditor(repo_, id)); }));
        }
        if (manager)
            termGrid->add(baseScreenAddTile(QStringLiteral("Add terminal"), "add-terminal-tile", [this] {
                const QString id = QStringLiteral("terminal:") + newId();
                repo_.patch(QStringLiteral("terminal"), id, {{"name", Json("New terminal")}, {"active", Json(true)}, {"order", Json(99)}});
                pushPage(this, new TerminalEditor(repo_, id));
            }, this));
        body->addWidget(termGrid);
    }
    return page;
}

// The card decides itself whom it shows anything to.
QWidget* BaseScreen::stationLogins(bool terminals)
{
    auto* card = new StationLoginsCard(PeopleServices{.repo = &repo_}, false, terminals);
    card->setObjectName(terminals ? QStringLiteral("terminal-station-logins") : QStringLiteral("base-station-logins"));
    bool& open = terminals ? terminalLoginsOpen_ : baseLoginsOpen_;
    card->setOpen(open);
    connect(card, &StationLoginsCard::openChanged, this, [&open](bool now) { open = now; });
    return card;
}

BaseDetail::BaseDetail(Repo& repo, QString baseId, std::function<QDateTime()> now, QWidget* parent)
    : QWidget(parent), repo_(repo), baseId_(std::move(baseId)), now_(std::move(now))
{
    setObjectName(QStringLiteral("base-detail"));
    day_ = today();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    builder_ = new RepoBuilder(repo, [this] { return build(); }, this);
    layout->addWidget(builder_);
    builder_->rebuild();
}

QString BaseDetail::today() const { return isoDate(toLocal(now_ ? now_() : QDateTime::currentDateTimeUtc()).date()); }

QString BaseDetail::shiftDay(const QString& day, int n)
{
    const std::optional<QDateTime> d = tryParseIsoDate(day);
    return d ? isoDate(d->date().addDays(n)) : day;
}

void BaseDetail::setDay(const QString& day)
{
    day_ = day;
    builder_->rebuild();
}

QWidget* BaseDetail::build()
{
    const std::optional<Base> base = Lookups::base(repo_, baseId_);
    if (!base) return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Base not found"));
    const bool manager = baseScreenManager(repo_);
    const QString name = base->record().str("name").value_or(QString());
    auto* body = new PageBody(720, {12, 12, 12, 88});
    auto* scaffold = new PageScaffold(name, body);
    if (manager) {
        auto* edit = new QToolButton;
        edit->setObjectName(QStringLiteral("base-edit"));
        edit->setIcon(materialIcon(QStringLiteral("edit_outlined")));
        edit->setToolTip(QStringLiteral("Edit base"));
        const QString id = base->id();
        connect(edit, &QToolButton::clicked, this, [this, id] { pushPage(this, new BaseEditor(repo_, id)); });
        scaffold->addAction(edit);
    }
    auto* picture = new QWidget;
    picture->setObjectName(QStringLiteral("base-picture"));
    auto* stack = new QGridLayout(picture);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(new CityPicture(repo_, *base, std::nullopt, 200, picture), 0, 0);
    auto* badgeBox = new QWidget(picture);
    auto* badgeRow = new QHBoxLayout(badgeBox);
    badgeRow->setContentsMargins(14, 0, 0, 12);
    badgeRow->addWidget(new LogoBadge(repo_, base->record(), 64, badgeBox));
    badgeRow->addStretch();
    stack->addWidget(badgeBox, 0, 0, Qt::AlignBottom);
    body->addWidget(picture);
    if (const auto credit = base->cityPhotoCredit()) {
        auto* line = new QLabel(credit->line());
        line->setObjectName(QStringLiteral("base-photo-credit"));
        line->setAlignment(Qt::AlignRight);
        line->setProperty("textStyle", QStringLiteral("labelSmall"));
        body->addWidget(line);
    }
    body->columnLayout()->addSpacing(8);
    auto* heading = new QLabel(name);
    heading->setObjectName(QStringLiteral("base-name"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setProperty("textStyle", QStringLiteral("titleLarge"));
    body->addWidget(heading);
    if (!base->callsign().isEmpty()) {
        auto* call = new QLabel(base->callsign());
        call->setObjectName(QStringLiteral("base-callsign"));
        call->setAlignment(Qt::AlignCenter);
        body->addWidget(call);
    }
    if (const std::optional<QUrl> url = BuildingLinks::buildingUri(base->buildingUrl())) {
        auto* watch = new QPushButton(materialIcon(QStringLiteral("view_in_ar_outlined")), QStringLiteral("Watch base"));
        watch->setObjectName(QStringLiteral("watch-base"));
        watch->setProperty("filled", true);
        const QUrl address = *url;
        connect(watch, &QPushButton::clicked, this, [this, address, name] { showBuilding(this, address, name); });
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 8, 0, 0);
        row->addStretch();
        row->addWidget(watch);
        row->addStretch();
        body->columnLayout()->addLayout(row);
    }

    {
        // The building scans: everyone may look at the finished ones, managers start new ones.
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 8, 0, 0);
        row->addStretch();
        auto* enter = new QPushButton(materialIcon(QStringLiteral("door_front")), QStringLiteral("Enter the building"));
        enter->setObjectName(QStringLiteral("base-enter"));
        enter->setFlat(true);
        const Base shown = *base;
        connect(enter, &QPushButton::clicked, this, [this, shown] { openBaseBuildings(this, shown); });
        row->addWidget(enter);
        if (manager) {
            auto* scan = new QPushButton(materialIcon(QStringLiteral("add_a_photo")), QStringLiteral("Scan a building"));
            scan->setObjectName(QStringLiteral("base-scan-building"));
            scan->setFlat(true);
            connect(scan, &QPushButton::clicked, this, [this, shown] { startBuildingScan(this, shown); });
            row->addWidget(scan);
        }
        row->addStretch();
        body->columnLayout()->addLayout(row);
    }

    // Date bar.
    const QString today = this->today();
    auto* dateBar = new QWidget;
    dateBar->setObjectName(QStringLiteral("base-date-bar"));
    auto* dateRow = new QHBoxLayout(dateBar);
    dateRow->setContentsMargins(8, 8, 8, 0);
    dateRow->addStretch();
    auto* prev = new QToolButton(dateBar);
    prev->setObjectName(QStringLiteral("base-prev-day"));
    prev->setIcon(materialIcon(QStringLiteral("chevron_left")));
    prev->setToolTip(QStringLiteral("Previous day"));
    connect(prev, &QToolButton::clicked, this, [this] { setDay(shiftDay(day_, -1)); });
    dateRow->addWidget(prev);
    const QDate shown = tryParseIsoDate(day_).value_or(QDateTime()).date();
    QString chipText = shortWeekdayName(std::max(1, shown.dayOfWeek())) + u' ' + formDate(day_);
    if (day_ == today) chipText += QStringLiteral(" · today");
    auto* chip = new QPushButton(materialIcon(QStringLiteral("event")), chipText, dateBar);
    chip->setObjectName(QStringLiteral("base-day-chip"));
    chip->setProperty("chip", true);
    connect(chip, &QPushButton::clicked, this, [this, shown] {
        QPointer<BaseDetail> self(this);
        askDayThen(this, QStringLiteral("Pick a day"),
                   AskDayOptions{.initial = shown, .first = QDate(2024, 1, 1), .last = QDate(2100, 1, 1),
                                 .dialogName = QStringLiteral("base-date-picker")},
                   [self](const QDate& day) {
                       if (self) self->setDay(isoDate(day));
                   });
    });
    dateRow->addWidget(chip);
    auto* nextDay = new QToolButton(dateBar);
    nextDay->setObjectName(QStringLiteral("base-next-day"));
    nextDay->setIcon(materialIcon(QStringLiteral("chevron_right")));
    nextDay->setToolTip(QStringLiteral("Next day"));
    connect(nextDay, &QToolButton::clicked, this, [this] { setDay(shiftDay(day_, 1)); });
    dateRow->addWidget(nextDay);
    if (day_ != today) {
        auto* back = new QPushButton(QStringLiteral("Today"), dateBar);
        back->setObjectName(QStringLiteral("base-today"));
        back->setFlat(true);
        connect(back, &QPushButton::clicked, this, [this] { setDay(this->today()); });
        dateRow->addWidget(back);
    }
    dateRow->addStretch();
    body->addWidget(dateBar);
    body->columnLayout()->addSpacing(8);

    // Phone and people.
    QList<Roster> rosters = Lookups::rostersOn(repo_, day_, {.baseId = base->id()});
    std::stable_sort(rosters.begin(), rosters.end(), [](const Roster& a, const Roster& b) {
        return parseShift(a.record().str("shift")) == Shift::day && parseShift(b.record().str("shift")) == Shift::night;
    });
    std::optional<Person> holder;
    for (const Roster& r : rosters)
        if (const auto id = r.phoneUserId()) {
            holder = Lookups::person(repo_, *id);
            break;
        }
    QSet<QString> dayPeople, nightPeople;
    QStringList everyone;
    for (const Roster& r : rosters) {
        const bool night = parseShift(r.record().str("shift")) == Shift::night;
        for (const QString& id : r.people()) {
            (night ? nightPeople : dayPeople).insert(id);
            if (!everyone.contains(id)) everyone.append(id);
        }
    }
    auto* card = new SectionCard(QStringLiteral("Phone and people"), {.icon = QStringLiteral("phone_in_talk_outlined")});
    card->setObjectName(QStringLiteral("base-phone-card"));
    auto* phoneRow = new QWidget(card);
    phoneRow->setObjectName(QStringLiteral("base-phone-row"));
    auto* pr = new QHBoxLayout(phoneRow);
    pr->setContentsMargins(0, 0, 0, 0);
    auto* pIcon = new QLabel(phoneRow);
    pIcon->setPixmap(materialIcon(QStringLiteral("phone_in_talk_outlined")).pixmap(24, 24));
    pr->addWidget(pIcon);
    auto* pTexts = new QVBoxLayout;
    const QString phone = base->phone();
    auto* number = new QLabel(phone.isEmpty() ? QStringLiteral("No base phone number") : phone, phoneRow);
    number->setObjectName(QStringLiteral("base-phone"));
    QFont nf = number->font();
    nf.setPixelSize(17);
    nf.setWeight(QFont::DemiBold);
    number->setFont(nf);
    pTexts->addWidget(number);
    pTexts->addWidget(new QLabel(QStringLiteral("Base phone"), phoneRow));
    pr->addLayout(pTexts, 1);
    if (!phone.isEmpty()) {
        auto* call = new QToolButton(phoneRow);
        call->setObjectName(QStringLiteral("base-call"));
        call->setIcon(materialIcon(QStringLiteral("phone")));
        call->setToolTip(QStringLiteral("Call the base"));
        QString digits;
        for (QChar c : phone)
            if (c.isDigit() || c == u'+') digits += c;
        connect(call, &QToolButton::clicked, this, [digits] { BuildingLinks::launcher()(QUrl(QStringLiteral("tel:") + digits)); });
        pr->addWidget(call);
    }
    card->addWidget(phoneRow);
    auto* holderRow = new QWidget(card);
    holderRow->setObjectName(QStringLiteral("base-phone-holder"));
    auto* hr = new QHBoxLayout(holderRow);
    hr->setContentsMargins(0, 8, 0, 0);
    if (!holder) {
        auto* off = new QLabel(holderRow);
        off->setPixmap(materialIcon(QStringLiteral("phone_disabled_outlined"), displayThemeOf(this).scheme.outline).pixmap(24, 24));
        hr->addWidget(off);
        auto* none = new QLabel(QStringLiteral("Nobody assigned to the phone"), holderRow);
        none->setObjectName(QStringLiteral("holder-name"));
        hr->addWidget(none, 1);
    } else {
        auto* avatarTap = new TapArea(holderRow);
        avatarTap->setObjectName(QStringLiteral("holder-avatar"));
        auto* avatarBox = new QHBoxLayout(avatarTap);
        avatarBox->setContentsMargins(0, 0, 0, 0);
        avatarBox->addWidget(new PersonAvatar(repo_, &holder->record(), 24, {}, avatarTap));
        const QString holderId = holder->id();
        connect(avatarTap, &TapArea::tapped, this, [this, holderId] {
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
        const QString id = holder->id();
        connect(open, &QToolButton::clicked, this, [this, id] { openPerson(this, repo_, id); });
        hr->addWidget(open);
    }
    card->addWidget(holderRow);
    QStringList others;
    for (const QString& id : everyone)
        if ((!holder || id != holder->id()) && Lookups::person(repo_, id)) others << id;
    if (!others.isEmpty()) {
        auto* also = new QLabel(QStringLiteral("Also at the base"), card);
        also->setProperty("textStyle", QStringLiteral("labelLarge"));
        card->addWidget(also);
        auto* chips = new QWidget(card);
        chips->setObjectName(QStringLiteral("base-also"));
        auto* flow = new FlowLayout(chips, 6, 6);
        for (const QString& id : others) {
            const Person p = *Lookups::person(repo_, id);
            QString text = p.fullName();
            if (nightPeople.contains(id) && !dayPeople.contains(id)) text += QStringLiteral(" (night)");
            auto* b = new QPushButton(text, chips);
            b->setObjectName(QStringLiteral("also-") + id);
            b->setProperty("chip", true);
            connect(b, &QPushButton::clicked, this, [this, id] { openPerson(this, repo_, id); });
            flow->addWidget(b);
        }
        card->addWidget(chips);
    }
    body->addWidget(card);

    if (manager) {
        QWidget* trailing = nullptr;
        if (canEditCategorySettings(Lookups::person(repo_, repo_.userId()))) {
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
        for (const Activity& a : Lookups::activities(repo_, {.baseId = base->id(), .includeInactive = true})) {
            auto* row = new TapArea(acts);
            row->setObjectName(QStringLiteral("activity-") + a.id());
            connect(row, &TapArea::tapped, this, [this, id = a.id()] { pushPage(this, new ActivityEditor(repo_, id)); });
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 2, 0, 2);
            const std::optional<ActivityCategory> cat = a.category();
            auto* icon = new QLabel(row);
            icon->setPixmap(materialIcon(cat == ActivityCategory::hems       ? QStringLiteral("medical_services")
                                         : cat == ActivityCategory::offshore ? QStringLiteral("sailing")
                                                                             : QStringLiteral("flight"))
                                .pixmap(24, 24));
            h->addWidget(icon);
            auto* texts = new QVBoxLayout;
            QString title = a.record().str("name").value_or(QString());
            if (!a.active()) title += QStringLiteral(" (inactive)");
            auto* t = new QLabel(title, row);
            t->setObjectName(QStringLiteral("activity-title"));
            texts->addWidget(t);
            QStringList shiftLabels;
            for (Shift s : a.shifts()) shiftLabels << label(s);
            auto* sub = new QLabel(QString::number(a.record().list("forms").size()) + QStringLiteral(" document type(s) · ") +
                                       shiftLabels.join(u'/'),
                                   row);
            sub->setObjectName(QStringLiteral("activity-subtitle"));
            texts->addWidget(sub);
            h->addLayout(texts, 1);
            auto* chevron = new IconLabel(QStringLiteral("chevron_right"), 24, {}, row);
            chevron->setObjectName(QStringLiteral("activity-chevron"));
            h->addWidget(chevron);
            acts->addWidget(row);
        }
        auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add activity"));
        add->setObjectName(QStringLiteral("base-add-activity"));
        add->setFlat(true);
        const QString baseId = base->id();
        connect(add, &QPushButton::clicked, this, [this, baseId] {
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
        auto* addRow = new QHBoxLayout;
        addRow->addWidget(add);
        addRow->addStretch();
        acts->bodyLayout()->addLayout(addRow);
        body->addWidget(acts);
    }
    return scaffold;
}
