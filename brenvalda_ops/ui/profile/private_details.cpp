/*
 * Builds the card of private details and the row of gender buttons from a Person, and hands each
 * edit as a key and a Json value to the save function it was given. Nothing here writes to the
 * repo itself, so the caller decides whose record changes and how. One dotted key, such as
 * "address.city", serves to look up the label, read the current value and save the new one. The
 * widgets show the person as it was when they were built.
 */
#include "ui/profile/private_details.h"

#include "model/person.h"
#include "ui/profile/profile_parts.h"
#include "ui/profile/tax_code_field.h"
#include "ui/shared/people/phone_field.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Pairs of field key and label, which privateDetailLabel searches in order. A key used on the card
// but absent here would show up as its own label.
const std::pair<const char*, const char*> kPrivateLabels[] = {
    {"address.street", "Street and number"}, {"address.postcode", "Postcode"},   {"address.city", "City"},
    {"address.province", "Province"},        {"address.country", "Country"},     {"birthDate", "Date of birth"},
    {"birthPlace", "Place of birth"},        {"nationality", "Nationality"},     {"taxCode", "Tax code (codice fiscale)"},
    {"emergency.name", "Emergency contact"}, {"emergency.relation", "Relation"}, {"emergency.phone", "Emergency phone"},
};

} // namespace

QString privateDetailLabel(const QString& key)
{
    for (const auto& [k, label] : kPrivateLabels)
        if (key == QLatin1String(k)) return QString::fromLatin1(label);
    // An unknown key is returned unchanged, so the caller gets a readable text instead of an empty
    // one.
    return key;
}

QWidget* makeGenderField(const Person& person, PersonSave save)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("gender"));
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(ProfileParts::text(QStringLiteral("Gender")));
    row->addSpacing(16);
    const std::optional<QString> current = person.gender();
    const std::pair<const char*, const char*> options[] = {{"male", "Male"}, {"female", "Female"}, {"other", "Other"}};
    for (const auto& [value, text] : options) {
        auto* b = new QPushButton(QString::fromLatin1(text));
        b->setObjectName(QStringLiteral("gender-") + QString::fromLatin1(value));
        b->setCheckable(true);
        // Without a stored gender the comparison is false for each option, and no button starts
        // checked.
        b->setChecked(current == QLatin1String(value));
        // A checkable button has already toggled when clicked is emitted, so isChecked() inside
        // the slot would give the new state. This copy keeps the stored choice: with "female"
        // stored, a click on Female saves null and a click on Male saves "male".
        const bool selected = b->isChecked();
        // Tapping the selected segment clears the choice.
        QObject::connect(b, &QPushButton::clicked, b, [save, value = QString::fromLatin1(value), selected] {
            save(QStringLiteral("gender"), selected ? Json(nullptr) : toJson(value));
        });
        row->addWidget(b);
    }
    row->addStretch(1);
    return w;
}

SectionCard* makePrivateDetailsCard(const Person& person, PersonSave save, const QString& note)
{
    auto* card = new SectionCard(QStringLiteral("Private details"),
                                 {.subtitle = note.isEmpty() ? QStringLiteral("Only you and the company (office, management) see "
                                                                              "these. All optional.")
                                                             : note,
                                  .icon = QStringLiteral("lock")});
    card->setObjectName(QStringLiteral("private-details"));
    // Makes one text field for a key, with label, current value and save function all taken from
    // that key. The outer lambda may capture by reference because it is used only while the card
    // is built; the inner one outlives this call and therefore copies save, key and upper.
    auto field = [&](const char* k, const QString& hint = {}, KeyboardKind keyboard = KeyboardKind::text, bool upper = false) {
        const QString key = QString::fromLatin1(k);
        // Upper case is applied before trimming, so " mi " is saved as "MI", and a field holding
        // only spaces is saved as null.
        return ProfileParts::textField(key, privateDetailLabel(key), person.personal(key),
                         [save, key, upper](const QString& t) { save(key, ProfileParts::trimmedOrNull(upper ? t.toUpper() : t)); },
                         {.hint = hint, .keyboard = keyboard});
    };
    card->addWidget(ProfileParts::text(QStringLiteral("Home address"), "title"));
    card->addWidget(field("address.street", QStringLiteral("Via Roma 1")));
    card->addWidget(ProfileParts::rowOf({{field("address.postcode", {}, KeyboardKind::number), 2}, {field("address.city"), 3}}));
    // The province is the one field here that asks for upper case.
    card->addWidget(ProfileParts::rowOf({{field("address.province", QStringLiteral("MI"), KeyboardKind::text, true), 2},
                           {field("address.country", QStringLiteral("Italia")), 3}}));
    card->addWidget(ProfileParts::text(QStringLiteral("Birth and identity"), "title"));
    const QString birth = person.personal("birthDate");
    auto* change = new QPushButton(birth.isEmpty() ? QStringLiteral("Set") : QStringLiteral("Change"));
    change->setObjectName(QStringLiteral("birthDate-change"));
    // The date is edited in a dialog and saved only on OK; Cancel leaves the record as it is. The
    // slot keeps the birth text from the time the card was built.
    QObject::connect(change, &QPushButton::clicked, change, [change, save, birth] {
        QDialog dialog(change);
        auto* col = new QVBoxLayout(&dialog);
        // A missing or unreadable date starts the editor at 1 January 1985, which is just a
        // starting point and is not saved unless OK is pressed.
        auto* edit = new QDateEdit(tryParseIsoDay(birth).value_or(QDate(1985, 1, 1)));
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // The upper limit is read each time the dialog opens, so it stays at the current day even
        // if the card was built earlier.
        edit->setDateRange(QDate(1920, 1, 1), localNow().date());
        col->addWidget(edit);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        col->addWidget(buttons);
        // The editor shows day/month/year, but the value goes through isoDate, the form that
        // tryParseIsoDay reads back when the dialog opens again.
        if (dialog.exec() == QDialog::Accepted) save(QStringLiteral("birthDate"), toJson(isoDate(edit->date())));
    });
    // With a date, the title is the date and the subtitle names the field; without one, the title
    // names the field and the subtitle says "Not set". The row itself does not react to taps, so
    // the button is the way in.
    card->addWidget(new ListEntry(birth.isEmpty() ? QStringLiteral("Date of birth") : formDate(birth),
                                  {.icon = QStringLiteral("cake"),
                                   .subtitle = birth.isEmpty() ? QStringLiteral("Not set") : QStringLiteral("Date of birth"),
                                   .trailing = change, .tappable = false}));
    card->addWidget(field("birthPlace"));
    card->addWidget(field("nationality", QStringLiteral("Italiana")));
    card->addWidget(new TaxCodeField(person, save));
    card->addWidget(ProfileParts::text(QStringLiteral("Emergency contact"), "title"));
    card->addWidget(field("emergency.name"));
    // The phone has its own widget and does not pass through field(), so its label lookup and its
    // null for empty text are repeated here.
    auto* phone = new PhoneField(person.personal("emergency.phone"),
                                 [save](const QString& t) { save(QStringLiteral("emergency.phone"), ProfileParts::trimmedOrNull(t)); },
                                 privateDetailLabel(QStringLiteral("emergency.phone")));
    card->addWidget(ProfileParts::rowOf({{field("emergency.relation", QStringLiteral("e.g. wife, father")), 1}, {phone, 1}}));
    return card;
}
