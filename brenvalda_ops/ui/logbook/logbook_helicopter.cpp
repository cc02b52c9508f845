/*
 * Matches logbook lines to fleet helicopters and shows one helicopter with what a person has flown
 * in it. The screen sets up a scaffold once and leaves its content to a RepoBuilder, whose
 * function looks up the helicopter, filters the person's lines down to it and fills the cards. The
 * filter uses the same helicopterOfLine() that is offered to other callers, so they agree on which
 * helicopter a line belongs to.
 */
#include "ui/logbook/logbook_helicopter.h"

#include "model/base.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/logbook/logbook_dashboard.h"
#include "ui/shared/fleet/helicopter_picture.h"
#include "ui/shared/fleet/helicopter_picture_credit.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QVBoxLayout>

namespace {

// Keeps ASCII letters and digits only, in upper case, so "ab-12 c" and "AB12C" both give "AB12C".
// Meant for comparing, not for display.
QString registrationKey(const QString& text)
{
    QString key;
    for (QChar c : text)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) key += c.toUpper();
    return key;
}

} // namespace

std::optional<Helicopter> helicopterOfLine(const RecordLookup& lookup, const LogbookLine& line)
{
    const QString key = registrationKey(line.registration);
    // Without the empty check, a line with no registration would match a helicopter whose own
    // registration reduces to nothing.
    if (key.isEmpty() || line.isSimulator()) return std::nullopt;
    // Inactive helicopters are included so that older lines still find theirs. If two reduce to
    // the same key, the first in the list wins.
    for (const Helicopter& h : Lookups::helicopters(lookup, {.includeInactive = true}))
        if (registrationKey(h.registration()) == key) return h;
    return std::nullopt;
}

LogbookHelicopterScreen::LogbookHelicopterScreen(Repo& repo, QString helicopterId, QString userId,
                                                 LogbookScreenOptions options, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("logbook-helicopter"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The scaffold starts with a blank body because the builder's function needs the scaffold to
    // set its title; the builder is put into that body at the end.
    auto* scaffold = new PageScaffold(QString(), new QWidget);
    layout->addWidget(scaffold);
    auto* builder = new RepoBuilder(repo, [&repo, scaffold, helicopterId, userId, options]() -> QWidget* {
        // Looked up by id on every build instead of being kept, so each build shows the current
        // record.
        const std::optional<Helicopter> heli = Lookups::helicopter(repo, helicopterId);
        if (!heli) {
            // Clears the registration an earlier build may have left in the title.
            scaffold->setTitle(QString());
            return new EmptyHint(QStringLiteral("flight"), QStringLiteral("This helicopter is not in the fleet any more."));
        }
        scaffold->setTitle(heli->registration());
        const QString today = isoDate(logbookToday(options.now));
        QList<LogbookLine> lines = PersonLogbook(repo, userId).lines(QStringLiteral("1900-01-01"), today);
        // Compares helicopter ids rather than registrations, so a line counts for the one
        // helicopter that helicopterOfLine() picks, even if another shares its key.
        lines.removeIf([&](const LogbookLine& l) {
            const auto h = helicopterOfLine(repo, l);
            return !h || h->id() != heli->id();
        });
        auto* body = new PageBody(900);
        body->addWidget(new HelicopterPicture(repo, *heli, {.height = 300}));
        body->addWidget(new HelicopterPictureCredit(*heli, QColor()));
        auto* facts = new SectionCard(QString());
        facts->addWidget(new ListEntry(heli->registration(), {.icon = QStringLiteral("flight"), .subtitle = heli->model(), .tappable = false}));
        const QString baseId = HelicopterLocation::heliBaseId(repo, heli);
        // The rows for base, equipment and engines are left out when there is nothing to show in
        // them.
        if (const std::optional<Base> base = Lookups::base(repo, baseId))
            facts->addWidget(new ListEntry(base->name(), {.icon = QStringLiteral("location_city"), .subtitle = QStringLiteral("Base"), .tappable = false}));
        if (!heli->configurationName().isEmpty())
            facts->addWidget(new ListEntry(heli->configurationName(),
                                           {.icon = QStringLiteral("airline_seat_recline_normal"), .subtitle = QStringLiteral("Equipment"), .tappable = false}));
        if (const std::optional<int> engines = LogbookAircraft::engines(heli))
            facts->addWidget(new ListEntry(*engines == 1 ? QStringLiteral("Single engine") : QString::number(*engines) + QStringLiteral(" engines"),
                                           {.icon = QStringLiteral("settings"), .tappable = false}));
        body->addWidget(facts);
        // The dates come from the first and last line, so the range relies on lines() returning
        // them in date order; removeIf keeps the order of those that remain.
        auto* flown = new SectionCard(QStringLiteral("Flown in it"),
                                      {.subtitle = lines.isEmpty() ? QStringLiteral("Nothing in this logbook yet")
                                                                   : formDate(lines.front().date) + QStringLiteral(" - ") + formDate(lines.back().date),
                                       .icon = QStringLiteral("menu_book")});
        flown->setObjectName(QStringLiteral("logbook-helicopter-flown"));
        if (!lines.isEmpty()) flown->addWidget(new LogbookDashboard(LogTotals::of(lines)));
        body->addWidget(flown);
        return body;
    });
    // The scaffold's body is replaced by the builder.
    auto* holder = scaffold->body();
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(builder);
}
