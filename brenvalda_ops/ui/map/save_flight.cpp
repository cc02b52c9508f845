/*
 * Asks how a drawn flight is to be kept and returns the answer; nothing is written to the Repo
 * here. FlightSaveState holds every choice and the rules for them, and the dialog only shows that
 * state and changes it. A change of kind, day or time rebuilds the lower part of the dialog, while
 * typing a name or using a combo box updates the state in place. When the dialog is accepted, the
 * state is turned into a FlightSave for the waiting caller.
 */
#include "ui/map/save_flight.h"
#include "ui/theme/map_look.h"
#include "ui/theme/display_theme.h"

#include "duty/preset_route.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/map/lid_presets.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

// Forms the object names of the kind buttons, such as "save-kind-planned". The switch has no
// default, so a compiler can warn when a new kind is not handled; the return after it serves
// values outside the enum.
QString key(FlightSaveKind kind)
{
    switch (kind) {
    case FlightSaveKind::planned: return QStringLiteral("planned");
    case FlightSaveKind::preset: return QStringLiteral("preset");
    case FlightSaveKind::saved: return QStringLiteral("saved");
    case FlightSaveKind::sector: return QStringLiteral("sector");
    }
    return {};
}

QString label(FlightSaveKind kind)
{
    switch (kind) {
    case FlightSaveKind::planned: return QStringLiteral("Planned flight");
    case FlightSaveKind::preset: return QStringLiteral("Preset flight");
    case FlightSaveKind::saved: return QStringLiteral("Saved route");
    case FlightSaveKind::sector: return QStringLiteral("Sector");
    }
    return {};
}

QString iconOf(FlightSaveKind kind)
{
    switch (kind) {
    case FlightSaveKind::planned: return QStringLiteral("event_available");
    case FlightSaveKind::preset: return QStringLiteral("schedule");
    case FlightSaveKind::saved: return QStringLiteral("route");
    case FlightSaveKind::sector: return QStringLiteral("arrow_forward");
    }
    return {};
}

// Fills the state from what is on the map. Without a route the flight is new and opens as planned;
// with one, the stored route decides the kind, and sector is tested before the "preset" text.
FlightSaveState FlightSaveState::opening(const std::optional<PresetRoute>& route, const std::optional<QString>& heliId,
                                         const QList<TaskPoint>& points, const std::optional<QDateTime>& when)
{
    FlightSaveState s;
    s.editing = route.has_value();
    s.pointCount = points.size();
    if (!route) s.kind = FlightSaveKind::planned;
    else if (route->isSector()) s.kind = FlightSaveKind::sector;
    else if (route->record().str("kind").value_or(QString()) == u"preset") s.kind = FlightSaveKind::preset;
    else s.kind = FlightSaveKind::saved;
    s.name = route ? route->name() : QString();
    s.heli = heliId;
    // The LID of a leg is kept on the point where it ends, so the last point supplies it. Fewer
    // than two points make no leg and leave it empty.
    s.lid = points.size() >= 2 ? points.last().lid : QString();
    if (when) {
        const QDateTime local = toLocal(*when);
        s.day = local.date();
        // Drops the seconds: a local 14:30:45 becomes 14:30.
        s.time = QTime(local.time().hour(), local.time().minute());
    }
    if (route) {
        // Turns minutes since midnight back into a time: "09:30" is 570 minutes, 570 / 60 = 9 and
        // 570 % 60 = 30. An empty text leaves presetTime unset, whatever minutesOfDay makes of it.
        if (const auto minutes = minutesOfDay(route->time()); minutes && !route->time().isEmpty())
            s.presetTime = QTime(*minutes / 60, *minutes % 60);
    }
    return s;
}

// A stored route that is being edited cannot become a planned flight, and a sector needs two
// points for its ends. The other two kinds are open to any route.
bool FlightSaveState::enabled(FlightSaveKind k) const
{
    if (k == FlightSaveKind::planned) return !editing;
    if (k == FlightSaveKind::sector) return pointCount >= 2;
    return true;
}

// A planned flight needs a helicopter, a day and a time, but no name. The other kinds need only a
// name that is more than blanks; an empty LID and a missing preset time are valid choices there.
bool FlightSaveState::ready() const
{
    if (kind == FlightSaveKind::planned) return heli.has_value() && !heli->isEmpty() && day && time;
    return !name.trimmed().isEmpty();
}

// Copies every field whatever the kind is, so a saved route can still carry a helicopter and a
// moment from the opening state. Whoever reads the result must go by kind.
FlightSave FlightSaveState::result() const
{
    FlightSave out;
    out.kind = kind;
    out.name = name.trimmed();
    out.heliId = heli;
    // Day and time were taken apart in local time by opening(), so they are joined in the local
    // zone again. With one of them missing, when stays unset.
    if (day && time) out.when = QDateTime(*day, *time, localZone());
    if (presetTime) out.presetTime = presetTime->toString(QStringLiteral("HH:mm"));
    out.lid = lid;
    return out;
}

namespace SaveFlightText {

// Counts and names every point in order, so three points give "3 points: A → B → C".
QString summary(const QList<TaskPoint>& points)
{
    QStringList names;
    for (const TaskPoint& p : points) names << p.routeName();
    return counted(points.size(), QStringLiteral("point")) +
           QStringLiteral(": ") + names.join(QStringLiteral(" → "));
}

// The first choice has an empty LID and stands for the base's next number. Presets without a LID
// and repeated ones are skipped. A current LID that no preset has is added at the end, as the box
// could not show it otherwise: presets 501, 502, 501 with current 777 give "", 501, 502, 777.
QList<LidChoice> lidChoices(const RecordLookup& lookup, const QString& current)
{
    QList<LidChoice> out{{QString(), QStringLiteral("Next number of the base")}};
    QStringList seen;
    for (const GatheredLidPreset& g : allLidPresets(lookup)) {
        const QString lid = g.preset.lid;
        if (lid.isEmpty() || seen.contains(lid)) continue;
        seen << lid;
        out.append({lid, QStringLiteral("LID ") + lid});
    }
    if (!current.isEmpty() && !seen.contains(current)) out.append({current, QStringLiteral("LID ") + current});
    return out;
}

} // namespace SaveFlightText

namespace {

// The dialog's widgets over one FlightSaveState; the kind's part is rebuilt on every change.
class SaveFlightDialog : public QDialog {
public:
    // The points serve only the summary; what is saved comes from the state. An empty part_ is put
    // into the column to hold the place that refill() fills, and refill() runs last because it
    // also needs save_.
    SaveFlightDialog(QWidget* parent, Repo& repo, FlightSaveState state, const QList<TaskPoint>& points)
        : QDialog(parent), repo_(repo), state_(std::move(state))
    {
        setObjectName(QStringLiteral("save-flight-window"));
        setWindowTitle(state_.editing ? QStringLiteral("Save the route") : QStringLiteral("Save the flight"));
        setMaximumSize(560, 640);
        auto* outer = new QVBoxLayout(this);
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* inner = new QWidget(scroll);
        column_ = new QVBoxLayout(inner);
        auto* title = new QLabel(windowTitle(), inner);
        QFont tf = title->font();
        tf.setBold(true);
        tf = scaledFont(tf, 1.3);
        title->setFont(tf);
        column_->addWidget(title);
        auto* summary = new QLabel(SaveFlightText::summary(points), inner);
        summary->setObjectName(QStringLiteral("save-summary"));
        summary->setWordWrap(true);
        summary->setMaximumHeight(summary->fontMetrics().lineSpacing() * 3 + 2);
        column_->addWidget(summary);
        auto* kinds = new QHBoxLayout;
        auto* group = new QButtonGroup(this);
        group->setExclusive(true);
        for (const FlightSaveKind k : allFlightSaveKinds) {
            auto* b = new QToolButton(inner);
            b->setObjectName(QStringLiteral("save-kind-") + key(k));
            b->setText(label(k));
            b->setIcon(materialIcon(iconOf(k)));
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            b->setCheckable(true);
            b->setChecked(k == state_.kind);
            b->setEnabled(state_.enabled(k));
            group->addButton(b);
            // Only the kind changes. A name or time already entered stays in the state and shows
            // again under a kind that uses it.
            connect(b, &QToolButton::clicked, this, [this, k] {
                state_.kind = k;
                refill();
            });
            kinds->addWidget(b);
        }
        column_->addLayout(kinds);
        part_ = new QWidget(inner);
        column_->addWidget(part_);
        column_->addStretch(1);
        scroll->setWidget(inner);
        outer->addWidget(scroll, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("route-cancel"));
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(cancel);
        save_ = new QPushButton(QStringLiteral("Save"), this);
        save_->setObjectName(QStringLiteral("route-save"));
        save_->setProperty("filled", true);
        connect(save_, &QPushButton::clicked, this, [this] {
            if (state_.ready()) accept();
        });
        buttons->addWidget(save_);
        outer->addLayout(buttons);
        refill();
    }

    const FlightSaveState& state() const { return state_; }

private:
    // Builds the part for the current kind from the state and puts it where the old one was. The
    // old part goes by deleteLater, because the call can come from a button inside it, such as the
    // one that clears the preset time.
    void refill()
    {
        auto* fresh = new QWidget;
        auto* v = new QVBoxLayout(fresh);
        v->setContentsMargins(0, 0, 0, 0);
        switch (state_.kind) {
        case FlightSaveKind::planned:
            fillPlanned(fresh, v);
            break;
        case FlightSaveKind::sector:
            fillSector(fresh, v);
            break;
        case FlightSaveKind::preset:
            fillPreset(fresh, v);
            break;
        case FlightSaveKind::saved:
            addNote(fresh, v, QStringLiteral("Only the route is kept, with no time."));
            addNameField(fresh, v);
            break;
        }
        if (part_) {
            column_->replaceWidget(part_, fresh);
            part_->deleteLater();
        }
        part_ = fresh;
        // What Save requires depends on the kind, so it is judged again after each change.
        save_->setEnabled(state_.ready());
    }

    void fillPlanned(QWidget* fresh, QVBoxLayout* v)
    {
        addNote(fresh, v, QStringLiteral("A helicopter flies it on a day, at a time."));
        v->addWidget(new QLabel(QStringLiteral("Helicopter"), fresh));
        auto* heli = new QComboBox(fresh);
        heli->setObjectName(QStringLiteral("save-heli"));
        for (const Helicopter& h : Lookups::helicopters(repo_)) {
            const QString model = h.model();
            heli->addItem(h.registration() + (model.isEmpty() ? QString() : QStringLiteral(" · ") + model), h.id());
        }
        // Index -1 shows no helicopter, so the first in the list does not look chosen before
        // someone picks it. activated fires only on a choice by the user, not on this call.
        heli->setCurrentIndex(state_.heli ? heli->findData(*state_.heli) : -1);
        connect(heli, &QComboBox::activated, this, [this, heli](int index) {
            state_.heli = heli->itemData(index).toString();
            save_->setEnabled(state_.ready());
        });
        v->addWidget(heli);
        auto* pair = new QWidget(fresh);
        v->addWidget(pair);
        addPicker(fresh, v, QStringLiteral("save-date"), QStringLiteral("calendar_today"), QStringLiteral("Day"),
                  state_.day ? std::optional(formDate(isoDate(*state_.day))) : std::nullopt, [this] { pickDay(); }, {});
        addPicker(fresh, v, QStringLiteral("save-time"), QStringLiteral("schedule"), QStringLiteral("Time"),
                  state_.time ? std::optional(state_.time->toString(QStringLiteral("HH:mm"))) : std::nullopt,
                  [this] { pickTime(false); }, {});
    }

    void fillSector(QWidget* fresh, QVBoxLayout* v)
    {
        addNote(fresh, v,
                QStringLiteral("One leg from the first point to the last, with its LID; the points between are its reporting "
                               "points (the pilots fly them, the website shows the two ends). Build trips from sectors (Load, "
                               "Trips)."));
        addNameField(fresh, v);
        v->addWidget(new QLabel(QStringLiteral("LID of the sector"), fresh));
        auto* lid = new QComboBox(fresh);
        lid->setObjectName(QStringLiteral("save-sector-lid"));
        const auto choices = SaveFlightText::lidChoices(repo_, state_.lid);
        // Entry 0, the base's next number, applies unless a choice equals the LID in the state.
        int at = 0;
        for (int i = 0; i < choices.size(); ++i) {
            lid->addItem(choices[i].text, choices[i].lid);
            if (choices[i].lid == state_.lid) at = i;
        }
        lid->setCurrentIndex(at);
        // Save is not judged again here, since ready() does not look at the LID.
        connect(lid, &QComboBox::activated, this, [this, lid](int index) { state_.lid = lid->itemData(index).toString(); });
        v->addWidget(lid);
    }

    void fillPreset(QWidget* fresh, QVBoxLayout* v)
    {
        addNote(fresh, v,
                QStringLiteral("A name for the flight. The time of day is optional: it says when the flight is when you put it "
                               "on the roster."));
        addNameField(fresh, v);
        addPicker(fresh, v, QStringLiteral("save-preset-time"), QStringLiteral("schedule"), QStringLiteral("Time of day (optional)"),
                  state_.presetTime ? std::optional(state_.presetTime->toString(QStringLiteral("HH:mm"))) : std::nullopt,
                  [this] { pickTime(true); },
                  [this] {
                      state_.presetTime.reset();
                      refill();
                  });
    }

    void addNote(QWidget* fresh, QVBoxLayout* v, const QString& text)
    {
        auto* l = new QLabel(text, fresh);
        l->setObjectName(QStringLiteral("save-note"));
        l->setWordWrap(true);
        v->addWidget(l);
    }

    void addNameField(QWidget* fresh, QVBoxLayout* v)
    {
        v->addWidget(new QLabel(QStringLiteral("Name"), fresh));
        auto* field = new QLineEdit(state_.name, fresh);
        field->setObjectName(QStringLiteral("route-name"));
        field->setPlaceholderText(QStringLiteral("Trento → Verona"));
        // Updates the state without refill(), which would replace the field and lose the cursor
        // while someone types.
        connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
            state_.name = text;
            save_->setEnabled(state_.ready());
        });
        v->addWidget(field);
        // The field is not in the window yet, as refill() inserts the finished part later; the
        // focus is therefore set from the event loop. With the field as context, the call is
        // dropped if the field is deleted first.
        QMetaObject::invokeMethod(field, [field] { field->setFocus(); }, Qt::QueuedConnection);
    }

    // A button that opens a chooser, showing the choice or, muted, what to choose; with clear, a
    // button beside it takes the choice away.
    void addPicker(QWidget* fresh, QVBoxLayout* v, const QString& objectName, const QString& icon, const QString& empty,
                   const std::optional<QString>& shown, std::function<void()> pick, std::function<void()> clear)
    {
        auto* row = new QHBoxLayout;
        auto* b = new QPushButton(materialIcon(icon), shown.value_or(empty), fresh);
        b->setObjectName(objectName);
        b->setProperty("chosen", shown.has_value());
        b->setStyleSheet(shown ? QString() : mapSheet(QStringLiteral("color: @muted;")));
        connect(b, &QPushButton::clicked, this, std::move(pick));
        row->addWidget(b);
        // The clear button needs both a handler and a value to clear; the day and time of a
        // planned flight pass no handler.
        if (clear && shown) {
            auto* x = new QToolButton(fresh);
            x->setObjectName(objectName + QStringLiteral("-clear"));
            x->setIcon(materialIcon(QStringLiteral("close")));
            connect(x, &QToolButton::clicked, this, std::move(clear));
            row->addWidget(x);
        }
        row->addStretch(1);
        v->addLayout(row);
    }

    // The dialog can be closed and deleted while the chooser is open, so self is tested before any
    // member is touched. A cancelled choice keeps the old day.
    QCoro::Task<> pickDay()
    {
        QPointer<SaveFlightDialog> self(this);
        const QDate today = localNow().date();
        // 31622400 seconds are 366 days of 86400 seconds, so the range runs from today to 366 days
        // ahead.
        const QDate last = toLocal(QDateTime::currentDateTimeUtc().addSecs(31622400)).date();
        AskDayOptions dayOptions{.initial = state_.day.value_or(today), .first = today, .last = last};
        const auto day = co_await askDay(this, QStringLiteral("Day of the flight"),
                                         std::move(dayOptions));
        if (!self || !day) co_return;
        state_.day = *day;
        refill();
    }

    // Serves both times: preset picks presetTime, otherwise the time of the planned flight. The
    // chooser starts at 09:00 when none is set.
    QCoro::Task<> pickTime(bool preset)
    {
        QPointer<SaveFlightDialog> self(this);
        const std::optional<QTime> current = preset ? state_.presetTime : state_.time;
        const QString title = preset ? QStringLiteral("Time of the flight (optional)") : QStringLiteral("Time of the flight");
        const auto t = co_await askTimeOfDay(this, title, current.value_or(QTime(9, 0)));
        if (!self || !t) co_return;
        (preset ? state_.presetTime : state_.time) = *t;
        refill();
    }

    Repo& repo_;
    FlightSaveState state_;
    QVBoxLayout* column_;
    QPointer<QWidget> part_;
    QPushButton* save_;
};

} // namespace

// Resumes with the result when the dialog is accepted and with none on any other end. The result
// is taken in the finished handler, while the dialog and its state still exist; destroyed covers a
// dialog deleted before it finished.
QCoro::Task<std::optional<FlightSave>> showSaveFlightWindow(QWidget* context, Repo& repo, std::optional<PresetRoute> route,
                                                            std::optional<QString> heliId, QList<TaskPoint> points,
                                                            std::optional<QDateTime> when)
{
    QPointer<SaveFlightDialog> dialog =
        new SaveFlightDialog(context ? context->window() : nullptr, repo, FlightSaveState::opening(route, heliId, points, when), points);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    ModalResult<FlightSave> result;
    QObject::connect(dialog, &QDialog::finished, [dialog, result](int code) {
        if (code == QDialog::Accepted && dialog) result.complete(dialog->state().result());
        else result.complete(std::nullopt);
    });
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    dialog->open();
    co_return co_await result;
}
