// A failed server call as a screen tells it: the value of a call that answered, and for each
// kind of failure the words of error(), errorOr() and refusalOr() and the status.
#include "model/sync_record.h"
#include "ui/widgets/server_call.h"
#include "ui_test_support.h"

#include <QTimer>

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

// Fails (or answers 7) only after a pass of the event loop, as a real call does.
QCoro::Task<int> laterCall(std::exception_ptr failure)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(1));
    co_await timer;
    if (failure) std::rethrow_exception(failure);
    co_return 7;
}

struct FailureCase {
    const char* what;
    std::exception_ptr failure;
    QString error;
    QString errorOr;
    QString refusalOr;
    int status;
    bool apiError;
};

} // namespace

TEST(ServerCall, TellsEachFailureAsTheScreensDo)
{
    const QString offline = QStringLiteral("Needs a connection to the server");
    const FailureCase cases[] = {
        {"the server refused", std::make_exception_ptr(ApiException(403, QStringLiteral("Not allowed"))), QStringLiteral("Not allowed"),
         QStringLiteral("Not allowed"), QStringLiteral("Not allowed"), 403, true},
        {"no server reached", std::make_exception_ptr(ApiException(0, ApiTexts::noServer)), ApiTexts::noServer, ApiTexts::noServer, offline, 0,
         true},
        {"a time-out", std::make_exception_ptr(NetworkError(NetworkError::Kind::timeout, ApiTexts::timedOut)), ApiTexts::timedOut, offline,
         offline, 0, false},
        {"an answer that does not read", std::make_exception_ptr(RecordFormatError("bad record")), QStringLiteral("bad record"), offline,
         offline, 0, false},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CallResult<int> result = UiTest::awaitTask(tryCall(laterCall(c.failure)));
        EXPECT_FALSE(result);
        EXPECT_EQ(result.error(), c.error);
        EXPECT_EQ(result.errorOr(offline), c.errorOr);
        EXPECT_EQ(result.refusalOr(offline), c.refusalOr);
        EXPECT_EQ(result.status(), c.status);
        EXPECT_EQ(result.isApiError(), c.apiError);
    }
    EXPECT_TRUE(UiTest::awaitTask(tryCall(laterCall(std::make_exception_ptr(RecordFormatError("x"))))).holds<RecordFormatError>());
    EXPECT_FALSE(UiTest::awaitTask(tryCall(laterCall(std::make_exception_ptr(ApiException(500, "x"))))).holds<RecordFormatError>());
}

TEST(ServerCall, AnAnswerKeepsItsValueAndNoFailure)
{
    const CallResult<int> answered = UiTest::awaitTask(tryCall(laterCall(nullptr)));
    ASSERT_TRUE(answered);
    EXPECT_EQ(*answered, 7);
    EXPECT_EQ(answered.status(), 0);
    EXPECT_FALSE(answered.isApiError());

    const auto nothing = []() -> QCoro::Task<> { co_await laterCall(nullptr); };
    EXPECT_TRUE(UiTest::awaitTask(tryCall(nothing())));
}

TEST(ServerCall, StepsRunTogetherAndFailTogether)
{
    // Held by value, as a lambda that captures what it needs is: it lives until its steps end.
    auto log = std::make_shared<QStringList>();
    const auto steps = [log]() -> QCoro::Task<int> {
        *log << QStringLiteral("call");
        const int first = co_await laterCall(nullptr);
        *log << QStringLiteral("sync");
        co_await laterCall(std::make_exception_ptr(ApiException(409, QStringLiteral("Changed meanwhile"))));
        co_return first;
    };
    const CallResult<int> done = UiTest::awaitTask(tryCall(steps));
    EXPECT_EQ(*log, QStringList({QStringLiteral("call"), QStringLiteral("sync")}));
    EXPECT_FALSE(done);
    EXPECT_EQ(done.refusalOr({}), QStringLiteral("Changed meanwhile"));

    // A callable that throws before its task starts fails the same way.
    const std::function<QCoro::Task<int>()> none;
    EXPECT_FALSE(UiTest::awaitTask(tryCall(none)));
}
