#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The shifts of a day; the key is what records and roster ids store.
enum class Shift { day, night };

inline constexpr std::array allShifts{Shift::day, Shift::night};

QString key(Shift shift);
QString label(Shift shift);
// day 0, night 1: day sorts before night.
int index(Shift shift);
// night for the text "night", day for anything else (also none and "extra").
Shift parseShift(std::optional<QStringView> text);
inline Shift parseShift(const QString& text) { return parseShift(std::optional<QStringView>(text)); }
std::optional<Shift> tryParseShift(QStringView key);
