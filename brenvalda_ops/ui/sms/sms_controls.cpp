/*
 * Gives the safety screens their colours, their date and file dialogs, and a captioned wrapper for
 * form fields. Colours are looked up in the current ScreenColours on each call. The dialogs go
 * through functions kept per store: when one has been set it answers in place of the built-in
 * dialog, so the setter has to run before the call it should affect.
 */
#include "ui/sms/sms_controls.h"

#include "services/repo.h"
#include "services/store_state.h"
#include "ui/sms/sms_parts.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/dialogs.h"

#include <QFileDialog>
#include <QVBoxLayout>

// These return a copy of the colour, so a widget that stores it keeps the old one until it asks
// again.
QColor SmsColours::intolerable() { return ScreenColours::now().riskIntolerable; }
QColor SmsColours::tolerable() { return ScreenColours::now().amber; }
QColor SmsColours::acceptable() { return ScreenColours::now().green; }
QColor SmsColours::hint() { return ScreenColours::now().hint; }
QColor SmsColours::cyan() { return ScreenColours::now().cyan; }
QColor SmsColours::green() { return ScreenColours::now().smsReports; }
QColor SmsColours::light() { return ScreenColours::now().onPanel; }

QColor SmsColours::of(RiskTolerability tolerability)
{
    switch (tolerability) {
    case RiskTolerability::intolerable: return intolerable();
    case RiskTolerability::tolerable: return tolerable();
    case RiskTolerability::acceptable: return acceptable();
    }
    // Reached only by a value outside the enumeration. With no default in the switch, compilers
    // can warn when a new level is not handled.
    return hint();
}

// An entry without a risk assessment gets the neutral hint colour, not the acceptable one.
QColor SmsColours::of(const std::optional<RiskIndex>& risk) { return risk ? of(risk->tolerability()) : hint(); }

QColor SmsColours::of(OccurrenceStatus status)
{
    switch (status) {
    case OccurrenceStatus::open: return cyan();
    case OccurrenceStatus::review: return tolerable();
    case OccurrenceStatus::closed: return hint();
    }
    return hint();
}

QColor SmsColours::of(HazardStatus status)
{
    switch (status) {
    // An open hazard has the warning colour, while an open report is cyan.
    case HazardStatus::open: return tolerable();
    case HazardStatus::mitigated: return acceptable();
    case HazardStatus::closed: return hint();
    }
    return hint();
}

namespace {

struct SmsDialogs {
    SmsPlatform::DatePicker datePicker;
    SmsPlatform::SavePath savePath;
    SmsPlatform::OpenPdfPath openPdf;
};

// Returns a reference, so what the setters write is what the pickers below read for the same
// store.
SmsDialogs& smsDialogs(const Repo& store) { return StoreState::of<SmsDialogs>(store); }

} // namespace

// Setting an empty function brings the built-in dialog back, since the pickers test for one before
// calling.
void SmsPlatform::setDatePicker(const Repo& store, DatePicker picker) { smsDialogs(store).datePicker = std::move(picker); }
void SmsPlatform::setSavePath(const Repo& store, SavePath chooser) { smsDialogs(store).savePath = std::move(chooser); }
void SmsPlatform::setOpenPdfPath(const Repo& store, OpenPdfPath chooser) { smsDialogs(store).openPdf = std::move(chooser); }

std::optional<QDate> SmsPlatform::pickDate(QWidget* from, const Repo& store, QDate first, QDate initial, QDate last)
{
    if (const DatePicker& picker = smsDialogs(store).datePicker) return picker(from, first, initial, last);
    // The options are named because their order differs from the picker's first, initial, last.
    return askDayNow(from, QStringLiteral("Date"), AskDayOptions{.initial = initial, .first = first, .last = last});
}

QString SmsPlatform::savePath(QWidget* from, const Repo& store, const QString& title, const QString& suggestedName)
{
    if (const SavePath& chooser = smsDialogs(store).savePath) return chooser(from, title, suggestedName);
    // Qt returns an empty string when the user cancels, so callers must check for it.
    return QFileDialog::getSaveFileName(from, title, suggestedName);
}

QString SmsPlatform::openPdfPath(QWidget* from, const Repo& store)
{
    if (const OpenPdfPath& chooser = smsDialogs(store).openPdf) return chooser(from);
    return QFileDialog::getOpenFileName(from, QStringLiteral("Choose a PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
}

QWidget* smsLabelled(const QString& label, QWidget* content)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 12);
    l->setSpacing(4);
    auto* caption = SmsParts::caption(label, 12);
    caption->setObjectName(QStringLiteral("sms-label"));
    l->addWidget(caption);
    // Adding content to the layout makes w its parent, so it is deleted along with w.
    l->addWidget(content);
    return w;
}
