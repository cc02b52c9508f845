/*
 * Builds the form for a new person, checks part of what was typed and hands the texts back. The
 * constructor makes a line edit for each entry, filled from the given form, and keeps it in
 * fields_ under a key. The check behind "Create account" and form() both reach the edits through
 * field(), so the keys tie the three together. The dialog is accepted by that button only when the
 * date of birth and the weight pass; otherwise it stays open with the messages under the fields.
 * Nothing is stored here: form() only reads the texts.
 */
#include "ui/people/new_person_dialog.h"

#include "ui/theme/screen_colours.h"
#include "ui/widgets/field_check.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The chip's photo, 120 high with rounded corners; nullptr when the bytes are no picture.
QLabel* newPersonChipPhoto(const QByteArray& bytes)
{
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) return nullptr;
    // The width follows the height, so a photo of 240 x 320 becomes 90 x 120.
    const QImage scaled = image.scaledToHeight(120, Qt::SmoothTransformation);
    QPixmap rounded(scaled.size());
    // A new pixmap starts with undefined content. The clip keeps the image out of the corners, so
    // without this fill they would show whatever was there.
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rounded.rect()), 8, 8);
    painter.setClipPath(clip);
    painter.drawImage(0, 0, scaled);
    // The painter has to let go of the pixmap before the label takes it.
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
    // The key names the widget and is also what field() searches for, so a key changed here must
    // change in form() and in the check below too. The lambda captures by reference and is used
    // only while the constructor runs.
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
    // What cannot be read is said under the field and creates nothing, rather than going unsaid.
    auto* birthProblem = new FieldMessage(field(QStringLiteral("birthDate")));
    form->addRow(QString(), birthProblem);
    add("birthPlace", QStringLiteral("Place of birth"), initial.birthPlace);
    add("taxCode", QStringLiteral("Tax code (codice fiscale)"), initial.taxCode);
    add("privateEmail", QStringLiteral("Private e-mail"), initial.privateEmail);
    form->addRow(QString(), new QLabel(QStringLiteral("The login can be sent here")));
    add("phone", QStringLiteral("Phone"), initial.phone);
    add("weight", QStringLiteral("Weight"), initial.weight);
    auto* weightProblem = new FieldMessage(field(QStringLiteral("weight")));
    form->addRow(QString(), weightProblem);
    form->addRow(QString(), new QLabel(QStringLiteral("For mass & balance; the person can correct it")));
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("new-person-cancel"));
    auto* create = new QPushButton(QStringLiteral("Create account"));
    create->setObjectName(QStringLiteral("new-person-create"));
    // Enter in a field then presses this button, so it goes through the same checks as a click.
    create->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(create);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Both problems are worked out and passed on before the decision, so one click reports both
    // fields and a corrected field gets its empty result.
    connect(create, &QPushButton::clicked, this, [this, birthProblem, weightProblem] {
        const std::optional<QString> birth = FieldCheck::dateProblem(field(QStringLiteral("birthDate"))->text());
        // Whether a weight is one the server takes is the server's to say; a text that is no
        // number is not sent as the usual 80 kg.
        const QString typedWeight = field(QStringLiteral("weight"))->text();
        // A blank weight passes, as does a text that reads as a number; the infinite limits leave
        // its size unjudged. "abc" gives the message.
        const std::optional<QString> weight =
            typedWeight.trimmed().isEmpty() || FieldCheck::readNumber(typedWeight, {.min = -HUGE_VAL, .max = HUGE_VAL})
                ? std::nullopt
                : std::optional(QStringLiteral("Not a number: write the weight in kilograms, such as 80"));
        birthProblem->showProblem(birth);
        weightProblem->showProblem(weight);
        // With two problems the focus goes to the upper field, the date of birth.
        if (birth) field(QStringLiteral("birthDate"))->setFocus();
        else if (weight) field(QStringLiteral("weight"))->setFocus();
        else accept();
    });
    setMinimumWidth(420);
}

// The key must match exactly, case included. An unknown key gives nullptr, which form() and the
// check do not test for, as they ask only for keys added in the constructor.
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
    // The cast relies on the constructor having installed a QVBoxLayout. Index 0 puts the newest
    // note on top of earlier ones.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, note);
}

// The texts are returned as typed, without trimming or conversion, so the weight is still a text
// here.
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
