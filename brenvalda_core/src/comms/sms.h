#pragma once

#include "model/entity.h"

#include <QString>

// A document entry of a page of the safety management module (record type "smsEntry").
class SmsEntry : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("smsEntry");
    // The page of the internal safety communications.
    static inline const QString communicationPage = QStringLiteral("communication");

    QString pageId() const { return text("pageId"); }
    // Trimmed; "Untitled" when nothing is left.
    QString title() const;
    QString body() const { return text("body"); }
};
