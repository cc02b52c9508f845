/*
 * Edits a list of trips, and optionally a plan name, in a modal dialog and returns the outcome
 * through a coroutine. The rows_ list is the working state: the fields write into it by row index,
 * while adding or removing a trip changes it and then calls rebuild() to make the row widgets
 * anew. Saving goes through trySave(), which has trips() parse and sort the rows, stores result_
 * and accepts. Once the dialog finishes, ask() passes result_ on; cancelling leaves it unset.
 */
#include "ui/line/trips_dialog.h"

#include "line/line_timetable.h"
#include "line/line_types.h"
#include "services/repo.h"
#include "ui/booking/booking_format.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

TripsDialog::TripsDialog(QWidget* context, Repo& repo, const QString& title, const QList<LineTrip>& trips, bool editsPlan, const QString& name)
    : QDialog(context ? context->window() : nullptr), repo_(repo), editsPlan_(editsPlan), name_(name)
{
    setObjectName(QStringLiteral("line-trips-dialog"));
    setWindowTitle(title);
    for (const LineTrip& t : trips) rows_.append(Row{t.time, t.route});
    auto* outer = new QVBoxLayout(this);
    auto* heading = new QLabel(title);
    heading->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 16px;"));
    outer->addWidget(heading);
    if (editsPlan_) {
        auto* field = new QLineEdit(name_);
        field->setObjectName(QStringLiteral("line-plan-name"));
        field->setPlaceholderText(QStringLiteral("Name"));
        connect(field, &QLineEdit::textChanged, this, [this](const QString& t) { name_ = t; });
        outer->addWidget(new QLabel(QStringLiteral("Name")));
        outer->addWidget(field);
    }
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget;
    rowsLayout_ = new QVBoxLayout(holder);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(holder);
    scroll->setMinimumWidth(420);
    outer->addWidget(scroll, 1);
    auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add a trip"));
    add->setObjectName(QStringLiteral("line-trip-add"));
    connect(add, &QPushButton::clicked, this, [this] { addRow(); });
    outer->addWidget(add, 0, Qt::AlignLeft);
    auto* buttons = new QDialogButtonBox;
    auto* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("line-trips-cancel"));
    auto* save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("line-trips-save"));
    save->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, [this] { trySave(); });
    outer->addWidget(buttons);
    rebuild();
}

// Must follow each change in the number of rows, because the handlers below hold their row's
// index. Typed text survives since it is already in rows_, and the trip types are fetched again
// each time.
void TripsDialog::rebuild()
{
    BookingFormat::dropAll(rowsLayout_);
    const QList<LineRoute> types = LineTypeLookups::lineTypes(repo_);
    for (int i = 0; i < rows_.size(); ++i) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* time = new QLineEdit(rows_[i].time);
        time->setObjectName(QStringLiteral("line-trip-time-%1").arg(i));
        time->setPlaceholderText(QStringLiteral("08:40"));
        time->setToolTip(QStringLiteral("Time"));
        time->setFixedWidth(80);
        connect(time, &QLineEdit::textChanged, this, [this, i](const QString& t) { rows_[i].time = t; });
        h->addWidget(time);
        auto* type = new QComboBox;
        type->setObjectName(QStringLiteral("line-trip-type-%1").arg(i));
        QList<LineRoute> offered = types;
        for (const LineRoute& r : types) type->addItem(r.name, r.id);
        // A row whose type is no longer in the list keeps it as an extra last choice. It is added
        // to offered and to the box together, so a position in one is the same position in the
        // other.
        if (!types.contains(rows_[i].route)) {
            offered.append(rows_[i].route);
            type->addItem(rows_[i].route.name + QStringLiteral(" (removed)"), rows_[i].route.id);
        }
        type->setCurrentIndex(int(offered.indexOf(rows_[i].route)));
        // The activated signal comes only from the user's choice, not from setCurrentIndex above.
        // The handler keeps its own copy of offered, so the position is looked up in the list this
        // box was filled from.
        connect(type, &QComboBox::activated, this, [this, i, offered](int at) {
            if (at >= 0 && at < offered.size()) rows_[i].route = offered[at];
        });
        h->addWidget(type, 1);
        auto* remove = new QPushButton(QStringLiteral("Remove the trip"));
        remove->setObjectName(QStringLiteral("line-trip-remove-%1").arg(i));
        // Keeps Enter in a time field from pressing a remove button.
        remove->setAutoDefault(false);
        connect(remove, &QPushButton::clicked, this, [this, i] {
            rows_.removeAt(i);
            rebuild();
        });
        h->addWidget(remove);
        rowsLayout_->addWidget(row);
    }
    // Takes up the height left over, so a few rows stay together at the top.
    rowsLayout_->addStretch(1);
}

void TripsDialog::addRow()
{
    const QList<LineRoute> types = LineTypeLookups::lineTypes(repo_);
    // The new row starts with the first type, so there has to be one.
    if (types.isEmpty()) {
        showMessage(this, QStringLiteral("No trip type: add one in the Line settings"), {.duration = std::chrono::seconds(4)});
        return;
    }
    rows_.append(Row{QString(), types.front()});
    rebuild();
}

// One time that does not parse rejects the whole list, while no rows at all give an empty list,
// which can be saved.
std::optional<QList<LineTrip>> TripsDialog::trips() const
{
    QList<LineTrip> out;
    for (const Row& r : rows_) {
        const auto time = LineSeason::parseTime(r.time);
        if (!time) return std::nullopt;
        out.append(LineTrip{*time, r.route, QString()});
    }
    // Rows typed as 14:10 and 08:40 come out as 08:40, 14:10; trips at the same time keep their
    // order on the page.
    std::stable_sort(out.begin(), out.end(), [](const LineTrip& a, const LineTrip& b) { return a.time < b.time; });
    return out;
}

void TripsDialog::trySave()
{
    const auto list = trips();
    if (!list) {
        showMessage(this, QStringLiteral("Times look like 08:40"), {.duration = std::chrono::seconds(4)});
        return;
    }
    if (editsPlan_) {
        // A blank name keeps the dialog open with result_ untouched.
        if (name_.trimmed().isEmpty()) return;
        result_ = LineDayPlan{QString(), name_.trimmed(), *list};
    } else {
        result_ = *list;
    }
    // Accepting fires the finished handler in ask(), which reads result_, so it has to be set
    // before this.
    accept();
}

// The title, trips and name are taken by value so that they live in the coroutine while it waits.
// The repo is only referenced and must outlive the dialog.
QCoro::Task<std::optional<TripsResult>> TripsDialog::ask(QWidget* context, Repo& repo, QString title, QList<LineTrip> trips, bool editsPlan,
                                                        QString name)
{
    QPointer<TripsDialog> dialog = new TripsDialog(context, repo, title, trips, editsPlan, name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    ModalResult<TripsResult> done;
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done] { done.complete(dialog->result_); });
    // Covers a dialog destroyed without finishing, for instance along with its parent window; the
    // wait below would otherwise not end. After a normal close this runs too, but later than the
    // finished handler.
    QObject::connect(dialog, &QObject::destroyed, [done] { done.complete(std::nullopt); });
    // Returns at once instead of blocking, so the handlers must be connected before it and the
    // answer arrives through done.
    dialog->open();
    co_return co_await done;
}
