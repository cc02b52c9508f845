#include "ui/settings/settings_screen.h"

#include "model/person.h"
#include "model/roles.h"
#include "model/settings.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "ui/display_mode/display_mode_bar.h"
#include "ui/settings/licences_screen.h"
#include "ui/settings/settings_texts.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/toggle_switch.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <limits>

namespace {

QString rgba(QColor c, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

QLabel* activeChip()
{
    auto* chip = new QLabel(QStringLiteral("Active"));
    chip->setObjectName(QStringLiteral("active-chip"));
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    chip->setStyleSheet(QStringLiteral("QLabel#active-chip { background: %1; border: 1px solid %2; border-radius: 8px;"
                                       " padding: 1px 8px; font-size: 12px; font-weight: 500; }")
                            .arg(rgba(ScreenColours::now().green, 0.18), rgba(ScreenColours::now().green, 0.6)));
    return chip;
}

QLabel* styled(const QString& text, const char* style, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("textStyle", QString::fromLatin1(style));
    label->setWordWrap(true);
    return label;
}

PageBody* listBody() { return new PageBody(QWIDGETSIZE_MAX, {16, 16, 16, 16}); }

void settingsPatch(Repo& repo, const QString& field, Json value)
{
    FieldChanges changes;
    changes.set(field, std::move(value));
    repo.patch(QStringLiteral("settings"), QStringLiteral("settings"), changes);
}

} // namespace

SettingsScreen::SettingsScreen(AppServices* services, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settings-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (services) build(*services);
}

void SettingsScreen::showEvent(QShowEvent* event)
{
    if (!scaffold_)
        if (AppServices* services = AppScope::of(this)) build(*services);
    QWidget::showEvent(event);
}

void SettingsScreen::build(AppServices& services)
{
    Repo& repo = services.repo();
    PageBody* body = listBody();

    bar_ = new DisplayModeBar(services.uiPrefs());
    auto* display = new ListEntry(QStringLiteral("Display"), {.icon = QStringLiteral("brightness_6"),
                                                               .subtitleView = bar_,
                                                               .subtitleGap = 6,
                                                               .sideInset = 0,
                                                               .tappable = false});
    display->setObjectName(QStringLiteral("settings-display"));
    body->addWidget(display);

    auto* privacy = new ListEntry(QStringLiteral("Privacy and legal"),
                                  {.icon = QStringLiteral("privacy_tip"),
                                   .subtitle = QStringLiteral("What the app keeps, other services it can contact, your rights"),
                                   .sideInset = 0});
    privacy->setObjectName(QStringLiteral("settings-privacy"));
    connect(privacy, &TapArea::tapped, this, [this] { pushPage(this, new PrivacyScreen); });
    body->addWidget(privacy);

    // The creator's section comes and goes with the signed-in person's roles.
    body->addWidget(new RepoBuilder(repo, [&repo]() -> QWidget* {
        const SyncRecord* me = repo.me();
        if (!me || !GlobalSettings::canChangeCreatorKeys(Person(*me))) return nullptr;
        return new GlobalSettingsSection(repo);
    }));

    scaffold_ = new PageScaffold(QStringLiteral("Settings"), body, this);
    layout()->addWidget(scaffold_);
}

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
    if (event->type() == QEvent::StyleChange && displayThemeOf(this).resolved != builtFor_) builder_->scheduleRebuild();
    QWidget::changeEvent(event);
}

QWidget* GlobalSettingsSection::buildCard()
{
    builtFor_ = displayThemeOf(this).resolved;
    const ColorScheme& scheme = displayThemeOf(this).scheme;
    auto* card = new SectionCard(QStringLiteral("Global Settings"), {.icon = QStringLiteral("public")});
    QVBoxLayout* body = card->bodyLayout();
    body->setSpacing(0);

    card->addWidget(styled(QStringLiteral("Only you, as creator, see these. They apply to everybody."), "bodySmall"));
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
    card->addWidget(styled(QStringLiteral("How signatures are placed"), "titleSmall"));
    body->addSpacing(4);

    const SignatureMode current = GlobalSettings::signatureMode(repo_);
    for (SignatureMode mode : allSignatureModes) {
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

PrivacyScreen::PrivacyScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("privacy-screen"));
    PageBody* body = listBody();
    warning_ = styled(QStringLiteral("Template text: it still needs review by the company's lawyer."), "bodyMedium");
    warning_->setObjectName(QStringLiteral("privacy-warning"));
    applyColours();
    body->addWidget(warning_);
    body->columnLayout()->insertSpacing(body->columnLayout()->count() - 1, 12);
    int index = 0;
    for (const SettingsTexts::PrivacySection& section : SettingsTexts::privacySections()) {
        auto* heading = styled(section.heading, "titleMedium");
        heading->setObjectName(QStringLiteral("privacy-heading-%1").arg(index));
        auto* text = styled(section.text, "bodyMedium");
        text->setObjectName(QStringLiteral("privacy-text-%1").arg(index));
        body->addWidget(heading);
        body->columnLayout()->insertSpacing(body->columnLayout()->count() - 1, 4);
        body->addWidget(text);
        body->columnLayout()->insertSpacing(body->columnLayout()->count() - 1, 16);
        ++index;
    }
    licences_ = new ListEntry(QStringLiteral("Open-source licences"),
                              {.icon = QStringLiteral("description"),
                               .subtitle = QStringLiteral("Licences of the software and map data this app is built with")});
    licences_->setObjectName(QStringLiteral("privacy-licences"));
    connect(licences_, &TapArea::tapped, this, [this] { pushPage(this, new LicencesScreen); });
    body->addWidget(licences_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(QStringLiteral("Privacy and legal"), body, this));
}

void PrivacyScreen::applyColours()
{
    warning_->setStyleSheet(QStringLiteral("color: %1;").arg(displayThemeOf(this).scheme.error.name()));
}

void PrivacyScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange && warning_) applyColours();
    QWidget::changeEvent(event);
}
