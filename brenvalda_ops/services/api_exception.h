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
