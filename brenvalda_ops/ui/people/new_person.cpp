#include "ui/people/new_person.h"
#include "model/number.h"
#include "ui/theme/display_theme.h"

#include "model/json_members.h"
#include "model/lookups.h"
#include "services/api_client.h"
#include "services/id_chip.h"
#include "services/image_prep.h"
#include "util/dates.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "ui/admin/person_admin.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/dialog_closed.h"
#include "ui/widgets/sign_in_mail.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/server_call.h"
#include "util/work_threads.h"

#include <QClipboard>
#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

QString comparableName(const QString& text)
{
    static const QString accented = QStringLiteral("àáâäãåèéêëìíîïòóôöõùúûüçñýÿ");
    static const QString plain = QStringLiteral("aaaaaaeeeeiiiiooooouuuucnyy");
    QString out = text.toLower();
    for (QChar& c : out)
        if (const qsizetype at = accented.indexOf(c); at >= 0) c = plain.at(at);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return out.replace(blanks, QStringLiteral(" ")).trimmed();
}

QList<Person> peopleNamed(const RecordLookup& lookup, const QString& firstName, const QString& lastName)
{
    const QString f = comparableName(firstName), l = comparableName(lastName);
    QList<Person> out;
    for (const Person& p : Lookups::people(lookup, {.includeInactive = true}))
        if (!p.record().isDeleted() && comparableName(p.firstName()) == f && comparableName(p.lastName()) == l) out << p;
    return out;
}

std::optional<QString> birthDateIso(const QString& typed)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})[./-](\\d{1,2})[./-](\\d{4})$"));
    const QRegularExpressionMatch m = pattern.match(typed.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(3) + QLatin1Char('-') + m.captured(2).rightJustified(2, QLatin1Char('0')) + QLatin1Char('-') +
           m.captured(1).rightJustified(2, QLatin1Char('0'));
}

JsonObject accountRequest(const NewPersonForm& form)
{
    JsonObject body;
    body["firstName"] = form.firstName.trimmed().toStdString();
    body["lastName"] = form.lastName.trimmed().toStdString();
    if (const std::optional<QString> iso = birthDateIso(form.birthDate)) body["birthDate"] = iso->toStdString();
    body["birthPlace"] = form.birthPlace.trimmed().toStdString();
    QString tax = form.taxCode.trimmed().toUpper();
    tax.remove(QRegularExpression(QStringLiteral("\\s")));
    if (!tax.isEmpty()) body["taxCode"] = tax.toStdString();
    body["privateEmail"] = form.privateEmail.trimmed().toStdString();
    body["phone"] = form.phone.trimmed().toStdString();
    const std::optional<Number> weight = Numbers::parse(form.weight);
    body["weight"] = weight ? weight->toDouble() : 80.0;
    return body;
}

namespace {

// The chip's photo, 120 high with rounded corners; nullptr when the bytes are no picture.
QLabel* newPersonChipPhoto(const QByteArray& bytes)
{
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) return nullptr;
    const QImage scaled = image.scaledToHeight(120, Qt::SmoothTransformation);
    QPixmap rounded(scaled.size());
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rounded.rect()), 8, 8);
    painter.setClipPath(clip);
    painter.drawImage(0, 0, scaled);
    painter.end();
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("new-person-photo"));
    label->setPixmap(rounded);
    return label;
}

} // namespace

NewPersonDialog::NewPersonDialog(const NewPersonForm& initial, QWidget* parent) : NewPersonDialog(initial, std::nullopt, parent) {}

NewPersonDialog::NewPersonDialog(const NewPersonForm& initial, const std::optional<QByteArray>& chipPhoto, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("new-person-form"));
    setWindowTitle(QStringLiteral("New person"));
    auto* layout = new QVBoxLayout(this);
    if (chipPhoto) {
        if (QLabel* photo = newPersonChipPhoto(*chipPhoto)) layout->addWidget(photo, 0, Qt::AlignLeft);
        auto* note = new QLabel(QStringLiteral("Read from the chip of the identity card. The photo becomes the profile picture."));
        note->setObjectName(QStringLiteral("new-person-source"));
        note->setProperty("small", true);
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    auto* form = new QFormLayout;
    auto add = [&](const char* key, const QString& label, const QString& text, const QString& hint = {}) {
        auto* e = new QLineEdit(text);
        e->setObjectName(QStringLiteral("new-person-") + QString::fromLatin1(key));
        e->setPlaceholderText(hint);
        form->addRow(label, e);
        fields_.push_back({QString::fromLatin1(key), e});
    };
    add("firstName", QStringLiteral("First name"), initial.firstName);
    add("lastName", QStringLiteral("Last name"), initial.lastName);
    add("birthDate", QStringLiteral("Date of birth"), initial.birthDate, QStringLiteral("dd/mm/yyyy"));
    add("birthPlace", QStringLiteral("Place of birth"), initial.birthPlace);
    add("taxCode", QStringLiteral("Tax code (codice fiscale)"), initial.taxCode);
    add("privateEmail", QStringLiteral("Private e-mail"), initial.privateEmail);
    form->addRow(QString(), new QLabel(QStringLiteral("The login can be sent here")));
    add("phone", QStringLiteral("Phone"), initial.phone);
    add("weight", QStringLiteral("Weight"), initial.weight);
    form->addRow(QString(), new QLabel(QStringLiteral("For mass & balance; the person can correct it")));
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("new-person-cancel"));
    auto* create = new QPushButton(QStringLiteral("Create account"));
    create->setObjectName(QStringLiteral("new-person-create"));
    create->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(create);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(create, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(420);
}

QLineEdit* NewPersonDialog::field(const QString& key) const
{
    for (const auto& [k, e] : fields_)
        if (k == key) return e;
    return nullptr;
}

void NewPersonDialog::showReadNote(const QString& text, bool error)
{
    auto* note = new QLabel(text, this);
    note->setObjectName(error ? QStringLiteral("new-person-problem") : QStringLiteral("new-person-source"));
    note->setWordWrap(true);
    if (error) note->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(ScreenColours::now().red)));
    else note->setProperty("small", true);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, note);
}

NewPersonForm NewPersonDialog::form() const
{
    NewPersonForm f;
    f.firstName = field(QStringLiteral("firstName"))->text();
    f.lastName = field(QStringLiteral("lastName"))->text();
    f.birthDate = field(QStringLiteral("birthDate"))->text();
    f.birthPlace = field(QStringLiteral("birthPlace"))->text();
    f.taxCode = field(QStringLiteral("taxCode"))->text();
    f.privateEmail = field(QStringLiteral("privateEmail"))->text();
    f.phone = field(QStringLiteral("phone"))->text();
    f.weight = field(QStringLiteral("weight"))->text();
    return f;
}

LoginCreatedDialog::LoginCreatedDialog(const QString& username, const QString& password, QWidget* parent)
    : LoginCreatedDialog(username, password, QString(), parent)
{
}

LoginCreatedDialog::LoginCreatedDialog(const QString& username, const QString& password, const QString& email,
                                       QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("login-created"));
    setWindowTitle(QStringLiteral("Account created"));
    text_ = QStringLiteral("Username: ") + username + QLatin1Char('\n') + QStringLiteral("Password: ") + password;
    auto* layout = new QVBoxLayout(this);
    // The window's own title is not shown on every platform: the dialog carries it.
    auto* heading = new QHBoxLayout;
    heading->addWidget(new IconLabel(QStringLiteral("how_to_reg"), 28));
    auto* title = new QLabel(QStringLiteral("Account created"));
    title->setObjectName(QStringLiteral("dialog-title"));
    title->setProperty("textStyle", QStringLiteral("titleLarge"));
    heading->addWidget(title, 1);
    layout->addLayout(heading);
    auto* login = new QLabel(text_);
    login->setObjectName(QStringLiteral("login-text"));
    login->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = login->font();
    f.setPointSize(16);
    f.setWeight(QFont::DemiBold);
    login->setFont(f);
    layout->addWidget(login);
    auto* note = new QLabel(QStringLiteral("The password is shown only now. The person chooses their own at the first sign-in."));
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    auto* copy = new QPushButton(QStringLiteral("Copy"));
    copy->setObjectName(QStringLiteral("login-copy"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("login-close"));
    buttons->addWidget(copy);
    if (email.contains(QLatin1Char('@'))) {
        auto* send = new QPushButton(QStringLiteral("Send by e-mail"));
        send->setObjectName(QStringLiteral("login-send"));
        buttons->addWidget(send);
        connect(send, &QPushButton::clicked, this, &LoginCreatedDialog::sendRequested);
    }
    auto* roles = new QPushButton(QStringLiteral("Give roles"));
    roles->setObjectName(QStringLiteral("login-give-roles"));
    buttons->addWidget(roles);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(copy, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(text_); });
    connect(roles, &QPushButton::clicked, this, [this] { done(giveRoles); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

namespace {

// "This person may already exist": true for "Add anyway".
QCoro::Task<bool> addAnyway(QWidget* parent, const QList<Person>& matches)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("new-person-duplicates"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(matches.size() == 1 ? QStringLiteral("This person may already exist")
                                               : QStringLiteral("These people may already exist"));
    auto* layout = new QVBoxLayout(dialog);
    auto* text = new QLabel(QStringLiteral("Someone with the same first name and surname is already in the app. Open them to "
                                           "check, or add the new person anyway."));
    text->setWordWrap(true);
    layout->addWidget(text);
    for (const Person& p : matches) {
        QStringList parts;
        QStringList roles;
        for (UserRole r : p.roles()) roles << label(r);
        if (!roles.isEmpty()) parts << roles.join(QStringLiteral(", "));
        if (p.record()["active"] == Json(false)) parts << QStringLiteral("Disabled");
        auto* row = new QLabel(p.fullName() + (parts.isEmpty() ? QString() : QStringLiteral("\n") + parts.join(QStringLiteral(" · "))));
        row->setObjectName(QStringLiteral("duplicate-") + p.id());
        layout->addWidget(row);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    auto* add = new QPushButton(QStringLiteral("Add anyway"));
    add->setObjectName(QStringLiteral("new-person-add-anyway"));
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(add, &QPushButton::clicked, dialog, &QDialog::accept);
    const ModalResult<int> closed = dialogClosed(dialog);
    dialog->open();
    const std::optional<int> code = co_await closed;
    co_return code && *code == QDialog::Accepted;
}

} // namespace

NewPersonCard::NewPersonCard(PeopleServices services, QWidget* parent)
    : QWidget(parent), services_(services), nfc_(NfcAvailability::notSupported)
{
    setObjectName(QStringLiteral("new-person-card"));
    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(materialIcon(QStringLiteral("badge")).pixmap(28, 28));
    head->addWidget(icon);
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("New people"));
    QFont f = title->font();
    f.setWeight(QFont::DemiBold);
    f = scaledFont(f, 1.2);
    title->setFont(f);
    titles->addWidget(title);
    auto* who = new QLabel(QStringLiteral("Office and management only"));
    who->setProperty("small", true);
    titles->addWidget(who);
    head->addLayout(titles, 1);
    layout->addLayout(head);
    explanation_ = new QLabel;
    explanation_->setObjectName(QStringLiteral("new-person-explanation"));
    explanation_->setWordWrap(true);
    layout->addWidget(explanation_);
    nfcNote_ = new QLabel;
    nfcNote_->setObjectName(QStringLiteral("new-person-nfc-note"));
    nfcNote_->setWordWrap(true);
    nfcNote_->setProperty("small", true);
    layout->addWidget(nfcNote_);
    chipButton_ = new QPushButton(materialIcon(QStringLiteral("nfc")), QStringLiteral("Scan identity card"));
    chipButton_->setObjectName(QStringLiteral("new-person-chip"));
    connect(chipButton_, &QPushButton::clicked, this, [this] { fromChip(); });
    layout->addWidget(chipButton_, 0, Qt::AlignLeft);
    auto* picture = new QPushButton(materialIcon(QStringLiteral("image")), QStringLiteral("Picture of the identity card"));
    picture->setObjectName(QStringLiteral("new-person-picture"));
    connect(picture, &QPushButton::clicked, this, [this] { fromIdCardPicture(); });
    layout->addWidget(picture, 0, Qt::AlignLeft);
    auto* without = new QPushButton(QStringLiteral("Without identity card"));
    without->setObjectName(QStringLiteral("new-person-without-card"));
    without->setFlat(true);
    connect(without, &QPushButton::clicked, this, [this] { withoutIdCard(); });
    layout->addWidget(without, 0, Qt::AlignLeft);
    applyNfc();
}

void NewPersonCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (nfcAsked_) return;
    nfcAsked_ = true;
    askNfc();
}

QCoro::Task<> NewPersonCard::askNfc()
{
    QPointer<NewPersonCard> self(this);
    const NfcAvailability answer = co_await IdChip::availability();
    if (!self) co_return;
    nfc_ = answer;
    applyNfc();
}

void NewPersonCard::applyNfc()
{
    const bool available = nfc_ == NfcAvailability::available;
    QString text = available ? QStringLiteral("Scan the identity card with the phone (NFC) or photograph it: name and birth date are read "
                                              "from it and the login is created. Then give the roles.")
                             : QStringLiteral("Photograph the identity card: name and birth date are read from it and the login is "
                                              "created. Then give the roles.");
    if (nfc_ == NfcAvailability::disabled) text += QStringLiteral(" Turn on NFC in the phone settings to scan identity cards.");
    explanation_->setText(text);
    // A build without a platform tag reader says why the chip button is missing.
#ifdef BRENVALDA_WITH_NFC
    constexpr bool builtWithoutNfc = false;
#else
    constexpr bool builtWithoutNfc = true;
#endif
    nfcNote_->setText(QStringLiteral("This version of the app was built without NFC, so the card chip cannot be read: photograph the "
                                     "card instead."));
    nfcNote_->setVisible(builtWithoutNfc && nfc_ == NfcAvailability::notSupported);
    chipButton_->setVisible(available);
}

NewPersonForm newPersonFormOf(const IdCardData& data)
{
    NewPersonForm f;
    f.firstName = data.firstName;
    f.lastName = data.lastName;
    f.birthDate = data.birthDate ? formDate(*data.birthDate) : QString();
    f.birthPlace = data.birthPlace;
    f.taxCode = data.fiscalCode.value_or(QString());
    return f;
}

QCoro::Task<> NewPersonCard::withoutIdCard() { co_await review(IdCardData(), std::nullopt); }

QCoro::Task<> NewPersonCard::fromIdCardPicture()
{
    QPointer<NewPersonCard> self(this);
    std::shared_ptr<ApiClient> client = services_.session ? services_.session->client() : nullptr;
    if (!client) co_return;
    std::optional<QByteArray> picked;
    try {
        picked = co_await PhotoSources::choose(this);
    } catch (const std::exception& e) {
        if (self) showMessage(this, QStringLiteral("Could not open the picture: ") + QString::fromUtf8(e.what()), {.error = true});
        co_return;
    }
    if (!picked || !self) co_return;
    const QByteArray original = *picked;
    QFuture<std::optional<QByteArray>> prepared = QtConcurrent::run(WorkThreads::pool(), [original] { return prepareIdCardPhoto(original); });
    const std::optional<QByteArray> ready = co_await prepared;
    if (!self) co_return;
    const QByteArray jpeg = ready ? *ready : original;

    // Not to be dismissed while the server reads.
    auto* reading = new QDialog(window());
    reading->setObjectName(QStringLiteral("new-person-reading"));
    reading->setWindowFlags(reading->windowFlags() & ~Qt::WindowCloseButtonHint);
    reading->setModal(true);
    auto* l = new QHBoxLayout(reading);
    auto* spinner = new QProgressBar(reading);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(60);
    l->addWidget(spinner);
    l->addWidget(new QLabel(QStringLiteral("Reading the identity card..."), reading));
    reading->installEventFilter(this);
    reading->open();
    QPointer<QDialog> readingShown(reading);

    IdCardData data;
    std::optional<QString> problem;
    const auto steps = [&]() -> QCoro::Task<> {
        RequestOptions request{.waitMillis = idCardReadMillis, .repeatable = false};
        const ApiResponse answer = co_await client->send("POST", QStringLiteral("/api/office/id-card"), std::nullopt, jpeg,
                                                         QStringLiteral("image/jpeg"),
                                                         std::move(request));
        const JsonObject body = ApiClient::decode(answer);
        const Json* values = body.if_contains("data");
        data = IdCardData::fromJson(values && values->is_object() ? values->as_object() : JsonObject{});
        if (!data.hasName()) problem = QStringLiteral("The name could not be read. Please type it, or try a sharper photo.");
    };
    const CallResult<void> read = co_await tryCall(steps);
    if (!read) {
        data = IdCardData{};
        problem = read.refusalOr(QStringLiteral("Reading identity cards needs a connection to the server."));
    }
    if (readingShown) {
        readingShown->removeEventFilter(this);
        readingShown->deleteLater();
        readingShown->hide();
    }
    if (!self) co_return;
    co_await review(data, std::nullopt, problem);
}

bool NewPersonCard::eventFilter(QObject* watched, QEvent* event)
{
    // The reading dialog stays until the answer: Escape and closing do nothing.
    if (watched->objectName() == u"new-person-reading") {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) return true;
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> NewPersonCard::review(IdCardData data, std::optional<QByteArray> photo, std::optional<QString> problem)
{
    QPointer<NewPersonCard> self(this);
    const std::optional<QByteArray> shown = data.hasName() && !problem ? photo : std::nullopt;
    auto* dialog = new NewPersonDialog(newPersonFormOf(data), shown, window());
    if (problem) dialog->showReadNote(*problem, true);
    else if (data.hasName() && !shown) dialog->showReadNote(QStringLiteral("Read from the identity card. Check it before creating the account."), false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The form goes with the dialog; its texts are read as it closes.
    auto typed = std::make_shared<NewPersonForm>();
    connect(dialog, &QDialog::finished, dialog, [dialog, typed] { *typed = dialog->form(); });
    const ModalResult<int> closed = dialogClosed(dialog);
    dialog->open();
    const std::optional<int> code = co_await closed;
    if (!self) co_return;
    if (!code || *code != QDialog::Accepted) {
        Q_EMIT finished();
        co_return;
    }
    co_await create(*typed, photo);
}

QCoro::Task<> NewPersonCard::create(NewPersonForm form, std::optional<QByteArray> photo)
{
    QPointer<NewPersonCard> self(this);
    const auto end = [&] {
        if (self) Q_EMIT finished();
    };
    if (form.firstName.trimmed().isEmpty() && form.lastName.trimmed().isEmpty()) {
        showMessage(this, QStringLiteral("A name is needed"), {.error = true});
        end();
        co_return;
    }
    if (services_.repo) {
        const QList<Person> same = peopleNamed(*services_.repo, form.firstName, form.lastName);
        if (!same.isEmpty()) {
            const bool go = co_await addAnyway(window(), same);
            if (!self) co_return;
            if (!go) {
                end();
                co_return;
            }
        }
    }
    std::shared_ptr<ApiClient> client = services_.session ? services_.session->client() : nullptr;
    const QString offline = QStringLiteral("Creating accounts needs a connection to the server");
    if (!client) {
        if (self) showMessage(this, offline, {.error = true});
        end();
        co_return;
    }
    const CallResult<JsonObject> made = co_await tryCall(client->postJson(QStringLiteral("/api/admin/users"), accountRequest(form)));
    if (!made) {
        // No server answering (status 0) is no refusal of the account.
        if (self) showMessage(this, made.refusalOr(offline), {.error = true});
        end();
        co_return;
    }
    const JsonObject& answer = *made;
    if (!self) co_return;
    if (services_.sync) co_await services_.sync->syncNow();
    if (!self) co_return;
    const QString userId = JsonMembers::stringOr(answer, "userId");
    if (photo && !userId.isEmpty() && services_.repo) {
        const QByteArray face = *photo;
        QFuture<std::optional<QByteArray>> squared = QtConcurrent::run(WorkThreads::pool(), [face] { return prepareProfilePhoto(face); });
        const std::optional<QByteArray> jpeg = co_await squared;
        if (!self) co_return;
        // A picture that does not decode is left out; the account exists without it.
        if (jpeg) services_.repo->patch(Person::recordType, userId, {{"photo", toJson(services_.repo->addBlob(*jpeg, QStringLiteral("image/jpeg")))}});
    }
    Q_EMIT created(userId);
    const QString email = form.privateEmail.trimmed();
    auto* login =
        new LoginCreatedDialog(JsonMembers::stringOr(answer, "username"), JsonMembers::stringOr(answer, "password"), email, window());
    login->setAttribute(Qt::WA_DeleteOnClose);
    const PeopleServices services = services_;
    QPointer<LoginCreatedDialog> shown(login);
    connect(login, &LoginCreatedDialog::sendRequested, login, [shown, services, userId, email] {
        [](QPointer<LoginCreatedDialog> dialog, PeopleServices s, QString id, QString to) -> QCoro::Task<> {
            const bool sent = co_await sendLoginByMail(dialog, s, id, to);
            if (sent && dialog) dialog->accept();
        }(shown, services, userId, email);
    });
    const ModalResult<int> closed = dialogClosed(login);
    login->open();
    const std::optional<int> closedWith = co_await closed;
    if (!self) co_return;
    if (closedWith == LoginCreatedDialog::giveRoles && !userId.isEmpty()) pushPage(this, new PersonAdmin(services_, userId));
    end();
}
