#pragma once

// A helicopter's picture, with a fixed order of fallbacks: its own photo, a photo of its type, the
// generated drawing.

#include "model/helicopter.h"
#include "ui/widgets/blob_image.h"

#include <QWidget>

#include <optional>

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
