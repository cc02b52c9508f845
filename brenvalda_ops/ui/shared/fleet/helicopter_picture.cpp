/*
 * Chooses and shows the best picture there is for a helicopter. The constructor settles the source
 * once and creates a single child view for it, and the size methods pass their questions on to
 * that view. TypePicture is the table of built-in photos, searched by the normalised model text.
 */
#include "ui/shared/fleet/helicopter_picture.h"

#include "model/lookups.h"
#include "planning/model_text.h"
#include "services/repo.h"
#include "ui/shared/fleet/generated_helicopter_picture.h"
#include "ui/widgets/asset_image.h"

#include <QPainterPath>
#include <QVBoxLayout>

const QList<TypePicture>& TypePicture::all()
{
    // Stand-in pictures made for the program; they have no page of their own.
    static const QList<TypePicture> table{
        {{"AW169"}, "assets/helicopters/aw169.jpg", {}, "Brenvalda Ops", "CC BY-SA 4.0"},
        {{"AW139"}, "assets/helicopters/aw139.jpg", {}, "Brenvalda Ops", "CC BY-SA 4.0"},
        {{"AW109", "A109"}, "assets/helicopters/aw109.jpg", {}, "Brenvalda Ops", "CC BY 4.0"},
    };
    // Rows are tried in this order and the first match wins, so a key that contains another row's
    // key would have to come before it.
    return table;
}

std::optional<TypePicture> TypePicture::of(const QString& text)
{
    const QString k = ModelText::key(text);
    if (k.isEmpty()) return std::nullopt;
    // "A109E" has no "AW109" in it but matches the second key "A109" of the last row.
    for (const TypePicture& row : all())
        for (const QString& key : row.keys)
            if (k.contains(key)) return row;
    return std::nullopt;
}

QString TypePicture::line() const
{
    // Only a picture taken from the archive names it; the program's own have no page there.
    const QString own = QStringLiteral("Photo: ") + author + QStringLiteral(", ") + licence;
    return page.isEmpty() ? own : own + QStringLiteral(", Wikimedia Commons");
}

HelicopterPicture::HelicopterPicture(Repo& repo, const Helicopter& heli, HelicopterPictureOptions options, QWidget* parent)
    : QWidget(parent), cornerRadius_(options.cornerRadius)
{
    setObjectName(QStringLiteral("helicopter-picture"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (const auto photo = heli.photoId()) {
        // The own photo only, even while it is still loading.
        source_ = Source::ownPhoto;
        view_ = new BlobImage(repo, photo, {.fit = options.fit, .width = options.width, .height = options.height}, this);
    } else if (const auto type = TypePicture::of(heli.model())) {
        source_ = Source::typePhoto;
        view_ = new AssetImage(type->asset, options.fit, options.width, options.height, this);
    } else {
        source_ = Source::generated;
        QString callsign;
        // The call sign stays empty when no base is found for the helicopter.
        if (const auto base = Lookups::base(repo, HelicopterLocation::heliBaseId(repo, heli))) callsign = base->callsign();
        view_ = new GeneratedHelicopterPicture({heli.registration(), heli.model(), callsign, font().family()}, options.width,
                                               options.height, this);
    }
    view_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // sizePolicy() is this widget's own, still Qt's default of Preferred both ways because
    // setSizePolicy runs further down. Moving this line below that call would give the drawing an
    // expanding policy instead.
    if (source_ == Source::generated && options.width == 0 && options.height == 0) view_->setSizePolicy(sizePolicy());
    layout->addWidget(view_);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // hasHeightForWidth() asks view_, so the view must exist by now.
    policy.setHeightForWidth(hasHeightForWidth());
    setSizePolicy(policy);
}

// This and the next two methods use view_ unchecked, which holds because each branch of the
// constructor sets it.
QSize HelicopterPicture::sizeHint() const { return view_->sizeHint(); }

bool HelicopterPicture::hasHeightForWidth() const { return view_->hasHeightForWidth(); }

int HelicopterPicture::heightForWidth(int width) const { return view_->heightForWidth(width); }

void HelicopterPicture::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // With radius 0 no mask is set and the corners stay square. Otherwise the mask is cut again
    // for each new size.
    if (cornerRadius_ <= 0) return;
    QPainterPath round;
    round.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    setMask(QRegion(round.toFillPolygon().toPolygon()));
}
