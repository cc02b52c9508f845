#include "services/api_exception.h"

ApiException::ApiException(int status, QString message)
    : std::runtime_error(message.toStdString()), status_(status), message_(std::move(message))
{
}

QString ApiException::serverErrorText(int status)
{
    return QStringLiteral("Server error %1").arg(status);
}

NetworkError::NetworkError(Kind kind, QString message)
    : std::runtime_error(message.toStdString()), kind_(kind), message_(std::move(message))
{
}
