/*
 * Shows one request as a page and carries out the steps of its life: filling fields, adding files,
 * confirming, marking ready, sending and recording the reply. The page keeps the request's id and
 * not its data: every build evaluates the store again, and the actions patch the record. Rights
 * worked out at the start of a build decide which cards and buttons appear. Steps that wait for a
 * dialog or the server are coroutines, which check a guarded pointer before they touch the page
 * again. Whether the server can send certified mail is not in the store, so the page asks for it
 * and remembers the answer.
 */
#include "ui/authority/request_screen.h"

#include "duty/generic_mission.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/person.h"
#include "personnel/authority.h"
#include "personnel/authority_fill.h"
#include "services/repo.h"
#include "skills/skills.h"
#include "skills/training.h"
#include "ui/authority/authority_package.h"
#include "ui/authority/authority_loop.h"
#include "ui/authority/authority_screen.h"
#include "ui/widgets/built_page.h"
#include "ui/theme/hud.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Opens the dialog without blocking and returns a result to await, true only when it was accepted.
// The second connection covers a dialog destroyed before it finished, for example along with its
// parent; without it the waiting coroutine would never go on. Both are connected before opening,
// so no ending is missed.
ModalResult<bool> requestScreenOpen(AskDialog* dialog)
{
    ModalResult<bool> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int code) { result.complete(code == QDialog::Accepted); });
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(false); });
    dialog->open();
    return result;
}

// An invalid colour, which is the default, leaves the label in the theme's own.
QLabel* requestScreenLabel(const QString& text, const QString& name = {}, const QColor& colour = {})
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    if (!name.isEmpty()) l->setObjectName(name);
    if (colour.isValid()) l->setStyleSheet(QStringLiteral("color:%1;").arg(colour.name()));
    return l;
}

// The id stands in for a node the tree does not have, so the text is never left without a subject.
QString requestScreenNode(const SkillTree& tree, const QString& id)
{
    const auto node = tree.node(id);
    return node ? node->name : id;
}

// Says where an attachment comes from, so the reader knows where to correct it. For a Skills
// attachment, a template with no item and an item no longer in the tree read the same.
QString requestScreenProvenance(const AuthorityTemplate& tpl, const AuthorityAttachmentDef& a, const SkillTree& tree)
{
    switch (a.kind) {
    case AttachmentKind::skill: {
        const auto node = a.node.isEmpty() ? std::nullopt : tree.node(a.node);
        return node ? QStringLiteral("From Skills: ") + node->name : QStringLiteral("From Skills: item not picked");
    }
    case AttachmentKind::licence: return QStringLiteral("From Skills: the licence held");
    case AttachmentKind::trainingReport: return QStringLiteral("Made from the Training mission checklists");
    case AttachmentKind::logbook: return QStringLiteral("Made from the logbook (FCL.050)");
    case AttachmentKind::upload: return QStringLiteral("Added to this request");
    }
    Q_UNUSED(tpl);
    return {};
}

// The card's title and the menu both use this text, so a linked flight reads the same in both.
// Kind and registration are left out when there are none, without a stray separator.
QString requestScreenDutyLabel(const Repo& repo, const Duty& duty)
{
    QStringList parts{formDate(duty.date())};
    const QString kind = TrainingFlight(duty).kind();
    if (!kind.isEmpty()) parts.append(kind);
    if (const auto h = Lookups::helicopter(repo, duty.helicopterId())) parts.append(h->registration());
    return parts.join(QStringLiteral(" · "));
}

// Taken from the store's clock in UTC with milliseconds, the same form in which a new request gets
// its "createdAt".
QString requestScreenUtcNow(const Repo& repo)
{
    return QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), QTimeZone::utc()).toString(Qt::ISODateWithMs);
}

// The stored time is UTC, but the day shown is the local one: two hours ahead of UTC, 23:30
// becomes 01:30 of the next day. Text that cannot be read as a time gives an empty string.
QString requestScreenLocalDay(const QString& isoTime)
{
    const auto t = tryParseIsoDate(isoTime);
    return t ? formDate(isoDate(toLocal(*t))) : QString();
}

} // namespace

// The page is kept in a member because the coroutines ask it for a rebuild later on.
RequestScreen::RequestScreen(Repo& repo, QString requestId, QWidget* parent)
    : QWidget(parent), repo_(repo), id_(std::move(requestId))
{
    setObjectName(QStringLiteral("request-screen"));
    page_ = new BuiltPage(repo, QStringLiteral("Request"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
}

// Patches a single key of this request and names no other. The handlers of this page pass null to
// take an entry away, such as a typed value, a file list or the confirmation.
void RequestScreen::write(const QString& key, const Json& value)
{
    repo_.patch(AuthorityDoc::recordType, id_, {{key, value}});
}

// What the signed-in person may do with the request, decided once before the page is built.
struct RequestScreen::Rights {
    // Opens the office card, and on an open request also the check flight and deletion.
    bool manage = false;
    // Draft or ready. Once the request is sent, the page no longer offers changes to its fields,
    // files or confirmation.
    bool open = false;
    // The request is open and canFill accepts the signed-in person; fields and attachments go by
    // this and not by manage.
    bool editable = false;
    // Confirming and withdrawing hang on this alone, so a manager cannot do it in the person's
    // place. It is false when the evaluation has no person.
    bool isSubject = false;
};

// Reads everything anew and returns a new body, with the cards in the order in which a request is
// worked through: what is missing, the data, the confirmation, then the office.
QWidget* RequestScreen::build(BuiltPage* page)
{
    const auto fill = AuthorityPackage::evaluate(repo_, id_);
    const std::optional<Person> me = repo_.signedInPerson();
    // Must come before anything below uses the two values. The page outlives its builds, so the
    // title and actions of an earlier one are reset here.
    if (!fill || !me) {
        page->scaffold()->setTitle(QStringLiteral("Request"));
        page->setActions({});
        auto* hint = new EmptyHint(QStringLiteral("gavel"), QStringLiteral("This request was deleted."));
        hint->setObjectName(QStringLiteral("request-deleted"));
        return hint;
    }
    // A reference into the evaluation, which ends with this method. Handlers connected further
    // down must therefore capture ids and not this.
    const AuthorityDoc& doc = fill->request();
    const AuthorityStatus status = doc.status();
    // This is where the page notices that the server's stamp has arrived, and it ends the sending
    // state that kept the send button off. Received is included because a page may be built next
    // only when the reply is already recorded.
    if (status == AuthorityStatus::sent || status == AuthorityStatus::received) AuthorityPackage::sendSettled(repo_, id_);
    Rights rights;
    rights.manage = AuthorityRules::canManage(me);
    rights.open = status == AuthorityStatus::draft || status == AuthorityStatus::ready;
    rights.editable = AuthorityRules::canFill(*me, doc, repo_) && rights.open;
    rights.isSubject = fill->person() && fill->person()->id() == me->id();

    page->scaffold()->setTitle(fill->requestTemplate().name());
    setActions(page, rights);
    auto* body = new PageBody(900);
    auto* subject = requestScreenLabel(fill->subjectLabel(), QStringLiteral("request-subject"));
    subject->setProperty("textStyle", QStringLiteral("titleLarge"));
    body->addWidget(subject);
    body->addWidget(new AuthorityLoop(status, std::nullopt, false));
    if (rights.open) addBlockers(body, *fill);
    // The flight is linked only for a request about a person; one about a training mission has its
    // mission as the subject already.
    if (rights.manage && rights.open && fill->requestTemplate().subject() == AuthoritySubject::person) addCheckFlight(body, doc);
    addRequirements(body, *fill);
    addFieldCards(body, *fill, rights);
    addAttachments(body, *fill, rights);
    addConfirmation(body, *fill, rights);
    if (rights.manage) addOffice(body, *fill);
    body->columnLayout()->addStretch();
    return body;
}

// Everyone who can open the page may preview the PDF, at any status. Deleting is for managers and
// ends with sending, so a request that went out stays on record.
void RequestScreen::setActions(BuiltPage* page, const Rights& rights)
{
    QList<QWidget*> actions;
    auto* preview = new QToolButton;
    preview->setObjectName(QStringLiteral("request-preview"));
    preview->setToolTip(QStringLiteral("Preview the PDF"));
    preview->setText(QStringLiteral("PDF"));
    connect(preview, &QToolButton::clicked, this, [this] { AuthorityPackage::previewRequest(this, repo_, id_); });
    actions.append(preview);
    if (rights.manage && rights.open) {
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("request-delete"));
        remove->setToolTip(QStringLiteral("Delete the request"));
        remove->setText(QStringLiteral("Delete"));
        connect(remove, &QToolButton::clicked, this, [this] { deleteRequest(); });
        actions.append(remove);
    }
    page->setActions(actions);
}

// Explains in plain lines why the request cannot be sent yet. With nothing in the way there is no
// card.
void RequestScreen::addBlockers(PageBody* body, const AuthorityEvaluation& fill)
{
    const QStringList blockers = fill.blockers();
    if (blockers.isEmpty()) return;
    const ColorScheme& s = Hud::s();
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("request-blockers"));
    QColor tint = s.errorContainer;
    tint.setAlphaF(0.35);
    // The selector names this one frame. A label is a QFrame too, so a rule for the bare type
    // would tint the texts inside as well.
    card->setStyleSheet(QStringLiteral("QFrame#request-blockers{background:%1; border-radius:12px;}").arg(tint.name(QColor::HexArgb)));
    auto* cl = new QHBoxLayout(card);
    cl->addWidget(new IconLabel(QStringLiteral("pending_actions"), 24, s.error), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    const int n = int(blockers.size());
    auto* title = requestScreenLabel(counted(n, QStringLiteral("thing")) + QStringLiteral(" before it can be sent"),
                                     QStringLiteral("request-blockers-title"));
    title->setStyleSheet(QStringLiteral("font-weight:600;"));
    texts->addWidget(title);
    // The title counts all blockers but at most four are listed: with six, it says six and shows
    // the first four.
    for (int i = 0; i < std::min(n, 4); ++i) texts->addWidget(requestScreenLabel(blockers[i], QStringLiteral("request-blocker")));
    cl->addLayout(texts, 1);
    body->addWidget(card);
}

// The check flight the rating, date and checklists come from.
void RequestScreen::addCheckFlight(PageBody* body, const AuthorityDoc& doc)
{
    auto* card = new SectionCard(QStringLiteral("Check flight"),
                                 {.subtitle = QStringLiteral("The Training mission of the check: rating, date and the examiner checklists come from it"),
                                  .icon = QStringLiteral("school")});
    card->setObjectName(QStringLiteral("request-training"));
    // A linked mission that is no longer in the store is treated like no link, and the title asks
    // for one again.
    const std::optional<Duty> linked = doc.trainingId() ? Lookups::duty(repo_, *doc.trainingId()) : std::nullopt;
    auto* title = requestScreenLabel(linked ? requestScreenDutyLabel(repo_, *linked) : QStringLiteral("Link the check flight"),
                                     QStringLiteral("request-training-title"));
    card->addWidget(title);
    card->addWidget(trainingMenu(doc, linked));
    body->addWidget(card);
}

// Each entry's data says what choosing it does: empty for the line that shows the present state,
// "-" for the placeholder, "none" to unlink, otherwise the id of a mission.
QWidget* RequestScreen::trainingMenu(const AuthorityDoc& doc, const std::optional<Duty>& linked)
{
    auto* menu = new QComboBox;
    menu->setObjectName(QStringLiteral("request-training-menu"));
    const QString subjectId = doc.subjectId();
    QList<Duty> candidates;
    for (const Duty& duty : GenericMissionLookups::genericMissions(repo_, {.type = GenericMission::training})) {
        // Missions count if the person has a role in the training or in the duty itself, since
        // either can be the one that is filled.
        const bool trainingRole = TrainingFlight(duty).roleOf(subjectId).has_value();
        if (trainingRole || duty.roleOf(subjectId)) candidates.append(duty);
    }
    // A combo box shows its first entry after filling, so this line serves as the current value.
    // Its data is empty, and choosing it changes nothing.
    menu->addItem(linked ? requestScreenDutyLabel(repo_, *linked) : QStringLiteral("Pick…"), QString());
    if (candidates.isEmpty()) {
        menu->addItem(QStringLiteral("No Training mission with this person"), QStringLiteral("-"));
        // Entries are disabled through the item model, which for a plain combo box is a
        // QStandardItemModel. The line then explains the empty menu but cannot be chosen.
        if (auto* model = qobject_cast<QStandardItemModel*>(menu->model()))
            if (QStandardItem* item = model->item(menu->count() - 1)) item->setEnabled(false);
    }
    for (const Duty& d : candidates) menu->addItem(requestScreenDutyLabel(repo_, d), d.id());
    if (linked) menu->addItem(QStringLiteral("None"), QStringLiteral("none"));
    // The activated signal comes only from the user's choice, so filling the menu above writes
    // nothing.
    connect(menu, &QComboBox::activated, this, [this, menu](int index) {
        const QString value = menu->itemData(index).toString();
        if (value.isEmpty() || value == u"-") return;
        // Null removes the link; otherwise the mission's id replaces the former one.
        write(QStringLiteral("trainingId"), value == u"none" ? Json(nullptr) : toJson(value));
    });
    return menu;
}

// Prerequisites are shown with the detail the evaluation gives for each. They cannot be tapped,
// because they are met elsewhere and not in this request.
void RequestScreen::addRequirements(PageBody* body, const AuthorityEvaluation& fill)
{
    const QList<MetRequirement> requirements = fill.requirements();
    // An empty card would suggest something still to do, so there is none.
    if (requirements.isEmpty()) return;
    auto* card = new SectionCard(QStringLiteral("Required first"),
                                 {.subtitle = QStringLiteral("From Skills and the logbook, on today"), .icon = QStringLiteral("rule")});
    for (const MetRequirement& r : requirements) {
        auto* e = new ListEntry(r.requirement.label,
                                {.icon = r.met ? QStringLiteral("check_circle") : QStringLiteral("cancel"),
                                 .subtitle = r.detail, .dense = true, .tappable = false});
        e->setObjectName(QStringLiteral("request-requirement-") + r.requirement.id);
        if (e->leading()) e->leading()->setColour(r.met ? Hud::green() : Hud::s().error);
        card->addWidget(e);
    }
    body->addWidget(card);
}

// Fields, one card per section where the section first occurs.
void RequestScreen::addFieldCards(PageBody* body, const AuthorityEvaluation& fill, const Rights& rights)
{
    // Collects the section names in order of first use, then goes over the fields once per name.
    // Fields with sections A, B, A give two cards: A with the first and third field, then B with
    // the second.
    const QList<FilledField> fields = fill.fields();
    QStringList sections;
    for (const FilledField& f : fields)
        if (!sections.contains(f.field.section)) sections.append(f.field.section);
    for (const QString& section : sections) {
        // Fields without a section share one card under a general title.
        auto* card = new SectionCard(section.isEmpty() ? QStringLiteral("Data") : section, {.icon = QStringLiteral("edit_note")});
        for (const FilledField& f : fields)
            if (f.field.section == section) card->addWidget(fieldEntry(f, fill.request(), rights));
        body->addWidget(card);
    }
}

// One field with its value and where that comes from. The order of the tests matters: text typed
// here comes before a source, a source before the template's default, and what remains has to be
// typed.
QWidget* RequestScreen::fieldEntry(const FilledField& f, const AuthorityDoc& doc, const Rights& rights)
{
    const auto typed = doc.value(f.field.id);
    QString provenance;
    // Text made only of spaces counts as not typed.
    if (typed && !typed->trimmed().isEmpty())
        provenance = QStringLiteral("Typed in this request");
    else if (f.source)
        provenance = QStringLiteral("From ") + f.source->group + QStringLiteral(": ") + f.source->label;
    else if (!f.value.isEmpty())
        provenance = QStringLiteral("Default of the template");
    else
        provenance = QStringLiteral("To type");
    // With a value, the value comes first and its origin on a second line. Without one, a required
    // field that has no source reads "Missing · To type" and an optional one "Optional · To type".
    const QString line = !f.value.isEmpty() ? f.value + u'\n' + provenance
                         : (f.field.required ? QStringLiteral("Missing · ") : QStringLiteral("Optional · ")) + provenance;
    const QString fid = f.field.id;
    // Stays null for somebody who may not edit, and the entry then has no button and does not
    // react to taps either.
    QToolButton* edit = nullptr;
    if (rights.editable) {
        edit = new QToolButton;
        edit->setObjectName(QStringLiteral("request-field-edit-") + fid);
        edit->setText(QStringLiteral("Edit"));
        connect(edit, &QToolButton::clicked, this, [this, fid] { editField(fid); });
    }
    auto* e = new ListEntry(f.field.label, {.subtitle = line, .trailing = edit, .dense = true, .tappable = rights.editable});
    e->setObjectName(QStringLiteral("request-field-") + fid);
    if (f.missing() && e->subtitleLabel()) e->subtitleLabel()->setStyleSheet(QStringLiteral("color:%1;").arg(Hud::s().error.name()));
    if (rights.editable) connect(e, &TapArea::tapped, this, [this, fid] { editField(fid); });
    return e;
}

// The card is always there, and its order is the order of the pages in the PDF.
void RequestScreen::addAttachments(PageBody* body, const AuthorityEvaluation& fill, const Rights& rights)
{
    auto* attachments = new SectionCard(QStringLiteral("Attachments"),
                                        {.subtitle = QStringLiteral("All go into the one PDF, in this order"), .icon = QStringLiteral("attach_file")});
    for (const FilledAttachment& a : fill.attachments()) attachments->addWidget(attachmentEntry(a, fill, rights));
    body->addWidget(attachments);
}

QWidget* RequestScreen::attachmentEntry(const FilledAttachment& a, const AuthorityEvaluation& fill, const Rights& rights)
{
    QStringList parts;
    if (!a.attachment.note.isEmpty()) parts.append(a.attachment.note);
    parts.append(requestScreenProvenance(fill.requestTemplate(), a.attachment, fill.context().tree()));
    if (!a.files.isEmpty()) parts.append(counted(a.files.size(), QStringLiteral("file")));
    // The evaluation's own note is added only while the attachment is lacking, next to the
    // template's note, which is shown at all times.
    if (!a.present() && a.note) parts.append(*a.note);
    QWidget* trailing = nullptr;
    // Only these two kinds take files on this page; licence, skill and logbook attachments are
    // drawn from data kept elsewhere.
    const bool addable = a.attachment.kind == AttachmentKind::upload || a.attachment.kind == AttachmentKind::trainingReport;
    // Whether there is something to clear depends on the files stored in the request itself, not
    // on the files the evaluation found for the attachment.
    if (rights.editable && addable) trailing = attachmentButtons(a.attachment.id, !fill.request().files(a.attachment.id).isEmpty());
    // Three cases: there, lacking though required, and lacking but optional. The colour of the
    // icon below follows the same three.
    const QString icon = a.present() ? QStringLiteral("check_circle")
                         : a.attachment.required ? QStringLiteral("error_outline")
                                                 : QStringLiteral("radio_button_unchecked");
    auto* e = new ListEntry(a.attachment.label, {.icon = icon, .subtitle = parts.join(QStringLiteral(" · ")), .trailing = trailing,
                                                 .dense = true, .tappable = false});
    e->setObjectName(QStringLiteral("request-attachment-") + a.attachment.id);
    const ColorScheme& s = Hud::s();
    if (e->leading()) e->leading()->setColour(a.present() ? Hud::green() : a.attachment.required ? s.error : s.outline);
    return e;
}

// Add a file, and clear the files added where there are some.
QWidget* RequestScreen::attachmentButtons(const QString& attachmentId, bool hasOwn)
{
    // Builds the buttons for one attachment. The handlers carry its id by value, because they run
    // long after this call.
    auto* trailing = new QWidget;
    auto* tl = new QHBoxLayout(trailing);
    tl->setContentsMargins(0, 0, 0, 0);
    const QString aid = attachmentId;
    if (hasOwn) {
        auto* clear = new QToolButton;
        clear->setObjectName(QStringLiteral("request-clear-") + aid);
        clear->setToolTip(QStringLiteral("Remove the files added"));
        clear->setText(QStringLiteral("✕"));
        // Clears the whole list of this attachment at once; there is no button for a single file.
        connect(clear, &QToolButton::clicked, this, [this, aid] { write(AuthorityDoc::filesKey(aid), Json(nullptr)); });
        tl->addWidget(clear);
    }
    auto* add = new QToolButton;
    add->setObjectName(QStringLiteral("request-add-") + aid);
    add->setToolTip(QStringLiteral("Add a file"));
    add->setText(QStringLiteral("Add"));
    connect(add, &QToolButton::clicked, this, [this, aid] { addFiles(aid); });
    tl->addWidget(add);
    return trailing;
}

// Confirmation by the person the request is about.
void RequestScreen::addConfirmation(PageBody* body, const AuthorityEvaluation& fill, const Rights& rights)
{
    // Four outcomes: confirmed, confirmed with a button to withdraw, a button to confirm, or a
    // note naming who has to do it. The buttons need both the right person and an open request.
    auto* confirmation = new SectionCard(QStringLiteral("Confirmation"), {.icon = QStringLiteral("draw")});
    confirmation->setObjectName(QStringLiteral("request-confirmation"));
    const std::optional<Person>& subjectPerson = fill.person();
    if (const auto confirmed = fill.request().confirmed()) {
        // The signer is looked up by the id stored with the confirmation, not taken from the
        // request's subject.
        const auto who = Lookups::person(repo_, confirmed->userId);
        auto* e = new ListEntry(QStringLiteral("Confirmed and signed by ") + (who ? who->fullName() : QString()),
                                {.icon = QStringLiteral("verified"), .subtitle = requestScreenLocalDay(confirmed->at), .tappable = false});
        e->setObjectName(QStringLiteral("request-confirmed"));
        if (e->leading()) e->leading()->setColour(Hud::green());
        confirmation->addWidget(e);
        if (rights.isSubject && rights.open) {
            auto* withdraw = new QPushButton(QStringLiteral("Withdraw"));
            withdraw->setObjectName(QStringLiteral("request-withdraw"));
            withdraw->setFlat(true);
            // Removing the confirmation leaves everything else in the request as it was, so it can
            // be confirmed again.
            connect(withdraw, &QPushButton::clicked, this, [this] { write(QStringLiteral("confirmed"), Json(nullptr)); });
            confirmation->addWidget(withdraw);
        }
    } else if (rights.isSubject && rights.open) {
        confirmation->addWidget(confirmButton());
    } else {
        confirmation->addWidget(requestScreenLabel(
            subjectPerson ? subjectPerson->fullName() + QStringLiteral(" confirms and signs it in the app (Authority tab).")
                          : QStringLiteral("No person."),
            QStringLiteral("request-confirm-note")));
    }
    body->addWidget(confirmation);
}

// The confirmation records who and when; the signature itself is not copied into it here.
QWidget* RequestScreen::confirmButton()
{
    auto* sign = new QPushButton(QStringLiteral("I confirm the data and sign"));
    sign->setObjectName(QStringLiteral("request-confirm"));
    sign->setProperty("filled", true);
    connect(sign, &QPushButton::clicked, this, [this] {
        // Read again at the click, because the person signed in may have changed since the button
        // was built.
        const std::optional<Person> self = repo_.signedInPerson();
        if (!self) return;
        // Stops before anything is written, so no confirmation made by this button belongs to a
        // person without a signature.
        if (!self->signatureId()) {
            showMessage(this, QStringLiteral("Add your signature in your profile first."), {.error = true});
            return;
        }
        // Both parts go under one key in one patch, so there is no confirmation with a person but
        // no time.
        write(QStringLiteral("confirmed"), JsonObject{{"userId", toJson(self->id())}, {"at", toJson(requestScreenUtcNow(repo_))}});
    });
    return sign;
}

// The office: ready, back to draft, sending, the send and the reply.
void RequestScreen::addOffice(PageBody* body, const AuthorityEvaluation& fill)
{
    // What the card offers follows the status: buttons while open, then the record of the sending,
    // then either the button for the reply or the reply itself.
    const AuthorityDoc& doc = fill.request();
    const AuthorityStatus status = doc.status();
    auto* office = new SectionCard(QStringLiteral("Office"), {.icon = QStringLiteral("business_center")});
    office->setObjectName(QStringLiteral("request-office"));
    if (status == AuthorityStatus::draft || status == AuthorityStatus::ready) addOfficeButtons(office, fill);
    if (status == AuthorityStatus::sent || status == AuthorityStatus::received) {
        // The sender is stored as an id and may be absent, in which case no lookup is made.
        const auto sender = doc.sentBy() ? Lookups::person(repo_, *doc.sentBy()) : std::nullopt;
        auto* e = new ListEntry(QStringLiteral("Sent ") + requestScreenLocalDay(doc.sentAt().value_or(QString())) +
                                    QStringLiteral(" to ") + doc.sentTo().value_or(QString()),
                                {.icon = QStringLiteral("mark_email_read"),
                                 .subtitle = QStringLiteral("By ") + (sender ? sender->fullName() : QString()), .tappable = false});
        e->setObjectName(QStringLiteral("request-sent"));
        office->addWidget(e);
    }
    if (status == AuthorityStatus::sent) {
        auto* received = new QPushButton(QStringLiteral("Record what the authority sent back"));
        received->setObjectName(QStringLiteral("request-received"));
        // The dialog runs as a coroutine of its own; the new reply appears with the next build.
        connect(received, &QPushButton::clicked, this, [this] { recordReceived(this, repo_, id_); });
        office->addWidget(received);
    } else if (status == AuthorityStatus::received) {
        office->addWidget(replyEntry(fill));
    }
    body->addWidget(office);
}

// Marking a draft ready; a ready request goes back to draft or out by certified mail.
void RequestScreen::addOfficeButtons(SectionCard* office, const AuthorityEvaluation& fill)
{
    if (fill.request().status() == AuthorityStatus::draft) {
        auto* ready = new QPushButton(QStringLiteral("Checked: mark ready to send"));
        ready->setObjectName(QStringLiteral("request-ready"));
        // A draft can be marked ready only when the evaluation calls it complete. The button is
        // worked out again with each build, so it comes on once the last gap is filled.
        ready->setEnabled(fill.complete());
        connect(ready, &QPushButton::clicked, this, [this] { write(QStringLiteral("status"), "ready"); });
        office->addWidget(ready);
        // A draft goes no further: sending is offered only for a ready request, and the server is
        // not asked about certified mail before that.
        return;
    }
    auto* back = new QPushButton(QStringLiteral("Back to draft"));
    back->setObjectName(QStringLiteral("request-draft"));
    connect(back, &QPushButton::clicked, this, [this] { write(QStringLiteral("status"), "draft"); });
    office->addWidget(back);
    const QString pecTo = fill.requestTemplate().pecTo();
    // A template without an address shows dots in its place, so the button's text does not end in
    // the air.
    auto* send = new QPushButton(QStringLiteral("Send by PEC to ") + (pecTo.isEmpty() ? QStringLiteral("...") : pecTo));
    send->setObjectName(QStringLiteral("request-send"));
    send->setProperty("filled", true);
    // Three conditions together: the server's last answer was yes, the evaluation allows sending,
    // and no post of this request is under way or waiting for its stamp. The last one keeps a
    // second click from sending it twice.
    send->setEnabled(pecReady_ && fill.canSend() && !AuthorityPackage::sendInProgress(repo_, id_));
    connect(send, &QPushButton::clicked, this, [this] { this->send(); });
    office->addWidget(send);
    if (!pecReady_)
        office->addWidget(requestScreenLabel(QStringLiteral("Sending is off until a creator sets up the PEC account in Admin > Server."),
                                             QStringLiteral("request-pec-note")));
    // The buttons above use the last known answer, so the page need not wait for the server. If
    // the new answer differs, the page is built again.
    refreshPec();
}

// The card of a recorded reply: the day of issue, the expiry where there is one, and the Skills
// item the template renews.
QWidget* RequestScreen::replyEntry(const AuthorityEvaluation& fill)
{
    const JsonObject& reply = fill.request().received();
    QStringList under;
    const QString expires = JsonMembers::stringOr(reply, "expires");
    // A document that does not expire has no "expires" in the reply, and the line simply leaves
    // that part out.
    if (!expires.isEmpty()) under.append(QStringLiteral("valid until ") + formDate(expires));
    const QString returns = fill.requestTemplate().record().str("returns").value_or(QString());
    if (!returns.isEmpty()) under.append(QStringLiteral("in Skills: ") + requestScreenNode(fill.context().tree(), returns));
    auto* e = new ListEntry(QStringLiteral("Received ") + formDate(JsonMembers::stringOr(reply, "taken")),
                            {.icon = QStringLiteral("card_membership"), .subtitle = under.join(QStringLiteral(" · ")),
                             .tappable = false});
    e->setObjectName(QStringLiteral("request-reply"));
    if (e->leading()) e->leading()->setColour(Hud::green());
    return e;
}

// Rebuilds only when the answer changes. Each build of a ready request asks again, so rebuilding
// on every answer would go round without end.
QCoro::Task<> RequestScreen::refreshPec()
{
    // Every build asks; answers count in the order they were asked, so a question asked while
    // another was out is never lost and a late older answer never undoes a newer one.
    const std::uint64_t asked = ++pecAsked_;
    QPointer<RequestScreen> self(this);
    std::shared_ptr<ApiClient> client = AuthorityPlatform::clientOf(repo_)(this);
    QCoro::Task<bool> asking = AuthorityPackage::pecReady(std::move(client));
    const bool ready = co_await std::move(asking);
    // The pointer is tested first, as the counters are gone with the page. Suppose questions 4 and
    // 5 are out: if 5 is answered first, the mark becomes 5 and the late 4 is dropped; if 4 comes
    // first, both count in turn.
    if (!self || asked < pecAnswered_) co_return;
    pecAnswered_ = asked;
    if (ready != pecReady_) {
        pecReady_ = ready;
        page_->builder()->scheduleRebuild();
    }
}

// The send button's state is worked out only during a build, so the rebuild is needed after a
// failed or cancelled send as well, to offer the button again.
QCoro::Task<> RequestScreen::send()
{
    QPointer<RequestScreen> self(this);
    co_await AuthorityPackage::sendRequest(this, repo_, id_);
    // The button stays off while the server's stamp is on its way.
    if (self) page_->builder()->scheduleRebuild();
}

// The id is taken by value because the coroutine goes on after the click handler has returned, and
// the entry that held it may be rebuilt meanwhile.
QCoro::Task<> RequestScreen::editField(QString fieldId)
{
    QPointer<RequestScreen> self(this);
    const auto fill = AuthorityPackage::evaluate(repo_, id_);
    if (!fill) co_return;
    std::optional<FilledField> field;
    for (const FilledField& f : fill->fields())
        if (f.field.id == fieldId) field = f;
    // The template may have changed since the page was built, and then there is no such field to
    // edit.
    if (!field) co_return;
    const auto typed = fill->request().value(fieldId);
    // Text typed before is offered for editing, and so is a value with no source behind it. A
    // field with a source starts empty instead: filled in, a plain Save would store the sourced
    // value as typed text, and it would stop following its source.
    QString initial;
    if (typed && !typed->trimmed().isEmpty())
        initial = *typed;
    else if (field->field.source.isEmpty())
        initial = field->value;
    auto* dialog = new AskDialog(this, field->field.label, QStringLiteral("Save"));
    dialog->setObjectName(QStringLiteral("request-field-dialog"));
    auto* content = new QWidget;
    auto* cl = new QVBoxLayout(content);
    cl->setContentsMargins(0, 0, 0, 0);
    auto* input = new QLineEdit(initial);
    input->setObjectName(QStringLiteral("request-field-input"));
    cl->addWidget(input);
    if (field->source) cl->addWidget(requestScreenLabel(QStringLiteral("Empty: take it from ") + field->source->label));
    dialog->setBody(content);
    input->setFocus();
    // The dialog deletes itself on closing: the text is taken when it is accepted.
    auto typedText = std::make_shared<QString>();
    connect(dialog, &QDialog::accepted, dialog, [typedText, input] { *typedText = input->text().trimmed(); });
    const std::optional<bool> answered = co_await requestScreenOpen(dialog);
    const bool saved = answered.value_or(false);
    const QString text = *typedText;
    // Cancelling writes nothing. The page may also be gone by now, and writing uses its store and
    // id.
    if (!saved || !self) co_return;
    // Empty text is stored as null, not as an empty value, so the field falls back to its source
    // or default.
    write(AuthorityDoc::valueKey(fieldId), text.isEmpty() ? Json(nullptr) : toJson(text));
}

QCoro::Task<> RequestScreen::addFiles(QString attachmentId)
{
    QPointer<RequestScreen> self(this);
    // The picker may keep the user busy for a while, hence the test of the page right after it.
    // Cancelling gives an empty list and ends here.
    const QList<AuthorityPickedFile> picked = AuthorityPlatform::pickFiles(repo_)(
        this, {QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}, true);
    if (picked.isEmpty() || !self) co_return;
    // Read after the picking, so that files added to the request in the meantime are not lost when
    // the list is written.
    const auto doc = AuthorityLookups::authorityDoc(repo_, id_);
    if (!doc) co_return;
    // The key holds the complete list, so the existing files are copied in first. With two there
    // and three picked, five are written; writing just the new ones would drop the two.
    JsonArray list;
    for (const AuthorityFile& f : doc->files(attachmentId))
        list.push_back(JsonObject{{"blob", toJson(f.blob)}, {"name", toJson(f.name)}, {"pdf", f.pdf}});
    for (const AuthorityPickedFile& f : picked) {
        // The bytes go into the store first, and the request keeps the returned key, the name and
        // whether it is a PDF.
        const QString blob = repo_.addBlob(f.bytes, AuthorityPlatform::mediaTypeOf(f.name));
        // Judged by the name in lower case, so "Scan.PDF" counts as a PDF too.
        list.push_back(JsonObject{{"blob", toJson(blob)}, {"name", toJson(f.name)}, {"pdf", f.name.toLower().endsWith(u".pdf")}});
    }
    // A single patch after the loop, so several picked files arrive as one change.
    write(AuthorityDoc::filesKey(attachmentId), list);
}

// Asks first, then removes the record, and leaves the page last so that nothing here uses it
// afterwards.
QCoro::Task<> RequestScreen::deleteRequest()
{
    QPointer<RequestScreen> self(this);
    const bool yes = co_await confirm(this, QStringLiteral("Delete this request?"),
                                      QStringLiteral("Nothing was sent; the data stays in the app."), QStringLiteral("Delete"));
    if (!yes || !self) co_return;
    repo_.remove(AuthorityDoc::recordType, id_);
    popPage(this);
}

// Records the reply in two places: in the request, and, where the template renews an item, in the
// person's Skills. It works only with its parameters and not with the page's members.
QCoro::Task<> RequestScreen::recordReceived(QWidget* context, Repo& repo, QString requestId)
{
    QPointer<QWidget> self(context);
    const auto fill = AuthorityPackage::evaluate(repo, requestId);
    // The result belongs to a person, so without one the dialog is not opened.
    if (!fill || !fill->person()) co_return;
    const QString personId = fill->person()->id();
    const QString returns = fill->requestTemplate().record().str("returns").value_or(QString());
    const QString item = returns.isEmpty() ? QString() : requestScreenNode(fill->context().tree(), returns);

    // The dialog's handlers and the coroutine share these values. The dialog deletes itself on
    // closing, and the answers still have to be there afterwards.
    struct Values {
        QDate issued = localNow().date();
        // None stands for a document that does not expire.
        std::optional<QDate> expiry;
        std::optional<AuthorityFile> scan;
    };
    auto values = std::make_shared<Values>();
    auto* dialog = new AskDialog(context, QStringLiteral("What the authority sent back"), QStringLiteral("Save"));
    dialog->setObjectName(QStringLiteral("received-dialog"));
    dialog->actionButton()->setObjectName(QStringLiteral("received-save"));
    auto* content = new QWidget;
    auto* cl = new QVBoxLayout(content);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(requestScreenLabel(returns.isEmpty() ? QStringLiteral("The template renews no Skills item: only the request is updated.")
                                                       : QStringLiteral("Goes into Skills: ") + item));
    auto* issued = new QPushButton;
    issued->setObjectName(QStringLiteral("received-issued"));
    auto* expiry = new QPushButton;
    expiry->setObjectName(QStringLiteral("received-expiry"));
    auto* scan = new QPushButton(QStringLiteral("Scan of the licence (PDF or photo)"));
    scan->setObjectName(QStringLiteral("received-scan"));
    // The buttons show the chosen days as their text, so this runs once at the start and again
    // after each picker.
    auto refresh = [values, issued, expiry] {
        issued->setText(QStringLiteral("Issued ") + formDate(isoDate(values->issued)));
        expiry->setText(values->expiry ? QStringLiteral("Valid until ") + formDate(isoDate(*values->expiry))
                                       : QStringLiteral("Valid until (if it expires)"));
    };
    refresh();
    QObject::connect(issued, &QPushButton::clicked, dialog, [dialog, values, refresh, &repo] {
        // Cancelling here keeps the day already set, because the reply needs a day of issue; the
        // expiry below behaves differently.
        if (const auto d = AuthorityPlatform::pickDate(repo)(dialog, values->issued)) values->issued = *d;
        refresh();
    });
    QObject::connect(expiry, &QPushButton::clicked, dialog, [dialog, values, refresh, &repo] {
        // Cancelling this picker clears the expiry: a document that does not expire.
        values->expiry = AuthorityPlatform::pickDate(repo)(dialog, values->expiry.value_or(localNow().date()));
        refresh();
    });
    QObject::connect(scan, &QPushButton::clicked, dialog, [dialog, values, scan, &repo] {
        const QList<AuthorityPickedFile> picked = AuthorityPlatform::pickFiles(repo)(
            dialog, {QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}, false);
        if (picked.isEmpty()) return;
        // Picking again replaces the scan chosen before, since the reply has room for one. Its
        // bytes go into the store now, but request and person refer to it only after Save.
        const AuthorityPickedFile& f = picked.first();
        const QString blob = repo.addBlob(f.bytes, AuthorityPlatform::mediaTypeOf(f.name));
        values->scan = AuthorityFile{blob, f.name, f.name.toLower().endsWith(u".pdf")};
        scan->setText(f.name);
    });
    cl->addWidget(issued);
    cl->addWidget(expiry);
    cl->addWidget(scan);
    dialog->setBody(content);
    const std::optional<bool> answered = co_await requestScreenOpen(dialog);
    const bool saved = answered.value_or(false);
    // Both the request and the person stay unchanged when the dialog is cancelled.
    if (!saved || !self) co_return;

    // The day of issue is always part of the reply; expiry and scan get a key only when they were
    // given.
    JsonObject reply{{"taken", toJson(isoDate(values->issued))}};
    if (values->expiry) reply["expires"] = toJson(isoDate(*values->expiry));
    if (values->scan) {
        reply["blob"] = toJson(values->scan->blob);
        reply["name"] = toJson(values->scan->name);
    }
    repo.patch(AuthorityDoc::recordType, requestId, {{"received", reply}});
    const std::optional<Person> me = repo.signedInPerson();
    // The request has its reply by now. Skills are changed only if the template names an item and
    // the person signed in at this moment is a manager.
    if (returns.isEmpty() || !AuthorityRules::canManage(me)) co_return;
    // Read again from the store, because the dialog may have been open for long and the person may
    // have been removed.
    const std::optional<Person> person = Lookups::person(repo, personId);
    if (!person) co_return;
    // A new holding with the days from the dialog. Without an expiry it has none, and the old one
    // is not carried over.
    SkillHolding holding;
    holding.taken = isoDate(values->issued);
    if (values->expiry) holding.expires = isoDate(*values->expiry);
    // The files already held are kept and the scan is added at the end: two files and a new scan
    // make three. Without this step the new holding would have the scan alone.
    if (const auto current = fill->context().tree().holding(*person, returns)) holding.files = current->files;
    if (values->scan) holding.files.append(SkillFile{values->scan->blob, values->scan->name, values->scan->pdf});
    // The patch is made for this one item and goes to the person's record, not to the request.
    repo.patch(Person::recordType, personId, SkillTree::holdingPatch(returns, holding));
}
