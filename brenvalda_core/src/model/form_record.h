#pragma once

#include "model/entity.h"
#include "model/shift.h"

#include <optional>

// A signature on a form, stored under "sig." + field key.
struct SignatureMark {
    // Blob id of the drawn signature.
    std::optional<QString> blob;
    QString userId;
    // ISO date-time text; "" when absent.
    QString at;
    // Who operated the signing for the signer.
    std::optional<QString> onBehalfBy;

    // nullopt unless the value is a map whose "userId" is a non-empty text; "onBehalfBy"
    // only when a non-empty text other than "userId", "blob" only when a non-empty text.
    static std::optional<SignatureMark> fromJson(const Json& value);
    // "userId", "at", and "onBehalfBy" and "blob" when set.
    JsonObject toJson() const;
    bool isOnBehalf() const { return onBehalfBy && *onBehalfBy != userId; }

    bool operator==(const SignatureMark&) const = default;
};

// A filled operational form (record type "form").
class FormRecord : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("form");

    QString formType() const { return text("formType"); }
    QString dutyId() const { return text("dutyId"); }
    QString legId() const { return text("legId"); }
    QString flightId() const { return text("flightId"); }
    QString activityId() const { return text("activityId"); }
    Shift shift() const { return parseShift(record().str("shift").value_or(QString())); }
    std::optional<QString> startDate() const { return record().str("startDate"); }
    QString endDate() const { return text("endDate"); }
    // ISO date-time text of creation.
    QString createdAt() const { return text("createdAt"); }
    std::optional<QString> helicopterId() const { return nonEmpty("helicopterId"); }
    std::optional<QString> heliConfigId() const { return nonEmpty("heliConfig"); }
    bool isDraft() const { return record().flag("draft"); }

    static QString inputKey(const QString& key) { return QStringLiteral("f.") + key; }
    static QString sigKey(const QString& key) { return QStringLiteral("sig.") + key; }
    // The stored input of a field; null when none.
    const Json& input(const QString& key) const { return record()[inputKey(key)]; }
    std::optional<SignatureMark> signature(const QString& key) const;
};
