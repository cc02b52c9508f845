#!/usr/bin/env bash
# Fails on a coroutine lambda with captures whose closure can go before the coroutine resumes
# (see brenvalda_core/src/util/owned_coroutine.h):
#   - called on the spot as a statement of its own: [&]() -> QCoro::Task<> { ... }();
#   - given straight to connect, QTimer::singleShot or QMetaObject::invokeMethod.
# Start the first with startOwned(lambda, args...), wrap the second in ownedSlot(lambda).
# A lambda called inside a longer expression that waits for it (eidAwait(lambda())) is fine.
# Also fails on a braced options value written inside a co_await (co_await askText(w, t,
# {.initial = name})): g++ 12 destroys such a temporary twice; name it first.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 perl -0777 -ne '
    my $text = $_;
    my $file = $ARGV;
    # Strings and comments could hold unbalanced brackets: blank them, keeping the lines.
    (my $code = $text) =~ s{//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|(?<![0-9A-Za-z_])\x27(?:\\.|[^\x27\\\n])*\x27}{my $m = $&; $m =~ s/[^\n]/ /g; $m}gse;
    while ($code =~ /\[([^\[\]]*)\]\s*(?:\((?:[^()]|\([^()]*\))*\))?\s*(?:mutable\s*)?->\s*QCoro::Task\b/g) {
        my ($captures, $start, $end) = ($1, $-[0], $+[0]);
        next if $captures =~ /^\s*$/;
        pos($code) = $end;
        my $line = 1 + (substr($code, 0, $start) =~ tr/\n//);
        # The body, then what follows it.
        my $open = index($code, "{", $end);
        my ($depth, $i) = (0, $open);
        for (; $i < length $code; ++$i) {
            my $c = substr($code, $i, 1);
            ++$depth if $c eq "{";
            if ($c eq "}") { last if --$depth == 0; }
        }
        my $after = substr($code, $i + 1);
        if ($after =~ /^\s*\(/) {
            # Called on the spot: its argument list, then the end of the statement?
            my ($d, $j) = (0, $i + 1);
            for (; $j < length $code; ++$j) {
                my $c = substr($code, $j, 1);
                ++$d if $c eq "(";
                if ($c eq ")") { last if --$d == 0; }
            }
            if (substr($code, $j + 1) =~ /^\s*;/) {
                print "$file:$line: a coroutine lambda with captures called on the spot; start it with startOwned\n";
                $found = 1;
            }
            next;
        }
        # The call the lambda is an argument of: the innermost bracket still open before it.
        my ($d, $k) = (0, $start - 1);
        for (; $k >= 0; --$k) {
            my $c = substr($code, $k, 1);
            if ($c eq ")" || $c eq "}" || $c eq "]") { ++$d; next; }
            if ($c eq "(" || $c eq "{" || $c eq "[") { last if $d == 0; --$d; }
        }
        next if $k < 0 || substr($code, $k, 1) ne "(";
        if (substr($code, 0, $k) =~ /\b(connect|singleShot|invokeMethod|callOnTimeout)\s*$/) {
            print "$file:$line: a coroutine lambda with captures given to $1; wrap it in ownedSlot\n";
            $found = 1;
        }
    }
    while ($code =~ /\bco_await\b/g) {
        my ($start, $i, $depth) = ($-[0], $+[0], 0);
        # To the end of the expression: its statement, or the bracket it stands in.
        for (; $i < length $code; ++$i) {
            my $c = substr($code, $i, 1);
            if ($c =~ /[({\[]/) { ++$depth; }
            elsif ($c =~ /[)}\]]/) { last if --$depth < 0; }
            elsif ($c eq ";" && $depth == 0) { last; }
        }
        next unless substr($code, $start, $i - $start) =~ /\{\s*\.[A-Za-z_]\w*\s*=/;
        my $line = 1 + (substr($code, 0, $start) =~ tr/\n//);
        print "$file:$line: a braced options value inside a co_await; name it before the co_await\n";
        $found = 1;
    }
    END { exit($found ? 1 : 0) }
'; then
  echo "check_coroutine_lambdas: see brenvalda_core/src/util/owned_coroutine.h; g++ 12 destroys a braced temporary of a co_await expression twice" >&2
  exit 1
fi
