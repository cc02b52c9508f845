#!/usr/bin/env bash
# Counts the colour literals written into the program's screens (brenvalda_ops/ui outside the
# theme and the simulator, whose instrument faces draw in colours of their own): hex colours
# ("#1565C0", 0xFF1565C0), QColor(r, g, b…), QColor::fromRgb…(…) with numbers, Qt's named colours
# (Qt::red…) and rgb()/rgba() or a named colour in a style sheet (not a "@role" of mapSheet,
# which the map look fills in). A colour that is data, not a look (one stored in a record,
# chosen by a person, demanded by a file format, the colours of a picture that stands for a
# photograph or a real thing), is marked with "colour-data" in a comment on its line, or stands
# between comments "colour-data begin" and "colour-data end", and is not counted.
#   --list     prints each counted literal with its file and line
#   --check    fails when the count is above the ceiling in scripts/colour_literals_ceiling.txt,
#              and asks for the ceiling to be lowered when the count went below it
#   --folders  prints the count of each ui folder
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mode=${1:-count}
ceiling_file=scripts/colour_literals_ceiling.txt
count=$(find brenvalda_ops/ui \( -path brenvalda_ops/ui/theme -o -path brenvalda_ops/ui/simulator \) -prune -o \
          \( -name '*.h' -o -name '*.cpp' \) -print | sort |
  perl -e '
    my $mode = shift;
    my $named = qr/\bQt::(?:white|black|red|green|blue|cyan|magenta|yellow|gray|darkGray|lightGray|dark(?:Red|Green|Blue|Cyan|Magenta|Yellow))\b/;
    my $cssName = qr/(?:white|black|red|green|blue|gray|grey|orange|yellow|navy|silver|lime|purple|maroon|teal)/;
    my @patterns = (
        qr/#[0-9A-Fa-f]{8}\b|#[0-9A-Fa-f]{6}\b|#[0-9A-Fa-f]{3}\b(?=[^"]*")/,  # hex in a string
        qr/\b0x[0-9A-Fa-f]{6}(?:[0-9A-Fa-f]{2})?\b/,                          # 0xRRGGBB, 0xAARRGGBB
        qr/\bQColor(?:\s+\w+)?\s*[({]\s*(?:0x[0-9A-Fa-f]{1,2}\s*,|(?!0x)\d)/,      # QColor(r, g, b…)
        qr/\bQColor::fromRgb(?:a|F|a64)?\s*\(\s*(?:0x[0-9A-Fa-f]{1,2}\s*,|(?!0x)[\d.])/, # QColor::fromRgb(r, g, b…)
        $named,
        qr/\brgba?\s*\(\s*\d/,                                                 # rgb(…) in a style sheet
        qr/(?:color|background(?:-color)?|border(?:-[a-z]+)?)\s*:[^;"]*(?<!@)\b$cssName\b/,  # a named colour in a style sheet (@green is a map look role)
    );
    my ($total, %folder) = (0);
    while (my $file = <STDIN>) {
        chomp $file;
        open my $in, "<", $file or die "$file: $!\n";
        my $data = 0;
        while (my $line = <$in>) {
            if ($line =~ /colour-data begin/) { $data = 1; next; }
            if ($line =~ /colour-data end/) { $data = 0; next; }
            next if $data || $line =~ /colour-data/;
            (my $code = $line) =~ s{^\s*//.*}{};          # a whole-line comment is no colour
            $code =~ s{\s//\s.*$}{};                       # nor is a trailing one
            for my $p (@patterns) {
                while ($code =~ /$p/g) {
                    my $hit = $&;
                    ++$total;
                    ++$folder{$file =~ m{^brenvalda_ops/ui/([^/]+)/} ? $1 : "ui"};
                    print STDERR "$file:$.: $hit\n" if $mode eq "--list";
                }
            }
        }
    }
    if ($mode eq "--folders") { printf STDERR "%5d %s\n", $folder{$_}, $_ for sort { $folder{$b} <=> $folder{$a} } keys %folder; }
    print "$total\n";
  ' -- "$mode")
case "$mode" in
  --check)
    ceiling=$(grep -v '^#' "$ceiling_file" | tr -d '[:space:]')
    if [ "$count" -gt "$ceiling" ]; then
      echo "Colour literals in the screens: $count, above the ceiling of $ceiling ($ceiling_file)." >&2
      echo "Take the colour from a DisplayTheme role (scripts/count_colour_literals.sh --list shows them)." >&2
      exit 1
    elif [ "$count" -lt "$ceiling" ]; then
      echo "Colour literals in the screens: $count, below the ceiling of $ceiling: lower it in $ceiling_file." >&2
      exit 1
    fi
    ;;
  *) echo "$count" ;;
esac
