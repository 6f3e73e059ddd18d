# A Chinese manual page as groff 1.22 sets it well: groff breaks lines only at spaces, and
# joins two lines of text with one. A break point (\:) after every Chinese character and
# full-width sign lets a line break anywhere, and a line of Chinese that goes on in the
# next is joined to it without a space (\c).
use strict;
use warnings;

binmode STDIN, ':utf8';
binmode STDOUT, ':utf8';
local $/;
my $page = <STDIN>;
my $chinese = qr/[\x{3000}-\x{303f}\x{3400}-\x{4dbf}\x{4e00}-\x{9fff}\x{ff01}-\x{ff60}]/;
$page =~ s/($chinese)\n(?=$chinese)/$1\\c\n/g;
$page =~ s/($chinese)/$1\\:/g;
print $page;
