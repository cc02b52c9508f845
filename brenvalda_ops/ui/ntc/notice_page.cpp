/*
 * Keeps only the id of its notice and looks the record up on each build. build() picks the parts:
 * editable fields or plain text, the reader's own line when the notice is for the signed-in
 * person, and the list of readers for editors. Edits and read confirmations go through write(),
 * which patches one key of the record, while withdrawing removes the record and leaves the page.
 * The helpers at the top make the muted labels and the chips that choose bases and helicopter
 * types.
 */
#include "ui/ntc/notice_page.h"

#include "model/helicopter.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/ntc/ntc_parts.h"
#include "ui/ntc/ntc_texts.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/gear_heading.h"
#include "ui/widgets/gear_row.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <set>

namespace {

// The colour is taken from the screen colours once, when the label is made; the key becomes the
// object name.
QLabel* ntcMuted(const QString& text, const QString& key = {})
{
    auto* l = new QLabel(text);
    l->setObjectName(key);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(ScreenColours::now().hint.name()));
    return l;
}

// Keeps the order and any duplicates. An empty list gives an empty array, which the chip labels
// describe as all bases or everyone.
JsonArray ntcList(const QStringList& values)
{
    JsonArray out;
    for (const QString& v : values) out.push_back(toJson(v));
    return out;
}

// Labelled filter chips; values in the stored list that are no option keep their place.
QWidget* ntcTargetChips(const QString& label, const QString& prefix, const QList<std::pair<QString, QString>>& options,
                        const QStringList& selected, std::function<void(const QStringList&)> onChange)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(label));
    // Without options the part ends here with a hint, so the label does not stand above an empty
    // row.
    if (options.isEmpty()) {
        l->addWidget(ntcMuted(QStringLiteral("None in the app yet")));
        return w;
    }
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 6, 6);
    for (const auto& [value, text] : options) {
        auto* chip = new QPushButton(text);
        chip->setObjectName(prefix + u'-' + value);
        chip->setCheckable(true);
        chip->setChecked(selected.contains(value));
        // Each chip holds a copy of the selection from when it was made and passes on the full new
        // list, not the difference. With A and B selected, switching C on gives A, B, C; switching
        // A off instead gives B. The chips must be made again with the new list before a further
        // click can build on it.
        QObject::connect(chip, &QPushButton::clicked, chip, [selected, value, onChange](bool on) {
            QStringList next = selected;
            if (on) next.append(value);
            else next.removeAll(value);
            onChange(next);
        });
        flow->addWidget(chip);
    }
    l->addWidget(chips);
    return w;
}

// The set drops duplicates and sorts the names. Its comparison is case-sensitive, so two spellings
// that differ in case give two chips.
QStringList ntcHeliTypes(const Repo& repo, const Notice& notice)
{
    std::set<QString> names;
    for (const HeliType& t : Lookups::heliTypes(repo))
        if (const QString n = t.name().trimmed(); !n.isEmpty()) names.insert(n);
    for (const Helicopter& h : Lookups::helicopters(repo))
        if (const QString m = h.model().trimmed(); !m.isEmpty()) names.insert(m);
    // The notice's own types are added too, so one that no type record or helicopter has any more
    // still gets a chip and can be switched off.
    for (const QString& own : notice.heliTypes()) names.insert(own);
    return QStringList(names.begin(), names.end());
}

} // namespace

NoticePage::NoticePage(Repo& repo, const QString& noticeId, QWidget* parent) : QWidget(parent), repo_(repo), id_(noticeId)
{
    setObjectName(QStringLiteral("notice-page"));
    // The builder captures this; the layout below makes the page a child of this widget, so it is
    // deleted along with it.
    auto* page = new BuiltPage(repo, QStringLiteral("Notice to crew"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

// Sends one key per call, so a change to the title does not carry the text or the days with it.
void NoticePage::write(const QString& key, const Json& value) { repo_.patch(QStringLiteral("notice"), id_, {{key, value}}); }

// Looks the notice up first, since the question needs its title; one that is already gone ends the
// task without a dialog.
QCoro::Task<> NoticePage::withdraw()
{
    // The page can be deleted while the dialog is open, and the coroutine may still resume. The
    // guard is therefore tested after the answer and before any member is used; tested ahead of
    // co_await it would say nothing about the time spent waiting.
    QPointer<NoticePage> self(this);
    const std::optional<Notice> n = NtcLookups::notice(repo_, id_);
    if (!n) co_return;
    if (!co_await confirm(this, QStringLiteral("Withdraw ") + n->title() + u'?', QStringLiteral("It leaves the NTC tab for everyone."),
                          QStringLiteral("Withdraw")) ||
        !self)
        co_return;
    repo_.remove(QStringLiteral("notice"), id_);
    popPage(this);
}

// The editor's fields: title, text, validity and who it is for.
void NoticePage::addEditorFields(SectionCard* card, const Notice& notice)
{
    const SyncRecord& r = notice.record();
    // Read from the record itself, so a notice without a title starts with an empty field. Title
    // and text are trimmed before they are stored.
    auto* title = new AutoField(r.str("title").value_or(QString()), [this](const QString& t) { write(QStringLiteral("title"), toJson(t.trimmed())); },
                                {.label = QStringLiteral("Title")});
    title->setObjectName(QStringLiteral("ntc-title"));
    card->addWidget(title);
    auto* text = new AutoField(notice.body(), [this](const QString& t) { write(QStringLiteral("body"), toJson(t.trimmed())); },
                               {.label = QStringLiteral("Text"), .lines = 14});
    text->setObjectName(QStringLiteral("ntc-body"));
    card->addWidget(text);
    // Days are stored as ISO text but shown and typed as day/month/year. Typing "5/3/2024" stores
    // 2024-03-05, and "31/02/2024" stores nothing because typedDay() finds no such day.
    const auto dayField = [this](const QString& key, const QString& label, const QString& value) {
        auto* f = new AutoField(value.isEmpty() ? QString() : formDate(value), [this, key](const QString& t) {
            const std::optional<QString> day = NtcTexts::typedDay(t);
            // Unreadable text leaves the stored day as it is; a blank clears it.
            if (!day && !t.trimmed().isEmpty()) return;
            write(key, day ? toJson(*day) : Json());
        }, {.label = label, .hint = QStringLiteral("dd/mm/yyyy")});
        f->setObjectName(QStringLiteral("ntc-") + key);
        return f;
    };
    card->addWidget(dayField(QStringLiteral("validFrom"), QStringLiteral("Valid from"), notice.validFrom()));
    card->addWidget(dayField(QStringLiteral("validUntil"), QStringLiteral("Valid until (empty: until withdrawn)"), notice.validUntil()));
    QList<std::pair<QString, QString>> bases;
    for (const Base& b : Lookups::bases(repo_)) bases.append({b.id(), b.name()});
    card->addWidget(ntcTargetChips(QStringLiteral("Bases (none: all bases)"), QStringLiteral("ntc-base"), bases, notice.baseIds(),
                                   [this](const QStringList& l) { write(QStringLiteral("baseIds"), Json(ntcList(l))); }));
    // A type's name is both the stored value and the chip's text, whereas bases are stored by id
    // and shown by name.
    QList<std::pair<QString, QString>> types;
    for (const QString& t : ntcHeliTypes(repo_, notice)) types.append({t, t});
    card->addWidget(ntcTargetChips(QStringLiteral("Helicopter types (none: everyone)"), QStringLiteral("ntc-type"), types,
                                   notice.heliTypes(), [this](const QStringList& l) { write(QStringLiteral("heliTypes"), Json(ntcList(l))); }));
}

// The reader's own line: when they read it, or the button to say so.
QWidget* NoticePage::readLine(const Notice& notice, const Person& me)
{
    // The stored time alone decides the branch, so the build after a confirmation shows the line
    // in place of the button.
    if (const std::optional<QString> at = notice.readAt(me.id())) {
        auto* line = new QWidget;
        auto* l = new QHBoxLayout(line);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(NtcParts::readTick(true));
        l->addWidget(ntcMuted(QStringLiteral("You read it on ") + NtcTexts::when(*at), QStringLiteral("ntc-read-on")), 1);
        return line;
    } else {
        auto* read = new QPushButton(materialIcon(QStringLiteral("done_all")), QStringLiteral("I have read it"));
        read->setObjectName(QStringLiteral("ntc-read"));
        read->setProperty("filled", true);
        // Captures the id by value, because me is a reference that need not outlive this call. The
        // time is taken at the click, not when the button is made.
        connect(read, &QPushButton::clicked, this, [this, userId = me.id()] {
            write(Notice::readKey(userId), toJson(NtcParts::nowIso(repo_)));
        });
        return read;
    }
}

// For editors: who has read it, the unread first, and the withdraw button.
void NoticePage::addReaders(PageBody* body, const Notice& notice)
{
    QList<Person> readers = NtcTexts::readers(repo_, notice);
    // Unread sorts before read, then names without regard to case: Zed unread, anna read and Bob
    // unread come out as Bob, Zed, anna. People with equal names keep the order of
    // NtcTexts::readers().
    std::stable_sort(readers.begin(), readers.end(), [&notice](const Person& a, const Person& b) {
        const bool ra = notice.isReadBy(a.id()), rb = notice.isReadBy(b.id());
        if (ra != rb) return !ra;
        return a.fullName().compare(b.fullName(), Qt::CaseInsensitive) < 0;
    });
    // The heading carries the number who have read it and turns green once that equals the number
    // of readers. With no readers it is 0 of 0, so green as well.
    const auto read = std::count_if(readers.begin(), readers.end(), [&notice](const Person& p) { return notice.isReadBy(p.id()); });
    auto* heading = new GearHeading(QStringLiteral("Read by"), static_cast<int>(read), read == readers.size() ? ScreenColours::now().green : ScreenColours::now().amber);
    heading->setObjectName(QStringLiteral("ntc-read-by"));
    body->addWidget(heading);
    if (readers.isEmpty()) body->addWidget(ntcMuted(QStringLiteral("Nobody matches the bases and types chosen.")));
    for (const Person& p : readers) {
        const std::optional<QString> at = notice.readAt(p.id());
        auto* r = new GearRow(p.fullName(), {.subtitle = at ? QStringLiteral("Read on ") + NtcTexts::when(*at) : QStringLiteral("Not read yet"),
                                             .trailing = NtcParts::readTick(at.has_value())});
        r->setObjectName(QStringLiteral("ntc-reader-") + p.id());
        body->addWidget(r);
    }
    auto* remove = new QPushButton(materialIcon(QStringLiteral("delete")), QStringLiteral("Withdraw"));
    remove->setObjectName(QStringLiteral("ntc-remove"));
    // The returned task is dropped; a QCoro coroutine runs on without it.
    connect(remove, &QPushButton::clicked, this, [this] { withdraw(); });
    body->addWidget(remove);
}

// Reads the notice and the signed-in person anew each time, as either may be missing by then.
QWidget* NoticePage::build(BuiltPage* page)
{
    const std::optional<Notice> notice = NtcLookups::notice(repo_, id_);
    const std::optional<Person> me = repo_.signedInPerson();
    if (!notice || !me) {
        // The title bar belongs to the scaffold, not to the widget returned here, so hiding it
        // outlasts this build and the normal path has to show it again.
        page->scaffold()->titleBar()->hide();
        return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Notice not found"));
    }
    page->scaffold()->titleBar()->show();
    const bool editor = NtcRules::isEditor(*me);
    const QString today = NtcParts::today(repo_);
    QStringList sub{label(notice->state(today)), NtcTexts::validity(*notice)};
    // State and validity are there in any case; an author who is not found is simply left out.
    if (const std::optional<Person> author = Lookups::person(repo_, notice->authorId())) sub << author->fullName();
    auto* body = new PageBody(860);
    auto* card = new SectionCard(notice->title(), {.subtitle = sub.join(QStringLiteral(" · ")), .icon = QStringLiteral("campaign")});
    card->setObjectName(QStringLiteral("ntc-card"));
    if (editor) {
        addEditorFields(card, *notice);
    } else {
        // A body of nothing but spaces counts as no text.
        auto* text = new QLabel(notice->body().trimmed().isEmpty() ? QStringLiteral("No text.") : notice->body());
        text->setObjectName(QStringLiteral("ntc-text"));
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setStyleSheet(QStringLiteral("font-size: 15px;"));
        card->addWidget(text);
    }
    body->addWidget(card);

    // The two parts are independent: an editor whom the notice addresses gets both, an editor
    // outside its audience only the list of readers.
    if (notice->isFor(*me)) body->addWidget(readLine(*notice, *me));
    if (editor) addReaders(body, *notice);
    return body;
}
