#include "ui/people/new_person.h"

#include "model/lookups.h"
#include "ui/widgets/field_check.h"
#include "util/dates.h"

#include <QRegularExpression>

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
    const std::optional<QDate> day = FieldCheck::readDate(typed);
    if (!day) return std::nullopt;
    return isoDate(*day);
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
