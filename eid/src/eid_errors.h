#pragma once

// The typed failures shared by every layer of the identity-document code. Their text form is
// the type name, ": " and the message; what() gives the same text.

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string>

// Base of the typed failures: keeps the text form ready for what().
class EidError : public std::exception
{
public:
    const char* what() const noexcept override { return _what.c_str(); }
    QString toString() const { return QString::fromStdString(_what); }

protected:
    void setText(const QString& text) { _what = text.toStdString(); }

private:
    std::string _what;
};

// Malformed input: bytes from a chip or text a user typed. The input and offset help
// debugging; they are never shown for typed secrets.
class FormatError : public EidError
{
public:
    explicit FormatError(QString message);
    FormatError(QString message, QByteArray source, std::optional<qsizetype> offset = {});
    // Malformed text rather than bytes.
    static FormatError ofText(QString message, QString sourceText, std::optional<qsizetype> offset = {});

    const QString& message() const { return _message; }
    const std::optional<QByteArray>& source() const { return _source; }
    const std::optional<QString>& sourceText() const { return _sourceText; }
    std::optional<qsizetype> offset() const { return _offset; }

private:
    QString _message;
    std::optional<QByteArray> _source;
    std::optional<QString> _sourceText;
    std::optional<qsizetype> _offset;
};

// A value outside its allowed range, naming the argument ("cla", "le", "month").
class EidRangeError : public std::out_of_range
{
public:
    EidRangeError(QString name, long long value);
    const QString& name() const { return _name; }
    long long value() const { return _value; }

private:
    QString _name;
    long long _value;
};

// An unusable argument, naming it. `shownValue` is what the text may show of the value
// ("…" for anything a user typed as a key).
class EidArgumentError : public std::invalid_argument
{
public:
    EidArgumentError(QString name, QString message, QString shownValue = {});
    const QString& name() const { return _name; }
    const QString& message() const { return _message; }
    const QString& shownValue() const { return _shownValue; }

private:
    QString _name;
    QString _message;
    QString _shownValue;
};
