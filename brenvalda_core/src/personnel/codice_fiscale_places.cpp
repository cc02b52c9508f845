/*
 * Reads the place table from the program's embedded resource, decoding each Latin-1 byte as one
 * character.
 */
#include "personnel/codice_fiscale_places.h"

#include <QFile>

namespace CodiceFiscalePlaces {

QString table()
{
    QFile file(QStringLiteral(":/assets/places/places.txt"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(file.readAll());
}

} // namespace CodiceFiscalePlaces
