/*
 * Lists the people who hold a seat, each with a summary of recent flying, and opens a person's
 * logbook on a tap. The search text is kept in search_, and the builder's function reads it, the
 * store and the clock each time it makes the list again.
 */
#include "ui/logbook/logbook_people_screen.h"

#include "logbook/logbook_entries.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/logbook/logbook_screen.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/standard_keys.h"

#include <QLineEdit>
#include <QVBoxLayout>

LogbookPeopleScreen::LogbookPeopleScreen(Repo& repo, LogbookScreenOptions options, QWidget* parent)
    : QWidget(parent), repo_(repo), options_(std::move(options))
{
    setObjectName(QStringLiteral("logbook-people"));
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    // The search field stays outside the builder, so a rebuild at each keystroke remakes the list
    // without taking the focus or the cursor from it.
    auto* search = new QLineEdit;
    search->setObjectName(QStringLiteral("logbook-people-search"));
    search->setPlaceholderText(QStringLiteral("Search a name"));
    markSearchField(search);
    search->addAction(materialIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    col->addWidget(search);
    builder_ = new RepoBuilder(repo_, [this] {
        auto* body = new PageBody(900);
        auto* card = new SectionCard(QString());
        // Trimmed and lowered like the names below: typing " SON " finds names containing "son",
        // and blanks alone leave the list unfiltered.
        const QString needle = search_.trimmed().toLower();
        const LogPeriod p = LogPeriod::lastDays(logbookToday(options_.now));
        for (const Person& person : Lookups::people(repo_)) {
            if (person.seats(repo_.creatorActsAsAllRoles()).isEmpty()) continue;
            if (!needle.isEmpty() && !person.fullName().toLower().contains(needle)) continue;
            // Worked out after both filters, so people who are not listed cost no logbook reading.
            const QList<LogbookLine> lines = PersonLogbook(repo_, person.id()).lines(p.from, p.to);
            auto* row = new ListEntry(person.fullName(),
                                      {.icon = QStringLiteral("account_circle"),
                                       .subtitle = lines.isEmpty() ? QStringLiteral("No flights in the last 7 days")
                                                                   : QStringLiteral("Last 7 days: ") + LogbookTexts::summary(lines),
                                       .trailing = new IconLabel(QStringLiteral("chevron_right"), 20)});
            row->setObjectName(QStringLiteral("logbook-person-") + person.id());
            // The id and name are copied because person ends with its loop pass, long before a
            // tap.
            connect(row, &TapArea::tapped, this, [this, id = person.id(), name = person.fullName()] {
                pushPage(this, new LogbookScreen(repo_, id, name, false, options_));
            });
            card->addWidget(row);
        }
        body->addWidget(card);
        return body;
    });
    col->addWidget(builder_, 1);
    connect(search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Stored before the rebuild, which filters by search_ and not by the field.
        search_ = text;
        builder_->rebuild();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(QStringLiteral("Everyone's logbook"), page));
}
