/*
 * Builds the form on which a duty's maintenance flight is reported: free text, an outcome, media
 * files and a set of flight data fields. The values are read from the duty once, in the
 * constructor. After that each edit goes straight to the repo as a patch of one key of the duty
 * record, so there is no save step. Cleared text and a cleared outcome are written as Json().
 */
#include "ui/maintenance/maintenance_flight_card.h"

#include "maintenance/maintenance_flight.h"
#include "ui/maintenance/mx_flight_parts.h"
#include "ui/maintenance/mx_media.h"
#include "model/lookups.h"
#include "model/roles.h"
#include "services/repo.h"
#include "ui/maintenance/mx_common.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/linked_field.h"
#include "ui/widgets/linked_look.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/photo_viewer.h"
#include "ui/widgets/scope_banner.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QCoro/QCoroTask>
#include <QDesktopServices>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTextLayout>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Converts the whole list into blob and name pairs. An empty list gives an empty array, not the
// Json() that the other fields write when cleared.
JsonArray mxFlightFilesJson(const QList<MaintenanceFlightFile>& files)
{
    JsonArray list;
    for (const MaintenanceFlightFile& f : files) list.emplace_back(JsonObject{{"blob", toJsonString(f.blob)}, {"name", toJsonString(f.name)}});
    return list;
}

} // namespace

MaintenanceFlightCard::MaintenanceFlightCard(Repo& repo, const QString& dutyId, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mx-flight-card"));
    const auto duty = Lookups::duty(repo, dutyId);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* card = new SectionCard(QStringLiteral("Maintenance flight"),
                                 {.subtitle = QStringLiteral("Report, photos, videos and flight data go to the server for the maintenance staff."),
                                  .icon = QStringLiteral("build")});
    column->addWidget(card);
    // The titled card is already in the layout, so an unknown duty leaves it without fields. The
    // dereference below needs this check.
    if (!duty) return;
    const MaintenanceFlight flight(*duty);
    // Copied into the handlers below. It holds the duty id by value and the repo by reference, so
    // the repo must outlive the card.
    const auto write = [&repo, dutyId](const QString& key, Json value) {
        repo.patch(QStringLiteral("duty"), dutyId, FieldChanges().set(key, std::move(value)));
    };
    card->addWidget(new QLabel(QStringLiteral("Maintenance report")));
    auto* report = new QPlainTextEdit(flight.report());
    report->setObjectName(QStringLiteral("mx-report-") + dutyId);
    report->setPlaceholderText(QStringLiteral("Why the flight was made, what was checked, what was seen"));
    report->setTabChangesFocus(true);
    report->setMinimumHeight(report->fontMetrics().lineSpacing() * 3 + 16);
    // Runs on every change of the text. Blanks alone count as empty; other text is stored as
    // typed, with its outer blanks, unlike the flight data below, which is trimmed.
    connect(report, &QPlainTextEdit::textChanged, report, [report, write] {
        const QString text = report->toPlainText();
        write(QStringLiteral("mxf.report"), text.trimmed().isEmpty() ? Json() : toJson(text));
    });
    card->addWidget(report);
    auto* outcomes = new QHBoxLayout;
    for (MaintenanceOutcome o : allMaintenanceOutcomes) {
        auto* chip = new QPushButton(label(o));
        chip->setObjectName(QStringLiteral("mx-outcome-") + key(o));
        chip->setCheckable(true);
        chip->setProperty("outlined", true);
        // Holds the state at build time: a click on the outcome stored then clears it, and a click
        // on another chip stores that chip's key.
        const bool chosen = flight.outcome() == o;
        chip->setChecked(chosen);
        const QString k = key(o);
        connect(chip, &QPushButton::clicked, chip, [write, k, chosen] { write(QStringLiteral("mxf.outcome"), chosen ? Json() : toJson(k)); });
        outcomes->addWidget(chip);
    }
    outcomes->addStretch();
    card->addWidget([&] {
        auto* w = new QWidget;
        w->setLayout(outcomes);
        return w;
    }());
    // The callback writes the list it receives over the one key for files, so it must be handed
    // the full list and not just the files added.
    card->addWidget(new MxMedia(repo, flight.files(), true, [write](const QList<MaintenanceFlightFile>& files) {
        write(QStringLiteral("mxf.files"), Json(mxFlightFilesJson(files)));
    }));
    auto* heading = new QLabel(QStringLiteral("Flight data"));
    heading->setProperty("textStyle", QStringLiteral("titleSmall"));
    card->addWidget(heading);
    // The fields differ only in their item: its key selects the value read, the key written and
    // the object name. The first callback stores text, the second clears the value without looking
    // at any text.
    for (const MxFlightItem& item : mxFlightItems) {
        const QString k = QString::fromLatin1(item.key);
        auto* field = new LinkedField(
            flight.data(repo, k), QString::fromUtf8(item.label),
            [write, k](const QString& text) {
                write(MaintenanceFlight::dataKey(k), text.trimmed().isEmpty() ? Json() : toJson(text.trimmed()));
            },
            [write, k] { write(MaintenanceFlight::dataKey(k), Json()); });
        field->setObjectName(QStringLiteral("mx-data-") + k + u'-' + dutyId);
        card->addWidget(field);
    }
}
