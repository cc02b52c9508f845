/*
 * Describes stored sectors and trips in one line, asks before deleting either, and lets the user
 * put sectors together into a trip. The text functions build strings and can be used without a
 * dialog; the deletion and the trip builder are coroutines that suspend until the user answers.
 * The builder edits its own copy of the name and the sector list, rebuilds its rows from that copy
 * after each change to the list, and writes to the repo only when the trip is saved. The saved id
 * then travels from the dialog through a ModalResult to the awaiting caller.
 */
#include "ui/map/sector_trip.h"
#include "ui/theme/map_look.h"
#include "ui/theme/display_theme.h"

#include "model/ids.h"
#include "services/repo.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"
#include "util/counted.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

// Only the first and last points are named, so A, a via point V and B with LID 501 give "LID 501
// ·  A → B  (1 reporting point)". With fewer than two points there is no pair to name and the
// route's label stands in. The LID goes in front last, once the rest is complete, and is left out
// when empty.
QString sectorLine(const PresetRoute& route)
{
    const QList<TaskPoint> points = route.points();
    QString text = points.size() >= 2 ? points.first().routeName() + QStringLiteral(" → ") + points.last().routeName() : route.label();
    const auto via = std::count_if(points.begin(), points.end(), [](const TaskPoint& p) { return p.via; });
    if (via >= 1)
        text += QStringLiteral("  (") + counted(via, QStringLiteral("reporting point")) + u')';
    if (const QString lid = route.lid(); !lid.isEmpty()) text = QStringLiteral("LID ") + lid + QStringLiteral("  ·  ") + text;
    return text;
}

namespace SectorTripText {

// A trip is listed once even when it flies the sector several times, because contains() only asks
// whether the id occurs. For a route that is not a sector the list stays empty.
QStringList tripsUsing(const RecordLookup& lookup, const PresetRoute& sector)
{
    QStringList names;
    if (!sector.isSector()) return names;
    for (const PresetRoute& trip : PresetRouteLookups::tripRoutes(lookup))
        if (trip.sectorIds().contains(sector.id())) names << trip.name();
    return names;
}

// Every route that is not a trip is called a sector here.
QString deleteTitle(const PresetRoute& route)
{
    return QStringLiteral("Delete the ") + (route.isTrip() ? QStringLiteral("trip") : QStringLiteral("sector")) + QStringLiteral(" \"") +
           route.name() + QStringLiteral("\"?");
}

// An empty list means that no trip names the route. That is also the case when a trip itself is
// deleted, so the roster sentence serves both kinds.
QString deleteMessage(const QStringList& trips)
{
    if (trips.isEmpty()) return QStringLiteral("Roster days that use it lose their route.");
    return QStringLiteral("It is part of: ") + trips.join(QStringLiteral(", ")) +
           QStringLiteral(". Those trips keep their points but lose this sector.");
}

} // namespace SectorTripText

// The route is held by value because the coroutine is suspended while the question is open and
// still needs the id afterwards. The repo is held by reference and has to outlive that wait. Only
// the route's own record is removed; no trip is rewritten here.
QCoro::Task<> deleteSectorOrTrip(QWidget* context, Repo& repo, PresetRoute route)
{
    const QStringList trips = SectorTripText::tripsUsing(repo, route);
    const bool ok = co_await confirm(context, SectorTripText::deleteTitle(route), SectorTripText::deleteMessage(trips), QStringLiteral("Delete"));
    if (ok) repo.remove(PresetRoute::recordType, route.id());
}

namespace {

// Works on name_ and sectors_ as a draft: cancelling drops them, and save() is the one place that
// stores them. Changes to the list go through refill(), which renews the rows and the Save button
// together.
class TripBuilderDialog : public QDialog {
public:
    TripBuilderDialog(QWidget* parent, Repo& repo, std::optional<PresetRoute> existing)
        : QDialog(parent), repo_(repo), existing_(std::move(existing))
    {
        setObjectName(QStringLiteral("trip-builder"));
        setWindowTitle(existing_ ? QStringLiteral("Edit trip") : QStringLiteral("New trip"));
        setMaximumSize(560, 640);
        resize(520, 560);
        if (existing_) {
            name_ = existing_->name();
            sectors_ = PresetRouteLookups::sectorsOf(repo_, *existing_);
        }
        auto* outer = new QVBoxLayout(this);
        auto* title = new QLabel(windowTitle(), this);
        QFont tf = title->font();
        tf.setBold(true);
        tf = scaledFont(tf, 1.3);
        title->setFont(tf);
        outer->addWidget(title);
        auto* note = new QLabel(QStringLiteral("A trip is an ordered set of sectors. Save the sectors first (planning, Save, Sector)."), this);
        note->setWordWrap(true);
        outer->addWidget(note);
        outer->addWidget(new QLabel(QStringLiteral("Trip name"), this));
        auto* field = new QLineEdit(name_, this);
        field->setObjectName(QStringLiteral("trip-name"));
        field->setPlaceholderText(QStringLiteral("Bolzano → Venezia and back"));
        // Connected after the field got its initial text, so the handler cannot run during
        // construction, when save_ is not yet set.
        connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
            name_ = text;
            save_->setEnabled(ready());
        });
        outer->addWidget(field);
        // Queued, so it runs once control is back in the event loop. The field is the context
        // object, which drops the call if the field is destroyed first. An existing trip gets no
        // focus request.
        if (!existing_) QMetaObject::invokeMethod(field, [field] { field->setFocus(); }, Qt::QueuedConnection);
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* host = new QWidget(scroll);
        list_ = new QVBoxLayout(host);
        list_->setContentsMargins(0, 0, 0, 0);
        scroll->setWidget(host);
        outer->addWidget(scroll, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("trip-cancel"));
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(cancel);
        save_ = new QPushButton(QStringLiteral("Save trip"), this);
        save_->setObjectName(QStringLiteral("trip-save"));
        save_->setProperty("filled", true);
        connect(save_, &QPushButton::clicked, this, [this] { save(); });
        buttons->addWidget(save_);
        outer->addLayout(buttons);
        // Has to come after save_ is created, since refill() ends by enabling or disabling that
        // button.
        refill();
    }

    const QString& savedId() const { return savedId_; }

private:
    // A name of blanks alone does not count, and a single sector is enough for a trip.
    bool ready() const { return !name_.trimmed().isEmpty() && !sectors_.isEmpty(); }

    // Rebuilds the whole list from sectors_ instead of patching single rows, because the object
    // names, badges and button indexes all depend on the position.
    void refill()
    {
        // takeAt() hands over the layout item but not its widget, so the two are released
        // separately. The stretch at the end has no widget.
        while (QLayoutItem* item = list_->takeAt(0)) {
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
        QWidget* host = list_->parentWidget();
        const QList<PresetRoute> all = PresetRouteLookups::sectorRoutes(repo_);
        auto* add = new QComboBox(host);
        // The name carries the current number of sectors, so it reads "trip-add-sector-2" once two
        // are in the trip.
        add->setObjectName(QStringLiteral("trip-add-sector-") + QString::number(sectors_.size()));
        add->setPlaceholderText(all.isEmpty() ? QStringLiteral("No sectors saved yet") : QStringLiteral("Add a sector"));
        for (const PresetRoute& s : all) add->addItem(s.name() + QStringLiteral("  ·  ") + sectorLine(s), s.id());
        // No entry is preselected, so the placeholder shows and the first sector does not look
        // chosen already.
        add->setCurrentIndex(-1);
        add->setEnabled(!all.isEmpty());
        // The handler keeps its own copy of the list the box was filled from, so the picked id is
        // looked up among the same sectors. Nothing filters out sectors already in the trip, so
        // one can be flown twice. The refill is queued because it discards the very box that is
        // still emitting this signal.
        connect(add, &QComboBox::activated, this, [this, add, all](int index) {
            const QString id = add->itemData(index).toString();
            for (const PresetRoute& s : all)
                if (s.id() == id) sectors_.append(s);
            QMetaObject::invokeMethod(this, [this] { refill(); }, Qt::QueuedConnection);
        });
        list_->addWidget(add);
        if (sectors_.isEmpty()) {
            auto* none = new QLabel(QStringLiteral("No sectors in this trip yet."), host);
            none->setObjectName(QStringLiteral("trip-no-sectors"));
            list_->addWidget(none);
        }
        for (qsizetype i = 0; i < sectors_.size(); ++i) {
            auto* row = new QWidget(host);
            row->setObjectName(QStringLiteral("trip-sector-") + QString::number(i));
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 2, 0, 2);
            auto* badge = new QLabel(QString::number(i + 1), row);
            badge->setAlignment(Qt::AlignCenter);
            badge->setFixedSize(24, 24);
            badge->setStyleSheet(mapSheet(QStringLiteral("border-radius: 12px; background: @accent/33;")));
            h->addWidget(badge);
            auto* v = new QVBoxLayout;
            v->addWidget(new QLabel(sectors_[i].name(), row));
            auto* line = new QLabel(sectorLine(sectors_[i]), row);
            line->setStyleSheet(mapSheet(QStringLiteral("color: @muted;")));
            v->addWidget(line);
            h->addLayout(v, 1);
            // Builds one button of the row. The action is copied into the click handler, since
            // this helper and its references end with the loop pass. Each action uses the index
            // the row was built with, so a click is followed by a refill that gives every row its
            // new index; it is queued because the clicked button is replaced too.
            const auto button = [&](const QString& key, const QString& icon, const QString& tip, bool enabled, std::function<void()> act) {
                auto* b = new QToolButton(row);
                b->setObjectName(key + QString::number(i));
                b->setIcon(materialIcon(icon));
                b->setToolTip(tip);
                b->setEnabled(enabled);
                connect(b, &QToolButton::clicked, this, [this, act] {
                    act();
                    QMetaObject::invokeMethod(this, [this] { refill(); }, Qt::QueuedConnection);
                });
                h->addWidget(b);
            };
            // The enabled conditions keep swapItemsAt() in range: of three sectors, row 0 cannot
            // move earlier, and row 2 cannot move later because 2 + 1 < 3 is false.
            button(QStringLiteral("trip-earlier-"), QStringLiteral("arrow_upward"), QStringLiteral("Earlier"), i > 0,
                   [this, i] { sectors_.swapItemsAt(i, i - 1); });
            button(QStringLiteral("trip-later-"), QStringLiteral("arrow_downward"), QStringLiteral("Later"), i + 1 < sectors_.size(),
                   [this, i] { sectors_.swapItemsAt(i, i + 1); });
            button(QStringLiteral("trip-remove-"), QStringLiteral("close"), QStringLiteral("Remove from the trip"), true,
                   [this, i] { sectors_.removeAt(i); });
            list_->addWidget(row);
        }
        list_->addStretch(1);
        save_->setEnabled(ready());
    }

    void save()
    {
        if (!ready()) return;
        // An edited trip keeps its id, so the patch goes to the same record; a new one gets a
        // fresh id. It is set before accept(), because the finished handler reads it through
        // savedId() during that call.
        savedId_ = existing_ ? existing_->id() : QStringLiteral("presetRoute:") + newId();
        repo_.patch(PresetRoute::recordType, savedId_, PresetRoute::tripFields(name_.trimmed(), sectors_));
        accept();
    }

    Repo& repo_;
    std::optional<PresetRoute> existing_;
    QString name_;
    QList<PresetRoute> sectors_;
    QVBoxLayout* list_;
    QPushButton* save_;
    // Empty until save() has run.
    QString savedId_;
};

} // namespace

QCoro::Task<std::optional<QString>> showTripBuilder(QWidget* context, Repo& repo, std::optional<PresetRoute> existing)
{
    // The dialog deletes itself on closing, hence the guarded pointer.
    QPointer<TripBuilderDialog> dialog = new TripBuilderDialog(context ? context->window() : nullptr, repo, std::move(existing));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    ModalResult<QString> result;
    // Both handlers hold copies of result, so this relies on the copies sharing one state with the
    // awaited one.
    QObject::connect(dialog, &QDialog::finished, [dialog, result](int code) {
        if (code == QDialog::Accepted && dialog) result.complete(dialog->savedId());
        else result.complete(std::nullopt);
    });
    // Covers a dialog destroyed without finishing, for example along with its parent window; the
    // awaiting caller would otherwise stay suspended. It also fires after a normal finish, so the
    // first completion has to be the one that counts.
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    dialog->open();
    co_return co_await result;
}
