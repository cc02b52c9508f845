#pragma once

// A card scan over camera frames: each field is agreed only after repeated, consistent readings,
// except what a machine-readable zone with correct check digits gives at once.

#include "personnel/id_card.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

enum class CardField { firstName, lastName, birth, birthPlace, sex, taxCode, number, expiry, can };
inline constexpr std::array allCardFields{CardField::firstName, CardField::lastName, CardField::birth,
                                          CardField::birthPlace, CardField::sex,      CardField::taxCode,
                                          CardField::number,    CardField::expiry,   CardField::can};
// The short label of the scanner's chips.
QString label(CardField field);

struct CheckedMrz {
    QString documentNumber; // without "<"
    QString birthDate;      // YYYY-MM-DD
    QString expiryDate;
    std::optional<QString> sex;
    QString surname;
    QString givenNames;

    static std::optional<CheckedMrz> find(const QString& text, const QDate& today = QDate::currentDate());
    // The check digit by the weights 7, 3, 1: digits their value, A-Z 10-35, anything else 0.
    static int checkDigit(QStringView text);
};

class CardScan {
public:
    static constexpr int readingsNeeded = 3;

    explicit CardScan(const QDate& today = QDate::currentDate()) : today_(today) {}

    // The recognised text of one frame.
    void add(const QString& text);

    QMap<CardField, QString> confirmed() const { return confirmed_; }
    // The card's chip can be opened: the CAN, or the number with both dates.
    bool hasKey() const;
    IdCardData data() const;

private:
    void vote(CardField field, const std::optional<QString>& value);

    QDate today_;
    QHash<CardField, QHash<QString, int>> votes_;
    QMap<CardField, QString> confirmed_;
};
