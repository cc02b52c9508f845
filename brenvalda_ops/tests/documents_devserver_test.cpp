// The purge of a day against the stand-in server: the crew is refused by the server itself,
// the office runs the dry run, confirms, and the day's records leave every device.

#include "devserver_support.h"

#include "forms/day_purge.h"
#include "model/lookups.h"
#include "ui/documents/day_view.h"
#include "ui/documents/documents_api.h"
#include "ui/documents/purge_day.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui_test_support.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ServiceTest;

namespace {

// Removed records stay as deletions, which is how the devices learn of them.
bool docsServerGone(const std::optional<DevServer::StoredRecord>& r)
{
    if (!r) return true;
    const auto it = r->fields.find("_deleted");
    return it != r->fields.end() && it->value().as_object().at("v") == Json(true);
}

bool docsRepoGone(const Repo& repo, const QString& id)
{
    const SyncRecord* r = repo.get(id);
    return !r || r->isDeleted();
}

class DocumentsDevServer : public DevServerTest {
protected:
    std::shared_ptr<Device> personDevice(const std::string& username, const char* first, JsonArray roles)
    {
        const QString id = server->addUser(username, username + "-password");
        {
            auto db = server->server().database().lock();
            std::optional<DevServer::StoredRecord> r = DevServer::RecordStore::load(db, id.toStdString());
            r->fields["roles"] = JsonObject{{"v", roles}, {"t", "00000lvmtqo00-00001-test"}};
            r->fields["firstName"] = JsonObject{{"v", first}, {"t", "00000lvmtqo00-00001-test"}};
            r->fields["active"] = JsonObject{{"v", true}, {"t", "00000lvmtqo00-00001-test"}};
            r->seq = DevServer::RecordStore::takeSeq(db);
            DevServer::RecordStore::save(db, *r, "test", server->clock.nowMillis());
            server->server().comms().recordsChanged(DevServer::RecordStore::currentSeq(db), false);
        }
        auto d = device();
        d->signIn(server->address(), QString::fromStdString(username), QString::fromStdString(username + "-password"));
        d->syncOnce();
        return d;
    }

    // The office writes the day: a base, an activity, a duty with Pia as commander and a form.
    void writeDay(Device& office)
    {
        office.repo.patch("base", "b-1", {{"name", "North"}});
        office.repo.patch("activity", "a-1", {{"name", "HEMS"}, {"baseId", "b-1"}, {"active", true}, {"forms", JsonArray{"atl"}}});
        office.repo.patch("duty", dutyId, {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "day"},
                                           {"crew.commander", JsonObject{{"userId", "u-pia"}}}});
        office.repo.patch("form", formId, {{"formType", "atl"}, {"dutyId", toJson(dutyId)}, {"f.remarks", "ok"}});
        office.syncOnce();
    }

    template <typename T>
    static T* shownTop(const QString& name)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == name)
                if (auto* t = qobject_cast<T*>(w)) return t;
        return nullptr;
    }

    const QString dutyId = QStringLiteral("duty:a-1:2024-05-01:day");
    const QString formId = QStringLiteral("form:atl:duty:a-1:2024-05-01:day");
};

} // namespace

TEST_F(DocumentsDevServer, TheServerRefusesTheCrewADeletionAndLetsItOnlyClose)
{
    auto sara = personDevice("sara", "Sara", JsonArray{"secretary"});
    auto pia = personDevice("pia", "Pia", JsonArray{"pilot"});
    writeDay(*sara);
    pia->syncOnce();
    const QString refusal = QStringLiteral("only the office may delete the data of a day");
    // What the day view does not offer the crew, the server does not do for it either.
    for (const bool all : {false, true}) {
        const PurgeRequest request{.date = "2024-05-01", .activityId = all ? std::nullopt : std::optional<QString>("a-1"), .dryRun = false};
        auto outcome = finish(DocumentsApi::purgeDay(pia->session.client(), request));
        expectApiError(*outcome, 403, refusal);
    }
    EXPECT_FALSE(docsServerGone(server->record(dutyId.toStdString())));
    EXPECT_FALSE(docsServerGone(server->record(formId.toStdString())));
    // Closing the duty one sits in is the crew's: its forms go, the duty stays.
    const PurgeRequest close{.date = "2024-05-01", .activityId = QStringLiteral("a-1"), .dryRun = false, .keepDocuments = true, .close = true};
    auto closed = finish(DocumentsApi::purgeDay(pia->session.client(), close));
    ASSERT_NO_THROW(closed->get());
    EXPECT_EQ(closed->get().forms, 1);
    EXPECT_FALSE(docsServerGone(server->record(dutyId.toStdString())));
    EXPECT_TRUE(docsServerGone(server->record(formId.toStdString())));
}

TEST_F(DocumentsDevServer, TheOfficeDeletesADayFromTheDayViewAndEveryDeviceFollows)
{
    auto sara = personDevice("sara", "Sara", JsonArray{"secretary"});
    auto pia = personDevice("pia", "Pia", JsonArray{"pilot"});
    writeDay(*sara);
    pia->syncOnce();
    ASSERT_TRUE(pia->repo.get(formId));

    auto window = UiTest::shownWindow(900, 1000);
    auto* l = new QVBoxLayout(window.get());
    auto* stack = new PageStack;
    auto* day = new DayView(PeopleServices{.repo = &sara->repo, .session = &sara->session, .sync = &sara->sync}, "a-1", "2024-05-01");
    stack->setRoot(day);
    l->addWidget(stack);
    ASSERT_TRUE(UiTest::waitUntil([&] { return day->filesState() == DayView::FilesState::loaded; }));
    ASSERT_TRUE(day->findChild<QToolButton*>("create-by-hand")) << "office with a server";
    auto* menu = day->findChild<QToolButton*>("day-menu");
    ASSERT_TRUE(menu && menu->menu());
    menu->menu()->actions().first()->trigger();

    PurgeOptionsDialog* options = nullptr;
    ASSERT_TRUE(UiTest::waitUntil([&] { return (options = shownTop<PurgeOptionsDialog>("purge-options")) != nullptr; }));
    EXPECT_EQ(options->windowTitle(), "Delete the data of 01/05/2024");
    options->actionButton()->click();

    PurgeConfirmDialog* confirm = nullptr;
    ASSERT_TRUE(UiTest::waitUntil([&] { return (confirm = shownTop<PurgeConfirmDialog>("purge-confirm")) != nullptr; }));
    EXPECT_EQ(confirm->findChild<QLabel*>("purge-lines")->text(),
              "For HEMS North this permanently deletes:\n• 1 duty with crew and weights\n• 1 form, checklists and signatures");
    EXPECT_FALSE(confirm->actionButton()->isEnabled());
    EXPECT_FALSE(docsServerGone(server->record(formId.toStdString()))) << "the dry run deletes nothing";
    confirm->understood()->click();
    confirm->actionButton()->click();

    ASSERT_TRUE(UiTest::waitUntil([&] { return MessageBar::of(day) && MessageBar::of(day)->text() == "All data of 01/05/2024 deleted."; }, 10000));
    EXPECT_TRUE(docsServerGone(server->record(formId.toStdString())));
    EXPECT_TRUE(docsServerGone(server->record(dutyId.toStdString())));
    EXPECT_TRUE(docsRepoGone(sara->repo, formId)) << "this device follows at once";
    pia->syncOnce();
    EXPECT_TRUE(docsRepoGone(pia->repo, dutyId));
    EXPECT_TRUE(docsRepoGone(pia->repo, formId));
}
