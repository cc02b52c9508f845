#pragma once

// How a helicopter is shown: its picture with a fixed order of fallbacks (own photo, photo of
// its type, generated drawing) and the matching credit line, a full page of the picture, the
// 3D model view, the symbols of a configuration's optional equipment, and the mark of the
// helicopter of the signed-in user's duty.

#include "model/helicopter.h"
#include "ui/widgets/blob_image.h"

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class Repo;

// A built-in picture of a helicopter type.
struct TypePicture {
    QStringList keys;
    QString asset;
    QString page;
    QString author;
    QString licence;

    static const QList<TypePicture>& all();
    // The first row one of whose keys occurs in the text upper-cased with all but A-Z and 0-9
    // removed; none for an empty result.
    static std::optional<TypePicture> of(const QString& text);
    // "Photo: <author>, <licence>", followed by ", Wikimedia Commons" for a row with a page there.
    QString line() const;
};

// What the generated drawing shows.
struct GeneratedHelicopter {
    QString registration;
    QString model;
    QString callsign;
    QString fontFamily;
};
// Sky and ground, a silhouette (skids or wheels by the model), the registration on the
// fuselage, the model and the base's call sign.
void paintGeneratedHelicopter(class QPainter& painter, const QRectF& box, const GeneratedHelicopter& inputs);
// Whether the model names one of the skid types.
bool hasSkids(const QString& model);

class GeneratedHelicopterPicture : public QWidget {
    Q_OBJECT
public:
    GeneratedHelicopterPicture(GeneratedHelicopter inputs, int width = 0, int height = 0, QWidget* parent = nullptr);
    const GeneratedHelicopter& inputs() const { return inputs_; }
    bool hasHeightForWidth() const override { return width_ == 0 && height_ == 0; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    GeneratedHelicopter inputs_;
    int width_;
    int height_;
};

// A shipped picture painted by a fit.
class AssetImage : public QWidget {
    Q_OBJECT
public:
    AssetImage(const QString& asset, ImageFit fit, int width = 0, int height = 0, QWidget* parent = nullptr);
    const QImage& image() const { return image_; }
    QString asset() const { return asset_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString asset_;
    QImage image_;
    ImageFit fit_;
    int width_, height_;
};

struct HelicopterPictureOptions {
    int width = 0;  // 0: as laid out
    int height = 0;
    ImageFit fit = ImageFit::cover;
    int cornerRadius = 0;  // rounded corners clipped by a mask
};

class HelicopterPicture : public QWidget {
    Q_OBJECT
public:
    enum class Source { ownPhoto, typePhoto, generated };

    HelicopterPicture(Repo& repo, const Helicopter& helicopter, HelicopterPictureOptions options = {}, QWidget* parent = nullptr);
    Source source() const { return source_; }
    QWidget* view() const { return view_; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Source source_;
    QWidget* view_;
    int cornerRadius_;
};

// The credit line of HelicopterPicture: its text and the web address (http or https) it links
// to; empty for none or any other kind of address, and the line is plain text then.
struct PictureCredit {
    QString text;
    QString link;
};
std::optional<PictureCredit> pictureCredit(const Helicopter& helicopter);

// One line in the small body style; a link opens its address in the system's browser.
class HelicopterPictureCredit : public QLabel {
    Q_OBJECT
public:
    HelicopterPictureCredit(const Helicopter& helicopter, const QColor& colour, QWidget* parent = nullptr);
    const std::optional<PictureCredit>& credit() const { return credit_; }

private:
    std::optional<PictureCredit> credit_;
};

// The picture on a full page on black, zoomable from 1 to 6, with its credit below.
class HelicopterPictureViewer : public QWidget {
    Q_OBJECT
public:
    HelicopterPictureViewer(Repo& repo, const QString& helicopterId, QWidget* parent = nullptr);
    static bool open(const QWidget* from, Repo& repo, const QString& helicopterId);
};

// The 3D model of a helicopter type in its web page: an error, the page, or a progress mark
// while it starts.
class HeliModelView : public QWidget {
    Q_OBJECT
public:
    // Starts the page of a model: the page's view, or the failure. The 3D views register it.
    using PageStarter = std::function<QWidget*(const QString& modelId, QWidget* parent, QString* error)>;
    static void setPageStarter(PageStarter starter);

    HeliModelView(const QString& modelId, int height, QWidget* parent = nullptr);
    bool isReady() const { return ready_; }
    const std::optional<QString>& startError() const { return error_; }
    QWidget* page() const { return page_; }
    // "The 3D model could not start: " and the reason, in place of the page.
    void showStartError(const QString& reason);

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();

    QString modelId_;
    bool ready_ = false;
    std::optional<QString> error_;
    QPointer<QWidget> page_;
};

// The helicopter's picture, with a switch to its 3D model when its type has one.
class HelicopterLook : public QWidget {
    Q_OBJECT
public:
    HelicopterLook(Repo& repo, const Helicopter& helicopter, int height = 170, QWidget* parent = nullptr);
    bool showsModel() const { return showModel_; }
    void setShowModel(bool on);
    QWidget* switchBar() const { return switch_; }
    QWidget* view() const { return view_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild();

    Repo& repo_;
    const SyncRecord* record_;
    std::optional<HeliType> type_;
    std::optional<HeliModel> model_;
    int height_;
    bool showModel_ = false;
    QWidget* switch_ = nullptr;
    QWidget* frame_;
    QWidget* view_ = nullptr;
};

// The optional-equipment groups a configuration's name tells, in table order, with their icons.
QList<std::pair<QString, QString>> configSymbols(const QString& configurationName);
// The icon of an optional-equipment group; "tune" for one without an entry.
QString configSymbolIcon(const QString& group);

struct ConfigSymbolsOptions {
    double size = 18;
    // The scheme's primary colour when absent.
    std::optional<QColor> colour = {};
    bool chips = false;
    std::optional<QString> emptyText = {};
};

class ConfigSymbols : public QWidget {
    Q_OBJECT
public:
    ConfigSymbols(const QString& configurationName, ConfigSymbolsOptions options = {}, QWidget* parent = nullptr);
    const QList<std::pair<QString, QString>>& symbols() const { return symbols_; }

private:
    QList<std::pair<QString, QString>> symbols_;
};

namespace DutyHeliLookup {
// The helicopter of the signed-in user's duty now.
std::optional<QString> dutyHelicopterId(const Repo& repo);
}

// The mark beside the helicopter of the signed-in user's duty.
class DutyHeliMark : public QWidget {
    Q_OBJECT
public:
    DutyHeliMark(double size, bool labelled = false, QWidget* parent = nullptr);
    // Taken once, when first read, and kept.
    static QColor color();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont labelFont() const;
    double size_;
    bool labelled_;
};
