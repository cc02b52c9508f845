/*
 * Builds the signed-in person's page as a column of cards, made anew from the repo each time the
 * RepoBuilder calls build(). One build takes one moment, gathers the items and notifications, sets
 * hidden items aside, sends dated ones to the timeline and groups the rest by section. The cards
 * get their behaviour through one ForYouCalls bundle, and rows and buttons keep copies of what
 * they need, because a click comes after the build's locals are gone. Marking read, hiding and
 * unhiding write to the repo's records and do not touch the cards themselves.
 */
#include "ui/for_you/for_you_screen.h"

#include "ui/widgets/page_scaffold.h"
#include "ui/theme/display_theme.h"

#include "services/session.h"

#include "comms/coc_person.h"
#include "model/lookups.h"
#include "model/notification.h"
#include "services/app_services.h"
#include "services/card_cache.h"
#include "services/repo.h"
#include "ui/for_you/duty_tasks_card.h"
#include "ui/for_you/expiry_timeline.h"
#include "ui/for_you/for_you_items.h"
#include "ui/for_you/hidden_items.h"
#include "ui/shared/forms/sign_tick_all.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/scope_banner.h"
#include "ui/widgets/scope_chip.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/tap_area.h"
#include "ui/widgets/todo_grid.h"
#include "ui/widgets/todo_tile.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A row that reacts to a tap over its whole surface: icon, title, subtitle, trailing widget.
QWidget* forYouRow(const QString& key, const QString& icon, const QColor& iconColour, const QString& title,
                   const QString& subtitle, QWidget* trailing, std::function<void()> onTap, bool strong = false)
{
    auto* row = new TapArea;
    row->setObjectName(key);
    row->setHighlight(true);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(6, 4, 6, 4);
    l->addWidget(new IconLabel(icon, 22, iconColour));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* t = new QLabel(title);
    t->setWordWrap(true);
    if (strong) {
        QFont f = t->font();
        f.setWeight(QFont::DemiBold);
        t->setFont(f);
    }
    texts->addWidget(t);
    if (!subtitle.isEmpty()) {
        auto* s = new QLabel(subtitle);
        s->setWordWrap(true);
        // Disabling the label gives it the style's disabled text colour, which sets the subtitle
        // off from the title.
        s->setEnabled(false);
        texts->addWidget(s);
    }
    // Stretch 1 gives the texts the spare width, which holds the trailing widget at the far end of
    // the row.
    l->addLayout(texts, 1);
    if (trailing) l->addWidget(trailing);
    // The row is the connection's context, so the handler and all it captured go away with the
    // row.
    QObject::connect(row, &TapArea::tapped, row, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
    return row;
}

// Makes a row's subtitle from the body, the author and the local time. A notification without a
// time shows none. With body "Shift moved" and both other parts present, the body stands on the
// first line and "by NAME · DATE TIME" on the second; an empty body leaves just that second line.
QString forYouMeta(const AppNotification& n, bool withBy)
{
    QStringList parts;
    if (withBy && !n.byName().isEmpty()) parts.append("by " + n.byName());
    if (const std::optional<QDateTime> at = n.at()) parts.append(formDate(isoDate(toLocal(*at))) + " " + hhmm(toLocal(*at)));
    const QString meta = parts.join(QStringLiteral(" · "));
    return n.body().isEmpty() ? meta : n.body() + "\n" + meta;
}

// Only roster and course notifications have an icon of their own; any other kind, one added later
// included, gets the note icon.
QString forYouNotificationIcon(const AppNotification& n)
{
    switch (n.kind()) {
    case NotificationKind::roster: return QStringLiteral("calendar_month");
    case NotificationKind::course: return QStringLiteral("school");
    default: return QStringLiteral("edit_note");
    }
}

// The person's warnings, and their other notifications without the warnings among them.
void forYouSplitNotifications(Repo& repo, const QString& personId, QList<AppNotification>& warnings, QList<AppNotification>& notifications)
{
    // This list is replaced while notifications is appended to, so the caller passes notifications
    // in empty.
    warnings = NotificationLookups::warningsOf(repo, personId);
    QSet<QString> warningIds;
    for (const AppNotification& w : warnings) warningIds.insert(w.id());
    for (const AppNotification& n : NotificationLookups::notificationsOf(repo, personId))
        if (!warningIds.contains(n.id())) notifications.append(n);
}

// The unread notifications first, then those read in the last two weeks; counts the unread.
QList<AppNotification> forYouShownNotifications(const QList<AppNotification>& notifications, const QDateTime& t, int& unread)
{
    // Two passes keep the given order within each half. The unread count is added to and not
    // reset, so the caller starts it at 0.
    QList<AppNotification> shown;
    for (const AppNotification& n : notifications)
        if (!n.read()) {
            shown.append(n);
            ++unread;
        }
    for (const AppNotification& n : notifications) {
        const std::optional<QDateTime> at = n.at();
        // 1,209,600 seconds are 14 days of 86,400. With t at noon on the 20th, a read notification
        // from noon on the 6th is dropped and one from a second later stays. The age is that of
        // at(), the time shown in the row, and a read notification without one is dropped.
        if (n.read() && at && *at > t.addSecs(-1209600)) shown.append(n);
    }
    return shown;
}

} // namespace

// The screen keeps a reference to the repo, which must outlive it. The other arguments may be left
// out: build(), select() and now() each have a fallback.
ForYouScreen::ForYouScreen(Repo& repo, UiPrefs* prefs, Select onSelect, Clock clock, QWidget* parent)
    : QWidget(parent), repo_(repo), prefs_(prefs), onSelect_(std::move(onSelect)), clock_(std::move(clock))
{
    setObjectName(QStringLiteral("foryou-screen"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The first build runs inside this constructor call, so every member that build() reads must
    // be set before this line.
    builder_ = new RepoBuilder(repo_, [this] { return build(); });
    // The title bar is where the shell puts the synchronisation badge on a narrow window.
    l->addWidget(new PageScaffold(QStringLiteral("For you"), builder_), 1);
}

QDateTime ForYouScreen::now() const
{
    // A given clock replaces the repo's wall clock for the page's dates, the two-week limit and
    // the read times. Hiding an item takes its time from the repo directly.
    return clock_ ? clock_() : QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC);
}

void ForYouScreen::select(const QString& id)
{
    // A given handler takes over entirely; the registered section opener is tried only without
    // one. With neither, the tap does nothing.
    if (onSelect_) {
        onSelect_(id);
        return;
    }
    if (const auto& open = pageOpeners().section) open(parentWidget(), id);
}

void ForYouScreen::markRead(Repo& repo, const QList<AppNotification>& notifications, const QDateTime& now)
{
    // One text in UTC serves the whole batch, so notifications marked by one click carry the same
    // time.
    const QString at = now.toUTC().toString(Qt::ISODateWithMs);
    // Those already read are skipped and keep their earlier read time, which lets callers pass
    // whole lists.
    for (const AppNotification& n : notifications)
        if (!n.read()) repo.patch(AppNotification::recordType, n.id(), FieldChanges{{QStringLiteral("read"), toJson(at)}});
}

QWidget* ForYouScreen::build()
{
    Repo* repo = &repo_;
    // Taken once, so that the items, the timeline, the checklists and the two-week limit of one
    // build agree on the moment.
    const QDateTime t = now();
    const std::optional<Person> person = repo_.signedInPerson();
    UiPrefs* prefs = prefs_;
    // Prefs given to the constructor win over those of the app services. Without either they stay
    // null, which ForYouInputs allows.
    if (!prefs)
        if (AppServices* services = AppScope::of(this)) prefs = &services->uiPrefs();
    const QSet<QString> hiddenKeys = HiddenItems::of(person);
    std::shared_ptr<ApiClient> client;
    CardCache* cards = nullptr;
    if (AppServices* services = AppScope::of(this)) {
        client = services->session().client();
        cards = &services->cardCache();
        // The card items wait for the server's answer: it rebuilds the list when it comes.
        if (cards != cards_) {
            // Remembering the cache keeps this to one connection per cache. build() runs many
            // times, and connecting on each run would ask for one more rebuild per past build
            // whenever the cache changes.
            cards_ = cards;
            // The first build runs inside the builder's constructor, before builder_ is set.
            connect(cards, &CardCache::changed, this, [this] {
                if (builder_) builder_->scheduleRebuild();
            });
        }
    }
    const QList<ForYouItem> items = forYouItems(repo_, {.prefs = prefs, .now = t, .client = client, .cards = cards});
    QList<ForYouItem> hidden, visible, undated;
    for (const ForYouItem& item : items) {
        // Hidden is tested first, so a hidden item, dated or not, reaches neither the timeline nor
        // a section card. A visible dated item goes to the timeline alone, and a visible undated
        // one to its section.
        if (HiddenItems::isHidden(hiddenKeys, item)) {
            hidden.append(item);
            continue;
        }
        visible.append(item);
        if (!ExpiryTimeline::isDated(item)) undated.append(item);
    }
    const ExpiryTimeline timeline = ExpiryTimeline::of(visible, t);
    QList<DutyChecklist> checklists;
    // With nobody signed in, or for a person outside this condition, the checklists stay empty.
    if (person && person->seesCrewWork(repo_.creatorActsAsAllRoles()) && !CocPerson::isCocOnly(*person))
        checklists = DutyChecklist::of(repo_, *person, t);
    QList<AppNotification> warnings, notifications;
    if (person) forYouSplitNotifications(repo_, person->id(), warnings, notifications);
    QWidget* tasksCard = person ? dutyTasksCard(repo_, checklists, *person) : nullptr;
    if (warnings.isEmpty() && undated.isEmpty() && notifications.isEmpty() && timeline.isEmpty() && hidden.isEmpty() &&
        checklists.isEmpty()) {
        // The card has not been added to a page, so it must be freed on this way out; deleting
        // null is harmless. The test above looks at the checklists and not at this pointer.
        delete tasksCard;
        return new EmptyHint(QStringLiteral("task_alt"), QStringLiteral("Nothing to do for you right now."));
    }

    const ForYouCalls calls = forYouCalls();
    // Captures by reference, so it must not outlive this build. Items keep the order forYouItems()
    // gave them. Sections are matched by exact text: an undated item shows only if its section is
    // "Mission" or one of the names in the table below, so a new section needs an entry there.
    const auto groupOf = [&](const QString& section) {
        QList<ForYouItem> out;
        for (const ForYouItem& item : undated)
            if (item.section == section) out.append(item);
        return out;
    };

    auto* page = new PageBody(900, {12, 12, 12, 12});
    // The order of the addWidget calls is the order on the page, from warnings down to the hidden
    // items.
    if (!warnings.isEmpty()) page->addWidget(forYouWarningsCard(warnings, calls));
    if (const QList<ForYouItem> mission = groupOf(QStringLiteral("Mission")); !mission.isEmpty())
        page->addWidget(forYouMissionCard(mission, calls));
    if (tasksCard) page->addWidget(tasksCard);
    if (!timeline.isEmpty())
        page->addWidget(expiryTimelineCard(timeline, {.onOpen = calls.open, .scope = DataScope::mine, .onHide = calls.hide}));
    int unread = 0;
    const QList<AppNotification> shown = forYouShownNotifications(notifications, t, unread);
    // The card needs both lists: the shown ones for its rows and the full list for its button that
    // marks all read.
    if (!shown.isEmpty()) page->addWidget(forYouNotificationsCard(notifications, shown, unread, calls));
    const std::pair<const char*, const char*> others[] = {
        {"Messages", "forum"}, {"Company", "business"}, {"You", "account_circle"}};
    for (const auto& [section, icon] : others) {
        const QList<ForYouItem> group = groupOf(QString::fromLatin1(section));
        if (group.isEmpty()) continue;
        page->addWidget(forYouSectionCard(QString::fromLatin1(section), QString::fromLatin1(icon), group, calls));
    }
    if (!hidden.isEmpty()) page->addWidget(hiddenItemsCard(hidden, [repo](const ForYouItem& item) { HiddenItems::unhide(*repo, item); }));
    page->columnLayout()->addStretch();
    return page;
}

ForYouScreen::ForYouCalls ForYouScreen::forYouCalls()
{
    // The callbacks are copied into rows and buttons, so they hold the screen through a QPointer.
    // It turns null when the screen is deleted, and open and run then do nothing. The hide
    // callback uses the repo alone, which must still exist when it is called.
    QPointer<ForYouScreen> self(this);
    Repo* repo = &repo_;
    return {
        .open = [self](const QString& tab) {
            if (self) self->select(tab);
        },
        .run = [self](const ForYouItem& item) {
            // Calling an empty std::function throws, hence the test. The action gets the screen as
            // the page it is shown on.
            if (self && item.action) item.action(self);
        },
        .hide = [repo](const ForYouItem& item) { HiddenItems::hide(*repo, item); },
    };
}

QWidget* ForYouScreen::forYouWarningsCard(const QList<AppNotification>& warnings, const ForYouCalls& calls)
{
    QPointer<ForYouScreen> self(this);
    Repo* repo = &repo_;
    const auto& open = calls.open;
    QPushButton* all = nullptr;
    // A single warning has its own button for this, so the shared one is made from two on and is
    // otherwise null.
    if (warnings.size() >= 2) {
        all = new QPushButton(QStringLiteral("Acknowledge all"));
        all->setObjectName(QStringLiteral("acknowledge-all"));
        all->setFlat(true);
        // The list is captured by copy, because the parameter refers to a local of build().
        connect(all, &QPushButton::clicked, all, [repo, warnings, self] {
            if (self) markRead(*repo, warnings, self->now());
        });
    }
    auto* card = new SectionCard(warnings.size() == 1 ? QStringLiteral("Warning") : QStringLiteral("Warnings (%1)").arg(warnings.size()),
                                 {.icon = QStringLiteral("warning_amber"), .trailing = all});
    card->setObjectName(QStringLiteral("foryou-warnings"));
    for (const AppNotification& w : warnings) {
        auto* ack = new QPushButton(QStringLiteral("Acknowledge"));
        ack->setObjectName("acknowledge-" + w.id());
        ack->setStyleSheet(QStringLiteral("background: %1; color: %2; padding: 4px 12px; border-radius: 4px;")
                       .arg(cssColour(ScreenColours::now().red), cssColour(ScreenColours::now().onFill)));
        connect(ack, &QPushButton::clicked, ack, [repo, w, self] {
            if (self) markRead(*repo, {w}, self->now());
        });
        const QString link = w.tab();
        // Tapping the row opens the warning's tab, if it has one, but does not mark it read; that
        // takes the button. The author is named just for an overwrite.
        card->addWidget(forYouRow("warning-" + w.id(), QStringLiteral("warning_amber"), ScreenColours::now().red, w.title(),
                                  forYouMeta(w, w.kind() == NotificationKind::overwrite), ack,
                                  [open, link] {
                                      if (!link.isEmpty()) open(link);
                                  },
                                  true));
    }
    return card;
}

QWidget* ForYouScreen::forYouMissionCard(const QList<ForYouItem>& mission, const ForYouCalls& calls)
{
    const auto& open = calls.open;
    const auto& run = calls.run;
    const auto& hideItem = calls.hide;
    // An item without a document task adds nothing to the list for the sign button, though it
    // still gets a tile.
    QList<DocTask> tasks;
    for (const ForYouItem& item : mission)
        if (item.task) tasks.append(*item.task);
    auto* card = new SectionCard(QStringLiteral("To do for your missions"),
                                 {.icon = QStringLiteral("today"), .trailing = signTickAllButton(repo_, clock_, tasks)});
    card->setObjectName(QStringLiteral("foryou-group-Mission"));
    QList<QWidget*> tiles;
    for (const ForYouItem& item : mission) {
        // The tile itself is given the title alone, so the subtitle goes on the tooltip's second
        // line.
        const QString tip = item.subtitle ? item.title + "\n" + *item.subtitle : item.title;
        // A tile has no separate action button, so a tap runs the action whenever there is one,
        // whatever tapRunsAction says. The rows in forYouSectionCard() do heed that flag.
        auto* tile = new TodoTile(item.icon, item.title, false,
                                  {.onTap = [item, open, run] {
                                       if (item.action) run(item);
                                       else open(item.tab);
                                   },
                                   .tooltip = tip, .badge = item.badge});
        tile->setObjectName("foryou-" + item.tab + "-" + item.title);
        // The false leaves out the long press, so the hide menu comes from a right click or a
        // context menu event.
        tiles.append(new HideOnSecondaryTap([hideItem, item] { hideItem(item); }, tile, false));
    }
    card->addWidget(new TodoGrid(tiles));
    return card;
}

QWidget* ForYouScreen::forYouNotificationsCard(const QList<AppNotification>& notifications, const QList<AppNotification>& shown, int unread,
                                               const ForYouCalls& calls)
{
    QPointer<ForYouScreen> self(this);
    Repo* repo = &repo_;
    const auto& open = calls.open;
    QPushButton* all = nullptr;
    if (unread >= 2) {
        all = new QPushButton(QStringLiteral("Mark all read"));
        all->setObjectName(QStringLiteral("mark-all-read"));
        all->setFlat(true);
        // Passing the full list marks the same ones as passing the shown list would, since that
        // holds every unread notification and markRead() skips the rest.
        connect(all, &QPushButton::clicked, all, [repo, notifications, self] {
            if (self) markRead(*repo, notifications, self->now());
        });
    }
    auto* card = new SectionCard(unread > 0 ? QStringLiteral("Notifications (%1 new)").arg(unread) : QStringLiteral("Notifications"),
                                 {.icon = QStringLiteral("notifications"), .trailing = all});
    card->setObjectName(QStringLiteral("foryou-notifications"));
    for (const AppNotification& n : shown) {
        QPushButton* read = nullptr;
        // A read notification gets no button, and forYouRow() leaves out a null trailing widget.
        if (!n.read()) {
            read = new QPushButton(QStringLiteral("Read"));
            read->setObjectName("read-" + n.id());
            read->setFlat(true);
            connect(read, &QPushButton::clicked, read, [repo, n, self] {
                if (self) markRead(*repo, {n}, self->now());
            });
        }
        const QString link = n.tab();
        card->addWidget(forYouRow("notification-" + n.id(), forYouNotificationIcon(n), n.read() ? QColor() : ScreenColours::now().orange,
                                  n.title(), forYouMeta(n, true), read,
                                  [repo, n, self, open, link] {
                                      // Unlike a warning, a notification is marked read by a tap
                                      // on its row, even when it has no tab to open.
                                      if (!self) return;
                                      markRead(*repo, {n}, self->now());
                                      if (!link.isEmpty()) open(link);
                                  },
                                  !n.read()));
    }
    return card;
}

QWidget* ForYouScreen::forYouSectionCard(const QString& section, const QString& icon, const QList<ForYouItem>& group, const ForYouCalls& calls)
{
    const auto& open = calls.open;
    const auto& run = calls.run;
    const auto& hideItem = calls.hide;
    auto* card = new SectionCard(section, {.icon = icon});
    card->setObjectName("foryou-group-" + section);
    for (const ForYouItem& item : group) {
        QWidget* trailing = nullptr;
        if (item.action) {
            // An unset label and an empty one both become "Open". The label is dereferenced only
            // after the test has ruled out both.
            auto* b = new QPushButton(item.actionLabel.value_or(QString()).isEmpty() ? QStringLiteral("Open") : *item.actionLabel);
            b->setObjectName("foryou-action-" + item.tab + "-" + item.title);
            connect(b, &QPushButton::clicked, b, [run, item] { run(item); });
            trailing = b;
        } else {
            trailing = new IconLabel(QStringLiteral("chevron_right"), 20);
        }
        QWidget* row = forYouRow("foryou-" + item.tab + "-" + item.title, item.icon, item.urgent ? ScreenColours::now().orange : QColor(),
                                 item.title, item.subtitle.value_or(QString()), trailing, [item, open, run] {
                                     // With an action and tapRunsAction false, the button runs the
                                     // action while a tap on the row opens the tab. With the flag
                                     // true, both run the action.
                                     if (item.action && item.tapRunsAction) run(item);
                                     else open(item.tab);
                                 });
        // The row must be complete before it is wrapped, since the wrapper watches just the
        // widgets it finds at that moment. The true adds the long press.
        card->addWidget(new HideOnSecondaryTap([hideItem, item] { hideItem(item); }, row, true));
    }
    return card;
}
