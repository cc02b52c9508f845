#pragma once

// The fonts and the logo every PDF of the program uses, loaded once and then shared read-only
// by all reports.

#include "pdf/layout.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <stdexcept>

// An asset that is missing or cannot be used; the message names it.
class PdfAssetError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct PdfFont {
    QByteArray data;
    // The family the font was registered under.
    QString family;
};

struct PdfResources {
    PdfFont sans;
    PdfFont sansBold;
    PdfFont sansItalic;
    PdfFont sansBoldItalic;
    PdfFont mono;
    PdfFont monoBold;
    QImage logo;
    QByteArray logoBytes;

    // Gives an asset's bytes by its path ("assets/fonts/LiberationSans-Regular.ttf"); throws
    // (any std::exception) when it cannot.
    using AssetLoader = std::function<QByteArray(const QString& path)>;

    // The seven asset paths in loading order.
    static const QStringList& assetPaths();
    // Loads the assets one after another and registers the fonts with the application's font
    // database (needs a QGuiApplication). A loader failure ends the load with that failure;
    // bytes that are not a font or a JPEG logo throw PdfAssetError.
    static PdfResources load(const AssetLoader& loader);
    // The loader of the assets built into the program (":/assets/...").
    static QByteArray builtInAsset(const QString& path);
    // load(builtInAsset).
    static PdfResources builtIn();

    // Base, bold, italic and bold italic text in Liberation Sans; the mono family for the texts
    // that ask for it. A new value at each call.
    Pdf::Theme theme() const;
};
