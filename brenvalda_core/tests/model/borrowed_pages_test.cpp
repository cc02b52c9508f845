#include "model/borrowed_pages.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

// The resident bytes of the mapping that starts at base, as the system counts them.
std::size_t residentOf(const void* base)
{
    char start[32];
    std::snprintf(start, sizeof start, "%lx-", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(base)));
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        if (line.rfind(start, 0) == 0) inside = true;
        else if (inside && line.rfind("Rss:", 0) == 0) return std::stoul(line.substr(4)) * 1024;
    }
    return 0;
}

} // namespace

TEST(BorrowedPages, APageGoesBackOnceNoneOfItsBytesIsReadThereAndStillReadsTheSame)
{
    const std::size_t page = BorrowedPages::pageBytes();
    QTemporaryDir dir;
    const QString path = dir.filePath("copy");
    std::string bytes(3 * page, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    void* at = ::mmap(nullptr, bytes.size(), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    ASSERT_NE(at, MAP_FAILED);
    const char* base = static_cast<const char*>(at);
    ASSERT_EQ(residentOf(base), 3 * page);

    // Page 0 holds nothing read in place; a record's 300 bytes end on page 1, another's start
    // there and run over all of page 2.
    const std::uint32_t tail = static_cast<std::uint32_t>(page - 300);
    BorrowedPages::hold(base, bytes.size(), {0, static_cast<std::uint32_t>(page), static_cast<std::uint32_t>(page)});
    EXPECT_EQ(residentOf(base), 2 * page);
    BorrowedPages::release(base + page, 300);
    EXPECT_EQ(residentOf(base), 2 * page);
    // Bytes of no mapping held change nothing.
    BorrowedPages::release(bytes.data(), 300);
    EXPECT_EQ(residentOf(base), 2 * page);
    BorrowedPages::release(base + page + 300, tail + page);
    EXPECT_EQ(residentOf(base), 0u);
    EXPECT_EQ(std::memcmp(base, bytes.data(), bytes.size()), 0);
    ::munmap(at, bytes.size());
}
