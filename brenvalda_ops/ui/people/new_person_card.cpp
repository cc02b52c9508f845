#include "ui/people/new_person_card.h"

#include "icao_access_key.h"
#include "model/json_members.h"
#include "model/number.h"
#include "services/api_client.h"
#include "services/id_chip.h"
#include "services/image_prep.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "ui/admin/person_admin.h"
#include "ui/people/card_scanner.h"
#include "ui/people/chip_key_dialog.h"
#include "ui/people/chip_problem_dialog.h"
#include "ui/people/login_created_dialog.h"
#include "ui/people/new_person_dialog.h"
#include "ui/people/new_person_parts.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialog_closed.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/server_call.h"
#include "ui/widgets/sign_in_mail.h"
#include "util/work_threads.h"

#include <QCoroFuture>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// "This person may already exist": true for "Add anyway".
QCoro::Task<bool> newPersonAddAnyway(QWidget* parent, const QList<Person>& matches)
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

// Swallows Escape and closing: the reading ends by itself.
class ChipReadingGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) return true;
        return QObject::eventFilter(watched, event);
    }
};

// "Hold the card against the phone", with the reader's progress (moving until the first value).
QDialog* chipReadingDialog(QWidget* parent, QProgressBar*& bar)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("chip-reading"));
    dialog->setWindowTitle(QStringLiteral("Hold the card against the phone"));
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowCloseButtonHint);
    dialog->setModal(true);
    dialog->installEventFilter(new ChipReadingGuard(dialog));
    auto* col = new QVBoxLayout(dialog);
    col->addLayout(NewPersonParts::titleRow(QStringLiteral("contactless"), QStringLiteral("Hold the card against the phone")));
    auto* text = new QLabel(QStringLiteral("Lay the card flat on the back of the phone and keep it still until the reading is done."));
    text->setWordWrap(true);
    col->addWidget(text);
    bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("chip-reading-progress"));
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    col->addWidget(bar);
    dialog->setMinimumWidth(360);
    return dialog;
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

QCoro::Task<> NewPersonCard::withoutIdCard() { co_await review(IdCardData(), std::nullopt); }

QCoro::Task<> NewPersonCard::fromIdCardPicture()
{
    QPointer<NewPersonCard> self(this);
    std::shared_ptr<ApiClient> client = services_.session ? services_.session->client() : nullptr;
    // A session comes with its store.
    if (!client || !services_.repo) co_return;
    std::optional<QByteArray> picked;
    try {
        picked = co_await PhotoSources::choose(this, *services_.repo);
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
            const bool go = co_await newPersonAddAnyway(window(), same);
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

// The new person from the chip of an identity card: the camera scan for the key, the key
// dialog, the reading with its progress and the problem dialog with the ways on.
QCoro::Task<> NewPersonCard::fromChip()
{
    // The scanner's camera and text reading are the store's.
    if (!services_.repo) co_return;
    QPointer<NewPersonCard> self(this);
    // The scanner is a page of the window; the sheet holding this card steps aside meanwhile.
    QPointer<BottomSheet> sheet(BottomSheet::of(this));
    if (sheet) sheet->hide();
    const std::optional<IdCardData> scanned = co_await scanCardWithCamera(this, *services_.repo);
    if (sheet) sheet->show();
    if (!self || !scanned) co_return;
    const IdCardData camera = *scanned;

    const std::shared_ptr<const IcaoAccessKey> derived = IdChip::keyFrom(camera);
    ChipKeyMode mode = ChipKeyMode::can;
    if (derived ? !std::dynamic_pointer_cast<const IcaoCanKey>(derived) : camera.documentNumber.has_value()) mode = ChipKeyMode::dates;
    std::optional<QString> hint;
    if (derived) hint = QStringLiteral("Read from the card. Check it, tap Scan, then hold the card against the phone.");
    else if (camera.can || camera.documentNumber) hint = QStringLiteral("Not everything was read. Type what is missing.");

    while (self) {
        auto* ask = new ChipKeyDialog(camera, hint, mode, window());
        ask->setAttribute(Qt::WA_DeleteOnClose);
        auto key = std::make_shared<std::shared_ptr<const IcaoAccessKey>>();
        connect(ask, &QDialog::finished, ask, [ask, key](int code) {
            if (code == QDialog::Accepted) *key = ask->key();
        });
        const ModalResult<int> asked = dialogClosed(ask);
        ask->open();
        const std::optional<int> code = co_await asked;
        if (!self || !code || *code != QDialog::Accepted || !*key) co_return;
        const bool usedDates = !std::dynamic_pointer_cast<const IcaoCanKey>(*key);

        QProgressBar* bar = nullptr;
        QPointer<QDialog> reading(chipReadingDialog(window(), bar));
        reading->open();
        QPointer<QProgressBar> progress(bar);
        const IdChip::Progress onProgress = [progress](double fraction) {
            if (!progress) return;
            progress->setRange(0, 1000);
            progress->setValue(int(qBound(0.0, fraction, 1.0) * 1000));
        };
        const std::shared_ptr<const IcaoAccessKey> chosen = *key;
        const CallResult<ChipRead> read = co_await tryCall(IdChip::read(chosen, onProgress));
        if (reading) {
            reading->hide();
            reading->deleteLater();
        }
        if (!self) co_return;
        if (read) {
            const IdCardData merged = IdChip::withPhoto(read->data, camera);
            const std::optional<QByteArray> face = read->photo;
            co_await review(merged, face);
            co_return;
        }
        const std::exception_ptr failure = read.failure();
        if (NewPersonParts::is<NfcCancelledException>(NewPersonParts::causeOf(failure)) || NewPersonParts::is<NfcCancelledException>(failure)) co_return;

        auto* problem = new ChipProblemDialog(failure, usedDates, window());
        problem->setAttribute(Qt::WA_DeleteOnClose);
        auto next = std::make_shared<std::optional<ChipKeyMode>>();
        connect(problem, &QDialog::finished, problem, [problem, next] { *next = problem->answer(); });
        const ModalResult<int> answered = dialogClosed(problem);
        problem->open();
        co_await answered;
        if (!self || !*next) co_return;
        hint.reset();
        mode = **next;
    }
}
