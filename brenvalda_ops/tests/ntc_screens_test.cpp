// Notices to crew: published by the office on its device, found by a pilot under "To read" on
// theirs and confirmed, the confirmation seen back at the office; who is addressed and how the
// validity and the audience read; the read stamp being all a reader may write.
#include "devserver_support.h"
#include "support/screen_harness.h"
#include "today_fixture.h"
#include "ui/widgets/gear_heading.h"
#include "ui/widgets/gear_row.h"
#include "ui/ntc/ntc_screen.h"
#include "ui/ntc/ntc_texts.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/page_stack.h"
#include "ui_test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

class NtcDevServerTest : public DevServerTest {
protected:
    std::shared_ptr<Device> person(const std::string& name, const char* role, const char* base = "b-1")
    {
        return personDevice(name, {{"firstName", toJson(QString::fromStdString(name))}, {"lastName", "Test"}, {"active", true},
                                   {"roles", JsonArray{role}}, {"homeBaseId", base}});
    }
    PageStack* show(QWidget* root) { return UiTest::shownStack(windows, root); }
    static QStringList headings(PageStack* stack)
    {
        QStringList out;
        for (GearHeading* h : stack->top()->findChildren<GearHeading*>("ntc-group")) out << h->text();
        return out;
    }

    std::vector<std::unique_ptr<QWidget>> windows;
};

} // namespace

TEST_F(NtcDevServerTest, ANoticePublishedAtTheOfficeIsReadOnAPilotsDeviceAndTheOfficeSeesIt)
{
    store("b-1", "base", {{"name", "North"}});
    auto office = person("olga", "secretary", "b-9");
    auto pia = person("pia", "pilot");
    auto otto = person("otto", "pilot", "b-2");

    PageStack* officeStack = show(new NtcScreen(office->repo));
    EXPECT_EQ(UiTest::onTop<EmptyHint>(officeStack, {})->text(), "No notices yet: publish the first one.");
    UiTest::clickOn(UiTest::onTop(officeStack, "ntc-new"));
    ASSERT_EQ(officeStack->depth(), 2);
    auto* title = UiTest::onTop<AutoField>(officeStack, "ntc-title");
    ASSERT_NE(title, nullptr);
    title->editor()->setFocus();
    QTest::keyClicks(title->editor(), "  Crane near the pad  ");
    title->commit();
    UiTest::clickOn(UiTest::onTop(officeStack, "ntc-base-b-1"));
    UiTest::pump();
    const QList<const SyncRecord*> notices = office->repo.ofType("notice");
    ASSERT_EQ(notices.size(), 1);
    const QString id = notices.first()->id;
    EXPECT_EQ(notices.first()->str("title").value_or(""), "Crane near the pad");
    EXPECT_EQ(notices.first()->strings("baseIds"), QStringList{"b-1"});
    EXPECT_EQ(notices.first()->str("validFrom").value_or(""), "2024-05-01");
    EXPECT_EQ(UiTest::onTop<GearHeading>(officeStack, "ntc-read-by")->text(), "READ BY 0");
    office->syncOnce();

    // The pilot of the base finds it to read; the badge counts it.
    pia->syncOnce();
    EXPECT_EQ(NtcScreen::attention(pia->repo), 1);
    PageStack* piaStack = show(new NtcScreen(pia->repo));
    EXPECT_EQ(headings(piaStack), QStringList{"TO READ 1"});
    UiTest::clickOn(UiTest::onTop(piaStack, QStringLiteral("ntc-") + id));
    ASSERT_EQ(piaStack->depth(), 2);
    EXPECT_EQ(UiTest::onTop(piaStack, "ntc-title"), nullptr) << "a reader does not edit";
    UiTest::clickOn(UiTest::onTop(piaStack, "ntc-read"));
    EXPECT_NE(UiTest::onTop<QLabel>(piaStack, "ntc-read-on"), nullptr);
    EXPECT_EQ(NtcScreen::attention(pia->repo), 0);
    piaStack->pop();
    UiTest::pump();
    EXPECT_EQ(headings(piaStack), QStringList{"VALID 1"});
    pia->syncOnce();

    // Another base's pilot is not addressed.
    otto->syncOnce();
    EXPECT_EQ(NtcScreen::attention(otto->repo), 0);
    PageStack* ottoStack = show(new NtcScreen(otto->repo));
    EXPECT_EQ(UiTest::onTop<EmptyHint>(ottoStack, {})->text(), "No notices for you right now");

    // A reader may confirm, not rewrite: the forged title stays on the device only.
    pia->repo.patch("notice", id, {{"title", "Nothing here"}});
    pia->syncOnce();
    const auto onServer = server->record(id.toStdString());
    ASSERT_TRUE(onServer);
    EXPECT_EQ(onServer->fields.at("title").as_object().at("v").as_string(), "Crane near the pad");
    EXPECT_TRUE(onServer->fields.contains("r.u-pia"));

    // Back at the office: one of one read, the reader's row says when.
    office->syncOnce();
    officeStack->pop();
    UiTest::pump();
    auto* row = UiTest::onTop<GearRow>(officeStack, QStringLiteral("ntc-") + id);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->subtitleLabel()->text().endsWith("North · 1 of 1 read")) << row->subtitleLabel()->text().toStdString();
    UiTest::clickOn(row);
    EXPECT_EQ(UiTest::onTop<GearHeading>(officeStack, "ntc-read-by")->text(), "READ BY 1");
    auto* reader = UiTest::onTop<GearRow>(officeStack, "ntc-reader-u-pia");
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(reader->subtitleLabel()->text().startsWith("Read on "));
}

TEST(NtcTexts, ValidityAudienceAndStatesReadAsTheCrewExpects)
{
    TodayFixture f;
    struct Case {
        const char* from;
        const char* until;
        const char* validity;
    };
    for (const Case& c : {Case{"", "", "Valid until withdrawn"}, Case{"2024-03-05", "", "From 05/03/2024"},
                          Case{"", "2024-03-07", "Until 07/03/2024"}, Case{"2024-03-05", "2024-03-07", "05/03/2024 to 07/03/2024"}}) {
        f.repo.patch("notice", "ntc:v", {{"validFrom", *c.from ? toJson(QString(c.from)) : Json()},
                                          {"validUntil", *c.until ? toJson(QString(c.until)) : Json()}});
        EXPECT_EQ(NtcTexts::validity(Notice(f.repo.get("ntc:v"))), c.validity);
    }
    const Notice both(f.repo.get("ntc:v"));
    EXPECT_EQ(both.state("2024-03-04"), NtcState::upcoming);
    EXPECT_EQ(both.state("2024-03-05"), NtcState::active);
    EXPECT_EQ(both.state("2024-03-07"), NtcState::active);
    EXPECT_EQ(both.state("2024-03-08"), NtcState::expired);

    f.repo.patch("notice", "ntc:a", {{"title", "T"}});
    EXPECT_EQ(NtcTexts::audience(f.repo, Notice(f.repo.get("ntc:a"))), "All crew");
    f.repo.patch("notice", "ntc:a", {{"baseIds", JsonArray{"b-gone"}}, {"heliTypes", JsonArray{"AW139", "H145"}}});
    EXPECT_EQ(NtcTexts::audience(f.repo, Notice(f.repo.get("ntc:a"))), "Removed base, AW139, H145");

    // Readers: the addressed people, without operation-centre-only logins.
    f.repo.patch("user", "u-anna", {{"homeBaseId", "b-1"}, {"aircraftTypes", JsonArray{"aw139"}}});
    f.person("u-oc", "Oscar", "Centro", JsonArray{"coc"});
    f.repo.patch("notice", "ntc:t", {{"heliTypes", JsonArray{"AW139"}}});
    QStringList ids;
    for (const Person& p : NtcTexts::readers(f.repo, Notice(f.repo.get("ntc:t")))) ids << p.id();
    EXPECT_EQ(ids, QStringList{"u-anna"});
    f.repo.patch("notice", "ntc:e", {{"title", "All"}});
    ids.clear();
    for (const Person& p : NtcTexts::readers(f.repo, Notice(f.repo.get("ntc:e")))) ids << p.id();
    EXPECT_FALSE(ids.contains("u-oc"));
    EXPECT_TRUE(ids.contains("u-ben"));

    for (const auto& [typed, day] : std::vector<std::pair<QString, std::optional<QString>>>{
             {"05/03/2024", "2024-03-05"}, {"2024-03-05", "2024-03-05"}, {" 5.3.2024 ", "2024-03-05"}, {"", std::nullopt}, {"31/02/2024", std::nullopt}})
        EXPECT_EQ(NtcTexts::typedDay(typed), day) << typed.toStdString();
}
