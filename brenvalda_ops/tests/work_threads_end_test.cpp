// A job of the work threads still running when the program ends is over before the application
// object is gone: run on, it would go into the window system and fonts torn down after it.
#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

TEST(WorkThreadsEnd, AJobRunningAtTheEndIsOverBeforeTheApplicationGoes)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Built beside the test program (both in the build's bin folder).
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/work_end_child"));
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(child.readAllStandardOutput().trimmed(), "over");
}
