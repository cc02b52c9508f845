#include "planning/italy_regions.h"

// Region numbers and names of the national statistics institute. No outlines are shipped:
// the build has no source of public boundary data, so no position lies in a region and the
// flight plan goes to the first office without regions.
const QList<ItalyRegion>& ItalyRegions::table()
{
    static const QList<ItalyRegion> regions{
        {1, QStringLiteral("Piemonte"), {}},
        {2, QString::fromUtf8("Valle d'Aosta/Vallée d'Aoste"), {}},
        {3, QStringLiteral("Lombardia"), {}},
        {4, QString::fromUtf8("Trentino-Alto Adige/Südtirol"), {}},
        {5, QStringLiteral("Veneto"), {}},
        {6, QStringLiteral("Friuli-Venezia Giulia"), {}},
        {7, QStringLiteral("Liguria"), {}},
        {8, QStringLiteral("Emilia-Romagna"), {}},
        {9, QStringLiteral("Toscana"), {}},
        {10, QStringLiteral("Umbria"), {}},
        {11, QStringLiteral("Marche"), {}},
        {12, QStringLiteral("Lazio"), {}},
        {13, QStringLiteral("Abruzzo"), {}},
        {14, QStringLiteral("Molise"), {}},
        {15, QStringLiteral("Campania"), {}},
        {16, QStringLiteral("Puglia"), {}},
        {17, QStringLiteral("Basilicata"), {}},
        {18, QStringLiteral("Calabria"), {}},
        {19, QStringLiteral("Sicilia"), {}},
        {20, QStringLiteral("Sardegna"), {}},
    };
    return regions;
}
