/*
 * Shows who stays at one place over a range of nights, together with the mail that books them, and
 * lets the user send, open or copy that mail. Guests and mail are worked out afresh on each build
 * from the repo, placeId_, from_ and to_, so a change only has to set a field and ask builder_ for
 * a rebuild. Two coroutines talk to the server: askServer learns whether it can send mail, and
 * send posts the request. Both hold a QPointer to the page, which may be gone when the answer
 * arrives.
 */
#include "ui/stay/stay_booking_list_page.h"

#include "model/lookups.h"
#include "model/person.h"
#include "services/api_client.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/muted_label.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/server_call.h"
#include "ui/widgets/sign_in_mail.h"
#include "ui/widgets/tap_area.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

QUrl stayMailto(const QString& to, const QString& subject, const QString& body)
{
    // The address is encoded as well: a stored address must not add recipients or headers.
    const auto enc = [](const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s, "@")); };
    // A subject "A & B" becomes "A%20%26%20B", so its "&" cannot begin another field of the query.
    // StrictMode accepts the string only as a valid URL and does not try to repair it.
    return QUrl(QStringLiteral("mailto:") + enc(to.trimmed()) + QStringLiteral("?subject=") + enc(subject) + QStringLiteral("&body=") + enc(body),
                QUrl::StrictMode);
}

StayBookingListPage::StayBookingListPage(Repo& repo, QString placeId, QWidget* parent)
    : QWidget(parent), repo_(repo), placeId_(std::move(placeId))
{
    setObjectName(QStringLiteral("stay-booking-list"));
    // Today comes from the repo's clock; the local date stands in only when that day does not
    // parse.
    const QDate today = tryParseIsoDay(todayIso(QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC))).value_or(localNow().date());
    from_ = isoDate(today);
    // With today at 1 March, to_ is 14 March: two weeks, counting both ends.
    to_ = isoDate(today.addDays(13));
    builder_ = new RepoBuilder(repo_, [this] { return build(); });
    const std::optional<StayPlace> place = StayLookups::stayPlace(repo_, placeId_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(QStringLiteral("Booking list · ") + (place ? place->name : QString()), builder_));
    // Queued, so askServer runs from the event loop, after the constructor has returned and the
    // caller has had the chance to put the page into its window. If the page is destroyed first,
    // the call is dropped.
    QMetaObject::invokeMethod(this, [this] { askServer(); }, Qt::QueuedConnection);
}

// Without a client this ends early and serverSends_ stays empty. The field thus has three states:
// not known, can send, cannot send.
QCoro::Task<> StayBookingListPage::askServer()
{
    QPointer<StayBookingListPage> self(this);
    AppServices* app = AppScope::of(this);
    std::shared_ptr<ApiClient> client = app ? app->session().client() : nullptr;
    if (!client) co_return;
    const bool sends = co_await serverSendsEmail(client);
    if (!self) co_return;
    serverSends_ = sends;
    builder_->scheduleRebuild();
}

// Stores both ends as given. They are ISO days with the earlier one first, which pick sees to
// before it calls this.
void StayBookingListPage::setRange(const QString& first, const QString& last)
{
    from_ = first;
    to_ = last;
    builder_->scheduleRebuild();
}

// Asks for both ends in a modal dialog and changes the range only on OK. exec runs its own event
// loop, so other events, rebuilds among them, are handled while the dialog is open.
void StayBookingListPage::pick()
{
    QDialog dialog(window());
    dialog.setObjectName(QStringLiteral("stay-range-picker"));
    auto* l = new QHBoxLayout(&dialog);
    QCalendarWidget* calendars[2];
    const QString days[2] = {from_, to_};
    for (int i = 0; i < 2; ++i) {
        calendars[i] = new QCalendarWidget;
        calendars[i]->setDateRange(QDate(2020, 1, 1), QDate(2100, 1, 1));
        calendars[i]->setSelectedDate(tryParseIsoDay(days[i]).value_or(localNow().date()));
        l->addWidget(calendars[i]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical);
    l->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return;
    QDate a = calendars[0]->selectedDate(), b = calendars[1]->selectedDate();
    // The calendars do not limit each other. With 9 May on the left and 3 May on the right the
    // ends are swapped, and the range runs from 3 to 9 May.
    if (b < a) std::swap(a, b);
    setRange(isoDate(a), isoDate(b));
}

// The nights shown; a tap picks other nights.
QWidget* StayBookingListPage::rangeTile(int stayCount)
{
    auto* range = new TapArea;
    range->setObjectName(QStringLiteral("stay-range"));
    auto* rl = new QHBoxLayout(range);
    rl->addWidget(new IconLabel(QStringLiteral("date_range"), 22));
    auto* rc = new QVBoxLayout;
    auto* nights = new QLabel(QStringLiteral("Nights ") + formDate(from_) + QStringLiteral(" - ") + formDate(to_));
    nights->setObjectName(QStringLiteral("stay-range-title"));
    rc->addWidget(nights);
    rc->addWidget(mutedLabel(counted(stayCount, QStringLiteral("stay")) + QStringLiteral(" set in the roster"),
                                   QStringLiteral("stay-range-count")));
    rl->addLayout(rc, 1);
    rl->addWidget(new IconLabel(QStringLiteral("edit"), 20));
    // pick waits in a nested event loop, where a rebuild could replace this tile. Queuing the call
    // lets the tap handler return first, so no code of the tile is still running by then.
    connect(range, &TapArea::tapped, this, [this] { QMetaObject::invokeMethod(this, [this] { pick(); }, Qt::QueuedConnection); });
    return range;
}

// One guest: who, the nights from check-in to check-out, and how many.
QWidget* StayBookingListPage::guestRow(const StayNights& s)
{
    auto* row = new QWidget;
    // The check-in day is part of the name, so one person with two separate stays in the range
    // gets two rows that can be told apart.
    row->setObjectName(QStringLiteral("stay-guest-") + s.personId + u'-' + s.checkIn);
    auto* l = new QHBoxLayout(row);
    // A person who is not found still gets a row, with the id in place of the name and no record
    // for the avatar.
    const std::optional<Person> p = Lookups::person(repo_, s.personId);
    l->addWidget(new PersonAvatar(repo_, p ? &p->record() : nullptr, 28));
    auto* c = new QVBoxLayout;
    auto* n = new QLabel(p ? p->fullName() : s.personId);
    n->setObjectName(QStringLiteral("stay-guest-name"));
    c->addWidget(n);
    const QDate in = tryParseIsoDay(s.checkIn).value_or(QDate());
    // The second date is the day of check-out, not the last night: 2 nights from 3 May read as 3
    // May - 5 May.
    c->addWidget(mutedLabel(formDate(s.checkIn) + QStringLiteral(" - ") + formDate(isoDate(in.addDays(s.nights))),
                                  QStringLiteral("stay-guest-dates")));
    l->addLayout(c, 1);
    auto* count = new QLabel(counted(s.nights, QStringLiteral("night")));
    count->setObjectName(QStringLiteral("stay-guest-nights"));
    l->addWidget(count);
    return row;
}

// Send through the server, open in the person's own e-mail app, or copy; only with a recipient and guests.
QWidget* StayBookingListPage::mailButtons(const StayMail& mail, bool canMail)
{
    auto* buttons = new QWidget;
    auto* bl = new QHBoxLayout(buttons);
    bl->addStretch();
    auto* sendButton = new QPushButton(materialIcon(sending_ ? QStringLiteral("hourglass_empty") : QStringLiteral("send")),
                                       sending_ ? QStringLiteral("Sending…") : QStringLiteral("Send"));
    sendButton->setObjectName(QStringLiteral("stay-mail-send"));
    sendButton->setProperty("filled", true);
    // An answer not yet known counts as no, so the button stays off until askServer has heard a
    // yes. sending_ keeps it off while a request is under way.
    sendButton->setEnabled(serverSends_.value_or(false) && canMail && !sending_);
    connect(sendButton, &QPushButton::clicked, this, [this] { send(); });
    auto* open = new QPushButton(QStringLiteral("Open in my e-mail app"));
    open->setObjectName(QStringLiteral("stay-mail-open"));
    open->setEnabled(canMail);
    // The click comes long after build has returned, so this handler and the one for Copy hold
    // their own copies of the mail.
    connect(open, &QPushButton::clicked, this, [this, mail] {
        const QUrl url = stayMailto(mail.to, mail.subject, mail.body);
        const bool opened = LinkOpener::open(repo_, url);
        if (!opened) showMessage(this, QStringLiteral("No e-mail app found on this device"), {.error = true});
    });
    auto* copy = new QPushButton(QStringLiteral("Copy"));
    copy->setObjectName(QStringLiteral("stay-mail-copy"));
    // This button is not tied to canMail. The copied text is the subject, a blank line and the
    // body, without the recipient.
    connect(copy, &QPushButton::clicked, this, [this, mail] {
        QApplication::clipboard()->setText(mail.subject + QStringLiteral("\n\n") + mail.body);
        showMessage(this, QStringLiteral("Copied"));
    });
    bl->addWidget(sendButton);
    bl->addWidget(open);
    bl->addWidget(copy);
    bl->addStretch();
    return buttons;
}

// Runs on every rebuild and makes all widgets anew. Both lookups get the same place and range, so
// the guest rows and the mail describe the same nights.
QWidget* StayBookingListPage::build()
{
    const QList<StayNights> stays = StayLookups::stayBookingList(repo_, placeId_, from_, to_);
    const StayMail mail = StayLookups::stayBookingMail(repo_, placeId_, from_, to_);
    const bool noRecipient = mail.to.trimmed().isEmpty();
    auto* body = new PageBody(680);
    body->addWidget(rangeTile(int(stays.size())));

    auto* who = new SectionCard(QStringLiteral("Who stays"), {.icon = QStringLiteral("people")});
    who->setObjectName(QStringLiteral("stay-who"));
    if (stays.isEmpty())
        who->addWidget(mutedLabel(QStringLiteral("Nobody stays here these nights. Set the stays on the roster days."), QStringLiteral("stay-who-none")));
    for (const StayNights& s : stays) who->addWidget(guestRow(s));
    body->addWidget(who);

    auto* email = new SectionCard(QStringLiteral("E-mail"),
                                  {.subtitle = noRecipient ? QStringLiteral("Add the hotel's e-mail for bookings first (edit the hotel).")
                                                           : QStringLiteral("To ") + mail.to,
                                   .icon = QStringLiteral("mail")});
    email->setObjectName(QStringLiteral("stay-email"));
    auto* subject = new QLabel(mail.subject);
    subject->setObjectName(QStringLiteral("stay-mail-subject"));
    subject->setProperty("textStyle", QStringLiteral("titleSmall"));
    email->addWidget(subject);
    auto* text = new QLabel(mail.body);
    text->setObjectName(QStringLiteral("stay-mail-body"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    email->addWidget(text);
    body->addWidget(email);

    body->addWidget(mailButtons(mail, !noRecipient && !stays.isEmpty()));
    // True only for a known no. While the answer is still missing the comparison is false, and the
    // note does not flash up before the server has replied.
    if (serverSends_ == false) {
        auto* note = mutedLabel(QStringLiteral("Send works once e-mail is set up on the server. Until then use your own e-mail app."),
                                      QStringLiteral("stay-mail-note"));
        note->setAlignment(Qt::AlignCenter);
        body->addWidget(note);
    }
    return body;
}

// Lets one request run at a time. sending_ is set before the wait, so a second call made meanwhile
// returns at the check above it. As the method is public, that check is needed besides the
// disabled button.
QCoro::Task<> StayBookingListPage::send()
{
    QPointer<StayBookingListPage> self(this);
    AppServices* app = AppScope::of(this);
    std::shared_ptr<ApiClient> client = app ? app->session().client() : nullptr;
    if (!client || sending_) co_return;
    sending_ = true;
    builder_->rebuild();
    // The request names the place and the nights but carries no mail text and no recipient; the
    // address shown at the end is read from the answer.
    JsonObject request;
    request["placeId"] = toJson(placeId_);
    request["from"] = toJson(from_);
    request["to"] = toJson(to_);
    const QString path = QStringLiteral("/api/stay/booking-mail");
    const CallResult<JsonObject> answer = co_await tryCall(client->postJson(path, request));
    if (!self) co_return;
    // Cleared before the answer is looked at, so that a failed request also gives the button back.
    sending_ = false;
    builder_->scheduleRebuild();
    if (!answer) {
        showMessage(this, answer.refusalOr(QStringLiteral("Needs a connection to the server")), {.error = true});
        co_return;
    }
    // "to" may be missing or of another type, so as_string is called only once is_string has said
    // yes.
    const Json* to = answer->if_contains("to");
    showMessage(this, QStringLiteral("Sent to ") + (to && to->is_string() ? toQString(to->as_string()) : QString()));
}
