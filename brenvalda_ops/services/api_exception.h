#pragma once

// How server calls fail. ApiException: the server answered with a status of 400 or more (its
// "error" text, else "Server error <status>"), or, with status 0, a check made on the device
// or "No server can be reached" after every server of the pool failed. NetworkError: one
// server did not answer in time or the connection broke, where the call may not move on.

#include <QString>
#include <QStringList>

#include <exception>
#include <stdexcept>

class ApiException : public std::runtime_error {
public:
    ApiException(int status, QString message);

    int status() const { return status_; }
    const QString& message() const { return message_; }

    // The message for an answer without its own "error" text.
    static QString serverErrorText(int status);
    // What to tell the user of a failed call: the server's or the check's text, else the
    // failure's own, else the words for a server out of reach.
    static QString textOf(std::exception_ptr failure);
    // An ApiException's text (a refusal of the server, a check on the device, no server
    // reached), else the given words for a call that broke off (a time-out, a lost connection).
    static QString textOr(std::exception_ptr failure, const QString& offline);
    // The server's text when a server answered and refused, else the given words: no server
    // reached, a check on the device and a call that broke off all read as being offline.
    static QString refusalOr(std::exception_ptr failure, const QString& offline);
    // The status of the server's refusal; 0 for any other failure and for none.
    static int statusOf(std::exception_ptr failure);
    // The ApiException the failure holds, else nullptr; it lives as long as the failure does.
    static const ApiException* in(const std::exception_ptr& failure);

private:
    int status_;
    QString message_;
};

class NetworkError : public std::runtime_error {
public:
    enum class Kind { timeout, connection };
    NetworkError(Kind kind, QString message);

    Kind kind() const { return kind_; }
    bool timedOut() const { return kind_ == Kind::timeout; }
    const QString& message() const { return message_; }

private:
    Kind kind_;
    QString message_;
};

namespace ApiTexts {
inline const QString noServer = QStringLiteral("No server can be reached");
// noServer with the addresses tried and what to check.
QString noServerAt(const QStringList& tried);
inline const QString notConnected = QStringLiteral("Not connected to the server");
inline const QString timedOut = QStringLiteral("The server did not answer in time");
} // namespace ApiTexts
