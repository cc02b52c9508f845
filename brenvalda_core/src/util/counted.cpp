/*
 * Joins number and word, the short form adding "s" for many.
 */
#include "util/counted.h"

QString counted(qint64 n, const QString& one, const QString& many) { return QString::number(n) + u' ' + oneOrMany(n, one, many); }

QString counted(qint64 n, const QString& one) { return counted(n, one, one + u's'); }
