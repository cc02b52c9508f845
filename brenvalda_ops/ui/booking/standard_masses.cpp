/*
 * Shows five passenger masses in text fields and writes them back to the settings record, as a
 * draft or as confirmed. The constructor builds the widgets and ends in refresh(), which compares
 * the stored masses with the ones last filled in, calls fill() only when they differ, and redraws
 * the status and the confirming name each time. save() goes the other way: it reads the five
 * fields and patches a single settings field, and only when all five read. It does not call
 * refresh() itself, so the status label follows at the next refresh().
 */
#include "ui/booking/standard_masses.h"

#include "model/number.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/booking/booking_format.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/message_bar.h"

#include <QDateTime>
#include <QTimeZone>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// field() looks the widget up by this object name, so the "masses-" prefix must stay the same in
// both. The input hint only shapes an on-screen keyboard; the checking is done in massesRead().
QLineEdit* massesField(const char* key)
{
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("masses-") + QString::fromLatin1(key));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

QWidget* massesLabelled(const QString& label, QLineEdit* field)
{
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(new QLabel(label));
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(new QLabel(QStringLiteral("kg")));
    v->addLayout(row);
    return box;
}

// A mass as typed: "95,5" reads 95.5; only 0 up to below 400 counts.
std::optional<Number> massesRead(const QLineEdit* field)
{
    const std::optional<Number> n = Numbers::parse(field->text().trimmed());
    // 399.9 passes and 400 does not. A NaN would answer false to both comparisons and slip
    // through, hence the separate isfinite test.
    if (!n || !std::isfinite(n->toDouble()) || n->toDouble() < 0 || n->toDouble() >= 400) return std::nullopt;
    return n;
}

} // namespace

StandardMassesCard::StandardMassesCard(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("standard-masses"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("masses-status"));
    auto* panel = new BookingPanel(QStringLiteral("STANDARD MASSES"), status_);
    outer->addWidget(panel);
    adult_ = massesField("adult");
    female_ = massesField("female");
    child_ = massesField("child");
    infant_ = massesField("infant");
    allowance_ = massesField("allowance");
    auto* grid = new QWidget;
    auto* g = new QGridLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(massesLabelled(QStringLiteral("Man"), adult_), 0, 0);
    g->addWidget(massesLabelled(QStringLiteral("Woman"), female_), 0, 1);
    g->addWidget(massesLabelled(QStringLiteral("Child"), child_), 1, 0);
    g->addWidget(massesLabelled(QStringLiteral("Infant"), infant_), 1, 1);
    g->addWidget(massesLabelled(QStringLiteral("Added to a given weight"), allowance_), 2, 0);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);
    panel->addRow(grid);
    const DisplayTheme& theme = displayThemeOf(this);
    auto* note = new QLabel(QStringLiteral("EU 965/2012 CAT.POL.MAB.100(e), AMC1 CAT.POL.MAB.100(e) Table 2 (6-9 seats) and the declared-mass "
                                           "allowance (4 kg clothing + 6 kg hand baggage). Confirmed by the company on 21 Oct 2026."));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(theme.scheme.onSurfaceVariant.name()));
    panel->addRow(note);
    confirmedBy_ = new QLabel;
    confirmedBy_->setObjectName(QStringLiteral("masses-confirmed-by"));
    panel->addRow(confirmedBy_);
    auto* buttons = new QHBoxLayout;
    auto* saveButton = new QPushButton(QStringLiteral("Save"));
    saveButton->setObjectName(QStringLiteral("masses-save"));
    auto* confirmButton = new QPushButton(QStringLiteral("Confirm"));
    confirmButton->setObjectName(QStringLiteral("masses-confirm"));
    // Both buttons run the same save(); the flag only decides whether the user and the time of
    // confirming are added.
    connect(saveButton, &QPushButton::clicked, this, [this] { save(false); });
    connect(confirmButton, &QPushButton::clicked, this, [this] { save(true); });
    buttons->addWidget(saveButton);
    buttons->addWidget(confirmButton);
    buttons->addStretch(1);
    panel->rows()->addLayout(buttons);
    // Comes last because it writes to the five fields, status_ and confirmedBy_, which must all
    // exist by now.
    refresh();
}

// The key is the one given to massesField(): "adult" finds "masses-adult". A key without a field
// gives nullptr.
QLineEdit* StandardMassesCard::field(const QString& key) const
{
    return findChild<QLineEdit*>(QStringLiteral("masses-") + key);
}

void StandardMassesCard::fill(const PaxStandardMasses& masses)
{
    adult_->setText(masses.adultKg.toText());
    female_->setText(masses.femaleKg.toText());
    child_->setText(masses.childKg.toText());
    infant_->setText(masses.infantKg.toText());
    allowance_->setText(masses.allowanceKg.toText());
    // Keeps the stored masses as JSON, not the text in the fields, so typing does not alter what
    // refresh() compares with.
    filled_ = JsonText::serialize(Json(masses.toJson()));
}

void StandardMassesCard::refresh()
{
    const PaxStandardMasses masses = LineFlightLookups::paxStandardMasses(repo_);
    // Typing stays until the stored masses change.
    if (!filled_ || *filled_ != JsonText::serialize(Json(masses.toJson()))) fill(masses);
    const DisplayTheme& theme = displayThemeOf(this);
    const bool confirmed = !masses.isDraft();
    status_->setText(confirmed ? QStringLiteral("confirmed") : QStringLiteral("DRAFT"));
    status_->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 12px; color: %1;")
                               .arg((confirmed ? theme.look.ok : theme.look.warn).name()));
    confirmedBy_->setVisible(confirmed);
    if (confirmed) {
        // Read without a test of its own, so this relies on isDraft() being true whenever
        // confirmedBy is empty.
        const SyncRecord* by = repo_.get(*masses.confirmedBy);
        // The id may find no record, a deleted one or one of another type. The type is checked
        // before a Person is made from the record, and every such case reads "the company".
        const bool person = by && by->type == Person::recordType && !by->isDeleted();
        confirmedBy_->setText(QStringLiteral("Confirmed by ") + (person ? Person(*by).fullName() : QStringLiteral("the company")));
        confirmedBy_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.look.ok.name()));
    }
}

bool StandardMassesCard::save(bool confirm)
{
    const auto adult = massesRead(adult_), female = massesRead(female_), child = massesRead(child_), infant = massesRead(infant_),
               allowance = massesRead(allowance_);
    // One field that does not read refuses the whole set, so no partly updated masses are written.
    if (!adult || !female || !child || !infant || !allowance) {
        showMessage(this, QStringLiteral("Masses in kg, from 0 to 399"), {.error = true});
        return false;
    }
    // Starts from the five typed numbers alone: a plain Save takes over no confirmation from the
    // stored masses.
    PaxStandardMasses masses{.adultKg = *adult, .femaleKg = *female, .childKg = *child, .infantKg = *infant, .allowanceKg = *allowance};
    if (confirm) {
        masses.confirmedBy = repo_.userId();
        masses.confirmedAt = QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), QTimeZone::utc()).toString(Qt::ISODateWithMs);
    }
    repo_.patch(QStringLiteral("settings"), QStringLiteral("settings"), FieldChanges{}.set(QStringLiteral("paxStandardMasses"), Json(masses.toJson())));
    showMessage(this, confirm ? QStringLiteral("Standard masses confirmed") : QStringLiteral("Saved; confirm them before bookings go live"));
    return true;
}
