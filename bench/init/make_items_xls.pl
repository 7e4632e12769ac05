#!/usr/bin/perl
# perl make_items_xls.pl OUT.xls ROWS: an item sheet of the initialisation
# (.xls, BIFF8, the template's 28 columns) with ROWS data rows, for
# tovix-bench-init; Debian's libspreadsheet-writeexcel-perl.
use strict;
use warnings;
use utf8;
use Spreadsheet::WriteExcel;

my ($out, $rows) = @ARGV;
die "usage: perl make_items_xls.pl OUT.xls ROWS\n" unless $out && $rows;
my $book = Spreadsheet::WriteExcel->new($out) or die "cannot create $out: $!";
my $sheet = $book->add_worksheet('items');
my @title = map { "列$_" } (1 .. 28);
$title[2] = '商品名称';
@title[24, 25, 26] = ('一号仓', '二号仓', '三号仓');
$sheet->write_row(0, 0, \@title);
for my $i (1 .. $rows) {
    my $c = $i % 40;
    $sheet->write_row($i, 0, ['1', "INIT$i", "初始商品$i", ($i % 7) . '00ml', "类别$c", '0', '本地',
                              2, 2.5, '瓶', 3, 1.8, 6940000000000 + $i, '箱', 12, 30, 20, '',
                              '', '', '', '', '', 1.8, $i % 50, $i % 3, '']);
}
$book->close();
