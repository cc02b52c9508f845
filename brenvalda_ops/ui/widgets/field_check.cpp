#include "ui/widgets/field_check.h"

#include "model/number.h"
#include "ui/theme/display_theme.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

int fieldCheckPart(const QRegularExpressionMatch& m, int n) { return m.captured(n).toInt(); }

QString fieldCheckBound(double v) { return QLocale::c().toString(v, 'g', 10); }

} // namespace

std::optional<QDate> FieldCheck::readDate(const QString& text)
{
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression dayFirst(QStringLiteral("^(\\d{1,2})([./-])(\\d{1,2})\\2(\\d{4})$"));
    static const QRegularExpression digits(QStringLiteral("^\\d{8}$"));
    const QString t = text.trimmed();
    QDate day;
    if (const auto m = iso.match(t); m.hasMatch()) day = QDate(fieldCheckPart(m, 1), fieldCheckPart(m, 2), fieldCheckPart(m, 3));
    else if (const auto d = dayFirst.match(t); d.hasMatch())
        day = QDate(fieldCheckPart(d, 4), fieldCheckPart(d, 3), fieldCheckPart(d, 1));
    else if (digits.match(t).hasMatch()) {
        // Without separators: day, month, year or year, month, day, whichever alone is a real
        // day of a year people write (an 8-digit text is never both).
        const auto year = [](int y) { return y >= 1900 && y <= 2199; };
        const QDate dayMonthYear(t.mid(4, 4).toInt(), t.mid(2, 2).toInt(), t.left(2).toInt());
        const QDate yearMonthDay(t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt());
        const bool first = dayMonthYear.isValid() && year(dayMonthYear.year());
        const bool second = yearMonthDay.isValid() && year(yearMonthDay.year());
        if (first != second) day = first ? dayMonthYear : yearMonthDay;
    }
    if (!day.isValid()) return std::nullopt;
    return day;
}

std::optional<QTime> FieldCheck::readTime(const QString& text)
{
    static const QRegularExpression hhmm(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const auto m = hhmm.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const int h = fieldCheckPart(m, 1);
    const int min = fieldCheckPart(m, 2);
    if (h > 23 || min > 59) return std::nullopt;
    return QTime(h, min);
}

std::optional<double> FieldCheck::readNumber(const QString& text, const NumberRule& rule)
{
    const QString t = text.trimmed();
    // Digits with one optional decimal part: no exponents, signs of their own or "inf".
    static const QRegularExpression plain(QStringLiteral("^-?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    if (!plain.match(t).hasMatch()) return std::nullopt;
    const std::optional<Number> n = Numbers::parse(t);
    if (!n) return std::nullopt;
    const double v = n->toDouble();
    if (v < rule.min || v > rule.max) return std::nullopt;
    if (rule.whole && v != std::trunc(v)) return std::nullopt;
    return v;
}

std::optional<QString> FieldCheck::dateProblem(const QString& text)
{
    if (text.trimmed().isEmpty() || readDate(text)) return std::nullopt;
    return QStringLiteral("Not a real date: write it as YYYY-MM-DD or DD/MM/YYYY");
}

std::optional<QString> FieldCheck::timeProblem(const QString& text)
{
    if (text.trimmed().isEmpty() || readTime(text)) return std::nullopt;
    return QStringLiteral("Not a time: write it as HH:MM, from 00:00 to 23:59");
}

std::optional<QString> FieldCheck::numberProblem(const QString& text, const NumberRule& rule)
{
    if (text.trimmed().isEmpty() || readNumber(text, rule)) return std::nullopt;
    const QString range = QStringLiteral("from %1 to %2%3")
                              .arg(fieldCheckBound(rule.min), fieldCheckBound(rule.max),
                                   rule.unit.isEmpty() ? QString() : QStringLiteral(" ") + rule.unit);
    // Readable as a number, but outside what the field takes.
    if (readNumber(text, {.min = -HUGE_VAL, .max = HUGE_VAL}))
        return (rule.whole ? QStringLiteral("Use a whole number ") : QStringLiteral("Use a number ")) + range;
    return QStringLiteral("Not a number: use digits (") + range + QStringLiteral(")");
}

FieldMessage::FieldMessage(QWidget* field, QWidget* parent) : QLabel(parent), field_(field)
{
    setObjectName(field->objectName() + QStringLiteral("-error"));
    setWordWrap(true);
    setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(kAlertRed.name()));
    hide();
}

void FieldMessage::showProblem(const std::optional<QString>& problem)
{
    setText(problem.value_or(QString()));
    // The press that took the focus from the field (on a button below it) ends first.
    if (problem && isHidden() && QGuiApplication::mouseButtons() != Qt::NoButton) {
        if (!waitsForRelease_) qApp->installEventFilter(this);
        waitsForRelease_ = true;
        return;
    }
    place(problem.has_value());
}

void FieldMessage::place(bool shown)
{
    if (shown) {
        QSizePolicy policy = sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        setSizePolicy(policy);
    } else if (sizePolicy().retainSizeWhenHidden() && isVisible()) {
        // The text is already gone, so the size it asks for is that of an empty line: hold the
        // height it was shown at.
        setMinimumHeight(std::max(minimumHeight(), height()));
    }
    setVisible(shown);
}

bool FieldMessage::eventFilter(QObject* watched, QEvent* event)
{
    if (waitsForRelease_ && event->type() == QEvent::MouseButtonRelease) {
        waitsForRelease_ = false;
        qApp->removeEventFilter(this);
        // After the release has reached the control it was meant for.
        QMetaObject::invokeMethod(this, [this] { place(hasProblem()); }, Qt::QueuedConnection);
    }
    return QLabel::eventFilter(watched, event);
}
