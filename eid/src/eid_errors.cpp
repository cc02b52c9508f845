/*
 * Builds the text of the typed failures at construction and keeps their parts for the accessors.
 * Format errors store it through the EidError base, while range and argument errors pass it to
 * their standard library base.
 */
#include "eid_errors.h"

FormatError::FormatError(QString message) : _message(std::move(message))
{
    setText(QStringLiteral("FormatError: ") + _message);
}

FormatError::FormatError(QString message, QByteArray source, std::optional<qsizetype> offset)
    : FormatError(std::move(message))
{
    // Kept for the accessors only; the text was already set by the delegated constructor and does
    // not include the bytes.
    _source = std::move(source);
    _offset = offset;
}

FormatError FormatError::ofText(QString message, QString sourceText, std::optional<qsizetype> offset)
{
    FormatError e(std::move(message));
    e._sourceText = std::move(sourceText);
    e._offset = offset;
    return e;
}

EidRangeError::EidRangeError(QString name, long long value)
    : std::out_of_range(QStringLiteral("RangeError (%1): invalid value: %2").arg(name).arg(value).toStdString()),
      _name(std::move(name)), _value(value)
{
}

static std::string eidArgumentText(const QString& name, const QString& message, const QString& shown)
{
    // Both values go in with one call, so a %1 inside the message is not replaced.
    QString text = QStringLiteral("Invalid argument (%1): %2").arg(name, message);
    if (!shown.isEmpty()) text += QStringLiteral(": ") + shown;
    return text.toStdString();
}

EidArgumentError::EidArgumentError(QString name, QString message, QString shownValue)
    : std::invalid_argument(eidArgumentText(name, message, shownValue)),
      _name(std::move(name)), _message(std::move(message)), _shownValue(std::move(shownValue))
{
}
