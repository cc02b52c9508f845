/*
 * Lets a person fill in a request form beside a live preview, then create, print or mail its PDF.
 * Edits land in typed_, and currentFill() merges them with the person, the card number and the
 * time; fields, preview and output all start from that fill. Each change redraws the fields at
 * once, while the preview waits for a pause in typing. PDFs are built on a worker, so code after
 * an await first checks that the panel still exists.
 */
#include "ui/documents/request_form_panel.h"

#include "model/lookups.h"
#include "pdf/resources.h"
#include "services/api_client.h"
#include "services/app_services.h"
#include "services/pdf_resources.h"
#include "services/repo.h"
#include "services/session.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/paint_kit.h"
#include "ui/shared/pdf/pannable_pdf.h"
#include "ui/shared/pdf/pdf_pages.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "ui/shared/pdf/pdf_worker.h"
#include "ui/shared/pdf/work_busy.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/standard_keys.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/linked_look.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/server_call.h"
#include "util/dates.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// Rethrows the stored exception to get at its text. The pointer must not be null, which holds for
// the one in send(), taken inside a catch block.
QString requestFormsFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

// The form's PDF built on a worker from copies of the values; with a control, the person may
// cancel it.
QCoro::Task<PdfWork> requestFormsBuild(RequestFill fill, RequestForm form, std::shared_ptr<WorkControl> control = {})
{
    // The work owns its copies, so the panel may change its form or be destroyed while the worker
    // is still building.
    std::function<QByteArray()> work = [fill = std::move(fill), form = std::move(form)] {
        return RequestFormPdf::build(fill, form, appPdfResources());
    };
    if (control) co_return co_await runPdfWork(std::move(work), std::move(control));
    co_return co_await runPdfWork(std::move(work));
}

// The URI-component encoding of a mail link's parts: everything but the unreserved characters.
QString requestFormsEncoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

} // namespace

// Gives the trimmed address, or none when the dialog is cancelled, closed or destroyed. The
// handlers hold copies of one ModalResult, and whichever completes it first decides the answer.
QCoro::Task<std::optional<QString>> askRequestAddress(QWidget* from, QString formTitle)
{
    QPointer<QDialog> dialog = new QDialog(from ? from->window() : nullptr);
    dialog->setObjectName(QStringLiteral("request-mail-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Send ") + formTitle + QStringLiteral(" by e-mail"));
    auto* l = new QVBoxLayout(dialog);
    auto* text = new QLabel(QStringLiteral("Your e-mail app opens with the text, and the PDF is handed over to attach. Nothing is sent "
                                           "until you send it from there."),
                            dialog);
    text->setWordWrap(true);
    l->addWidget(text);
    l->addWidget(new QLabel(QStringLiteral("Send to (e-mail address)"), dialog));
    auto* input = new QLineEdit(dialog);
    input->setObjectName(QStringLiteral("request-mail-to"));
    l->addWidget(input);
    auto* problem = new QLabel(dialog);
    problem->setObjectName(QStringLiteral("request-mail-problem"));
    problem->setStyleSheet(QStringLiteral("color:%1;").arg(cssColour(ScreenColours::now().red)));
    problem->hide();
    l->addWidget(problem);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("request-mail-cancel"));
    auto* open = new QPushButton(QStringLiteral("Open e-mail"), dialog);
    open->setObjectName(QStringLiteral("request-mail-open"));
    open->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(open);
    l->addLayout(buttons);
    ModalResult<QString> result;
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(open, &QPushButton::clicked, dialog, [dialog, input, problem, result] {
        // A shape check only: text, one @, then a domain with a dot inside, and no white space.
        // "a@b" is refused for want of the dot. On refusal the dialog stays open with the problem
        // shown under the field.
        static const QRegularExpression address(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
        const QString typed = input->text().trimmed();
        if (!address.match(typed).hasMatch()) {
            problem->setText(QStringLiteral("Type a valid e-mail address"));
            problem->show();
            return;
        }
        // The address must be completed before accept(), because accept() emits finished and the
        // handler below then completes with none.
        result.complete(typed);
        dialog->accept();
    });
    QObject::connect(dialog, &QDialog::finished, dialog, [result] { result.complete(std::nullopt); });
    // A dialog destroyed along with its window emits no finished; this keeps the awaiting code
    // from hanging.
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    dialog->open();
    input->setFocus();
    co_return co_await result;
}

// Sets the default actions, builds the layout, then draws. The dialog and mail functions are
// members, so they can be replaced after construction without touching the flows that call them.
RequestFormPanel::RequestFormPanel(PeopleServices services, RequestForm form, QWidget* parent)
    : QWidget(parent), services_(services), form_(std::move(form))
{
    setObjectName(QStringLiteral("request-form-") + form_.id);
    choosePrinter = choosePrinterWithDialog;
    share = savePdfWithDialog;
    openMail = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    askAddress = askRequestAddress;
    debounce_ = new QTimer(this);
    debounce_->setSingleShot(true);
    debounce_->setInterval(600);
    // The only place where a pause in typing releases the preview: the hold is lifted first,
    // otherwise buildPreview() would return at once.
    connect(debounce_, &QTimer::timeout, this, [this] {
        previewHeld_ = false;
        redraw();
    });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* band = new QBoxLayout(QBoxLayout::TopToBottom);
    // resizeEvent() finds the layout by this name to turn it, so the two must stay the same.
    band->setObjectName(QStringLiteral("request-band"));
    outer->addLayout(band);
    auto* left = new QWidget(this);
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    auto* fields = new QWidget(left);
    fieldsLayout_ = new QVBoxLayout(fields);
    fieldsLayout_->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(fields);
    auto* buttons = new QHBoxLayout;
    auto* createButton = new QPushButton(materialIcon(QStringLiteral("picture_as_pdf")), QStringLiteral("Create PDF"), left);
    createButton->setObjectName(QStringLiteral("request-create"));
    auto* printButton = new QPushButton(materialIcon(QStringLiteral("print")), QStringLiteral("Print"), left);
    printButton->setObjectName(QStringLiteral("request-print"));
    bindStandardKey(printButton, QKeySequence::Print);
    auto* sendButton = new QPushButton(materialIcon(QStringLiteral("mail")), QStringLiteral("Send by e-mail"), left);
    sendButton->setObjectName(QStringLiteral("request-send"));
    connect(createButton, &QPushButton::clicked, this, [this] { createPdf(); });
    connect(printButton, &QPushButton::clicked, this, [this] { printNow(); });
    connect(sendButton, &QPushButton::clicked, this, [this] { send(); });
    buttons->addWidget(createButton);
    buttons->addWidget(printButton);
    buttons->addWidget(sendButton);
    ll->addLayout(buttons);
    ll->addStretch();
    band->addWidget(left);
    auto* right = new QWidget(this);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    previewState_ = new QLabel(right);
    previewState_->setObjectName(QStringLiteral("request-preview-state"));
    previewState_->setWordWrap(true);
    rl->addWidget(previewState_);
    previewProgress_ = new QProgressBar(right);
    previewProgress_->setObjectName(QStringLiteral("request-preview-progress"));
    // An empty range makes the bar run without a percentage, as the build reports no progress to
    // it.
    previewProgress_->setRange(0, 0);
    previewProgress_->setMaximumHeight(4);
    previewProgress_->setTextVisible(false);
    previewProgress_->hide();
    rl->addWidget(previewProgress_);
    preview_ = new PannablePdf(QByteArray(), right);
    preview_->setObjectName(QStringLiteral("request-preview"));
    preview_->setMinimumHeight(520);
    rl->addWidget(preview_, 1);
    band->addWidget(right, 1);
    // The card number is asked for here, but the first drawing need not wait for it; a number that
    // arrives later redraws the fields.
    loadIdCard();
    redraw();
}

RequestFormPanel::~RequestFormPanel() { debounce_->stop(); }

// Switching to the form already shown does nothing, so what was typed survives. For another form,
// typed_ is cleared before makeRows(), which would otherwise fill the new rows with old entries.
// Lifting the hold and stopping the timer let the new form's preview start at once and not after
// the pause.
void RequestFormPanel::setForm(const RequestForm& form)
{
    if (form.id == form_.id) return;
    form_ = form;
    setObjectName(QStringLiteral("request-form-") + form_.id);
    typed_.clear();
    makeRows();
    previewHeld_ = false;
    debounce_->stop();
    redraw();
}

// Made afresh on each call, so the person and the time are those of the moment. A flow that needs
// one consistent state takes a single fill and passes it on, as createPdf() does for the file name
// and the PDF.
RequestFill RequestFormPanel::currentFill() const
{
    std::optional<Person> me = services_.repo ? services_.repo->signedInPerson() : std::nullopt;
    return RequestForms::fill(RequestContext::make(std::move(me), idCardNumber_, QDateTime::currentDateTime()), typed_);
}

void RequestFormPanel::loadIdCard()
{
    std::shared_ptr<ApiClient> client = services_.session ? services_.session->client() : nullptr;
    if (!client) return;
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
    // the coroutine and live as long as it does, whereas captures would be gone with the temporary
    // lambda at the first wait.
    [](QPointer<RequestFormPanel> self, std::shared_ptr<ApiClient> client) -> QCoro::Task<> {
        QString number;
        const CallResult<JsonObject> answer = co_await tryCall(client->getJson(QStringLiteral("/api/id-card/me")));
        // Unanswered, the number stays as it was; the fields of that source stay empty.
        if (!answer) co_return;
        // An answer without a text number leaves number empty, so it clears a number known before.
        // Only a failed call keeps the old one.
        if (const Json* n = answer->if_contains("number"); n && n->is_string()) number = toQString(n->get_string()).trimmed();
        if (!self || number == self->idCardNumber_) co_return;
        self->idCardNumber_ = number;
        self->redraw();
    }(QPointer<RequestFormPanel>(this), client);
}

// Replaces the card and all its rows to match form_. The old widgets go with deleteLater() while
// rows_ is emptied at once, so no later lookup reaches a row on its way out.
void RequestFormPanel::makeRows()
{
    for (const FieldRow& r : rows_)
        if (r.row) r.row->deleteLater();
    rows_.clear();
    if (card_) card_->deleteLater();
    card_ = new SectionCard(form_.title, {.subtitle = form_.reference, .icon = QStringLiteral("description")});
    card_->setObjectName(QStringLiteral("request-card"));
    auto* description = new QLabel(form_.description, card_);
    description->setWordWrap(true);
    description->setStyleSheet(QStringLiteral("font-size:12px;"));
    card_->addWidget(description);
    const RequestFill fill = currentFill();
    for (const RequestField& field : form_.fields) {
        FieldRow r;
        r.row = new QWidget(card_);
        auto* l = new QVBoxLayout(r.row);
        l->setContentsMargins(0, 0, 0, 4);
        l->addWidget(new QLabel(field.label, r.row));
        auto* line = new QHBoxLayout;
        r.input = new QLineEdit(RequestForms::value(form_, fill, field.id), r.row);
        r.input->setObjectName(QStringLiteral("request-") + form_.id + u'-' + field.id);
        const QString id = field.id;
        // textEdited reports only the person's own typing, not setText(). The values written by
        // decorate(), pickDate() and the relink action therefore do not come back here as typed.
        // The id is captured by value because the field reference belongs to form_, which
        // setForm() replaces.
        connect(r.input, &QLineEdit::textEdited, this, [this, id](const QString& text) { typed(id, text); });
        line->addWidget(r.input, 1);
        r.marks = new QHBoxLayout;
        r.marks->setContentsMargins(0, 0, 0, 0);
        line->addLayout(r.marks);
        l->addLayout(line);
        r.helper = new QLabel(r.row);
        r.helper->setObjectName(r.input->objectName() + QStringLiteral("/helper"));
        r.helper->setProperty("muted", true);
        l->addWidget(r.helper);
        card_->addWidget(r.row);
        rows_.insert(field.id, r);
    }
    fieldsLayout_->addWidget(card_);
}

// Brings one row into line with the fill: its text, the linked colour, the marks behind the input
// and the helper line. It runs for each field on every redraw, so it has to give the same result
// when repeated.
void RequestFormPanel::decorate(const RequestField& field, const RequestFill& fill)
{
    FieldRow& r = rows_[field.id];
    if (!r.input) return;
    const QString value = RequestForms::value(form_, fill, field.id);
    // A field that follows its source shows the source's value as it changes.
    if (!typed_.contains(field.id) && r.input->text() != value) {
        // Reached only when the text differs; setting an equal text would move the cursor to the
        // end on every redraw.
        r.input->setText(value);
        r.input->deselect();
    }
    const bool linked = RequestForms::isLinked(fill, field);
    const bool relinkable = RequestForms::canRelink(fill, field);
    // 31 / 255 is about 0.12, a light tint behind the text. An unlinked field gets an empty style
    // sheet, which takes the tint away again.
    r.input->setStyleSheet(linked ? QStringLiteral("QLineEdit{background:%1;}").arg(cssColour(withOpacity(ScreenColours::now().linkedValue, 31 / 255.0))) : QString());
    r.input->setProperty("linked", linked);
    // The marks are rebuilt each time. takeAt() hands over the layout item but not its widget, so
    // both are disposed of. The widget is hidden now and deleted later, because this can run from
    // inside the click of that very mark: relinking calls changed(), which redraws the row.
    while (QLayoutItem* item = r.marks->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QWidget* date = nullptr;
    if (field.kind == RequestFieldKind::date) {
        QToolButton* pick = iconButton(r.input->objectName() + QStringLiteral("/pick"), QStringLiteral("calendar_month"),
                                       QStringLiteral("Pick a date"));
        const QString id = field.id;
        connect(pick, &QToolButton::clicked, this, [this, id] { pickDate(id); });
        date = pick;
    }
    const QString id = field.id;
    std::function<void()> relink;
    if (relinkable)
        relink = [this, id] {
            // The typed entry goes first, so the fill read next no longer holds it. The field is
            // looked up again by id at the time of the click, not kept from when the mark was
            // made.
            typed_.remove(id);
            const RequestField* f = form_.field(id);
            if (QLineEdit* input = rows_.value(id).input; input && f) input->setText(currentFill().sourceValue(*f));
            changed();
        };
    // When there is nothing to show, a date button made above has no place in the row and is
    // discarded.
    if (QWidget* marks = LinkedLook::trailing(linked, date, relink, RequestForms::sourceName(field), r.row)) r.marks->addWidget(marks);
    else if (date) date->deleteLater();
    const QString helper = LinkedLook::helper(linked, relinkable);
    r.helper->setText(helper);
    r.helper->setVisible(!helper.isEmpty());
}

// Offers the days from 1 January five years back to 1 January five years ahead: in 2024 that is
// 2019 to 2029. Leaving the dialog without a day changes nothing.
void RequestFormPanel::pickDate(const QString& fieldId)
{
    [](QPointer<RequestFormPanel> self, QString id) -> QCoro::Task<> {
        const QDate today = localNow().date();
        const AskDayOptions options{.initial = today, .first = QDate(today.year() - 5, 1, 1), .last = QDate(today.year() + 5, 1, 1)};
        const std::optional<QDate> day = co_await askDay(self, QStringLiteral("Pick a date"), options);
        if (!self || !day) co_return;
        const QString text = formDate(isoDate(*day));
        // Picked by hand it counts as typed, also when it equals the source.
        self->typed_[id] = text;
        // setText() does not emit textEdited, so the entry in typed_ and the call to changed() are
        // made by hand here.
        if (QLineEdit* input = self->rows_.value(id).input) input->setText(text);
        self->changed();
    }(QPointer<RequestFormPanel>(this), fieldId);
}

// The common way to refresh the panel. The rows are made on the first call and then only updated,
// so the inputs keep their focus. One fill serves all fields, so they agree with each other;
// whether the preview is rebuilt too is left to its hold.
void RequestFormPanel::redraw()
{
    if (rows_.isEmpty()) makeRows();
    const RequestFill fill = currentFill();
    for (const RequestField& field : form_.fields) decorate(field, fill);
    buildPreview();
}

// Keeps or drops the person's entry for a field. With a source value of "Smith", typing "Smit"
// stores an entry, and adding the "h" removes it, so the field follows its source again. An
// emptied field is stored as empty text unless the source is empty too. Fields without a source
// always keep their entry.
void RequestFormPanel::typed(const QString& fieldId, const QString& text)
{
    const RequestField* field = form_.field(fieldId);
    if (!field) return;
    // Typing the source's value again links the field again.
    if (!field->source.isEmpty() && text == currentFill().sourceValue(*field)) typed_.remove(fieldId);
    else typed_[fieldId] = text;
    changed();
}

// While the preview is held, redraw() refreshes only the fields, and the restarted timer sets the
// time of the next build. Keys at 0, 200 and 400 ms give a single build at 1000 ms, 600 ms after
// the last one.
void RequestFormPanel::changed()
{
    debounce_->stop();
    redraw();
    debounce_->start();
}

// Sets the hold again with every build, so the next one needs the timer or a form switch to lift
// it. The raised generation marks any build still running as out of date.
void RequestFormPanel::buildPreview()
{
    if (previewHeld_) return;
    previewHeld_ = true;
    previewProgress_->show();
    makePreview(QPointer<RequestFormPanel>(this), ++previewGeneration_, currentFill());
}

QCoro::Task<> RequestFormPanel::makePreview(QPointer<RequestFormPanel> self, int generation, RequestFill fill)
{
    // The form is copied before the first wait, while the panel is known to exist; afterwards self
    // must be checked before use.
    const PdfWork built = co_await requestFormsBuild(std::move(fill), self->form_);
    // A later change or form switch asked for a newer preview.
    if (!self || generation != self->previewGeneration_) co_return;
    self->previewProgress_->hide();
    if (built.error.isEmpty()) {
        self->previewBytes_ = built.value;
        self->previewState_->clear();
        self->previewState_->hide();
        self->preview_->setBytes(self->previewBytes_);
        self->preview_->show();
    } else {
        // A failed build also drops the earlier bytes and hides the old pages, so the message
        // never stands beside a preview of other values.
        self->previewBytes_.clear();
        self->previewState_->setText(QStringLiteral("Could not show the PDF: ") + built.error);
        self->previewState_->show();
        self->preview_->hide();
    }
}

QCoro::Task<> RequestFormPanel::createPdf()
{
    QPointer<RequestFormPanel> self(this);
    const RequestFill fill = currentFill();
    // The name comes from the same fill as the PDF and is fixed before the wait, so typing during
    // the build cannot set the two apart.
    const QString fileName = RequestFormPdf::fileName(form_, fill);
    // Optional so that the busy display can be ended before the new page or a message appears, and
    // not only when the coroutine returns.
    std::optional<WorkBusy> busy(std::in_place, this, QStringLiteral("Making the PDF"));
    const PdfWork built = co_await requestFormsBuild(fill, form_, busy->control());
    // A cancelled build ends quietly, since the person asked for it.
    if (!self || built.cancelled) co_return;
    busy.reset();
    if (built.error.isEmpty()) pushPage(this, new PdfViewScreen(built.value, fileName));
    else showMessage(this, QStringLiteral("Could not make the PDF: ") + built.error, {.error = true});
}

QCoro::Task<> RequestFormPanel::printNow()
{
    QPointer<RequestFormPanel> self(this);
    const RequestFill fill = currentFill();
    const QString fileName = RequestFormPdf::fileName(form_, fill);
    std::optional<WorkBusy> busy(std::in_place, this, QStringLiteral("Making the PDF"));
    const PdfWork built = co_await requestFormsBuild(fill, form_, busy->control());
    if (!self || built.cancelled) co_return;
    busy.reset();
    if (!built.error.isEmpty()) {
        showMessage(this, QStringLiteral("Could not print: ") + built.error, {.error = true});
        co_return;
    }
    // The printer is asked for only once the PDF exists, so a failed build does not first lead
    // through the print dialog. No printer means the person backed out, and self is checked again
    // because the panel may go away while the dialog is open.
    std::shared_ptr<QPrinter> printer = choosePrinter(this, fileName);
    if (!printer || !self) co_return;
    const QString error = co_await printPdfOnWorker(this, std::move(printer), built.value, fileName);
    if (self && !error.isEmpty()) showMessage(self, error, {.error = true});
}

// Asks for the address, builds the PDF, opens a mail link and then hands over the PDF through
// share, because the link carries only address, subject and text.
QCoro::Task<> RequestFormPanel::send()
{
    QPointer<RequestFormPanel> self(this);
    // Copied before the dialog opens, so its title, the PDF and the mail texts belong to one form
    // even if setForm() runs meanwhile.
    const RequestForm form = form_;
    const std::optional<QString> to = co_await askAddress(this, form.title);
    if (!self || !to) co_return;
    const RequestFill fill = self->currentFill();
    std::optional<WorkBusy> busy(std::in_place, self.data(), QStringLiteral("Making the PDF"));
    const PdfWork built = co_await requestFormsBuild(fill, form, busy->control());
    if (!self || built.cancelled) co_return;
    busy.reset();
    QString error = built.error;
    if (error.isEmpty()) {
        try {
            const QString fileName = RequestFormPdf::fileName(form, fill);
            // Each part is encoded by itself, so a & in the subject becomes %26 and cannot begin a
            // new part of the link. The @ of the address is put back, as the encoding turns it
            // into %40.
            const QString link = QStringLiteral("mailto:") + requestFormsEncoded(*to).replace(QStringLiteral("%40"), QStringLiteral("@")) +
                                 QStringLiteral("?subject=") + requestFormsEncoded(RequestForms::withName(form.mailSubject, fill)) +
                                 QStringLiteral("&body=") + requestFormsEncoded(RequestForms::withName(form.mailBody, fill));
            bool opened = false;
            try {
                // An exception from the opener counts the same as a refusal, so the PDF is still
                // handed over below.
                opened = self->openMail(QUrl(link, QUrl::StrictMode));
            } catch (...) {
                opened = false;
            }
            if (!opened)
                showMessage(self, QStringLiteral("No e-mail app found on this device. Save the PDF and send it yourself."), {.error = true});
            // Runs whether or not a mail app opened, as the message above tells the person to save
            // the PDF. A returned error text is shown at the end.
            error = self->share(self, built.value, fileName);
        } catch (...) {
            error = requestFormsFailure(std::current_exception());
        }
    }
    if (self && !error.isEmpty()) showMessage(self, QStringLiteral("Could not prepare the e-mail: ") + error, {.error = true});
}

void RequestFormPanel::resizeEvent(QResizeEvent* event)
{
    // From 760 pixels on the preview stands beside the fields, at 759 it lies below them. Only the
    // direction of the one layout changes, so no widget is rebuilt and typed text stays.
    if (auto* band = findChild<QBoxLayout*>(QStringLiteral("request-band")))
        band->setDirection(event->size().width() >= 760 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    QWidget::resizeEvent(event);
}
