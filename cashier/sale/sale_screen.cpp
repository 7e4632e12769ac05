/*
 * Builds and drives the sale screen's widgets over a SaleLogic that it creates and owns, handing
 * itself to the logic as its hooks. Two layouts, colour and black, share the grid, the information
 * strip and the totals; ToggleLayout swaps their top and bottom strips and repoints InputEdit and
 * HintLabel at the pair in use. Display flows one way through refresh: the logic's changed
 * callback, every key, the lock timer and layout changes all call it. refresh copies the logic's
 * labels and flags and TillState into the widgets, and refits the grid's name column when the
 * visible columns change. This area's dialogs are made on first use and kept; every other hook
 * goes to outer_, or to the default member none_ when no outer hooks are given.
 */
#include "cashier/sale/sale_screen.h"

#include "cashier/sale/sale_dialogs.h"
#include "cashier/till/till_settings.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/forms/lent_forms.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/os/process_launcher.h"
#include "platform/text/ini_file.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/support/delphi_color.h"

#include <QApplication>

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

namespace tovix::cashier {

using widgets::CellParams;
using widgets::GridCell;
using widgets::TColumnEh;
using widgets::TColumnFooterEh;
using widgets::FooterValueType;

namespace {

QLabel *label(QWidget *parent, const QString &name, const QString &text = {})
{
    // The object name is what findChildren matches, for example the key help lines that
    // ApplyColors recolours by the name keyHelp.
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QFrame *panel(QWidget *parent, const QString &name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    // Without autofill the Window colour that setBackground puts in the palette would never be
    // painted, and the parent would show through the frame.
    f->setAutoFillBackground(true);
    return f;
}

void setBackground(QWidget *w, const QColor &bg, const QColor &fg)
{
    // Only Window and WindowText change, so child labels that keep the palette's text colour take
    // fg, while a child's own style sheet colour still wins.
    QPalette p = w->palette();
    p.setColor(QPalette::Window, bg);
    p.setColor(QPalette::WindowText, fg);
    w->setPalette(p);
}

// build splits this text at each '\n' into one label per line, so each piece is one row of the key
// help panel.
const char *const kKeyHelp =
    " F1  帮助   F7  练习\n F2  登出   F8  销售\n F3  查单   F9  重打\n F4  交班   F10 设置\n"
    " F5  离线   F11 密码\n F6  打印   F12 主题\n PgUp 上单  PgDn 挂单\n End 钱箱  Home 锁屏\n"
    " Ins 清单  Del 删行";

// The bold of the current row, set as close as the plain text: a number that
// fits its column in the other rows fits it in the current one.
QFont rowBoldFont(const QFont &plain)
{
    QFont bold = plain;
    bold.setBold(true);
    // Example: a plain '0' 11.0 px wide and a bold '0' 12.0 px wide give extra 1.0, and a spacing
    // of -1.0 brings each bold digit back to 11.0 px. When bold is no wider, the spacing is left
    // alone.
    const qreal extra = QFontMetricsF(bold).horizontalAdvance(u'0') - QFontMetricsF(plain).horizontalAdvance(u'0');
    if (extra > 0)
        bold.setLetterSpacing(QFont::AbsoluteSpacing, -extra);
    return bold;
}

} // namespace

// outer_ never stays null, so the forwarding hooks below need no checks.
SaleScreen::SaleScreen(TillState &till, data::ClientDataSet &bill, SaleHooks *outer, QWidget *parent)
    : QWidget(parent), till_(till), outer_(outer ? outer : &none_)
{
    setObjectName(QStringLiteral("SaleScreen"));
    // The logic must exist before build, because buildGrid binds the grid to logic_->bill() and
    // ApplyColors reads logic_->BlackLayout. The cast is needed because SaleHooks is a private
    // base.
    logic_ = std::make_unique<SaleLogic>(till, bill, static_cast<SaleHooks &>(*this));
    build();
    // This is set only after build, so no logic change can call refresh on widgets that are not
    // made yet.
    logic_->changed = [this] { refresh(); };
    Timer_LockScreen = new QTimer(this);
    // One tick a second. refresh alone starts and stops the timer, from lockTimerRunning and
    // LockSeconds.
    Timer_LockScreen->setInterval(1000);
    connect(Timer_LockScreen, &QTimer::timeout, this, [this] {
        logic_->LockTimerTick();
        if (InputEdit->isVisible())
            InputEdit->setFocus();
        refresh();
    });
    refresh();
}

// The callback is cleared first, so nothing the logic does while it is destroyed can call refresh
// on a screen that is going away.
SaleScreen::~SaleScreen()
{
    logic_->changed = nullptr;
    // The grid is a child and is deleted later by the QWidget base destructor, after logic_ is
    // gone. Detaching it now keeps its teardown off the bill.
    if (DBGridEh)
        DBGridEh->setDataSet(nullptr);
}

void SaleScreen::build()
{
    // From top to bottom: Pnl_top and pnl_top_B (one hidden), the middle with the grid and the key
    // help, Panel2, then Pnl_bom and Pnl_bom_B (one hidden). Panel1 is in no layout.
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Pnl_top = panel(this, QStringLiteral("Pnl_top"));
    auto *top = new QHBoxLayout(Pnl_top);
    bsLinkLab_Welcome = label(Pnl_top, QStringLiteral("bsLinkLab_Welcome"));
    bsLinkLab_Welcome->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
    pngTovixLogo = label(Pnl_top, QStringLiteral("pngTovixLogo"), QStringLiteral("TOVIX"));
    pngTovixLogo->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold; color: white;"));
    pngkhlogo = label(Pnl_top, QStringLiteral("pngkhlogo"));
    LAB_VER = label(Pnl_top, QStringLiteral("LAB_VER"), QStringLiteral("版本："));
    top->addWidget(pngkhlogo);
    top->addWidget(bsLinkLab_Welcome, 1);
    top->addWidget(LAB_VER);
    top->addWidget(pngTovixLogo);
    root->addWidget(Pnl_top);

    pnl_top_B = panel(this, QStringLiteral("pnl_top_B"));
    auto *topB = new QHBoxLayout(pnl_top_B);
    WELCOM_BLACK = label(pnl_top_B, QStringLiteral("WELCOM_BLACK"));
    WELCOM_BLACK->setStyleSheet(QStringLiteral("font-size: 22px; color: white;"));
    IMAGE_BLACK = label(pnl_top_B, QStringLiteral("IMAGE_BLACK"));
    topB->addWidget(IMAGE_BLACK);
    topB->addWidget(WELCOM_BLACK, 1);
    pnl_top_B->hide();
    root->addWidget(pnl_top_B);

    auto *middle = new QWidget(this);
    auto *midLayout = new QHBoxLayout(middle);
    midLayout->setContentsMargins(0, 0, 0, 0);
    midLayout->setSpacing(0); // no strip of the window's own colour beside the grid
    auto *gridArea = new QWidget(middle);
    // The grid, Panel4 and Panel6 share cell (0,0) and overlap. refresh shows either the grid or
    // Panel4, and the badge sits above both.
    auto *stack = new QGridLayout(gridArea);
    stack->setContentsMargins(0, 0, 0, 0);
    buildGrid();
    DBGridEh->setParent(gridArea);
    stack->addWidget(DBGridEh, 0, 0);

    // The totals: a top strip and one row per amount; each label carries
    // its caption, so the rows line up in a fixed-pitch font.
    Panel4 = panel(gridArea, QStringLiteral("Panel4"));
    auto *totals = new QVBoxLayout(Panel4);
    totals->setContentsMargins(0, 0, 0, 0);
    totals->setSpacing(0);
    P_top = new QFrame(Panel4);
    P_top->setObjectName(QStringLiteral("P_top"));
    totals->addWidget(P_top);
    QFont totalsFont(QStringLiteral("monospace"));
    totalsFont.setStyleHint(QFont::TypeWriter);
    totalsFont.setBold(true);
    totalsFont.setPixelSize(26);
    // The rows take names Pnl01..Pnl07 and LABZ01..LABZ07: for i = 0, "%1" with i + 1 gives "01".
    for (int i = 0; i < 7; ++i) {
        PnlZ[i] = new QFrame(Panel4);
        PnlZ[i]->setObjectName(QStringLiteral("Pnl0%1").arg(i + 1));
        auto *row = new QHBoxLayout(PnlZ[i]);
        row->setContentsMargins(20, 0, 0, 0);
        LABZ[i] = label(PnlZ[i], QStringLiteral("LABZ0%1").arg(i + 1), QStringLiteral("0"));
        LABZ[i]->setFont(totalsFont);
        row->addWidget(LABZ[i]);
        totals->addWidget(PnlZ[i]);
    }
    totals->addStretch();
    // This label has the same font as the totals rows and is never shown, so it can be measured
    // without appearing.
    FONT_HENGTH_MB = label(Panel4, QStringLiteral("FONT_HENGTH_MB"), QStringLiteral("9"));
    FONT_HENGTH_MB->setFont(totalsFont);
    FONT_HENGTH_MB->hide();
    Panel4->hide();
    stack->addWidget(Panel4, 0, 0);

    Panel6 = panel(gridArea, QStringLiteral("Panel6"));
    auto *badge = new QVBoxLayout(Panel6);
    auto *practice = label(Panel6, QStringLiteral("Label2"), QStringLiteral("练习收银"));
    practice->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: bold; color: red;"));
    badge->addWidget(practice);
    setBackground(Panel6, Qt::white, Qt::red);
    Panel6->hide();
    // Aligned bottom right, the badge keeps its own size in the shared cell rather than covering
    // the grid.
    stack->addWidget(Panel6, 0, 0, Qt::AlignRight | Qt::AlignBottom);
    midLayout->addWidget(gridArea, 1);

    Pnl_cli_3_B = panel(middle, QStringLiteral("Pnl_cli_3_B"));
    Pnl_cli_3_B->setProperty("Tag", 1);
    auto *help = new QVBoxLayout(Pnl_cli_3_B);
    // The lines take the panel's font, which the start-up sizes to the screen.
    QFont helpFont(QStringLiteral("monospace"));
    helpFont.setStyleHint(QFont::TypeWriter);
    helpFont.setPixelSize(14);
    Pnl_cli_3_B->setFont(helpFont);
    for (const QString &line : QString::fromUtf8(kKeyHelp).split(u'\n'))
        help->addWidget(label(Pnl_cli_3_B, QStringLiteral("keyHelp"), line));
    help->addStretch();
    midLayout->addWidget(Pnl_cli_3_B);
    root->addWidget(middle, 1);

    Panel2 = panel(this, QStringLiteral("Panel2"));
    auto *info = new QGridLayout(Panel2);
    // Each call puts an unnamed caption in column col and the named value label in col + 1, so
    // every pair takes two grid columns. The value label's minimum width of 60 keeps an empty
    // value from collapsing its column.
    auto add = [&](int row, int col, const char *caption, QLabel *&target, const char *name) {
        info->addWidget(label(Panel2, QString(), QString::fromUtf8(caption)), row, col);
        target = label(Panel2, QString::fromLatin1(name));
        target->setMinimumWidth(60);
        info->addWidget(target, row, col + 1);
    };
    add(0, 0, "机号:", bsLabZ01, "bsLabZ01");
    add(0, 2, "仓库:", bsLabZ02, "bsLabZ02");
    add(0, 4, "单号:", bsLabZ03, "bsLabZ03");
    add(0, 6, "日期:", BDATE, "BDATE");
    add(0, 8, "班次:", bsLabZ05, "bsLabZ05");
    add(1, 0, "收银员:", bsLabZ06, "bsLabZ06");
    add(1, 2, "营业员:", bsLabZ07, "bsLabZ07");
    add(1, 4, "会员:", bsLabZ04, "bsLabZ04");
    add(1, 6, "称呼:", lab_vipname, "lab_vipname");
    add(1, 8, "积分:", vipf, "vipf");
    vipm1 = label(Panel2, QStringLiteral("vipm1"), QStringLiteral("储值卡余额："));
    info->addWidget(vipm1, 2, 0);
    vipm = label(Panel2, QStringLiteral("vipm"));
    info->addWidget(vipm, 2, 1);
    VIPCM = label(Panel2, QStringLiteral("VIPCM"), QStringLiteral("计次卡："));
    info->addWidget(VIPCM, 2, 2);
    VIPC = label(Panel2, QStringLiteral("VIPC"));
    VIPC->setMinimumWidth(60);
    info->addWidget(VIPC, 2, 3);
    add(2, 4, "打印:", LAB_PRINT, "LAB_PRINT");
    status01 = label(Panel2, QStringLiteral("status01"), QStringLiteral("连线"));
    status02 = label(Panel2, QStringLiteral("status02"), QStringLiteral("离线"));
    info->addWidget(status01, 2, 6);
    info->addWidget(status02, 2, 7);
    // The previous bill: its total, cash and change.
    auto *lastBill = new QWidget(Panel2);
    auto *last = new QHBoxLayout(lastBill);
    last->setContentsMargins(0, 0, 0, 0);
    last->setSpacing(2);
    // The reference member binds PA01, PA02 and PA03 themselves, so assigning l.target in the loop
    // sets the screen's members even though the array is const.
    const struct {
        const char *caption, *name;
        QLabel *&target;
    } lastLabels[] = {{"上单:", "PA01", PA01}, {"收:", "PA02", PA02}, {"找:", "PA03", PA03}};
    for (const auto &l : lastLabels) {
        last->addWidget(label(lastBill, QString(), QString::fromUtf8(l.caption)));
        l.target = label(lastBill, QString::fromLatin1(l.name));
        last->addWidget(l.target);
    }
    // The stretch at index 0 pushes the three caption and value pairs to the right edge, under the
    // total.
    last->insertStretch(0);
    // Under the total, in the column that takes the room left: it never
    // narrows the other labels.
    lastBill->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bsSkinStdLabel24 = label(Panel2, QStringLiteral("bsSkinStdLabel24"), QStringLiteral("合计:"));
    bsSkinStdLabel24->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold;"));
    // The caption and the total span rows 0 and 1. Column 11 is the only stretched column, so the
    // total takes the strip's spare width.
    info->addWidget(bsSkinStdLabel24, 0, 10, 2, 1);
    LAB_TOL02 = label(Panel2, QStringLiteral("LAB_TOL02"), QStringLiteral("0"));
    LAB_TOL02->setStyleSheet(QStringLiteral("font-size: 40px; font-weight: bold; color: #c00000;"));
    LAB_TOL02->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    info->addWidget(LAB_TOL02, 0, 11, 2, 1);
    info->addWidget(lastBill, 2, 10, 1, 2);
    info->setColumnStretch(11, 1);
    root->addWidget(Panel2);

    Pnl_bom = panel(this, QStringLiteral("Pnl_bom"));
    auto *bom = new QHBoxLayout(Pnl_bom);
    bom->addWidget(label(Pnl_bom, QStringLiteral("bsLabTM"), QStringLiteral("商品条码")));
    TMCOLOR = new QLineEdit(Pnl_bom);
    TMCOLOR->setObjectName(QStringLiteral("TMCOLOR"));
    TMCOLOR->setStyleSheet(QStringLiteral("font-size: 22px;"));
    HELP_COLOR = label(Pnl_bom, QStringLiteral("HELP_COLOR"));
    bom->addWidget(TMCOLOR, 1);
    bom->addWidget(HELP_COLOR, 1);
    Edi_col = new QLineEdit(Pnl_bom);
    Edi_col->setObjectName(QStringLiteral("Edi_col"));
    // Edi_col is hidden and never takes focus; it only carries colours in its palette. Its text
    // change is the signal that Edi_colChange reads them.
    Edi_col->setFocusPolicy(Qt::NoFocus);
    Edi_col->hide();
    connect(Edi_col, &QLineEdit::textChanged, this, [this] { Edi_colChange(); });
    root->addWidget(Pnl_bom);

    Pnl_bom_B = panel(this, QStringLiteral("Pnl_bom_B"));
    auto *bomB = new QHBoxLayout(Pnl_bom_B);
    TMBLACK = new QLineEdit(Pnl_bom_B);
    TMBLACK->setObjectName(QStringLiteral("TMBLACK"));
    TMBLACK->setStyleSheet(QStringLiteral("font-size: 22px; background: black; color: white;"));
    HELP_BLACK = label(Pnl_bom_B, QStringLiteral("HELP_BLACK"));
    bomB->addWidget(TMBLACK, 1);
    bomB->addWidget(HELP_BLACK, 1);
    Pnl_bom_B->hide();
    root->addWidget(Pnl_bom_B);

    Panel1 = panel(this, QStringLiteral("Panel1"));
    // Panel1 is a child outside every layout, so Panel1Resize places it from Panel2's geometry.
    // That is why Panel2 gets the event filter on the next line.
    Panel1->setFixedHeight(2);
    Panel2->installEventFilter(this);

    // The colour layout's edit and hint come first; ToggleLayout repoints both. The fixed TMCOLOR
    // and TMBLACK pointers are what eventFilter tests.
    InputEdit = TMCOLOR;
    HintLabel = HELP_COLOR;
    for (QLabel *l : {bsLinkLab_Welcome, WELCOM_BLACK, pngTovixLogo, pngkhlogo, IMAGE_BLACK})
        l->installEventFilter(this);
    for (QLineEdit *e : {TMCOLOR, TMBLACK}) {
        e->installEventFilter(this);
        // textEdited fires only for the user's typing, not for setText. refresh writing
        // logic_->input back into the edit therefore never echoes into InputChanged.
        connect(e, &QLineEdit::textEdited, this, [this](const QString &t) { logic_->InputChanged(t); });
    }
    // This runs last because it recolours every frame and label made above.
    ApplyColors();
}

void SaleScreen::buildGrid()
{
    DBGridEh = new TDBGridEh(this);
    DBGridEh->setObjectName(QStringLiteral("DBGridEh"));
    DBGridEh->setReadOnly(true);
    DBGridEh->setRowSelect(true);
    DBGridEh->setFooterRowCount(1);
    DBGridEh->setShowIndicator(false);
    DBGridEh->setRowHeight(30);
    DBGridEh->setTitleHeight(30);
    // With both scroll bars off, columns past the viewport cannot be reached. fitNameColumn sizes
    // WL_NAME so that the visible columns fill the width.
    DBGridEh->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBGridEh->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The columns take the widths given, the narrow line number's too; a
    // change of one gives the name column what is left.
    QHeaderView *titles = DBGridEh->view()->horizontalHeader();
    // Without a minimum of 1, the header's default minimum section size could widen the 21 px
    // AUTOID column.
    titles->setMinimumSectionSize(1);
    connect(titles, &QHeaderView::sectionResized, this, [this](int logical) {
        // A change to WL_NAME itself is skipped, so fitNameColumn's own resize doesn't queue
        // another fit. The fit is deferred with singleShot(0) so it runs after the header has
        // finished resizing.
        if (DBGridEh->column(logical) && DBGridEh->column(logical)->FieldName != QLatin1String("WL_NAME"))
            QTimer::singleShot(0, this, [this] { fitNameColumn(); });
    });
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(21);
    DBGridEh->setGridFont(font);
    QFont titleFont(QStringLiteral("宋体"));
    titleFont.setPixelSize(19);
    titleFont.setBold(true);
    DBGridEh->setTitleFont(titleFont, 0xFFFFFFu);
    // The footer settings below address columns by index in this list: 1 is WL_ID, 6 is SL and 10
    // is MONEY. Reordering the list moves those footers to other fields.
    basekit::setColumns(*DBGridEh, {{.field = "AUTOID", .title = "序", .width = 21, .centred = true},
                                    {.field = "WL_ID", .title = "商品编码", .width = 120},
                                    {.field = "TM", .title = "条码", .width = 190},
                                    {.field = "WL_NAME", .title = "品名", .width = 186},
                                    {.field = "WL_GG", .title = "规格", .width = 69},
                                    {.field = "DW_NAME", .title = "单位", .width = 57},
                                    {.field = "SL", .title = "数量", .width = 68},
                                    {.field = "ODJ", .title = "原价", .format = "0.00", .width = 75},
                                    {.field = "ZK", .title = "折扣", .format = "0.00", .width = 66},
                                    {.field = "DJ", .title = "售价", .format = "0.00", .width = 75},
                                    {.field = "MONEY", .title = "金额", .format = "0.00", .width = 90},
                                    {.field = "FNAME", .title = "促销", .width = 51}});
    // WL_ID's footer counts the bill's rows; SL and MONEY get yellow bold sums, and only MONEY's
    // sum has two decimals.
    DBGridEh->column(1)->Footer().ValueType = FooterValueType::Count;
    for (int i : {6, 10}) {
        TColumnFooterEh &f = DBGridEh->column(i)->Footer();
        f.ValueType = FooterValueType::Sum;
        f.FontColor = 0x00FFFFu; // yellow
        f.FontBold = true;
        if (i == 10)
            f.DisplayFormat = QStringLiteral("0.00");
    }
    DBGridEh->setDataSet(&logic_->bill());
    DBGridEh->installEventFilter(this);
    DBGridEh->setFocusPolicy(Qt::NoFocus);
    // The grid and its inner widgets never take focus, so clicking the bill leaves focus in the
    // input line.
    for (QWidget *w : DBGridEh->findChildren<QWidget *>())
        w->setFocusPolicy(Qt::NoFocus);
    // Only the colour layout's selected row is drawn here; the black layout uses the palette
    // highlight set in ApplyColors. The row's background is TextColor, or a fallback when
    // TextColor is invalid, with white text. Every cell of the row but the focused one gets
    // rowBoldFont, which is rebuilt on each paint.
    DBGridEh->OnGetCellParams = [this](TDBGridEh &, const GridCell &cell, CellParams &p) {
        if (logic_->BlackLayout || !cell.selected)
            return;
        p.background = till_.TextColor.isValid() ? till_.TextColor : QColor(0xD9, 0xB3, 0xB3);
        p.fontColor = Qt::white;
        if (!cell.focused)
            p.font = rowBoldFont(p.font);
    };
}

void SaleScreen::ApplyColors()
{
    const bool black = logic_->BlackLayout;
    // An invalid PanelColor, for example before any settings, falls back to a fixed colour.
    const QColor panelColor = till_.PanelColor.isValid() ? till_.PanelColor : QColor(0x80, 0x80, 0xC0);
    // In the colour layout the key help panel gets its own light grey and Pnl_top white text. In
    // the black layout all four frames are black with white text.
    for (QFrame *f : {Pnl_top, Pnl_bom, Panel2, Pnl_cli_3_B})
        setBackground(f, black ? Qt::black : (f == Pnl_cli_3_B ? QColor(0xF4, 0xF4, 0xF4) : panelColor),
                      black || f == Pnl_top ? Qt::white : Qt::black);
    // The black layout's own strips are black whichever layout is in use; only their visibility
    // changes.
    for (QFrame *f : {pnl_top_B, Pnl_bom_B})
        setBackground(f, Qt::black, Qt::white);
    setBackground(Panel4, black ? Qt::black : Qt::white, black ? Qt::white : Qt::black);
    for (QLabel *help : Pnl_cli_3_B->findChildren<QLabel *>(QStringLiteral("keyHelp"))) {
        QPalette p = help->palette();
        p.setColor(QPalette::WindowText, black ? QColor(0xF0, 0xF0, 0xF0) : QColor(Qt::black));
        help->setPalette(p);
    }
    // The totals labels carry style sheets, where a palette change would be overridden, so their
    // colour is set as a style sheet too.
    for (QLabel *l : LABZ)
        l->setStyleSheet(QStringLiteral("font-size: 26px; font-weight: bold; color: %1;")
                             .arg(black ? QStringLiteral("white") : QStringLiteral("black")));
    // LAB_TOL02 is skipped because its style sheet fixes its red, which must survive both layouts.
    for (QLabel *l : Panel2->findChildren<QLabel *>())
        if (l != LAB_TOL02) {
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, black ? Qt::white : Qt::black);
            l->setPalette(p);
        }
    // The grid takes colours as integers, so panelColor is converted with widgets::toDelphiColor;
    // 0 is black.
    DBGridEh->setFixedColor(black ? 0x000000u : widgets::toDelphiColor(panelColor));
    DBGridEh->setFooterColor(black ? 0x000000u : widgets::toDelphiColor(panelColor));
    DBGridEh->setEvenRowColor(black ? std::optional<std::uint32_t>(0x000000u) : std::optional<std::uint32_t>(0xFFFFFFu));
    QPalette gp = DBGridEh->view()->palette();
    gp.setColor(QPalette::Base, black ? Qt::black : Qt::white);
    gp.setColor(QPalette::Text, black ? Qt::white : Qt::black);
    // The black layout's current row is the grid's own selection, white on
    // black turned round; the colour layout draws its own.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        gp.setColor(g, QPalette::Highlight, Qt::white);
        gp.setColor(g, QPalette::HighlightedText, Qt::black);
    }
    DBGridEh->view()->setPalette(gp);
    DBGridEh->setGridLines(!black);
    DBGridEh->setFrameShape(black ? QFrame::NoFrame : QFrame::StyledPanel);
    setBackground(Panel1, black ? Qt::black : panelColor, black ? Qt::white : Qt::black);
    DBGridEh->update();
}

void SaleScreen::Edi_colChange()
{
    // In the black layout the change is dropped, so PanelColor and TextColor keep their earlier
    // values.
    if (logic_->BlackLayout)
        return;
    const QPalette p = Edi_col->palette();
    // TillState is shared with the logic and the settings, so the new colours also reach the
    // selected row colour drawn in OnGetCellParams.
    till_.PanelColor = p.color(QPalette::Base);
    till_.TextColor = p.color(QPalette::Text);
    ApplyColors();
}

void SaleScreen::ToggleBlackLayout()
{
    logic_->BlackLayout = !logic_->BlackLayout;
    ToggleLayout();
}

void SaleScreen::ToggleLayout()
{
    const bool black = logic_->BlackLayout;
    // The text is read before InputEdit is repointed, so a half-typed entry moves to the other
    // layout's edit.
    const QString text = InputEdit->text();
    Pnl_top->setVisible(!black);
    Pnl_bom->setVisible(!black);
    pnl_top_B->setVisible(black);
    Pnl_bom_B->setVisible(black);
    InputEdit = black ? TMBLACK : TMCOLOR;
    HintLabel = black ? HELP_BLACK : HELP_COLOR;
    InputEdit->setText(text);
    ApplyColors();
    // Focus goes to the new edit after the old one is hidden, so typing goes on in the visible
    // line.
    InputEdit->setFocus();
    refresh();
}

void SaleScreen::refresh()
{
    // Setting texts, visibility and columns can bring events that lead back here. The guard makes
    // such a nested call return at once, and the flag is cleared at the end.
    if (refreshing_)
        return;
    refreshing_ = true;
    const SaleLabels &l = logic_->labels;
    bsLabZ01->setText(till_.TerminalId);
    bsLabZ02->setText(till_.WarehouseName);
    bsLabZ03->setText(l.BillNumber);
    // An empty BillDate or Welcome leaves the label's last text in place rather than blanking it.
    if (!l.BillDate.isEmpty())
        BDATE->setText(l.BillDate);
    bsLabZ04->setText(l.MemberCard);
    lab_vipname->setText(l.MemberName);
    vipf->setText(l.Points);
    vipm->setText(l.StoredValue);
    VIPC->setText(l.CountCard);
    VIPC->setVisible(till_.CountCardsShown);
    VIPCM->setVisible(till_.CountCardsShown);
    PA01->setText(l.LastDue);
    PA02->setText(l.LastCash);
    PA03->setText(l.LastChange);
    bsSkinStdLabel24->setText(l.TotalCaption);
    bsLabZ06->setText(l.Cashier);
    bsLabZ07->setText(l.Salesman);
    LAB_TOL02->setText(l.Total);
    LAB_PRINT->setText(till_.PrintSwitch ? QStringLiteral("开") : QStringLiteral("关"));
    vipm1->setVisible(till_.PayStoredValue);
    vipm->setVisible(till_.PayStoredValue);
    HintLabel->setText(l.Hint);
    if (InputEdit->text() != logic_->input)
        InputEdit->setText(logic_->input);
    if (!logic_->Welcome.isEmpty())
        bsLinkLab_Welcome->setText(logic_->Welcome);
    // The black layout's slogan copies the colour one's, so both show the same text whichever is
    // visible.
    WELCOM_BLACK->setText(bsLinkLab_Welcome->text());
    pngTovixLogo->setVisible(!logic_->MakerLogoHidden);
    Panel4->setVisible(logic_->TotalsShown);
    DBGridEh->setVisible(!logic_->TotalsShown);
    Panel6->setVisible(logic_->Practice);
    Pnl_cli_3_B->setVisible(logic_->KeyHelpShown);
    const bool online = !basekit::U_glo().ftj;
    status01->setVisible(online);
    status02->setVisible(!online);
    // When gwl_id is set the TM column shows and WL_ID hides, and when it is clear the other way
    // round; exactly one of the two is visible.
    const bool barcode = basekit::U_glo().gwl_id;
    bool columns = false;
    // findColumn's result is used unchecked, so each field passed here must be one of buildGrid's
    // columns. columns records whether any visibility really changed.
    auto show = [&](const char *field, bool visible) {
        TColumnEh *c = DBGridEh->findColumn(QString::fromLatin1(field));
        if (c->Visible != visible) {
            c->Visible = visible;
            columns = true;
        }
    };
    show("ZK", till_.AllowDiscount);
    show("WL_GG", till_.SpecColumn);
    show("TM", barcode);
    show("WL_ID", !barcode);
    // The grid is told once, and the name column refitted once, however many of the four columns
    // changed.
    if (columns) {
        DBGridEh->columnsChanged();
        fitNameColumn();
    }
    // A zero or negative LockSeconds keeps the timer stopped even when the logic wants it running.
    // The isActive test avoids restarting an active timer, which would reset its one-second tick.
    if (logic_->lockTimerRunning && till_.LockSeconds > 0) {
        if (!Timer_LockScreen->isActive())
            Timer_LockScreen->start();
    } else {
        Timer_LockScreen->stop();
    }
    refreshing_ = false;
}

void SaleScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Both depend on the form's width: the name column on the viewport, Panel1 on the form's full
    // width.
    fitNameColumn();
    Panel1Resize();
}

void SaleScreen::Panel1Resize()
{
    // Example: Panel2 at y 600 and Panel1 2 px high put Panel1 at y 598, on the line just above
    // the information strip.
    Panel1->setGeometry(0, Panel2->y() - Panel1->height(), width(), Panel1->height());
    // Panel1 overlaps the middle widget, so it is raised to stay visible over the grid's foot.
    Panel1->raise();
}

namespace {

// The name column never shrinks below this, even when the other columns leave less room.
constexpr int kLeastNameWidth = 120;

// The shown width of every visible column but the name.
int widthBesideName(const TDBGridEh &grid)
{
    // This uses the header's shown section sizes rather than the columns' Width values, so it
    // matches what the viewport actually holds.
    const QHeaderView *h = grid.view()->horizontalHeader();
    int others = 0;
    for (int i = 0; i < grid.columnCount(); ++i) {
        const TColumnEh *c = grid.column(i);
        if (c->FieldName != QLatin1String("WL_NAME") && c->Visible)
            others += h->sectionSize(i);
    }
    return others;
}

} // namespace

bool SaleScreen::columnsFit() const
{
    // Example: visible columns beside the name summing to 692 px fit only in a viewport of at
    // least 812 px.
    return widthBesideName(*DBGridEh) + kLeastNameWidth <= DBGridEh->view()->viewport()->width();
}

void SaleScreen::fitNameColumn()
{
    // The name column takes the width the others leave, as they show.
    TColumnEh *name = nullptr;
    for (int i = 0; i < DBGridEh->columnCount() && !name; ++i)
        if (DBGridEh->column(i)->FieldName == QLatin1String("WL_NAME"))
            name = DBGridEh->column(i);
    // Example: a 1000 px viewport with 692 px of other columns gives the name 308 px. A 780 px
    // viewport gives 88, which is raised to 120, and the last columns then run past the edge.
    const int width = qMax(kLeastNameWidth, DBGridEh->view()->viewport()->width() - widthBesideName(*DBGridEh));
    // Updating only on a real change keeps repeated resize events from rebuilding the columns
    // again and again. With no WL_NAME column nothing changes.
    if (name && name->Width != width) {
        name->Width = width;
        DBGridEh->columnsChanged();
    }
}

bool SaleScreen::SetShopLogo(const QString &file)
{
    QPixmap logo;
    // The file is read as PNG whatever its extension; on failure both logos keep their current
    // picture.
    if (!logo.load(file, "PNG"))
        return false;
    pngkhlogo->setPixmap(logo);
    IMAGE_BLACK->setPixmap(logo);
    return true;
}

void SaleScreen::AfterLogin()
{
    // Any nonzero LockSeconds marks the timer as running, but refresh starts it only for a
    // positive value.
    logic_->lockTimerRunning = till_.LockSeconds != 0;
    refresh();
}

bool SaleScreen::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // refresh runs after every key whether or not it was swallowed, so the logic's changes show
    // even when it does not fire changed.
    const bool swallowed = logic_->KeyDown(key, modifiers);
    refresh();
    return swallowed;
}

bool SaleScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Keys reach the logic through this filter on either edit, only while that edit has focus.
    if (event->type() == QEvent::KeyPress && (watched == TMCOLOR || watched == TMBLACK)) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // The keypad modifier is dropped, so keypad digits and Enter are treated like the main
        // keyboard's keys. A true result ends the key here.
        if (FormKeyDown(ke->key(), ke->modifiers() & ~Qt::KeypadModifier))
            return true;
        const QString t = ke->text();
        // A single printable character or newline goes to KeyPress; a false result stops it from
        // reaching the edit.
        if (t.size() == 1 && (t[0].isPrint() || t[0] == u'\n') && !logic_->KeyPress(t[0]))
            return true;
        // While the till is busy, any key the logic has not taken is swallowed, so the edit cannot
        // change.
        if (till_.Busy)
            return true;
    }
    if (event->type() == QEvent::Resize && watched == DBGridEh)
        QTimer::singleShot(0, this, [this] { fitNameColumn(); });
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched == Panel2)
        Panel1Resize();
    if (event->type() == QEvent::MouseButtonRelease) {
        // The slogan and the maker's logo open the settings, the shop's logo the grid settings.
        if (watched == bsLinkLab_Welcome || watched == WELCOM_BLACK || watched == pngTovixLogo) {
            logic_->Settings();
            return true;
        }
        if (watched == pngkhlogo || watched == IMAGE_BLACK) {
            GridSettings();
            return true;
        }
    }
    // If the input line loses focus while its strip is shown, focus is taken back on the next
    // event loop pass. A modal dialog that is open keeps its focus.
    if (event->type() == QEvent::FocusOut && watched == InputEdit && InputEdit->parentWidget()->isVisible()) {
        QTimer::singleShot(0, this, [this] {
            if (InputEdit->isVisible() && !QApplication::activeModalWidget())
                InputEdit->setFocus();
        });
    }
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------------ dialogs

int SaleScreen::ChooseItem(const tovix::ResultSet &rows)
{
    // The chooser is parented to the screen, so it is deleted with it. The result is whatever
    // choose returns for rows.
    if (!TS009)
        TS009 = newTS009(this);
    return TS009->choose(rows);
}

int SaleScreen::ChooseMember(const tovix::ResultSet &rows)
{
    if (!TS015)
        TS015 = newTS015(this);
    return TS015->choose(rows);
}

std::optional<RedemptionRule> SaleScreen::ChooseRedemption(const QString &card, const QString &name, int points,
                                                           bool hasCard, bool right)
{
    if (!Ts013)
        Ts013 = new TS013(this);
    // The points are shown as text; anything but an OK close gives no rule.
    Ts013->ShowRedemption(card, name, QString::number(points), hasCard, right);
    if (Ts013->ShowModal() != basekit::mrOk)
        return std::nullopt;
    return Ts013->chosen();
}

std::optional<BillDateChoice> SaleScreen::AskBillDate(bool automatic, const QString &date)
{
    // Made once and reused, so each call refills it through ShowBillDate before showing it.
    if (!Ts012)
        Ts012 = new TS012(this);
    Ts012->ShowBillDate(automatic, date);
    if (Ts012->ShowModal() != basekit::mrOk)
        return std::nullopt;
    return Ts012->choice();
}

void SaleScreen::LockScreen()
{
    // Unlike the other dialogs this is made for each lock and deleted when ShowModal returns. It
    // is given the cashier's name from the information strip.
    auto *lock = new TS002(this);
    lock->ShowLock(bsLabZ06->text());
    lock->ShowModal();
    delete lock;
}

void SaleScreen::StartCalculator()
{
    // The command comes from the main settings file in programDir_. setProgramDir must therefore
    // come first, or the path is built from an empty folder.
    const text::IniFile ini(mainSettingsPath(programDir_));
    const os::Command calc = os::calculatorCommand(ini);
    auto &launcher = os::processLauncher();
    // A calculator already running is not started again; a detached start outlives the screen.
    if (!launcher.isRunning(calc.program))
        launcher.startDetached(calc);
}

void SaleScreen::ApplySkin(int index)
{
    // An index out of range changes nothing and is not stored.
    if (index < 0 || index >= till_.SkinFiles.size())
        return;
    QFile file(programDir_ + QStringLiteral("/skin/") + till_.SkinFiles.at(index));
    if (file.open(QIODevice::ReadOnly)) {
        const QString sheet = QString::fromUtf8(file.readAll());
        basekit::setStoredSkin(sheet);
        // Dialogs not made yet are skipped.
        for (basekit::TFrm_Base *d : std::initializer_list<basekit::TFrm_Base *>{TS009, TS015, Ts013, Ts012})
            if (d)
                d->setskin(sheet);
        outer_->ApplySkin(index); // the main form's dialogs
    }
    // The index is stored even when the skin file could not be opened.
    text::IniFile user(userSettingsPath(programDir_, basekit::U_glo().G_inifielname));
    user.writeInteger(QStringLiteral("POS"), QStringLiteral("skinlistindex"), index);
}

// ------------------------------------------------------------------ the main form's steps

QString SaleScreen::NewMemberCard()
{
    // The form is borrowed on the first call and kept. If borrowing fails the card code is empty
    // and the next call tries again.
    if (!TV702_1) {
        // Lent by the POS library; a missing one has been reported.
        const auto card = basekit::borrowForm<basekit::MemberCard>(this);
        if (!card)
            return {};
        TV702_1 = card.form;
        memberCard_ = card.lent;
    }
    memberCard_->SetStatus();
    TV702_1->ShowModal();
    // SetStatus comes before the modal form is shown, and the new code is read only after it
    // closes.
    return memberCard_->newVipCode();
}
// These hooks forward unchanged to outer_, the main form's steps, or to none_ when there are none.
void SaleScreen::RequestClose() { outer_->RequestClose(); }
void SaleScreen::CloseLoginLog() { outer_->CloseLoginLog(); }
bool SaleScreen::ShowLogin() { return outer_->ShowLogin(); }
void SaleScreen::WriteBillCounter(qint32 counter) { outer_->WriteBillCounter(counter); }
void SaleScreen::CloseSale() { outer_->CloseSale(); }
std::optional<Payment> SaleScreen::TopUpPayment(double amount) { return outer_->TopUpPayment(amount); }
bool SaleScreen::OpenSettings(SettingsChoice &choice)
{
    // A refused settings dialog leaves the logo alone. A logo that then fails to load leaves the
    // old picture, and the settings still count as opened.
    if (!outer_->OpenSettings(choice))
        return false;
    if (!choice.logoFile.trimmed().isEmpty())
        SetShopLogo(choice.logoFile.trimmed());
    return true;
}
void SaleScreen::ShowPaymentTotals(const QString &title)
{
    // The first totals row gets the bill's total as shown on LAB_TOL02, before the main form shows
    // the payment totals.
    LABZ[0]->setText(LAB_TOL02->text());
    Panel4->setWindowTitle(title);
    outer_->ShowPaymentTotals(title);
}
bool SaleScreen::BillLookup(QString &number) { return outer_->BillLookup(number); }
void SaleScreen::SalesList(const QString &terminalId) { outer_->SalesList(terminalId); }
void SaleScreen::HandOver(const tovix::ResultSet &shift) { outer_->HandOver(shift); }
void SaleScreen::CheckShift() { outer_->CheckShift(); }
int SaleScreen::RunSync() { return outer_->RunSync(); }
void SaleScreen::ChangePassword() { outer_->ChangePassword(); }
void SaleScreen::HoldOrRecall() { outer_->HoldOrRecall(); }
void SaleScreen::GridSettings() { outer_->GridSettings(); }
void SaleScreen::PrintTicket(const TicketRequest &request) { outer_->PrintTicket(request); }
void SaleScreen::OpenCashDrawer() { outer_->OpenCashDrawer(); }
void SaleScreen::ShowOnDisplay(const QString &lamp, const QString &text) { outer_->ShowOnDisplay(lamp, text); }
void SaleScreen::DisconnectServer() { outer_->DisconnectServer(); }

} // namespace tovix::cashier
