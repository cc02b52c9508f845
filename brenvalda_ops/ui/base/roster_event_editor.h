#pragma once

// The dialogs of the roster board's events: an event of one kind and day (time, note, whole
// groups, who attends) and the planners' labels that the event brush offers.

#include <QString>

#include <QCoroTask>

#include <optional>

class QWidget;
class Repo;

namespace RosterEventEditor {

// Opens the event dialog; writes when it closes with "Remove the day", "Add person" or "Save".
QCoro::Task<> editEvent(QWidget* context, Repo& repo, QString kind, QString day);

// Creates (no id) or edits a label; the id of the saved label, none when removed or cancelled.
QCoro::Task<std::optional<QString>> editRosterLabel(QWidget* context, Repo& repo, std::optional<QString> labelId = std::nullopt);

// The eight label colours, in the order offered; the one chosen is stored in the label.
// colour-data begin
inline constexpr quint32 kLabelColours[] = {0xFF6D4C41, 0xFFD81B60, 0xFF8E24AA, 0xFF1E88E5,
                                            0xFF00ACC1, 0xFF43A047, 0xFFF4511E, 0xFF546E7A};
// colour-data end

} // namespace RosterEventEditor
