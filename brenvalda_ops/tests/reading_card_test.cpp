/*
 * Walks the reading card through one day: hidden while the duty leads to no helicopter type, then
 * folded, opened, confirmed and closed. The card gets its type by way of duty, helicopter and type
 * records, so the test adds these links one at a time. The confirmation is a record in the store,
 * which is how a card built later knows about it.
 */
#include "today_fixture.h"

#include "model/lookups.h"
#include "ui/today/reading_card.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

QList<ReadingExcerpt> readingCardExcerpts()
{
    return {ReadingExcerpt{{}, "q1", "Manual", "12", "Look out."}, ReadingExcerpt{{}, "q2", "Manual", "", "Check twice."},
            ReadingExcerpt{{"H145"}, "q3", "Type notes", "3", "Mind the tail."}};
}

} // namespace

TEST(ReadingCard, NoTypeNoCardAndAConfirmedReadingStaysTheDaysOwn)
{
    TodayFixture f;
    f.signIn("u-anna");
    f.repo.patch("duty", "d-1", {{"activityId", "a-1"}, {"date", "2024-05-01"}});
    auto window = UiTest::shownWindow(700, 600);
    auto* l = new QVBoxLayout(window.get());
    // Builds a new card from the duty as it is stored at that moment, so a patch must come before
    // the call that should see it.
    const auto card = [&] {
        auto* c = new ReadingCard(f.repo, Duty(*f.repo.get("d-1")), readingCardExcerpts());
        l->addWidget(c);
        UiTest::pump();
        return c;
    };
    EXPECT_FALSE(card()->isVisible()) << "no helicopter";
    f.repo.patch("duty", "d-1", {{"helicopterId", "h-1"}});
    EXPECT_FALSE(card()->isVisible()) << "a helicopter without a type";
    f.repo.patch("heliType", "t-1", {{"name", "H145"}});
    f.repo.patch("helicopter", "h-1", {{"typeId", "t-1"}});

    ReadingCard* shown = card();
    ASSERT_TRUE(shown->isVisible());
    // Kept as a copy, to compare with the cards built later.
    const ReadingExcerpt today = *shown->reading();
    auto* confirm = shown->findChild<QPushButton*>("reading-confirm");
    ASSERT_TRUE(confirm);
    EXPECT_FALSE(confirm->isVisible()) << "folded at first";
    shown->findChild<QToolButton*>("reading-toggle")->click();
    EXPECT_TRUE(confirm->isVisible());
    confirm->click();
    // The id is made of person, day and excerpt, so the test can find the record without
    // searching.
    const QString id = ReadingConfirm::idFor("u-anna", "2024-05-01", today.id);
    ASSERT_TRUE(f.repo.get(id));
    EXPECT_EQ(f.repo.get(id)->str("date"), "2024-05-01");
    EXPECT_EQ(f.repo.get(id)->str("source"), today.source());

    ReadingCard* again = card();
    EXPECT_EQ(again->reading()->id, today.id) << "the same excerpt stays the reading of the day";
    EXPECT_TRUE(again->findChild<QWidget*>("reading-confirmed"));
    again->findChild<QToolButton*>("reading-close")->click();
    EXPECT_FALSE(again->isVisible());

    // Another day offers one not yet confirmed.
    f.repo.patch("duty", "d-1", {{"date", "2024-05-02"}});
    EXPECT_NE(card()->reading()->id, today.id);
}
