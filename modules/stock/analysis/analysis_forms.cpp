/*
 * Builds two query forms on a shared base: a stock analysis (each item's share of the funds held
 * in stock, and the stock of a year month by month) and a business analysis (purchase and sale
 * prices, month quantities and amounts, and a month comparison). AnalysisForm hides paging and the
 * inherited actions and holds the year box Y, the number of the current analysis and the last SQL
 * run. Each head-panel button calls RefreshBy with its tag, which picks a grid layout through
 * takeLayout, asks analysis_logic for the SQL, keeps it in LastSql and runs it through runQuery.
 * The refresh action passes 0 and reruns LastSql, or reports that nothing has been queried yet.
 * Printing and reports run under a key that joins UserParam1 with the analysis number, so each
 * analysis keeps its own layout.
 */
#include "modules/stock/analysis/analysis_forms.h"

#include "modules/stock/analysis/analysis_logic.h"
#include "platform/basekit/forms/date_presets.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>

namespace tovix::stock {

using namespace tovix::basekit;
using tovix::widgets::DateEdit;

namespace {

// The colour is given in the BBGGRR order of the comment, so 0xFF0000 is blue, not red.
constexpr std::uint32_t kAnalysisBlue = 0xFF0000; // $BBGGRR

// Indexed by month minus one: month 3 reads entry 2.
const char *const kMonthNames[12] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                     "七月", "八月", "九月", "十月", "十一月", "十二月"};

// Titles and fields outlive the descriptions: kept in static storage.
std::vector<ColumnDescription> monthColumns(bool withTotals, const char *idTitle)
{
    // Filled only on the first call and never grown after that, so the pointers the descriptions
    // keep into it stay the same on every later call.
    static std::vector<QByteArray> texts;
    std::vector<ColumnDescription> c{{.field = "WL_ID", .title = idTitle, .width = 90},
                                     {.field = "WL_NAME", .title = "商品名称", .width = 140},
                                     {.field = "WL_GG", .title = "规格", .width = 70},
                                     {.field = "DW_NAME", .title = "单位", .width = 40}};
    // Four entries per month: field S k, title "<month>|数量", field M k, title "<month>|金额"; March
    // (k = 2 below) takes entries 8 to 11.
    if (texts.empty())
        for (int k = 1; k <= 12; ++k) {
            const QString month = QString::fromUtf8(kMonthNames[k - 1]);
            texts.push_back(QStringLiteral("S%1").arg(k).toUtf8());
            texts.push_back((month + QStringLiteral("|数量")).toUtf8());
            texts.push_back(QStringLiteral("M%1").arg(k).toUtf8());
            texts.push_back((month + QStringLiteral("|金额")).toUtf8());
        }
    // Each month gets a quantity column in blue and an amount column with two decimals after the
    // four item columns: 28 columns in all, 30 with the totals.
    for (int k = 0; k < 12; ++k) {
        c.push_back({.field = texts[size_t(4 * k)].constData(), .title = texts[size_t(4 * k + 1)].constData(),
                     .width = 60, .fontColour = kAnalysisBlue});
        c.push_back({.field = texts[size_t(4 * k + 2)].constData(), .title = texts[size_t(4 * k + 3)].constData(),
                     .format = "0.00", .width = 70});
    }
    // The yearly totals ST and MT exist only in the business form's month analyses; the stock
    // form's year stock passes false.
    if (withTotals) {
        c.push_back({.field = "ST", .title = "本年合计|数量", .width = 70, .bold = true});
        c.push_back({.field = "MT", .title = "本年合计|金额", .format = "0.00", .width = 80});
    }
    return c;
}

const std::vector<ColumnDescription> &shareColumns()
{
    // Built once and shared: seven columns, with the footer summing money.
    static const std::vector<ColumnDescription> c{
        {.field = "wl_id", .title = "商品编号", .width = 90},
        {.field = "WL_NAME", .title = "商品名称", .width = 160},
        {.field = "WL_GG", .title = "规格", .width = 80},
        {.field = "DW_NAME", .title = "单位", .width = 40},
        {.field = "SL", .title = "库存", .width = 70},
        {.field = "money", .title = "金额", .format = "0.00", .width = 90, .footerSum = true, .footerFormat = "0.00"},
        {.field = "bl", .title = "比例", .format = "0.00", .width = 60, .fontColour = kAnalysisBlue,
         .titleButton = false}};
    return c;
}

const std::vector<ColumnDescription> &priceColumns()
{
    static const std::vector<ColumnDescription> c{
        {.field = "WL_ID", .title = "商品编码"},        {.field = "WL_NAME", .title = "商品名称", .width = 140},
        {.field = "WL_GG", .title = "规格"},            {.field = "MAX_DATE", .title = "最高价|发生日期"},
        {.field = "MAX_DJ", .title = "最高价|价格"},    {.field = "MAX_KG_NAME", .title = "最高价|供应商"},
        {.field = "MIN_DATE", .title = "最低价|发生日期"}, {.field = "MIN_DJ", .title = "最低价|价格"},
        {.field = "MIN_KG_NAME", .title = "最低价|供应商"}, {.field = "WCS", .title = "最高与最低相差"}};
    return c;
}

std::vector<ColumnDescription> comparisonColumns()
{
    static std::vector<QByteArray> texts;
    if (texts.empty())
        for (int k = 1; k <= 12; ++k) {
            const QString month = QString::fromUtf8(kMonthNames[k - 1]);
            texts.push_back(QStringLiteral("L%1").arg(k).toUtf8());
            texts.push_back((month + QStringLiteral("|金额")).toUtf8());
            texts.push_back(QStringLiteral("A%1").arg(k - 1).toUtf8());
            texts.push_back((month + QStringLiteral("|涨幅")).toUtf8());
        }
    std::vector<ColumnDescription> c{{.field = "N", .title = "项目", .width = 70}};
    for (int k = 0; k < 12; ++k) {
        // January has no change column. For a later month the change field is A of the month
        // before: February's column is A1, which comparisonSql computes as (L2 - L1) / L1. The
        // order is N, L1, A1, L2, ..., A11, L12, 24 columns.
        if (k > 0)
            c.push_back({.field = texts[size_t(4 * k + 2)].constData(), .title = texts[size_t(4 * k + 3)].constData(),
                         .format = "0.00", .width = 60, .fontColour = kAnalysisBlue});
        c.push_back({.field = texts[size_t(4 * k)].constData(), .title = texts[size_t(4 * k + 1)].constData(),
                     .format = "0.00", .width = 80});
    }
    // Each month's amount before its change.
    for (size_t i = 1; i + 1 < c.size(); i += 2)
        if (QByteArray(c[i].field).startsWith('A'))
            std::swap(c[i], c[i + 1]);
    return c;
}

// Shown when refresh runs before any button has set LastSql.
const QString kNoQueryYet = QStringLiteral("未进行过任何查询请求!至少要进行一次才可刷新!请点以下按钮进行查询");

} // namespace

AnalysisForm::AnalysisForm(QWidget *owner) : TFrm_Base_Qry(owner)
{
    // The panel may be absent; paging is unused since InitForm sets PageSize to 0.
    if (PagePanel) {
        PagePanel->setVisible(false);
        PagePanel->setEnabled(false);
    }
    Act_Locate->setText(QStringLiteral("汇总"));
    Act_Locate->setToolTip(QStringLiteral("汇总"));
    Y = new QSpinBox(this);
    Y->setObjectName(QStringLiteral("Y"));
    // Through analysisYears the box runs from 2008 to next year and starts on this year: in 2024
    // it covers 2008 to 2025 and shows 2024.
    const QDate today = tovix::today();
    const YearRange years = analysisYears(today);
    Y->setRange(years.first, years.last);
    Y->setValue(today.year());
}

void AnalysisForm::InitForm(const Trecord &r)
{
    // The base runs first, so the page size, body parameters and hidden actions set here win over
    // what it set.
    TFrm_Base_Qry::InitForm(r);
    PageSize = 0;
    // A 17-entry list in which only slot 13 is filled, with the twelve month numbers.
    QStringList body(17);
    body[13] = QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12");
    SetBodyParam(body);
    SwitchOffInheritedActions();
    // The inputs stand in the head panel: no options, no detail.
    hideActions({Act_Look, Act_Locate, Act_Filter, Act_Order, Act_SetColumn});
}

void AnalysisForm::hideActions(const std::vector<QAction *> &actions)
{
    // Null entries are skipped, so a form lacking one of the actions can pass the same list.
    for (QAction *a : actions)
        if (a) {
            a->setEnabled(false);
            a->setVisible(false);
        }
}

void AnalysisForm::takeLayout(const std::vector<ColumnDescription> &columns, int frozen)
{
    // Columns are replaced only when their count differs, while the frozen count is set every
    // time; the layouts used here all differ in count (7, 28, 10, 30 and 24).
    if (DBGridEh->columnCount() != int(columns.size()))
        setColumns(*DBGridEh, columns);
    DBGridEh->setFrozenCols(frozen);
}

bool AnalysisForm::runQuery(const QString &sql)
{
    // Busy holds for the query only: the guard's destructor clears it on every way out of the
    // function, including an exception.
    Busy = true;
    struct Clear {
        bool &b;
        ~Clear() { b = false; }
    } clear{Busy};
    // The result decides, in the stock form, whether the share column is computed.
    return opensql(*AdoQry_Main, sql);
}

void AnalysisForm::Act_PrintExecute()
{
    // With UserParam1 "281" and Analysis 2 the key is "2812".
    underReportKey(analysisKey(), [this] { TFrm_Base_Qry::Act_PrintExecute(); });
}

void AnalysisForm::Act_ShowReportExecute()
{
    underReportKey(analysisKey(), [this] { TFrm_Base_Qry::Act_ShowReportExecute(); });
}

// ---- 281

TCK281::TCK281(QWidget *owner) : AnalysisForm(owner)
{
    setCaption(QStringLiteral("库存综合分析"));
    auto *head = new QWidget(HeadPanel);
    HeadLayout->addWidget(head);
    auto *row = new QHBoxLayout(head);
    row->addWidget(new QLabel(QStringLiteral("1、商品占用资金比例分析："), head));
    RB1 = new QRadioButton(QStringLiteral("按当前库存"), head);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB1->setChecked(true);
    RB2 = new QRadioButton(QStringLiteral("历史库存"), head);
    RB2->setObjectName(QStringLiteral("RB2"));
    EDATE = new DateEdit(head);
    EDATE->setObjectName(QStringLiteral("EDATE"));
    EDATE->setValue(tovix::today());
    EDATE->setProperty("Caption", QStringLiteral("日期"));
    Button1 = new QPushButton(QStringLiteral("刷新"), head);
    Button1->setObjectName(QStringLiteral("Button1"));
    for (QWidget *w : std::initializer_list<QWidget *>{RB1, RB2, EDATE, Button1})
        row->addWidget(w);
    row->addSpacing(20);
    row->addWidget(new QLabel(QStringLiteral("2、年度库存量分析："), head));
    row->addWidget(new QLabel(QStringLiteral(" 请输入查询年份"), head));
    Y->setParent(head);
    row->addWidget(Y);
    Button2 = new QPushButton(QStringLiteral("刷新"), head);
    Button2->setObjectName(QStringLiteral("Button2"));
    row->addWidget(Button2);
    row->addStretch();
    // Button1 runs analysis 1 and Button2 analysis 2; the refresh action uses 0.
    connect(Button1, &QPushButton::clicked, this, [this] { runFormAction([this] { RefreshBy(1); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { runFormAction([this] { RefreshBy(2); }); });
    takeLayout(shareColumns(), 0);
    // The field name is compared without case, so "bl" and "BL" both trigger the ordering.
    DBGridEh->OnTitleBtnClick = [this](tovix::widgets::TDBGridEh &, tovix::widgets::TColumnEh &c) {
        if (c.FieldName.compare(QLatin1String("bl"), Qt::CaseInsensitive) == 0)
            blTitleClick();
    };
}

void TCK281::RefreshBy(int tag)
{
    // The year is written into the form parameter even for analysis 1, which does not use it.
    FormParam1 = QStringLiteral("年份:") + Y->text();
    QString sql;
    if (tag == 1) {
        Analysis = 1;
        takeLayout(shareColumns(), 0);
        // The date is checked only for the historical share, the only case that reads it.
        if (RB2->isChecked())
            CheckDate(EDATE);
        sql = shareOfFundsSql(RB2->isChecked(), EDATE->value());
    } else if (tag == 2) {
        Analysis = 2;
        // Zero means the year lies past the business date's year, and nothing is run.
        const int months = yearStockMonths(Y->value(), U_glo().G_JTdate);
        if (months == 0) {
            DISPINFO(QStringLiteral("选择年份已超出进销存期间年份!"), MsgNotice);
            return;
        }
        // Frozen columns of 0 mean the share layout is still up; the month layout freezes the four
        // item columns.
        if (DBGridEh->FrozenCols() == 0)
            takeLayout(monthColumns(false, "商品编号"), 4);
        sql = yearStockSql(Y->value(), months);
    } else {
        if (LastSql.isEmpty()) {
            DISPINFO(kNoQueryYet, MsgNotice);
            return;
        }
        sql = LastSql;
    }
    LastSql = sql;
    // The marker is reset so the first click on bl after a new query only sets the marker.
    BlMarker = 0;
    // Shares are computed only after a successful share-of-funds query, whose rows carry bl.
    if (runQuery(sql) && Analysis == 1)
        cds1CalcFields();
}

void TCK281::cds1CalcFields()
{
    data::Field *bl = AdoQry_Main->findField(QStringLiteral("bl"));
    data::Field *money = AdoQry_Main->findField(QStringLiteral("money"));
    // Either field missing, or no rows, leaves the data as loaded.
    if (!bl || !money || AdoQry_Main->isEmpty())
        return;
    // With money of 248 and 75 the total is 323, so the rows get 76.78 and 23.22 as percentages.
    const double total = AdoQry_Main->sum(money->fieldName());
    // The current row is saved and restored, and controls are disabled so the grid is not redrawn
    // for each edited row.
    const int at = AdoQry_Main->recNo();
    AdoQry_Main->disableControls();
    for (AdoQry_Main->first(); !AdoQry_Main->eof(); AdoQry_Main->next()) {
        AdoQry_Main->edit();
        bl->setAsFloat(shareOfFunds(money->asFloat(), total));
        AdoQry_Main->post();
    }
    // Merging the change log keeps the computed shares from standing as pending edits.
    AdoQry_Main->mergeChangeLog();
    AdoQry_Main->setRecNo(at);
    AdoQry_Main->enableControls();
}

void TCK281::blTitleClick()
{
    // Ordering applies only while a share-of-funds result is open.
    if (Analysis != 1 || !AdoQry_Main->active())
        return;
    // Index definitions are cleared on every click, so the first click drops any earlier order
    // without adding one.
    AdoQry_Main->clearIndexDefs();
    const QString money = AdoQry_Main->findField(QStringLiteral("money"))->fieldName();
    if (BlMarker == 0) {
        BlMarker = -1;
        return;
    }
    // The cycle after the first click is ascending (marker 1), then descending (money named again
    // as the descending field, marker -1), then ascending again.
    if (BlMarker == -1) {
        AdoQry_Main->addIndex(QStringLiteral("money"), money);
        BlMarker = 1;
    } else {
        AdoQry_Main->addIndex(QStringLiteral("money"), money, money);
        BlMarker = -1;
    }
    AdoQry_Main->setIndexName(QStringLiteral("money"));
}

// ---- 282

TCK282::TCK282(QWidget *owner) : AnalysisForm(owner)
{
    setCaption(QStringLiteral("经营综合分析"));
    auto *head = new QWidget(HeadPanel);
    HeadLayout->addWidget(head);
    auto *row = new QHBoxLayout(head);
    row->addWidget(new QLabel(QStringLiteral("1、价格分析"), head));
    BDATE = new DateEdit(head);
    BDATE->setObjectName(QStringLiteral("BDATE"));
    EDATE = new DateEdit(head);
    EDATE->setObjectName(QStringLiteral("EDATE"));
    const int year = tovix::today().year();
    BDATE->setProperty("Caption", QStringLiteral("开始日期"));
    EDATE->setProperty("Caption", QStringLiteral("结束日期"));
    // The dates default to the whole current year, and the preset button fills both edits.
    BDATE->setValue(QDate(year, 1, 1));
    EDATE->setValue(QDate(year, 12, 31));
    auto *dateset = new DatePresetButton(head);
    dateset->setObjectName(QStringLiteral("btn_dateset"));
    dateset->setText(QStringLiteral("时段选择"));
    dateset->setDateEdits(BDATE, EDATE);
    row->addWidget(BDATE);
    row->addWidget(new QLabel(QStringLiteral("至"), head));
    row->addWidget(EDATE);
    row->addWidget(dateset);
    const char *captions[6] = {"采购价格", "销售价格", "采购量", "销售量", "盈利", "对比"};
    for (int i = 0; i < 6; ++i) {
        // The year section goes in before the third button, so buttons 1 and 2 follow the dates
        // and buttons 3 to 6 follow the year.
        if (i == 2) {
            row->addSpacing(20);
            row->addWidget(new QLabel(QStringLiteral("2、年度销量/采购量分析(年份)"), head));
            Y->setParent(head);
            row->addWidget(Y);
        }
        BTN[i] = new QPushButton(QString::fromUtf8(captions[i]), head);
        BTN[i]->setObjectName(QStringLiteral("BTN%1").arg(i + 1));
        row->addWidget(BTN[i]);
        // Button i runs analysis i + 1, so BTN1 is tag 1.
        connect(BTN[i], &QPushButton::clicked, this, [this, i] { runFormAction([this, i] { RefreshBy(i + 1); }); });
    }
    Button1 = new QPushButton(QStringLiteral("K线分析"), head);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Button1 is created hidden and never added to the row.
    Button1->setVisible(false);
    row->addStretch();
    Label4 = new QLabel(QStringLiteral("系统提示：涨幅指相对于上个月份的总额。正为增长，负为减少   "), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setVisible(false);
    HeadLayout->addWidget(Label4);
    takeLayout(priceColumns(), 0);
}

void TCK282::RefreshBy(int tag)
{
    // Any index order left by an earlier analysis is dropped before the rerun.
    AdoQry_Main->setIndexFieldNames(QString());
    if (tag >= 1 && tag <= 6) {
        // Only the two price analyses read the dates, so only they check them.
        if (tag <= SalePrices) {
            CheckDate(BDATE);
            CheckDate(EDATE);
        }
        Label4->setVisible(tag == MonthComparison);
        FormParam1 = BTN[tag - 1]->text() + QStringLiteral("分析");
        FormParam2 = tag <= SalePrices
            ? QStringLiteral("日期:") + BDATE->Text() + QStringLiteral("至") + EDATE->Text()
            : QStringLiteral("年份:") + Y->text();
        // The query is closed before the layout changes, so the grid does not show old rows under
        // the new columns.
        AdoQry_Main->close();
        DBGridEh->setFrozenCols(0);
        // The arrow moves from the last button run to this one; Marked holds the last tag, 0 at
        // first.
        if (Marked)
            BTN[Marked - 1]->setIcon(QIcon());
        BTN[tag - 1]->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
        Marked = tag;
        // 2 is the comparison, 1 the month analyses, 0 the price analyses.
        Analysis = businessLayout(tag);
        if (Analysis == 2) {
            takeLayout(comparisonColumns(), 1);
            LastSql = comparisonSql(Y->value());
        } else if (Analysis == 1) {
            takeLayout(monthColumns(true, "商品编号"), 4);
            LastSql = monthsAnalysisSql(tag, Y->value());
        } else {
            takeLayout(priceColumns(), 0);
            const QString partner = tag == PurchasePrices ? QStringLiteral("供应商") : QStringLiteral("客户");
            // Columns 5 and 8 are the partner columns for the highest and lowest price; their
            // titles become supplier for purchase prices and customer for sale prices, set on
            // every run since takeLayout keeps the columns when the count matches.
            if (auto *c = DBGridEh->column(5))
                c->Title = QStringLiteral("最高价|") + partner;
            if (auto *c = DBGridEh->column(8))
                c->Title = QStringLiteral("最低价|") + partner;
            LastSql = priceAnalysisSql(tag, BDATE->value(), EDATE->value());
        }
    } else if (LastSql.isEmpty()) {
        DISPINFO(kNoQueryYet, MsgNotice);
        return;
    }
    runQuery(LastSql);
}

} // namespace tovix::stock
