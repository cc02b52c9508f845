/*
 * Draws the day's reading for a duty and lets the signed-in user confirm it. Each rebuild runs
 * draw(), which works out the excerpt from the store and returns either a new card or nullptr for
 * no card. Fold and close state live in the ReadingCard object, while the widgets are made anew
 * with each drawing. Confirming patches a record in the store, and draw() reads those records back
 * to choose between the button and the confirmed line.
 */
#include "ui/today/reading_card.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "ui/widgets/row_parts.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The base is told to hold back its first build because draw() reads repo_, dutyId_ and excerpts_,
// which are initialised only after the base. The constructor then calls rebuild() itself.
ReadingCard::ReadingCard(Repo& repo, const Duty& duty, std::optional<QList<ReadingExcerpt>> excerpts, QWidget* parent)
    : RepoBuilder(repo, [this] { return draw(); }, FirstBuildLater{}, parent), repo_(repo), dutyId_(duty.id()),
      excerpts_(std::move(excerpts))
{
    setObjectName(QStringLiteral("reading-card"));
    rebuild();
}

QWidget* ReadingCard::draw()
{
    // Cleared first, so that reading() reports nothing whenever one of the early returns below is
    // taken.
    reading_.reset();
    const std::optional<Duty> duty = Lookups::duty(repo_, dutyId_);
    const std::optional<QString> me = repo_.userId();
    const std::optional<QString> type = duty ? ReadingLookups::dutyTypeName(repo_, *duty) : std::nullopt;
    if (closed_ || !me || me->isEmpty() || !type) return nullptr;
    const QString date = duty->record().str("date").value_or(QString());
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC);
    const QList<ReadingConfirm> confirms = ReadingLookups::readingConfirms(repo_, *me);
    // Candidates are narrowed by type and by today's date, while the pick and the confirmation go
    // by the duty's own date; the two dates differ when the duty is of another day.
    const QList<ReadingExcerpt> candidates =
        ReadingRules::forType(repo_, *type, todayIso(now), excerpts_ ? *excerpts_ : ReadingExcerpt::shipped());
    reading_ = ReadingRules::pick(candidates, confirms, date, *me);
    if (!reading_) return nullptr;
    bool confirmed = false;
    for (const ReadingConfirm& c : confirms)
        confirmed |= c.excerptId() == reading_->id && c.record().str("date").value_or(QString()) == date;

    auto* toggle = new QToolButton;
    toggle->setObjectName(QStringLiteral("reading-toggle"));
    toggle->setToolTip(open_ ? QStringLiteral("Fold") : QStringLiteral("Open"));
    toggle->setIcon(materialIcon(open_ ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down")));
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("reading-close"));
    close->setToolTip(QStringLiteral("Close"));
    close->setIcon(materialIcon(QStringLiteral("close")));
    auto* trailing = new QWidget;
    auto* tl = new QHBoxLayout(trailing);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(toggle);
    tl->addWidget(close);
    auto* card = new SectionCard(QStringLiteral("Today's reading"), {.subtitle = *type, .icon = QStringLiteral("menu_book"), .trailing = trailing});

    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(QStringLiteral("\u201C") + reading_->text + QStringLiteral("\u201D"));
    text->setObjectName(QStringLiteral("reading-text"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = text->font();
    // Comes to about 15 points: 15 × 0.75 × 1.333 = 14.996.
    f.setPointSizeF(15 * 0.75 * 1.333);
    text->setFont(f);
    bl->addWidget(text);
    bl->addWidget(TodayParts::text("Source: " + reading_->source(), true));
    if (confirmed) {
        auto* done = new QWidget;
        done->setObjectName(QStringLiteral("reading-confirmed"));
        auto* dl = new QHBoxLayout(done);
        dl->setContentsMargins(0, 0, 0, 0);
        dl->addWidget(new IconLabel(QStringLiteral("done_all"), 18));
        dl->addWidget(new QLabel(QStringLiteral("Confirmed")), 1);
        bl->addWidget(done);
    } else {
        // Copies for the button's handler: reading_ is reset at each redraw, and the button must
        // confirm the text it was drawn with.
        const ReadingExcerpt excerpt = *reading_;
        const QString user = *me;
        Repo* store = &repo_;
        QPushButton* confirm = TodayParts::button(QStringLiteral("reading-confirm"), QStringLiteral("done_all"), QStringLiteral("Read and confirm"),
                                                  [store, excerpt, user, date] {
                                                      // The record id is made of user, date and excerpt,
                                                      // so pressing twice patches the same record instead
                                                      // of adding a second one.
                                                      store->patch(ReadingConfirm::recordType, ReadingConfirm::idFor(user, date, excerpt.id),
                                                                   ReadingConfirm::fields(excerpt, date));
                                                  },
                                                  true);
        bl->addWidget(confirm);
    }
    card->addWidget(body);
    body->setVisible(open_);
    // Folding and closing belong to the card, not to what it draws: they last through redraws.
    connect(toggle, &QToolButton::clicked, body, [this, toggle, body] {
        // Folding changes the existing widgets in place, without a rebuild. The body is the
        // connection's context, so the handler goes when the drawn body goes.
        open_ = !open_;
        body->setVisible(open_);
        toggle->setToolTip(open_ ? QStringLiteral("Fold") : QStringLiteral("Open"));
        toggle->setIcon(materialIcon(open_ ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down")));
    });
    connect(close, &QToolButton::clicked, this, [this] {
        // Nothing here sets closed_ back, so draw() returns nullptr from now on and the card stays
        // away for the life of this object.
        closed_ = true;
        rebuild();
    });
    return card;
}
