/*
 * Turns the identity-card record into a JSON object and back. Both directions use the same key
 * names, so a key changed in one must change in the other. The two names and the birth place are
 * written even when empty, the remaining fields just when they hold a value.
 */
#include "id_chip_card.h"

namespace {

std::optional<QString> idChipCardText(const JsonObject& json, const char* key)
{
    // A missing key and a value of another type, such as null or a number, both read as none, so
    // fromJson takes incomplete objects.
    const auto* v = json.if_contains(key);
    if (!v || !v->is_string()) return std::nullopt;
    return QString::fromUtf8(v->as_string().data(), qsizetype(v->as_string().size()));
}

} // namespace

JsonObject IdCardData::toJson() const
{
    JsonObject out;
    const auto put = [&](const char* key, const std::optional<QString>& value) {
        if (value) out[key] = value->toStdString();
    };
    out["firstName"] = firstName.toStdString();
    out["lastName"] = lastName.toStdString();
    out["birthPlace"] = birthPlace.toStdString();
    put("birthDate", birthDate);
    put("sex", sex);
    put("fiscalCode", fiscalCode);
    put("documentNumber", documentNumber);
    put("expiryDate", expiryDate);
    put("can", can);
    return out;
}

IdCardData IdCardData::fromJson(const JsonObject& json)
{
    IdCardData d;
    d.firstName = idChipCardText(json, "firstName").value_or(QString());
    d.lastName = idChipCardText(json, "lastName").value_or(QString());
    d.birthPlace = idChipCardText(json, "birthPlace").value_or(QString());
    d.birthDate = idChipCardText(json, "birthDate");
    d.sex = idChipCardText(json, "sex");
    d.fiscalCode = idChipCardText(json, "fiscalCode");
    d.documentNumber = idChipCardText(json, "documentNumber");
    d.expiryDate = idChipCardText(json, "expiryDate");
    d.can = idChipCardText(json, "can");
    return d;
}
