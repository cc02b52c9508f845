/*
 * Lists the notices in groups and opens each on a page of its own. build() fetches the notices for
 * the signed-in person, takes out those still to be read, and sorts the rest by state. Editors
 * also get a button that creates a notice and a count of its readers in each row. Rows hand only
 * an id to NoticePage, which looks the record up itself.
 */
#include "ui/ntc/ntc_screen.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "planning/ntc.h"
#include "services/repo.h"
#include "ui/ntc/notice_page.h"
#include "ui/ntc/ntc_parts.h"
#include "ui/ntc/ntc_texts.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/gear_heading.h"
#include "ui/widgets/gear_row.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"

#include <QVBoxLayout>

#include <algorithm>

// Static, so the count is available without a screen. With nobody signed in there is nothing to
// count and the result is 0.
int NtcScreen::attention(const Repo& repo)
{
    const std::optional<Person> me = repo.signedInPerson();
    return me ? static_cast<int>(NtcLookups::unreadNotices(repo, *me, NtcParts::today(repo)).size()) : 0;
}

NtcScreen::NtcScreen(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("ntc-screen"));
    auto* page = new BuiltPage(repo, QStringLiteral("Notices to crew"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

QWidget* NtcScreen::build(BuiltPage* page)
{
    const std::optional<Person> me = repo_.signedInPerson();
    if (!me) {
        // The button belongs to the page rather than to the returned widget, so each path sets it,
        // with empty values where none is wanted.
        page->setFab(QString(), QString(), QString(), {});
        return new QWidget;
    }
    const bool editor = NtcRules::isEditor(*me);
    const QString today = NtcParts::today(repo_);
    if (editor)
        page->setFab(QStringLiteral("add"), QStringLiteral("New notice"), QStringLiteral("ntc-new"), [this, today] {
            // The record is written before the page is pushed, because NoticePage looks it up by
            // id and would otherwise show "Notice not found". It starts with today as its first
            // day and without title or text, which the editor fills in there.
            const QString id = QStringLiteral("ntc:") + newId();
            repo_.patch(QStringLiteral("notice"), id,
                         {{QStringLiteral("validFrom"), toJson(today)},
                          {QStringLiteral("authorId"), toJson(*repo_.userId())},
                          {QStringLiteral("publishedAt"), toJson(NtcParts::nowIso(repo_))}});
            pushPage(this, new NoticePage(repo_, id));
        });
    else page->setFab(QString(), QString(), QString(), {});

    const QList<Notice> all = NtcLookups::notices(repo_, *me, today);
    if (all.isEmpty())
        return new EmptyHint(QStringLiteral("campaign"), editor ? QStringLiteral("No notices yet: publish the first one.")
                                                                : QStringLiteral("No notices for you right now"));
    QList<Notice> toRead, rest;
    for (const Notice& n : all) {
        // All three conditions must hold. An unread notice that has expired, or an active one
        // meant for others, goes to the rest and is listed under its state.
        if (n.state(today) == NtcState::active && n.isFor(*me) && !n.isReadBy(me->id())) toRead.append(n);
        else rest.append(n);
    }
    auto* body = new PageBody(860, {12, 12, 12, 88});
    const auto row = [&](const Notice& n) -> QWidget* {
        QStringList sub{NtcTexts::validity(n), NtcTexts::audience(repo_, n)};
        if (editor) {
            // Counts over the same readers as the notice page, so "3 of 5 read" here matches the
            // list there.
            const QList<Person> readers = NtcTexts::readers(repo_, n);
            const auto read = std::count_if(readers.begin(), readers.end(), [&n](const Person& p) { return n.isReadBy(p.id()); });
            sub << QString::number(read) + QStringLiteral(" of ") + QString::number(readers.size()) + QStringLiteral(" read");
        }
        const NtcState state = n.state(today);
        const bool forMe = n.isFor(*me);
        const bool read = n.isReadBy(me->id());
        const QColor dot = state == NtcState::expired ? ScreenColours::now().hint : state == NtcState::upcoming ? ScreenColours::now().lilac : (forMe && !read) ? ScreenColours::now().amber : ScreenColours::now().cyan;
        auto* r = new GearRow(n.title(), {.subtitle = sub.join(QStringLiteral(" · ")), .dot = dot,
                                          .trailing = forMe ? NtcParts::readTick(read) : nullptr,
                                          .onTap = [this, id = n.id()] { pushPage(this, new NoticePage(repo_, id)); }});
        r->setObjectName(QStringLiteral("ntc-") + n.id());
        return r;
    };
    const auto group = [&](const QString& title, const QColor& colour, const QList<Notice>& notices) {
        // An empty group adds nothing, not even its heading.
        if (notices.isEmpty()) return;
        auto* heading = new GearHeading(title, static_cast<int>(notices.size()), colour);
        heading->setObjectName(QStringLiteral("ntc-group"));
        body->addWidget(heading);
        for (const Notice& n : notices) body->addWidget(row(n));
    };
    group(QStringLiteral("To read"), ScreenColours::now().amber, toRead);
    // The active group holds only notices already read or not addressed to me, since the others
    // were taken out above.
    for (NtcState state : {NtcState::active, NtcState::upcoming, NtcState::expired}) {
        QList<Notice> of;
        for (const Notice& n : rest)
            if (n.state(today) == state) of.append(n);
        group(label(state), state == NtcState::active ? ScreenColours::now().cyan : ScreenColours::now().hint, of);
    }
    return body;
}
