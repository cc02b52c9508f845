/*
 * Builds the page of one person from the repo and wires its tiles to calls, mails, dialogs and
 * further pages. The page keeps only the services and the user id; build() looks the person and
 * the viewer up at each call and passes both down to the methods that make the sections. What
 * appears depends on the viewer: permission checks decide section by section, and methods with
 * nothing to show return nullptr so that the caller leaves the section out. Handlers that run
 * later look the person up again or hold copies, because the person of a build does not outlive
 * it.
 */
#include "ui/people/person_detail.h"

#include "logbook/logbook_entries.h"
#include "model/duty.h"
#include "model/lookups.h"
#include "model/people_rules.h"
#include "operations/duty_actions.h"
#include "personnel/codice_fiscale.h"
#include "personnel/paycheck.h"
#include "services/repo.h"
#include "ui/admin/person_admin.h"
#include "ui/logbook/logbook.h"
#include "ui/paychecks/paychecks_screen.h"
#include "ui/people/people_parts.h"
#include "ui/people/person_photo.h"
#include "ui/profile/photo_menu.h"
#include "ui/profile/profile_screen.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/dialog_closed.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/field_check.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/sign_in_mail.h"
#include "ui/widgets/sign_in_qr.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The hidden-eye mark of a detail that only the person and the office see.
QWidget* peopleScreenNotPublic()
{
    // Callers add this mark just when a detail reaches the viewer through a right and not because
    // it is public, so it also tells the owner that others do not see the line.
    auto* eye = new IconLabel(QStringLiteral("visibility_off"), 18, ScreenColours::now().quietMark);
    eye->setObjectName(QStringLiteral("person-not-public"));
    eye->setToolTip(QStringLiteral("Not public: only the person and the office see it"));
    return eye;
}

} // namespace

// The stored number is trimmed first, so one made of blanks counts as none. The public flag is
// tested before the viewer's rights, which lets a public number through even when there is no
// viewer. A hidden and a missing number both give nullopt, so the page cannot tell the two apart.
std::optional<QString> visiblePhone(const Person& person, const std::optional<Person>& viewer)
{
    const QString phone = person.record().str(u"phone").value_or(QString()).trimmed();
    if (phone.isEmpty()) return std::nullopt;
    if (person.record().flag(u"phonePublic")) return phone;
    if (PeopleRules::canSeeUnlistedContacts(viewer, person)) return phone;
    return std::nullopt;
}

// Follows the same order as visiblePhone: an address of blanks is none, public wins without a look
// at the viewer, and only then do the viewer's rights count.
std::optional<QString> visiblePrivateEmail(const Person& person, const std::optional<Person>& viewer)
{
    const QString email = person.privateEmail().trimmed();
    if (email.isEmpty()) return std::nullopt;
    if (person.privateEmailPublic() || PeopleRules::canSeeUnlistedContacts(viewer, person)) return email;
    return std::nullopt;
}

bool callNumber(const Repo& store, const QString& number)
{
    QString dialled;
    // Spaces, dashes, slashes and letters drop out, as do digits of other scripts, since the
    // ranges are plain ASCII: "+39 055-12 34" becomes "tel:+390551234". A "+" is kept wherever it
    // stands.
    for (const QChar c : number)
        if ((c >= u'0' && c <= u'9') || c == u'+') dialled += c;
    return LinkOpener::open(store, QUrl(QStringLiteral("tel:") + dialled));
}

PersonDetail::PersonDetail(PeopleServices services, QString userId, QWidget* parent)
    : QWidget(parent), services_(services), userId_(std::move(userId))
{
    setObjectName(QStringLiteral("person-detail"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The builder gets a way to make the content, not finished content. The lambda captures this,
    // which holds because the builder sits in this widget's layout and so is its child.
    auto* builder = new RepoBuilder(*services_.repo, [this] { return build(); });
    layout->addWidget(builder);
}

// The tiles appear in the order of the code below, and each one is left out when its data is
// missing or the viewer may not see it. The no-contact tile at the end stands in when phone,
// company e-mail and private e-mail are all absent.
QWidget* PersonDetail::informationTiles(const Person& person, const std::optional<Person>& viewer)
{
    Repo& repo = *services_.repo;
    auto* card = new SectionCard(QString(), {});
    card->setObjectName(QStringLiteral("person-tiles"));
    // Each tile goes through this helper, which names it and appends it to the card, so the order
    // of the calls is the order on screen. It returns the entry so that a caller can connect its
    // tap.
    const auto tile = [card](const char* name, const QString& title, ListEntryOptions options) {
        auto* t = new ListEntry(title, std::move(options), card);
        t->setObjectName(QString::fromLatin1(name));
        card->addWidget(t);
        return t;
    };
    // A person with several rosters today gets one tile, for the first. When its base cannot be
    // found there is no tile at all.
    const QList<Roster> today = Lookups::rostersOf(repo, person.id(), todayIso());
    if (!today.isEmpty())
        if (const std::optional<Base> base = Lookups::base(repo, today.first().record().str(u"baseId"))) {
            QString subtitle;
            // The phone line appears only if this roster names the person as holder of the base
            // phone. The number is added when the base has one; otherwise the text stops at "Has
            // the base phone".
            if (today.first().phoneUserId() == person.id())
                subtitle = base->phone().isEmpty() ? QStringLiteral("Has the base phone") : QStringLiteral("Has the base phone ") + base->phone();
            tile("person-today", QStringLiteral("Today at ") + base->name(),
                 {.icon = QStringLiteral("calendar_today"), .subtitle = subtitle, .tappable = false});
        }
    // An empty home base id is turned into nullopt before the lookup, so that "no base chosen" is
    // not searched for as an id.
    if (const std::optional<Base> home = Lookups::base(repo, person.homeBaseId().isEmpty() ? std::nullopt : std::optional<QString>(person.homeBaseId())))
        tile("person-home-base", home->name(), {.icon = QStringLiteral("location_city"), .subtitle = QStringLiteral("Home base"), .tappable = false});
    // Weight is shown only to viewers who may also change it, so there is no read-only form of
    // this tile. A missing weight reads "Not set" and can still be tapped to enter the first one;
    // 82.5 reads "82.5 kg".
    if (PeopleRules::canChangeRecord(viewer, person.id())) {
        const std::optional<double> kg = person.weight();
        ListEntry* weight = tile("person-weight", kg ? QString::number(*kg) + QStringLiteral(" kg") : QStringLiteral("Not set"),
                                 {.icon = QStringLiteral("scale"), .subtitle = QStringLiteral("Weight, used for mass & balance"),
                                  .trailing = new IconLabel(QStringLiteral("edit"), 18)});
        // The weight is captured by value, because the person it comes from is gone by the time of
        // the tap. It becomes the starting value of the dialog.
        connect(weight, &TapArea::tapped, this, [this, kg] { askWeight(kg); });
    }
    // A pilot without types sees "None yet", while a person who is no pilot gets the tile only if
    // types are on record.
    const QStringList types = person.aircraftTypes();
    if (person.isPilot(repo.creatorActsAsAllRoles()) || !types.isEmpty())
        tile("person-types", types.isEmpty() ? QStringLiteral("None yet") : types.join(QStringLiteral(", ")),
             {.icon = QStringLiteral("flight"), .subtitle = QStringLiteral("Helicopter types"), .tappable = false});
    const std::optional<QString> phone = visiblePhone(person, viewer);
    if (phone) {
        ListEntry* t = tile("person-phone", *phone,
                            {.icon = QStringLiteral("phone"), .subtitle = QStringLiteral("Tap to call"),
                             .trailing = person.record().flag(u"phonePublic") ? nullptr : peopleScreenNotPublic()});
        // The handler needs its own copy of the number, as the local optional ends with this
        // method.
        const QString number = *phone;
        connect(t, &TapArea::tapped, this, [this, number] { callNumber(*services_.repo, number); });
    }
    // Unlike the phone and the private e-mail, the company address has no visibility check and
    // carries no mark: each viewer of the page sees it.
    const QString email = person.record().str(u"email").value_or(QString()).trimmed();
    if (!email.isEmpty()) {
        ListEntry* t = tile("person-email", email, {.icon = QStringLiteral("business"), .subtitle = QStringLiteral("Company e-mail")});
        connect(t, &TapArea::tapped, this, [this, email] { LinkOpener::open(*services_.repo, QUrl(QStringLiteral("mailto:") + email)); });
    }
    const std::optional<QString> privateEmail = visiblePrivateEmail(person, viewer);
    if (privateEmail) {
        ListEntry* t = tile("person-private-email", *privateEmail,
                            {.icon = QStringLiteral("mail"), .subtitle = QStringLiteral("Private e-mail"),
                             .trailing = person.privateEmailPublic() ? nullptr : peopleScreenNotPublic()});
        const QString address = *privateEmail;
        connect(t, &TapArea::tapped, this, [this, address] { LinkOpener::open(*services_.repo, QUrl(QStringLiteral("mailto:") + address)); });
    }
    // Tests what this viewer was given, not what is stored, so a person whose phone and private
    // e-mail are hidden also gets this line.
    if (!phone && email.isEmpty() && !privateEmail)
        tile("person-no-contact", QStringLiteral("No public contact details"), {.icon = QStringLiteral("contact_support"), .tappable = false});
    return card;
}

// Runs as a coroutine: it suspends while the number dialog is open and writes the weight only
// after an answer has come back.
QCoro::Task<> PersonDetail::askWeight(std::optional<double> current)
{
    // The page can be deleted while the dialog is open. The QPointer then turns null, and it must
    // be tested before isVisible() or a member is touched.
    QPointer<PersonDetail> self(this);
    AskNumberOptions numberOptions{.initial = current, .rule = FieldCheck::personWeight()};
    const std::optional<double> kg = co_await askNumber(this, QStringLiteral("Weight"), std::move(numberOptions));
    // Without a number, or with the page gone or no longer shown, nothing is written.
    if (!kg || !self || !isVisible()) co_return;
    DutyActions(*services_.repo).changeProfileWeight(userId_, *kg);
}

// Gives nullptr when there are no names and the viewer may not edit. An editor without names still
// gets the row, holding just the button that adds the first ones.
QWidget* PersonDetail::akaTags(const Person& person, bool editable)
{
    const QStringList names = person.aka();
    if (names.isEmpty() && !editable) return nullptr;
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("person-aka"));
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 6, 0, 6);
    auto* inner = new QWidget;
    auto* flow = new FlowLayout(inner, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    if (!names.isEmpty()) {
        auto* label = new QLabel(QStringLiteral("Also known as"));
        label->setProperty("muted", true);
        label->setProperty("small", true);
        flow->addWidget(label);
    }
    const DisplayTheme& theme = displayThemeOf(this);
    QColor fill = theme.scheme.tertiary;
    // The alpha has to survive into the style sheet, hence HexArgb below: the plain form of
    // QColor::name() drops it. 0.22 comes out as 38 in hex, giving "#38" followed by the six
    // colour digits.
    fill.setAlphaF(0.22);
    for (const QString& n : names) {
        auto* chip = new QLabel(n);
        chip->setObjectName(QStringLiteral("person-aka-chip"));
        QFont italic = chip->font();
        italic.setItalic(true);
        chip->setFont(italic);
        chip->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 2px 8px; }").arg(fill.name(QColor::HexArgb)));
        flow->addWidget(chip);
    }
    if (editable) {
        auto* edit = new QPushButton(materialIcon(names.isEmpty() ? QStringLiteral("add") : QStringLiteral("edit")),
                                     names.isEmpty() ? QStringLiteral("Add \"also known as\"") : QStringLiteral("Edit"));
        edit->setObjectName(QStringLiteral("person-aka-edit"));
        edit->setIconSize(QSize(16, 16));
        edit->setFlat(true);
        connect(edit, &QPushButton::clicked, this, [this] { editAka(); });
        flow->addWidget(edit);
    }
    // Equal stretches on both sides keep the group of chips in the middle of the row.
    row->addStretch(1);
    row->addWidget(inner);
    row->addStretch(1);
    return holder;
}

// The dialog edits the stored text as one line, not the separate names that akaTags shows. The
// record is read afresh here, so the field starts from the current value even if the chips were
// made earlier.
QCoro::Task<> PersonDetail::editAka()
{
    QPointer<PersonDetail> self(this);
    const std::optional<Person> person = Lookups::person(*services_.repo, userId_);
    if (!person) co_return;
    auto* dialog = new AskDialog(this, QStringLiteral("Also known as"), QStringLiteral("Save"));
    dialog->setObjectName(QStringLiteral("person-aka-dialog"));
    auto* field = new QLineEdit(person->record().str(u"aka").value_or(QString()), dialog);
    field->setObjectName(QStringLiteral("person-aka-field"));
    field->setPlaceholderText(QStringLiteral("Nicknames, separated by commas"));
    dialog->setBody(field);
    connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    // The text must outlive the field, which belongs to the dialog. The handler copies it as the
    // dialog finishes, and the shared pointer keeps that copy for the code after the wait. Slots
    // run in the order they were connected, so connecting it before dialogClosed() means the text
    // is there by the time anything connected later runs.
    auto typed = std::make_shared<QString>();
    connect(dialog, &QDialog::finished, dialog, [field, typed] { *typed = field->text(); });
    const ModalResult<int> closed = dialogClosed(dialog);
    dialog->open();
    field->setFocus();
    const std::optional<int> code = co_await closed;
    // A missing code compares unequal to Accepted, so a dialog that ended without a result is
    // treated like a cancelled one.
    if (!self || !isVisible() || code != QDialog::Accepted) co_return;
    const QString text = typed->trimmed();
    // Clearing the field stores null and not an empty string: an input of two blanks trims to
    // nothing and removes the nicknames.
    services_.repo->patch(Person::recordType, userId_, {{"aka", text.isEmpty() ? Json(nullptr) : toJson(text)}});
}

// Does no permission check of its own. build() calls it only after personalVisibleTo() has agreed,
// and any new caller must do the same.
QWidget* PersonDetail::privateDetails(const Person& person)
{
    auto* card = new SectionCard(QStringLiteral("Private details"),
                                 {.subtitle = QStringLiteral("Only the person and the company see these."), .icon = QStringLiteral("lock")});
    card->setObjectName(QStringLiteral("person-private"));
    // The value is the title and its meaning the subtitle, so the large text is the data itself.
    // The title can be selected with the mouse, which lets an address or a tax code be copied.
    // Rows cannot be tapped unless the caller asks for it.
    const auto row = [card](const char* name, const QString& icon, const QString& value, const QString& label, bool tappable = false) {
        auto* entry = new ListEntry(value, {.icon = icon, .subtitle = label, .dense = true, .tappable = tappable});
        entry->titleLabel()->setTextInteractionFlags(Qt::TextSelectableByMouse);
        entry->setObjectName(QString::fromLatin1(name));
        card->addWidget(entry);
        return entry;
    };
    // Counts the rows added, so that the card can say it is empty. Each new kind of row has to
    // raise it, or the empty text would appear under real data.
    int rows = 0;
    if (const QString address = person.address(); !address.isEmpty()) {
        row("person-private-address", QStringLiteral("home"), address, QStringLiteral("Home address"));
        ++rows;
    }
    const QString born = person.personal("birthDate"), place = person.personal("birthPlace");
    // Either half is enough for the row: with both it reads date, dot, place, and with one it is
    // that part alone, without a separator.
    if (!born.isEmpty() || !place.isEmpty()) {
        QStringList parts;
        if (!born.isEmpty()) parts << formDate(born);
        if (!place.isEmpty()) parts << place;
        row("person-private-born", QStringLiteral("cake"), parts.join(QStringLiteral(" · ")), QStringLiteral("Born"));
        ++rows;
    }
    if (const QString nationality = person.personal("nationality"); !nationality.isEmpty()) {
        row("person-private-nationality", QStringLiteral("flag"), nationality, QStringLiteral("Nationality"));
        ++rows;
    }
    if (const QString tax = CodiceFiscale::taxCodeOf(person); !tax.isEmpty()) {
        row("person-private-tax-code", QStringLiteral("badge"), tax, QStringLiteral("Tax code"));
        ++rows;
    }
    const QString who = person.personal("emergency.name"), relation = person.personal("emergency.relation"),
                  phone = person.personal("emergency.phone");
    // A relation alone makes no row, as it says nothing without a name or a number. With all three
    // the parts join to the form "<name> (sister) 055 1234"; without a name the line starts at the
    // bracket.
    if (!who.isEmpty() || !phone.isEmpty()) {
        QStringList parts;
        if (!who.isEmpty()) parts << who;
        if (!relation.isEmpty()) parts << QStringLiteral("(") + relation + QStringLiteral(")");
        if (!phone.isEmpty()) parts << phone;
        ListEntry* emergency = row("person-private-emergency", QStringLiteral("emergency"), parts.join(u' '),
                                   QStringLiteral("Emergency contact"), !phone.isEmpty());
        // The entry itself is the context of the connection, so the handler goes away with the
        // row. The phone is captured by value for the same reason as in the contact tiles.
        if (!phone.isEmpty()) connect(emergency, &TapArea::tapped, emergency, [this, phone] { callNumber(*services_.repo, phone); });
        ++rows;
    }
    if (rows == 0) {
        auto* none = new QLabel(QStringLiteral("Not filled in yet."));
        none->setObjectName(QStringLiteral("person-private-empty"));
        none->setProperty("muted", true);
        card->addWidget(none);
    }
    return card;
}

// Relies on the order in which the lookup returns the duties, since nothing is sorted here. The
// result is nullptr when there are none, and build() then leaves the card out.
QWidget* PersonDetail::recentDuties(const Person& person)
{
    const QList<Duty> duties = Lookups::dutiesOf(*services_.repo, person.id(), false);
    if (duties.isEmpty()) return nullptr;
    auto* card = new SectionCard(QStringLiteral("Recent duties"), {.icon = QStringLiteral("history")});
    card->setObjectName(QStringLiteral("person-recent-duties"));
    // mid() stops at the end of the list, so two duties give two tiles and eight give five.
    for (const Duty& d : duties.mid(0, 5)) {
        const std::optional<Activity> activity = Lookups::activity(*services_.repo, d.activityId());
        // A person can be on a duty without a crew role; the subtitle then says "on board". A duty
        // whose activity is not found still gets its tile, with the date but no activity name.
        const std::optional<CrewRole> role = d.roleOf(person.id());
        auto* tile = new ListEntry((activity ? activity->displayName() : QString()) + QStringLiteral(" · ") +
                                       formDate(d.record().str(u"date").value_or(QString())),
                                   {.subtitle = label(d.shift()) + QStringLiteral(" · ") + (role ? title(*role) : QStringLiteral("on board")),
                                    .dense = true, .tappable = false});
        tile->setObjectName(QStringLiteral("person-duty-") + d.id());
        card->addWidget(tile);
    }
    return card;
}

// The photo, the name, the nicknames and the roles, centred at the top.
void PersonDetail::addHeader(PageBody* body, const Person& person, const std::optional<Person>& viewer)
{
    // The avatar opens the photo; people managers change it from the camera button.
    auto* avatarTap = new TapArea;
    avatarTap->setObjectName(QStringLiteral("person-avatar-tap"));
    avatarTap->setAccessibleName(QStringLiteral("Photo of ") + person.fullName());
    auto* avatarRow = new QHBoxLayout(avatarTap);
    avatarRow->setContentsMargins(0, 0, 0, 0);
    // People managers get the avatar with its photo menu; other viewers get a plain avatar of the
    // same size, so the header looks alike for both.
    if (PeopleRules::canAdminister(viewer)) avatarRow->addWidget(ProfilePhoto::avatarWithMenu(*services_.repo, person, 160, {.forOthers = true}));
    else avatarRow->addWidget(new PersonAvatar(*services_.repo, &person.record(), 160, person.fullName()));
    // Looks the person up again at the tap, so the dialog shows the current photo and roles. If
    // the person has been removed since, the tap does nothing.
    connect(avatarTap, &TapArea::tapped, this, [this] {
        if (const std::optional<Person> p = Lookups::person(*services_.repo, userId_)) showPersonPhoto(this, *services_.repo, *p);
    });
    body->addWidget(avatarTap);
    // Must follow addWidget(): a layout can align only a widget it already holds.
    body->columnLayout()->setAlignment(avatarTap, Qt::AlignHCenter);
    auto* name = new QLabel(person.fullName());
    name->setObjectName(QStringLiteral("person-name"));
    QFont f = name->font();
    f = scaledFont(f, 1.4);
    f.setWeight(QFont::DemiBold);
    name->setFont(f);
    name->setAlignment(Qt::AlignCenter);
    body->addWidget(name);
    // The right to change the record decides whether the nicknames can be edited, the same check
    // that governs the weight tile.
    if (QWidget* aka = akaTags(person, PeopleRules::canChangeRecord(viewer, person.id()))) body->addWidget(aka);
    QStringList roles;
    for (UserRole r : person.roles()) roles << label(r);
    if (!roles.isEmpty()) {
        auto* r = new QLabel(roles.join(QStringLiteral(", ")));
        r->setAlignment(Qt::AlignCenter);
        body->addWidget(r);
    }
}

// The ways to sign the person in: the QR code and the e-mailed link; nullptr when neither is allowed.
QWidget* PersonDetail::signInCard(const Person& person, const std::optional<Person>& viewer)
{
    // The card is made before it is known whether anything will go in. Both entries are
    // independent, so it may end up with one, two or none.
    auto* card = new SectionCard(QString(), {});
    if (canShowSignInQr(viewer, person)) {
        // The subtitle uses the first name, or the full name when the first is blank.
        const QString first = person.firstName().trimmed();
        auto* qr = new ListEntry(QStringLiteral("Sign-in QR code"),
                                 {.icon = QStringLiteral("qr_code_2"),
                                  .subtitle = (first.isEmpty() ? person.fullName() : first) +
                                              QStringLiteral(" scans it on the app's sign-in screen"),
                                  .trailing = new IconLabel(QStringLiteral("chevron_right"), 20)});
        qr->setObjectName(QStringLiteral("person-sign-in-qr"));
        // Worked out now and captured as a plain bool, because the viewer is only a reference here
        // and may be gone at the tap. Without a viewer it is false.
        const bool isMe = viewer && viewer->id() == person.id();
        connect(qr, &TapArea::tapped, this, [this, isMe] {
            if (const std::optional<Person> p = Lookups::person(*services_.repo, userId_))
                showSignInQr(this, PeopleParts::resolved(this, services_).session, *p, isMe);
        });
        card->addWidget(qr);
    }
    if (canEmailSignInLink(viewer, person)) {
        auto* mail = new ListEntry(QStringLiteral("E-mail sign-in link"),
                                   {.icon = QStringLiteral("inbox"),
                                    .subtitle = QStringLiteral("A one-time link to the e-mail on the account. The password stays the same.")});
        mail->setObjectName(QStringLiteral("person-email-link"));
        connect(mail, &TapArea::tapped, this, [this, mail] {
            // The entry carries its own busy mark: it is set before the sending starts and cleared
            // when it ends, so a second tap in between sends no second mail.
            if (mail->property("sending").toBool()) return;
            const std::optional<Person> p = Lookups::person(*services_.repo, userId_);
            if (!p) return;
            mail->setProperty("sending", true);
            QPointer<ListEntry> entry(mail);
            // The lambda captures nothing and takes all it needs as parameters. Parameters are
            // copied into the coroutine, while captures would stay in the temporary lambda and be
            // gone after the first suspension. The entry comes as a QPointer, since a rebuild of
            // the page may delete it before the sending ends.
            [](QWidget* page, PeopleServices services, Person who, QPointer<ListEntry> e) -> QCoro::Task<> {
                co_await sendEmailSignInLink(page, services, who);
                if (e) e->setProperty("sending", false);
            }(this, PeopleParts::resolved(this, services_), *p, entry);
        });
        card->addWidget(mail);
    }
    // An empty card is deleted by hand, as it was made without a parent and no one else would free
    // it.
    if (card->bodyLayout()->count() > 0) return card;
    delete card;
    return nullptr;
}

// Puts the sections together from top to bottom; a section's place on the page is the place of its
// call here. Each call makes new widgets and leaves nothing of them in members.
QWidget* PersonDetail::build()
{
    const std::optional<Person> person = Lookups::person(*services_.repo, userId_);
    // Tested before anything else because all that follows dereferences the person. An unknown id
    // gives a small page of its own.
    if (!person) {
        auto* none = new QLabel(QStringLiteral("Not found"));
        none->setObjectName(QStringLiteral("person-not-found"));
        none->setAlignment(Qt::AlignCenter);
        return new PageScaffold(QStringLiteral("Not found"), none);
    }
    const std::optional<Person> viewer = PeopleParts::viewer(*services_.repo);
    auto* body = new PageBody(600);
    body->columnLayout()->addSpacing(12);
    addHeader(body, *person, viewer);
    body->columnLayout()->addSpacing(16);
    body->addWidget(informationTiles(*person, viewer));
    if (QWidget* card = signInCard(*person, viewer)) body->addWidget(card);
    Repo& repo = *services_.repo;
    // The viewer is tested first, as the rule needs a real person and there may be nobody signed
    // in.
    if (viewer && LogbookRules::canSee(*viewer, person->id())) {
        auto* logbook = new SectionCard(QString(), {});
        logbook->setObjectName(QStringLiteral("person-logbook"));
        logbook->addWidget(makeLogbookTile(repo, *person));
        body->addWidget(logbook);
    }
    // A person sees the own paychecks; those of others are open to reviewers only. Without a
    // viewer the card is left out.
    if (viewer && (viewer->id() == person->id() || PaycheckRules::isReviewer(viewer))) {
        auto* pay = new SectionCard(QString(), {});
        pay->setObjectName(QStringLiteral("person-paychecks"));
        pay->addWidget(paycheckFolderTile(repo, person->record()));
        body->addWidget(pay);
    }
    if (person->personalVisibleTo(viewer)) body->addWidget(privateDetails(*person));
    if (QWidget* duties = recentDuties(*person)) body->addWidget(duties);
    auto* page = new PageScaffold(person->fullName(), body);
    if (PeopleRules::canAdminister(viewer)) {
        auto* edit = new QToolButton;
        edit->setObjectName(QStringLiteral("person-edit"));
        edit->setIcon(materialIcon(QStringLiteral("edit")));
        edit->setToolTip(QStringLiteral("Edit"));
        // Services are resolved at the click and only the id is handed on, so the edit page does
        // not depend on the person of this build.
        connect(edit, &QToolButton::clicked, this, [this] {
            pushPage(this, new PersonAdmin(PeopleParts::resolved(this, services_), userId_));
        });
        page->addAction(edit);
    }
    return page;
}
