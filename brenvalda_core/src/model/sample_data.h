#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class Person;
class SyncRecord;

// Demonstration data: texts marked "[Sample] " and the values the sample buttons put into
// empty form fields and medical-sheet sections.
namespace SampleData {

inline const QString prefix = QStringLiteral("[Sample] ");

// "[Sample] " in front of the text.
QString label(const QString& text);

// The sample value of an empty field, by its kind. A check field gets true.
inline constexpr bool check = true;
// A text field: "[Sample] " followed by its label.
QString text(const QString& fieldLabel);
// A field of several lines: "[Sample] ", the label and ": demo text for a demonstration, not
// a real record."
QString multiline(const QString& fieldLabel);
// A date field: the present date as an ISO day.
QString date(const QDate& present);
// A time field: "10:30".
QString time();
// A number field: a small whole number that stays the same for the same field key.
int number(const QString& fieldKey);
// A choice field: the first choice; nullopt without choices.
std::optional<QString> choice(const QStringList& choices);

} // namespace SampleData

namespace SamplePeople {

// A person record made as sample data (field "sample" true).
bool isSample(const SyncRecord& person);
bool isSample(const Person& person);

} // namespace SamplePeople
