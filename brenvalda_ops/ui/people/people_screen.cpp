/*
 * Builds the company page: a title bar, a search row and an area where the chart lies under a
 * floating list of name matches. Typing in the search field stores the trimmed text in query_,
 * hands it to the chart and asks the builder to run buildResults again. A skill selection takes
 * its own path through setSkills, which keeps it in skills_, replaces the filter button and passes
 * it to the chart. Taps on the chart and on a result both end in openPerson, which pushes a detail
 * page over this one.
 */
#include "ui/people/people_screen.h"

#include "model/lookups.h"
#include "model/people_rules.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "skills/skills.h"
#include "ui/people/new_person_card.h"
#include "ui/people/people_chart.h"
#include "ui/people/people_parts.h"
#include "ui/people/people_search.h"
#include "ui/people/people_skills.h"
#include "ui/people/person_detail.h"
#include "ui/profile/profile_screen.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/narrow_sync_badge.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/scope_banner.h"
#include "ui/widgets/scope_chip.h"
#include "ui/widgets/standard_keys.h"
#include "ui/widgets/tap_area.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// services.repo must be set, as it is dereferenced here without a check. The viewer's rights are
// read while the page is built, so the new-person button, the picture and the skills button are
// decided once and stay as they are for this page's lifetime.
PeopleScreen::PeopleScreen(PeopleServices services, QWidget* parent) : QWidget(parent), services_(services)
{
    setObjectName(QStringLiteral("people-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 0);
    auto* title = new QLabel(QStringLiteral("People"));
    QFont f = title->font();
    f = scaledFont(f, 1.4);
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    bar->addWidget(title, 1);
    if (PeopleRules::canAddPeople(PeopleParts::viewer(*services_.repo))) {
        auto* add = new QPushButton(materialIcon(QStringLiteral("person_add")), QStringLiteral("New person"));
        add->setObjectName(QStringLiteral("people-new-person"));
        add->setFlat(true);
        connect(add, &QPushButton::clicked, this, &PeopleScreen::openNewPerson);
        bar->addWidget(add);
    }
    // The viewer's own page, behind their own picture.
    if (const std::optional<Person> me = PeopleParts::viewer(*services_.repo)) {
        auto* you = new QToolButton;
        you->setObjectName(QStringLiteral("people-you"));
        you->setToolTip(QStringLiteral("You"));
        you->setAutoRaise(true);
        auto* youLayout = new QHBoxLayout(you);
        youLayout->setContentsMargins(4, 4, 4, 4);
        auto* avatar = PersonAvatar::withRadius(*services_.repo, &me->record(), 14);
        // The picture lets mouse events through, so that a click on it reaches the button around
        // it.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        youLayout->addWidget(avatar);
        // A picture of radius 14 is 28 wide, and the margins of 4 on both sides bring it to 36.
        you->setFixedSize(36, 36);
        connect(you, &QToolButton::clicked, this, [this] { pushPage(this, new ProfileScreen(*services_.repo, AppScope::of(this))); });
        bar->addWidget(you);
    }
    bar->addWidget(new NarrowSyncBadge(this));
    layout->addLayout(bar);
    layout->addWidget(new ScopeBanner(DataScope::company, QStringLiteral("Everybody in the company")));
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("people-search"));
    search_->setPlaceholderText(QStringLiteral("Search by name"));
    markSearchField(search_);
    search_->addAction(materialIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    searchRow_ = new QHBoxLayout;
    searchRow_->setContentsMargins(12, 4, 12, 4);
    searchRow_->setSpacing(8);
    searchRow_->addWidget(search_);
    layout->addLayout(searchRow_);
    // This runs after searchRow_ exists, because setSkills adds its button there, but before
    // chart_ does, which is why setSkills checks chart_ for null. Viewers without the right get no
    // button, and skills_ stays empty.
    if (const std::optional<Person> viewer = PeopleParts::viewer(*services_.repo); viewer && SkillsOfPerson::canSeeEveryonesSkills(*viewer))
        setSkills({});
    // The chart fills the rest; the search results float over its top.
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("people-chart-area"));
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    chart_ = new PeopleChart(*services_.repo, {.openPerson = [this](const QString& id) { openPerson(id); }});
    grid->addWidget(chart_, 0, 0);
    // The list is rebuilt for person records. The query is not a record, so the textChanged
    // handler below has to schedule the rebuild itself.
    builder_ = new RepoBuilder(*services_.repo, [this] { return buildResults(); });
    builder_->setWatchedTypes({Person::recordType});
    auto* results = new QWidget;
    auto* resultsLayout = new QHBoxLayout(results);
    resultsLayout->setContentsMargins(12, 0, 12, 0);
    resultsLayout->addWidget(builder_);
    results->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // Chart and results share one grid cell. The results are added last and so lie on top, and the
    // top alignment keeps them at their own height instead of stretching them over the whole
    // chart.
    grid->addWidget(results, 0, 0, Qt::AlignTop);
    layout->addWidget(area, 1);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& t) {
        // query_ is set first, because buildResults reads it when the rebuild runs. Text of blanks
        // alone becomes empty and counts as no search.
        query_ = t.trimmed();
        chart_->setQuery(query_);
        builder_->scheduleRebuild();
    });
}

// Runs once from the constructor and again after each pick. The button shows the selection it was
// built with, so a changed selection needs a new button rather than an update of the old one.
void PeopleScreen::setSkills(const QSet<QString>& skills)
{
    skills_ = skills;
    // A pick arrives from inside the old button's own click action. Deleting the button at once
    // would destroy an object whose code is still running, so deletion waits for the event loop.
    if (skillsButton_) skillsButton_->deleteLater();
    // The callback holds a guarded pointer, because the picker can stay open for a long time and
    // the page may be gone when it answers.
    QPointer<PeopleScreen> self(this);
    auto* button = new SkillsFilterButton(services_.repo, skills_, [self](QSet<QString> picked) {
        if (self) self->setSkills(picked);
    });
    skillsButton_ = button;
    searchRow_->addWidget(button);
    if (chart_) chart_->setSkills(skills_);
}

// Makes a new widget tree from query_ and the current people each time and keeps no state between
// runs.
QWidget* PeopleScreen::buildResults()
{
    auto* holder = new QWidget;
    auto* col = new QVBoxLayout(holder);
    col->setContentsMargins(0, 0, 0, 0);
    if (query_.isEmpty()) {
        // Without a query the holder has no height, so nothing covers the chart.
        holder->setFixedHeight(0);
        return holder;
    }
    // A dark panel in every look, raised over the chart.
    const DisplayTheme& theme = displayThemeOf(this);
    // A dark theme uses its highest surface and a light one its inverse surface. The text colour
    // is then derived from the panel chosen, not from the page around it.
    const QColor panel = theme.dark ? theme.scheme.surfaceContainerHighest : theme.scheme.inverseSurface;
    auto* found = new QFrame;
    found->setObjectName(QStringLiteral("people-results"));
    found->setStyleSheet(QStringLiteral("#people-results { background: %1; border-radius: 8px; } #people-results QLabel { color: %2; }")
                             .arg(panel.name(), readableOn(panel).name()));
    auto* shadow = new QGraphicsDropShadowEffect(found);
    shadow->setColor(theme.scheme.shadow);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    found->setGraphicsEffect(shadow);
    auto* list = new QVBoxLayout(found);
    list->setContentsMargins(4, 4, 4, 4);
    list->setSpacing(0);
    const QList<Person> best = PeopleSearch::closestPeople(Lookups::people(*services_.repo), query_);
    if (best.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No one found"));
        none->setObjectName(QStringLiteral("people-none-found"));
        none->setContentsMargins(10, 8, 10, 8);
        list->addWidget(none);
    }
    for (const Person& p : best) {
        auto* row = new TapArea;
        row->setObjectName(QStringLiteral("people-found-") + p.id());
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 6, 10, 6);
        line->setSpacing(10);
        line->addWidget(PersonAvatar::withRadius(*services_.repo, &p.record(), 12));
        auto* name = new ElidedLabel(p.fullName());
        name->setObjectName(QStringLiteral("people-found-name"));
        line->addWidget(name, 1);
        // The handler keeps its own copy of the id, since p refers into a list that ends with this
        // method, long before a tap.
        const QString id = p.id();
        connect(row, &TapArea::tapped, this, [this, id] {
            search_->clearFocus();
            openPerson(id);
        });
        list->addWidget(row);
    }
    col->addWidget(found);
    return holder;
}

void PeopleScreen::openPerson(const QString& userId) { pushPage(this, new PersonDetail(services_, userId)); }

// The session and synchronisation are looked up at this moment and not in the constructor, when
// the page may not be in a window yet. Once the card reports that it has finished, the sheet
// around it is dismissed.
void PeopleScreen::openNewPerson()
{
    auto* card = new NewPersonCard(PeopleParts::resolved(this, services_));
    auto* sheet = new BottomSheet(this, card, {});
    connect(card, &NewPersonCard::finished, sheet, [sheet] { sheet->dismiss(); });
    sheet->open();
}
