#pragma once

// What a typed date, time or number must be before a screen stores it, and the line under the
// field that says why it was not. Screens keep storing the text as typed; these checks only
// decide whether it may be stored. An empty text always passes: it clears the field.

#include <QDate>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QTime>

#include <optional>

// The numbers a field takes: from min to max (both included), whole numbers only when asked.
struct NumberRule {
    double min = 0;
    double max = 0;
    QString unit = {}; // shown after the bounds in the message ("kg")
    bool whole = false;
};

namespace FieldCheck {

// What a person on board may weigh, from a baby to the heaviest adult.
inline NumberRule personWeight() { return NumberRule{.min = 1, .max = 350, .unit = QStringLiteral("kg")}; }
// A load placed on one station of a loadsheet.
inline NumberRule stationLoad() { return NumberRule{.min = 0, .max = 2000, .unit = QStringLiteral("kg")}; }

// A real calendar day typed as 2024-05-01, as 01/05/2024 (also with "." or "-"; one-digit day
// and month allowed), or as eight digits where only one reading is a real day (01051990,
// 19900501).
std::optional<QDate> readDate(const QString& text);
// A time of day typed as HH:MM (a one-digit hour allowed), 00:00 to 23:59.
std::optional<QTime> readTime(const QString& text);
// A number within the rule ("," read as "."); none when unreadable or out of bounds.
std::optional<double> readNumber(const QString& text, const NumberRule& rule);

// Why the text cannot be stored; none when it can (or is empty).
std::optional<QString> dateProblem(const QString& text);
std::optional<QString> timeProblem(const QString& text);
std::optional<QString> numberProblem(const QString& text, const NumberRule& rule);

} // namespace FieldCheck

// The message line under a field: hidden while there is nothing to say, in the alert colour
// when there is. Named after the field with "-error", so that tests and people find it. The
// controls below never move under a click: a line that appears while a mouse button is down
// waits for its release, and once shown the line keeps its place when it hides again.
class FieldMessage : public QLabel {
    Q_OBJECT
public:
    explicit FieldMessage(QWidget* field, QWidget* parent = nullptr);

    void showProblem(const std::optional<QString>& problem);
    bool hasProblem() const { return !text().isEmpty(); }
    QWidget* field() const { return field_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(bool shown);

    QPointer<QWidget> field_;
    bool waitsForRelease_ = false;
};
