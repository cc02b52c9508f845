#pragma once

// Pictures of identity cards with known texts, drawn in the layouts the card reader knows: the
// front and the back of the electronic card and the older paper card.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace CardPictures {

struct Holder {
    QString surname = QStringLiteral("ROSSI");
    QString names = QStringLiteral("MARIA GRAZIA");
    QString birthPlace = QStringLiteral("MERANO (BZ)");
    QString birthDate = QStringLiteral("04.07.1985");
    QString sex = QStringLiteral("F");
    QString number = QStringLiteral("CA12345AB");
    QString issued = QStringLiteral("12.03.2021");
    QString expiry = QStringLiteral("12.03.2031");
    QString can = QStringLiteral("123456");
    QString taxCode = QStringLiteral("RSSMGR85L44F132G");
    // The three lines of the machine-readable zone, check digits included.
    QStringList zone{QStringLiteral("C<ITACA12345AB8<<<<<<<<<<<<<<<"), QStringLiteral("8507044F3103120ITA<<<<<<<<<<<0"),
                     QStringLiteral("ROSSI<<MARIA<GRAZIA<<<<<<<<<<<")};
};

// At pixelsPerMm pixels a millimetre (an ID-1 card is 85.6 by 54 mm).
QImage electronicFront(const Holder& holder = {}, int pixelsPerMm = 10);
QImage electronicBack(const Holder& holder = {}, int pixelsPerMm = 10);
QImage paperCard(const Holder& holder = {}, int pixelsPerMm = 8);
// The health card, its tax code printed beside its label.
QImage healthCard(const Holder& holder = {}, int pixelsPerMm = 10);
// Lines of printed text, top to bottom, on a card-sized picture.
QImage printedLines(const QStringList& lines, int pixelsPerMm = 10);

QByteArray jpeg(const QImage& picture);

} // namespace CardPictures
