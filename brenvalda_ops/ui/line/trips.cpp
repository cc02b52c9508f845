#include "ui/line/trips.h"

#include "line/line_timetable.h"
#include "line/line_types.h"
#include "line/planned_links.h"
#include "line/terminal_desk.h"
#include "services/repo.h"
#include "ui/booking/booking_format.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Marks of cancelled and suspended sectors, in the look's status colours as text reads them.
QColor tripRed() { return legibleText(displayThemeOf(nullptr).look.bad); }
QColor tripOrange() { return legibleText(displayThemeOf(nullptr).look.warn); }

QLabel* tripMark(const QString& text, const QColor& colour, double size, bool heavy = false)
{
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setPixelSize(std::max(1, int(size)));
    if (heavy) f.setWeight(QFont::ExtraBold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return l;
}

} // namespace

QColor tripColor(const LineRoute& type) { return type.color == 0 ? ScreenColours::now().tripUncoloured : QColor::fromRgba(type.color); }

TripLabel::TripLabel(const LineTrip& trip, double size, const std::optional<LineCancellation>& cancellation, QWidget* parent)
    : QFrame(parent), trip_(trip)
{
    if (cancellation) {
        wholly_ = cancellation->allCancelled();
        for (const LineSectorDecision& d : cancellation->decisions) {
            if (d.status.status == PlanDecision::cancelled) ++cancelledSectors_;
            else suspended_ = true;
        }
    }
    colour_ = wholly_ ? displayThemeOf(nullptr).look.bad : tripColor(trip.route);
    QColor fill = colour_;
    // A cancelled trip's red tint stays faint: its red cross must read on it.
    fill.setAlphaF(wholly_ ? 0.05 : 0.18);
    setObjectName(QStringLiteral("trip-label"));
    setStyleSheet(QStringLiteral("TripLabel { background: rgba(%1,%2,%3,%4); border-left: 3px solid %5; border-radius: 5px; }")
                      .arg(fill.red())
                      .arg(fill.green())
                      .arg(fill.blue())
                      .arg(fill.alphaF())
                      .arg(colour_.name()));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(4, 0, 3, 0);
    h->setSpacing(2);
    auto* text = new QLabel(mainText());
    text->setObjectName(QStringLiteral("trip-text"));
    QFont f = text->font();
    f.setPixelSize(std::max(1, int(size)));
    f.setBold(true);
    f.setStrikeOut(wholly_);
    text->setFont(f);
    // The route's colour is in the bar and the tint; the text takes the page's text colour, which
    // reads on any route colour in every look.
    const QColor ink = displayThemeOf(nullptr).scheme.onSurface;
    text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ink.name()));
    h->addWidget(text, 3);
    if (!trip.route.dir.isEmpty())
        h->addWidget(tripMark(trip.route.dir == u"cw" ? QStringLiteral("↻") : QStringLiteral("↺"), ink, size + 3));
    if (wholly_) {
        h->addWidget(tripMark(QStringLiteral("✕"), tripRed(), size + 2));
    } else {
        if (cancelledSectors_ > 0) {
            auto* group = new QWidget;
            group->setObjectName(QStringLiteral("trip-cancelled-sectors"));
            auto* g = new QHBoxLayout(group);
            g->setContentsMargins(0, 0, 0, 0);
            g->setSpacing(1);
            g->addWidget(tripMark(QStringLiteral("✕"), tripRed(), size + 1));
            g->addWidget(tripMark(QString::number(cancelledSectors_), tripRed(), size, true));
            h->addWidget(group);
        }
        if (suspended_) {
            auto* pause = tripMark(QStringLiteral("⏸"), tripOrange(), size + 2);
            pause->setObjectName(QStringLiteral("trip-suspended"));
            h->addWidget(pause);
        }
    }
    h->addStretch(0);
    setToolTip(tip(trip, cancellation));
}

QString TripLabel::mainText() const { return trip_.time + u' ' + trip_.route.code(); }

QString TripLabel::tip(const LineTrip& trip, const std::optional<LineCancellation>& cancellation)
{
    QStringList lines{trip.time + u' ' + trip.route.name};
    if (!cancellation) return lines.join(u'\n');
    if (cancellation->officeCancelled()) {
        const QString reason = LineFlightDesk::cancelReason(cancellation->flight);
        lines.append(QStringLiteral("Cancelled by the office") + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
    }
    for (const LineSectorDecision& d : cancellation->decisions) {
        QString line = d.status.status == PlanDecision::suspended ? QStringLiteral("Suspended")
                       : d.afterTakeoff                           ? QStringLiteral("Cancelled after takeoff")
                                                                  : QStringLiteral("Cancelled");
        line += QStringLiteral(" by the crew: ") + d.route();
        if (const QString why = d.status.why(); !why.isEmpty()) line += QStringLiteral(" (") + why + u')';
        if (!d.status.by.isEmpty()) line += QStringLiteral(", ") + d.status.by;
        lines.append(line);
    }
    if (cancellation->handled()) lines.append(QStringLiteral("Handled by the office"));
    return lines.join(u'\n');
}

// --- Trips dialog ---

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
        if (!types.contains(rows_[i].route)) {
            offered.append(rows_[i].route);
            type->addItem(rows_[i].route.name + QStringLiteral(" (removed)"), rows_[i].route.id);
        }
        type->setCurrentIndex(int(offered.indexOf(rows_[i].route)));
        connect(type, &QComboBox::activated, this, [this, i, offered](int at) {
            if (at >= 0 && at < offered.size()) rows_[i].route = offered[at];
        });
        h->addWidget(type, 1);
        auto* remove = new QPushButton(QStringLiteral("Remove the trip"));
        remove->setObjectName(QStringLiteral("line-trip-remove-%1").arg(i));
        remove->setAutoDefault(false);
        connect(remove, &QPushButton::clicked, this, [this, i] {
            rows_.removeAt(i);
            rebuild();
        });
        h->addWidget(remove);
        rowsLayout_->addWidget(row);
    }
    rowsLayout_->addStretch(1);
}

void TripsDialog::addRow()
{
    const QList<LineRoute> types = LineTypeLookups::lineTypes(repo_);
    if (types.isEmpty()) {
        showMessage(this, QStringLiteral("No trip type: add one in the Line settings"), {.duration = std::chrono::seconds(4)});
        return;
    }
    rows_.append(Row{QString(), types.front()});
    rebuild();
}

std::optional<QList<LineTrip>> TripsDialog::trips() const
{
    QList<LineTrip> out;
    for (const Row& r : rows_) {
        const auto time = LineSeason::parseTime(r.time);
        if (!time) return std::nullopt;
        out.append(LineTrip{*time, r.route, QString()});
    }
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
        if (name_.trimmed().isEmpty()) return;
        result_ = LineDayPlan{QString(), name_.trimmed(), *list};
    } else {
        result_ = *list;
    }
    accept();
}

QCoro::Task<std::optional<TripsResult>> TripsDialog::ask(QWidget* context, Repo& repo, QString title, QList<LineTrip> trips, bool editsPlan,
                                                        QString name)
{
    QPointer<TripsDialog> dialog = new TripsDialog(context, repo, title, trips, editsPlan, name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    ModalResult<TripsResult> done;
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done] { done.complete(dialog->result_); });
    QObject::connect(dialog, &QObject::destroyed, [done] { done.complete(std::nullopt); });
    dialog->open();
    co_return co_await done;
}
