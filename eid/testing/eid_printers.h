#pragma once

// Readable failures of comparisons of texts and bytes, for the test programs of the card
// packages (the application's tests have their own printers).

#include <QByteArray>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray& bytes, std::ostream* os) { *os << bytes.toHex().toUpper().toStdString(); }
