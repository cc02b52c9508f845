// The office keeps a manual on the stand-in server through the manuals screen: uploads it,
// asks for and records the authority's approval, replaces and removes it, and opens the current
// file and an earlier version; the server takes manual writes only from the office.

#include "devserver_support.h"

#include "comms/manuals.h"
#include "services/offline_cache.h"
#include "store/schema.h"
#include "ui/manuals/manuals_screen.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ServiceTest;

namespace {

// Walks one manual point, om-a.hems, through its life on the development server by clicking the
// real screen of an office device. The fixture replaces the screen's platform hooks, so a click
// gets the office's own client, sync and cache, and the file picker hands back whatever `next`
// holds. Each step then waits for the message bar and reads the record from the office's repo,
// which shows what reached the device and not just what the screen said. The steps share one
// record, so each needs the state left by the one before it. Their order can't be changed without
// changing the expected versions and history.
QByteArray manualsServerPdf(const QString& text)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(100, 100, text);
    // Ending the painter finishes the PDF. Left to the destructor, that would happen only after
    // the return statement had run.
    painter.end();
    return bytes;
}

class ManualsDevServer : public DevServerTest {
protected:
    std::shared_ptr<Device> personDevice(const std::string& username, const char* first, JsonArray roles)
    {
        // The method hides the base one of the same name, so the call has to be qualified to reach
        // it.
        return DevServerTest::personDevice(username,
                                           {{"roles", std::move(roles)}, {"firstName", first}, {"lastName", "Test"}, {"active", true}});
    }

    void showManuals(Device& office)
    {
        // The folder must exist before the cache that is given its path.
        cacheDir = makeTestDir();
        cache = std::make_unique<OfflineCache>(cacheDir->path());
        window = UiTest::shownWindow(1200, 900);
        auto* layout = new QVBoxLayout(window.get());
        stack = new PageStack;
        stack->setRoot(new ManualsScreen(office.repo));
        // Adding the stack to the layout makes it a child of the window, so `stack` is a borrowed
        // pointer that is dead once the window is reset.
        layout->addWidget(stack);
        const std::shared_ptr<ApiClient> client = office.session.client();
        ManualsPlatform::clientOf(office.repo) = [client](QWidget*) { return client; };
        Device* d = &office;
        // The captured pointer is read before the coroutine first suspends, so nothing is taken
        // from the lambda after that. The device must still outlive the sync it starts.
        ManualsPlatform::syncNow(office.repo) = [d](QWidget*) -> QCoro::Task<> { co_await d->sync.syncNow(); };
        OfflineCache* c = cache.get();
        ManualsPlatform::cacheOf(office.repo) = [c](QWidget*) { return c; };
        // `next` is read at the moment of picking, so a test sets it before the click and needs no
        // new hook. The picker never reports a cancelled choice.
        ManualsPlatform::pickFile(office.repo) = [this](QWidget*, const QString&) { return std::optional<ManualsPlatform::PickedFile>(next); };
        UiTest::pump();
    }
    void TearDown() override
    {
        // The window goes before the cache because the hook gives its screen a bare pointer to the
        // cache.
        window.reset();
        cache.reset();
        DevServerTest::TearDown();
    }

    static AskDialog* dialog()
    {
        // Pumping first lets a dialog that is still queued appear. The visibility check below
        // skips dialogs already closed but not yet deleted.
        UiTest::pump();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                if (auto* d = qobject_cast<AskDialog*>(w)) return d;
        return nullptr;
    }
    // Picks the entry of the point's menu and waits for the message that ends it.
    void choose(const QString& pointId, const QString& entry)
    {
        UiTest::pump();
        // The button is searched on the top page only, so a viewer opened over the manuals has to
        // be popped first. A failed assertion here leaves this helper but not the test that called
        // it.
        auto* b = stack->top()->findChild<QToolButton*>(QStringLiteral("manage-") + pointId);
        ASSERT_NE(b, nullptr);
        for (QAction* a : b->menu()->actions())
            if (a->text() == entry) {
                a->trigger();
                UiTest::pump();
                // Leaves the loop at once, since handling the action may rebuild the menu being
                // walked. The server's answer is awaited separately, by waitMessage().
                return;
            }
        FAIL() << "no entry " << entry.toStdString();
    }
    QString waitMessage()
    {
        // Waits for a text other than the last one returned, so two equal messages in a row would
        // use up the 20 seconds. After a timeout the old text is returned and the caller's
        // comparison fails.
        UiTest::waitUntil([&] { return MessageBar::of(stack) && MessageBar::of(stack)->text() != lastMessage; }, 20000);
        MessageBar* bar = MessageBar::of(stack);
        lastMessage = bar ? bar->text() : QString();
        return lastMessage;
    }
    // Dereferences the record unchecked, so call it only after an upload has created it. Each call
    // reads the repo again.
    ManualFile record(Device& d) { return ManualFile(*d.repo.get(QStringLiteral("manual:om-a.hems"))); }

    // Declared before the cache so that the folder is destroyed after it.
    std::unique_ptr<QTemporaryDir> cacheDir;
    std::unique_ptr<OfflineCache> cache;
    std::unique_ptr<QWidget> window;
    PageStack* stack = nullptr;
    ManualsPlatform::PickedFile next;
    QString lastMessage;
};

} // namespace

TEST_F(ManualsDevServer, TheOfficeUploadsApprovesReplacesAndRemovesAManual)
{
    auto office = personDevice("olga", "Olga", JsonArray{"secretary"});
    auto pilot = personDevice("pia", "Pia", JsonArray{"pilot"});
    const QByteArray first = manualsServerPdf(QStringLiteral("HEMS one"));
    const QByteArray second = manualsServerPdf(QStringLiteral("HEMS two"));

    // A pilot's device cannot upload, whatever it sends; unknown points do not exist.
    auto forged = finish(pilot->session.client()->send("PUT", ManualsScreens::manualPath("om-a.hems"),
                                                       ApiQuery{{"name", "a.pdf"}}, first, "application/pdf", {}));
    ASSERT_NO_THROW(forged->get());
    EXPECT_EQ(forged->value->status, 403);
    auto unknown = finish(office->session.client()->send("PUT", ManualsScreens::manualPath("om-a.nope"),
                                                        ApiQuery{{"name", "a.pdf"}}, first, "application/pdf", {}));
    // Sent by the office, so a refusal for the role can't hide the missing point.
    EXPECT_EQ(unknown->value->status, 404);

    showManuals(*office);
    next = {QStringLiteral("HEMS manual.pdf"), first};
    stack->top()->findChild<QPushButton*>("manual-om-a.hems")->click();
    AskDialog* ask = dialog();
    ASSERT_NE(ask, nullptr);
    ask->findChild<QLineEdit*>("manual-revision")->setText(QStringLiteral("  Rev 1 "));
    ask->actionButton()->click();
    EXPECT_EQ(waitMessage(), "Uploaded HEMS manual.pdf to HEMS");
    EXPECT_EQ(record(*office).fileName(), "HEMS manual.pdf");
    // The blanks typed around the revision are gone from the record.
    EXPECT_EQ(record(*office).revision(), "Rev 1");
    EXPECT_EQ(record(*office).version(), 1);
    EXPECT_EQ(record(*office).size(), first.size());

    choose("om-a.hems", "Needs authority approval");
    EXPECT_EQ(waitMessage(), "OM-A HEMS needs the authority's approval");
    UiTest::pump();
    EXPECT_EQ(stack->top()->findChild<QLabel*>("approval-om-a.hems")->text(), "Approval: to send");

    // Sent with an empty reference: the note goes, empty.
    choose("om-a.hems", "Mark as sent to the authority");
    ask = dialog();
    ASSERT_NE(ask, nullptr);
    ask->actionButton()->click();
    EXPECT_EQ(waitMessage(), "OM-A HEMS: sent to the authority");
    EXPECT_EQ(record(*office).approval(), ManualApproval::sent);
    EXPECT_EQ(record(*office).approvalNote(), "");

    next = {QStringLiteral("hems-2.pdf"), second};
    choose("om-a.hems", "Replace with a new version");
    ask = dialog();
    ASSERT_NE(ask, nullptr);
    ask->actionButton()->click();
    EXPECT_EQ(waitMessage(), "Uploaded hems-2.pdf to HEMS");
    ASSERT_EQ(record(*office).history().size(), 1);
    EXPECT_EQ(record(*office).history()[0].fileName, "HEMS manual.pdf");
    // The history entry keeps the state the replaced file had, while the record itself starts
    // again at "to send".
    EXPECT_EQ(record(*office).history()[0].approval, ManualApproval::sent);
    EXPECT_EQ(record(*office).version(), 2);
    EXPECT_EQ(record(*office).approval(), ManualApproval::toSend) << "a new file goes to the authority again";

    // The current file opens through the device's copy.
    stack->top()->findChild<QPushButton*>("manual-om-a.hems")->click();
    ASSERT_TRUE(UiTest::waitUntil([&] { return qobject_cast<PdfViewScreen*>(stack->top()) != nullptr; }, 20000));
    EXPECT_EQ(cache->cached("manual:om-a.hems")->bytes, second);
    // Back to the manuals page, or choose() would look for the manage button inside the viewer.
    stack->pop();
    UiTest::pump();

    choose("om-a.hems", "Remove");
    ask = dialog();
    ASSERT_NE(ask, nullptr);
    ask->actionButton()->click();
    EXPECT_EQ(waitMessage(), "Removed hems-2.pdf");
    EXPECT_FALSE(record(*office).hasFile());
    // Removing keeps the record and moves version 2 into the history beside version 1.
    EXPECT_EQ(record(*office).history().size(), 2);

    // The first version can still be opened from the versions.
    choose("om-a.hems", "Versions");
    UiTest::pump();
    QPushButton* old = nullptr;
    // The version buttons are looked for among all widgets, not just under the stack's top page,
    // and only a visible one counts.
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("manual-version-1") && w->isVisible()) old = qobject_cast<QPushButton*>(w);
    ASSERT_NE(old, nullptr);
    old->click();
    ASSERT_TRUE(UiTest::waitUntil([&] { return qobject_cast<PdfViewScreen*>(stack->top()) != nullptr; }, 20000));
    auto version = finish(ManualsScreens::downloadManual(pilot->session.client(), "om-a.hems", 1));
    ASSERT_NO_THROW(version->get());
    EXPECT_EQ(*version->value, first) << "everybody signed in reads earlier versions";
}
