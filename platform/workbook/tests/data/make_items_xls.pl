#!/usr/bin/perl
# Writes items.xls, the reader tests' .xls fixture (BIFF8), with Debian's
# libspreadsheet-writeexcel-perl: perl make_items_xls.pl
# The workbook tests write the same cells to an .xlsx with libxlsxwriter and
# expect the same texts from both.
use strict;
use warnings;
use utf8;
use Spreadsheet::WriteExcel;

my $book = Spreadsheet::WriteExcel->new('items.xls') or die "cannot create items.xls: $!";
my $sheet = $book->add_worksheet('items');
my $date = $book->add_format(num_format => 'yyyy-mm-dd');
my $stamp = $book->add_format(num_format => 'yyyy-mm-dd hh:mm');
my $time = $book->add_format(num_format => 'hh:mm:ss');

$sheet->write_row(0, 0, ['条码', '品名', '规格', '零售价', '会员价', '备注']);

$sheet->write_string(1, 0, '6901234567892');
$sheet->write_string(1, 1, '可口可乐');
$sheet->write_string(1, 2, '330ml');
$sheet->write_number(1, 3, 3.5);
$sheet->write_number(1, 4, 3);

$sheet->write_number(2, 0, 6920000012345);
$sheet->write_string(2, 1, '雪碧');
$sheet->write_blank(2, 2, $date);
$sheet->write_number(2, 3, 12);
$sheet->write_number(2, 4, 10.25);
$sheet->write_date_time(2, 5, 'T08:15:00', $time);

$sheet->write_string(3, 0, 'A-01');
$sheet->write_date_time(3, 1, '2024-03-05T', $date);
$sheet->write_date_time(3, 2, '2024-03-05T14:30:00', $stamp);
$sheet->write_formula(3, 3, '=D2*2', undef, 7);
$sheet->write_number(3, 4, 0.1);
$sheet->write_number(3, 5, -2.5);

$sheet->write_string(5, 0, 'after a gap');

my $other = $book->add_worksheet('other');
$other->write_string(0, 0, 'not read');
$book->close();
