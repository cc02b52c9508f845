/*
 * Shows the signed-in person's own profile: a header, a card of entries with short summaries, and
 * the sign-out button. The content comes from build(), which a RepoBuilder calls again on each
 * rebuild, also when the sync service reports a change. A tapped entry goes by its title to
 * openEntry, which makes the page and pushes it. The services may be given to the constructor or
 * found later through the widget tree, so code that needs them asks services() and handles null.
 */
#include "ui/profile/profile_screen.h"

#include "duty/alarm_tones.h"
#include "model/base.h"
#include "model/lookups.h"
#include "personnel/paycheck.h"
#include "roster/roster_planner.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "ui/logbook/logbook.h"
#include "ui/profile/alarm_tone.h"
#include "ui/profile/app_section.h"
#include "ui/profile/calendar_section.h"
#include "ui/profile/contacts_section.h"
#include "ui/profile/duty_time.h"
#include "ui/profile/op_prefs.h"
#include "ui/profile/personal_section.h"
#include "ui/profile/photo_menu.h"
#include "ui/profile/profile_parts.h"
#include "ui/profile/signature_pad.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/narrow_sync_badge.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/scope_chip.h"
#include "ui/widgets/section_card.h"
#include "util/owned_coroutine.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// An entry of the profile's card: its icon in the primary colour and its title in semi-bold.
void profileMenuLook(ListEntry* entry)
{
    // An entry may have no leading icon, so the pointer is tested first; the title label is
    // expected to exist.
    if (entry->leading()) entry->leading()->setColour(displayThemeOf(entry).scheme.primary);
    QFont f = entry->titleLabel()->font();
    f.setWeight(QFont::DemiBold);
    entry->titleLabel()->setFont(f);
}

} // namespace

QWidget* makeProfileSubPage(const QString& title, QWidget* section)
{
    auto* body = new PageBody(720);
    body->addWidget(section);
    // The stretch takes up the spare height, which keeps a short section at the top of the page.
    body->columnLayout()->addStretch(1);
    auto* page = new PageScaffold(title, body);
    page->setObjectName(QStringLiteral("profile-subpage"));
    return page;
}

ProfileScreen::ProfileScreen(Repo& repo, AppServices* services, ProfileOptions options, QWidget* parent)
    : QWidget(parent), repo_(repo), services_(services), options_(std::move(options))
{
    setObjectName(QStringLiteral("profile-screen"));
    // The builder has to exist before watchSync runs, because it is the receiver of the sync
    // signal.
    builder_ = new RepoBuilder(repo_, [this] { return build(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scaffold = new PageScaffold(QStringLiteral("My profile"), builder_);
    scaffold->addAction(new ScopeChip(DataScope::mine));
    auto* gap = new QWidget;
    gap->setFixedWidth(8);
    scaffold->addAction(gap);
    scaffold->addAction(new NarrowSyncBadge(this));
    layout->addWidget(scaffold);
    // Tests the member and not services(), since the search through the widget tree is left to
    // showEvent.
    if (services_) watchSync();
}

// Can be called repeatedly: the flag is set only once services are there, so an early call without
// them changes nothing, and a later one connects exactly once. A second connection would schedule
// a rebuild twice for each change.
void ProfileScreen::watchSync()
{
    if (syncWatched_ || !services()) return;
    syncWatched_ = true;
    connect(&services()->sync(), &SyncService::changed, builder_, &RepoBuilder::scheduleRebuild);
}

void ProfileScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Opened on its own, the screen finds the window's services once it is shown.
    if (!syncWatched_ && services()) {
        watchSync();
        // A build made before the services were found has no sync label in the "App settings"
        // entry, so the content is built again.
        builder_->scheduleRebuild();
    }
}

// Services passed to the constructor win over those found through the widget tree. The result can
// be null.
AppServices* ProfileScreen::services() const { return services_ ? services_ : AppScope::of(this); }

// Makes the whole content anew from the repo, so the summaries match the record at that moment.
// Without a signed-in person only a hint is returned, and a later rebuild replaces it.
QWidget* ProfileScreen::build()
{
    const std::optional<Person> me = repo_.signedInPerson();
    if (!me) return new EmptyHint(QStringLiteral("person_off"), QStringLiteral("Profile not loaded yet - syncing..."));
    const std::optional<Base> home = Lookups::base(repo_, me->record().str("homeBaseId"));
    QStringList contact;
    // Trimming first means that an e-mail or phone made only of spaces is left out, and the entry
    // falls back to its general text if both are missing.
    if (const QString email = me->record().str("email").value_or(QString()).trimmed(); !email.isEmpty()) contact << email;
    if (const QString phone = me->record().str("phone").value_or(QString()).trimmed(); !phone.isEmpty()) contact << phone;

    auto* body = new PageBody(720);
    body->addWidget(buildHeader(*me, home));

    auto* card = new SectionCard(QString());
    card->setObjectName(QStringLiteral("profile-entries"));
    // The title is more than a caption: it also ends the object name and is the key that openEntry
    // compares. Changing one here without changing openEntry leaves the entry opening nothing.
    auto entry = [&](const char* icon, const QString& title, const QString& subtitle) {
        auto* e = new ListEntry(title, {.icon = QString::fromLatin1(icon), .subtitle = subtitle,
                                        .trailing = new IconLabel(QStringLiteral("chevron_right"), 20)});
        e->setObjectName(QStringLiteral("profile-entry-") + title);
        profileMenuLook(e);
        // The tap handler copies the title because it runs long after this lambda's references are
        // gone.
        connect(e, &TapArea::tapped, this, [this, title] { openEntry(title); });
        card->addWidget(e);
    };
    QStringList personal{me->fullName()};
    // The weight is shown only for people who are not office-only, and only if it is stored as a
    // number. QString::number drops needless decimals, so 82.0 reads "82 kg" and 82.5 reads "82.5
    // kg".
    if (!me->isOfficeOnly())
        if (const Json& w = me->record()["weight"]; w.is_number())
            personal << QString::number(w.to_number<double>()) + QStringLiteral(" kg");
    if (home) personal << home->name();
    entry("badge", QStringLiteral("Personal data"), personal.join(QStringLiteral(" · ")));
    entry("contact_phone", QStringLiteral("Contacts"),
          contact.isEmpty() ? QStringLiteral("E-mail and phone") : contact.join(QStringLiteral(" · ")));
    entry("draw", QStringLiteral("Signature"), me->signatureId() ? QStringLiteral("Drawn") : QStringLiteral("Not drawn yet"));
    // The logbook tile is added directly, not through entry(), so its taps do not go to openEntry.
    card->addWidget(makeLogbookTile(repo_, *me, options_.now));
    entry("timer", QStringLiteral("Duty and flight time"), QStringLiteral("How much duty and flight time you have done, year by year"));
    QWidget* paychecks = makePaycheckFolderTile(repo_, me->record());
    // The paycheck tile arrives as a plain QWidget, so it gets the look of the other entries only
    // if it really is a ListEntry.
    if (auto* tile = qobject_cast<ListEntry*>(paychecks)) profileMenuLook(tile);
    card->addWidget(paychecks);
    QStringList vehicles;
    for (const Vehicle& v : PersonVehicles::vehicles(*me)) vehicles << v.label();
    entry("directions_car", QStringLiteral("Vehicles"),
          vehicles.isEmpty() ? QStringLiteral("Licence plate and model, for driving in paychecks") : vehicles.join(QStringLiteral(", ")));
    const OperationalPrefs prefs(*me);
    QStringList prefParts;
    // Two steps can leave this part out: no primary base is set, or its id is not found by the
    // lookup.
    if (const auto primary = prefs.primaryBase())
        if (const std::optional<Base> b = Lookups::base(repo_, *primary)) prefParts << QStringLiteral("Prefers ") + b->name();
    if (const int n = int(prefs.mustOff().size()); n > 0) prefParts << QString::number(n) + QStringLiteral(" days off requested");
    entry("tune", QStringLiteral("Operational preferences"),
          prefParts.isEmpty() ? QStringLiteral("Bases, shifts and days off for the roster") : prefParts.join(QStringLiteral(" · ")));
    const std::optional<AlarmTone> chosen = AlarmTones::byId(AlarmTones::idOf(me->record()["alarmTone"]));
    entry("notifications_active", QStringLiteral("Alarm tone"),
          QStringLiteral("Mission alarms: ") + (chosen ? chosen->label : QString()));
    entry("event", QStringLiteral("Calendar"), QStringLiteral("Your roster in Google or Apple Calendar"));
    // The sync label is read once per build and stays current through the rebuilds that watchSync
    // connects.
    entry("settings", QStringLiteral("App settings"),
          (services() ? services()->sync().label() : QString()) + QStringLiteral(" · Appearance, password, version"));
    body->addWidget(card);

    QWidget* signOut = buildSignOut();
    body->addWidget(signOut);
    // QLayout::setAlignment works on a widget that is already in the layout, so it has to follow
    // addWidget.
    body->columnLayout()->setAlignment(signOut, Qt::AlignHCenter);
    return body;
}

// The photo, the name, the roles and the home base, centred.
QWidget* ProfileScreen::buildHeader(const Person& me, const std::optional<Base>& home)
{
    auto* header = new QWidget;
    auto* hcol = new QVBoxLayout(header);
    hcol->setAlignment(Qt::AlignHCenter);
    // The default menu options apply, so the person can add, renew or crop the picture here but
    // gets no "Remove picture" entry.
    hcol->addWidget(ProfilePhoto::avatarWithMenu(repo_, me, 112), 0, Qt::AlignHCenter);
    auto* name = ProfileParts::text(me.fullName(), "headline");
    name->setObjectName(QStringLiteral("profile-name"));
    name->setAlignment(Qt::AlignHCenter);
    hcol->addWidget(name);
    QStringList roles;
    for (UserRole r : me.roles()) roles << label(r);
    auto* roleLine = ProfileParts::text(roles.join(QStringLiteral(", ")));
    roleLine->setAlignment(Qt::AlignHCenter);
    hcol->addWidget(roleLine);
    if (home) {
        auto* h = ProfileParts::text(QStringLiteral("Home base: ") + home->name(), "small");
        h->setObjectName(QStringLiteral("profile-home"));
        h->setAlignment(Qt::AlignHCenter);
        hcol->addWidget(h);
    }
    return header;
}

// Signing out warns of the changes not uploaded yet.
QWidget* ProfileScreen::buildSignOut()
{
    auto* signOut = new QPushButton(materialIcon(QStringLiteral("logout")), QStringLiteral("Sign out"));
    signOut->setObjectName(QStringLiteral("profile-sign-out"));
    connect(signOut, &QPushButton::clicked, this, ownedSlot([this]() -> QCoro::Task<> {
        QPointer<ProfileScreen> self(this);
        // Counted at the click, not when the button was built, so the warning fits the current
        // state. The count changes only the message: with 3 pending changes, signing out still
        // goes ahead once confirmed.
        const int n = repo_.pendingCount();
        const QString message = n == 0 ? QStringLiteral("You can sign in again at any time. The data stays on this device.")
                                       : QString::number(n) + QStringLiteral(" change(s) are not uploaded yet. They stay on this device "
                                                                             "and are sent when someone signs in again.");
        const bool ok = co_await confirm(this, QStringLiteral("Sign out?"), message, QStringLiteral("Sign out"));
        // The screen may be gone by the time the question is answered, so self is tested before
        // services(), which uses this.
        if (ok && self && services()) co_await services()->session().logout();
    }));
    return signOut;
}

// Reads the person again, because the record may have changed since the entries were built. The
// page stays null for an unknown title, for "Vehicles", which opens through pageOpeners(), and for
// "App settings" without services; nothing is pushed then.
void ProfileScreen::openEntry(const QString& title)
{
    const std::optional<Person> me = repo_.signedInPerson();
    if (!me) return;
    QWidget* page = nullptr;
    if (title == u"Personal data") page = makeProfileSubPage(title, new PersonalSection(repo_, services() ? &services()->session() : nullptr));
    else if (title == u"Contacts") page = makeProfileSubPage(title, new ContactsSection(repo_));
    else if (title == u"Signature") {
        auto* card = new SectionCard(QStringLiteral("Signature"), {.icon = QStringLiteral("draw")});
        if (const std::optional<QString> signature = me->signatureId()) {
            auto* box = new QFrame;
            box->setObjectName(QStringLiteral("signature-box"));
            box->setFixedHeight(90);
            // The style names the box by its object name, so the border does not spread to other
            // frames inside it, QLabels included. The two names have to stay equal.
            box->setStyleSheet(QStringLiteral("QFrame#signature-box { border: 1px solid %1; border-radius: 10px; }")
                                   .arg(cssColour(withOpacity(ScreenColours::now().neutral, 0.5))));
            auto* inner = new QVBoxLayout(box);
            inner->addWidget(new BlobImage(repo_, signature, {.fit = ImageFit::contain, .height = 70}), 0, Qt::AlignCenter);
            card->addWidget(box);
        } else {
            card->addWidget(ProfileParts::text(QStringLiteral("No signature yet. You will be asked for it the first time you sign a document.")));
        }
        auto* draw = new QPushButton(materialIcon(QStringLiteral("draw")),
                                     me->signatureId() ? QStringLiteral("Draw a new signature") : QStringLiteral("Draw signature"));
        draw->setObjectName(QStringLiteral("signature-draw"));
        const QString userId = me->id();
        connect(draw, &QPushButton::clicked, this, ownedSlot([this, userId, draw]() -> QCoro::Task<> {
            // The captures go with the button; the frame keeps its own copies.
            QPointer<ProfileScreen> self(this);
            QPointer<QPushButton> button(draw);
            Repo& repo = repo_;
            const QString id = userId;
            auto* pad = new SignaturePadScreen({.firstSignature = false});
            const ModalResult<QByteArray> result = pad->result();
            pushPage(draw, pad);
            const std::optional<QByteArray> png = co_await result;
            // Leaving the pad without a drawing gives no bytes and keeps the old signature. A
            // closed screen also ends it here, before the repo is used.
            if (!png || !self) co_return;
            // The image is stored first, since the record refers to it by the id that addBlob
            // returns.
            const QString blob = repo.addBlob(*png, QStringLiteral("image/png"));
            repo.patch(Person::recordType, id, {{"signature", toJson(blob)}});
            // Back to the profile, which shows the new state.
            if (button) popPage(button);
        }));
        card->addWidget(draw);
        page = makeProfileSubPage(title, card);
    } else if (title == u"Duty and flight time") {
        page = new DutyTimeScreen(repo_, me->id(), logbookToday(options_.now));
    } else if (title == u"Vehicles") {
        if (pageOpeners().vehicles) pageOpeners().vehicles(this, repo_);
    } else if (title == u"Operational preferences") {
        page = makeProfileSubPage(title, new OperationalPrefsSection(repo_, me->id(), logbookToday(options_.now)));
    } else if (title == u"Alarm tone") {
        page = makeProfileSubPage(title, new AlarmToneSection(repo_, services() ? &services()->session() : nullptr));
    } else if (title == u"Calendar") {
        page = makeProfileSubPage(title, new CalendarSection(services() ? &services()->session() : nullptr, options_.openUrl));
    } else if (title == u"App settings" && services()) {
        // AppSection takes the services by reference, which is why this branch tests for them,
        // while the sections above accept a null session pointer.
        page = makeProfileSubPage(title, new AppSection(*services()));
    }
    if (page) pushPage(this, page);
}
