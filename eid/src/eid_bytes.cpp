/*
 * Joins, combines, compares and generates byte arrays through stateless functions that return new
 * values and leave their inputs unchanged.
 */
#include "eid_bytes.h"

#include "eid_errors.h"

#include <QRandomGenerator>

namespace EidBytes {

QByteArray concat(const QList<QByteArray>& parts)
{
    qsizetype size = 0;
    for (const QByteArray& p : parts) size += p.size();
    QByteArray out;
    out.reserve(size);
    for (const QByteArray& p : parts) out.append(p);
    return out;
}

QByteArray xorBytes(const QByteArray& a, const QByteArray& b)
{
    // Checked first because the loop indexes b up to the length of a; extra bytes of b are
    // ignored.
    if (b.size() < a.size()) throw EidArgumentError(QStringLiteral("b"), QStringLiteral("Shorter than a"));
    QByteArray out(a.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < a.size(); ++i) out[i] = char(a[i] ^ b[i]);
    return out;
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) return false;
    // volatile keeps the compiler from ending the loop at the first difference.
    volatile unsigned char acc = 0;
    // Differing bits accumulate and are never cleared: 11 against 13 leaves 02 in acc, whatever
    // follows.
    for (qsizetype i = 0; i < a.size(); ++i) acc = acc | static_cast<unsigned char>(a[i] ^ b[i]);
    return acc == 0;
}

QByteArray randomBytes(int n)
{
    if (n < 0) throw EidRangeError(QStringLiteral("n"), n);
    QByteArray out(n, Qt::Uninitialized);
    QRandomGenerator* source = QRandomGenerator::system();
    // The bound is exclusive, giving 0 to 255, and the loop fills the whole uninitialized buffer.
    for (int i = 0; i < n; ++i) out[i] = char(source->bounded(256));
    return out;
}

} // namespace EidBytes
