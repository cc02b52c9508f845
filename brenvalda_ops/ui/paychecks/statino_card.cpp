/*
 * Shows a person's monthly statement as a card and turns the same records into a PDF. The card
 * reads the paycheck and the statement once, when it is made; whether the paycheck may be edited
 * decides which buttons and suggestions appear. Adding, editing, taking a suggestion and removing
 * end in a patch of the paycheck under the key of one training row. openStatino loads signatures,
 * lays out the document, has a worker paint it and pushes the viewer. Code that waits in between
 * checks that its widget still exists before going on.
 */
#include "ui/paychecks/statino_card.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "model/number.h"
#include "pdf/resources.h"
#include "personnel/statino_modern_pdf.h"
#include "personnel/pay.h"
#include "personnel/statino.h"
#include "services/api_exception.h"
#include "services/pdf_resources.h"
#include "services/repo.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "ui/shared/pdf/pdf_worker.h"
#include "ui/shared/pdf/work_busy.h"
#include "ui/paychecks/paycheck_actions.h"
#include "ui/paychecks/tng_dialog.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <map>

namespace {

// The dash marks an unset duration and keeps it apart from a stored zero, which goes through
// hoursText.
QString statinoCardDuration(const std::optional<qint64>& minutes)
{
    return minutes ? hoursText(*minutes) : QStringLiteral("-");
}

} // namespace

namespace StatinoMonths {

// Tries the clock form first, then a plain number of hours. "1:30" gives 1 * 60 + 30 = 90, and
// "1.5" gives 1.5 * 60 = 90 as well. An empty result means no usable duration and is not the same
// as 0 minutes.
std::optional<qint64> minutesOf(const QString& typed)
{
    // Hours beyond this are no working time; they would also overflow the minute count.
    constexpr qint64 maxHours = 1'000'000;
    // One digit after the colon is taken as it stands: "1:5" is 65 minutes, not 1:50.
    static const QRegularExpression clock(QStringLiteral("^(\\d+):(\\d{1,2})$"));
    if (const auto m = clock.match(typed.trimmed()); m.hasMatch()) {
        const std::optional<Number> h = Numbers::parse(m.captured(1));
        // The limit is tested before multiplying, so the hours add at most 1,000,000 * 60 =
        // 60,000,000 minutes.
        if (!h || !h->isWhole() || h->toInt() > maxHours) return std::nullopt;
        return h->toInt() * 60 + m.captured(2).toInt();
    }
    const std::optional<Number> hours = Numbers::parse(typed);
    // Tested as a double before rounding, because llround has no defined result for a value its
    // type cannot hold.
    if (!hours || std::abs(hours->toDouble()) > maxHours) return std::nullopt;
    // Rounds to the nearest minute: 0.33 hours are 19.8 minutes and give 20.
    return std::llround(hours->toDouble() * 60);
}

} // namespace StatinoMonths

// The user id and month come by value because the coroutine outlives the click that starts it. It
// can end without a viewer in three ways: the widget is gone, the work was cancelled, or a failure
// was shown as a message.
QCoro::Task<> openStatino(QWidget* context, Repo& repo, QString userId, QString month, bool modern)
{
    QPointer<QWidget> self(context);
    // The layouts read images synchronously: the signatures are fetched before.
    std::map<QString, QByteArray> images;
    // At most two images: the signature sent with the paycheck and the person's own. Either may be
    // missing, and an id without bytes stays out of the map, so the layout is given nullopt for
    // it.
    QStringList wanted;
    if (const std::optional<Paycheck> p = PaycheckLookups::paycheck(repo, userId, month); p && p->sentSignature())
        wanted << *p->sentSignature();
    if (const std::optional<Person> person = Lookups::person(repo, userId); person && person->signatureId())
        wanted << *person->signatureId();
    for (const QString& id : wanted) {
        const std::optional<QByteArray> bytes = co_await repo.blob(id);
        if (bytes) images[id] = *bytes;
    }
    // The widget may have gone while the images loaded. Nothing suspends between this check and
    // the wait for the worker, so context can be used until then.
    if (!self) co_return;
    QByteArray pdf;
    QString failure;
    try {
        const StatinoMonth statement = StatinoLookups::statino(repo, userId, month);
        const StatinoBlob blob = [&images](const QString& id) -> std::optional<QByteArray> {
            const auto it = images.find(id);
            return it == images.end() ? std::nullopt : std::optional<QByteArray>(it->second);
        };
        // Laid out here from the records; painted on a worker.
        Pdf::Document laidOut = modern ? StatinoModernPdf::document(appPdfResources(), repo, userId, month, statement, blob)
                                       : StatinoPdf::document(appPdfResources(), repo, userId, month, statement, blob);
        // Lives until the end of the try block and so spans the wait for the worker, which gets
        // its control.
        WorkBusy busy(context, QStringLiteral("Making the PDF"));
        PdfWork saved = co_await saveOnWorker(std::move(laidOut), busy.control());
        if (saved.cancelled) co_return;
        pdf = saved.value;
        failure = saved.error;
    } catch (...) {
        // Catches errors from reading, layout and the wait alike. The text is only kept here,
        // since the widget has to be checked again before a message can be shown on it.
        failure = ApiException::textOf(std::current_exception());
    }
    if (!self) co_return;
    if (!failure.isEmpty()) {
        showMessage(context, QStringLiteral("Statino not possible: ") + failure, {.error = true});
        co_return;
    }
    pushPage(context, new PdfViewScreen(pdf, Statino::fileName(month, Lookups::person(repo, userId), userId)));
}

// Builds the card from the records as they are now; nothing here listens for later changes. The
// repo reference is kept for the buttons, so the repo has to outlive the card.
StatinoCard::StatinoCard(Repo& repo, const QString& userId, const QString& month, QWidget* parent)
    : QWidget(parent), repo_(repo), userId_(userId), month_(month)
{
    setObjectName(QStringLiteral("statino-card"));
    const std::optional<Paycheck> paycheck = PaycheckLookups::paycheck(repo, userId, month);
    const bool editable = PaycheckActions::canEdit(repo.signedInPerson(), userId, paycheck);
    const StatinoMonth s = StatinoLookups::statino(repo, userId, month);
    const int service = s.serviceDays();

    // Made whether or not the month is editable, as the PDF only reads the records.
    QWidget* pdf = pdfButton();
    auto* card = new SectionCard(QStringLiteral("Statino Piloti"),
                                 {.subtitle = counted(service, QStringLiteral("service day")) + QStringLiteral(" · ") +
                                              QString::number(s.diarie()) + QStringLiteral(" per-diem · costs and travel ") +
                                              Paycheck::formatEuro(s.total()),
                                  .icon = QStringLiteral("assignment"),
                                  .trailing = pdf});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);

    card->addWidget(tngHead(editable));
    // Suggestions are looked up only while the month is editable, because taking one writes to the
    // paycheck. The hint below therefore appears in a locked month as soon as it has no training
    // rows.
    const QList<TngRow> offers = editable ? StatinoLookups::suggestedTng(repo, userId, month) : QList<TngRow>{};
    if (s.training.isEmpty() && offers.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No training given this month. Instructors and examiners add it here."));
        none->setObjectName(QStringLiteral("tng-none"));
        none->setWordWrap(true);
        card->addWidget(none);
    }
    for (const TngRow& row : s.training) card->addWidget(tngEntry(row, editable));
    for (const TngRow& offer : offers) card->addWidget(offerEntry(offer));
}

// The PDF menu: the company layout or the modern one.
QWidget* StatinoCard::pdfButton()
{
    auto* pdf = new QToolButton;
    pdf->setObjectName(QStringLiteral("statino-pdf"));
    pdf->setToolTip(QStringLiteral("Statino PDF"));
    pdf->setText(QStringLiteral("PDF"));
    // The button has no action of its own: a press opens the menu at once.
    pdf->setPopupMode(QToolButton::InstantPopup);
    // setMenu does not take ownership, so the button is made the menu's parent to have it deleted
    // along with it.
    auto* menu = new QMenu(pdf);
    QAction* classic = menu->addAction(QStringLiteral("PDF (company layout)"));
    classic->setObjectName(QStringLiteral("statino-pdf-classic"));
    QAction* modern = menu->addAction(QStringLiteral("PDF (modern layout)"));
    modern->setObjectName(QStringLiteral("statino-pdf-modern"));
    connect(classic, &QAction::triggered, this, [this] { openStatino(this, repo_, userId_, month_, false); });
    connect(modern, &QAction::triggered, this, [this] { openStatino(this, repo_, userId_, month_, true); });
    pdf->setMenu(menu);
    return pdf;
}

// The training heading, with the add button while the month is editable.
QWidget* StatinoCard::tngHead(bool editable)
{
    auto* head = new QWidget;
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    auto* headTitle = new QLabel(QStringLiteral("Training given (TNG)"));
    headTitle->setProperty("textStyle", QStringLiteral("titleSmall"));
    headRow->addWidget(headTitle, 1);
    if (editable) {
        auto* add = new QPushButton(QStringLiteral("Add"));
        add->setObjectName(QStringLiteral("tng-add"));
        add->setFlat(true);
        connect(add, &QPushButton::clicked, this, [this] {
            const QStringList dates = Paycheck::datesOf(month_);
            const QString today = todayIso(QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC));
            // Starts on today if it falls in this month, otherwise on the month's first listed
            // date; value(0) gives an empty string should the list be empty. The fresh key matters
            // because edit saves under it, and a key already in use would overwrite that row.
            TngRow row{.key = newId(), .date = dates.contains(today) ? today : dates.value(0)};
            edit(row);
        });
        headRow->addWidget(add);
    }
    return head;
}

// One training given; tapped to edit, with a remove button, while the month is editable.
QWidget* StatinoCard::tngEntry(const TngRow& row, bool editable)
{
    QWidget* trailing = nullptr;
    if (editable) {
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("tng-remove-") + row.key);
        remove->setToolTip(QStringLiteral("Remove"));
        remove->setText(QStringLiteral("Remove"));
        connect(remove, &QToolButton::clicked, this, [this, key = row.key] { removeRow(key); });
        trailing = remove;
    }
    // A blank type shows as "Training", and the separator is added only with an applicant: type
    // "TRI" and applicant "ATO" give "TRI · ATO".
    const QString title = (row.type.trimmed().isEmpty() ? QStringLiteral("Training") : row.type) +
                          (row.applicant.isEmpty() ? QString() : QStringLiteral(" · ") + row.applicant);
    auto* entry = new ListEntry(title, {.icon = QStringLiteral("school"),
                                        .subtitle = formDate(row.date) + QStringLiteral(" · ") + label(row.category) +
                                                    QStringLiteral(" · ") + statinoCardDuration(row.minutes),
                                        .trailing = trailing,
                                        .tappable = editable});
    entry->setObjectName(QStringLiteral("tng-") + row.key);
    // The row is copied into the callback, so the dialog opens with the values this card was built
    // from.
    if (editable) connect(entry, &TapArea::tapped, this, [this, row] { edit(row); });
    return entry;
}

// A training mission of the month not yet in the statement, offered with an add button.
QWidget* StatinoCard::offerEntry(const TngRow& offer)
{
    auto* take = new QPushButton(QStringLiteral("Add"));
    // The duty id tells the offers' widgets apart by name; an offer without one gets the bare
    // prefix.
    take->setObjectName(QStringLiteral("tng-offer-add-") + offer.dutyId.value_or(QString()));
    take->setFlat(true);
    connect(take, &QPushButton::clicked, this, [this, offer] {
        // A new key of its own: the duty id inside the row keeps the offer from coming back.
        PaycheckActions::patch(repo_, userId_, month_, {{Statino::tngKey(newId()), Json(offer.toJson())}});
    });
    const QString title = offer.type + (offer.applicant.isEmpty() ? QString() : QStringLiteral(" · ") + offer.applicant);
    auto* entry = new ListEntry(title, {.icon = QStringLiteral("flight"),
                                        .subtitle = formDate(offer.date) + QStringLiteral(" · Training mission") +
                                                    (offer.minutes ? QStringLiteral(" · ") + hoursText(*offer.minutes) : QString()),
                                        .trailing = take});
    entry->setObjectName(QStringLiteral("tng-offer-") + offer.dutyId.value_or(QString()));
    return entry;
}

// Opens the dialog for a new or an existing row and waits without blocking the event loop. Nothing
// is written before Save; the whole row then replaces what is stored under its key. For a new row,
// Cancel therefore leaves no trace.
QCoro::Task<> StatinoCard::edit(TngRow row)
{
    QPointer<StatinoCard> self(this);
    auto* dialog = new TngDialog(this, row, month_);
    // The callbacks hold copies of this and complete the same result that the coroutine awaits
    // below.
    ModalResult<bool> done;
    connect(dialog, &QDialog::finished, dialog, [done](int code) { done.complete(code == QDialog::Accepted); });
    // A dialog destroyed without finishing, for instance together with its window, would otherwise
    // leave the coroutine waiting for good.
    connect(dialog, &QObject::destroyed, [done] { done.complete(false); });
    std::optional<TngRow> edited;
    // Here result() is TngDialog's edited row, not the int code of QDialog. It is read in the
    // signal because the dialog deletes itself on closing.
    connect(dialog, &QDialog::accepted, dialog, [dialog, &edited] { edited = dialog->result(); });
    dialog->open();
    const bool saved = (co_await done).value_or(false);
    // The dialog belongs to the window and not to the card, so the card can be gone by the time
    // Save is pressed.
    if (!saved || !edited || !self) co_return;
    PaycheckActions::patch(repo_, userId_, month_, {{Statino::tngKey(edited->key), Json(edited->toJson())}});
}

// Takes the key by value, as the card and its rows may be replaced while the question is open. If
// this card is gone by the answer, nothing is written.
QCoro::Task<> StatinoCard::removeRow(QString key)
{
    QPointer<StatinoCard> self(this);
    if (!co_await confirmDelete(this, QStringLiteral("this training")) || !self) co_return;
    // A null value under the row's key takes the row out. The key is spelled out here and has to
    // match the one Statino::tngKey gives when rows are saved.
    PaycheckActions::patch(repo_, userId_, month_, {{QStringLiteral("tng.") + key, Json()}});
}
