/*
 * Lets the user pick a cabin configuration by switching equipment groups on and off. chosen_ is
 * the one source of truth: toggle() changes it and refresh() derives the chips' checks, the cabin
 * drawing, the status line and the use button from it. matching() finds the helicopter's
 * configuration for the chosen groups and isValid() judges the combination; only when both agree
 * can the window close with a key. showConfigurationWindow() wraps this in a task that ends with
 * that key or with none.
 */
#include "ui/shared/fleet/configuration_window.h"

#include "mb/config_optionals.h"
#include "mb/mb_definition.h"
#include "ui/shared/fleet/config_symbols.h"
#include "ui/shared/fleet/helicopter_top_view.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/choice_look.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/paint_kit.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// A missing id and an id no configuration has both give none, so a stale key is treated like no
// key at all.
std::optional<HeliConfig> configWithId(const QList<HeliConfig>& configs, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    for (const HeliConfig& c : configs)
        if (c.id == *id) return c;
    return std::nullopt;
}

// What the configuration editor shows on a place: the station's label.
TopViewPlace editorPlace(const MbDefinition& d, const QString& key)
{
    // These three keys have fixed names and are answered before the stations, so a station with
    // the id "pic" would still show as "Captain".
    if (key == u"pic") return {QStringLiteral("Captain")};
    if (key == u"sic") return {QStringLiteral("Co-pilot")};
    if (key == u"baggage") return {QStringLiteral("Baggage")};
    for (const MbStation& s : d.stations())
        if (s.id == key) return {s.label};
    // A key without a station shows as itself rather than leaving the place blank.
    return {key};
}

} // namespace

ConfigurationWindow::ConfigurationWindow(const Helicopter& helicopter, const std::optional<QString>& currentKey, QWidget* parent)
    : QDialog(parent), helicopter_(helicopter), currentKey_(currentKey)
{
    setObjectName(QStringLiteral("configuration-window"));
    setWindowTitle(QStringLiteral("Configuration · ") + helicopter.registration());
    // The window deletes itself when it closes, so no one may use the pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    // The groups are read from the current configuration's name. Without a known current key the
    // window starts with nothing chosen.
    if (const auto current = configWithId(helicopter_.configs(), currentKey_)) chosen_ = ConfigOptionals::of(current->name);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 16);
    outer->setSpacing(12);
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("dialog-title"));
    title->setProperty("textStyle", QStringLiteral("titleLarge"));
    outer->addWidget(title);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content is 420 wide and cannot scroll sideways, so the width of the vertical bar is
    // added; otherwise the bar would cut off its right edge.
    scroll->setMinimumWidth(420 + scroll->verticalScrollBar()->sizeHint().width());
    auto* content = new QWidget;
    content->setFixedWidth(420);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    cabinBox_ = new QVBoxLayout;
    cabinBox_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(cabinBox_);

    chips_ = new QWidget(content);
    auto* flow = new FlowLayout(chips_, 8, 8);
    for (const QString& group : ConfigOptionals::offered(helicopter_.configs())) {
        // The chip's text is the group's name itself, and refresh() compares it with chosen_. A
        // changed or translated caption would break that match.
        auto* chip = new QPushButton(materialIcon(configSymbolIcon(group)), group, chips_);
        chip->setObjectName(QStringLiteral("combo-") + group);
        chip->setCheckable(true);
        // Chosen, it is filled with its text in the fill's own ink, as every chosen chip.
        followChoiceLook(chip);
        // clicked comes only from the user, whereas toggled would also fire from the setChecked()
        // in refresh() and start another toggle.
        connect(chip, &QPushButton::clicked, this, [this, group] { toggle(group); });
        flow->addWidget(chip);
    }
    column->addWidget(chips_);

    auto* statusRow = new QHBoxLayout;
    statusIcon_ = new QLabel(content);
    status_ = new QLabel(content);
    status_->setObjectName(QStringLiteral("configuration-status"));
    status_->setWordWrap(true);
    statusRow->addWidget(statusIcon_);
    statusRow->addWidget(status_, 1);
    column->addLayout(statusRow);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("dialog-cancel"));
    use_ = new QPushButton(QStringLiteral("Use configuration"), this);
    use_->setObjectName(QStringLiteral("dialog-action"));
    use_->setProperty("filled", true);
    buttons->addWidget(cancel);
    buttons->addWidget(use_);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The choice is checked again on the click and the key is taken from the match itself. result_
    // has to be set before accept(), because accept() emits finished, whose handler reads it.
    connect(use_, &QPushButton::clicked, this, [this] {
        if (const auto m = matching(); m && isValid()) {
            result_ = m->id;
            accept();
        }
    });
    refresh();
}

void ConfigurationWindow::toggle(const QString& group)
{
    if (chosen_.contains(group)) chosen_.removeAll(group);
    else chosen_.append(group);
    // What is kept is the list as fromKey() reads it back from the key, so later steps see that
    // form and not the raw order of clicks.
    chosen_ = ConfigOptionals::fromKey(ConfigOptionals::key(chosen_));
    refresh();
}

std::optional<HeliConfig> ConfigurationWindow::matching() const
{
    return ConfigOptionals::configFor(helicopter_.configs(), chosen_);
}

// A known type decides by its own rules, even for a combination the helicopter has no
// configuration for. Without a type, a combination counts as valid only if such a configuration
// exists.
bool ConfigurationWindow::isValid() const
{
    if (const auto& type = helicopter_.type()) return HeliTypeCombos::isValidCombo(*type, chosen_);
    return matching().has_value();
}

// Tests the worst case first: an invalid combination, then a valid one without a configuration,
// then the names, such as "Hoist · NVG". The middle case can arise only when the type is known.
QString ConfigurationWindow::statusText() const
{
    if (!isValid()) {
        const QString type = helicopter_.type() ? helicopter_.type()->name() : helicopter_.model();
        return QStringLiteral("Not a valid configuration for ") + type + QLatin1Char('.');
    }
    if (!matching()) return QStringLiteral("Valid, but no mass & balance data for this combination yet.");
    return chosen_.isEmpty() ? QStringLiteral("Basic") : chosen_.join(QStringLiteral(" · "));
}

void ConfigurationWindow::refresh()
{
    const auto match = matching();
    const bool valid = isValid();
    const bool usable = valid && match.has_value();

    // A click has already flipped its chip, and this sets each chip to what chosen_ says, also
    // after a toggle() called from code.
    for (QPushButton* chip : chips_->findChildren<QPushButton*>()) chip->setChecked(chosen_.contains(chip->text()));

    // The old drawing goes at once, which also takes it out of the layout. The pointer is cleared
    // because a new one is made only if there is data that parses.
    delete cabin_;
    cabin_ = nullptr;
    // Without a match the current configuration's cabin is looked up instead, so the user still
    // sees a cabin while trying combinations.
    const auto shown = match ? helicopter_.config(match->id) : helicopter_.config(currentKey_);
    if (shown)
        if (const auto definition = MbDefinition::tryParse(shown->mb)) {
            // The view keeps the lambda after this block ends, so the lambda carries its own copy
            // of the definition.
            const MbDefinition d = *definition;
            cabin_ = new HelicopterTopView(d, {.place = [d](const QString& key) { return editorPlace(d, key); }});
            if (!usable) {
                auto* faded = new QGraphicsOpacityEffect(cabin_);
                faded->setOpacity(0.45);
                cabin_->setGraphicsEffect(faded);
            }
            cabinBox_->addWidget(cabin_, 0, Qt::AlignHCenter);
        }

    const DisplayTheme& theme = displayThemeOf(this);
    const QColor ink = valid ? theme.scheme.onSurface : theme.scheme.error;
    statusIcon_->setPixmap(materialIconPixmap(valid ? QStringLiteral("check") : QStringLiteral("error_outline"), 18,
                                              valid ? theme.look.ok : theme.scheme.error, devicePixelRatioF()));
    status_->setText(statusText());
    status_->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name()));
    use_->setEnabled(usable);
}

QCoro::Task<std::optional<QString>> showConfigurationWindow(QWidget* context, std::optional<QString> currentKey,
                                                            const Helicopter& helicopter)
{
    // The window copies the helicopter here, before the wait below, so the caller's reference is
    // not needed while the dialog is open.
    auto* window = new ConfigurationWindow(helicopter, currentKey, context ? context->window() : nullptr);
    ModalResult<QString> result;
    // result() is the window's own and returns the key; it hides QDialog's result(), which returns
    // a number. After a cancel it is still empty.
    QObject::connect(window, &QDialog::finished, window, [window, result](int) { result.complete(window->result()); });
    // Ends the wait also for a window destroyed without finishing, for example along with its
    // parent. By then the window's own part is gone, so the key must not be read here.
    QObject::connect(window, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    // open() returns at once, and the wait happens in the co_await instead of a nested event loop.
    window->open();
    co_return co_await result;
}
