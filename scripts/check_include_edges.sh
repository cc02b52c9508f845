#!/usr/bin/env bash
# Fails on an include that scripts/include_edges.txt does not allow: from one feature folder of
# the program to another (ui/X -> ui/Y), from a shared folder (ui/shared/X) to a feature or to a
# shared folder not before it in the file's order, from the generic controls (ui/widgets) to a
# shared folder or to an area of the core beyond those the file gives them, from an area of the
# core to one above it in the file's order, or from the core to the services or the screens.
# Prints the edges the file lists that are gone, so that the list only shrinks. Also fails on a
# function of the core declared in one area and defined in another.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
find brenvalda_ops/ui brenvalda_core/src -name '*.h' -o -name '*.cpp' | sort |
  perl -e '
    my $list = shift;
    my (%rank, %shared, %allowed, %wild, %bottom, %used, %limit, @order, @shared);
    open my $fh, "<", $list or die "$list: $!\n";
    while (<$fh>) {
        s/#.*//;
        next unless /\S/;
        if (/^\s*core:\s*(.*)$/) {
            push @order, split " ", $1;
        } elsif (/^\s*shared:\s*(.*)$/) {
            push @shared, split " ", $1;
        } elsif (/^\s*core for\s+(\S+):\s*(.*)$/) {
            $limit{$1} = { map { $_ => 1 } split " ", $2 };
        } elsif (/^\s*(\S+)\s*->\s*(.*)$/) {
            my $from = $1;
            for my $to (split " ", $2) {
                if ($to eq "*") { $wild{$from} = 1; }
                elsif ($from eq "*") { $bottom{$to} = 1; }
                else { $allowed{"$from -> $to"} = 1; }
            }
        } else {
            die "$list:$.: neither \"core: areas…\", \"shared: folders…\", \"core for folder: areas…\" nor \"from -> to…\"\n";
        }
    }
    @rank{@order} = (0 .. $#order);
    @shared{@shared} = (0 .. $#shared);
    my ($bad, %seen) = (0);
    while (my $file = <STDIN>) {
        chomp $file;
        my ($from, $core);
        if ($file =~ m{^brenvalda_ops/(ui/shared/[^/]+)/}) { $from = $1; }
        elsif ($file =~ m{^brenvalda_ops/(ui/[^/]+)/}) { $from = $1; }
        elsif ($file =~ m{^brenvalda_core/src/([^/]+)/}) { $from = $1; $core = 1; }
        else { next; }
        if ($core && !exists $rank{$from}) {
            print "$file: the core area $from has no place in the order of $list\n" unless $seen{"area $from"}++;
            $bad = 1;
            next;
        }
        if ($from =~ m{^ui/shared/} && !exists $shared{$from}) {
            print "$file: the shared folder $from has no place in the order of $list\n" unless $seen{"shared $from"}++;
            $bad = 1;
            next;
        }
        open my $in, "<", $file or die "$file: $!\n";
        while (my $line = <$in>) {
            next unless $line =~ /^\s*#\s*include\s*"([^"]+)"/;
            my $target = $1;
            my $to;
            if ($core) {
                if ($target =~ m{^(ui|services)/}) {
                    print "$file:$.: the core includes $target\n";
                    $bad = 1;
                    next;
                }
                next unless $target =~ m{^([^/]+)/} && exists $rank{$1};
                $to = $1;
                next if $to eq $from || $rank{$to} < $rank{$from};
            } else {
                if ($limit{$from} && $target =~ m{^([^/]+)/} && exists $rank{$1} && !$limit{$from}{$1}) {
                    print "$file:$.: $from includes the core area $1 ($target): a piece that needs it goes to a folder under ui/shared\n";
                    $bad = 1;
                    next;
                }
                next unless $target =~ m{^(ui/shared/[^/]+)/} || $target =~ m{^(ui/[^/]+)/};
                $to = $1;
                next if $to eq $from || $wild{$from};
                if ($bottom{$to}) {
                    next;
                }
                if (exists $shared{$to}) {
                    if ($bottom{$from}) {
                        print "$file:$.: $from includes the shared folder $to ($target)\n";
                        $bad = 1;
                    } elsif (exists $shared{$from} && $shared{$to} > $shared{$from}) {
                        print "$file:$.: $from includes $to, which comes after it in the order of $list ($target)\n";
                        $bad = 1;
                    }
                    next;
                }
            }
            my $edge = "$from -> $to";
            $used{$edge} = 1;
            next if $allowed{$edge};
            print "$file:$.: a new include edge $edge ($target)\n";
            $bad = 1;
        }
    }
    for my $edge (sort keys %allowed) {
        print "include edge $edge is gone: take it out of $list\n" unless $used{$edge};
    }
    if ($bad) {
        print STDERR "check_include_edges: how to do without the edge: see the head of $list\n";
        exit 1;
    }
' scripts/include_edges.txt
# An edge no include shows: a function declared in one area of the core and defined in another.
python3 scripts/check_definition_areas.py
