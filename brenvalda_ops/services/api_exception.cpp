/*
 * Builds the two failure types of server calls and picks the words shown for them. The helpers
 * take a stored exception and learn its type by rethrowing it; textOr, refusalOr and statusOf go
 * through in, so they agree on what counts as an ApiException.
 */
#include "services/api_exception.h"

ApiException::ApiException(int status, QString message)
    : std::runtime_error(message.toStdString()), status_(status), message_(std::move(message))
{
}

QString ApiException::serverErrorText(int status)
{
    return QStringLiteral("Server error %1").arg(status);
}

QString ApiException::textOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        return e.message();
    } catch (const std::exception& e) {
        // A NetworkError ends here; what() holds the UTF-8 made from its message, so the text
        // comes back unchanged.
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("The server is not reachable right now");
}

QString ApiException::textOr(std::exception_ptr failure, const QString& offline)
{
    const ApiException* e = in(failure);
    return e ? e->message() : offline;
}

QString ApiException::refusalOr(std::exception_ptr failure, const QString& offline)
{
    const ApiException* e = in(failure);
    // Status 0 means that no server refused the call, so its own text gives way to the offline
    // words, whereas textOr would show it.
    return e && e->status() != 0 ? e->message() : offline;
}

int ApiException::statusOf(std::exception_ptr failure)
{
    const ApiException* e = in(failure);
    return e ? e->status() : 0;
}

const ApiException* ApiException::in(const std::exception_ptr& failure)
{
    if (!failure) return nullptr;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        return &e;
    } catch (...) {
    }
    return nullptr;
}

NetworkError::NetworkError(Kind kind, QString message)
    : std::runtime_error(message.toStdString()), kind_(kind), message_(std::move(message))
{
}

QString ApiTexts::noServerAt(const QStringList& tried)
{
    if (tried.isEmpty()) return noServer;
    if (tried.size() == 1)
        return noServer + QStringLiteral(" at ") + tried.first() +
               QStringLiteral(": check the address and the network connection.");
    return noServer + QStringLiteral(" (tried ") + tried.join(QStringLiteral(", ")) +
           QStringLiteral("): check the addresses and the network connection.");
}
