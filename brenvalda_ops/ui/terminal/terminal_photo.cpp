/*
 * Builds its whole content once in the constructor, taking the first of three forms the terminal's
 * record allows; the two earlier branches return as soon as they have filled the layout. The
 * member shows_ records the form taken and keeps its default when the code falls through to the
 * placeholder. Nothing here listens for later changes, so a changed record or look needs a new
 * widget.
 */
#include "ui/terminal/terminal_photo.h"

#include "model/photo.h"
#include "services/api_client.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "services/terminal_api.h"
#include "ui/widgets/desk_parts.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/material_icon.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

TerminalPhoto::TerminalPhoto(Repo& repo, std::shared_ptr<ApiClient> client, const LineTerminal& terminal, int height, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("terminal-photo-") + terminal.id());
    const DisplayTheme& theme = displayThemeOf(this);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    const std::optional<QString> photo = terminal.record().str("photo");
    // An empty photo text counts as no photo and falls on to the map.
    if (photo && !photo->isEmpty()) {
        shows_ = Shows::photo;
        auto* image = new BlobImage(repo, *photo, {.fit = ImageFit::cover, .height = height});
        image->setObjectName(QStringLiteral("terminal-photo-image"));
        image->setFixedHeight(height);
        v->addWidget(image);
        if (const auto credit = PhotoCredit::fromJson(terminal.record().map("photoSource"))) {
            auto* line = TerminalUi::text(credit->line(), theme.scheme.onSurfaceVariant, QStringLiteral("terminal-photo-credit"), true);
            line->setAlignment(Qt::AlignRight);
            v->addWidget(line);
        }
        return;
    }
    if (terminal.hasPosition()) {
        shows_ = Shows::map;
        auto* map = new MapView;
        map->setObjectName(QStringLiteral("terminal-map-") + terminal.id());
        map->setFixedHeight(height);
        map->setBackground(theme.scheme.surfaceContainerHigh);
        // The map stays still: presses and wheel turns pass it by and reach the widget behind.
        map->setAttribute(Qt::WA_TransparentForMouseEvents);
        const GeoPoint at{terminal.record().real("lat").value_or(0), terminal.record().real("lon").value_or(0)};
        map->moveTo(at, 15);
        // Without a client there are no tiles, but the background and the pin are still drawn.
        if (client) {
            // The loader holds its own shared pointer, so the client lives as long as a tile may
            // still be asked for.
            auto* tiles = new MapTileLayer(
                [client](TileId id) -> QCoro::Task<QByteArray> {
                    const ApiResponse r = co_await client->getBytes(ServerTiles::path(id));
                    co_return r.body;
                },
                {}, map);
            map->setTileLayers({tiles});
        }
        // The pin stands on the terminal, which is the centre of the still map.
        const QColor pin = theme.look.warn;
        // The icon is 28 square and its bottom middle marks the spot: in a view of 300 by 140 the
        // centre is (150, 70), so it is drawn from (136, 42) down to y 70.
        map->setUnderlay([pin](QPainter& p, const QRectF& view) {
            const QIcon icon = materialIcon(QStringLiteral("location_on"), pin);
            p.drawPixmap(QPointF(view.center().x() - 14, view.center().y() - 28), icon.pixmap(28, 28));
        });
        v->addWidget(map);
        return;
    }
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("terminal-photo-placeholder"));
    box->setFixedHeight(height);
    // Naming the frame in the selector keeps the background and corners off the icon label inside
    // it.
    box->setStyleSheet(QStringLiteral("QFrame#terminal-photo-placeholder { background: %1; border-radius: 10px; }")
                           .arg(theme.scheme.surfaceContainerHighest.name()));
    auto* l = new QVBoxLayout(box);
    l->addWidget(new IconLabel(QStringLiteral("image_not_supported"), 32, theme.scheme.secondary), 0, Qt::AlignCenter);
    v->addWidget(box);
}
