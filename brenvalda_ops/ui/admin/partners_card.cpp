/*
 * Shows the training partners the server knows as a card and sends the administrator's changes
 * back to it. The first showing of the widget fetches the list, and load() stores the answer or
 * the error and redraws the whole card from them. The buttons start coroutines that ask through a
 * dialog where needed, call the server and, when a change succeeds, load the list again instead of
 * patching it in place. Since the card may be destroyed while such a coroutine waits, each one
 * holds a QPointer to it and checks that before touching members again. A client secret travels
 * only through local values, from the server's answer to the secrets dialog or the clipboard, and
 * is not stored in a member.
 */
#include "ui/admin/partners_card.h"

#include "services/admin_api.h"
#include "ui/admin/admin_cards.h"
#include "ui/theme/hud.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/server_call.h"
#include "model/json_members.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The preset partner's hosts.
const QString partnersWebHost = QStringLiteral("https://www.dorvaviation.example");
// Both hosts end without a slash because the paths appended to them begin with one.
const QString partnersApiHost = QStringLiteral("https://api.dorvaviation.example");

// Builds a row with selectable text and a copy button. The button copies only the value, without
// the label, so a client ID can be pasted as it is. The row is returned without a parent; the
// caller must add it to a layout, which then takes it into its widget tree.
QWidget* partnersCopyLine(const QString& label, const QString& value, const QString& name)
{
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(label + u'\n' + value);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    h->addWidget(text, 1);
    auto* copy = new QToolButton;
    copy->setIcon(materialIcon(QStringLiteral("content_copy")));
    copy->setToolTip(QStringLiteral("Copy"));
    // The value is captured by copy because the reference passed in may be gone by the time of the
    // click.
    QObject::connect(copy, &QToolButton::clicked, copy, [value] { QApplication::clipboard()->setText(value); });
    h->addWidget(copy);
    return row;
}

// Gives two addresses separated by a line break, the web host's first, in the one-per-line shape
// that the redirect field shows and lines() splits again. The segment "brenvalda-test" gives two
// lines that both end in "/brenvalda-test/callback".
QString partnersCallbacks(const QString& segment)
{
    return partnersWebHost + QStringLiteral("/api/academy/sso/") + segment + QStringLiteral("/callback\n") + partnersApiHost +
           QStringLiteral("/api/academy/sso/") + segment + QStringLiteral("/callback");
}

// The secrets dialog is left only through its button: Esc and the window's close do nothing.
class PartnersSecretsDialog : public AskDialog {
public:
    using AskDialog::AskDialog;
    // Qt sends both Esc and the window's close through reject(), so an empty override blocks both.
    // The accept path does not pass here and still ends the dialog.
    void reject() override {}
};

} // namespace

// Makes no request: the server is first asked in showEvent(), so a card that is never shown costs
// no call.
PartnersCard::PartnersCard(std::shared_ptr<ApiClient> client, QWidget* parent) : QWidget(parent), client_(std::move(client))
{
    setObjectName(QStringLiteral("partners-card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Needs the layout made above, since rebuild() adds its content to layout(). There is neither
    // an answer nor an error at this point.
    rebuild();
}

// Loads on the first showing only. Later showings keep the list already held, which then changes
// through the refresh button or after an action.
void PartnersCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_) return;
    // Set before the load starts, so that hiding and showing the card during the request does not
    // send a second one.
    started_ = true;
    load();
}

// Reports a text twice: as a message on the card and as the said() signal for code that listens
// from outside.
void PartnersCard::say(const QString& text)
{
    showMessage(this, text);
    Q_EMIT said(text);
}

// Turns a sync record into one line. With "at" as YYYY-MM-DDT09:30:12Z, "ok" true and "courses" 12
// it gives "YYYY-MM-DD 09:30 OK (12 courses)". A null pointer or a value that is not an object
// gives "-".
QString PartnersCard::syncText(const Json* lastSync)
{
    if (!lastSync || !lastSync->is_object()) return QStringLiteral("-");
    const JsonObject& s = lastSync->as_object();
    QString at = JsonMembers::text(s, "at");
    // Swaps the first T for a space. Without a T the position is the end of the text and the
    // length 0, so nothing is overwritten and a space is appended.
    at.replace(at.indexOf(u'T') >= 0 ? at.indexOf(u'T') : at.size(), at.indexOf(u'T') >= 0 ? 1 : 0, QStringLiteral(" "));
    // Sixteen characters are ten for the date, one for the space and five for hours and minutes;
    // seconds and zone fall away.
    QString out = at.left(16);
    const Json* ok = s.if_contains("ok");
    // Only a JSON true counts as success. A missing "ok", or one of another type, takes the error
    // branch.
    if (ok && ok->is_bool() && ok->as_bool()) {
        out += QStringLiteral(" OK");
        if (s.contains("courses")) out += QStringLiteral(" (") + JsonMembers::text(s, "courses") + QStringLiteral(" courses)");
    } else {
        out += u' ' + JsonMembers::text(s, "error");
    }
    return out;
}

// For example "a, b", an empty line and "c" give the three entries a, b and c. Trimming also
// removes the carriage return that pasted Windows line ends leave behind. Text with nothing but
// separators and blanks gives an empty array.
JsonArray PartnersCard::lines(const QString& text)
{
    static const QRegularExpression split(QStringLiteral("[\\n,]"));
    JsonArray out;
    for (const QString& piece : text.split(split))
        if (!piece.trimmed().isEmpty()) out.push_back(toJson(piece.trimmed()));
    return out;
}

// Fetches the list and redraws. It returns no failure to its caller: the error is kept in error_
// for rebuild() to show, so a caller that awaits it carries on either way.
QCoro::Task<> PartnersCard::load()
{
    QPointer<PartnersCard> self(this);
    CallResult<JsonObject> fetched = co_await tryCall(client_->getJson(QStringLiteral("/api/admin/partners")));
    // The card can be deleted during the request, and the members below would then be gone.
    if (!self) co_return;
    error_ = fetched ? std::nullopt : std::optional<QString>(fetched.error());
    // A failed fetch leaves the previous answer in place and only sets error_; a good one clears
    // the old error above.
    if (fetched) answer_ = std::move(*fetched);
    rebuild();
    // Emitted after the redraw, so a listener finds the new rows already built, and after failures
    // too.
    Q_EMIT loaded();
}

// Throws the card's whole content away and builds it again from answer_, error_ and open_.
// Whatever must outlast a redraw, such as which partners are open, therefore has to live in a
// member and not in a widget.
void PartnersCard::rebuild()
{
    // Null on the first call, where delete does nothing. Deleting the old content also takes it
    // out of the layout, so the new card does not end up below it.
    delete content_;
    auto* refresh = iconButton(QStringLiteral("partners-refresh"), QStringLiteral("refresh"), QStringLiteral("Refresh"));
    connect(refresh, &QToolButton::clicked, this, [this] { load(); });
    auto* card = new SectionCard(QStringLiteral("Partners"),
                                 {.subtitle = QStringLiteral("Outside training companies that give courses inside the app (single sign-on, courses, assignments, completions)."),
                                  .icon = QStringLiteral("handshake"), .trailing = refresh});
    content_ = card;
    layout()->addWidget(card);
    // The code below dereferences answer_, so it may run only past this check. The refresh button
    // is in the header by now and can be used to try again.
    if (!AdminCards::ready(card, error_, answer_.has_value(), QStringLiteral("partners-error"))) return;
    card->addWidget(partnersCopyLine(QStringLiteral("Issuer and sign-in discovery"), JsonMembers::text(*answer_, "discovery"),
                                     QStringLiteral("partners-discovery")));
    // Counts the rows drawn, not the array's length: entries that are not objects are skipped, and
    // a list made only of those still shows the "No partners yet." line.
    int count = 0;
    if (const Json* list = answer_->if_contains("partners"); list && list->is_array())
        for (const Json& item : list->as_array()) {
            if (!item.is_object()) continue;
            card->addWidget(partnerRow(item.as_object()));
            ++count;
        }
    if (count == 0) card->addWidget(new QLabel(QStringLiteral("No partners yet.")));
    auto* addButton = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add a partner"));
    addButton->setObjectName(QStringLiteral("partners-add"));
    connect(addButton, &QPushButton::clicked, this, [this] { add(); });
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(addButton);
    addRow->addStretch();
    card->bodyLayout()->addLayout(addRow);
}

// A partner's line, and its details and actions when it is open.
QWidget* PartnersCard::partnerRow(const JsonObject& p)
{
    const QString id = JsonMembers::text(p, "id");
    const Json* activeValue = p.if_contains("active");
    // A missing or non-boolean "active" counts as stopped, which also decides the text and effect
    // of the button in partnerButtons().
    const bool active = activeValue && activeValue->is_bool() && activeValue->as_bool();
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("partner-") + id);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 4, 0, 4);
    auto* head =
        new QPushButton(active ? materialIcon(QStringLiteral("check_circle"), Hud::green())
                               : materialIcon(QStringLiteral("pause_circle_outline")),
                        JsonMembers::text(p, "name") + QStringLiteral("  ·  ") + JsonMembers::text(p, "courses") +
                            QStringLiteral(" courses · ") + JsonMembers::text(p, "students") + QStringLiteral(" students"));
    head->setObjectName(QStringLiteral("partner-head"));
    head->setFlat(true);
    // Opens or closes the row by adding its id to open_ or taking it out, then redraws. The set is
    // keyed by id, so a row stays open when a reload changes the order of the list.
    connect(head, &QPushButton::clicked, this, [this, id] {
        if (open_.contains(id))
            open_.remove(id);
        else
            open_.insert(id);
        rebuild();
    });
    column->addWidget(head);
    // A closed row ends here; details and buttons are built only for open ones.
    if (!open_.contains(id)) return row;
    column->addWidget(partnersCopyLine(QStringLiteral("Client ID"), JsonMembers::text(p, "clientId"), QStringLiteral("partner-client-id")));
    column->addWidget(partnerDetails(p));
    column->addWidget(partnerButtons(p, active));
    return row;
}

// Gathers the stored settings in one selectable label, with "-" for empty ones. Of the API key it
// tells only whether one is set, taken from "hasApiKey". Redirect entries that are not strings are
// left out.
QWidget* PartnersCard::partnerDetails(const JsonObject& p)
{
    auto dash = [](const QString& t) { return t.isEmpty() ? QStringLiteral("-") : t; };
    QStringList uris;
    if (const Json* u = p.if_contains("redirectUris"); u && u->is_array())
        for (const Json& x : u->as_array())
            if (x.is_string()) uris << toQString(x.as_string());
    const Json* hasKey = p.if_contains("hasApiKey");
    auto* block = new QLabel(QStringLiteral("Partner API key: ") +
                             (hasKey && hasKey->is_bool() && hasKey->as_bool() ? QStringLiteral("set") : QStringLiteral("NOT SET")) +
                             QStringLiteral("\nPartner API: ") + dash(JsonMembers::text(p, "apiBase")) +
                             QStringLiteral("\nLogin start address: ") + dash(JsonMembers::text(p, "loginUri")) +
                             QStringLiteral("\nRedirect addresses: ") + dash(uris.join(QStringLiteral(", "))) +
                             QStringLiteral("\nLast catalogue read: ") + syncText(p.if_contains("lastSync")) +
                             QStringLiteral("\nLast progress read: ") + dash(JsonMembers::text(p, "lastReconcile")));
    block->setObjectName(QStringLiteral("partner-details"));
    block->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return block;
}

// Builds the actions of an open row. The reference p points into answer_, which load() replaces,
// so the click handlers capture copies of the object or of its id.
QWidget* PartnersCard::partnerButtons(const JsonObject& p, bool active)
{
    const QString id = JsonMembers::text(p, "id");
    auto* buttons = new QWidget;
    auto* flow = new FlowLayout(buttons, 8, 4);
    // Captures by reference, which holds because it is called only inside this function; the
    // handlers passed to it outlive the function and so capture by value.
    auto button = [&](const QString& text, const QString& name, std::function<void()> run) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, std::move(run));
        flow->addWidget(b);
    };
    button(QStringLiteral("Keys and addresses"), QStringLiteral("partner-edit"), [this, p] { edit(p); });
    button(QStringLiteral("Read courses now"), QStringLiteral("partner-sync"), [this, id] { sync(id); });
    button(QStringLiteral("Copy sheet for the partner"), QStringLiteral("partner-sheet"), [this, id] { copySheet(id, std::nullopt); });
    button(QStringLiteral("Regenerate client secret"), QStringLiteral("partner-rotate"), [this, p] { rotate(p); });
    // The new state is fixed when the row is drawn and sent as such, not as a toggle. Two quick
    // clicks on "Stop" both ask for false.
    button(active ? QStringLiteral("Stop") : QStringLiteral("Start again"), QStringLiteral("partner-active"),
           [this, id, active] { setActive(id, !active); });
    button(QStringLiteral("Remove"), QStringLiteral("partner-remove"), [this, p] { remove(p); });
    return buttons;
}

// The controls of the partner form; name, short name and the test switch only when adding.
struct PartnersCard::Form {
    // The pointers do not own the controls, which belong to the dialog. Copies of the struct are
    // cheap, but values() may be called only while the dialog exists.
    QLineEdit* name = nullptr;
    QLineEdit* slug = nullptr;
    QPushButton* test = nullptr;
    QLineEdit* api = nullptr;
    QLineEdit* key = nullptr;
    QLineEdit* language = nullptr;
    QPlainTextEdit* uris = nullptr;
    QLineEdit* login = nullptr;
    QCheckBox* identity = nullptr;

    // Reads the request body from the controls. When editing, name and slug are null and their
    // keys are left out of the body; the remaining pointers must be set. "apiKey" is sent even
    // when the field is blank.
    JsonObject values() const
    {
        JsonObject out;
        if (name) out["name"] = toJson(name->text().trimmed());
        if (slug) out["slug"] = toJson(slug->text().trimmed());
        out["apiBase"] = toJson(api->text().trimmed());
        out["apiKey"] = toJson(key->text().trimmed());
        out["lang"] = toJson(language->text().trimmed());
        out["redirectUris"] = PartnersCard::lines(uris->toPlainText());
        out["loginUri"] = toJson(login->text().trimmed());
        out["shareIdentity"] = identity->isChecked();
        return out;
    }
};

// Opens the form and waits for its end without blocking the event loop. With no partner it is the
// adding form, otherwise the editing one filled from the partner. Title and partner are taken by
// value because a coroutine keeps references as they are, and they might not outlive a suspension.
QCoro::Task<std::optional<JsonObject>> PartnersCard::form(QString title, std::optional<JsonObject> partner)
{
    auto* dialog = new AskDialog(this, title, partner ? QStringLiteral("Save") : QStringLiteral("Create"));
    dialog->setObjectName(QStringLiteral("partner-form"));
    dialog->setMinimumWidth(460);
    auto* box = new QWidget(dialog);
    const Form f = formFields(box, partner);
    // Only the adding form has the test switch. Each change of it writes the preset name, short
    // name, redirect and login addresses over what was typed, in both directions, while the API
    // address, key and language stay.
    if (f.test)
        connect(f.test, &QPushButton::toggled, dialog, [f](bool on) {
            const QString segment = on ? QStringLiteral("brenvalda-test") : QStringLiteral("brenvalda");
            f.slug->setText(on ? QStringLiteral("dorviktest") : QStringLiteral("dorvik"));
            f.name->setText(on ? QStringLiteral("Dorv Aviation (test)") : QStringLiteral("Dorv Aviation"));
            f.uris->setPlainText(partnersCallbacks(segment));
            f.login->setText(partnersApiHost + QStringLiteral("/api/academy/sso/") + segment + QStringLiteral("/launch?course={courseId}"));
        });
    dialog->setBody(box);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    ModalResult<JsonObject> result;
    // The values are read here, while the controls still exist; after closing, the dialog and its
    // fields are deleted.
    connect(dialog, &QDialog::finished, dialog, [f, result](int code) {
        if (code != QDialog::Accepted) return result.complete(std::nullopt);
        result.complete(f.values());
    });
    // Covers a dialog that is destroyed without finishing, for instance together with the card,
    // its parent. Without it the coroutine waiting in form() would never resume. After a normal
    // end this runs as well, but later than the handler above.
    connect(dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    dialog->open();
    co_return co_await result;
}

// Fills the box with labelled controls and returns pointers to them. Values come from the presets
// when adding and from the partner when editing, so each use of *partner must stay in a branch
// where adding is false.
PartnersCard::Form PartnersCard::formFields(QWidget* box, const std::optional<JsonObject>& partner)
{
    const bool adding = !partner;
    auto* column = new QVBoxLayout(box);
    auto field = [&](const QString& label, const QString& value, const QString& name, const QString& hint = {}) {
        column->addWidget(new QLabel(label));
        auto* f = new QLineEdit(value);
        f->setObjectName(name);
        f->setPlaceholderText(hint);
        column->addWidget(f);
        return f;
    };
    Form form;
    // Created ahead of the other fields but put into the column further down, so its place on
    // screen follows the later addWidget() and not this line.
    form.uris = new QPlainTextEdit;
    form.uris->setObjectName(QStringLiteral("partner-form-uris"));
    if (adding) {
        form.test = new QPushButton(QStringLiteral("Test"));
        form.test->setObjectName(QStringLiteral("partner-form-test"));
        form.test->setCheckable(true);
        auto* production = new QPushButton(QStringLiteral("Production"));
        production->setCheckable(true);
        production->setChecked(true);
        auto* seg = new QHBoxLayout;
        seg->addWidget(production);
        seg->addWidget(form.test);
        column->addLayout(seg);
        form.name = field(QStringLiteral("Name"), QStringLiteral("Dorv Aviation"), QStringLiteral("partner-form-name"));
        form.slug = field(QStringLiteral("Short name"), QStringLiteral("dorvik"), QStringLiteral("partner-form-slug"),
                          QStringLiteral("Its courses become dorvik-..., the client ID ptr-dorvik"));
        connect(form.test, &QPushButton::toggled, production, [production](bool on) { production->setChecked(!on); });
        connect(production, &QPushButton::clicked, form.test, [test = form.test] { test->setChecked(false); });
    }
    form.api = field(QStringLiteral("Partner API address"),
                     adding ? partnersApiHost + QStringLiteral("/api/academy/partner/v1") : JsonMembers::text(*partner, "apiBase"),
                     QStringLiteral("partner-form-api"), QStringLiteral("https://..."));
    const Json* hasKey = partner ? partner->if_contains("hasApiKey") : nullptr;
    const bool keySet = hasKey && hasKey->is_bool() && hasKey->as_bool();
    // The field starts empty even when a key is set, and only label and hint tell the difference,
    // so a stored key is not shown here.
    form.key = field(keySet ? QStringLiteral("Partner API key (set)") : QStringLiteral("Partner API key"), QString(),
                     QStringLiteral("partner-form-key"), keySet ? QStringLiteral("Paste to replace it") : QStringLiteral("From the partner"));
    form.key->setEchoMode(QLineEdit::Password);
    const QString lang = partner ? JsonMembers::text(*partner, "lang") : QString();
    // "it" is filled in both for a new partner and for one whose stored language is empty, so
    // saving an untouched form then sends "it".
    form.language = field(QStringLiteral("Course language"), lang.isEmpty() ? QStringLiteral("it") : lang,
                          QStringLiteral("partner-form-lang"), QStringLiteral("it or en"));
    column->addWidget(new QLabel(QStringLiteral("Redirect addresses")));
    form.uris->setPlaceholderText(QStringLiteral("One per line"));
    form.uris->setFixedHeight(70);
    if (adding) {
        form.uris->setPlainText(partnersCallbacks(QStringLiteral("brenvalda")));
    } else if (const Json* u = partner->if_contains("redirectUris"); u && u->is_array()) {
        QStringList list;
        for (const Json& x : u->as_array())
            if (x.is_string()) list << toQString(x.as_string());
        form.uris->setPlainText(list.join(u'\n'));
    }
    column->addWidget(form.uris);
    form.login = field(QStringLiteral("Login start address"),
                       adding ? partnersApiHost + QStringLiteral("/api/academy/sso/brenvalda/launch?course={courseId}")
                              : JsonMembers::text(*partner, "loginUri"),
                       QStringLiteral("partner-form-login"),
                       QStringLiteral("Given by the partner; {courseId} becomes the partner id of the course"));
    const Json* share = partner ? partner->if_contains("shareIdentity") : nullptr;
    form.identity = new QCheckBox(QStringLiteral("Send birth date, birth place and tax code"));
    form.identity->setObjectName(QStringLiteral("partner-form-identity"));
    // Checked for a new partner. For an existing one only a stored true checks it, so a missing
    // value shows as off.
    form.identity->setChecked(adding || (share && share->is_bool() && share->as_bool()));
    column->addWidget(form.identity);
    column->addWidget(new QLabel(QStringLiteral("In the sign-in token, only what the profile holds. On by default; switch off to stop sending it.")));
    return form;
}

// Shows the labelled values in a dialog that is left only through its button. It returns once the
// dialog is open, so awaiting it does not wait until the user has copied anything. The id and
// secret serve only the button for the full sheet.
QCoro::Task<> PartnersCard::showSecrets(QString title, QList<std::pair<QString, QString>> entries, QString id, QString secret)
{
    auto* dialog = new PartnersSecretsDialog(this, title, QStringLiteral("I have copied it"));
    dialog->setObjectName(QStringLiteral("partner-secrets"));
    dialog->cancelButton()->hide();
    auto* box = new QWidget(dialog);
    auto* column = new QVBoxLayout(box);
    auto* intro = new QLabel(QStringLiteral("Shown only now. Copy it and send it to the partner privately (not in a chat, not in a file). "
                                            "The server keeps no readable copy; if it is lost, make a new one."));
    intro->setWordWrap(true);
    column->addWidget(intro);
    for (const auto& [label, value] : entries) {
        auto* l = new QLabel(label);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        column->addWidget(l);
        QWidget* line = partnersCopyLine(QString(), value, QStringLiteral("partner-secret-value"));
        // With an empty label the copy row's text begins with a line break. Setting the bare value
        // removes that blank line and keeps it out of a selection made by hand.
        line->findChild<QLabel*>()->setText(value);
        line->findChild<QLabel*>()->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        column->addWidget(line);
    }
    // The sheet button needs both: the id to fetch the sheet and the secret to put into it.
    if (!id.isEmpty() && !secret.isEmpty()) {
        auto* full = new QPushButton(QStringLiteral("Copy the full sheet with it"));
        full->setObjectName(QStringLiteral("partner-secrets-sheet"));
        connect(full, &QPushButton::clicked, this, [this, id, secret] { copySheet(id, secret); });
        column->addWidget(full);
    }
    dialog->setBody(box);
    // Only "I have copied it" leaves it.
    dialog->setWindowFlag(Qt::WindowCloseButtonHint, false);
    // Destroying the dialog on close also drops the copies of the secret that its labels and
    // button handlers hold.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Comes after the window flag is changed, because changing flags hides a widget that is
    // already shown.
    dialog->open();
    co_return;
}

// Asks for the settings, creates the partner, reloads the list and then shows the new client
// secret. Cancelling the form ends it without a request, and a refused creation shows the error
// and leaves the list as it is.
QCoro::Task<> PartnersCard::add()
{
    QPointer<PartnersCard> self(this);
    const std::optional<JsonObject> result = co_await form(QStringLiteral("Add a partner"), std::nullopt);
    if (!self || !result) co_return;
    const CallResult<JsonObject> answer = co_await tryCall(client_->postJson(QStringLiteral("/api/admin/partners"), *result));
    if (!self) co_return;
    if (!answer) {
        say(answer.error());
        co_return;
    }
    // The reload comes first so that the new partner is in the list behind the dialog. The secret
    // sits in the local answer, not in answer_, so neither the reload nor a failure of it can lose
    // it.
    co_await load();
    if (!self) co_return;
    const Json* partnerValue = answer->if_contains("partner");
    const JsonObject partner = partnerValue && partnerValue->is_object() ? partnerValue->as_object() : JsonObject();
    const Json* secrets = answer->if_contains("secrets");
    const QString secret = secrets && secrets->is_object() ? JsonMembers::text(secrets->as_object(), "clientSecret") : QString();
    QList<std::pair<QString, QString>> entries;
    entries.append({QStringLiteral("Client ID (not secret)"), JsonMembers::text(partner, "clientId")});
    entries.append({QStringLiteral("Client secret"), secret});
    const QString title = QStringLiteral("Client secret of ") + JsonMembers::text(partner, "name");
    const QString newId = JsonMembers::text(partner, "id");
    co_await showSecrets(title, entries, newId, secret);
}

// Takes the partner by value, as the row and button it came from are deleted by a redraw while
// this coroutine may still be waiting.
QCoro::Task<> PartnersCard::edit(JsonObject partner)
{
    QPointer<PartnersCard> self(this);
    const std::optional<JsonObject> result = co_await form(QStringLiteral("Settings of ") + JsonMembers::text(partner, "name"), partner);
    if (!self || !result) co_return;
    const CallResult<JsonObject> saved = co_await tryCall(
        client_->postJson(QStringLiteral("/api/admin/partners/") + AdminApi::pathPart(JsonMembers::text(partner, "id")), *result));
    if (!self) co_return;
    if (!saved) say(saved.error());
    // Runs after a failed save too, so the card shows what the server holds and not what was
    // typed.
    co_await load();
}

// Replaces the client secret after a confirmation. The new value comes only in the answer to this
// request, so it is kept in a local across the reload and then handed to showSecrets().
QCoro::Task<> PartnersCard::rotate(JsonObject partner)
{
    QPointer<PartnersCard> self(this);
    const bool yes = co_await confirm(this, QStringLiteral("New client secret?"),
                                      QStringLiteral("The old client secret of ") + JsonMembers::text(partner, "name") +
                                          QStringLiteral(" stops working at once. You will see the new one once."),
                                      QStringLiteral("Make a new one"));
    if (!yes || !self) co_return;
    const QString id = JsonMembers::text(partner, "id");
    JsonObject body;
    body["which"] = "clientSecret";
    const CallResult<JsonObject> answer =
        co_await tryCall(client_->postJson(QStringLiteral("/api/admin/partners/") + AdminApi::pathPart(id) + QStringLiteral("/rotate"), std::move(body)));
    if (!self) co_return;
    if (!answer) {
        say(answer.error());
        co_return;
    }
    co_await load();
    if (!self) co_return;
    const Json* s = answer->if_contains("secret");
    const QString secret = s && s->is_object() ? JsonMembers::text(s->as_object(), "value") : QString();
    QList<std::pair<QString, QString>> entries;
    entries.append({QStringLiteral("client secret"), secret});
    co_await showSecrets(QStringLiteral("New client secret"), entries, id, secret);
}

// Asks the server to read the partner's catalogue, reloads the list, then tells the outcome. Two
// kinds of failure exist: the call itself fails and ends early, or it succeeds while its "sync"
// object reports an error.
QCoro::Task<> PartnersCard::sync(QString id)
{
    QPointer<PartnersCard> self(this);
    RequestOptions options;
    // Allows this request 90 seconds.
    options.waitMillis = 90'000;
    const CallResult<JsonObject> answer =
        co_await tryCall(client_->postJson(QStringLiteral("/api/admin/partners/") + AdminApi::pathPart(id) + QStringLiteral("/sync"), JsonObject(), options));
    if (!self) co_return;
    if (!answer) {
        say(answer.error());
        co_return;
    }
    co_await load();
    if (!self) co_return;
    const Json* s = answer->if_contains("sync");
    const JsonObject result = s && s->is_object() ? s->as_object() : JsonObject();
    // Tested before the plain "ok" case because an unchanged catalogue is also ok; the other order
    // would never reach this text. If neither matches, the partner's error text is shown.
    if (JsonMembers::flag(result, "ok") && JsonMembers::flag(result, "unchanged"))
        say(QStringLiteral("Catalogue unchanged. Assignments sent: ") + JsonMembers::text(*answer, "assignmentsSent"));
    else if (JsonMembers::flag(result, "ok"))
        say(JsonMembers::text(result, "courses") + QStringLiteral(" courses read, ") + JsonMembers::text(result, "hidden") +
            QStringLiteral(" hidden. Assignments sent: ") + JsonMembers::text(*answer, "assignmentsSent") +
            QStringLiteral(". Progress updated: ") + JsonMembers::text(*answer, "progressApplied"));
    else
        say(JsonMembers::text(result, "error"));
}

// Fetches the set-up sheet and puts it on the clipboard. A given secret is filled in on the device
// and is not part of the request; without one the sheet keeps its placeholders.
QCoro::Task<> PartnersCard::copySheet(QString id, std::optional<QString> secret)
{
    QPointer<PartnersCard> self(this);
    const CallResult<JsonObject> answer =
        co_await tryCall(client_->getJson(QStringLiteral("/api/admin/partners/") + AdminApi::pathPart(id) + QStringLiteral("/sheet")));
    if (!self) co_return;
    if (!answer) {
        say(answer.error());
        co_return;
    }
    QString sheet = JsonMembers::text(*answer, "markdown");
    // The answer itself names the text to replace, so the sheet's wording can change on the server
    // without a change here.
    if (secret) sheet.replace(JsonMembers::text(*answer, "placeholder"), *secret);
    QApplication::clipboard()->setText(sheet);
    say(secret ? QStringLiteral("Sheet copied with the client secret in it: send it privately, do not keep it.")
               : QStringLiteral("Sheet copied. Secrets are placeholders: add them yourself, privately."));
}

// Posts only the "active" member to the same path as edit(), then reloads whether or not the call
// succeeded, so icon and button text follow the server's state.
QCoro::Task<> PartnersCard::setActive(QString id, bool active)
{
    QPointer<PartnersCard> self(this);
    JsonObject body;
    body["active"] = active;
    const CallResult<JsonObject> saved = co_await tryCall(client_->postJson(QStringLiteral("/api/admin/partners/") + AdminApi::pathPart(id), std::move(body)));
    if (!self) co_return;
    if (!saved) say(saved.error());
    co_await load();
}

// Deletes the partner after a confirmation. Nothing is taken out of the list here: the reload
// drops the row once the server no longer lists it, and after a failure the row simply stays.
QCoro::Task<> PartnersCard::remove(JsonObject partner)
{
    QPointer<PartnersCard> self(this);
    const bool yes = co_await confirm(this, QStringLiteral("Remove ") + JsonMembers::text(partner, "name") + QStringLiteral("?"),
                                      QStringLiteral("Its keys stop working and nobody can open its courses any more. The courses and what "
                                                     "people already completed stay in the app."),
                                      QStringLiteral("Remove"));
    // The user's answer and the card are both checked, since the card can also vanish while the
    // question is open.
    if (!yes || !self) co_return;
    const CallResult<JsonObject> removed = co_await tryCall(
        client_->deleteJson(QStringLiteral("/api/admin/partners/") + AdminApi::pathPart(JsonMembers::text(partner, "id"))));
    if (!self) co_return;
    if (!removed) say(removed.error());
    co_await load();
}
