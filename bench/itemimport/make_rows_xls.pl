#!/usr/bin/perl
# perl make_rows_xls.pl OUT.xls ROWS: an item sheet (.xls, BIFF8) of ROWS data
# rows for tovix-bench-itemimport, written with Debian's
# libspreadsheet-writeexcel-perl. Barcodes are numbers, as many shops keep them.
use strict;
use warnings;
use utf8;
use Spreadsheet::WriteExcel;

my ($out, $rows) = @ARGV;
die "usage: perl make_rows_xls.pl OUT.xls ROWS\n" unless $out && $rows;
my $book = Spreadsheet::WriteExcel->new($out) or die "cannot create $out: $!";
my $sheet = $book->add_worksheet('items');
$sheet->write_row(0, 0, ['条码', '品名', '规格', '零售价', '会员价']);
for my $i (1 .. $rows) {
    $sheet->write_number($i, 0, 6930000000000 + $i);
    $sheet->write_string($i, 1, "导入商品$i");
    $sheet->write_string($i, 2, ($i % 7) . '00ml');
    $sheet->write_number($i, 3, 1 + ($i % 500) / 4);
    $sheet->write_number($i, 4, 1 + ($i % 500) / 5);
}
$book->close();
