/*
 * Loads the fonts and the logo that the PDFs share. load fetches the bytes of each path through
 * the loader, registers the fonts with Qt's font database and decodes the logo; builtIn does the
 * same with the resources compiled into the program. Assets are told apart only by their position
 * in assetPaths.
 */
#include "pdf/resources.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace {

QString resourcesRegister(const QByteArray& bytes, const QString& path)
{
    // Qt gives -1 for bytes it cannot use as a font. A font without a family name is refused as
    // well, since text is set by family.
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        throw PdfAssetError(QStringLiteral("%1 is not a usable font.").arg(path).toStdString());
    return families.front();
}

} // namespace

const QStringList& PdfResources::assetPaths()
{
    // load relies on this order: 0 to 5 are the fonts in the order of its fonts array, 6 is the
    // logo. A path put in between shifts the logo's index.
    static const QStringList paths{
        QStringLiteral("assets/fonts/LiberationSans-Regular.ttf"),
        QStringLiteral("assets/fonts/LiberationSans-Bold.ttf"),
        QStringLiteral("assets/fonts/LiberationSans-Italic.ttf"),
        QStringLiteral("assets/fonts/LiberationSans-BoldItalic.ttf"),
        QStringLiteral("assets/fonts/LiberationMono-Regular.ttf"),
        QStringLiteral("assets/fonts/LiberationMono-Bold.ttf"),
        QStringLiteral("assets/images/brenvalda_logo.jpg"),
    };
    return paths;
}

PdfResources PdfResources::load(const AssetLoader& loader)
{
    const QStringList& paths = assetPaths();
    QList<QByteArray> bytes;
    for (const QString& path : paths)
        bytes << loader(path); // strictly one after another
    PdfResources res;
    PdfFont* fonts[] = {&res.sans, &res.sansBold, &res.sansItalic, &res.sansBoldItalic, &res.mono, &res.monoBold};
    // Registration starts once all bytes are there, so a failing loader leaves the font database
    // untouched.
    for (int i = 0; i < 6; ++i) {
        fonts[i]->data = bytes[i];
        fonts[i]->family = resourcesRegister(bytes[i], paths[i]);
    }
    res.logoBytes = bytes[6];
    res.logo = QImage::fromData(bytes[6], "JPEG");
    if (res.logo.isNull())
        throw PdfAssetError(QStringLiteral("%1 is not a JPEG image.").arg(paths[6]).toStdString());
    return res;
}

QByteArray PdfResources::builtInAsset(const QString& path)
{
    QFile file(QStringLiteral(":/") + path);
    if (!file.open(QIODevice::ReadOnly))
        throw PdfAssetError(QStringLiteral("The asset %1 is missing.").arg(path).toStdString());
    return file.readAll();
}

PdfResources PdfResources::builtIn() { return load(&PdfResources::builtInAsset); }

Pdf::Theme PdfResources::theme() const { return Pdf::Theme{sans.family, mono.family}; }
