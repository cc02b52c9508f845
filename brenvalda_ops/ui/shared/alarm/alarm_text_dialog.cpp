/*
 * Offers ready-made texts for a crew alarm and collects the final text and the choice of a quiet
 * tone. The text field is what counts: a chip only writes its text into it, and refresh() works
 * out the chips' checks and the button's label from the field and the box. The caller reads
 * result() once the dialog has finished.
 */
#include "ui/shared/alarm/alarm_text_dialog.h"

#include "ui/theme/look_changes.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

QStringList CrewAlarmRules::presets(const Activity& activity)
{
    QStringList out;
    for (const QString& text : activity.record().strings("alarmPresets"))
        if (!text.trimmed().isEmpty()) out.append(text.trimmed());
    return out;
}

QStringList CrewAlarmRules::defaultPresets(const Activity& activity)
{
    // The space keeps the end of the name and the start of the operation from forming the word
    // together: "Ahe" and "MS1" would otherwise read "ahems1". The search is for a part of the
    // text, so the letters inside a longer word count as well.
    const QString words = (activity.name() + u' ' + activity.operation()).toLower();
    if (words.contains(u"hems"))
        return {QStringLiteral("HEMS mission: get ready to take off"), QStringLiteral("Primary rescue: everybody to the helicopter"),
                QStringLiteral("Mountain rescue: winch crew ready")};
    return {QStringLiteral("Flight: crew to the helicopter"), QStringLiteral("Departure brought forward: be ready in 15 minutes"),
            QStringLiteral("Briefing now in the crew room")};
}

AlarmTextDialog::AlarmTextDialog(const Activity& activity, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("alarm-text-dialog"));
    setWindowTitle(QStringLiteral("Alert the crew"));
    const QStringList own = CrewAlarmRules::presets(activity);
    // The activity's own texts replace the general ones and are not mixed with them. An activity
    // whose presets are all blank counts as having none.
    offered_ = own.isEmpty() ? CrewAlarmRules::defaultPresets(activity) : own;
    heading_ = own.isEmpty() ? QStringLiteral("Suggested texts") : "Texts of " + activity.displayName();
    auto* l = new QVBoxLayout(this);
    auto* title = new QHBoxLayout;
    title->addWidget(new IconLabel(QStringLiteral("campaign"), 24));
    title->addWidget(new QLabel(QStringLiteral("Alert the crew")), 1);
    l->addLayout(title);
    l->addWidget(new QLabel(heading_));
    auto* chips = new QHBoxLayout;
    for (const QString& text : offered_) {
        auto* chip = new QPushButton(text);
        chip->setCheckable(true);
        chip->setObjectName(QStringLiteral("alarm-preset"));
        // The click has already flipped the chip's check. Writing the text runs refresh(), which
        // sets the checks by comparing texts, so a second click on a chosen chip leaves it chosen.
        // text_ is made further down and is read only at the click.
        connect(chip, &QPushButton::clicked, this, [this, text] { text_->setPlainText(text); });
        chips->addWidget(chip);
        chips_.append(chip);
    }
    l->addLayout(chips);
    l->addWidget(new QLabel(QStringLiteral("Text (optional)")));
    text_ = new QPlainTextEdit;
    text_->setObjectName(QStringLiteral("alarm-text"));
    text_->setPlaceholderText(QStringLiteral("Mission alarm"));
    text_->setMaximumHeight(fontMetrics().lineSpacing() * 4 + 12);
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        // At most 500 characters, as typed or pasted.
        if (text_->toPlainText().size() > 500) {
            // Setting the text calls this handler again, now with 500 characters, so it does not
            // cut twice. A paste that brings the text to 520 keeps the first 500, and the cursor,
            // which setPlainText() moves to the start, goes back to the end.
            QString cut = text_->toPlainText().left(500);
            text_->setPlainText(cut);
            text_->moveCursor(QTextCursor::End);
        }
        refresh();
    });
    l->addWidget(text_);
    stealth_ = new QCheckBox(QStringLiteral("Stealth alarm"));
    stealth_->setObjectName(QStringLiteral("alarm-stealth"));
    l->addWidget(stealth_);
    auto* sub = new QLabel(QStringLiteral("A soft, quiet tone instead of the emergency ringing: for a briefing, say"));
    sub->setWordWrap(true);
    sub->setEnabled(false);
    l->addWidget(sub);
    connect(stealth_, &QCheckBox::toggled, this, &AlarmTextDialog::refresh);
    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("alarm-cancel"));
    ring_ = buttons->addButton(QStringLiteral("Ring now"), QDialogButtonBox::AcceptRole);
    ring_->setObjectName(QStringLiteral("alarm-ring"));
    ring_->setIcon(materialIcon(QStringLiteral("notifications_active")));
    styleFromLook(ring_, [](const DisplayTheme& theme) {
        const ScreenColours& c = ScreenColours::of(theme);
        return QStringLiteral("background: %1; color: %2;").arg(cssColour(c.red), cssColour(c.onFill));
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    l->addWidget(buttons);
    setMinimumWidth(460);
    text_->setFocus();
    refresh();
}

void AlarmTextDialog::refresh()
{
    const QString typed = text_->toPlainText();
    // The match is exact: one added space unchecks the chip, although result() trims that space
    // away.
    for (QPushButton* chip : chips_) chip->setChecked(chip->text() == typed);
    ring_->setText(stealth_->isChecked() ? QStringLiteral("Alert quietly") : QStringLiteral("Ring now"));
}

std::optional<std::pair<QString, bool>> AlarmTextDialog::result() const
{
    // This method hides the one of QDialog, hence the qualified call. An accepted dialog with an
    // empty field gives a pair with an empty text, which differs from the nothing of a cancelled
    // one.
    if (QDialog::result() != QDialog::Accepted) return std::nullopt;
    return std::pair{text_->toPlainText().trimmed(), stealth_->isChecked()};
}
