/*
 * Asks for what opens the card's chip, either the CAN or the card number with two dates, filled in
 * beforehand with what the camera read. Both pages exist for the dialog's whole life, and
 * setMode() shows one of them. scan() looks only at the page that is showing, builds the key from
 * it and accepts the dialog; if that fails, the reason appears in the message line and the dialog
 * stays open. So an accepted dialog has its key in key_.
 */
#include "ui/people/chip_key_dialog.h"

#include "icao_access_key.h"
#include "services/id_chip.h"
#include "ui/people/new_person_parts.h"
#include "ui/theme/screen_colours.h"
#include "util/dates.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QString chipErrorColour() { return QStringLiteral("color: %1;").arg(cssColour(ScreenColours::now().red)); }

} // namespace

ChipKeyDialog::ChipKeyDialog(const IdCardData& camera, const std::optional<QString>& hint, ChipKeyMode mode, QWidget* parent)
    : QDialog(parent), mode_(mode)
{
    setObjectName(QStringLiteral("chip-key"));
    setWindowTitle(QStringLiteral("Scan identity card"));
    setMinimumWidth(400);
    auto* col = new QVBoxLayout(this);
    col->addLayout(NewPersonParts::titleRow(QStringLiteral("nfc"), QStringLiteral("Scan identity card")));

    // The switch, both pages and the message label have to exist before the connections and
    // setMode() below, which use them all.
    buildModeSwitch(col);
    col->addWidget(buildCanPage(camera));
    col->addWidget(buildDatesPage(camera));

    message_ = new QLabel;
    message_->setObjectName(QStringLiteral("chip-key-message"));
    message_->setWordWrap(true);
    message_->setStyleSheet(chipErrorColour());
    col->addWidget(message_);

    buildButtons(col);
    // Enter scans from the last field of either page; in the number and birth fields it does
    // nothing, since no button here is a default one.
    connect(can_, &QLineEdit::returnPressed, this, &ChipKeyDialog::scan);
    connect(expiry_, &QLineEdit::returnPressed, this, &ChipKeyDialog::scan);
    connect(canMode_, &QPushButton::clicked, this, [this] { setMode(ChipKeyMode::can); });
    connect(datesMode_, &QPushButton::clicked, this, [this] { setMode(ChipKeyMode::dates); });
    // Has to come before the hint is put in, because it clears the message line.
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
    // A button group is exclusive by default, so checking one button unchecks the other, and a
    // click on the checked one leaves it checked.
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
    can_ = new QLineEdit(camera.can.value_or(QString()));
    can_->setObjectName(QStringLiteral("chip-key-can"));
    can_->setPlaceholderText(QStringLiteral("123456"));
    can_->setMaxLength(6);
    // Also accepts fewer than six digits. A line edit emits returnPressed only for acceptable
    // text, so a stricter pattern would make Enter on a short CAN do nothing, where scan() now
    // explains what is wrong.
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
    // Small letters have to pass here, because the validator sees a key press before the handler
    // below turns it into a capital.
    number_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,9}")), number_));
    number_->setInputMethodHints(Qt::ImhUppercaseOnly);
    // textEdited comes only from the user's typing, so the setText() inside does not call this
    // again. setText() moves the cursor to the end, hence the restoring: a b typed in the middle
    // of CA12 gives CAb12, then CAB12 with the cursor still behind the B.
    connect(number_, &QLineEdit::textEdited, number_, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int at = number_->cursorPosition();
            number_->setText(t.toUpper());
            number_->setCursorPosition(at);
        }
    });
    // Empty when the camera found no date. The date fields are not checked while typing; scan()
    // reports what cannot be used.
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
    // Without this the dialog would press the button itself on Enter, on top of the returnPressed
    // connections, and scan() would run twice.
    scanButton->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(scanButton);
    col->addLayout(buttons);
    // Leaves without a key, as scan() sets key_ only right before it accepts.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(scanButton, &QPushButton::clicked, this, &ChipKeyDialog::scan);
}

// Only visibility changes, so what was typed on one page is still there after switching to the
// other and back. The message goes, since it spoke of the page that was left.
void ChipKeyDialog::setMode(ChipKeyMode mode)
{
    mode_ = mode;
    canMode_->setChecked(mode == ChipKeyMode::can);
    datesMode_->setChecked(mode == ChipKeyMode::dates);
    canPage_->setVisible(mode == ChipKeyMode::can);
    datesPage_->setVisible(mode == ChipKeyMode::dates);
    message_->clear();
    message_->hide();
    (mode == ChipKeyMode::can ? can_ : number_)->setFocus();
}

// Asks whether the label is shown within the dialog, so the text is also given while the dialog
// itself is not on screen.
QString ChipKeyDialog::message() const { return message_->isVisibleTo(this) ? message_->text() : QString(); }

void ChipKeyDialog::scan()
{
    // Returns nothing, so the checks below can show a text and leave scan() in one statement.
    const auto problem = [this](const QString& text) {
        message_->setText(text);
        message_->show();
    };
    // Clears the last attempt's message first, so that an old complaint does not stand beside new
    // input.
    message_->clear();
    message_->hide();
    if (mode_ == ChipKeyMode::can) {
        const QString typed = can_->text().trimmed();
        // A CAN of 12345 stops here. The trimming matters for text from the camera, which the
        // validator did not filter as it does typing.
        if (typed.size() != 6) return problem(QStringLiteral("The CAN has 6 digits."));
        try {
            // The key's constructor can refuse the text too; the user then gets the same message
            // and can correct it.
            key_ = std::make_shared<IcaoCanKey>(typed);
        } catch (const std::exception&) {
            return problem(QStringLiteral("The CAN has 6 digits."));
        }
        accept();
        return;
    }
    try {
        // The three texts go over as typed, and datesKey() judges them. When it throws, key_ is
        // not assigned, and the error's own message tells the user what to correct.
        key_ = std::make_shared<IcaoMrzKey>(IdChip::datesKey(number_->text(), birth_->text(), expiry_->text()));
    } catch (const FormatError& e) {
        return problem(e.message());
    }
    // Reached only with a new key, since the failure above has already returned.
    accept();
}
