// The new person from the chip of an identity card: the camera scan for the key, the key
// dialog, the reading with its progress and the problem dialog with the ways on.
#include "ui/people/new_person.h"

#include "eid_errors.h"
#include "icao_access_key.h"
#include "icao_types.h"
#include "services/id_chip.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/dialog_closed.h"
#include "ui/people/card_scanner.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/server_call.h"
#include "util/dates.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Looked up at each call, so a dialog gets the red that is current when it is built. The string is
// set once as a style sheet and does not follow later changes.
QString chipErrorColour() { return QStringLiteral("color: %1;").arg(cssColour(ScreenColours::now().red)); }

// The error itself, or the cause a failed read wraps.
std::exception_ptr chipCauseOf(std::exception_ptr error)
{
    // Throwing the pointer again is the only standard way to see the type inside it. A null
    // pointer has to be skipped, because rethrowing null is undefined.
    try {
        if (error) std::rethrow_exception(error);
    } catch (const ChipReadException& e) {
        // Takes off one layer only; a cause that is itself a wrapper comes back as it is.
        return e.cause();
    } catch (...) {
    }
    // Reached for null and for an error of another type, so callers can pass in a failure without
    // knowing whether it is wrapped.
    return error;
}

// True for E and for types derived from it, since the catch is by reference; null gives false. It
// does not unwrap, so callers go through chipCauseOf first when the cause matters.
template <typename E>
bool chipIs(std::exception_ptr error)
{
    try {
        if (error) std::rethrow_exception(error);
    } catch (const E&) {
        return true;
    } catch (...) {
    }
    return false;
}

// The row and its widgets have no parent yet; they get one when the caller adds the row to a
// dialog's layout. The heading takes all spare width, so a long title wraps beside the icon.
QHBoxLayout* chipTitleRow(const QString& icon, const QString& title, const QColor& colour = {})
{
    auto* row = new QHBoxLayout;
    row->addWidget(new IconLabel(icon, 28, colour));
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("dialog-title"));
    heading->setProperty("textStyle", QStringLiteral("titleLarge"));
    heading->setWordWrap(true);
    row->addWidget(heading, 1);
    return row;
}

// Swallows Escape and closing: the reading ends by itself.
class ChipReadingGuard : public QObject {
public:
    using QObject::QObject;

protected:
    // Sees events before the dialog does, and returning true keeps them from it. Escape must be
    // caught here because QDialog would answer it with reject().
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            // Needed besides returning true: a close event starts out accepted, and
            // QWidget::close() would still hide the dialog if it stayed so.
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
    // The parent owns the dialog, but the caller takes it down when the read ends. The progress
    // bar goes back through the reference, so the caller can feed it.
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("chip-reading"));
    dialog->setWindowTitle(QStringLiteral("Hold the card against the phone"));
    // Changing window flags hides a visible widget, so this is done before the dialog is opened.
    // The guard below still handles close requests that come without the button.
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowCloseButtonHint);
    dialog->setModal(true);
    dialog->installEventFilter(new ChipReadingGuard(dialog));
    auto* col = new QVBoxLayout(dialog);
    col->addLayout(chipTitleRow(QStringLiteral("contactless"), QStringLiteral("Hold the card against the phone")));
    auto* text = new QLabel(QStringLiteral("Lay the card flat on the back of the phone and keep it still until the reading is done."));
    text->setWordWrap(true);
    col->addWidget(text);
    bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("chip-reading-progress"));
    // A range of 0 to 0 is Qt's busy display. The first progress value in fromChip() replaces it
    // with 0 to 1000.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    col->addWidget(bar);
    dialog->setMinimumWidth(360);
    return dialog;
}

} // namespace

// Both pages are built and filled from the camera data, whichever mode is shown. The order
// matters: the connections and setMode() use fields, buttons and the message label that the build
// steps create, and the order of adding is also the order on screen.
ChipKeyDialog::ChipKeyDialog(const IdCardData& camera, const std::optional<QString>& hint, ChipKeyMode mode, QWidget* parent)
    : QDialog(parent), mode_(mode)
{
    setObjectName(QStringLiteral("chip-key"));
    setWindowTitle(QStringLiteral("Scan identity card"));
    setMinimumWidth(400);
    auto* col = new QVBoxLayout(this);
    col->addLayout(chipTitleRow(QStringLiteral("nfc"), QStringLiteral("Scan identity card")));

    buildModeSwitch(col);
    col->addWidget(buildCanPage(camera));
    col->addWidget(buildDatesPage(camera));

    message_ = new QLabel;
    message_->setObjectName(QStringLiteral("chip-key-message"));
    message_->setWordWrap(true);
    message_->setStyleSheet(chipErrorColour());
    col->addWidget(message_);

    buildButtons(col);
    // Return scans from the CAN or the expiry date, the last field of each page. No button is a
    // default one, so Return in the other fields does not scan.
    connect(can_, &QLineEdit::returnPressed, this, &ChipKeyDialog::scan);
    connect(expiry_, &QLineEdit::returnPressed, this, &ChipKeyDialog::scan);
    // Uses clicked, which setChecked() does not emit, so setMode() can set the buttons without
    // calling itself again.
    connect(canMode_, &QPushButton::clicked, this, [this] { setMode(ChipKeyMode::can); });
    connect(datesMode_, &QPushButton::clicked, this, [this] { setMode(ChipKeyMode::dates); });
    // Has to run before the hint is set, because it clears and hides the message.
    setMode(mode);
    // The first hint stays until the user switches.
    if (hint) {
        message_->setText(*hint);
        message_->show();
    }
}

// The two ways to open the chip, side by side as one switch.
void ChipKeyDialog::buildModeSwitch(QVBoxLayout* col)
{
    auto* switchRow = new QHBoxLayout;
    switchRow->setSpacing(0);
    canMode_ = new QPushButton(QStringLiteral("CAN"));
    canMode_->setObjectName(QStringLiteral("chip-key-mode-can"));
    datesMode_ = new QPushButton(QStringLiteral("Card number and dates"));
    datesMode_->setObjectName(QStringLiteral("chip-key-mode-dates"));
    // A button group is exclusive by default: checking one button unchecks the other, and a click
    // on the checked one leaves it checked.
    auto* group = new QButtonGroup(this);
    for (QPushButton* b : {canMode_, datesMode_}) {
        b->setCheckable(true);
        b->setAutoDefault(false);
        group->addButton(b);
        switchRow->addWidget(b, 1);
    }
    col->addLayout(switchRow);
}

// The CAN printed on the front of the card.
QWidget* ChipKeyDialog::buildCanPage(const IdCardData& camera)
{
    canPage_ = new QWidget;
    auto* canCol = new QVBoxLayout(canPage_);
    canCol->setContentsMargins(0, 0, 0, 0);
    auto* canText = new QLabel(QStringLiteral("Type the CAN: the 6-digit number printed on the front of the card. It is not the card "
                                              "number that starts with letters. It opens the chip."));
    canText->setWordWrap(true);
    canCol->addWidget(canText);
    auto* canForm = new QFormLayout;
    // A camera value goes in without passing the validator, which only judges later edits; the
    // length limit does cut a longer text. The check that counts is in scan().
    can_ = new QLineEdit(camera.can.value_or(QString()));
    can_->setObjectName(QStringLiteral("chip-key-can"));
    can_->setPlaceholderText(QStringLiteral("123456"));
    can_->setMaxLength(6);
    // Zero to six digits all count as acceptable, so Return also works on a short entry and scan()
    // can then say what is wrong.
    can_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), can_));
    can_->setInputMethodHints(Qt::ImhDigitsOnly);
    canForm->addRow(QStringLiteral("CAN (6 digits)"), can_);
    canCol->addLayout(canForm);
    return canPage_;
}

// The card number with the dates of birth and expiry; the number is typed in capitals.
QWidget* ChipKeyDialog::buildDatesPage(const IdCardData& camera)
{
    datesPage_ = new QWidget;
    auto* datesCol = new QVBoxLayout(datesPage_);
    datesCol->setContentsMargins(0, 0, 0, 0);
    auto* datesText = new QLabel(QStringLiteral("Type what the front of the card shows: the card number at the top right (letters and "
                                                "digits), the date of birth and the expiry date."));
    datesText->setWordWrap(true);
    datesCol->addWidget(datesText);
    auto* datesForm = new QFormLayout;
    number_ = new QLineEdit(camera.documentNumber.value_or(QString()));
    number_->setObjectName(QStringLiteral("chip-key-number"));
    number_->setPlaceholderText(QStringLiteral("CA00000AA"));
    number_->setMaxLength(9);
    number_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,9}")), number_));
    number_->setInputMethodHints(Qt::ImhUppercaseOnly);
    // textEdited comes from the user's typing and not from setText(), so the change does not call
    // itself. setText() moves the cursor to the end, hence the saved position: typing x after CA
    // in CA12 gives CAx12 with the cursor at 3, and after the change to CAX12 it is put back at 3,
    // not 5.
    connect(number_, &QLineEdit::textEdited, number_, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int at = number_->cursorPosition();
            number_->setText(t.toUpper());
            number_->setCursorPosition(at);
        }
    });
    // The dates are plain text in the form that formDate() gives. Nothing checks them while
    // typing; scan() hands them to IdChip::datesKey().
    birth_ = new QLineEdit(camera.birthDate ? formDate(*camera.birthDate) : QString());
    birth_->setObjectName(QStringLiteral("chip-key-birth"));
    birth_->setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    expiry_ = new QLineEdit(camera.expiryDate ? formDate(*camera.expiryDate) : QString());
    expiry_->setObjectName(QStringLiteral("chip-key-expiry"));
    expiry_->setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    datesForm->addRow(QStringLiteral("Card number"), number_);
    datesForm->addRow(QStringLiteral("Date of birth"), birth_);
    datesForm->addRow(QStringLiteral("Expiry date"), expiry_);
    datesCol->addLayout(datesForm);
    return datesPage_;
}

// Push buttons in a dialog are auto-default unless told otherwise, and Return in a field could
// then press one of them; that is turned off here and on the mode buttons. Cancel ends the dialog
// without an accepted code, so fromChip() stops there.
void ChipKeyDialog::buildButtons(QVBoxLayout* col)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("chip-key-cancel"));
    cancel->setAutoDefault(false);
    auto* scanButton = new QPushButton(QStringLiteral("Scan"));
    scanButton->setObjectName(QStringLiteral("chip-key-scan"));
    scanButton->setProperty("filled", true);
    scanButton->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(scanButton);
    col->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(scanButton, &QPushButton::clicked, this, &ChipKeyDialog::scan);
}

// Shows one page and hides the other without emptying it, so text typed before a switch is still
// there after switching back. Any message is dropped, since it spoke about the earlier state.
void ChipKeyDialog::setMode(ChipKeyMode mode)
{
    mode_ = mode;
    // An exclusive group ignores unchecking its checked button. When going from CAN to dates in
    // code, this line may do nothing, and the next one then moves the check.
    canMode_->setChecked(mode == ChipKeyMode::can);
    datesMode_->setChecked(mode == ChipKeyMode::dates);
    canPage_->setVisible(mode == ChipKeyMode::can);
    datesPage_->setVisible(mode == ChipKeyMode::dates);
    message_->clear();
    message_->hide();
    (mode == ChipKeyMode::can ? can_ : number_)->setFocus();
}

// Asks for visibility relative to the dialog, so a message already set counts even before the
// dialog is on screen; isVisible() would be false until then.
QString ChipKeyDialog::message() const { return message_->isVisibleTo(this) ? message_->text() : QString(); }

// Checks only the page in use. On a problem the dialog stays open with its message; otherwise key_
// is set before accept(), because the finished handler in fromChip() reads the key during that
// call.
void ChipKeyDialog::scan()
{
    const auto problem = [this](const QString& text) {
        message_->setText(text);
        message_->show();
    };
    message_->clear();
    message_->hide();
    if (mode_ == ChipKeyMode::can) {
        const QString typed = can_->text().trimmed();
        // For example, 12345 has size 5 and stops here with the message. A text of six characters
        // goes on to IcaoCanKey, whose refusal gives the same message.
        if (typed.size() != 6) return problem(QStringLiteral("The CAN has 6 digits."));
        try {
            key_ = std::make_shared<IcaoCanKey>(typed);
        } catch (const std::exception&) {
            return problem(QStringLiteral("The CAN has 6 digits."));
        }
        accept();
        return;
    }
    try {
        // A FormatError brings its own text for the user, so it is shown as it stands.
        key_ = std::make_shared<IcaoMrzKey>(IdChip::datesKey(number_->text(), birth_->text(), expiry_->text()));
    } catch (const FormatError& e) {
        return problem(e.message());
    }
    accept();
}

// Offers the other key only when the CAN was used and access was the cause. A wrapped
// IcaoAccessException gives true after a CAN and false after dates; any other cause gives false.
bool ChipProblemDialog::offersDates(std::exception_ptr error, bool usedDates)
{
    return !usedDates && chipIs<IcaoAccessException>(chipCauseOf(error));
}

// The buttons that go on set answer_ before accept(), as the finished handler in fromChip() reads
// it then. Close rejects and leaves answer_ alone.
ChipProblemDialog::ChipProblemDialog(std::exception_ptr error, bool usedDates, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("chip-problem"));
    setWindowTitle(QStringLiteral("The card could not be read"));
    setMinimumWidth(400);
    // The technical text for the clipboard: the error's own text first, then the log if the
    // failure is a ChipReadException. The dialog itself shows IdChip::explain() instead.
    QStringList details{eidErrorText(error)};
    try {
        if (error) std::rethrow_exception(error);
    } catch (const ChipReadException& e) {
        details << e.log();
    } catch (...) {
    }
    details_ = details.join(u'\n');
    auto* col = new QVBoxLayout(this);
    col->addLayout(chipTitleRow(QStringLiteral("error"), QStringLiteral("The card could not be read"), ScreenColours::now().red));
    auto* text = new QLabel(IdChip::explain(error));
    text->setObjectName(QStringLiteral("chip-problem-text"));
    text->setWordWrap(true);
    col->addWidget(text);
    auto* copy = new QPushButton(QStringLiteral("Copy technical details"));
    copy->setObjectName(QStringLiteral("chip-problem-copy"));
    copy->setFlat(true);
    copy->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(details_);
        showMessage(this, QStringLiteral("Technical details copied"));
    });
    col->addWidget(copy, 0, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("chip-problem-close"));
    close->setAutoDefault(false);
    buttons->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    if (offersDates(error, usedDates)) {
        auto* dates = new QPushButton(QStringLiteral("Use card number and dates"));
        dates->setObjectName(QStringLiteral("chip-problem-dates"));
        dates->setAutoDefault(false);
        buttons->addWidget(dates);
        connect(dates, &QPushButton::clicked, this, [this] {
            answer_ = ChipKeyMode::dates;
            accept();
        });
    }
    auto* again = new QPushButton(QStringLiteral("Try again"));
    again->setObjectName(QStringLiteral("chip-problem-again"));
    again->setProperty("filled", true);
    again->setAutoDefault(false);
    buttons->addWidget(again);
    // Trying again returns to the kind of key that just failed. The lambda below copies the value,
    // because this local is gone by the time of the click.
    const ChipKeyMode failed = usedDates ? ChipKeyMode::dates : ChipKeyMode::can;
    connect(again, &QPushButton::clicked, this, [this, failed] {
        answer_ = failed;
        accept();
    });
    col->addLayout(buttons);
}

// The card can be destroyed during any wait, so self is checked after each one before members are
// used. Each way out is a plain return.
QCoro::Task<> NewPersonCard::fromChip()
{
    QPointer<NewPersonCard> self(this);
    // The scanner is a page of the window; the sheet holding this card steps aside meanwhile.
    QPointer<BottomSheet> sheet(BottomSheet::of(this));
    if (sheet) sheet->hide();
    const std::optional<IdCardData> scanned = co_await scanCardWithCamera(this);
    // Comes before the checks below, so the sheet is back after a cancelled scan too.
    if (sheet) sheet->show();
    if (!self || !scanned) co_return;
    const IdCardData camera = *scanned;

    const std::shared_ptr<const IcaoAccessKey> derived = IdChip::keyFrom(camera);
    ChipKeyMode mode = ChipKeyMode::can;
    // A derived key decides by its type: a CAN key opens the CAN page, any other the dates page.
    // Without a key, a card number that was read opens the dates page, and otherwise the CAN page
    // is shown.
    if (derived ? !std::dynamic_pointer_cast<const IcaoCanKey>(derived) : camera.documentNumber.has_value()) mode = ChipKeyMode::dates;
    std::optional<QString> hint;
    if (derived) hint = QStringLiteral("Read from the card. Check it, tap Scan, then hold the card against the phone.");
    else if (camera.can || camera.documentNumber) hint = QStringLiteral("Not everything was read. Type what is missing.");

    // One round asks for the key, reads the chip and ends in the review or the problem dialog.
    // Only an answer from the problem dialog starts another round, and its key dialog is filled
    // from the camera data again.
    while (self) {
        auto* ask = new ChipKeyDialog(camera, hint, mode, window());
        ask->setAttribute(Qt::WA_DeleteOnClose);
        // The dialog deletes itself on closing, so the finished handler copies the key out first.
        // The shared holder is owned by both the handler and this coroutine, so neither depends on
        // the other's lifetime.
        auto key = std::make_shared<std::shared_ptr<const IcaoAccessKey>>();
        connect(ask, &QDialog::finished, ask, [ask, key](int code) {
            if (code == QDialog::Accepted) *key = ask->key();
        });
        // Taken before open(), so the wait is in place before the user can close the dialog.
        const ModalResult<int> asked = dialogClosed(ask);
        ask->open();
        const std::optional<int> code = co_await asked;
        if (!self || !code || *code != QDialog::Accepted || !*key) co_return;
        // Judged by the key and not by mode, since the user may have switched pages in the dialog.
        const bool usedDates = !std::dynamic_pointer_cast<const IcaoCanKey>(*key);

        QProgressBar* bar = nullptr;
        // The window owns this dialog and may take it along while the read is running, hence the
        // guarded pointers here and for the bar.
        QPointer<QDialog> reading(chipReadingDialog(window(), bar));
        reading->open();
        QPointer<QProgressBar> progress(bar);
        // May be called after the bar is gone and then does nothing. Values are held between 0 and
        // 1 and scaled: 0.5 shows as 500 of 1000, and 1.3 as 1000.
        const IdChip::Progress onProgress = [progress](double fraction) {
            if (!progress) return;
            progress->setRange(0, 1000);
            progress->setValue(int(qBound(0.0, fraction, 1.0) * 1000));
        };
        const std::shared_ptr<const IcaoAccessKey> chosen = *key;
        const CallResult<ChipRead> read = co_await tryCall(IdChip::read(chosen, onProgress));
        // Runs before the check of self and for success and failure alike, so the dialog does not
        // stay behind. hide() sends no close event, so ChipReadingGuard does not stop it.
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
        // A cancelled read ends the flow without a problem dialog, whether the cancellation is the
        // failure itself or the cause inside it.
        if (chipIs<NfcCancelledException>(chipCauseOf(failure)) || chipIs<NfcCancelledException>(failure)) co_return;

        auto* problem = new ChipProblemDialog(failure, usedDates, window());
        problem->setAttribute(Qt::WA_DeleteOnClose);
        // Same pattern as the key: the answer is copied out while the dialog still exists.
        auto next = std::make_shared<std::optional<ChipKeyMode>>();
        connect(problem, &QDialog::finished, problem, [problem, next] { *next = problem->answer(); });
        const ModalResult<int> answered = dialogClosed(problem);
        problem->open();
        co_await answered;
        // No answer, as after Close, ends the flow.
        if (!self || !*next) co_return;
        // The hint spoke about the camera scan, so later rounds open without it. The answer picks
        // the page: after a failed CAN, "Use card number and dates" opens the next dialog on the
        // dates page.
        hint.reset();
        mode = **next;
    }
}
