/*
 * Creates and opens fuel uplifts and lets a form pick a value from recent ones. addFuelUplift
 * stores the new record first and then opens its screen by id. pickFuelValue fills a bottom sheet
 * with cards whose buttons close it with a text result, and the awaiting coroutine turns that text
 * back into a FuelChoice.
 */
#include "ui/fuel/fuel_widgets.h"

#include "duty/duty_helicopter.h"
#include "flight/fuel_uplift_values.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/fuel/fuel_parts.h"
#include "ui/fuel/fuel_uplift_card.h"
#include "ui/fuel/fuel_uplift_screen.h"
#include "ui/maintenance/mx_common.h"
#include "ui/shared/fleet/duty_heli_mark.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/scope_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace FuelUpliftTexts;

QString fuelTime(const Repo& repo, const FuelUplift& uplift) { return FuelUpliftTexts::fuelTime(uplift, MxRepo::now(repo)); }

// Returns before anything is stored when nobody is signed in, since both the default helicopter
// and the new fields need the person.
std::optional<QString> addFuelUplift(QWidget* from, Repo& repo, const std::optional<QString>& helicopterId)
{
    const auto me = repo.signedInPerson();
    if (!me) return std::nullopt;
    // One instant serves both the default helicopter and the new record's fields, so the two
    // cannot disagree about the time.
    const QDateTime now = MxRepo::now(repo);
    const auto heli = helicopterId ? helicopterId
                                   : FuelUpliftRecord::defaultHelicopter(repo, *me, DutyHeliLookup::dutyHelicopterId(repo), now);
    const QString id = newId();
    // The record is stored before the screen opens, because the screen is given just the id.
    repo.patch(FuelUplift::recordType, id, FuelUpliftRecord::newFields(repo, *me, heli, now));
    openFuelUplift(from, repo, id);
    return id;
}

void openFuelUplift(const QWidget* from, Repo& repo, const QString& id) { pushPage(from, new FuelUpliftScreen(repo, id)); }

QCoro::Task<std::optional<FuelChoice>> pickFuelValue(QWidget* context, Repo& repo, std::optional<QString> helicopterId)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("fuel-pick-sheet"));
    auto* column = new QVBoxLayout(content);
    const auto heli = Lookups::helicopter(repo, helicopterId);
    column->addWidget(fuelWidgetsText(QStringLiteral("Fuel uplifts ") + (heli ? heli->registration() : QString()),
                                      QStringLiteral("font-size:16px;font-weight:700;"), QStringLiteral("fuel-pick-title")));
    column->addWidget(fuelWidgetsText(QStringLiteral("Choose the value to use. Check it against the photo of the report.")));
    auto* sheet = new BottomSheet(context, content, BottomSheet::Options{.maxHeightFraction = 0.75});
    QList<FuelUplift> uplifts = Lookups::fuelUplifts(repo, {.helicopterId = helicopterId});
    // Keeps the front of the list, so the newest eight depend on the lookup returning newest
    // first.
    if (uplifts.size() > 8) uplifts = uplifts.mid(0, 8);
    if (uplifts.isEmpty()) {
        auto* none = fuelWidgetsText(QStringLiteral("No fuel uplift recorded for this helicopter yet."), {}, QStringLiteral("fuel-pick-none"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none, 1);
    }
    // A choice travels as "<kg>|<uplift id>".
    for (int i = 0; i < uplifts.size(); ++i) {
        const FuelUplift& u = uplifts[i];
        // Stays null when the uplift has neither value; its card is then listed without buttons.
        QWidget* extra = nullptr;
        if (u.fobAfter() || u.kg()) {
            extra = new QWidget;
            auto* row = new QHBoxLayout(extra);
            row->setContentsMargins(0, 4, 0, 0);
            const QString id = u.id();
            if (const auto after = u.fobAfter()) {
                auto* use = new QPushButton(QStringLiteral("Use ") + wholeKg(*after) + QStringLiteral(" kg on board"));
                use->setObjectName(QStringLiteral("fuel-use-fob-") + id);
                const double v = *after;
                // Seventeen significant digits let the double survive the trip through text
                // unchanged, so the form gets the exact stored amount even though the button shows
                // whole kilograms.
                QObject::connect(use, &QPushButton::clicked, sheet, [sheet, v, id] { sheet->close(QString::number(v, 'g', 17) + u'|' + id); });
                row->addWidget(use);
            }
            if (const auto kg = u.kg()) {
                auto* use = new QPushButton(QStringLiteral("Use uplift ") + wholeKg(*kg) + QStringLiteral(" kg"));
                use->setObjectName(QStringLiteral("fuel-use-kg-") + id);
                // Unlike the on-board value, the uplift amount is rounded before it is sent: 412.6
                // kg travels as 413.
                const double v = double(std::llround(*kg));
                QObject::connect(use, &QPushButton::clicked, sheet, [sheet, v, id] { sheet->close(QString::number(v, 'g', 17) + u'|' + id); });
                row->addWidget(use);
            }
            row->addStretch();
        }
        column->addWidget(new FuelUpliftCard(repo, u, i == 0, extra));
    }
    column->addStretch();
    const std::optional<QVariant> result = co_await sheet->open();
    if (!result) co_return std::nullopt;
    const QString text = result->toString();
    // Splits at the first bar, which a number cannot contain: "413|abc" gives 413 kg and uplift
    // "abc". Text without a bar counts as no choice.
    const int bar = text.indexOf(u'|');
    if (bar < 0) co_return std::nullopt;
    FuelChoice choice{.kg = text.left(bar).toDouble(), .upliftId = text.mid(bar + 1)};
    co_return choice;
}
