/*
 * Turns shifts into stored keys and labels through one table, whose rows stand in the order of the
 * enumerators, and reads keys back, either with day as the fallback or with nullopt for an unknown
 * key.
 */
#include "model/shift.h"

#include "model/enum_table.h"

namespace {

struct ShiftRow {
    const char* key;
    const char* label;
};
constexpr ShiftRow shiftRows[] = {{"day", "Day"}, {"night", "Night"}};

} // namespace

QString key(Shift shift) { return QString::fromLatin1(shiftRows[EnumTable::row(shift)].key); }
QString label(Shift shift) { return QString::fromLatin1(shiftRows[EnumTable::row(shift)].label); }
int index(Shift shift) { return static_cast<int>(shift); }

Shift parseShift(std::optional<QStringView> text)
{
    return text && *text == u"night" ? Shift::night : Shift::day;
}

std::optional<Shift> tryParseShift(QStringView key) { return EnumTable::byKey(key, allShifts, shiftRows); }
