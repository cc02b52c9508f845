/*
 * Converts data group numbers, access protocols and failures to their text forms, and composes the
 * messages of the two chip exceptions. The conversions hold no state.
 */
#include "icao_types.h"

std::optional<IcaoDataGroup> dataGroupOf(int number)
{
    // The enumerators carry the group numbers 1 to 16, so the cast is valid only after this check;
    // 0 and 17 give nullopt.
    if (number < 1 || number > 16) return std::nullopt;
    return static_cast<IcaoDataGroup>(number);
}

QString toString(IcaoDataGroup group)
{
    return QStringLiteral("IcaoDataGroup.dg%1").arg(number(group));
}

QString toString(IcaoAccessProtocol protocol)
{
    return QStringLiteral("IcaoAccessProtocol.") + key(protocol);
}

QString key(IcaoAccessProtocol protocol)
{
    return protocol == IcaoAccessProtocol::pace ? QStringLiteral("pace") : QStringLiteral("bac");
}

QString toString(IcaoAccessFailure failure)
{
    switch (failure) {
    case IcaoAccessFailure::wrongKey: return QStringLiteral("IcaoAccessFailure.wrongKey");
    case IcaoAccessFailure::protocolError: return QStringLiteral("IcaoAccessFailure.protocolError");
    // Leaves the switch for the return below, which also serves a value outside the enumeration.
    case IcaoAccessFailure::unsupported: break;
    }
    return QStringLiteral("IcaoAccessFailure.unsupported");
}

IcaoAccessException::IcaoAccessException(IcaoAccessFailure failure, QString message, std::optional<int> sw)
    : _failure(failure), _message(std::move(message)), _sw(sw)
{
    QString text = QStringLiteral("IcaoAccessException: ") + _message;
    // The status word is padded to four hexadecimal digits, so 0x6300 adds " (6300)"; without one
    // the text ends after the message.
    if (_sw) text += QStringLiteral(" (%1)").arg(*_sw, 4, 16, QLatin1Char('0')).toUpper();
    setText(text);
}

IcaoSecureMessagingException::IcaoSecureMessagingException(QString message) : _message(std::move(message))
{
    setText(QStringLiteral("IcaoSecureMessagingException: ") + _message);
}
