// The text that recognition found on a photo of an identity card: any text reads into fields of
// their own forms (dates that the calendar has, a birth not after today, "M" or "F", six digits
// of a card access number) that go through JSON unchanged.

#include "personnel/id_card.h"

#include <QDate>
#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

namespace {

const QDate fuzzToday(2026, 6, 15);

QDate dayOf(const std::optional<QString>& text)
{
    if (!text) return {};
    const QDate date = QDate::fromString(*text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid() || date.toString(QStringLiteral("yyyy-MM-dd")) != *text) __builtin_trap();
    return date;
}

bool matches(const std::optional<QString>& text, const QRegularExpression& shape)
{
    return !text || shape.match(*text).hasMatch();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QRegularExpression sex(QStringLiteral("^[MF]$"));
    static const QRegularExpression can(QStringLiteral("^\\d{6}$"));
    static const QRegularExpression fiscal(QStringLiteral("^[A-Z0-9]{16}$"));
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const IdCardData card = IdCardData::parse(text, fuzzToday);
    if (const QDate birth = dayOf(card.birthDate); birth.isValid() && birth > fuzzToday) __builtin_trap();
    (void)dayOf(card.expiryDate);
    if (!matches(card.sex, sex) || !matches(card.can, can) || !matches(card.fiscalCode, fiscal)) __builtin_trap();
    if (IdCardData::fromJson(card.toJson()) != card) __builtin_trap();
    return 0;
}
