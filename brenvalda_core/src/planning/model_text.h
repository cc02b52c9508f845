#pragma once

#include <QString>

namespace ModelText {

// Upper case with everything but A-Z and 0-9 removed: the form in which model names and
// code strings are compared ("Leonardo AW-139" becomes "LEONARDOAW139").
inline QString key(const QString& text)
{
    QString out;
    for (const QChar c : text.toUpper())
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) out.append(c);
    return out;
}

} // namespace ModelText
