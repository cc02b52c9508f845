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

ReadingCard::ReadingCard(Repo& repo, const Duty& duty, std::optional<QList<ReadingExcerpt>> excerpts, QWidget* parent)
    : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("reading-card"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    const std::optional<QString> me = repo.userId();
    const std::optional<QString> type = ReadingLookups::dutyTypeName(repo, duty);
    if (!me || me->isEmpty() || !type) {
        hide();
        return;
    }
    const QString date = duty.record().str("date").value_or(QString());
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC);
    const QList<ReadingConfirm> confirms = ReadingLookups::readingConfirms(repo, *me);
    const QList<ReadingExcerpt> candidates =
        ReadingRules::forType(repo, *type, todayIso(now), excerpts ? *excerpts : ReadingExcerpt::shipped());
    reading_ = ReadingRules::pick(candidates, confirms, date, *me);
    if (!reading_) {
        hide();
        return;
    }
    bool confirmed = false;
    for (const ReadingConfirm& c : confirms)
        confirmed |= c.excerptId() == reading_->id && c.record().str("date").value_or(QString()) == date;

    auto* toggle = new QToolButton;
    toggle->setObjectName(QStringLiteral("reading-toggle"));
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
    l->addWidget(card);

    body_ = new QWidget;
    auto* bl = new QVBoxLayout(body_);
    bl->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(QStringLiteral("\u201C") + reading_->text + QStringLiteral("\u201D"));
    text->setObjectName(QStringLiteral("reading-text"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = text->font();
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
        const ReadingExcerpt excerpt = *reading_;
        const QString user = *me;
        Repo* store = &repo;
        QPushButton* confirm = TodayParts::button(QStringLiteral("reading-confirm"), QStringLiteral("done_all"), QStringLiteral("Read and confirm"),
                                                  [store, excerpt, user, date] {
                                                      store->patch(ReadingConfirm::recordType, ReadingConfirm::idFor(user, date, excerpt.id),
                                                                   ReadingConfirm::fields(excerpt, date));
                                                  },
                                                  true);
        bl->addWidget(confirm);
    }
    card->addWidget(body_);
    const auto fold = [toggle, this](bool open) {
        body_->setVisible(open);
        toggle->setToolTip(open ? QStringLiteral("Fold") : QStringLiteral("Open"));
        toggle->setIcon(materialIcon(open ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down")));
        toggle->setProperty("open", open);
    };
    fold(false);
    connect(toggle, &QToolButton::clicked, this, [toggle, fold] { fold(!toggle->property("open").toBool()); });
    connect(close, &QToolButton::clicked, this, &QWidget::hide);
}
