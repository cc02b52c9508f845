/*
 * Supplies an icon that is painted on demand instead of from stored images. Each paint or pixmap
 * request works out the colour from the look in force and the icon's mode and state. The engine
 * has no members of its own, so a clone is simply a new engine.
 */
#include "ui/today/roster_tick.h"

#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"

#include <QIconEngine>
#include <QPainter>

namespace {

class RosterTickEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        paintMaterialIcon(*painter, rect, name(), colour(mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override { return scaledPixmap(size, mode, state, 1.0); }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        const int side = qMin(size.width(), size.height());
        // Divides the requested size by the scale and hands the scale on: 48 at scale 2 asks for a
        // 24 icon. The lower bound of 0.01 keeps a zero scale from dividing by zero.
        return materialIconPixmap(name(), qRound(side / qMax(scale, 0.01)), colour(mode, state), scale);
    }

    QIconEngine* clone() const override { return new RosterTickEngine; }
    QString key() const override { return QStringLiteral("roster-tick"); }
    QString iconName() override { return name(); }

private:
    static QString name() { return QStringLiteral("check_circle"); }

    static QColor colour(QIcon::Mode mode, QIcon::State state)
    {
        QColor c = state == QIcon::On ? displayThemeOf(nullptr).scheme.onPrimary : ScreenColours::now().green;
        // Multiplies the alpha the colour already has, so an opaque colour drops to 0.38 and a
        // translucent one fades further.
        if (mode == QIcon::Disabled) c.setAlphaF(c.alphaF() * 0.38f);
        return c;
    }
};

} // namespace

QIcon rosterTickIcon() { return QIcon(new RosterTickEngine); }
