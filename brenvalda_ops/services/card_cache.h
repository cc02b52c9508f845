#pragma once

// What the company server holds of the signed-in person's cards, for the to-do list: whether
// both photos of the identity card and the photo of the health card are stored, and the tax
// code read from the health card. Unknown until the server answered once; the profile's card
// sections pass on every status they receive. One per AppServices.

#include "util/json.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class ApiClient;

class CardCache : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Asks the server while something is unknown and no question is out; a failure leaves it
    // unknown.
    void ensure(const std::shared_ptr<ApiClient>& client);
    // A card status from the server: what it says of the identity card, or of the health card.
    void setIdCard(const JsonObject& status);
    void setHealthCard(const JsonObject& status);

    // True exactly when both photos are stored.
    std::optional<bool> haveIdCard() const { return idCard_; }
    std::optional<bool> haveHealthCard() const { return healthCard_; }
    const QString& taxCodeRead() const { return taxCodeRead_; }

Q_SIGNALS:
    void changed();

private:
    std::optional<bool> idCard_;
    std::optional<bool> healthCard_;
    QString taxCodeRead_;
    bool asking_ = false;
};
