#pragma once

#include "personnel/id_card.h"
#include "ui/people/new_person.h"
#include "ui/widgets/people_services.h"

#include <QCoro/QCoroTask>
#include <QByteArray>
#include <QWidget>

#include <cstdint>
#include <optional>

class QLabel;
class QPushButton;

enum class NfcAvailability;

// The card of "New people": without a card, from a picture of the identity card, or from its chip.
class NewPersonCard : public QWidget {
    Q_OBJECT
public:
    explicit NewPersonCard(PeopleServices services, QWidget* parent = nullptr);

    // The review form from an empty card, the creation and the login dialog.
    QCoro::Task<> withoutIdCard();
    // Creates the account from a filled form (the steps after "Create account"); a photo read
    // from the card's chip becomes the new person's profile picture.
    QCoro::Task<> create(NewPersonForm form, std::optional<QByteArray> photo = std::nullopt);
    // The review form filled from what a card gave, with the chip's face photo when there is one
    // and the problem of the reading when there was one.
    QCoro::Task<> review(IdCardData data, std::optional<QByteArray> photo, std::optional<QString> problem = std::nullopt);
    // "Picture of the identity card": the server reads the chosen picture, then the review.
    QCoro::Task<> fromIdCardPicture();
    static constexpr std::int64_t idCardReadMillis = 90'000;
    // "Scan identity card": the camera scan, the key, the chip read, then the review.
    QCoro::Task<> fromChip();
    NfcAvailability nfcAvailability() const { return nfc_; }

Q_SIGNALS:
    // After the account was made: its user id.
    void created(const QString& userId);
    // Whenever a flow ends, with or without an account.
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> askNfc();
    void applyNfc();

    PeopleServices services_;
    NfcAvailability nfc_;
    bool nfcAsked_ = false;
    QLabel* explanation_;
    QLabel* nfcNote_;
    QPushButton* chipButton_;
};
