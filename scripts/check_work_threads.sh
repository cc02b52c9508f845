#!/usr/bin/env bash
# Fails on work of ours started on Qt's shared thread pool (see brenvalda_core/src/util/work_threads.h):
# QtConcurrent::run without a pool of ours (a named pool, or one a class owns), or
# QThreadPool::globalInstance(). Tests may use either, and the map's short paints may (they are
# fills, which Qt itself hands to that pool: ui/widgets/map_threads.cpp).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if git ls-files -z '*.cpp' '*.h' ':!:*/tests/*' ':!:tests/*' ':!:brenvalda_ops/ui/widgets/map_threads.cpp' | xargs -0 perl -0777 -ne '
    while (/QtConcurrent::run\(\s*(?!WorkThreads::pool\(\)|MapThreads::drawing\(\)|[\w.>-]+\.get\(\),)|QThreadPool::globalInstance\(\)/g) {
        my $line = 1 + (substr($_, 0, $-[0]) =~ tr/\n//);
        print "$ARGV:$line: work on Qt\x27s shared pool: give it WorkThreads::pool()\n";
        $found = 1;
    }
    END { exit($found ? 0 : 1) }'; then
  exit 1
fi
