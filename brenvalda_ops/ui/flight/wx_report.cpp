/*
 * Builds the full weather report of a brief and shows it in a window-modal dialog. WxReport stacks
 * the title, verdict, findings, notes, stations and footer in one column and keeps no reference to
 * the brief. showWxReport puts that widget in a scroll area, suspends until the dialog finishes or
 * is destroyed, and then runs the deny callback if its button was pressed. The layout helpers
 * return layouts without a parent, which the caller has to add to its own.
 */
#include "ui/flight/wx_report.h"

#include "ui/flight/wx_brief_view.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"
#include "util/dates.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel* wxViewCaption(const QString& text)
{
    auto* caption = new QLabel(text);
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt; font-weight: bold; letter-spacing: 1px;").arg(ScreenColours::now().hint.name()));
    return caption;
}

// The verdict's mark and word, and the window it covers.
QHBoxLayout* wxReportHead(const WxBrief& brief)
{
    const WxVerdictStyle style = WxVerdictStyle::of(brief.verdict);
    auto* head = new QHBoxLayout;
    head->addWidget(WxBriefParts::verdictIcon(brief.verdict, 30), 0, Qt::AlignTop);
    auto* headTexts = new QVBoxLayout;
    auto* verdict = new QLabel(label(brief.verdict).toUpper());
    verdict->setObjectName(QStringLiteral("wx-verdict"));
    verdict->setStyleSheet(QStringLiteral("color: %1; font-size: 18pt; font-weight: 900;").arg(style.colour.name()));
    headTexts->addWidget(verdict);
    // Converting before formatting gives the local day of the start. The end shows only its time,
    // so a window from 22:30 to 01:15 carries the date of the first day alone.
    const QDateTime from = toLocal(brief.from);
    QString window = formDate(isoDate(from)) + u' ' + hhmm(from) + QStringLiteral("–") + hhmm(toLocal(brief.to));
    if (brief.night) window += QStringLiteral(" · night");
    if (brief.checkedAt.isValid()) window += QStringLiteral(" · checked ") + hhmm(toLocal(brief.checkedAt));
    auto* windowLabel = new QLabel(window);
    windowLabel->setObjectName(QStringLiteral("wx-window"));
    headTexts->addWidget(windowLabel);
    head->addLayout(headTexts, 1);
    return head;
}

// Why: each finding with its mark; and what was not checked.
void addWxReportFindings(QVBoxLayout* column, const WxBrief& brief)
{
    // reasonLines() only decides whether the section appears; the rows come from findings, each
    // marked with its own verdict rather than the overall one.
    if (!brief.reasonLines().isEmpty()) {
        column->addWidget(wxViewCaption(QStringLiteral("WHY")));
        for (const WxFinding& finding : brief.findings) {
            auto* row = new QHBoxLayout;
            row->addWidget(WxBriefParts::verdictIcon(finding.verdict, 16), 0, Qt::AlignTop);
            auto* text = new QLabel(finding.station + u' ' + finding.source + QStringLiteral(": ") + finding.text);
            text->setObjectName(QStringLiteral("wx-finding"));
            text->setWordWrap(true);
            row->addWidget(text, 1);
            column->addLayout(row);
        }
    }
    // Notes are listed whatever the verdict, so a go can still show what was left unchecked.
    if (brief.notes.isEmpty()) return;
    column->addWidget(wxViewCaption(QStringLiteral("NOT CHECKED")));
    for (const QString& note : brief.notes) {
        auto* text = new QLabel(QStringLiteral("• ") + note);
        text->setObjectName(QStringLiteral("wx-note"));
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("color: %1;").arg(ScreenColours::now().amber.name()));
        column->addWidget(text);
    }
}

// One station: its mark, name and distance from the route, and its METAR and TAF as sent.
QHBoxLayout* wxReportStation(const WxStationReport& station)
{
    auto* row = new QHBoxLayout;
    row->addWidget(WxBriefParts::verdictIcon(station.verdict, 16), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    const QString name = station.name.isEmpty() ? station.icao : station.icao + u' ' + station.name;
    // The label is rich text, so the name is escaped; otherwise a "<" in it would be read as
    // markup. The distance is rounded to whole miles: 12.4 shows as 12.
    auto* head = new QLabel(QStringLiteral("<b>%1</b><span style=\"color:%2\">  %3 NM from the route</span>")
                                .arg(name.toHtmlEscaped(), ScreenColours::now().hint.name())
                                .arg(qRound64(station.nm)));
    head->setObjectName(QStringLiteral("wx-station"));
    texts->addWidget(head);
    for (const std::optional<QString>& report : {station.metar, station.taf}) {
        // A station with neither report still keeps its heading row.
        if (!report || report->isEmpty()) continue;
        auto* raw = new QLabel(*report);
        raw->setObjectName(QStringLiteral("wx-raw"));
        raw->setWordWrap(true);
        raw->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        raw->setStyleSheet(QStringLiteral("font-family: monospace;"));
        texts->addWidget(raw);
    }
    row->addLayout(texts, 1);
    return row;
}

} // namespace

WxReport::WxReport(const WxBrief& brief, const QString& title, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wx-report"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->addWidget(wxViewCaption(title.toUpper()));
    column->addLayout(wxReportHead(brief));
    addWxReportFindings(column, brief);
    if (!brief.stations.isEmpty()) {
        column->addWidget(wxViewCaption(QStringLiteral("STATIONS")));
        for (const WxStationReport& station : brief.stations) column->addLayout(wxReportStation(station));
    }
    // An empty source is shown as the company settings.
    const QString minima = brief.minimaSource.isEmpty() ? QStringLiteral("company settings") : brief.minimaSource;
    auto* footer = new QLabel(QStringLiteral("METAR/TAF: Aviation Weather Center (NOAA) · Minima: ") + minima +
                              QStringLiteral(" · The rain and wind map layers are not part of the check."));
    footer->setObjectName(QStringLiteral("wx-footer"));
    footer->setWordWrap(true);
    footer->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt;").arg(ScreenColours::now().hint.name()));
    column->addWidget(footer);
    // Takes up spare height, so a short report stays at the top of the scroll area.
    column->addStretch();
}

// The brief, callback and title are copies owned by the coroutine, since they are needed across
// the wait. The context only supplies the parent window, before the first suspension; with a null
// context the dialog has no parent.
QCoro::Task<> showWxReport(QWidget* context, WxBrief brief, std::function<void()> deny, QString title)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("wx-report-dialog"));
    // The dialog deletes itself once closed, so its pointer must not be used after the co_await.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(title);
    dialog->setMaximumSize(620, 720);
    // The text colour applies to labels without a style of their own; captions, verdict and notes
    // set their colour on the label itself, which takes precedence.
    dialog->setStyleSheet(QStringLiteral("QDialog#wx-report-dialog { background: %1; } QDialog#wx-report-dialog QLabel { color: %2; }")
                              .arg(cssColour(ScreenColours::now().panel), cssColour(ScreenColours::now().onPanel)));
    auto* column = new QVBoxLayout(dialog);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new WxReport(brief, title));
    column->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Lives in the coroutine frame, so the button's lambda can hold a reference to it while the
    // function is suspended.
    bool denied = false;
    // Needs a callback and a verdict other than go, so an unknown verdict can be denied as well.
    if (deny && brief.verdict != WxVerdict::go) {
        auto* denyButton = new QPushButton(materialIcon(QStringLiteral("block"), ScreenColours::now().noGo),
                                           QStringLiteral("Deny for weather"));
        denyButton->setObjectName(QStringLiteral("wx-deny"));
        denyButton->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(ScreenColours::now().noGo)));
        QObject::connect(denyButton, &QPushButton::clicked, dialog, [dialog, &denied] {
            // Set before accept(), because accept() emits finished, which completes the wait after
            // which the flag is read.
            denied = true;
            dialog->accept();
        });
        buttons->addWidget(denyButton);
    }
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("wx-close"));
    // Close, like Escape, rejects the dialog and leaves denied false, so deny is not called.
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(close);
    column->addLayout(buttons);
    dialog->resize(620, 560);

    ModalResult<bool> closed;
    QObject::connect(dialog, &QDialog::finished, dialog, [closed](int) { closed.complete(true); });
    // Covers a dialog deleted while still open, for instance together with its parent window, when
    // finished is not emitted and the wait would never end. After a normal close both signals
    // arrive, so complete() is called twice.
    QObject::connect(dialog, &QObject::destroyed, [closed] { closed.complete(true); });
    // open() returns at once instead of running a nested event loop, so the wait is done by the
    // co_await.
    dialog->open();
    co_await closed;
    // Runs after the dialog has ended, so whatever deny opens does not stack on top of the report.
    if (denied && deny) deny();
}
