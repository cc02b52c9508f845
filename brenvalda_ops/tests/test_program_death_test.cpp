// A test program that dies says in which test it died: the brief output of a run names a test
// only once it ends.
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdlib>

#ifdef Q_OS_UNIX
TEST(TestProgramDeath, AFaultOrAnAbortNamesTheTestItHappenedIn)
{
    // The dying child is a fork of this test, with its running test as the listener set it.
    GTEST_FLAG_SET(death_test_style, "fast");
    const char* const here = "in TestProgramDeath.AFaultOrAnAbortNamesTheTestItHappenedIn";
    EXPECT_DEATH(
        {
            volatile int* nowhere = nullptr;
            *nowhere = 1;
        },
        std::string("SEGFAULT ") + here);
    EXPECT_DEATH(std::abort(), std::string("abort ") + here);
}
#endif
