/*
 * Builds the page that turns one planned flight into an ICAO flight plan message and hands it to
 * the e-mail program. The first build that finds the flight takes a draft from it; later changes
 * go into edits_, a map of overrides laid over that draft, so the draft itself stays as taken.
 * RepoBuilder calls build() to make a new body from the current record and edits_, while typing
 * updates only the preview and the item 18 tools in place. Copy and send() both read
 * editedDraft(), the same text the preview shows. send() is a coroutine that waits on dialogs, so
 * it checks after each wait that the page still exists.
 */
#include "ui/map/flight_plan_page.h"
#include "ui/theme/map_look.h"
#include "ui/theme/display_theme.h"

#include "duty/tasking.h"
#include "model/lookups.h"
#include "planning/fpl_codes.h"
#include "planning/fpl_filing.h"
#include "services/repo.h"
#include "ui/map/aro_flight_plan.h"
#include "ui/map/save_flight.h"
#include "ui/shared/flight_plan/fpl_code_dropdown.h"
#include "ui/shared/flight_plan/fpl_item18_tools.h"
#include "ui/shared/flight_plan/fpl_multi_dropdown.h"
#include "ui/shared/flight_plan/fpl_prefixed_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// Every edit of a form field becomes upper case; the cursor stays where it was typed.
class FplPageUpperCase : public QValidator {
public:
    using QValidator::QValidator;
    // QLineEdit takes back the changed input, so this validator works as a converter and rejects
    // nothing: typing "lkpr" leaves "LKPR" in the field. The conversion comes before textEdited is
    // emitted, so edits_ receives the upper-case text too.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// An exception while opening counts as "not opened". send() then shows its error message instead
// of being left halfway by the exception.
bool fplPageOpen(const Repo& repo, const QUrl& url)
{
    try {
        return LinkOpener::open(repo, url);
    } catch (...) {
        return false;
    }
}

QFont fplPageMono(int points)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(points);
    return f;
}

} // namespace

// The builder is made first because the scaffold takes it as its content, and the first rebuild
// comes last, when scaffold_ is set and build() can write the title.
AroFlightPlanPage::AroFlightPlanPage(Repo& repo, QString taskingId, std::function<QDateTime()> now, QWidget* parent)
    : QWidget(parent), repo_(repo), taskingId_(std::move(taskingId)), now_(std::move(now))
{
    setObjectName(QStringLiteral("aro-flight-plan"));
    builder_ = new RepoBuilder(repo_, [this] { return build(); });
    scaffold_ = new PageScaffold(QStringLiteral("Flight plan · "), builder_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
    builder_->rebuild();
}

// An empty now_ means the system clock in UTC. A clock passed in governs the draft, the 120-hour
// warning and the time of the sent mark alike.
QDateTime AroFlightPlanPage::now() const { return now_ ? now_() : QDateTime::currentDateTimeUtc(); }

// An edit wins over the draft even when it is empty: the test is whether the key is present, not
// whether it has text. If the draft has an alternate and the user clears it, edits_ holds "altn"
// with "" and the field stays blank after a rebuild instead of filling itself again.
QString AroFlightPlanPage::value(const QString& key) const
{
    const auto it = edits_.constFind(key);
    return it != edits_.constEnd() ? *it : FplFiling::draftValue(draft_, key);
}

// Worked out anew on each call from the untouched draft_, so the order in which fields were edited
// does not matter; only the last text of each key counts.
FlightPlanDraft AroFlightPlanPage::editedDraft() const { return FplFiling::edited(draft_, edits_); }

// Keeps the new text and brings the page in line with it. Pickers pass rebuild = true because
// other widgets may show the same value; typed fields pass false, since a rebuild would replace
// the line edit under the user's cursor.
void AroFlightPlanPage::edit(const QString& key, const QString& text, bool rebuild)
{
    edits_[key] = text;
    if (rebuild) {
        // The caller is a widget of the body that is about to be replaced, so the rebuild is
        // scheduled and not run inside its callback.
        builder_->scheduleRebuild();
        return;
    }
    if (preview_) preview_->setText(editedDraft().message());
    // Item 18 has two editors, the text field and the tools. Typing in the field passes the text
    // on to the tools here; a change made in the tools reaches the field through the rebuild.
    if (key == u"item18" && item18Tools_) item18Tools_->setValue(text);
}

// Makes a complete new body each time. Sent state, helicopter and offices are read afresh from the
// repo, while the draft and the edits outlive the rebuild.
QWidget* AroFlightPlanPage::build()
{
    // Dropped before anything else so that edit() cannot write into widgets of the previous body,
    // also when this build ends early with the hint.
    preview_ = nullptr;
    item18Tools_ = nullptr;
    const SyncRecord* record = repo_.get(taskingId_);
    // A deleted record is treated like a missing one. started_ stays false on this path, so the
    // draft is still taken if the flight turns up at a later build.
    if (!record || record->isDeleted()) {
        if (scaffold_) scaffold_->setTitle(QStringLiteral("Flight plan · "));
        return new EmptyHint(QStringLiteral("error"), QStringLiteral("Flight not found"));
    }
    const Tasking tasking(*record);
    const auto heli = Lookups::helicopter(repo_, tasking.helicopterId());
    const TaskPoint start = FplFiling::plannedStart(repo_, tasking.helicopterId());
    // Draft and preselected office are taken once. Doing this on each rebuild would throw away the
    // office the user chose and change the plan beneath the edits whenever the flight's data
    // changed.
    if (!started_) {
        started_ = true;
        draft_ = FlightPlanDraft::fromTasking(*record, heli, FplRoutePoint{start.name, start.point()}, now());
        chosen_ = AroOffice::forPoint(AroOffice::all(repo_), start.point());
    }
    const QList<AroOffice> offices = AroOffice::all(repo_);
    // Must be set before the cards are made: officeCard() selects it in the list and planButtons()
    // enables the send button by it.
    inUse_ = FplFiling::officeInUse(offices, chosen_);
    // With nobody signed in, the address book and the send button are left out; the form, the
    // preview and Copy remain.
    const bool known = repo_.signedInPerson().has_value();
    if (scaffold_) scaffold_->setTitle(QStringLiteral("Flight plan · ") + (heli ? heli->registration() : QString()));

    auto* body = new PageBody(900);
    if (const auto sent = tasking.aroSentAt()) body->addWidget(sentCard(tasking, *sent));
    body->addWidget(officeCard(offices, known));
    body->addWidget(planCard(tasking, start, known));
    return body;
}

// The green card of a plan already mailed: when and to whom.
QWidget* AroFlightPlanPage::sentCard(const Tasking& tasking, const QDateTime& sent)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("aro-sent"));
    card->setStyleSheet(mapSheet(QStringLiteral("#aro-sent { background: @green/22; border: 1px solid @green/66; border-radius: 10px; }")));
    auto* h = new QHBoxLayout(card);
    h->addWidget(new IconLabel(QStringLiteral("mark_email_read"), 24, MapLook::current().green, card), 0, Qt::AlignTop);
    auto* v = new QVBoxLayout;
    // Date and hour are both taken from the local value, so they agree when the local day differs
    // from the UTC day around midnight.
    const QDateTime local = toLocal(sent);
    auto* title = new QLabel(QStringLiteral("Sent to ARO ") + formDate(isoDate(local)) + u' ' + hhmm(local), card);
    title->setObjectName(QStringLiteral("aro-sent-title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    v->addWidget(title);
    auto* to = new QLabel(tasking.aroTo(), card);
    to->setObjectName(QStringLiteral("aro-sent-to"));
    v->addWidget(to);
    h->addLayout(v, 1);
    return card;
}

// The office the plan goes to, with the address book for those who may keep it.
QWidget* AroFlightPlanPage::officeCard(const QList<AroOffice>& offices, bool known)
{
    // Stays null when nobody is signed in, and the card then gets no trailing button.
    QPushButton* manage = nullptr;
    if (known) {
        manage = new QPushButton(QStringLiteral("Addresses"));
        manage->setObjectName(QStringLiteral("aro-manage"));
        manage->setFlat(true);
        connect(manage, &QPushButton::clicked, this, [this] { editAroOffices(this, repo_); });
    }
    auto* office = new SectionCard(QStringLiteral("ATS reporting office"),
                                   SectionCardOptions{.icon = QStringLiteral("cell_tower"), .trailing = manage});
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Send to")));
    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("aro-office"));
    // Each entry carries the office's e-mail as its data. That address is the key by which the
    // selection is set below and the chosen office is found again.
    for (const AroOffice& o : offices) combo->addItem(FplFiling::officeEntry(o), o.email());
    // Index -1 leaves the list without a selection when there is no office in use.
    combo->setCurrentIndex(inUse_ ? combo->findData(inUse_->email()) : -1);
    // activated comes only from a choice by the user, so setting the index above does not schedule
    // another rebuild. The offices are captured by value because the list passed in belongs to the
    // build() call that has ended by then.
    connect(combo, &QComboBox::activated, this, [this, combo, offices](int index) {
        const QString email = combo->itemData(index).toString();
        for (const AroOffice& o : offices)
            if (o.email() == email) {
                chosen_ = o;
                break;
            }
        // The rebuild works out inUse_ from the new choice and makes the send button to match.
        builder_->scheduleRebuild();
    });
    row->addWidget(combo, 1);
    auto* rowHost = new QWidget;
    rowHost->setLayout(row);
    office->addWidget(rowHost);
    return office;
}

// The plan itself: its warnings, the fields, the message as it will be mailed and its buttons.
QWidget* AroFlightPlanPage::planCard(const Tasking& tasking, const TaskPoint& start, bool known)
{
    auto* plan = new SectionCard(QStringLiteral("ICAO flight plan"), SectionCardOptions{.icon = QStringLiteral("description")});
    auto* note = new QLabel(QStringLiteral("Filled from the helicopter's flight plan preset (Hangar). Change anything here for this "
                                           "flight; then the e-mail opens once more to edit before sending."));
    note->setWordWrap(true);
    QFont small = note->font();
    small = scaledFont(small, 0.85);
    note->setFont(small);
    plan->addWidget(note);
    // Only a warning: the plan can still be copied or sent.
    if (FplFiling::tooEarly(tasking.plannedAt(), now())) {
        auto* warn = new QLabel(QStringLiteral("This flight is more than 120 hours away. A flight plan can be filed at most 120 hours "
                                               "before the off-block time (SKYbrary, Flight Plan Completion); the date is in DOF/."));
        warn->setObjectName(QStringLiteral("fpl-dof-warning"));
        warn->setWordWrap(true);
        warn->setStyleSheet(mapSheet(QStringLiteral("color: @amber;")));
        plan->addWidget(warn);
    }
    if (FplFiling::isUnknownStart(start)) {
        // Without a base position the departure reads ZZZZ at 0°/0°: say so before it is mailed.
        auto* warn = new QLabel(QStringLiteral("The helicopter's base has no position: check the departure (13) and DEP/ before "
                                               "sending."));
        warn->setObjectName(QStringLiteral("fpl-start-warning"));
        warn->setWordWrap(true);
        warn->setStyleSheet(mapSheet(QStringLiteral("color: @amber;")));
        plan->addWidget(warn);
    }
    plan->addWidget(form());

    auto* preview = new QLabel(editedDraft().message());
    preview->setObjectName(QStringLiteral("fpl-message"));
    preview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    preview->setFont(fplPageMono(11));
    preview->setWordWrap(true);
    preview->setStyleSheet(mapSheet(mapSheet(QStringLiteral("background: @well; color: @text; padding: 10px; border-radius: 8px;"))));
    // From here on edit() can refresh the message in place. The pointer is a QPointer, so it turns
    // null by itself when the body is deleted.
    preview_ = preview;
    plan->addWidget(preview);

    plan->addWidget(planButtons(tasking, known));
    return plan;
}

QWidget* AroFlightPlanPage::planButtons(const Tasking& tasking, bool known)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* copy = new QPushButton(QStringLiteral("Copy"));
    copy->setObjectName(QStringLiteral("fpl-copy"));
    connect(copy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(editedDraft().message());
        showMessage(this, QStringLiteral("Flight plan copied"));
    });
    buttons->addWidget(copy);
    if (known) {
        // The label follows the sent mark, which does not block another sending.
        auto* send = new QPushButton(tasking.aroSentAt() ? QStringLiteral("Send again") : QStringLiteral("Send to ARO"));
        send->setObjectName(QStringLiteral("aro-send"));
        send->setProperty("filled", true);
        send->setEnabled(inUse_.has_value());
        // "this->" is needed because the local button has the same name as the method. The
        // returned task is dropped; a QCoro task starts at once and runs on without its handle, so
        // send() has to look after the page's lifetime itself.
        connect(send, &QPushButton::clicked, this, [this] { this->send(); });
        buttons->addWidget(send);
    }
    auto* buttonHost = new QWidget;
    buttonHost->setLayout(buttons);
    return buttonHost;
}

// The object name is "fpl-" plus the key, for example "fpl-dep", and the same key leads to the
// value in edits_ and in the draft.
QWidget* AroFlightPlanPage::textField(const QString& key, const QString& label, const QString& hint, int width)
{
    auto* host = new QWidget;
    host->setFixedWidth(width);
    auto* v = new QVBoxLayout(host);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* caption = new QLabel(label, host);
    QFont f = caption->font();
    f = scaledFont(f, 0.85);
    caption->setFont(f);
    v->addWidget(caption);
    auto* field = new QLineEdit(value(key), host);
    field->setObjectName(QStringLiteral("fpl-") + key);
    field->setFont(fplPageMono(11));
    field->setValidator(new FplPageUpperCase(field));
    if (!hint.isEmpty()) field->setPlaceholderText(hint);
    // textEdited reports changes by the user only, so filling the field from the program leaves no
    // entry in edits_.
    connect(field, &QLineEdit::textEdited, this, [this, key](const QString& text) { edit(key, text, false); });
    v->addWidget(field);
    return host;
}

// The keys used here must be ones that FplFiling knows, since value() and editedDraft() go through
// it. FlowLayout places the fixed-width fields in the order they are added.
QWidget* AroFlightPlanPage::form()
{
    auto* host = new QWidget;
    auto* flow = new FlowLayout(host, 10, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    // Makes a callback for one key. It keeps this and a copy of the key, so it stays valid after
    // form() has returned, unlike the helpers below, which capture by reference and are used only
    // inside form().
    const auto picked = [this](const QString& key) { return [this, key](const QString& text) { edit(key, text, true); }; };
    const auto code = [&](const QString& key, const QString& label, const QList<FplCode>& table, int width) {
        auto* w = new FplCodeDropdown(label, table, value(key), picked(key), width);
        w->setObjectName(QStringLiteral("fpl-") + key);
        w->setFixedWidth(width);
        flow->addWidget(w);
    };
    flow->addWidget(textField(QStringLiteral("id"), QStringLiteral("7 Aircraft id"), {}, 130));
    code(QStringLiteral("rules"), QStringLiteral("8 Flight rules"), FplCodes::flightRuleCodes(), 150);
    code(QStringLiteral("type"), QStringLiteral("8 Type of flight"), FplCodes::flightTypeCodes(), 150);
    flow->addWidget(textField(QStringLiteral("designator"), QStringLiteral("9 Type"), {}, 100));
    code(QStringLiteral("wake"), QStringLiteral("9 Wake"), FplCodes::wakeCodes(), 120);

    // Items 10a and 10b share the single value "equipment". It is split for the two pickers, and
    // each of them writes back only its own part.
    const auto [com, sur] = FplCodes::splitEquipment(value(QStringLiteral("equipment")));
    auto* comPicker = new FplMultiDropdown(
        QStringLiteral("10a Radio, navigation, approach aids"), FplCodes::equipmentCodes(), com,
        [this](const QString& text) {
            // The value is read again at the moment of the pick, not taken from com and sur above,
            // so codes changed meanwhile in the other part are kept.
            edit(QStringLiteral("equipment"),
                 FplFiling::withComCodes(value(QStringLiteral("equipment")), FplCodes::split(text, FplCodes::equipmentCodes())), true);
        },
        260, FplMultiDropdownOptions{.join = [](const QStringList& codes) {
            return FplCodes::join(codes, FplCodes::equipmentCodes(), QStringLiteral("S"));
        }});
    comPicker->setObjectName(QStringLiteral("fpl-equipment-com"));
    comPicker->setFixedWidth(260);
    flow->addWidget(comPicker);
    auto* surPicker = new FplMultiDropdown(
        QStringLiteral("10b Surveillance"), FplCodes::surveillanceCodes(), sur,
        [this](const QString& text) {
            edit(QStringLiteral("equipment"),
                 FplFiling::withSurveillanceCodes(value(QStringLiteral("equipment")),
                                                  FplCodes::split(text, FplCodes::surveillanceCodes())),
                 true);
        },
        200);
    surPicker->setObjectName(QStringLiteral("fpl-equipment-sur"));
    surPicker->setFixedWidth(200);
    flow->addWidget(surPicker);

    flow->addWidget(textField(QStringLiteral("dep"), QStringLiteral("13 Departure"), {}, 110));
    flow->addWidget(textField(QStringLiteral("time"), QStringLiteral("Time UTC"), {}, 90));
    const auto prefixed = [&](const QString& key, const QString& label, const QList<FplCode>& table) {
        auto* w = new FplPrefixedField(label, table, value(key), picked(key), 200);
        w->setObjectName(QStringLiteral("fpl-") + key);
        w->setFixedWidth(200);
        flow->addWidget(w);
    };
    prefixed(QStringLiteral("speed"), QStringLiteral("15 Speed"), FplCodes::speedUnitCodes());
    prefixed(QStringLiteral("level"), QStringLiteral("15 Level"), FplCodes::levelUnitCodes());
    flow->addWidget(textField(QStringLiteral("route"), QStringLiteral("Route"), {}, 420));
    flow->addWidget(textField(QStringLiteral("dest"), QStringLiteral("16 Destination"), {}, 110));
    flow->addWidget(textField(QStringLiteral("eet"), QStringLiteral("Total EET"), {}, 90));
    flow->addWidget(textField(QStringLiteral("altn"), QStringLiteral("Alternate"), {}, 140));
    auto* tools = new FplItem18Tools(value(QStringLiteral("item18")), picked(QStringLiteral("item18")));
    tools->setObjectName(QStringLiteral("fpl-item18-tools"));
    // Kept so that edit() can pass typed item 18 text on to the tools.
    item18Tools_ = tools;
    flow->addWidget(tools);
    flow->addWidget(textField(QStringLiteral("item18"), QStringLiteral("18 Other information"), {}, 560));
    flow->addWidget(textField(QStringLiteral("endurance"), QStringLiteral("19 Endurance"), QStringLiteral("HHMM"), 110));
    flow->addWidget(textField(QStringLiteral("persons"), QStringLiteral("Persons on board"), {}, 120));
    flow->addWidget(textField(QStringLiteral("item19"), QStringLiteral("19 Emergency and survival (R/ S/ J/ D/ A/ N/)"), {}, 420));
    return host;
}

// Asks for confirmation, asks for a time if the flight has none, opens the mail and then marks the
// flight as sent. Leaving at any question opens no mail and sets no sent mark.
QCoro::Task<> AroFlightPlanPage::send()
{
    QPointer<AroFlightPlanPage> self(this);
    if (!inUse_) co_return;
    // Office and draft are copied before the first wait, because a rebuild during the dialog may
    // change inUse_. What was confirmed is what goes into the mail.
    const AroOffice office = *inUse_;
    FlightPlanDraft draft = editedDraft();
    const bool ok = co_await confirm(this, QStringLiteral("Send the flight plan to ") + FplFiling::officeName(office) + u'?',
                                     QStringLiteral("Your e-mail app opens with the flight plan to ") + office.email() +
                                         QStringLiteral(". Check it and send it from there."),
                                     QStringLiteral("Open e-mail"));
    if (!ok || !self) co_return;
    // Fetched after the dialog, since the flight may have changed or gone while it was open.
    const SyncRecord* record = repo_.get(taskingId_);
    if (!record) co_return;
    const Tasking tasking(*record);
    // A flight without a planned time takes the current moment, so the subject has a date in
    // either case.
    QDateTime departure = tasking.plannedAt() ? tasking.plannedAt()->toUTC() : now().toUTC();
    if (tasking.anyTime()) {
        const auto picked = co_await askTimeOfDay(this, QStringLiteral("Departure time for the flight plan"), QTime(9, 0));
        if (!picked || !self) co_return;
        departure = FplFiling::pickedDeparture(departure, *picked);
        // The picked time replaces the one in the copied draft, so message, subject and flight
        // agree. The flight is patched before the mail is opened and keeps this time even if no
        // mail program is found.
        draft.offBlockTime = FplFiling::utcHhmm(departure);
        repo_.patch(Tasking::recordType, taskingId_, FplFiling::pickedTimeFields(departure));
    }
    const QString link = FplFiling::mailto(office.email(), draft.subject(departure.toUTC()), draft.message());
    // StrictMode keeps QUrl from repairing the link: it is used as built or counts as invalid.
    const bool opened = fplPageOpen(repo_, QUrl(link, QUrl::StrictMode));
    if (!self) co_return;
    if (opened) {
        // The mark means that the mail program was opened with the plan; whether the user then
        // sent the mail is not known here.
        repo_.patch(Tasking::recordType, taskingId_, FplFiling::sentFields(office, now()));
        showMessage(this, QStringLiteral("Marked as sent to ") + FplFiling::officeName(office));
    } else {
        showMessage(this, QStringLiteral("No e-mail app found on this device. Copy the flight plan instead."), MessageOptions{.error = true});
    }
}

QCoro::Task<> openAroFlightPlan(QWidget* context, Repo& repo, QString taskingId)
{
    auto* page = new AroFlightPlanPage(repo, std::move(taskingId));
    ModalResult<bool> closed;
    // Connected before the page is pushed, so even an immediate close completes the result. The
    // callback touches only the result, because the page's own members are already gone when
    // destroyed is emitted.
    QObject::connect(page, &QObject::destroyed, [closed] { closed.complete(true); });
    if (!pushPage(context, page)) co_return;
    co_await closed;
}
