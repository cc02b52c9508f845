/*
 * Builds the privacy and legal page once, in the constructor: a warning line, a heading and a text
 * for each section of the fixed texts, and an entry that opens the licences page. The finished
 * column goes into a scaffold that fills the widget without margins. The warning takes its colour
 * from the theme, so changeEvent() sets it again when the style changes.
 */
#include "ui/settings/privacy_screen.h"

#include "ui/settings/licences_screen.h"
#include "ui/settings/settings_parts.h"
#include "ui/settings/settings_texts.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

PrivacyScreen::PrivacyScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("privacy-screen"));
    PageBody* body = SettingsParts::listBody();
    warning_ = SettingsParts::styled(QStringLiteral("Template text: it still needs review by the company's lawyer."), "bodyMedium");
    warning_->setObjectName(QStringLiteral("privacy-warning"));
    applyColours();
    body->addWidget(warning_);
    // Index count() - 1 puts the gap in front of the column's last layout item, not behind it:
    // with 2 items the gap becomes item 1 and the last one moves to 2.
    body->columnLayout()->insertSpacing(body->columnLayout()->count() - 1, 12);
    int index = 0;
    for (const SettingsTexts::PrivacySection& section : SettingsTexts::privacySections()) {
        auto* heading = SettingsParts::styled(section.heading, "titleMedium");
        heading->setObjectName(QStringLiteral("privacy-heading-%1").arg(index));
        auto* text = SettingsParts::styled(section.text, "bodyMedium");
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
    // warning_ is null until the constructor has made the label, and a style change can come
    // before that. Styling the label sends the change to the label, not to this page, so this does
    // not call itself.
    if (event->type() == QEvent::StyleChange && warning_) applyColours();
    QWidget::changeEvent(event);
}
