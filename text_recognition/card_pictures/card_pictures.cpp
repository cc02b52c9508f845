/*
 * Draws test pictures of cards from a holder's data, with positions and letter sizes given in
 * millimetres and turned into pixels in one place. Each picture function makes its own canvas,
 * puts labels and values at fixed spots and returns the finished image, so calls share nothing.
 * Some texts are fixed and do not follow the holder, such as the height and the residence. The
 * spacing of labels and values is what a reader of the recognised text has to cope with, so moving
 * them changes what the tests exercise.
 */
#include "card_pictures.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>

namespace CardPictures {

namespace {

class CardCanvas {
public:
    // Fractions of a pixel are cut off: 85.6 by 54 mm at 8 pixels a millimetre gives 684 by 432,
    // from 684.8 by 432.
    CardCanvas(double widthMm, double heightMm, int pixelsPerMm, QColor background)
        : scale_(pixelsPerMm), image_(int(widthMm * pixelsPerMm), int(heightMm * pixelsPerMm), QImage::Format_RGB32)
    {
        image_.fill(background);
    }
    // Text with its baseline at (x, y) mm, letters size mm high.
    void text(double x, double y, double size, const QString& text, bool bold = false, bool mono = false)
    {
        QPainter p(&image_);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont font(mono ? QStringLiteral("Liberation Mono") : QStringLiteral("Liberation Sans"));
        // Letters of 1.6 mm at 10 pixels a millimetre are 16 pixels high; below 6 pixels the size
        // no longer shrinks with the scale.
        font.setPixelSize(qMax(6, int(size * scale_)));
        font.setBold(bold);
        p.setFont(font);
        p.setPen(QColor(20, 20, 30));
        p.drawText(QPointF(x * scale_, y * scale_), text);
    }
    QImage image() const { return image_; }

private:
    int scale_;
    QImage image_;
};

} // namespace

QImage electronicFront(const Holder& h, int pixelsPerMm)
{
    CardCanvas card(85.6, 54, pixelsPerMm, QColor(226, 236, 242));
    card.text(22, 6, 2.6, QStringLiteral("REPUBBLICA ITALIANA"), true);
    card.text(22, 9.5, 2, QStringLiteral("CARTA DI IDENTITÀ / IDENTITY CARD"));
    card.text(62, 6, 3.2, h.number, true);
    // From here on each value stands 3.5 mm below its label, as 18.5 below 15, and labels that
    // share a row share a baseline.
    card.text(30, 15, 1.6, QStringLiteral("COGNOME / SURNAME"));
    card.text(30, 18.5, 2.6, h.surname, true);
    card.text(30, 22.5, 1.6, QStringLiteral("NOME / NAME"));
    card.text(30, 26, 2.6, h.names, true);
    card.text(30, 30, 1.6, QStringLiteral("LUOGO E DATA DI NASCITA / PLACE AND DATE OF BIRTH"));
    card.text(30, 33.5, 2.6, h.birthPlace + QStringLiteral(" ") + h.birthDate, true);
    card.text(30, 37.5, 1.6, QStringLiteral("SESSO / SEX"));
    card.text(50, 37.5, 1.6, QStringLiteral("STATURA / HEIGHT"));
    card.text(30, 41, 2.6, h.sex, true);
    card.text(50, 41, 2.6, QStringLiteral("168"), true);
    card.text(30, 45, 1.6, QStringLiteral("EMISSIONE / DATE OF ISSUE"));
    card.text(56, 45, 1.6, QStringLiteral("SCADENZA / EXPIRY"));
    card.text(30, 48.5, 2.6, h.issued, true);
    card.text(56, 48.5, 2.6, h.expiry, true);
    // The number stands alone at the lower right, with no label to tell what it is.
    card.text(72, 52.5, 2.6, h.can, true);
    return card.image();
}

QImage electronicBack(const Holder& h, int pixelsPerMm)
{
    CardCanvas card(85.6, 54, pixelsPerMm, QColor(236, 236, 230));
    card.text(4, 6, 1.8, QStringLiteral("CODICE FISCALE / FISCAL CODE"));
    card.text(4, 10, 2.8, h.taxCode, true);
    card.text(4, 16, 1.8, QStringLiteral("INDIRIZZO DI RESIDENZA / RESIDENCE"));
    card.text(4, 20, 2.4, QStringLiteral("VIA CORSO LIBERTÀ 12 MERANO (BZ)"));
    // The zone is drawn as given, at 40, 45 and 50 mm for three lines, in a fixed-width font so
    // that its columns line up. It is not derived from the other fields: a caller who changes the
    // surname or a date must change the zone too, or the two disagree.
    for (int i = 0; i < h.zone.size(); ++i) card.text(4, 40 + 5 * i, 3.2, h.zone[i], false, true);
    return card.image();
}

QImage paperCard(const Holder& h, int pixelsPerMm)
{
    // The inner page of the folded paper card, 125 by 88 mm.
    CardCanvas card(125, 88, pixelsPerMm, QColor(238, 232, 214));
    // Only the part before the first space: "MERANO (BZ)" gives "COMUNE DI MERANO".
    card.text(8, 10, 3, QStringLiteral("COMUNE DI ") + h.birthPlace.section(u' ', 0, 0), true);
    card.text(8, 22, 3, QStringLiteral("Cognome"));
    card.text(40, 22, 3.6, h.surname, true);
    card.text(8, 30, 3, QStringLiteral("Nome"));
    card.text(40, 30, 3.6, h.names, true);
    card.text(8, 38, 3, QStringLiteral("nato il"));
    // replace works in place, so it runs on a copy of the date: "04.07.1985" becomes "04/07/1985 a
    // MERANO (BZ)".
    card.text(40, 38, 3.6, QString(h.birthDate).replace(u'.', u'/') + QStringLiteral(" a ") + h.birthPlace, true);
    card.text(8, 46, 3, QStringLiteral("Cittadinanza"));
    card.text(40, 46, 3.6, QStringLiteral("ITALIANA"), true);
    card.text(8, 54, 3, QStringLiteral("Residenza"));
    card.text(40, 54, 3.6, QStringLiteral("MERANO"), true);
    return card.image();
}

QImage healthCard(const Holder& h, int pixelsPerMm)
{
    CardCanvas card(85.6, 54, pixelsPerMm, QColor(232, 240, 232));
    card.text(4, 7, 2.6, QStringLiteral("TESSERA SANITARIA"), true);
    card.text(4, 16, 1.8, QStringLiteral("Codice fiscale"));
    card.text(28, 16, 2.8, h.taxCode, true);
    card.text(4, 23, 1.8, QStringLiteral("Cognome"));
    card.text(28, 23, 2.6, h.surname, true);
    card.text(4, 30, 1.8, QStringLiteral("Nome"));
    card.text(28, 30, 2.6, h.names, true);
    card.text(4, 37, 1.8, QStringLiteral("Data di scadenza"));
    card.text(28, 37, 2.6, QString(h.expiry).replace(u'.', u'/'), true);
    return card.image();
}

QImage printedLines(const QStringList& lines, int pixelsPerMm)
{
    // Up to nine lines fit the normal 54 mm; ten need 6 + 50 = 56 mm, and the picture grows with
    // them.
    CardCanvas card(85.6, qMax(54.0, 6.0 + 5.0 * lines.size()), pixelsPerMm, QColor(240, 240, 236));
    // Long lines in smaller letters, so that each fits the width.
    for (int i = 0; i < lines.size(); ++i)
        card.text(4, 6 + 5 * i, qMin(2.6, 120.0 / qMax<qsizetype>(1, lines[i].size())), lines[i], true);
    return card.image();
}

QByteArray jpeg(const QImage& picture)
{
    // The buffer writes straight into bytes. The result of save is not passed on; a null picture
    // yields an empty array.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 90);
    return bytes;
}

} // namespace CardPictures
