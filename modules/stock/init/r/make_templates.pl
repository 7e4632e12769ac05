#!/usr/bin/perl
# Writes the initialisation tools' templates imp.xls (items and opening
# stock), kh.xls (customers), gys.xls (suppliers) and vip.xls (members), the
# column titles in row 1, with Debian's libspreadsheet-writeexcel-perl:
#   cd modules/stock/init/r && perl make_templates.pl
# The four files are committed; the build only copies them into bin/r/.
use strict;
use warnings;
use utf8;
use Spreadsheet::WriteExcel;

sub template {
    my ($file, $titles) = @_;
    my $book = Spreadsheet::WriteExcel->new($file) or die "cannot create $file: $!";
    my $sheet = $book->add_worksheet('Sheet1');
    my $text = $book->add_format(num_format => '@');
    $sheet->set_column(0, scalar(@$titles) - 1, 12, $text);
    $sheet->write_row(0, 0, $titles);
    $book->close() or die "cannot write $file: $!";
}

# Y1, Z1 and AA1 name the warehouses whose opening quantities stand below them.
template('imp.xls', [
    '有效(0无效,1有效)', '商品编码', '商品名称', '规格', '类别', '允许负库存(1允许,0不允许)', '产地',
    '会员价', '批发价', '基本单位', '零售价', '进价', '条码',
    '副单位2', '副单位2转换比例', '副单位2零售价', '副单位2进价', '副单位2条码',
    '副单位3', '副单位3转换比例', '副单位3零售价', '副单位3进价', '副单位3条码',
    '期初成本价', '仓库一', '仓库二', '仓库三',
]);

my @partners = ('编号', '名称', '全称', '负责人', '电话', '电话2', '传真', '等级', '区域编号', '送货方式编号',
                '开始日期', '结束日期', '地址', '电子邮件', '网址', '备注', '期初金额');
template('kh.xls', \@partners);
template('gys.xls', \@partners);

template('vip.xls', [
    '会员卡号', '会员名称', '电话', '传真', '地址', '电子邮件', '证件号码', '开始日期', '结束日期',
    '生日(MM-DD)', '等级', '折扣', '积分', '金额', '备注', '状态(0正常)',
]);
