/*
 * Turns the store's state into what the maintenance screens show and allow: colours and icons for
 * levels, edit rights, thresholds, the day and cached counts. The colours are taken from the
 * display theme at each call and not kept here. The dialog helpers build on each other: askRemove
 * words its question through askMx, which puts a label into openMxDialog. Dialogs are opened
 * without waiting, so answers arrive later through the callbacks.
 */
#include "ui/maintenance/mx_common.h"

#include "services/repo_reads.h"

#include "maintenance/mx_rules.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/scope_banner.h"
#include "ui/widgets/scope_chip.h"
#include "util/dates.h"

#include <QPainter>

MxDot::MxDot(const QColor& colour, int size) : colour_(colour) { setFixedSize(size, size); }

void MxDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour_);
    // The circle is drawn one pixel inside each edge so that its smoothed rim is not cut off: a
    // dot of size 12 gets a circle 10 across.
    p.drawEllipse(rect().adjusted(1, 1, -1, -1));
}

QColor MxColours::ok() { return displayThemeOf(nullptr).look.ok; }
QColor MxColours::soon() { return displayThemeOf(nullptr).look.warn; }
QColor MxColours::critical() { return displayThemeOf(nullptr).look.bad; }

QColor MxColours::of(MxLevel level)
{
    switch (level) {
    case MxLevel::ok: return ok();
    case MxLevel::soon: return soon();
    case MxLevel::critical: return critical();
    }
    return ok();
}

// Deferred and notAssessed share the soon colour; icon() gives them different marks. The return
// after the switch covers a value outside the enumerators.
QColor MxColours::of(MelLevel level)
{
    switch (level) {
    case MelLevel::ok: return ok();
    case MelLevel::deferred:
    case MelLevel::notAssessed: return soon();
    case MelLevel::noGo: return critical();
    }
    return ok();
}

QString MxColours::icon(MelLevel level)
{
    switch (level) {
    case MelLevel::ok: return QStringLiteral("check_circle");
    case MelLevel::deferred: return QStringLiteral("rule");
    case MelLevel::notAssessed: return QStringLiteral("help");
    case MelLevel::noGo: return QStringLiteral("block");
    }
    return {};
}

// With nobody signed in the answer is false and MxRules is not asked.
bool MxRepo::mxCanEdit(const Repo& repo)
{
    const auto person = repo.signedInPerson();
    return person && MxRules::canEdit(*person);
}

bool MxRepo::mxCanConfigure(const Repo& repo)
{
    const auto person = repo.signedInPerson();
    return person && MxRules::canConfigure(*person);
}

MxThresholds MxRepo::mxThresholds(const Repo& repo) { return MxThresholds::fromSettings(Lookups::settingsRecord(repo)); }

QDateTime MxRepo::now(const Repo& repo) { return QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC); }

QString MxRepo::today(const Repo& repo) { return todayIso(now(repo)); }

// The name, not the function, identifies a count: two different counts under one name would hand
// out each other's results. A kept value is used while revision and day both match; the day is
// compared as well because it can move on without any record changing.
int MxRepo::cachedCount(const Repo& repo, const QString& name, const std::function<int()>& count)
{
    struct Kept {
        std::uint64_t revision = 0;
        QString today;
        int value = 0;
        RecordInterest reads;
    };
    // Kept with the store, so another store starts afresh.
    struct Memory {
        QHash<QString, Kept> byName;
        bool watching = false;
    };
    Memory& memory = StoreState::of<Memory>(repo);
    // The flag keeps it at one connection per store; without it each call would add a further
    // handler.
    if (!memory.watching) {
        memory.watching = true;
        // A notice that concerns none of a count's reads leaves the count standing, so a sync of
        // other records does not walk every year of flights again.
        QObject::connect(&repo, &Repo::changed, &repo, [&memory, store = &repo] {
            for (auto at = memory.byName.begin(); at != memory.byName.end();) {
                // Erasing returns the next position, so the loop moves on by itself here. A count
                // kept at revision 41 whose reads the notice does not touch is moved to the
                // noticed revision, say 42, and so still matches on the next call.
                if (at->reads.concerns(store->changes())) at = memory.byName.erase(at);
                else (at++)->revision = store->noticedRevision();
            }
        });
    }
    QHash<QString, Kept>& kept = memory.byName;
    const std::uint64_t revision = repo.revision();
    const QString day = today(repo);
    auto it = kept.find(name);
    if (it != kept.end() && it->revision == revision && it->today == day) {
        // Whoever watches what it reads learns what the count read.
        RepoReads::again(&repo, it->reads);
        return it->value;
    }
    RecordInterest reads;
    int value = 0;
    {
        // The inner block ends the life of counting before again() reports the reads, so the
        // collecting is over by then.
        RepoReads counting(&repo);
        value = count();
        reads = counting.reads();
    }
    RepoReads::again(&repo, reads);
    kept.insert(name, {revision, day, value, std::move(reads)});
    return value;
}

ScopeBanner* mxBanner(const Repo& repo, const QString& text)
{
    return MxRepo::mxCanEdit(repo) ? new ScopeBanner(DataScope::editing, text)
                                   : new ScopeBanner(DataScope::company, QStringLiteral("Read only"));
}

void pickIsoDate(QWidget* context, const std::optional<QString>& current, std::function<void(const QString&)> onPicked,
                 const QDate& last)
{
    const auto start = current ? tryParseIsoDay(*current) : std::nullopt;
    askDayThen(context, QStringLiteral("Pick a day"),
               AskDayOptions{.initial = start.value_or(localNow().date()), .first = QDate(2020, 1, 1), .last = last,
                             .key = QStringLiteral("mx-date-picker")},
               [onPicked = std::move(onPicked)](const QDate& day) { onPicked(isoDate(day)); });
}

AskDialog* openMxDialog(QWidget* context, const QString& title, const QString& action, QWidget* body,
                        std::function<void()> onAccept)
{
    auto* dialog = new AskDialog(context, title, action);
    dialog->setBody(body);
    // An empty std::function must not be connected, since calling it throws. With the dialog as
    // context, the connection ends when the dialog is destroyed.
    if (onAccept) QObject::connect(dialog, &QDialog::accepted, dialog, std::move(onAccept));
    dialog->open();
    return dialog;
}

void askMx(QWidget* context, const QString& title, const QString& message, const QString& action, std::function<void()> onYes)
{
    auto* text = new QLabel(message);
    text->setWordWrap(true);
    openMxDialog(context, title, action, text, std::move(onYes));
}

void askRemove(QWidget* context, const QString& what, std::function<void()> onYes)
{
    askMx(context, QStringLiteral("Remove ") + what + u'?', QStringLiteral("This cannot be undone here."),
          QStringLiteral("Remove"), std::move(onYes));
}

QLabel* mxSmall(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("textStyle", QStringLiteral("bodySmall"));
    label->setWordWrap(true);
    return label;
}

QLabel* mxColoured(const QString& text, const QColor& colour, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;%2").arg(legibleText(colour).name(), bold ? QStringLiteral(" font-weight: 600;") : QString()));
    return label;
}
