#pragma once

// BER-TLV as the chip speaks it: elements that point into one shared buffer (QByteArray shares
// its bytes, so nothing is copied), their typed readers, object identifiers, and the wrapper
// through which every parser of chip data runs.

#include "eid_bignum.h"
#include "eid_errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <exception>
#include <optional>
#include <typeinfo>

class Tlv
{
public:
    // One element at `offset`; FormatError "Truncated TLV element", "Tag too long",
    // "Length too long", "Indefinite primitive element", "Unterminated element" or
    // "TLV element runs past the end".
    static Tlv parse(const QByteArray& bytes, qsizetype offset = 0);
    // Every element of the buffer in order; 00 and FF bytes between elements are padding.
    static QList<Tlv> parseAll(const QByteArray& bytes);
    // The size of the element a file starts with, or none when the header is not complete yet.
    static std::optional<qsizetype> encodedSize(const QByteArray& header);

    const QByteArray& bytes() const { return _bytes; }
    int tag() const { return _tag; }
    qsizetype start() const { return _start; }
    qsizetype valueStart() const { return _valueStart; }
    qsizetype valueEnd() const { return _valueEnd; }
    qsizetype end() const { return _end; }
    bool isConstructed() const;

    QByteArray value() const { return _bytes.mid(_valueStart, _valueEnd - _valueStart); }
    // The whole element as received.
    QByteArray encoded() const { return _bytes.mid(_start, _end - _start); }
    // Parsed on every call.
    QList<Tlv> children() const;
    std::optional<Tlv> child(int tag) const;

    BigInt integer() const;
    // A signed value that must fit 64 bits; FormatError "INTEGER too large" otherwise.
    qint64 integer64() const;
    QString text() const;
    QString objectIdentifier() const;
    QByteArray bitString() const;
    QDateTime time() const;
    QString toString() const;

private:
    static Tlv parseAt(const QByteArray& bytes, qsizetype offset, qsizetype limit, int depth);

    QByteArray _bytes;
    int _tag = 0;
    qsizetype _start = 0, _valueStart = 0, _valueEnd = 0, _end = 0;
};

// Strict UTF-8, else ISO 8859-1.
QString decodeText(const QByteArray& bytes);
QString decodeObjectIdentifier(const QByteArray& content);
QByteArray encodeObjectIdentifier(const QString& dotted);
QByteArray derObjectIdentifier(const QString& dotted);
// One DER element: tag bytes without leading zeros, the shortest length form, the value.
QByteArray tlv(int tag, const QByteArray& value);

// Runs a parser of chip data: its FormatError passes, any other failure becomes
// FormatError "Malformed data (<kind>)".
template <typename Parse>
auto parseUntrusted(Parse parse) -> decltype(parse())
{
    try {
        return parse();
    } catch (const FormatError&) {
        throw;
    } catch (const EidArgumentError&) {
        throw FormatError(QStringLiteral("Malformed data (ArgumentError)"));
    } catch (const EidRangeError&) {
        throw FormatError(QStringLiteral("Malformed data (RangeError)"));
    } catch (const std::bad_alloc&) {
        throw FormatError(QStringLiteral("Malformed data (OutOfMemoryError)"));
    } catch (const std::exception& e) {
        throw FormatError(QStringLiteral("Malformed data (%1)").arg(QString::fromLatin1(typeid(e).name())));
    }
}
