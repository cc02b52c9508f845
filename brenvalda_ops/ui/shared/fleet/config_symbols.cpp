/*
 * Turns a configuration's name into the symbols of its optional equipment and shows them as a row
 * of icons or as labelled pills. configSymbols() asks ConfigOptionals for the groups and pairs
 * each with its icon; the widget keeps that list and lays it out once in its constructor. A change
 * of configuration or options therefore needs a new widget.
 */
#include "ui/shared/fleet/config_symbols.h"

#include "mb/config_optionals.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

QString configSymbolIcon(const QString& group)
{
    // The names are compared exactly, case included, so a group spelled differently from its entry
    // falls through to "tune".
    static const QList<std::pair<const char*, const char*>> icons{
        {"HEMS", "local_hospital"},   {"Passengers", "groups"}, {"Bear paws", "pets"},  {"Hoist", "vertical_align_bottom"},
        {"Incubator", "child_friendly"}, {"Isoark", "masks"},     {"Floats", "waves"},   {"Life rafts", "support"},
        {"Cargo hook", "phishing"},   {"Rack", "shelves"},      {"Extra seat", "event_seat"}, {"NVG", "nightlight_round"},
        {"Stretcher", "airline_seat_flat"},
    };
    for (const auto& [name, icon] : icons)
        if (group == QLatin1String(name)) return QString::fromLatin1(icon);
    return QStringLiteral("tune");
}

// The icon comes first in each pair and the group's name second. Both are strings, so swapping
// them would compile and show the wrong one.
QList<std::pair<QString, QString>> configSymbols(const QString& configurationName)
{
    QList<std::pair<QString, QString>> out;
    for (const QString& group : ConfigOptionals::of(configurationName)) out.append({configSymbolIcon(group), group});
    return out;
}

namespace {

// A pill with a group's symbol and name.
class SymbolChip : public QWidget {
public:
    SymbolChip(QString icon, QString name, double size, QColor colour, QWidget* parent)
        : QWidget(parent), icon_(std::move(icon)), name_(std::move(name)), size_(size), colour_(std::move(colour))
    {
        setObjectName(QStringLiteral("config-chip"));
        // Reads the member, since the parameter has already been moved from.
        setToolTip(name_);
    }
    QSize sizeHint() const override
    {
        // The width is 6 before the icon, 4 between icon and text and 8 after the text: at size 18
        // that is 36 plus the text. paintEvent() uses the same numbers, so the two must change
        // together.
        const QFontMetricsF fm(textFont());
        return {static_cast<int>(std::ceil(6 + size_ + 4 + fm.horizontalAdvance(name_) + 8)),
                static_cast<int>(std::ceil(std::max(size_, fm.height()) + 6))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintPill(p, rect(), withOpacity(colour_, 0.10), withOpacity(colour_, 0.35));
        const QColor ink = legibleText(colour_, displayThemeOf(this));
        paintMaterialIcon(p, QRectF(6, (height() - size_) / 2, size_, size_), icon_, ink);
        p.setFont(textFont());
        p.setPen(ink);
        // At size 18 the text starts at 28 and gets the width less 36, which leaves the 8 at the
        // right end free.
        paintLabel(p, QRectF(6 + size_ + 4, 0, width() - size_ - 18, height()), Qt::AlignLeft | Qt::AlignVCenter, name_);
    }

private:
    // Measuring and painting share this font; a different one in either place would cut the name
    // or leave a gap. Size 18 gives 13.5.
    QFont textFont() const { return sizedFont(font(), 0.75 * size_, 600); }
    QString icon_, name_;
    double size_;
    QColor colour_;
};

} // namespace

ConfigSymbols::ConfigSymbols(const QString& configurationName, ConfigSymbolsOptions options, QWidget* parent)
    : QWidget(parent), symbols_(configSymbols(configurationName))
{
    setObjectName(QStringLiteral("config-symbols"));
    const QColor colour = options.colour.value_or(displayThemeOf(this).scheme.primary);
    // The plain icons take a whole number, so 18.5 becomes 19, while the chips and the empty text
    // work with the exact size.
    const int icon = static_cast<int>(std::lround(options.size));
    if (symbols_.isEmpty()) {
        // Without symbols and without a text to show instead, the widget shrinks to nothing and
        // has no layout.
        if (!options.emptyText) {
            setFixedSize(0, 0);
            return;
        }
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(*options.emptyText, this);
        label->setObjectName(QStringLiteral("config-empty"));
        label->setFont(sizedFont(font(), 0.8 * options.size));
        // HexArgb keeps the alpha in the colour's name; the default form would drop it and show
        // the text at full strength.
        label->setStyleSheet(QStringLiteral("color: %1;").arg(withOpacity(colour, 0.7).name(QColor::HexArgb)));
        row->addWidget(label);
        return;
    }
    if (options.chips) {
        auto* flow = new FlowLayout(this, 6, 6);
        for (const auto& [iconName, group] : symbols_) flow->addWidget(new SymbolChip(iconName, group, options.size, colour, this));
        return;
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const auto& [iconName, group] : symbols_) {
        auto* mark = new IconLabel(iconName, icon, colour, this);
        mark->setToolTip(group);
        row->addWidget(mark);
        // The gap is added after each icon by hand, with the layout's own spacing at 0.
        row->addSpacing(3);
    }
    // Takes up the spare width, so the icons stay together at the left.
    row->addStretch(1);
}
