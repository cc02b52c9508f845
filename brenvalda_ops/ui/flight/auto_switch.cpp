/*
 * Shows the recorder's automatic mode as a coloured chip and opens a bottom sheet with its two
 * switches. The chip and the open sheet each listen to the recorder's changed signal and read
 * their state from it, while the switches write through the recorder's setters. The recorder is
 * held by a guarded pointer and may be null: the chip then reads "AUTO OFF" and a tap opens
 * nothing.
 */
#include "ui/flight/auto_switch.h"

#include "services/flight_recorder.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

AutoSwitch::AutoSwitch(FlightRecorder* recorder, QWidget* parent) : QWidget(parent), recorder_(recorder)
{
    setObjectName(QStringLiteral("flight-auto"));
    setFixedHeight(40);
    setCursor(Qt::PointingHandCursor);
    // A plain QWidget subclass paints its style sheet's border only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->addStretch();
    icon_ = new QLabel(this);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("flight-auto-text"));
    row->addWidget(icon_);
    row->addWidget(text_);
    row->addStretch();
    if (recorder_) connect(recorder_, &FlightRecorder::changed, this, &AutoSwitch::refresh);
    refresh();
}

QString AutoSwitch::explanation(bool onDuty)
{
    // The minutes are fixed words in this text and are not read from the recorder.
    QString text = QStringLiteral(
        "While you are on the crew of an open duty, the app records the takeoff and the landing when it sees the helicopter in the "
        "air (GPS of this device, or the live tracking). Engine on is set 5 minutes before the takeoff and engine off 2 minutes after "
        "the landing; a button you press always wins.");
    if (!onDuty) text += QStringLiteral("\n\nYou are not on an open duty now.");
    return text;
}

void AutoSwitch::refresh()
{
    const DisplayTheme& theme = displayThemeOf(this);
    const bool on = recorder_ && recorder_->autoMode;
    // Three states share two texts: off is muted, on and watching takes the ok colour, on but not
    // watching takes the primary colour. The recorder is only asked when on is true, which already
    // proves that it is not null.
    const QColor colour = !on ? theme.scheme.onSurfaceVariant : recorder_->watching() ? theme.look.ok : theme.scheme.primary;
    setStyleSheet(QStringLiteral("#flight-auto { border: 1px solid %1; border-radius: 20px; }").arg(colour.name()));
    icon_->setPixmap(materialIconPixmap(on ? QStringLiteral("autorenew") : QStringLiteral("sync_disabled"), 18, colour, devicePixelRatioF()));
    text_->setText(on ? QStringLiteral("AUTO") : QStringLiteral("AUTO OFF"));
    text_->setStyleSheet(QStringLiteral("font-weight: 900; font-size: 14pt; color: %1;").arg(colour.name()));
    setToolTip(on ? QStringLiteral("Automatic takeoff and landing: on") : QStringLiteral("Automatic takeoff and landing: off"));
    setProperty("colour", colour);
}

void AutoSwitch::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // Only a left button released inside the chip counts, so dragging off it before letting go
    // cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) openSheet();
}

void AutoSwitch::openSheet()
{
    if (!recorder_) return;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("flight-auto-sheet"));
    auto* column = new QVBoxLayout(content);
    QPointer<FlightRecorder> r = recorder_;
    // Makes one labelled switch and appends it to the column. It captures locals by reference, so
    // it must not outlive this method; the handlers it connects hold their own copy of the
    // recorder pointer.
    const auto row = [&](const QString& key, const QString& title, QLabel** subtitle, std::function<void(bool)> change) {
        auto* toggle = new ToggleSwitch(content);
        toggle->setCheckable(true);
        toggle->setObjectName(key);
        // The subtitle starts as a single space and gets its real text later through the returned
        // label. That label is checked for null wherever it is used.
        auto* entry = new ListEntry(title, {.subtitle = QStringLiteral(" "), .trailing = toggle, .tappable = false}, content);
        if (subtitle) *subtitle = entry->subtitleLabel();
        if (entry->subtitleLabel()) entry->subtitleLabel()->setWordWrap(true);
        QObject::connect(toggle, &QAbstractButton::toggled, content, std::move(change));
        column->addWidget(entry);
        return toggle;
    };
    QLabel* autoText = nullptr;
    QLabel* showText = nullptr;
    ToggleSwitch* autoToggle = row(QStringLiteral("flight-auto-switch"), QStringLiteral("Automatic takeoff and landing"), &autoText,
                                   [r](bool on) {
                                       // The setter is called only when the switch and the
                                       // recorder differ, so a switch that merely catches up with
                                       // the recorder writes nothing back.
                                       if (r && r->autoMode != on) r->setAuto(on);
                                   });
    ToggleSwitch* showToggle = row(QStringLiteral("flight-auto-show-switch"), QStringLiteral("Auto show flight tab"), &showText,
                                   [r](bool on) {
                                       if (r && r->autoShowFlight != on) r->setAutoShowFlight(on);
                                   });
    if (showText)
        showText->setText(QStringLiteral("When a takeoff or a landing is detected automatically, the app switches to the Flight tab."));
    // Rebuilt from the recorder whenever it changes.
    const auto follow = [r, autoToggle, showToggle, autoText] {
        if (!r) return;
        // setChecked() emits toggled when the state changes. Blocking both switches while they are
        // loaded keeps the recorder's own values from being handled as user input.
        const QSignalBlocker a(autoToggle), b(showToggle);
        autoToggle->setChecked(r->autoMode);
        showToggle->setChecked(r->autoShowFlight);
        if (autoText) autoText->setText(explanation(r->currentDuty().has_value()));
    };
    // Loads the switches once before the sheet opens; after that the signal keeps them current.
    // With content as the context object, the connection ends when the sheet's content is
    // destroyed.
    follow();
    connect(recorder_, &FlightRecorder::changed, content, follow);
    auto* sheet = new BottomSheet(this, content, {});
    sheet->setObjectName(QStringLiteral("flight-auto-settings"));
    sheet->open();
}
