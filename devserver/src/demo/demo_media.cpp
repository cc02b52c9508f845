/*
 * Draws the pictures and writes the PDFs of the demo in code, so the seed needs no media files,
 * and stores the bytes as blobs. The drawing functions paint back to front on a QImage, with sizes
 * mostly given as fractions of the picture, and hand it to one shared encoder. Where a seed is
 * taken, it feeds a generator local to the call, so the same arguments repeat the same picture;
 * adding or moving a random draw changes what follows it. PDFs are assembled as bytes, with object
 * numbers fixed by the order of writing.
 */
#include "demo/demo_media.h"

#include "store/blob_store.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace DevServer::Demo::Media {

namespace {

QByteArray mediaEncoded(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A quality of -1 leaves the choice to Qt. A format whose image plugin is not available also
    // ends here.
    if (!image.save(&buffer, format, quality)) throw SeedError(std::string("The demo could not encode a picture as ") + format);
    return bytes;
}

// A ridge line across the picture from left to right, closed along the bottom.
QPainterPath mediaRidge(QRandomGenerator& random, int width, int height, double baseY, double amplitude, int peaks)
{
    QPainterPath path(QPointF(0, height));
    path.lineTo(0, baseY);
    // Four peaks on a width of 800 give a step of 100 and eight points: the odd ones rise by 55 to
    // 100 % of the amplitude, the even ones are saddles of at most 15 %. y grows downwards, so
    // rising means subtracting.
    const double step = double(width) / (peaks * 2);
    for (int i = 1; i <= peaks * 2; ++i) {
        const double up = (i % 2 == 1) ? amplitude * (0.55 + 0.45 * random.generateDouble()) : amplitude * 0.15 * random.generateDouble();
        path.lineTo(i * step, baseY - up);
    }
    path.lineTo(width, height);
    path.closeSubpath();
    return path;
}

// Latin-1 text inside a PDF string: the characters it cannot hold become "?".
QByteArray mediaPdfText(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // A character outside the Basic Multilingual Plane is two UTF-16 units and becomes two
        // question marks. Brackets and backslashes are escaped, as they would otherwise end or
        // alter the PDF string.
        const char b = u < 256 ? char(u) : '?';
        if (b == '(' || b == ')' || b == '\\') out += '\\';
        out += b;
    }
    return out;
}

// Lines longer than the page is wide, broken at blanks.
QStringList mediaWrapped(const QStringList& lines, int width)
{
    QStringList out;
    for (const QString& line : lines) {
        QString rest = line;
        while (rest.size() > width) {
            qsizetype cut = rest.lastIndexOf(u' ', width);
            if (cut <= 0) cut = width;
            out.append(rest.left(cut));
            rest = QStringLiteral("    ") + rest.mid(cut).trimmed();
        }
        out.append(rest);
    }
    return out;
}

} // namespace

QString storeBlob(Context& demo, const Author& by, const QByteArray& bytes, const QString& contentType)
{
    std::string id;
    // withDatabase() posts the queue first, so the author's own records have been sent before the
    // blob names them. The work runs before the call returns, so id is filled in by then.
    demo.withDatabase([&](LockedDb& db) {
        id = BlobStore::put(db, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                            contentType.toStdString(), by.userId().toStdString(), demo.nowMillis);
    });
    return QString::fromStdString(id);
}

QByteArray logoPng(const QColor& colour, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    p.setPen(QPen(colour.darker(140), s * 0.03));
    p.setBrush(colour);
    p.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
    QPainterPath peaks(QPointF(s * 0.14, s * 0.70));
    peaks.lineTo(s * 0.38, s * 0.34);
    peaks.lineTo(s * 0.50, s * 0.50);
    peaks.lineTo(s * 0.62, s * 0.28);
    peaks.lineTo(s * 0.86, s * 0.70);
    peaks.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(peaks);
    p.setBrush(colour.darker(115));
    // The two bars of the cross share their centre at 0.50 and 0.69 of the size: 0.56 + 0.26 / 2
    // upright, 0.645 + 0.09 / 2 across. Moving one means moving the other.
    p.drawRect(QRectF(s * 0.455, s * 0.56, s * 0.09, s * 0.26));
    p.drawRect(QRectF(s * 0.37, s * 0.645, s * 0.26, s * 0.09));
    p.end();
    return mediaEncoded(image, "PNG", -1);
}

QByteArray signaturePng(const QString& name, quint32 seed)
{
    const int width = 420, height = 140;
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(22, 38, 110), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // One pen stroke a letter along a slanted base line, tall for capitals and ascenders; the
    // words apart; a flourish under the whole.
    const double baseline = 92;
    // A name of seven characters gets steps of 50 and ends at 22 + 350 = 372 at the latest, inside
    // the 420 pixels. The lower bound of 1 keeps an empty name from dividing by zero.
    const double step = (width - 70.0) / std::max<qsizetype>(name.size(), 1);
    double x = 22;
    QPainterPath path(QPointF(x, baseline));
    for (const QChar c : name) {
        if (c.isSpace()) {
            x += step * 0.7;
            path.moveTo(x, baseline - 6 * random.generateDouble());
            continue;
        }
        const bool tall = c.isUpper() || QStringLiteral("bdfhklt").contains(c);
        // These are heights of control points, which the curve does not reach: from the base line
        // at 92, a top of 24 gives a stroke that peaks near y = 41.
        const double top = tall ? 24 + 16 * random.generateDouble() : 58 + 12 * random.generateDouble();
        const double lean = step * (0.25 + 0.2 * random.generateDouble());
        path.cubicTo(x + lean, top, x + step + lean, top, x + step * 0.6, baseline);
        path.quadTo(x + step * 0.8, baseline + 6, x + step, baseline - 4 * random.generateDouble());
        x += step;
    }
    path.moveTo(26, 114);
    // Ends just past the last letter, so the flourish grows with the name.
    path.cubicTo(width * 0.35, 126 + 6 * random.generateDouble(), width * 0.7, 100, x + 12, 106 + 6 * random.generateDouble());
    p.drawPath(path);
    p.end();
    return mediaEncoded(image, "PNG", -1);
}

QByteArray landscapeJpeg(quint32 seed, int width, int height)
{
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height * 0.6);
    sky.setColorAt(0, QColor(64, 124, 196));
    sky.setColorAt(1, QColor(190, 218, 240));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 246, 220));
    // Painted before the ridges, so a high peak can cover part of the sun.
    p.drawEllipse(QPointF(width * (0.15 + 0.7 * random.generateDouble()), height * 0.14), height * 0.06, height * 0.06);
    const QColor far(120, 136, 160), middle(78, 102, 84), near(52, 84, 52);
    p.setBrush(far);
    const QPainterPath back = mediaRidge(random, width, height, height * 0.50, height * 0.34, 4);
    p.drawPath(back);
    // Snow on the far peaks: the ridge again, clipped to its top.
    p.save();
    // The far peaks top out between 0.16 and 0.313 of the height (0.50 less 55 to 100 % of 0.34),
    // so those below the snow line at 0.30 stay bare. save() and restore() keep the clip from the
    // layers painted next.
    p.setClipPath(back);
    p.fillRect(QRectF(0, 0, width, height * 0.30), QColor(244, 246, 250));
    p.restore();
    p.setBrush(middle);
    p.drawPath(mediaRidge(random, width, height, height * 0.66, height * 0.22, 6));
    p.setBrush(QColor(70, 130, 180));
    p.drawEllipse(QRectF(width * 0.05, height * 0.74, width * 0.5, height * 0.12));
    p.setBrush(near);
    p.drawPath(mediaRidge(random, width, height, height * 0.90, height * 0.08, 9));
    // The hangar and its apron.
    p.setBrush(QColor(168, 168, 160));
    p.drawRect(QRectF(width * 0.62, height * 0.86, width * 0.26, height * 0.08));
    p.setBrush(QColor(200, 60, 50));
    p.drawRect(QRectF(width * 0.66, height * 0.78, width * 0.14, height * 0.09));
    p.setBrush(QColor(230, 230, 225));
    p.drawEllipse(QPointF(width * 0.84, height * 0.90), width * 0.025, height * 0.03);
    p.end();
    return mediaEncoded(image, "JPG", 82);
}

QByteArray portraitJpeg(quint32 seed, const QColor& top, int width, int height)
{
    QRandomGenerator random(seed);
    const auto pick = [&random](std::initializer_list<QColor> colours) {
        // Returns a copy, as the list of colours ends with the call.
        return *(colours.begin() + random.bounded(int(colours.size())));
    };
    const QColor wall = pick({QColor(196, 206, 214), QColor(214, 204, 186), QColor(188, 204, 190), QColor(206, 196, 210)});
    const QColor skin = pick({QColor(238, 204, 178), QColor(224, 184, 150), QColor(198, 150, 112), QColor(246, 218, 196)});
    const QColor hair = pick({QColor(60, 42, 30), QColor(120, 86, 50), QColor(30, 28, 28), QColor(170, 140, 90), QColor(140, 140, 140)});
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, width, height);
    back.setColorAt(0, wall.lighter(112));
    back.setColorAt(1, wall.darker(108));
    p.fillRect(image.rect(), back);
    // face is the unit of the head: at a width of 400 it is 68, and the face ellipse is 1.84 × 68,
    // about 125 pixels wide. Changing the factor scales the features together, while shoulders
    // follow the picture's size.
    const double w = width, h = height, cx = w / 2, face = w * 0.17;
    const double headY = h * 0.38;
    p.setPen(Qt::NoPen);
    // Shoulders and the collar of the clothes.
    QPainterPath body(QPointF(w * 0.08, h));
    body.cubicTo(QPointF(w * 0.10, h * 0.72), QPointF(w * 0.30, h * 0.66), QPointF(cx, h * 0.65));
    body.cubicTo(QPointF(w * 0.70, h * 0.66), QPointF(w * 0.90, h * 0.72), QPointF(w * 0.92, h));
    body.closeSubpath();
    p.setBrush(skin.darker(108));
    // The neck comes before the clothes, which cover its lower end.
    p.drawRect(QRectF(cx - face * 0.42, headY + face * 0.9, face * 0.84, h * 0.16));
    p.setBrush(top);
    p.drawPath(body);
    p.setBrush(top.darker(125));
    QPainterPath collar(QPointF(cx - face * 0.55, h * 0.655));
    collar.lineTo(cx, h * 0.74);
    collar.lineTo(cx + face * 0.55, h * 0.655);
    collar.lineTo(cx + face * 0.35, h * 0.70);
    collar.lineTo(cx, h * 0.71);
    collar.lineTo(cx - face * 0.35, h * 0.70);
    collar.closeSubpath();
    p.drawPath(collar);
    // Hair behind the head, the face, and the hair over the forehead.
    p.setBrush(hair);
    // Measured from headY, the hair ends 1.58 face units down when long and 1.13 when short. The
    // chin is at 1.20, so long hair shows below it and short hair does not.
    const double length = random.bounded(2) ? 1.5 : 1.05;
    p.drawEllipse(QRectF(cx - face * 1.08, headY - face * 1.22, face * 2.16, face * (1.3 + length)));
    p.setBrush(skin);
    p.drawEllipse(QRectF(cx - face * 0.92, headY - face * 1.05, face * 1.84, face * 2.25));
    p.setBrush(hair);
    QPainterPath fringe(QPointF(cx - face * 0.98, headY - face * 0.15));
    fringe.cubicTo(QPointF(cx - face * 0.95, headY - face * 1.3), QPointF(cx + face * 0.95, headY - face * 1.3),
                   QPointF(cx + face * 0.98, headY - face * 0.2));
    fringe.cubicTo(QPointF(cx + face * 0.5, headY - face * (0.55 + 0.2 * random.generateDouble())),
                   QPointF(cx - face * 0.4, headY - face * 0.7), QPointF(cx - face * 0.98, headY - face * 0.15));
    p.drawPath(fringe);
    // Eyes, brows and a smile.
    p.setBrush(QColor(50, 50, 60));
    for (const double side : {-1.0, 1.0}) p.drawEllipse(QPointF(cx + side * face * 0.36, headY + face * 0.05), face * 0.07, face * 0.07);
    p.setPen(QPen(hair.darker(110), face * 0.06, Qt::SolidLine, Qt::RoundCap));
    for (const double side : {-1.0, 1.0})
        p.drawLine(QPointF(cx + side * face * 0.22, headY - face * 0.16), QPointF(cx + side * face * 0.50, headY - face * 0.18));
    p.setPen(QPen(skin.darker(150), face * 0.05, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock: 200 to 340
    // degrees passes the bottom of the ellipse and so curves up at both ends.
    p.drawArc(QRectF(cx - face * 0.3, headY + face * 0.35, face * 0.6, face * 0.4), 200 * 16, 140 * 16);
    p.end();
    return mediaEncoded(image, "JPG", 86);
}

QByteArray profileCropJpeg(const QByteArray& jpeg)
{
    const QImage picture = QImage::fromData(jpeg, "JPEG");
    if (picture.isNull()) throw SeedError("The demo's portrait does not decode");
    const int side = std::min(picture.width(), picture.height()) * 3 / 4;
    // Centred two fifths down, near the head that portraitJpeg() places at 0.38. A portrait of 800
    // × 1000 gives a side of 600 at (100, 100), then scaled to 480; one of 480 × 640 gives 360 at
    // (60, 76) and keeps its size.
    const QRect square((picture.width() - side) / 2, std::max(0, picture.height() * 2 / 5 - side / 2), side, side);
    QImage cut = picture.copy(square);
    if (cut.width() > 480) cut = cut.scaled(480, 480, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return mediaEncoded(cut, "JPG", 82);
}

QByteArray interiorJpeg(quint32 seed, int step, int steps, int width, int height)
{
    QRandomGenerator random(seed);
    const QColor wall(200 + random.bounded(30), 200 + random.bounded(30), 196 + random.bounded(30));
    const QColor floor(150 + random.bounded(30), 150 + random.bounded(30), 150);
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width, h = height;
    // The back wall's rectangle moves across the picture as the view turns round the hall.
    const double turn = std::sin(2 * std::numbers::pi * step / std::max(1, steps));
    const double bx = w * (0.30 + 0.18 * turn), by = h * 0.28, bw = w * 0.40, bh = h * 0.34;
    p.fillRect(image.rect(), wall.darker(112));
    p.setPen(Qt::NoPen);
    p.setBrush(floor);
    // Floor, side walls and back wall share the corners of the back wall's rectangle, so they meet
    // without gaps at any turn. What they leave of the background is the ceiling.
    p.drawPolygon(QPolygonF{QPointF(0, h), QPointF(w, h), QPointF(bx + bw, by + bh), QPointF(bx, by + bh)});
    p.setBrush(wall.lighter(104));
    p.drawPolygon(QPolygonF{QPointF(0, 0), QPointF(bx, by), QPointF(bx, by + bh), QPointF(0, h)});
    p.setBrush(wall.darker(104));
    p.drawPolygon(QPolygonF{QPointF(w, 0), QPointF(bx + bw, by), QPointF(bx + bw, by + bh), QPointF(w, h)});
    p.setBrush(wall);
    p.drawRect(QRectF(bx, by, bw, bh));
    // A door and windows on the back wall, ceiling lights, floor markings: features to match.
    p.setBrush(QColor(90, 96, 110));
    p.drawRect(QRectF(bx + bw * 0.62, by + bh * 0.45, bw * 0.16, bh * 0.55));
    p.setBrush(QColor(170, 200, 226));
    for (int i = 0; i < 3; ++i) p.drawRect(QRectF(bx + bw * (0.08 + 0.17 * i), by + bh * 0.22, bw * 0.12, bh * 0.22));
    p.setBrush(QColor(250, 248, 230));
    for (int i = 0; i < 4; ++i) p.drawEllipse(QPointF(bx + bw * (0.15 + 0.23 * i), by * 0.55), w * 0.02, h * 0.012);
    p.setPen(QPen(QColor(230, 200, 40), h * 0.008));
    // The near end follows the turn by a fifth, as nearer things shift less here: with the wall's
    // centre at 0.68 of the width, the line starts at 0.536.
    p.drawLine(QPointF(w * 0.5 + (bx + bw / 2 - w * 0.5) * 0.2, h), QPointF(bx + bw / 2, by + bh));
    p.end();
    return mediaEncoded(image, "JPG", 80);
}

QByteArray photoJpeg(const QImage& picture) { return mediaEncoded(picture, "JPG", 85); }

QByteArray textPdf(const QString& title, const QList<TextPage>& pages)
{
    QByteArray out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<qsizetype> offsets;
    const auto object = [&](const QByteArray& body) {
        // The offset is taken before the object is written, and its place in the list gives the
        // object's number. The order of the calls below is therefore part of the format.
        offsets.push_back(out.size());
        out += QByteArray::number(qsizetype(offsets.size())) + " 0 obj\n" + body + "\nendobj\n";
    };
    const int count = int(pages.size());
    // 1 catalogue, 2 page tree, 3 and 4 fonts, 5 information, then a page and its content each.
    QByteArray kids;
    // Page i is object 6 + 2i and its content 7 + 2i, so the second page is 8 and 9. A further
    // object before the pages would shift these numbers, here and in /Contents.
    for (int i = 0; i < count; ++i) kids += QByteArray::number(6 + 2 * i) + " 0 R ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) + " >>");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
    object("<< /Title (" + mediaPdfText(title) + ") /Producer (Brenvalda Ops demo) >>");
    for (int i = 0; i < count; ++i) {
        QByteArray content = "BT /F2 17 Tf 56 786 Td (" + mediaPdfText(pages[i].heading) + ") Tj ET\n";
        content += "0.6 w 56 774 m 539 774 l S\n";
        double y = 750;
        for (const QString& line : mediaWrapped(pages[i].lines, 84)) {
            // From 750 down in steps of 16, 43 lines fit, the last at 78. Wrapped lines count too,
            // and what is left over is dropped, so longer text has to be split into pages by the
            // caller.
            if (y < 70) break;
            content += "BT /F1 11.5 Tf 56 " + QByteArray::number(y) + " Td (" + mediaPdfText(line) + ") Tj ET\n";
            y -= 16;
        }
        content += "BT /F1 8.5 Tf 56 36 Td (" +
                   mediaPdfText(title + QStringLiteral(" · page %1 of %2").arg(i + 1).arg(count)) + ") Tj ET\n";
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> "
               "/Contents " +
               QByteArray::number(7 + 2 * i) + " 0 R >>");
        // The length is taken from the finished content in bytes, so nothing may be added to it
        // after this.
        object("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream");
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(qsizetype(offsets.size()) + 1) + "\n0000000000 65535 f \n";
    // Readers find an entry by its index, so it must stay exactly 20 bytes long, with the padded
    // offset and the blank before the line end. The count is one above the number of objects
    // because of the free entry 0.
    for (const qsizetype offset : offsets) out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(qsizetype(offsets.size()) + 1) + " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace DevServer::Demo::Media
