// Helper of the store's crash test: patches records in a loop until it is killed, and
// prints "durable N" whenever every patch up to N is on disk.
//
// Patch N sets the fields n, a, b and c of record "r<N mod 7>" to values made from N (so a
// half-applied patch shows), adds record "x<N>" for every fifth N and a blob for every
// eleventh, before the record "r". Numbering continues after what the file holds.

#include "services/repo.h"

#include <QCoreApplication>

#include <cstdio>
#include <random>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: repo_crash_child DATABASE SEED\n");
        return 2;
    }
    try {
        Repo repo(RepoOptions{.path = QString::fromLocal8Bit(argv[1]), .wall = {}, .blobCacheBytes = 1024});
        repo.setUser(QStringLiteral("u-crash"));
        std::int64_t next = 1;
        for (const SyncRecord* record : repo.ofType(QStringLiteral("crash"))) {
            next = std::max<std::int64_t>(next, record->whole(u"n").value_or(0) + 1);
        }
        std::mt19937 random(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));
        std::printf("ready %lld\n", static_cast<long long>(next - 1));
        std::fflush(stdout);

        for (std::int64_t i = next;; ++i) {
            // The record "r" last: once it holds N, the rest of step N is written too.
            if (i % 5 == 0) repo.patch(QStringLiteral("crashLog"), QStringLiteral("x%1").arg(i), {{"n", i}});
            if (i % 11 == 0) repo.addBlob(QByteArray::number(static_cast<qlonglong>(i)), QStringLiteral("text/plain"));
            const QString id = QStringLiteral("r%1").arg(i % 7);
            repo.patch(QStringLiteral("crash"), id,
                       {{"n", i}, {"a", i}, {"b", toJson(QStringLiteral("v%1").arg(i))}, {"c", JsonArray{i}}});
            if (random() % 3 == 0 && repo.flush()) {
                std::printf("durable %lld\n", static_cast<long long>(i));
                std::fflush(stdout);
            }
        }
    } catch (const StoreError& error) {
        std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
        return 1;
    }
}
