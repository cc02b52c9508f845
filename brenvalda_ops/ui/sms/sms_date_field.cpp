/*
 * Shows a stored date string as text and, when editable, offers buttons to set or clear it. The
 * field does not update itself: a pick or a clear only goes to onChange_, so a new value shows
 * once the owner builds a new field from it.
 */
#include "ui/sms/sms_date_field.h"

#include "ui/sms/sms_controls.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QDate smsControlsToday() { return localNow().date(); }

} // namespace

// onChange is called without a test for an empty function, so an editable field needs a real
// callback.
SmsDateField::SmsDateField(const Repo& repo, const QString& label, const QString& value, bool editable, Change onChange,
                           const QString& key, QWidget* parent)
    : QWidget(parent), repo_(repo), value_(value), onChange_(std::move(onChange))
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* shown = new QLabel(value.isEmpty() ? QStringLiteral("Not set") : formDate(value));
    shown->setObjectName(QStringLiteral("sms-date-value"));
    shown->setStyleSheet(value.isEmpty() ? QStringLiteral("color: %1; font-size: 15px;").arg(legibleText(SmsColours::hint()).name())
                                         : QStringLiteral("font-size: 15px;"));
    h->addWidget(shown, 1);
    if (editable) {
        auto* set = new QPushButton(value.isEmpty() ? QStringLiteral("Set") : QStringLiteral("Change"));
        set->setObjectName(key.isEmpty() ? QStringLiteral("sms-date-set") : key);
        set->setFlat(true);
        connect(set, &QPushButton::clicked, this, [this] { choose(); });
        h->addWidget(set);
        // Clearing passes nullopt, which the owner can tell apart from an ISO date; with nothing
        // stored there is no clear button.
        if (!value.isEmpty()) {
            auto* clear = new QToolButton;
            clear->setObjectName(QStringLiteral("sms-date-clear"));
            clear->setIcon(materialIcon(QStringLiteral("close")));
            clear->setIconSize(QSize(18, 18));
            clear->setToolTip(QStringLiteral("Clear"));
            connect(clear, &QToolButton::clicked, this, [this] { onChange_(std::nullopt); });
            h->addWidget(clear);
        }
    }
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(smsLabelled(label, row));
}

void SmsDateField::choose()
{
    const QDate today = smsControlsToday();
    // An empty or malformed value parses to an invalid date, and the picker then starts at today.
    // For a today in 2025 the range runs from 2005-01-01 to 2035-01-01.
    const QDate stored = QDate::fromString(value_, Qt::ISODate);
    const std::optional<QDate> picked =
        SmsPlatform::pickDate(this, repo_, firstPickable(today), stored.isValid() ? stored : today, lastPickable(today));
    // A dismissed picker leaves the stored date as it was.
    if (picked) onChange_(isoDate(*picked));
}
