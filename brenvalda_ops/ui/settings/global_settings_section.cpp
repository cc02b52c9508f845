/*
 * Builds the card with the settings that apply to everybody: the shortcut for signing for all and
 * the way signatures are placed. Data goes round in one direction. A tap writes one field to the
 * store and changes no widget itself; the builder then makes the card anew from the stored values.
 * Colours are fixed while the card is built, so a change of the display look asks for a new card
 * too.
 */
#include "ui/settings/global_settings_section.h"

#include "model/settings.h"
#include "services/repo.h"
#include "ui/settings/settings_parts.h"
#include "ui/settings/settings_texts.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/toggle_switch.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The colours are written into the style sheet as they are now, so a chip does not follow a later
// change of look; the card is rebuilt for that. The selector names the chip to keep the border off
// other widgets.
QLabel* activeChip()
{
    auto* chip = new QLabel(QStringLiteral("Active"));
    chip->setObjectName(QStringLiteral("active-chip"));
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    chip->setStyleSheet(QStringLiteral("QLabel#active-chip { background: %1; border: 1px solid %2; border-radius: 8px;"
                                       " padding: 1px 8px; font-size: 12px; font-weight: 500; }")
                            .arg(cssColour(ScreenColours::now().green, 0.18), cssColour(ScreenColours::now().green, 0.6)));
    return chip;
}

// Puts a single field into the change, so the two settings are written independently of each
// other. A default Json is null and stands for the default value.
void settingsPatch(Repo& repo, const QString& field, Json value)
{
    FieldChanges changes;
    changes.set(field, std::move(value));
    repo.patch(QStringLiteral("settings"), QStringLiteral("settings"), changes);
}

} // namespace

GlobalSettingsSection::GlobalSettingsSection(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("global-settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    builder_ = new RepoBuilder(repo_, [this] { return buildCard(); });
    layout->addWidget(builder_);
}

void GlobalSettingsSection::changeEvent(QEvent* event)
{
    // Style changes also come for reasons other than the look, and building the card sets style
    // sheets itself. Comparing with the look the card was built for keeps those from causing one
    // rebuild after another.
    if (event->type() == QEvent::StyleChange && displayThemeOf(this).resolved != builtFor_) builder_->scheduleRebuild();
    QWidget::changeEvent(event);
}

QWidget* GlobalSettingsSection::buildCard()
{
    // Noted at the start of each build, as changeEvent() compares against it.
    builtFor_ = displayThemeOf(this).resolved;
    const ColorScheme& scheme = displayThemeOf(this).scheme;
    auto* card = new SectionCard(QStringLiteral("Global Settings"), {.icon = QStringLiteral("public")});
    QVBoxLayout* body = card->bodyLayout();
    // The layout adds no gaps of its own; the spacings between the parts are all put in by hand
    // below.
    body->setSpacing(0);

    card->addWidget(SettingsParts::styled(QStringLiteral("Only you, as creator, see these. They apply to everybody."), "bodySmall"));
    body->addSpacing(8);

    const bool signAll = GlobalSettings::signAllGesture(repo_);
    auto* toggle = new ToggleSwitch;
    toggle->setObjectName(QStringLiteral("gs-sign-all-switch"));
    toggle->setAccessibleName(QStringLiteral("Sign and tick for everyone shortcut"));
    toggle->setChecked(signAll);
    toggle->setAttribute(Qt::WA_TransparentForMouseEvents); // the whole entry switches
    auto* shortcut = new ListEntry(QStringLiteral("Sign and tick for everyone shortcut"),
                                   {.subtitle = signAll ? SettingsTexts::signAllOn : SettingsTexts::signAllOff,
                                    .trailing = toggle});
    shortcut->setObjectName(QStringLiteral("gs-sign-all"));
    if (signAll) shortcut->addTitleView(activeChip());
    // The tap writes the opposite of the value this card was built with: shown as on, it stores
    // null; shown as off, it stores true. The switch is only a picture of the state and is not
    // flipped here.
    connect(shortcut, &TapArea::tapped, this, [this, signAll] {
        settingsPatch(repo_, QStringLiteral("gsSignAllGesture"), signAll ? Json() : Json(true));
    });
    card->addWidget(shortcut);

    auto* divider = new QFrame;
    divider->setObjectName(QStringLiteral("gs-divider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(scheme.outlineVariant.name()));
    body->addSpacing(8);
    card->addWidget(divider);
    body->addSpacing(8);
    card->addWidget(SettingsParts::styled(QStringLiteral("How signatures are placed"), "titleSmall"));
    body->addSpacing(4);

    const SignatureMode current = GlobalSettings::signatureMode(repo_);
    for (SignatureMode mode : allSignatureModes) {
        // Exactly the entry equal to the stored mode gets the filled radio icon, the chip and the
        // thicker green frame, so the entries act as one radio group without a button group.
        const bool chosen = mode == current;
        const SettingsTexts::ModeText text = SettingsTexts::modeText(mode);
        auto* entry = new ListEntry(QString::fromUtf8(text.title), {.icon = chosen ? QStringLiteral("radio_button_checked")
                                                                                   : QStringLiteral("radio_button_unchecked"),
                                                                    .subtitle = QString::fromUtf8(text.description),
                                                                    .dense = true});
        entry->setObjectName(QStringLiteral("gs-mode-") + key(mode));
        entry->leading()->setColour(chosen ? ScreenColours::now().green : QColor());
        entry->titleLabel()->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600;"));
        if (chosen) {
            entry->addTitleView(activeChip());
            QColor fill = ScreenColours::now().green;
            // The same green as the frame at a tenth of its opacity, which keeps the text on it
            // readable.
            fill.setAlphaF(0.1f);
            entry->setFrame(ScreenColours::now().green, 2, fill, 10);
        } else {
            entry->setFrame(scheme.outlineVariant, 1, {}, 10);
        }
        // The default is stored as no field at all.
        connect(entry, &TapArea::tapped, this, [this, mode] {
            settingsPatch(repo_, QStringLiteral("gsSignatureMode"),
                          mode == SignatureMode::preset ? Json() : toJson(key(mode)));
        });
        card->addWidget(entry);
        body->addSpacing(6);
    }
    return card;
}
