#include "ui/profile/profile_screen.h"

#include "personnel/tax_code_entry.h"
#include "services/card_cache.h"

#include "ui/profile/my_devices.h"
#include "ui/profile/signature_pad.h"

#include "duty/alarm_tones.h"
#include "model/base.h"
#include "model/lookups.h"
#include "personnel/paycheck.h"
#include "roster/roster_planner.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "ui/display_mode/display_mode_bar.h"
#include "ui/logbook/logbook.h"
#include "ui/profile/alarm_tone.h"
#include "ui/profile/change_password.h"
#include "ui/profile/duty_time.h"
#include "ui/profile/id_card_section.h"
#include "ui/profile/photo_menu.h"
#include "ui/profile/op_prefs.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/sync_badge.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/phone_field.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/scope_marks.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/sign_in_qr.h"
#include "ui/widgets/toggle_switch.h"
#include "util/dates.h"
#include "util/owned_coroutine.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <set>

namespace {

QLabel* profileText(const QString& text, const char* style = "body")
{
    auto* l = new QLabel(text);
    l->setProperty("textStyle", QString::fromLatin1(style));
    l->setWordWrap(true);
    return l;
}

// Patches one field of the signed-in person's record.
PersonSave saveOf(Repo& repo, const QString& personId)
{
    return [&repo, personId](const QString& key, const Json& value) {
        FieldChanges changes;
        changes.set(key, value);
        repo.patch(Person::recordType, personId, changes);
    };
}

Json trimmedOrNull(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? Json(nullptr) : toJson(t);
}

// An entry of the profile's card: its icon in the primary colour and its title in semi-bold.
void profileMenuLook(ListEntry* entry)
{
    if (entry->leading()) entry->leading()->setColour(displayThemeOf(entry).scheme.primary);
    QFont f = entry->titleLabel()->font();
    f.setWeight(QFont::DemiBold);
    entry->titleLabel()->setFont(f);
}

// Rebuilds with the signed-in person, or the hint while the record is missing.
RepoBuilder* meBuilder(Repo& repo, std::function<QWidget*(const Person&, const PersonSave&)> build)
{
    return new RepoBuilder(repo, [&repo, build]() -> QWidget* {
        const std::optional<Person> me = Lookups::person(repo, repo.userId());
        if (!me) return new EmptyHint(QStringLiteral("person_off"), QStringLiteral("Profile not loaded yet - syncing..."));
        return build(*me, saveOf(repo, me->id()));
    });
}

QWidget* textField(const QString& key, const QString& label, const QString& value, std::function<void(const QString&)> save,
                   AutoFieldOptions options = {})
{
    options.label = label;
    auto* f = new AutoField(value, std::move(save), std::move(options));
    f->setObjectName(QStringLiteral("field-") + key);
    return f;
}

QWidget* rowOf(std::initializer_list<std::pair<QWidget*, int>> parts)
{
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    for (const auto& [widget, stretch] : parts) h->addWidget(widget, stretch);
    return w;
}

QWidget* switchRow(const QString& key, const QString& title, const QString& subtitle, bool on, std::function<void(bool)> save)
{
    auto* toggle = new ToggleSwitch;
    toggle->setObjectName(key);
    toggle->setChecked(on);
    QObject::connect(toggle, &ToggleSwitch::toggled, toggle, [save](bool value) { save(value); });
    return new ListEntry(title, {.subtitle = subtitle, .trailing = toggle, .tappable = false});
}

const std::pair<const char*, const char*> kPrivateLabels[] = {
    {"address.street", "Street and number"}, {"address.postcode", "Postcode"},   {"address.city", "City"},
    {"address.province", "Province"},        {"address.country", "Country"},     {"birthDate", "Date of birth"},
    {"birthPlace", "Place of birth"},        {"nationality", "Nationality"},     {"taxCode", "Tax code (codice fiscale)"},
    {"emergency.name", "Emergency contact"}, {"emergency.relation", "Relation"}, {"emergency.phone", "Emergency phone"},
};

} // namespace

QString privateDetailLabel(const QString& key)
{
    for (const auto& [k, label] : kPrivateLabels)
        if (key == QLatin1String(k)) return QString::fromLatin1(label);
    return key;
}

QWidget* makeProfileSubPage(const QString& title, QWidget* section)
{
    auto* body = new PageBody(720);
    body->addWidget(section);
    body->columnLayout()->addStretch(1);
    auto* page = new PageScaffold(title, body);
    page->setObjectName(QStringLiteral("profile-subpage"));
    return page;
}

// ---- the page ---------------------------------------------------------------------------------

ProfileScreen::ProfileScreen(Repo& repo, AppServices* services, ProfileOptions options, QWidget* parent)
    : QWidget(parent), repo_(repo), services_(services), options_(std::move(options))
{
    setObjectName(QStringLiteral("profile-screen"));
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
    if (services_) watchSync();
}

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
        builder_->scheduleRebuild();
    }
}

AppServices* ProfileScreen::services() const { return services_ ? services_ : AppScope::of(this); }

QWidget* ProfileScreen::build()
{
    const std::optional<Person> me = Lookups::person(repo_, repo_.userId());
    if (!me) return new EmptyHint(QStringLiteral("person_off"), QStringLiteral("Profile not loaded yet - syncing..."));
    const std::optional<Base> home = Lookups::base(repo_, me->record().str("homeBaseId"));
    QStringList contact;
    if (const QString email = me->record().str("email").value_or(QString()).trimmed(); !email.isEmpty()) contact << email;
    if (const QString phone = me->record().str("phone").value_or(QString()).trimmed(); !phone.isEmpty()) contact << phone;

    auto* body = new PageBody(720);
    body->addWidget(buildHeader(*me, home));

    auto* card = new SectionCard(QString());
    card->setObjectName(QStringLiteral("profile-entries"));
    auto entry = [&](const char* icon, const QString& title, const QString& subtitle) {
        auto* e = new ListEntry(title, {.icon = QString::fromLatin1(icon), .subtitle = subtitle,
                                        .trailing = new IconLabel(QStringLiteral("chevron_right"), 20)});
        e->setObjectName(QStringLiteral("profile-entry-") + title);
        profileMenuLook(e);
        connect(e, &TapArea::tapped, this, [this, title] { openEntry(title); });
        card->addWidget(e);
    };
    QStringList personal{me->fullName()};
    if (!me->isOfficeOnly())
        if (const Json& w = me->record()["weight"]; w.is_number())
            personal << QString::number(w.to_number<double>()) + QStringLiteral(" kg");
    if (home) personal << home->name();
    entry("badge", QStringLiteral("Personal data"), personal.join(QStringLiteral(" · ")));
    entry("contact_phone", QStringLiteral("Contacts"),
          contact.isEmpty() ? QStringLiteral("E-mail and phone") : contact.join(QStringLiteral(" · ")));
    entry("draw", QStringLiteral("Signature"), me->signatureId() ? QStringLiteral("Drawn") : QStringLiteral("Not drawn yet"));
    card->addWidget(makeLogbookTile(repo_, *me, options_.now));
    entry("timer", QStringLiteral("Duty and flight time"), QStringLiteral("How much duty and flight time you have done, year by year"));
    QWidget* paychecks = makePaycheckFolderTile(repo_, me->record());
    if (auto* tile = qobject_cast<ListEntry*>(paychecks)) profileMenuLook(tile);
    card->addWidget(paychecks);
    QStringList vehicles;
    for (const Vehicle& v : PersonVehicles::vehicles(*me)) vehicles << v.label();
    entry("directions_car", QStringLiteral("Vehicles"),
          vehicles.isEmpty() ? QStringLiteral("Licence plate and model, for driving in paychecks") : vehicles.join(QStringLiteral(", ")));
    const OperationalPrefs prefs(*me);
    QStringList prefParts;
    if (const auto primary = prefs.primaryBase())
        if (const std::optional<Base> b = Lookups::base(repo_, *primary)) prefParts << QStringLiteral("Prefers ") + b->name();
    if (const int n = int(prefs.mustOff().size()); n > 0) prefParts << QString::number(n) + QStringLiteral(" days off requested");
    entry("tune", QStringLiteral("Operational preferences"),
          prefParts.isEmpty() ? QStringLiteral("Bases, shifts and days off for the roster") : prefParts.join(QStringLiteral(" · ")));
    const std::optional<AlarmTone> chosen = AlarmTones::byId(AlarmTones::idOf(me->record()["alarmTone"]));
    entry("notifications_active", QStringLiteral("Alarm tone"),
          QStringLiteral("Mission alarms: ") + (chosen ? chosen->label : QString()));
    entry("event", QStringLiteral("Calendar"), QStringLiteral("Your roster in Google or Apple Calendar"));
    entry("settings", QStringLiteral("App settings"),
          (services() ? services()->sync().label() : QString()) + QStringLiteral(" · Appearance, password, version"));
    body->addWidget(card);

    QWidget* signOut = buildSignOut();
    body->addWidget(signOut);
    body->columnLayout()->setAlignment(signOut, Qt::AlignHCenter);
    return body;
}

// The photo, the name, the roles and the home base, centred.
QWidget* ProfileScreen::buildHeader(const Person& me, const std::optional<Base>& home)
{
    auto* header = new QWidget;
    auto* hcol = new QVBoxLayout(header);
    hcol->setAlignment(Qt::AlignHCenter);
    hcol->addWidget(ProfilePhoto::avatarWithMenu(repo_, me, 112), 0, Qt::AlignHCenter);
    auto* name = profileText(me.fullName(), "headline");
    name->setObjectName(QStringLiteral("profile-name"));
    name->setAlignment(Qt::AlignHCenter);
    hcol->addWidget(name);
    QStringList roles;
    for (UserRole r : me.roles()) roles << label(r);
    auto* roleLine = profileText(roles.join(QStringLiteral(", ")));
    roleLine->setAlignment(Qt::AlignHCenter);
    hcol->addWidget(roleLine);
    if (home) {
        auto* h = profileText(QStringLiteral("Home base: ") + home->name(), "small");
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
        const int n = repo_.pendingCount();
        const QString message = n == 0 ? QStringLiteral("You can sign in again at any time. The data stays on this device.")
                                       : QString::number(n) + QStringLiteral(" change(s) are not uploaded yet. They stay on this device "
                                                                             "and are sent when someone signs in again.");
        const bool ok = co_await confirm(this, QStringLiteral("Sign out?"), message, QStringLiteral("Sign out"));
        if (ok && self && services()) co_await services()->session().logout();
    }));
    return signOut;
}

void ProfileScreen::openEntry(const QString& title)
{
    const std::optional<Person> me = Lookups::person(repo_, repo_.userId());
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
            box->setStyleSheet(QStringLiteral("QFrame#signature-box { border: 1px solid %1; border-radius: 10px; }")
                                   .arg(cssColour(withOpacity(ScreenColours::now().neutral, 0.5))));
            auto* inner = new QVBoxLayout(box);
            inner->addWidget(new BlobImage(repo_, signature, {.fit = ImageFit::contain, .height = 70}), 0, Qt::AlignCenter);
            card->addWidget(box);
        } else {
            card->addWidget(profileText(QStringLiteral("No signature yet. You will be asked for it the first time you sign a document.")));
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
            if (!png || !self) co_return;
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
        page = makeProfileSubPage(title, new AppSection(*services()));
    }
    if (page) pushPage(this, page);
}

// ---- contacts -----------------------------------------------------------------------------------

ContactsSection::ContactsSection(Repo& repo, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(meBuilder(repo, [](const Person& me, const PersonSave& save) -> QWidget* {
        auto* card = new SectionCard(QStringLiteral("Contacts"),
                                     {.subtitle = QStringLiteral("Colleagues see your company e-mail. Your phone number and private "
                                                                 "e-mail only when you make them public; the office always sees them."),
                                      .icon = QStringLiteral("contact_phone")});
        card->addWidget(textField(QStringLiteral("email"), QStringLiteral("Company e-mail"), me.record().str("email").value_or(QString()),
                                  [save](const QString& t) { save(QStringLiteral("email"), toJson(t.trimmed())); },
                                  {.keyboard = KeyboardKind::email}));
        card->addWidget(textField(QStringLiteral("privateEmail"), QStringLiteral("Private e-mail"), me.privateEmail(),
                                  [save](const QString& t) { save(QStringLiteral("privateEmail"), toJson(t.trimmed())); },
                                  {.keyboard = KeyboardKind::email}));
        card->addWidget(switchRow(QStringLiteral("privateEmailPublic"), QStringLiteral("Show my private e-mail to everybody"), {},
                                  me.privateEmailPublic(), [save](bool on) { save(QStringLiteral("privateEmailPublic"), Json(on)); }));
        card->addWidget(new PhoneField(me.record().str("phone").value_or(QString()),
                                       [save](const QString& t) { save(QStringLiteral("phone"), toJson(t)); }, QStringLiteral("Phone")));
        card->addWidget(switchRow(QStringLiteral("phonePublic"), QStringLiteral("Show my phone number to everybody"),
                                  QStringLiteral("Colleagues can call you with one tap in People"), me.phonePublic(),
                                  [save](bool on) { save(QStringLiteral("phonePublic"), Json(on)); }));
        return card;
    }));
}

// ---- personal data ----------------------------------------------------------------------------

QWidget* makeGenderField(const Person& person, PersonSave save)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("gender"));
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(profileText(QStringLiteral("Gender")));
    row->addSpacing(16);
    const std::optional<QString> current = person.gender();
    const std::pair<const char*, const char*> options[] = {{"male", "Male"}, {"female", "Female"}, {"other", "Other"}};
    for (const auto& [value, text] : options) {
        auto* b = new QPushButton(QString::fromLatin1(text));
        b->setObjectName(QStringLiteral("gender-") + QString::fromLatin1(value));
        b->setCheckable(true);
        b->setChecked(current == QLatin1String(value));
        const bool selected = b->isChecked();
        // Tapping the selected segment clears the choice.
        QObject::connect(b, &QPushButton::clicked, b, [save, value = QString::fromLatin1(value), selected] {
            save(QStringLiteral("gender"), selected ? Json(nullptr) : toJson(value));
        });
        row->addWidget(b);
    }
    row->addStretch(1);
    return w;
}

SectionCard* makePrivateDetailsCard(const Person& person, PersonSave save, const QString& note)
{
    auto* card = new SectionCard(QStringLiteral("Private details"),
                                 {.subtitle = note.isEmpty() ? QStringLiteral("Only you and the company (office, management) see "
                                                                              "these. All optional.")
                                                             : note,
                                  .icon = QStringLiteral("lock")});
    card->setObjectName(QStringLiteral("private-details"));
    auto field = [&](const char* k, const QString& hint = {}, KeyboardKind keyboard = KeyboardKind::text, bool upper = false) {
        const QString key = QString::fromLatin1(k);
        return textField(key, privateDetailLabel(key), person.personal(key),
                         [save, key, upper](const QString& t) { save(key, trimmedOrNull(upper ? t.toUpper() : t)); },
                         {.hint = hint, .keyboard = keyboard});
    };
    card->addWidget(profileText(QStringLiteral("Home address"), "title"));
    card->addWidget(field("address.street", QStringLiteral("Via Roma 1")));
    card->addWidget(rowOf({{field("address.postcode", {}, KeyboardKind::number), 2}, {field("address.city"), 3}}));
    card->addWidget(rowOf({{field("address.province", QStringLiteral("MI"), KeyboardKind::text, true), 2},
                           {field("address.country", QStringLiteral("Italia")), 3}}));
    card->addWidget(profileText(QStringLiteral("Birth and identity"), "title"));
    const QString birth = person.personal("birthDate");
    auto* change = new QPushButton(birth.isEmpty() ? QStringLiteral("Set") : QStringLiteral("Change"));
    change->setObjectName(QStringLiteral("birthDate-change"));
    QObject::connect(change, &QPushButton::clicked, change, [change, save, birth] {
        QDialog dialog(change);
        auto* col = new QVBoxLayout(&dialog);
        auto* edit = new QDateEdit(tryParseIsoDay(birth).value_or(QDate(1985, 1, 1)));
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setDateRange(QDate(1920, 1, 1), localNow().date());
        col->addWidget(edit);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        col->addWidget(buttons);
        if (dialog.exec() == QDialog::Accepted) save(QStringLiteral("birthDate"), toJson(isoDate(edit->date())));
    });
    card->addWidget(new ListEntry(birth.isEmpty() ? QStringLiteral("Date of birth") : formDate(birth),
                                  {.icon = QStringLiteral("cake"),
                                   .subtitle = birth.isEmpty() ? QStringLiteral("Not set") : QStringLiteral("Date of birth"),
                                   .trailing = change, .tappable = false}));
    card->addWidget(field("birthPlace"));
    card->addWidget(field("nationality", QStringLiteral("Italiana")));
    card->addWidget(new TaxCodeField(person, save));
    card->addWidget(profileText(QStringLiteral("Emergency contact"), "title"));
    card->addWidget(field("emergency.name"));
    auto* phone = new PhoneField(person.personal("emergency.phone"),
                                 [save](const QString& t) { save(QStringLiteral("emergency.phone"), trimmedOrNull(t)); },
                                 privateDetailLabel(QStringLiteral("emergency.phone")));
    card->addWidget(rowOf({{field("emergency.relation", QStringLiteral("e.g. wife, father")), 1}, {phone, 1}}));
    return card;
}

TaxCodeField::TaxCodeField(const Person& person, PersonSave save, QWidget* parent)
    : QWidget(parent), record_(person.record()), save_(std::move(save))
{
    setObjectName(QStringLiteral("tax-code"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
}

void TaxCodeField::setCardCode(const QString& code)
{
    if (code == card_) return;
    card_ = code;
    build();
}

void TaxCodeField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (watching_) return;
    AppServices* app = AppScope::of(this);
    if (!app) return;
    watching_ = true;
    // Only the signed-in person's own card can tell their code.
    if (app->repo().userId() != record_.id) return;
    CardCache* cards = &app->cardCache();
    connect(cards, &CardCache::changed, this, [this, cards] { setCardCode(cards->taxCodeRead()); });
    setCardCode(cards->taxCodeRead());
}

void TaxCodeField::build()
{
    const Person person(record_);
    const std::optional<QString> computed = person.computedTaxCode();
    const TaxCodeEntry::Look look = TaxCodeEntry::look(person.personal("taxCode"), computed, card_);
    // What is being typed stays: the new look comes with the next build of the card.
    if (field_ && (field_->isChanged() || field_->editor()->hasFocus())) return;
    if (field_ && look.identity == identity_) {
        field_->setAutomatic(look.automatic, look.source);
        return;
    }
    delete field_;
    identity_ = look.identity;
    const PersonSave save = save_;
    AutoFieldOptions options{.label = privateDetailLabel(QStringLiteral("taxCode")),
                             .hint = QStringLiteral("RSSMRA85M01H501Q"),
                             .helperText = look.note,
                             .automatic = look.automatic,
                             .automaticSource = look.source};
    if (look.offerAutomatic) options.relink = [save] { save(QStringLiteral("taxCode"), Json(nullptr)); };
    field_ = new AutoField(look.shown, [save, computed](const QString& t) { save(QStringLiteral("taxCode"), TaxCodeEntry::toStore(t, computed)); },
                           std::move(options), this);
    field_->setObjectName(QStringLiteral("field-taxCode"));
    layout()->addWidget(field_);
}

PersonalSection::PersonalSection(Repo& repo, Session* session, QWidget* parent) : PersonalSection(repo, parent)
{
    // Made once: they keep what the server gave them while the store changes.
    layout()->addWidget(new IdCardSection(session));
    Repo* store = &repo;
    const auto taxCode = [store] {
        const std::optional<Person> me = Lookups::person(*store, store->userId());
        return me ? me->personal("taxCode") : QString();
    };
    const auto storeTaxCode = [store](const QString& code) {
        const QString trimmed = code.trimmed().toUpper();
        if (const std::optional<QString> me = store->userId())
            store->patch(Person::recordType, *me, {{"taxCode", trimmed.isEmpty() ? Json(nullptr) : toJson(trimmed)}});
    };
    layout()->addWidget(new HealthCardSection(session, taxCode, storeTaxCode));
}

PersonalSection::PersonalSection(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("personal-section"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(meBuilder(repo, [&repo](const Person& me, const PersonSave& save) -> QWidget* {
        auto* col = new QWidget;
        auto* v = new QVBoxLayout(col);
        v->setContentsMargins(0, 0, 0, 0);
        auto* card = new SectionCard(QStringLiteral("Personal data"), {.icon = QStringLiteral("badge")});
        card->addWidget(rowOf({{textField(QStringLiteral("firstName"), QStringLiteral("First name"), me.firstName(),
                                          [save](const QString& t) { save(QStringLiteral("firstName"), toJson(t.trimmed())); }), 1},
                               {textField(QStringLiteral("lastName"), QStringLiteral("Last name"), me.lastName(),
                                          [save](const QString& t) { save(QStringLiteral("lastName"), toJson(t.trimmed())); }), 1}}));
        card->addWidget(makeGenderField(me, save));
        card->addWidget(textField(QStringLiteral("formName"), QStringLiteral("Name printed on forms"),
                                  me.record().str("formName").value_or(QString()),
                                  [save](const QString& t) { save(QStringLiteral("formName"), trimmedOrNull(t)); },
                                  {.hint = me.fullName(), .helperText = QStringLiteral("Leave empty to use the full name")}));
        card->addWidget(textField(QStringLiteral("aka"), QStringLiteral("Also known as"), me.record().str("aka").value_or(QString()),
                                  [save](const QString& t) { save(QStringLiteral("aka"), trimmedOrNull(t)); },
                                  {.hint = QStringLiteral("Bobo, Capitano"),
                                   .helperText = QStringLiteral("Nicknames, separated by commas. Shown only on your page in People.")}));
        const std::optional<double> weight = me.weight();
        card->addWidget(textField(QStringLiteral("weight"), QStringLiteral("Weight"), weight ? QString::number(*weight) : QString(),
                                  [save](const QString& t) {
                                      const std::optional<double> n = parseDecimal(t);
                                      save(QStringLiteral("weight"), n ? Json(*n) : Json(nullptr));
                                  },
                                  {.helperText = QStringLiteral("Used for mass & balance. Duties you join follow it (you can type "
                                                                "another weight for a day)."),
                                   .unit = QStringLiteral("kg"), .keyboard = KeyboardKind::decimal}));
        auto* home = new QComboBox;
        home->setObjectName(QStringLiteral("homeBase"));
        const QString homeId = me.homeBaseId();
        home->setCurrentIndex(-1);
        for (const Base& b : Lookups::bases(repo)) {
            home->addItem(b.name(), b.id());
            if (b.id() == homeId) home->setCurrentIndex(home->count() - 1);
        }
        if (home->findData(homeId) < 0) home->setCurrentIndex(-1);
        QObject::connect(home, qOverload<int>(&QComboBox::activated), home, [home, save](int i) {
            save(QStringLiteral("homeBaseId"), toJson(home->itemData(i).toString()));
        });
        card->addWidget(rowOf({{profileText(QStringLiteral("Home base")), 0}, {home, 1}}));
        v->addWidget(card);
        v->addWidget(makePrivateDetailsCard(me, save));
        return col;
    }));
}

// ---- app settings -----------------------------------------------------------------------------

QString serverAddRefusal(const QString& normalized, const std::optional<QString>& theirs, const std::optional<QString>& ours)
{
    // The session's token goes to every listed server: only encrypted addresses (or this
    // computer) that hold this same data set are added.
    if (!ApiClient::isSecureUrl(QUrl(normalized))) return QStringLiteral("Only https addresses can be added: ") + normalized;
    if (theirs && ours && !ours->isEmpty() && *theirs != *ours)
        return QStringLiteral("This server holds the data of another installation: ") + normalized;
    return {};
}

ServersDialog::ServersDialog(Session& session, QWidget* parent) : QDialog(parent), session_(session)
{
    setWindowTitle(QStringLiteral("Servers"));
    setObjectName(QStringLiteral("servers-dialog"));
    auto* col = new QVBoxLayout(this);
    auto* list = new QWidget;
    list->setFixedWidth(420);
    list_ = new QVBoxLayout(list);
    list_->setContentsMargins(0, 0, 0, 0);
    col->addWidget(list);
    col->addSpacing(8);
    col->addWidget(profileText(QStringLiteral("Add a server address"), "small"));
    input_ = new QLineEdit;
    input_->setObjectName(QStringLiteral("servers-input"));
    // The company's cloud server shows how an address is written.
    input_->setPlaceholderText(session_.cloudServer().isEmpty() ? QStringLiteral("https://") : session_.cloudServer());
    input_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    col->addWidget(input_);
    status_ = profileText(QString(), "small");
    status_->setObjectName(QStringLiteral("servers-status"));
    status_->hide();
    col->addWidget(status_);
    auto* buttons = new QDialogButtonBox;
    auto* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    auto* test = buttons->addButton(QStringLiteral("Test and add"), QDialogButtonBox::ActionRole);
    test->setObjectName(QStringLiteral("servers-test"));
    test->setProperty("filled", true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(test, &QPushButton::clicked, this, [this] { testAndAdd(); });
    col->addWidget(buttons);
    redraw();
}

void ServersDialog::redraw()
{
    while (QLayoutItem* item = list_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    rows_.clear();
    const std::shared_ptr<ServerPool>& pool = session_.serverPool();
    const QString inUse = pool && !pool->current().isEmpty() ? pool->current() : session_.serverAddress().value_or(QStringLiteral("-"));
    auto* using_ = profileText(QStringLiteral("In use: ") + inUse);
    using_->setObjectName(QStringLiteral("servers-in-use"));
    list_->addWidget(using_);
    list_->addSpacing(8);
    list_->addWidget(profileText(QStringLiteral("The app tries these in turn; the cloud server is always last:")));
    const QStringList extras = session_.extraServers();
    auto add = [&](const QString& address) {
        if (address.isEmpty() || rows_.contains(address)) return;
        rows_ << address;
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("servers-row"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(profileText(address), 1);
        // Only this device's own addresses go again.
        if (extras.contains(address)) {
            auto* remove = new QToolButton;
            remove->setIcon(materialIcon(QStringLiteral("close")));
            remove->setObjectName(QStringLiteral("servers-remove-") + address);
            remove->setToolTip(QStringLiteral("Remove"));
            remove->setAutoRaise(true);
            connect(remove, &QToolButton::clicked, this, [this, address] {
                session_.removeServer(address);
                QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection);
            });
            h->addWidget(remove);
        }
        list_->addWidget(row);
    };
    // The pool's servers, then this device's extra ones, then the company's cloud server.
    if (pool)
        for (const QString& a : pool->urls()) add(a);
    else if (session_.serverAddress())
        add(*session_.serverAddress());
    for (const QString& a : extras) add(a);
    add(session_.cloudServer());
}

void ServersDialog::showStatus(const QString& text)
{
    status_->setText(text);
    status_->show();
}

QCoro::Task<> ServersDialog::testAndAdd()
{
    const QString typed = input_->text().trimmed();
    if (typed.isEmpty()) co_return;
    const QString normalized = ApiClient::normalize(typed);
    if (const QString refused = serverAddRefusal(normalized, std::nullopt, std::nullopt); !refused.isEmpty()) {
        showStatus(refused);
        co_return;
    }
    QPointer<ServersDialog> self(this);
    Session& session = session_;
    try {
        const JsonObject info = co_await session.serverInfo(typed);
        if (!self) co_return;
        const Json* dataId = info.if_contains("dataId");
        const QString theirs = dataId && dataId->is_string() ? toQString(dataId->as_string()) : QString();
        if (const QString refused = serverAddRefusal(normalized, theirs, session.repo().metaText(QStringLiteral("dataId"))); !refused.isEmpty()) {
            showStatus(refused);
            co_return;
        }
        const QString added = session.addServer(typed);
        input_->clear();
        const Json* name = info.if_contains("name");
        showStatus(QStringLiteral("Added ") + added + QStringLiteral(" (") +
                   (name && name->is_string() ? toQString(name->as_string()) : QStringLiteral("server")) + u')');
    } catch (...) {
        if (!self) co_return;
        showStatus(QStringLiteral("Server not reachable: ") + normalized);
    }
    redraw();
}

namespace {

QCoro::Task<> manageServers(QWidget* context, Session& session)
{
    ServersDialog dialog(session, context);
    dialog.exec();
    co_return;
}

} // namespace

AppSection::AppSection(AppServices& services, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("app-section"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new SectionCard(QStringLiteral("App settings"), {.icon = QStringLiteral("settings")});
    auto* syncNow = new QPushButton(QStringLiteral("Sync now"));
    syncNow->setObjectName(QStringLiteral("app-sync-now"));
    connect(syncNow, &QPushButton::clicked, this, ownedSlot([&services]() -> QCoro::Task<> { co_await services.sync().syncNow(); }));
    auto* status = new ListEntry(services.sync().label(),
                                 {.icon = QStringLiteral("cloud"),
                                  .subtitle = QStringLiteral("Server: ") + services.session().serverAddress().value_or(QStringLiteral("-")),
                                  .trailing = syncNow, .tappable = false});
    status->setObjectName(QStringLiteral("app-sync"));
    connect(&services.sync(), &SyncService::changed, status, [status, &services] { status->titleLabel()->setText(services.sync().label()); });
    card->addWidget(status);
    auto* servers = new ListEntry(QStringLiteral("Servers"), {.icon = QStringLiteral("dns"),
                                                              .subtitle = QStringLiteral("Add a server address to use when the others do not answer")});
    servers->setObjectName(QStringLiteral("app-servers"));
    connect(servers, &TapArea::tapped, this, ownedSlot([this, &services]() -> QCoro::Task<> { co_await manageServers(this, services.session()); }));
    card->addWidget(servers);
    auto* look = new ListEntry(QStringLiteral("Appearance"), {.icon = QStringLiteral("brightness_6"),
                                                              .subtitleView = new DisplayModeBar(services.uiPrefs()),
                                                              .subtitleGap = 6, .tappable = false});
    card->addWidget(look);
    auto* password = new ListEntry(QStringLiteral("Change password"), {.icon = QStringLiteral("password")});
    password->setObjectName(QStringLiteral("app-password"));
    connect(password, &TapArea::tapped, this, ownedSlot([this, &services]() -> QCoro::Task<> { co_await changePassword(this, services.session()); }));
    card->addWidget(password);
    auto* devices = new ListEntry(QStringLiteral("My devices"), {.icon = QStringLiteral("devices"),
                                                                 .subtitle = QStringLiteral("Where you are signed in; log out the other devices")});
    devices->setObjectName(QStringLiteral("app-devices"));
    connect(devices, &TapArea::tapped, this, [this, &services] { pushPage(this, new MyDevicesScreen(&services.session())); });
    card->addWidget(devices);
    if (const std::optional<Person> me = Lookups::person(services.repo(), services.repo().userId())) {
        auto* qr = new ListEntry(QStringLiteral("Sign-in QR code"), {.icon = QStringLiteral("qr_code"),
                                                                     .subtitle = QStringLiteral("Sign in another device of yours with one scan")});
        qr->setObjectName(QStringLiteral("app-sign-in-qr"));
        connect(qr, &TapArea::tapped, this, [this, &services] {
            if (const std::optional<Person> person = Lookups::person(services.repo(), services.repo().userId()))
                showSignInQr(this, &services.session(), *person, true);
        });
        card->addWidget(qr);
    }
    card->addWidget(new ListEntry(QStringLiteral("Brenvalda Ops ") + services.version(),
                                  {.icon = QStringLiteral("info"),
                                   .subtitle = QStringLiteral("Data model 1 · ") + AppServices::platformKey(), .tappable = false}));
    layout->addWidget(card);
}

// ---- calendar ---------------------------------------------------------------------------------

bool isPrivateNetworkUrl(const QString& url)
{
    static const QRegularExpression pattern(
        QStringLiteral("^https?://(localhost|127\\.|10\\.|192\\.168\\.|172\\.(1[6-9]|2[0-9]|3[01])\\.)"));
    return pattern.match(url).hasMatch();
}

QUrl googleCalendarAddUrl(const QString& webcal)
{
    // The address is one query value: every reserved character encoded.
    return QUrl(QStringLiteral("https://calendar.google.com/calendar/r?cid=") + QString::fromLatin1(QUrl::toPercentEncoding(webcal)),
                QUrl::StrictMode);
}

CalendarSection::CalendarSection(Session* session, std::function<bool(const QUrl&)> openUrl, QWidget* parent)
    : QWidget(parent), openUrl_(std::move(openUrl))
{
    setObjectName(QStringLiteral("calendar-section"));
    if (!openUrl_) openUrl_ = [](const QUrl& u) { return QDesktopServices::openUrl(u); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new SectionCard(QStringLiteral("Calendar"),
                                 {.subtitle = QStringLiteral("Every day you are on the roster appears in your calendar, with the base "
                                                             "and whether you have the base phone. Changes made by the office show "
                                                             "up by themselves (calendars refresh every few hours)."),
                                  .icon = QStringLiteral("calendar_month")});
    auto* content = new QWidget;
    content_ = new QVBoxLayout(content);
    content_->setContentsMargins(0, 0, 0, 0);
    card->addWidget(content);
    layout->addWidget(card);
    if (!session || !session->client()) {
        showError();
        return;
    }
    auto* progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("calendar-progress"));
    progress->setRange(0, 0);
    progress->setMaximumHeight(4);
    progress->setTextVisible(false);
    content_->addWidget(progress);
    load(session);
}

QCoro::Task<> CalendarSection::load(Session* session)
{
    QPointer<CalendarSection> self(this);
    std::shared_ptr<ApiClient> client = session->client();
    try {
        const JsonObject answer = co_await client->getJson(QStringLiteral("/api/calendar"));
        if (self) showAnswer(answer);
    } catch (...) {
        if (self) showError();
    }
}

void CalendarSection::showError()
{
    while (QLayoutItem* item = content_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto* l = profileText(QStringLiteral("Needs a connection to the server"));
    l->setObjectName(QStringLiteral("calendar-offline"));
    content_->addWidget(l);
    Q_EMIT loaded();
}

void CalendarSection::showAnswer(const JsonObject& answer)
{
    while (QLayoutItem* item = content_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const Json* url = answer.if_contains("url");
    const Json* webcal = answer.if_contains("webcal");
    url_ = url && url->is_string() ? toQString(url->as_string()) : QStringLiteral("");
    webcal_ = webcal && webcal->is_string() ? toQString(webcal->as_string()) : url_;
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* google = new QPushButton(materialIcon(QStringLiteral("calendar_month")), QStringLiteral("Add to Google Calendar"));
    google->setObjectName(QStringLiteral("calendar-google"));
    google->setProperty("filled", true);
    connect(google, &QPushButton::clicked, this, [this] { openUrl_(googleCalendarAddUrl(webcal_)); });
    auto* apple = new QPushButton(materialIcon(QStringLiteral("event_available")), QStringLiteral("Add to Apple Calendar"));
    apple->setObjectName(QStringLiteral("calendar-apple"));
    connect(apple, &QPushButton::clicked, this, [this] { openUrl_(QUrl(webcal_)); });
    auto* copy = new QPushButton(materialIcon(QStringLiteral("content_copy")), QStringLiteral("Copy link"));
    copy->setObjectName(QStringLiteral("calendar-copy"));
    connect(copy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(url_);
        showMessage(this, QStringLiteral("Link copied. In your calendar app, add a calendar \"from URL\" and paste it."));
    });
    row->addWidget(google);
    row->addWidget(apple);
    row->addWidget(copy);
    row->addStretch(1);
    content_->addWidget(buttons);
    auto* link = profileText(url_, "small");
    link->setObjectName(QStringLiteral("calendar-url"));
    link->setTextInteractionFlags(Qt::TextSelectableByMouse);
    content_->addWidget(link);
    if (isPrivateNetworkUrl(url_)) {
        auto* warn = profileText(QStringLiteral("This server is only reachable on the local network, so Google Calendar (which fetches "
                                                "from Google's servers) cannot read the link, and Apple Calendar only updates while "
                                                "your device is on that network."), "small");
        warn->setObjectName(QStringLiteral("calendar-private"));
        warn->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(ScreenColours::now().mustOff)));
        content_->addWidget(warn);
    }
    content_->addWidget(profileText(QStringLiteral("Keep the link to yourself: whoever has it sees your roster."), "small"));
    Q_EMIT loaded();
}
