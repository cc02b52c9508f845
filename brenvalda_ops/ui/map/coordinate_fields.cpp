/*
 * Reads a position typed in one of three formats and hands it on as a signed latitude and
 * longitude. Each text field filters its input and stores it in entry_ under its key, and the
 * hemisphere toggles write their side into the same object, so go() reads entry_ and not the
 * widgets. A Go button evaluates its own block alone: a valid point goes to onPicked_ with the
 * format's name, anything else shows the error. The keys given to makeField() have to match those
 * point() asks for.
 */
#include "ui/map/coordinate_fields.h"

#include "ui/theme/display_theme.h"
#include "ui/widgets/choice_look.h"
#include "ui/widgets/dialogs.h"
#include "model/number.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

QString CoordinateEntry::formatName(Block block)
{
    switch (block) {
    case Block::decimal: return QStringLiteral("decimal degrees");
    case Block::dms: return QStringLiteral("degrees, minutes, seconds");
    case Block::ddm: return QStringLiteral("degrees, decimal minutes");
    }
    return {};
}

// The minus is kept for every field although only the decimal block takes negative numbers;
// limited() turns them down elsewhere. Letters go, so no exponent can be typed and "41.9 N"
// becomes "41.9".
QString CoordinateEntry::filtered(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'-') out.append(c);
    return out;
}

// The upper limit itself is refused: with 60, 59.999 passes and 60 does not. With 91 for degrees,
// 90.5 still passes here and is left to the range check at the end of point().
std::optional<double> CoordinateEntry::limited(const QString& text, double limit)
{
    const std::optional<double> value = Numbers::parseReal(text);
    if (!value || *value < 0 || *value >= limit) return std::nullopt;
    return value;
}

// The decimal block carries its sign in the text; the other two build a positive number and let
// the hemisphere set the sign. Degrees are required there, while empty minutes or seconds count as
// 0.
std::optional<GeoPoint> CoordinateEntry::point(Block block) const
{
    std::optional<GeoPoint> p;
    switch (block) {
    case Block::decimal: {
        const auto lat = Numbers::parseReal(text("dd.lat"));
        const auto lon = Numbers::parseReal(text("dd.lon"));
        if (lat && lon) p = GeoPoint{*lat, *lon};
        break;
    }
    case Block::dms: {
        const auto latD = limited(text("dms.latd"), 91);
        const auto lonD = limited(text("dms.lond"), 181);
        if (!latD || !lonD) break;
        // 12 degrees, 30 minutes, 36 seconds is 12 + 30/60 + 36/3600 = 12.51, and becomes -12.51
        // on the south or west side.
        double lat = *latD + limited(text("dms.latm"), 60).value_or(0) / 60 + limited(text("dms.lats"), 60).value_or(0) / 3600;
        double lon = *lonD + limited(text("dms.lonm"), 60).value_or(0) / 60 + limited(text("dms.lons"), 60).value_or(0) / 3600;
        p = GeoPoint{dmsNorth ? lat : -lat, dmsEast ? lon : -lon};
        break;
    }
    case Block::ddm: {
        const auto latD = limited(text("ddm.latd"), 91);
        const auto lonD = limited(text("ddm.lond"), 181);
        if (!latD || !lonD) break;
        const double lat = *latD + limited(text("ddm.latm"), 60).value_or(0) / 60;
        const double lon = *lonD + limited(text("ddm.lonm"), 60).value_or(0) / 60;
        p = GeoPoint{ddmNorth ? lat : -lat, ddmEast ? lon : -lon};
        break;
    }
    }
    // Applies to all three blocks. 90 degrees 30 minutes of latitude gives 90.5, which limited()
    // let through, and is refused here; exactly 90, or 180 for longitude, is accepted.
    if (!p || p->lat < -90 || p->lat > 90 || p->lon < -180 || p->lon > 180) return std::nullopt;
    return p;
}

namespace {

QLabel* coordFieldsTitle(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 11px; letter-spacing: 1px;"));
    // The panel is as narrow as the search box: a long title goes on a second line.
    label->setWordWrap(true);
    return label;
}

QPushButton* coordFieldsGo(const QString& key)
{
    auto* go = new QPushButton(QStringLiteral("Go to it"));
    go->setObjectName(QStringLiteral("coord-go-") + key);
    return go;
}

} // namespace

CoordinateFields::CoordinateFields(Picked onPicked, QWidget* parent) : QWidget(parent), onPicked_(std::move(onPicked))
{
    setObjectName(QStringLiteral("coordinate-fields"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("coord-error"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(displayThemeOf(this).look.warn.name()));
    error_->hide();
    column->addWidget(error_);

    column->addWidget(coordFieldsTitle(QStringLiteral("DECIMAL DEGREES  (41.90000   12.50000, minus for south and west)")));
    auto* dd = new QHBoxLayout;
    dd->addWidget(makeField(QStringLiteral("dd.lat"), QStringLiteral("Latitude")));
    dd->addWidget(makeField(QStringLiteral("dd.lon"), QStringLiteral("Longitude")));
    auto* goDd = coordFieldsGo(QStringLiteral("dd"));
    dd->addWidget(goDd);
    column->addLayout(dd);

    const auto line = [this](std::initializer_list<QWidget*> widgets) {
        auto* row = new QHBoxLayout;
        for (QWidget* w : widgets) row->addWidget(w);
        return row;
    };
    column->addWidget(coordFieldsTitle(QStringLiteral("DEGREES, MINUTES, SECONDS")));
    column->addLayout(line({hemisphere(QStringLiteral("dms.lat"), QStringLiteral("N"), QStringLiteral("S"), &entry_.dmsNorth),
                            makeField(QStringLiteral("dms.latd"), QStringLiteral("deg")),
                            makeField(QStringLiteral("dms.latm"), QStringLiteral("min")),
                            makeField(QStringLiteral("dms.lats"), QStringLiteral("sec"))}));
    column->addLayout(line({hemisphere(QStringLiteral("dms.lon"), QStringLiteral("E"), QStringLiteral("W"), &entry_.dmsEast),
                            makeField(QStringLiteral("dms.lond"), QStringLiteral("deg")),
                            makeField(QStringLiteral("dms.lonm"), QStringLiteral("min")),
                            makeField(QStringLiteral("dms.lons"), QStringLiteral("sec"))}));
    auto* goDms = coordFieldsGo(QStringLiteral("dms"));
    column->addWidget(goDms, 0, Qt::AlignRight);

    column->addWidget(coordFieldsTitle(QStringLiteral("DEGREES, DECIMAL MINUTES  (aviation)")));
    column->addLayout(line({hemisphere(QStringLiteral("ddm.lat"), QStringLiteral("N"), QStringLiteral("S"), &entry_.ddmNorth),
                            makeField(QStringLiteral("ddm.latd"), QStringLiteral("deg")),
                            makeField(QStringLiteral("ddm.latm"), QStringLiteral("min.dec"))}));
    column->addLayout(line({hemisphere(QStringLiteral("ddm.lon"), QStringLiteral("E"), QStringLiteral("W"), &entry_.ddmEast),
                            makeField(QStringLiteral("ddm.lond"), QStringLiteral("deg")),
                            makeField(QStringLiteral("ddm.lonm"), QStringLiteral("min.dec"))}));
    auto* goDdm = coordFieldsGo(QStringLiteral("ddm"));
    column->addWidget(goDdm, 0, Qt::AlignRight);

    auto* foot = new QLabel(QStringLiteral("Any other format (UTM, MGRS, Gauss-Boaga): type it in the search field, it is recognised by itself."));
    foot->setWordWrap(true);
    foot->setStyleSheet(QStringLiteral("font-size: 11px;"));
    column->addWidget(foot);

    // Each button evaluates just its own block, so numbers left in the other two neither count nor
    // raise an error.
    connect(goDd, &QPushButton::clicked, this, [this] { go(CoordinateEntry::Block::decimal); });
    connect(goDms, &QPushButton::clicked, this, [this] { go(CoordinateEntry::Block::dms); });
    connect(goDdm, &QPushButton::clicked, this, [this] { go(CoordinateEntry::Block::ddm); });
}

// isHidden() tells whether the label itself was hidden. isVisible() would also be false while the
// panel around it is not shown, and the message would be missed.
QString CoordinateFields::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

// The key fixes the object name, the slot in entry_, the axis and the format; hint is the
// placeholder and picks the spoken part. "dms.latm" is the latitude minutes of the second block,
// and a key without ".lat" counts as longitude.
QLineEdit* CoordinateFields::makeField(const QString& key, const QString& hint)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("coord-") + key);
    edit->setPlaceholderText(hint);
    // Read out whole: which axis, which part, in which format ("Latitude minutes").
    static const QHash<QString, QString> parts{{QStringLiteral("deg"), QStringLiteral("degrees")},
                                               {QStringLiteral("min"), QStringLiteral("minutes")},
                                               {QStringLiteral("sec"), QStringLiteral("seconds")},
                                               {QStringLiteral("min.dec"), QStringLiteral("decimal minutes")}};
    const bool latitude = key.contains(QLatin1String(".lat"));
    const QString axis = latitude ? QStringLiteral("Latitude") : QStringLiteral("Longitude");
    // The decimal fields have the hints Latitude and Longitude, which are not in the table and
    // already say the axis, so they are used as they are.
    edit->setAccessibleName(parts.contains(hint) ? axis + u' ' + parts.value(hint) : hint);
    const CoordinateEntry::Block block = key.startsWith(QLatin1String("dms")) ? CoordinateEntry::Block::dms
                                         : key.startsWith(QLatin1String("ddm")) ? CoordinateEntry::Block::ddm
                                                                                : CoordinateEntry::Block::decimal;
    edit->setAccessibleDescription(CoordinateEntry::formatName(block));
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Three fields and a toggle share the width of the search box.
    edit->setMinimumWidth(44);
    connect(edit, &QLineEdit::textChanged, this, [this, edit, key](const QString& text) {
        const QString kept = CoordinateEntry::filtered(text);
        if (kept != text) {
            // What is typed or pasted keeps only its number characters; the cursor stays put.
            const int cursor = std::max(0, int(edit->cursorPosition() - (text.size() - kept.size())));
            // setText would emit textChanged and run this handler again inside itself. Blocking it
            // loses nothing here, because the insert below stores the kept text in either case.
            QSignalBlocker quiet(edit);
            edit->setText(kept);
            edit->setCursorPosition(std::min(cursor, int(kept.size())));
        }
        entry_.texts.insert(key, kept);
    });
    fields_.insert(key, edit);
    return edit;
}

QWidget* CoordinateFields::hemisphere(const QString& key, const QString& first, const QString& second, bool* side)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* group = new QButtonGroup(box);
    group->setExclusive(true);
    for (const QString& label : {first, second}) {
        auto* b = new QPushButton(label);
        b->setObjectName(QStringLiteral("coord-") + key + u'-' + label);
        b->setCheckable(true);
        // Checked before toggled is connected, so this does not write to side: the flag has to
        // start out true to agree with the button shown.
        b->setChecked(label == first);
        followChoiceLook(b);
        // Narrow toggles: the letter needs the width more than the side padding does.
        b->setStyleSheet(QStringLiteral("padding-left: 0px; padding-right: 0px;"));
        b->setFixedWidth(34);
        group->addButton(b);
        row->addWidget(b);
        // A change in the exclusive group fires toggled on both buttons. Only the one switched on
        // writes: going from N to S, S sets false and N's own signal is ignored, so the order of
        // the two does not matter.
        connect(b, &QPushButton::toggled, this, [side, isFirst = label == first](bool on) {
            if (on) *side = isFirst;
        });
    }
    return box;
}

void CoordinateFields::go(CoordinateEntry::Block block)
{
    const std::optional<GeoPoint> point = entry_.point(block);
    if (!point) {
        error_->setText(CoordinateEntry::invalidText);
        error_->show();
        return;
    }
    error_->clear();
    error_->hide();
    // An empty callback is allowed. The old error is cleared before the call, so the panel is
    // settled by the time the receiver runs.
    if (onPicked_) onPicked_(*point, CoordinateEntry::formatName(block));
}
