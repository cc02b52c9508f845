#include "ui/documents/purge_day.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "services/documents_api.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/server_call.h"
#include "util/dates.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel* purgeDayText(const QString& text, QWidget* parent, const char* name = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    if (name) label->setObjectName(QString::fromLatin1(name));
    return label;
}

ModalResult<bool> purgeDayOpen(AskDialog* dialog)
{
    ModalResult<bool> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int code) { result.complete(code == QDialog::Accepted); });
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(false); });
    dialog->open();
    return result;
}

} // namespace

PurgeOptionsDialog::PurgeOptionsDialog(QWidget* context, const QString& activityName, const QString& date, bool closing)
    : AskDialog(context,
                (closing ? QStringLiteral("Close the duty of ") : QStringLiteral("Delete the data of ")) + formDate(date),
                QStringLiteral("Show what will be deleted"))
{
    setObjectName(QStringLiteral("purge-options"));
    auto* body = new QWidget(this);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    if (closing) {
        l->addWidget(purgeDayText(activityName +
                                      QStringLiteral(": the checklists, forms, loadsheets and weather of the day are removed. The crew, the "
                                                     "flights and their legs stay, so the flight times stay in the logbooks."),
                                  body));
    } else {
        auto* only = new QRadioButton(QStringLiteral("Only ") + activityName, body);
        only->setObjectName(QStringLiteral("purge-only"));
        only->setChecked(true);
        all_ = new QRadioButton(QStringLiteral("All activities of all bases"), body);
        all_->setObjectName(QStringLiteral("purge-all"));
        fuel_ = new QCheckBox(QStringLiteral("Also the fuel uplifts of that day"), body);
        fuel_->setObjectName(QStringLiteral("purge-fuel"));
        l->addWidget(only);
        l->addWidget(all_);
        l->addWidget(fuel_);
    }
    keep_ = new QCheckBox(QStringLiteral("Keep the saved PDF documents"), body);
    keep_->setObjectName(QStringLiteral("purge-keep"));
    keep_->setChecked(closing);
    l->addWidget(keep_);
    setBody(body);
}

PurgeChoice PurgeOptionsDialog::choice() const
{
    return {.all = all_ && all_->isChecked(), .fuel = fuel_ && fuel_->isChecked(), .keepPdfs = keep_->isChecked()};
}

PurgeConfirmDialog::PurgeConfirmDialog(QWidget* context, const QString& who, const QString& date, const PurgeSummary& summary, bool closing)
    : AskDialog(context,
                (closing ? QStringLiteral("Close the duty of ") : QStringLiteral("Delete all data of ")) + formDate(date) + u'?',
                closing ? QStringLiteral("Close duty") : QStringLiteral("Delete permanently"))
{
    setObjectName(QStringLiteral("purge-confirm"));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* l = new QVBoxLayout(body);
    l->addWidget(new IconLabel(QStringLiteral("delete_forever"), 48, ScreenColours::now().red, body), 0, Qt::AlignHCenter);
    const QStringList lines = summary.lines();
    QStringList text;
    if (lines.isEmpty()) {
        text << QStringLiteral("Nothing else to remove: the day is only marked as closed.");
    } else {
        text << QStringLiteral("For ") + who + QStringLiteral(" this permanently deletes:");
        for (const QString& line : lines) text << QStringLiteral("• ") + line;
    }
    l->addWidget(purgeDayText(text.join(u'\n'), body, "purge-lines"));
    if (!summary.kept.isEmpty()) {
        auto* kept = purgeDayText(QStringLiteral("Kept:"), body);
        QFont bold = kept->font();
        bold.setBold(true);
        kept->setFont(bold);
        l->addWidget(kept);
        QStringList keptLines;
        for (const QString& entry : summary.kept) keptLines << QStringLiteral("• ") + entry;
        l->addWidget(purgeDayText(keptLines.join(u'\n'), body, "purge-kept"));
    }
    l->addWidget(purgeDayText(QStringLiteral("The data disappears from the server and from every device. It cannot be restored."), body));
    understood_ = new QCheckBox(QStringLiteral("I understand that this cannot be undone"), body);
    understood_->setObjectName(QStringLiteral("purge-understood"));
    l->addWidget(understood_);
    scroll->setWidget(body);
    setBody(scroll);
    const ScreenColours& colours = ScreenColours::now();
    actionButton()->setIcon(materialIcon(QStringLiteral("delete"), colours.onFill));
    actionButton()->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; } QPushButton:disabled { background: %3; }")
                                      .arg(cssColour(colours.red), cssColour(colours.onFill), cssColour(withOpacity(colours.red, 0x80 / 255.0))));
    actionButton()->setEnabled(false);
    connect(understood_, &QCheckBox::toggled, actionButton(), &QPushButton::setEnabled);
}

QCoro::Task<bool> purgeDay(QWidget* page, PeopleServices services, QString activityId, QString date, bool closing)
{
    QPointer<QWidget> self(page);
    std::shared_ptr<ApiClient> client = services.session ? services.session->client() : nullptr;
    if (!client || !services.repo) co_return false;
    const std::optional<Activity> activity = Lookups::activity(*services.repo, activityId);
    const QString name = activity ? activity->displayName() : QString();

    auto* options = new PurgeOptionsDialog(page, name, date, closing);
    // Read while the dialog still exists: it goes away when it closes.
    auto picked = std::make_shared<PurgeChoice>();
    QObject::connect(options, &QDialog::finished, options, [options, picked] { *picked = options->choice(); });
    const bool chosen = (co_await purgeDayOpen(options)).value_or(false);
    if (!self || !chosen) co_return false;
    const PurgeChoice choice = *picked;

    PurgeRequest request{.date = date,
                         .activityId = choice.all ? std::nullopt : std::optional<QString>(activityId),
                         .includeFuel = choice.fuel,
                         .dryRun = true,
                         .keepDocuments = choice.keepPdfs,
                         .close = closing};
    const CallResult<PurgeSummary> preview = co_await tryCall(DocumentsApi::purgeDay(client, request));
    if (!self) co_return false;
    if (!preview) {
        showMessage(page, preview.refusalOr(QStringLiteral("Deleting a day needs a connection to the server.")), {.error = true});
        co_return false;
    }
    const PurgeSummary& summary = *preview;
    if (summary.total == 0 && summary.files.isEmpty() && !closing) {
        showMessage(page, QStringLiteral("There is no data for ") + formDate(date) + QStringLiteral(" to delete."));
        co_return false;
    }

    auto* confirmDialog = new PurgeConfirmDialog(page, choice.all ? QStringLiteral("all activities") : name, date, summary, closing);
    const bool confirmed = (co_await purgeDayOpen(confirmDialog)).value_or(false);
    if (!self || !confirmed) co_return false;

    request.dryRun = false;
    const CallResult<PurgeSummary> purged = co_await tryCall(DocumentsApi::purgeDay(client, request));
    if (!self) co_return false;
    if (!purged) {
        showMessage(page, purged.refusalOr(QStringLiteral("The server could not be reached - nothing was deleted.")), {.error = true});
        co_return false;
    }
    if (services.sync) co_await services.sync->syncNow();
    if (!self) co_return true;
    showMessage(page, closing ? QStringLiteral("Duty of ") + formDate(date) + QStringLiteral(" closed - its data was removed.")
                              : QStringLiteral("All data of ") + formDate(date) + QStringLiteral(" deleted."));
    co_return true;
}
