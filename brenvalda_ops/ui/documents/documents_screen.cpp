#include "ui/documents/documents_screen.h"

#include "duty/duty_start.h"
#include "forms/day_documents.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "ui/documents/day_view.h"
#include "model/access.h"
#include "ui/documents/doc_editor.h"
#include "ui/documents/request_forms.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/sync_badge.h"
#include "util/dates.h"

#include <QDialog>
#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString documentsFolderOf(const std::optional<Base>& base, const Activity& activity)
{
    return (base ? base->folder() : QString()) + u'/' + activity.folder();
}

QString documentsActivityIcon(const Activity& activity)
{
    const std::optional<ActivityCategory> category = activity.category();
    if (category == ActivityCategory::hems) return QStringLiteral("medical_services");
    if (category == ActivityCategory::offshore) return QStringLiteral("directions_boat");
    if (category == ActivityCategory::line) return QStringLiteral("flight");
    return QStringLiteral("work");
}

ListEntry* documentsFolderEntry(const QString& title, const QString& subtitle, bool complete, QWidget* parent)
{
    auto* entry = new ListEntry(title, {.icon = complete ? QStringLiteral("folder") : QStringLiteral("folder_open"), .subtitle = subtitle}, parent);
    if (entry->leading()) entry->leading()->setColour(complete ? ScreenColours::now().green : ScreenColours::now().orange);
    entry->setProperty("complete", complete);
    return entry;
}

QString documentsTallyText(const DayDocuments::Tally& tally)
{
    return tally.counted == 0 ? QStringLiteral("No documents")
                              : QStringLiteral("%1 of %2 complete").arg(tally.done).arg(tally.counted);
}

// The calendar of "Go to date", limited to the given days.
std::optional<QDate> documentsPickDate(QWidget* from, QDate first, QDate initial, QDate last)
{
    return askDayNow(from, QStringLiteral("Go to date"), AskDayOptions{.initial = initial, .first = first, .last = last});
}

QWidget* documentsHint(const QString& text)
{
    auto* hint = new EmptyHint(QStringLiteral("description"), text);
    hint->setObjectName(QStringLiteral("documents-hint"));
    return hint;
}

} // namespace

DocumentsPage::DocumentsPage(PeopleServices services, QWidget* parent) : QWidget(parent), services_(services) {}

void DocumentsPage::setUp(const QString& title, std::function<QWidget*()> build)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    builder_ = new RepoBuilder(*services_.repo, [build] {
        auto* body = new PageBody;
        body->addWidget(build());
        body->columnLayout()->addStretch(1);
        return body;
    });
    scaffold_ = new PageScaffold(title, builder_, this);
    layout->addWidget(scaffold_);
}

void DocumentsPage::showEvent(QShowEvent* event)
{
    if (!started_) {
        started_ = true;
        if (AppServices* app = AppScope::of(this)) {
            if (!services_.session) services_.session = &app->session();
            if (!services_.sync) services_.sync = &app->sync();
        }
        started();
    }
    QWidget::showEvent(event);
}

DocumentsScreen::DocumentsScreen(PeopleServices services, QWidget* parent) : DocumentsPage(services, parent)
{
    setObjectName(QStringLiteral("documents-screen"));
    setUp(QStringLiteral("Docs"), [this] { return build(); });
    auto* open = new QToolButton(this);
    open->setObjectName(QStringLiteral("documents-import"));
    open->setIcon(materialIcon(QStringLiteral("file_open")));
    open->setToolTip(QStringLiteral("Open a PDF to correct it"));
    connect(open, &QToolButton::clicked, this, [this] { importPdf(this, *services_.repo, choosePdf); });
    scaffold_->addAction(open);
}

QWidget* DocumentsScreen::build()
{
    Repo& repo = *services_.repo;
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    if (width() < 760 && services_.sync) {
        auto* badge = new SyncBadge(*services_.sync, page);
        l->addWidget(badge, 0, Qt::AlignRight);
    }
    const QList<Base> bases = Lookups::bases(repo);
    if (bases.isEmpty()) {
        l->addWidget(documentsHint(QStringLiteral("No bases yet.")));
        return page;
    }
    // Where every document's data comes from: for people managers (a creator holds every right).
    const SyncRecord* me = repo.me();
    if (me && PersonAccess::can(*me, Access::managePeople)) {
        auto* editor = new QPushButton(materialIcon(QStringLiteral("schema")), QStringLiteral("Documentation editor"), page);
        editor->setObjectName(QStringLiteral("documentation-editor"));
        editor->setProperty("filled", true);
        editor->setMinimumHeight(48);
        editor->setIconSize(QSize(24, 24));
        connect(editor, &QPushButton::clicked, this, [this] { pushPage(this, new DocumentationEditorScreen(services_)); });
        l->addWidget(editor);
    }
    auto* requests = new QPushButton(materialIcon(QStringLiteral("assignment")), QStringLiteral("Request forms"), page);
    requests->setObjectName(QStringLiteral("request-forms"));
    connect(requests, &QPushButton::clicked, this, [this] { pushPage(this, new RequestFormsScreen(services_)); });
    l->addWidget(requests, 0, Qt::AlignLeft);
    auto* heading = new QLabel(QStringLiteral("Compiled docs"), page);
    heading->setObjectName(QStringLiteral("documents-heading"));
    heading->setProperty("heading", true);
    l->addWidget(heading);
    for (const Base& base : bases) {
        auto* card = new SectionCard(base.record().str("name").value_or(QString()), {}, page);
        card->setObjectName(QStringLiteral("documents-base-") + base.id());
        for (const Activity& activity : Lookups::activities(repo, {.baseId = base.id()})) {
            auto* entry = new ListEntry(activity.record().str("name").value_or(QString()),
                                        {.icon = documentsActivityIcon(activity), .subtitle = documentsFolderOf(base, activity)}, card);
            entry->setObjectName(QStringLiteral("documents-activity-") + activity.id());
            const QString id = activity.id();
            connect(entry, &ListEntry::tapped, this, [this, id] { pushPage(this, new ActivityDaysScreen(services_, id)); });
            card->addWidget(entry);
        }
        l->addWidget(card);
    }
    return page;
}

ActivityDaysScreen::ActivityDaysScreen(PeopleServices services, QString activityId, QWidget* parent)
    : DocumentsPage(services, parent), activityId_(std::move(activityId))
{
    setObjectName(QStringLiteral("activity-days"));
    pickDate = documentsPickDate;
    const std::optional<Activity> activity = Lookups::activity(*services_.repo, activityId_);
    setUp(activity ? activity->displayName() : QStringLiteral("Documents"), [this] { return build(); });
    auto* go = new QToolButton(this);
    go->setObjectName(QStringLiteral("days-go-to-date"));
    go->setIcon(materialIcon(QStringLiteral("calendar_month")));
    go->setToolTip(QStringLiteral("Go to date"));
    connect(go, &QToolButton::clicked, this, [this] { goToDate(); });
    scaffold_->addAction(go);
}

void ActivityDaysScreen::goToDate()
{
    const std::optional<QDate> picked = pickDate(this, firstPickable(), today(), lastPickable());
    if (!picked || *picked < firstPickable() || *picked > lastPickable()) return;
    pushPage(this, new DutiesOfDayScreen(services_, activityId_, isoDate(*picked)));
}

QWidget* ActivityDaysScreen::build()
{
    Repo& repo = *services_.repo;
    const std::optional<Activity> activity = Lookups::activity(repo, activityId_);
    if (!activity) return documentsHint(QStringLiteral("Activity not found"));
    const QStringList days = DayDocuments::activityDays(repo, activityId_);
    if (days.isEmpty()) return documentsHint(QStringLiteral("No days with documents yet."));
    auto* card = new SectionCard(QString());
    card->setObjectName(QStringLiteral("days-card"));
    for (int i = 0; i < days.size() && i < shown_; ++i) {
        const QString day = days[i];
        const DayDocuments::Tally tally = DayDocuments::tally(expectedDocs(repo, *activity, day));
        auto* tile = documentsFolderEntry(DayDocuments::dayTitle(day), documentsTallyText(tally), tally.allDone(), card);
        tile->setObjectName(QStringLiteral("day-tile-") + day);
        connect(tile, &ListEntry::tapped, this, [this, day] { pushPage(this, new DutiesOfDayScreen(services_, activityId_, day)); });
        card->addWidget(tile);
    }
    if (days.size() > shown_) {
        auto* older = new QPushButton(QStringLiteral("Older days"), card);
        older->setObjectName(QStringLiteral("days-older"));
        connect(older, &QPushButton::clicked, this, [this] {
            shown_ += moreDays;
            builder_->scheduleRebuild();
        });
        card->addWidget(older);
    }
    return card;
}

DutiesOfDayScreen::DutiesOfDayScreen(PeopleServices services, QString activityId, QString date, QWidget* parent)
    : DocumentsPage(services, parent), activityId_(std::move(activityId)), date_(std::move(date))
{
    setObjectName(QStringLiteral("duties-of-day"));
    const std::optional<Activity> activity = Lookups::activity(*services_.repo, activityId_);
    setUp(activity ? activity->displayName() + QStringLiteral(" · ") + formDate(date_) : QStringLiteral("Documents"), [this] { return build(); });
}

QWidget* DutiesOfDayScreen::build()
{
    Repo& repo = *services_.repo;
    const std::optional<Activity> activity = Lookups::activity(repo, activityId_);
    if (!activity) return documentsHint(QStringLiteral("Activity not found"));
    const QList<Duty> duties = DutyNumbers::of(repo, activityId_, date_);
    const QList<ExpectedDoc> docs = expectedDocs(repo, *activity, date_);
    QSet<QString> dutyIds;
    for (const Duty& duty : duties) dutyIds.insert(duty.id());
    int unlinked = 0;
    for (const ExpectedDoc& doc : docs)
        if (doc.formId && (!doc.dutyId || !dutyIds.contains(*doc.dutyId))) ++unlinked;

    auto* card = new SectionCard(QString());
    card->setObjectName(QStringLiteral("duties-card"));
    if (duties.isEmpty() && unlinked == 0) {
        auto* none = new QLabel(QStringLiteral("No duty on this day."), card);
        none->setObjectName(QStringLiteral("duties-none"));
        card->addWidget(none);
    }
    int number = 0;
    for (const Duty& duty : duties) {
        ++number;
        QList<ExpectedDoc> mine;
        for (const ExpectedDoc& doc : docs)
            if (doc.dutyId == duty.id()) mine.append(doc);
        const DayDocuments::Tally tally = DayDocuments::tally(mine);
        QStringList names;
        for (const CrewRole role : activity->crewRoles()) {
            const std::optional<CrewSlot> slot = duty.slot(role);
            if (!slot) continue;
            QString name;
            if (const auto person = Lookups::person(repo, slot->userId)) name = person->fullName();
            else name = slot->name.value_or(QString());
            if (!name.isEmpty()) names << name;
        }
        QStringList subtitle{duty.isClosed() ? QStringLiteral("closed") : duty.isFinished() ? QStringLiteral("finished") : QStringLiteral("active")};
        if (!names.isEmpty()) subtitle << names.join(QStringLiteral(", "));
        subtitle << documentsTallyText(tally);
        const QString title = DutyNumbers::label(duty, number);
        auto* tile = documentsFolderEntry(title, subtitle.join(QStringLiteral(" · ")), tally.allDone(), card);
        tile->setObjectName(QStringLiteral("duty-tile-") + duty.id());
        const QString dutyId = duty.id();
        const QString pageTitle = title + QStringLiteral(" · ") + formDate(date_);
        connect(tile, &ListEntry::tapped, this, [this, dutyId, pageTitle] {
            pushPage(this, new DayView(services_, activityId_, date_, dutyId, pageTitle));
        });
        card->addWidget(tile);
    }
    if (unlinked > 0) {
        auto* other = new ListEntry(QStringLiteral("Other documents of the day"),
                                    {.icon = QStringLiteral("folder_open"),
                                     .subtitle = QStringLiteral("%1 document(s) not linked to a duty").arg(unlinked)},
                                    card);
        other->setObjectName(QStringLiteral("duty-other-docs"));
        connect(other, &ListEntry::tapped, this, [this] { pushPage(this, new DayView(services_, activityId_, date_)); });
        card->addWidget(other);
    }
    return card;
}
