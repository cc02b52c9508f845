#pragma once

// How many of something, as the texts say it: "1 flight", "3 flights", "0 flights".

#include <QString>

// The number, a space and the word for one when the number is 1, else the word for many.
QString counted(qint64 n, const QString& one, const QString& many);
// The same where many is one with "s": counted(3, "leg") is "3 legs".
QString counted(qint64 n, const QString& one);
// Only the word: one when the number is 1, else many (the number shown apart).
inline QString oneOrMany(qint64 n, const QString& one, const QString& many) { return n == 1 ? one : many; }
