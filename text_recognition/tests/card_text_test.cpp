// The text recogniser on pictures of identity cards with known texts: what the card reader then
// finds in the recognised lines of each layout, and camera frames turned by the sensor.

#include "card_pictures.h"
#include "text_recognition.h"

#include "personnel/card_scan.h"
#include "personnel/id_card.h"

#include <QTransform>

#include <gtest/gtest.h>

namespace {

// Handed to the parser as today in place of the real date, so that the expectations do not depend
// on the day of the run. It lies between the default holder's issue in 2021 and expiry in 2031.
const QDate cardTextToday(2026, 6, 15);

IdCardData cardTextRead(const QImage& picture)
{
    const QString text = TextRecognition::read(picture);
    return IdCardData::parse(text, cardTextToday);
}

// A frame as a camera whose sensor is turned by rotation degrees would deliver it.
QImage cardTextSideways(const QImage& upright, int rotation)
{
    // Turns the opposite way to framePicture, which rotates by +rotation and so undoes this. The
    // 32-bit format comes first because framePicture expects four bytes a pixel.
    return upright.convertToFormat(QImage::Format_RGB32).transformed(QTransform().rotate(-rotation));
}

QByteArray cardTextBytes(const QImage& image)
{
    // A deep copy of whole rows, any padding included, so the caller must pass the image's
    // bytesPerLine along with it.
    return QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
}

} // namespace

TEST(CardText, TheFrontOfTheElectronicCard)
{
    const IdCardData card = cardTextRead(CardPictures::electronicFront());
    EXPECT_EQ(card.lastName, "Rossi");
    EXPECT_EQ(card.firstName, "Maria Grazia");
    // Printed day first as 04.07.1985 and expected year first. value_or turns a field that was not
    // found into a plain mismatch instead of an exception.
    EXPECT_EQ(card.birthDate.value_or(""), "1985-07-04");
    EXPECT_EQ(card.birthPlace, "Merano");
    EXPECT_EQ(card.sex.value_or(""), "F");
    EXPECT_EQ(card.documentNumber.value_or(""), "CA12345AB");
    EXPECT_EQ(card.expiryDate.value_or(""), "2031-03-12") << "the later of issue and expiry";
    EXPECT_EQ(card.can.value_or(""), "123456");
}

TEST(CardText, TheBackOfTheElectronicCardOpensTheChipAtOnce)
{
    const QString text = TextRecognition::read(CardPictures::electronicBack());
    const IdCardData card = IdCardData::parse(text, cardTextToday);
    EXPECT_EQ(card.fiscalCode.value_or(""), "RSSMGR85L44F132G");
    // The back prints no name outside the machine-readable zone, so this must come from its third
    // line, "ROSSI<<MARIA<GRAZIA".
    EXPECT_EQ(card.lastName, "Rossi");
    EXPECT_EQ(card.firstName, "Maria Grazia");
    EXPECT_EQ(card.birthDate.value_or(""), "1985-07-04");
    EXPECT_EQ(card.sex.value_or(""), "F");
    EXPECT_EQ(card.documentNumber.value_or(""), "CA12345AB");
    EXPECT_EQ(card.expiryDate.value_or(""), "2031-03-12");

    CardScan scan(cardTextToday);
    scan.add(text);
    // One reading has to be enough. In the zone, 850704 is followed by its check digit 4: with
    // weights 7, 3, 1 the sum is 56 + 15 + 0 + 49 + 0 + 4 = 124, and the last digit counts.
    EXPECT_TRUE(scan.hasKey()) << "the zone's check digits hold: " << text.toStdString();
}

TEST(CardText, ThePaperCard)
{
    // The zone and the tax code keep their defaults and no longer match this holder, which does
    // not matter here because the paper card draws neither.
    CardPictures::Holder holder;
    holder.surname = QStringLiteral("D'ANGELO");
    holder.names = QStringLiteral("GIUSEPPE");
    holder.birthPlace = QStringLiteral("BOLZANO (BZ)");
    holder.birthDate = QStringLiteral("03.11.1962");
    const IdCardData card = cardTextRead(CardPictures::paperCard(holder));
    EXPECT_EQ(card.lastName, "D'Angelo");
    EXPECT_EQ(card.firstName, "Giuseppe");
    EXPECT_EQ(card.birthDate.value_or(""), "1962-11-03");
    EXPECT_EQ(card.birthPlace, "Bolzano");
}

TEST(CardText, CameraFramesAreTurnedUprightFirst)
{
    const QImage upright = CardPictures::electronicFront({}, 8);
    const QImage frame = cardTextSideways(upright, 90);
    // The 684 by 432 picture must now be 432 wide; otherwise the frame would not lie on its side
    // and the rest would prove nothing.
    ASSERT_EQ(frame.width(), upright.height());
    const QImage turned = TextRecognition::framePicture(cardTextBytes(frame), frame.width(), frame.height(),
                                                        int(frame.bytesPerLine()), 90, QStringLiteral("bgra"));
    EXPECT_EQ(turned.size(), upright.size());
    EXPECT_EQ(IdCardData::parse(TextRecognition::read(turned), cardTextToday).can.value_or(""), "123456");
}

TEST(CardText, FramesThatDoNotFitTheirSizesAreRefused)
{
    // 48 bytes: exactly three rows of four pixels at four bytes each.
    const QByteArray bytes(4 * 4 * 3, '\x7f');
    // -270 is brought into range as 90, so the 4 by 3 frame comes out 3 by 4.
    EXPECT_EQ(TextRecognition::framePicture(bytes, 4, 3, 16, -270, QStringLiteral("bgra")).size(), QSize(3, 4));
    EXPECT_THROW(TextRecognition::framePicture(bytes, 4, 4, 16, 0, QStringLiteral("bgra")), std::invalid_argument)
        << "one row short";
    // Five pixels need 20 bytes a row, more than the 16 given.
    EXPECT_THROW(TextRecognition::framePicture(bytes, 5, 3, 16, 0, QStringLiteral("bgra")), std::invalid_argument);
    EXPECT_THROW(TextRecognition::framePicture(bytes, 4, 3, 16, 45, QStringLiteral("bgra")), std::invalid_argument);
    EXPECT_THROW(TextRecognition::framePicture(bytes, 4, 3, 16, 0, QStringLiteral("nv21")), std::invalid_argument);
}

TEST(CardText, APictureWithoutTextReadsAsNothing)
{
    QImage blank(400, 250, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // The white picture is large enough to go through the engine, while the null one is answered
    // before the engine is touched.
    EXPECT_EQ(TextRecognition::read(blank), "");
    EXPECT_EQ(TextRecognition::read(QImage()), "");
}
