/*
 * Builds the till's terminal settings dialog and its two template pickers. When created, TS004
 * reads the three template files and the main settings file and shows them. On OK it writes the
 * template files, the template globals and the settings file, in that order, and applies the
 * settings to the globals only when all of those succeeded. Each test button opens the tested
 * serial port only for the test and puts it back as the till had it, then prints, previews, lights
 * the display or kicks the drawer through the receipt output. TS004_1 offers the six built-in
 * samples, and TS004_2 the templates other terminals stored in D701; each is created on first use
 * with TS004 as owner and then reused.
 */
#include "cashier/receipts/terminal_settings.h"

#include "cashier/receipts/receipt_output.h"
#include "cashier/receipts/receipt_templates.h"
#include "cashier/store/sys_global.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/devices/port_map.h"
#include "platform/devices/receipt_printer.h"
#include "platform/devices/serial_port.h"
#include "platform/text/ini_file.h"
#include "platform/widgets/files/file_chooser.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "resources/tovixres.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

namespace tovix::cashier {

namespace {

using basekit::DISPINFO;
using basekit::MsgFailure;
using basekit::MsgNotice;
using basekit::U_glo;

// Offered in the printer and display port boxes. The boxes are editable, so other port names can
// be typed.
const QStringList kPorts = {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                            QStringLiteral("COM4"), QStringLiteral("COM5"), QStringLiteral("COM6"),
                            QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3")};
const QStringList kBauds = {QStringLiteral("2400"), QStringLiteral("3600"), QStringLiteral("9600"),
                            QStringLiteral("19200")};

// Combo boxes are editable unless said otherwise, so a stored value not in the list can still be
// shown and kept.
QComboBox *combo(QWidget *parent, const char *name, const QStringList &items, bool editable = true)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    c->setEditable(editable);
    return c;
}

QSpinBox *spin(QWidget *parent, const char *name, int min, int max)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(min, max);
    return s;
}

QCheckBox *check(QWidget *parent, const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QString editText(const QPlainTextEdit *memo)
{
    return memo->toPlainText();
}

// Breaks are reduced to single LFs for the edit box. templateText turns them back into CR LF when
// the text is stored.
void setEditText(QPlainTextEdit *memo, const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    memo->setPlainText(t);
}

// An exact match selects the item. Otherwise an editable box shows the text, and a fixed box keeps
// its current item.
void setComboText(QComboBox *c, const QString &text)
{
    const int i = c->findText(text);
    if (i >= 0)
        c->setCurrentIndex(i);
    else if (c->isEditable())
        c->setEditText(text);
}

} // namespace

// The seven rows printed by a test print or preview when no bill was handed in.
std::vector<TicketLine> testPrintLines()
{
    struct Item {
        const char *id, *gg, *dw, *tm, *name;
        double sl, odj, dj;
        const char *zk;
    };
    static const Item items[] = {
        {"0001", "500ml", "瓶", "6900000000011", "矿泉水", 2, 1.5, 1.5, "1"},
        {"0002", "330ml", "罐", "6900000000028", "可乐", 6, 2.5, 2.3, "0.92"},
        {"0003", "100g", "包", "6900000000035", "薯片", 1, 5.8, 5.8, "1"},
        {"0004", "1kg", "袋", "6900000000042", "大米", 1, 12.9, 11.9, "0.92"},
        {"0005", "250ml", "盒", "6900000000059", "纯牛奶", 12, 2.8, 2.6, "0.93"},
        {"0006", "50g", "支", "6900000000066", "牙膏", 1, 9.9, 9.9, "1"},
        {"0007", "大号", "个", "6900000000073", "购物袋", 1, 0.3, 0.3, "1"},
    };
    std::vector<TicketLine> out;
    for (const Item &i : items) {
        TicketLine l;
        l.WL_ID = QString::fromUtf8(i.id);
        l.WL_GG = QString::fromUtf8(i.gg);
        l.DW_NAME = QString::fromUtf8(i.dw);
        l.TM = QString::fromUtf8(i.tm);
        l.WL_NAME = QString::fromUtf8(i.name);
        l.SL = i.sl;
        l.ODJ = i.odj;
        l.DJ = i.dj;
        // The amount is rounded to cents. For example, 6 × 2.3 gives 13.8, and 12 × 2.6 gives
        // 31.2.
        l.MONEY = std::round(i.sl * i.dj * 100.0) / 100.0;
        l.ZK = QString::fromUtf8(i.zk);
        out.push_back(l);
    }
    return out;
}

// A port is opened for a test only without the driver and only for a serial name starting with C,
// in either case. Driver printers and LPT ports give nullopt, meaning there is nothing to open.
std::optional<int> testPortNumber(const QString &port, bool withoutDriver)
{
    if (!withoutDriver || port.isEmpty() || port.at(0).toUpper() != QLatin1Char('C'))
        return std::nullopt;
    return devices::comPortNumber(port);
}

// --- TS004_1 ---

TS004_1::TS004_1(QWidget *owner)
    : TFrm_Base_Dialog(owner, Option::Skinned)
{
    setCaption(QStringLiteral("小票模板选择"));
    PageControl = new QTabWidget(ClientPanel);
    ClientLayout->addWidget(PageControl);
    const QString pages[3] = {QStringLiteral("58MM小票模板"), QStringLiteral("74MM以上小票模板"),
                              QStringLiteral("带会员积分模板")};
    for (int page = 0; page < 3; ++page) {
        auto *tab = new QWidget(PageControl);
        auto *row = new QHBoxLayout(tab);
        for (int k = 0; k < 2; ++k) {
            // Tab 0 holds samples 0 and 1, tab 1 holds 2 and 3, tab 2 holds the member samples 4
            // and 5. Each memo's Tag is the sample number returned on choice.
            const int n = page * 2 + k;
            const ReceiptSample s = receiptSample(n);
            auto *memo = new QPlainTextEdit(tab);
            memo->setObjectName(QStringLiteral("Memo%1").arg(n + 1));
            memo->setReadOnly(true);
            memo->setProperty("Tag", n);
            // A one-line sample's line template already ends with CR LF, so a blank line follows
            // it in the preview.
            setEditText(memo, s.head + QStringLiteral("\r\n") + s.line + QStringLiteral("\r\n") + s.foot);
            // Mouse events of a plain text edit arrive at its viewport, so the filter is installed
            // there.
            memo->viewport()->installEventFilter(this);
            samples[size_t(n)] = memo;
            row->addWidget(memo);
        }
        PageControl->addTab(tab, pages[page]);
    }
    PageControl->setCurrentIndex(0);
}

// Sets the choice before closing, so the caller can read chosen after ShowModal returns mrOk.
void TS004_1::Memo1Click(int tag)
{
    chosen = tag;
    setModalResult(basekit::mrOk);
}

bool TS004_1::eventFilter(QObject *watched, QEvent *event)
{
    // Only a double click chooses; single clicks select text as usual.
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (QPlainTextEdit *memo : samples) {
            if (memo && memo->viewport() == watched) {
                Memo1Click(memo->property("Tag").toInt());
                return true;
            }
        }
    }
    return TFrm_Base_Dialog::eventFilter(watched, event);
}

// --- TS004_2 ---

TS004_2::TS004_2(QWidget *owner)
    : TFrm_Base_Dialog(owner, Option::Skinned)
{
    setCaption(QStringLiteral("小票模板选择-从其他收银机"));
    DBGridEh = new widgets::TDBGridEh(ClientPanel);
    DBGridEh->setObjectName(QStringLiteral("DBGridEh"));
    DBGridEh->setReadOnly(true);
    DBGridEh->setDataSet(&AdoQry_Main);
    basekit::setColumns(*DBGridEh, {{.field = "ZD_ID", .title = "机号", .width = 50},
                                    {.field = "ZD_NAME", .title = "名称", .width = 100},
                                    {.field = "POSTOP", .title = "小票头", .width = 120},
                                    {.field = "POSDE", .title = "明细", .width = 120},
                                    {.field = "POSEND", .title = "小票尾", .width = 120},
                                    {.field = "POSSIZE", .title = "尺寸", .width = 40},
                                    {.field = "POSFont1", .title = "店名字号", .width = 50},
                                    {.field = "POSFont2", .title = "明细字号", .width = 50}});
    // A double click on a row works like OK, so the grid's current row is what the caller copies.
    DBGridEh->OnDblClick = [this](widgets::TDBGridEh &) { btn_okClick(); };
    ClientLayout->addWidget(DBGridEh);
}

bool TS004_2::LoadTerminalTemplates()
{
    // True when PosOpen returns nonzero. The caller ignores the result and reads the data set
    // state itself.
    return PosOpen(AdoQry_Main, terminalTemplatesSql()) != 0;
}

void TS004_2::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    setModalResult(basekit::mrOk);
}

// --- TS004 ---

TS004::TS004(const QString &programDir, QWidget *owner)
    : TFrm_Base_Dialog(owner, Option::Skinned)
    , programDir_(programDir)
{
    setCaption(QStringLiteral("POS终端设置"));
    QWidget *w = ClientPanel;
    auto *columns = new QHBoxLayout;
    ClientLayout->addLayout(columns);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);

    auto *title = new QGroupBox(QStringLiteral("标   题："), w);
    auto *titleForm = new QFormLayout(title);
    bsSkinEdit1 = new QLineEdit(title);
    bsSkinEdit1->setObjectName(QStringLiteral("bsSkinEdit1"));
    logo = new widgets::TLinkEdit(title);
    logo->setObjectName(QStringLiteral("logo"));
    logo->CheckBlank = false;
    logo->setToolTip(QStringLiteral("PNG格式图片 宽x高:(150x60)"));
    logo->OnButtonClick = [this](QObject *) { logoButtonClick(); };
    pngTovixLogo = new QLabel(title);
    pngTovixLogo->setObjectName(QStringLiteral("pngTovixLogo"));
    pngTovixLogo->setFixedSize(150, 60);
    pngTovixLogo->installEventFilter(this);
    titleForm->addRow(QStringLiteral("窗口标语："), bsSkinEdit1);
    titleForm->addRow(QStringLiteral("LOGO路径："), logo);
    titleForm->addRow(QString(), pngTovixLogo);
    left->addWidget(title);

    auto *net = new QGroupBox(QStringLiteral("网   络："), w);
    auto *netForm = new QFormLayout(net);
    OT1 = check(net, "OT1", QStringLiteral("登录即下载脱机数据(网络版有效)"));
    NUM3 = spin(net, "NUM3", 3, 10);
    netForm->addRow(OT1);
    netForm->addRow(QStringLiteral("隔           秒服务器无响应即自动切换成【离线】"), NUM3);
    left->addWidget(net);

    auto *hw = new QGroupBox(QStringLiteral("硬   件："), w);
    auto *hwForm = new QFormLayout(hw);
    chk1 = check(hw, "chk1", QStringLiteral("启用打印机"));
    chk31 = new QRadioButton(QStringLiteral("无驱"), hw);
    chk31->setObjectName(QStringLiteral("chk31"));
    chk32 = new QRadioButton(QStringLiteral("有驱动"), hw);
    chk32->setObjectName(QStringLiteral("chk32"));
    chk33 = check(hw, "chk33", QStringLiteral("结算时打印"));
    chk34 = check(hw, "chk34", QStringLiteral("边扫描边打印"));
    chk35 = check(hw, "chk35", QStringLiteral("上单打印完后即打印下单标题"));
    // Kept hidden, but showValues and values still carry their stored values through a save.
    for (QCheckBox *hidden : {chk33, chk34, chk35})
        hidden->hide();
    chk36 = check(hw, "chk36", QStringLiteral("进入系统即把打印开关置为开"));
    chk2 = check(hw, "chk2", QStringLiteral("启用顾显"));
    chk3 = check(hw, "chk3", QStringLiteral("启用钱箱"));
    cmb1 = combo(hw, "cmb1", kPorts);
    cmb2 = combo(hw, "cmb2", kBauds);
    CMB5 = combo(hw, "CMB5", {QString(), QStringLiteral("27,105"), QStringLiteral("27,100,51"),
                              QStringLiteral("29,86,1,0"), QStringLiteral("29,86,0")});
    cmb3 = combo(hw, "cmb3", kPorts);
    cmb4 = combo(hw, "cmb4", kBauds);
    // Not editable: its index is the drawer target used by the tests, 1 meaning the printer port.
    cmb7 = combo(hw, "cmb7", {QStringLiteral("接顾显"), QStringLiteral("接打印机")}, false);
    cmb8 = combo(hw, "cmb8", {QStringLiteral("2,77"), QStringLiteral("221"), QStringLiteral("27,112,0,60,255"),
                              QStringLiteral("27,112,0,128,128"), QStringLiteral("7"), QStringLiteral("7,28")});
    auto *driverRow = new QHBoxLayout;
    driverRow->addWidget(chk1);
    driverRow->addWidget(chk31);
    driverRow->addWidget(chk32);
    hwForm->addRow(driverRow);
    hwForm->addRow(chk36);
    hwForm->addRow(QStringLiteral("打印端口"), cmb1);
    hwForm->addRow(QStringLiteral("端口波特率"), cmb2);
    hwForm->addRow(QStringLiteral("切纸指令"), CMB5);
    hwForm->addRow(chk2);
    hwForm->addRow(QStringLiteral("顾显接口"), cmb3);
    hwForm->addRow(QStringLiteral("端口波特率"), cmb4);
    hwForm->addRow(chk3);
    hwForm->addRow(QStringLiteral("钱箱接口"), cmb7);
    hwForm->addRow(QStringLiteral("开钱箱指令"), cmb8);
    auto *tests = new QHBoxLayout;
    const QString testCaptions[4] = {QStringLiteral("测试打印"), QStringLiteral("预览小票"),
                                     QStringLiteral("测试顾显"), QStringLiteral("测试钱箱")};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QPushButton(testCaptions[i], hw);
        b->setObjectName(QStringLiteral("Button1_%1").arg(i + 1));
        // The tags 1 to 4 select print, preview, display and drawer in Button1Click.
        b->setProperty("Tag", i + 1);
        b->setAutoDefault(false);
        testButtons[size_t(i)] = b;
        tests->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] { runFormAction([this, i] { Button1Click(i + 1); }); });
    }
    hwForm->addRow(tests);
    left->addWidget(hw);

    auto *receipt = new QGroupBox(QStringLiteral("小   票："), w);
    auto *receiptForm = new QFormLayout(receipt);
    CMB6 = spin(receipt, "CMB6", 40, 300);
    CMB6->setSuffix(QStringLiteral("mm"));
    NUM1 = new QDoubleSpinBox(receipt);
    NUM1->setObjectName(QStringLiteral("NUM1"));
    NUM1->setRange(0.1, 3.0);
    NUM1->setDecimals(1);
    NUM1->setSingleStep(0.1);
    font_title = spin(receipt, "font_title", 8, 20);
    font_d = spin(receipt, "font_d", 8, 15);
    Memo1 = new QPlainTextEdit(receipt);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo3 = new QPlainTextEdit(receipt);
    Memo3->setObjectName(QStringLiteral("Memo3"));
    Memo2 = new QPlainTextEdit(receipt);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Label4 = new QPushButton(QStringLiteral("<<-上下调换"), receipt);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setFlat(true);
    Label4->setAutoDefault(false);
    connect(Label4, &QPushButton::clicked, this, [this] { Label4Click(); });
    Button4 = new QPushButton(QStringLiteral("从软件自带"), receipt);
    Button6 = new QPushButton(QStringLiteral("从其他收银机上传的模板"), receipt);
    Button7 = new QPushButton(QStringLiteral("保存模板到服务器"), receipt);
    for (QPushButton *b : {Button4, Button6, Button7})
        b->setAutoDefault(false);
    connect(Button4, &QPushButton::clicked, this, [this] { runFormAction([this] { Button4Click(); }); });
    connect(Button6, &QPushButton::clicked, this, [this] { runFormAction([this] { Button6Click(); }); });
    connect(Button7, &QPushButton::clicked, this, [this] { runFormAction([this] { Button7Click(); }); });
    receiptForm->addRow(QStringLiteral("小票打印尺寸"), CMB6);
    receiptForm->addRow(QStringLiteral("小票打印延时"), NUM1);
    receiptForm->addRow(QStringLiteral("有驱打印时店名字号："), font_title);
    receiptForm->addRow(QStringLiteral("有驱打印时明细字号："), font_d);
    receiptForm->addRow(new QLabel(QStringLiteral("换行请输入(ctrl+回车)"), receipt));
    receiptForm->addRow(QStringLiteral("小票头"), Memo1);
    auto *lineRow = new QHBoxLayout;
    lineRow->addWidget(Memo3);
    lineRow->addWidget(Label4);
    receiptForm->addRow(QStringLiteral("明细"), lineRow);
    receiptForm->addRow(QStringLiteral("小票尾"), Memo2);
    auto *sources = new QHBoxLayout;
    sources->addWidget(Button4);
    sources->addWidget(Button6);
    sources->addWidget(Button7);
    receiptForm->addRow(sources);
    right->addWidget(receipt);

    auto *other = new QGroupBox(QStringLiteral("其  他："), w);
    auto *otherForm = new QFormLayout(other);
    FF1 = check(other, "FF1", QStringLiteral("抹零"));
    FF2 = check(other, "FF2", QStringLiteral("现金券"));
    FF3 = check(other, "FF3", QStringLiteral("会员储值卡"));
    FF4 = check(other, "FF4", QStringLiteral("银联"));
    OT2 = check(other, "OT2", QStringLiteral("找零不可大于100"));
    OT3 = check(other, "OT3", QStringLiteral("隐藏岚拓软件的LOGO"));
    OT4 = check(other, "OT4", QStringLiteral("结算将合计显示为找零"));
    auto *pays = new QHBoxLayout;
    for (QCheckBox *c : {FF1, FF2, FF3, FF4})
        pays->addWidget(c);
    otherForm->addRow(pays);
    otherForm->addRow(OT2);
    otherForm->addRow(OT3);
    otherForm->addRow(OT4);
    NUM2 = spin(other, "NUM2", 0, 365);
    otherForm->addRow(QStringLiteral("隔           分钟无操作即锁屏"), NUM2);
    chkparam19 = spin(other, "chkparam19", 0, 2);
    otherForm->addRow(QStringLiteral("金额小数位数："), chkparam19);
    chkparam20_1 = new QRadioButton(QStringLiteral("四舍五入"), other);
    chkparam20_2 = new QRadioButton(QStringLiteral("直接进位"), other);
    chkparam20_3 = new QRadioButton(QStringLiteral("直接抹去"), other);
    auto *methods = new QHBoxLayout;
    for (QRadioButton *r : {chkparam20_1, chkparam20_2, chkparam20_3})
        methods->addWidget(r);
    // The methods under their caption: beside the long captions of this
    // group they would widen the dialog past 800x600.
    otherForm->addRow(new QLabel(QStringLiteral("金额计算方法："), other));
    otherForm->addRow(methods);
    // Index 0 is no key, and indexes 1 to 11 are F1 to F11. The stored setting is the index.
    QStringList keys = {QString()};
    for (int i = 1; i <= 11; ++i)
        keys << QStringLiteral("F%1").arg(i);
    MINKEY = combo(other, "MINKEY", keys, false);
    otherForm->addRow(QStringLiteral("最小化到托盘快捷键"), MINKEY);
    right->addWidget(other);

    // For an editable box, key presses go to its line edit, so the filter watches both. MINKEY has
    // no line edit, so only the box itself is watched.
    for (QComboBox *c : {cmb2, CMB5, cmb4, cmb8, MINKEY}) {
        if (c->lineEdit())
            c->lineEdit()->installEventFilter(this);
        c->installEventFilter(this);
    }

    // Runs last because it fills widgets that must all exist by now.
    FormCreate();
}

// When the dialog is destroyed, the receipt output is handed an empty renderer, so it stops using
// the one built for this dialog.
TS004::~TS004()
{
    if (registered_)
        registerReceiptReports(nullptr);
}

void TS004::FormCreate()
{
    // The preview's own picture, the till's picture of the resource library,
    // until a logo file replaces it.
    if (res::loadTovixRes()) {
        // Shown only when the resource library loaded and holds the picture. A logo file named in
        // the settings replaces it in showValues.
        const QPixmap own = res::picture(QStringLiteral("LOAD_POS"));
        if (!own.isNull())
            pngTovixLogo->setPixmap(own.scaled(pngTovixLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    const std::pair<QPlainTextEdit *, const char *> memos[] = {
        {Memo1, "POSTOP"}, {Memo2, "POSEND"}, {Memo3, "POSDE"}};
    for (const auto &[memo, name] : memos) {
        // A template file that cannot be read leaves its box empty.
        if (const auto text = readTemplateFile(templateFilePath(programDir_, QLatin1String(name))))
            setEditText(memo, *text);
    }
    text::IniFile ini(mainSettingsPath(programDir_));
    read_ = readTerminalSettings(ini);
    showValues(read_);
    writeReceiptSwitches(ini, read_);
    // GPOSPARAM19 is set from the file as read, before the cashier changes anything.
    U_glo().GPOSPARAM19 = read_.chkparam19;
}

// Index settings outside their box's range show the first item. chkparam20 1 selects the first
// rounding method, 2 the second, and any other value the third.
void TS004::showValues(const TillSettings &s)
{
    FF1->setChecked(s.FF1);
    FF2->setChecked(s.FF2);
    FF3->setChecked(s.FF3);
    FF4->setChecked(s.FF4);
    bsSkinEdit1->setText(s.STR1);
    logo->setText(s.LOGO);
    if (!s.LOGO.isEmpty())
        loadLogo(s.LOGO);
    chk1->setChecked(s.CHK1);
    chk2->setChecked(s.CHK2);
    chk3->setChecked(s.CHK3);
    chk31->setChecked(s.CHK31);
    chk32->setChecked(s.CHK32);
    chk33->setChecked(s.CHK33);
    chk34->setChecked(s.CHK34);
    chk35->setChecked(s.CHK35);
    chk36->setChecked(s.CHK36);
    setComboText(cmb1, s.cmb1);
    setComboText(cmb2, s.cmb2);
    setComboText(cmb3, s.cmb3);
    setComboText(cmb4, s.cmb4);
    setComboText(CMB5, s.cmb5);
    setComboText(cmb8, s.cmb8);
    cmb7->setCurrentIndex(s.cmb7 >= 0 && s.cmb7 < cmb7->count() ? s.cmb7 : 0);
    CMB6->setValue(s.cmb6);
    OT1->setChecked(s.OT1);
    OT2->setChecked(s.OT2);
    OT3->setChecked(s.OT3);
    OT4->setChecked(s.OT4);
    NUM1->setValue(s.NUM1);
    NUM2->setValue(s.NUM2);
    NUM3->setValue(s.NUM3);
    MINKEY->setCurrentIndex(s.MINKEY >= 0 && s.MINKEY < MINKEY->count() ? s.MINKEY : 0);
    font_title->setValue(s.font_title);
    font_d->setValue(s.font_d);
    chkparam19->setValue(s.chkparam19);
    (s.chkparam20 == 1 ? chkparam20_1 : s.chkparam20 == 2 ? chkparam20_2 : chkparam20_3)->setChecked(true);
}

TillSettings TS004::values() const
{
    // Starting from the settings as read keeps every field this dialog has no widget for.
    TillSettings s = read_;
    s.FF1 = FF1->isChecked();
    s.FF2 = FF2->isChecked();
    s.FF3 = FF3->isChecked();
    s.FF4 = FF4->isChecked();
    s.OT1 = OT1->isChecked();
    s.OT2 = OT2->isChecked();
    s.OT3 = OT3->isChecked();
    s.OT4 = OT4->isChecked();
    s.STR1 = bsSkinEdit1->text();
    s.LOGO = logo->text();
    s.CHK1 = chk1->isChecked();
    s.CHK31 = chk31->isChecked();
    s.CHK32 = chk32->isChecked();
    s.CHK33 = chk33->isChecked();
    s.CHK34 = chk34->isChecked();
    s.CHK35 = chk35->isChecked();
    s.CHK36 = chk36->isChecked();
    s.CHK2 = chk2->isChecked();
    s.CHK3 = chk3->isChecked();
    s.cmb1 = cmb1->currentText();
    s.cmb2 = cmb2->currentText();
    s.cmb5 = CMB5->currentText();
    s.cmb3 = cmb3->currentText();
    s.cmb4 = cmb4->currentText();
    s.cmb7 = cmb7->currentIndex();
    s.cmb8 = cmb8->currentText();
    s.cmb6 = CMB6->value();
    s.NUM1 = NUM1->value();
    s.NUM2 = NUM2->value();
    s.NUM3 = NUM3->value();
    s.font_title = font_title->value();
    s.font_d = font_d->value();
    s.chkparam19 = chkparam19->value();
    // No method checked counts as 3, the same as the third button.
    s.chkparam20 = chkparam20_1->isChecked() ? 1 : chkparam20_2->isChecked() ? 2 : 3;
    s.MINKEY = MINKEY->currentIndex();
    return s;
}

// Bill rows given and not empty replace the stored ones. Otherwise the earlier rows stay, and the
// tests fall back to testPrintLines only while none were ever given.
void TS004::ShowSettings(const QString &terminalId, std::optional<std::vector<TicketLine>> billLines)
{
    terminalId_ = terminalId;
    if (billLines && !billLines->empty())
        billLines_ = std::move(*billLines);
}

// The renderer is built once and kept across calls, and registered_ lets the destructor withdraw
// it.
void TS004::RegisterReports()
{
    if (!renderer)
        renderer = std::make_shared<devices::QtReceiptRenderer>(this);
    registerReceiptReports(renderer);
    registered_ = true;
    // titl becomes the head template's first line, or empty when the head is empty.
    U_glo().titl = textLines(U_glo().POSTOP).value(0);
}

void TS004::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    const TillSettings s = values();
    // Refused only when the printer runs without the driver, the display is enabled and both port
    // texts are equal. For example, COM1 for both is refused, but not with the driver.
    if (s.CHK1 && s.CHK31 && s.CHK2 && s.cmb1 == s.cmb3) {
        DISPINFO(QStringLiteral("打印机端口不能和顾显的端口相同:") + s.cmb1, MsgNotice);
        return;
    }
    const std::pair<QPlainTextEdit *, const char *> memos[] = {
        {Memo1, "POSTOP"}, {Memo2, "POSEND"}, {Memo3, "POSDE"}};
    // Each file is written before any global changes. The first file that fails stops the save,
    // and the dialog stays open.
    for (const auto &[memo, name] : memos) {
        const QString path = templateFilePath(programDir_, QLatin1String(name));
        if (!writeTemplateFile(path, editText(memo))) {
            DISPINFO(QStringLiteral("小票模板保存失败:") + path, MsgFailure);
            return;
        }
    }
    auto &g = U_glo();
    g.POSTOP = templateText(editText(Memo1));
    g.POSDE = templateText(editText(Memo3));
    g.POSEND = templateText(editText(Memo2));
    text::IniFile ini(mainSettingsPath(programDir_));
    // read_ and the globals take the new settings only after the settings file was written.
    if (!writeTerminalSettings(ini, s)) {
        DISPINFO(QStringLiteral("设置保存失败:") + ini.fileName(), MsgFailure);
        return;
    }
    read_ = s;
    applyTerminalGlobals(s);
    setModalResult(basekit::mrOk);
}

// Opens the tested serial port at the chosen baud. A port that needs no opening returns true with
// *opened 0, and wasOpen is left as the caller set it. On success, *opened is the port number to
// give closeTestPort.
bool TS004::openTestPort(const QString &port, const QString &baud, const QString &failureText, int *opened,
                         bool *wasOpen)
{
    *opened = 0;
    const auto number = testPortNumber(port, chk31->isChecked());
    if (!number)
        return true;
    // Only the tested port is (re)opened: the ports the till opened at
    // start-up stay open.
    *wasOpen = *number > 0 && devices::com_isOpen(*number);
    // com_init returning 0 is a failure. A baud text that is not a number turns into 0 through
    // toInt.
    if (devices::com_init(*number, baud.trimmed().toInt()) == 0) {
        // Runs before the message, so a port the till had open is restored even when the test
        // could not open it.
        closeTestPort(*number, *wasOpen);
        DISPINFO(failureText, MsgNotice);
        return false;
    }
    *opened = *number;
    return true;
}

// A port the test opened is closed again. One the till had open goes back to its printer or
// display baud, when that role uses it with its serial flag set. Otherwise the port stays at the
// test baud.
void TS004::closeTestPort(int port, bool wasOpen)
{
    if (port <= 0)
        return;
    if (!wasOpen) {
        devices::com_close(port);
        return;
    }
    // Back to the baud rate the till opened it with.
    const auto &g = U_glo();
    // The globals are the settings the till runs with, not the values now shown in the dialog.
    if (devices::comPortNumber(g.printmode) == port && g.GCOMPRN)
        devices::com_init(port, g.printbt.trimmed().toInt());
    else if (devices::comPortNumber(g.gsmode) == port && g.GCOMGS)
        devices::com_init(port, g.gsbt.trimmed().toInt());
}

// Tag 1 test-prints, 2 previews, 3 lights the display and 4 kicks the drawer. The preview opens no
// port.
void TS004::Button1Click(int tag)
{
    // Index 1 means the drawer hangs on the printer, so the printer port is opened for it.
    // Otherwise the display port is.
    const bool drawerOnPrinter = cmb7->currentIndex() == 1;
    int opened = 0;
    bool wasOpen = false;
    if (tag == 1 || (tag == 4 && drawerOnPrinter)) {
        if (!openTestPort(cmb1->currentText(), cmb2->currentText(),
                          QStringLiteral("初始化 打印机端口:【") + cmb1->currentText()
                              + QStringLiteral("】失败!请确认本机是否配备此端口"),
                          &opened, &wasOpen))
            return;
    } else if (tag == 3 || tag == 4) {
        if (!openTestPort(cmb3->currentText(), cmb4->currentText(),
                          QStringLiteral("初始化 顾显端口:【") + cmb3->currentText()
                              + QStringLiteral("】失败!请确认本机是否配备此端口"),
                          &opened, &wasOpen))
            return;
    }
    // Closes or restores the opened port on every way out of this method, an exception included.
    struct Closer {
        TS004 *dialog;
        int port;
        bool wasOpen;
        ~Closer() { dialog->closeTestPort(port, wasOpen); }
    } closer{this, opened, wasOpen};

    switch (tag) {
    case 1:
    case 2: {
        TicketPrint t;
        t.lines = billLines_.empty() ? testPrintLines() : billLines_;
        // Fixed number texts, so fillFoot never throws for a test receipt.
        t.due = QStringLiteral("999.9");
        t.writeOff = QStringLiteral("1000");
        t.coupon = QStringLiteral("0.9");
        t.storedValue = QStringLiteral("10");
        t.bankCard = QStringLiteral("1000");
        t.cash = QStringLiteral("0.9");
        t.change = QStringLiteral("10");
        t.head = templateText(editText(Memo1));
        t.foot = templateText(editText(Memo2));
        t.line = templateText(editText(Memo3));
        t.billNumber = QStringLiteral("XXXXXXXXXXX");
        t.timeText = QStringLiteral("2000-01-01 00:00:01");
        t.terminal = QStringLiteral("00");
        t.cashier = QStringLiteral("0000");
        t.port = cmb1->currentText();
        t.width = CMB6->value();
        t.withDriver = chk32->isChecked();
        t.preview = tag == 2;
        t.titleFontSize = font_title->value();
        t.lineFontSize = font_d->value();
        // Cumulative points print as 0. The bill points stay empty, so they print as stars.
        t.memberPoints = QStringLiteral("0");
        // A port that cannot be written has shown its box already.
        if (const os::PrintResult r = PrintTicket(t); !r.ok() && t.withDriver)
            DISPINFO(r.failure, MsgFailure);
        break;
    }
    // Four lamp commands, each with its own sample amount.
    case 3: {
        const QString port = cmb3->currentText();
        ShowOnDisplay(QStringLiteral("1"), QStringLiteral("111111.11"), port);
        ShowOnDisplay(QStringLiteral("2"), QStringLiteral("222222.22"), port);
        ShowOnDisplay(QStringLiteral("3"), QStringLiteral("333333.33"), port);
        ShowOnDisplay(QStringLiteral("4"), QStringLiteral("888888.88"), port);
        break;
    }
    case 4:
        // force=true kicks the drawer even when the drawer box is unchecked.
        OpenCashDrawer(cmb1->currentText(), cmb3->currentText(), cmb8->currentText(), cmb7->currentIndex(), true);
        break;
    default:
        break;
    }
}

// The picker is created once and reused. Cancelling, or closing it without a choice, leaves the
// edit boxes unchanged.
void TS004::Button4Click()
{
    if (!samples_)
        samples_ = new TS004_1(this);
    if (samples_->ShowModal() != basekit::mrOk || samples_->chosen < 0)
        return;
    const ReceiptSample s = receiptSample(samples_->chosen);
    Memo1->clear();
    Memo3->clear();
    Memo2->clear();
    setEditText(Memo1, s.head);
    setEditText(Memo3, s.line);
    setEditText(Memo2, s.foot);
    // The width follows the driver mode. With neither radio button checked, the width box keeps
    // its value.
    if (chk31->isChecked())
        CMB6->setValue(s.widthNoDriver);
    if (chk32->isChecked())
        CMB6->setValue(s.widthDriver);
}

void TS004::Button6Click()
{
    if (U_glo().ftj) {
        DISPINFO(offlineFunctionText(), MsgNotice);
        return;
    }
    if (!terminals_)
        terminals_ = new TS004_2(this);
    // Reloaded each time, so templates stored meanwhile by other terminals appear.
    terminals_->LoadTerminalTemplates();
    if (terminals_->ShowModal() != basekit::mrOk)
        return;
    // The data set's current row is what gets copied, the row chosen in the grid.
    data::ClientDataSet &d = terminals_->AdoQry_Main;
    if (!d.active() || d.isEmpty())
        return;
    setEditText(Memo1, d.fieldByName(QStringLiteral("POSTOP"))->asString());
    setEditText(Memo2, d.fieldByName(QStringLiteral("POSEND"))->asString());
    setEditText(Memo3, d.fieldByName(QStringLiteral("POSDE"))->asString());
    // A null field leaves its box unchanged. Otherwise the number is truncated and the spin box
    // clamps it. For example, 80.0 gives 80, and a paper width of 30 becomes the minimum of 40.
    const auto number = [&](const char *name, QSpinBox *box) {
        const data::Field *f = d.fieldByName(QLatin1String(name));
        if (!f->isNull())
            box->setValue(int(f->asFloat()));
    };
    number("POSSIZE", CMB6);
    number("POSFont1", font_title);
    number("POSFont2", font_d);
}

// The raw edit texts are passed on, and saveTemplatesSql normalises them. The terminal id is the
// one ShowSettings gave, or empty if it was never called.
void TS004::Button7Click()
{
    TerminalTemplates t;
    t.head = editText(Memo1);
    t.line = editText(Memo3);
    t.foot = editText(Memo2);
    t.paperWidth = QString::number(CMB6->value());
    t.titleFont = QString::number(font_title->value());
    t.lineFont = QString::number(font_d->value());
    // Success and failure are both shown by saveTemplatesToServer itself.
    saveTemplatesToServer(t, terminalId_);
}

void TS004::Label4Click()
{
    if (const auto swapped = swapLineTemplate(editText(Memo3)))
        setEditText(Memo3, *swapped);
}

void TS004::logoButtonClick()
{
    const QString file = tovix::widgets::chooseOpenFile(this, QString(), QString(), QStringLiteral("*.png"));
    // An empty name, as on cancel, keeps the current logo.
    if (file.isEmpty())
        return;
    logo->setText(file);
    loadLogo(file);
}

void TS004::loadLogo(const QString &file)
{
    QPixmap png;
    // Only PNG files load. A file that fails keeps the picture already shown.
    if (png.load(file, "PNG"))
        pngTovixLogo->setPixmap(png.scaled(pngTovixLogo->size(), Qt::KeepAspectRatio));
}

// Both report value handlers pass straight through to the receipt output's values by name.
QString TS004::frxReport58GetValue(const QString &name) const
{
    return rawReportValue(name);
}

QString TS004::rep_drvGetValue(const QString &name) const
{
    return driverReportValue(name);
}

// True for one of the five number-only boxes, whether the event reached the box or its line edit.
bool TS004::digitsOnly(const QObject *watched) const
{
    for (const QComboBox *c : {cmb2, CMB5, cmb4, cmb8, MINKEY}) {
        if (watched == c || (c->lineEdit() && watched == c->lineEdit()))
            return true;
    }
    return false;
}

bool TS004::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the logo picture opens the file chooser, the same as the logo box's button.
    if (watched == pngTovixLogo && event->type() == QEvent::MouseButtonRelease) {
        logoButtonClick();
        return true;
    }
    if (event->type() == QEvent::KeyPress && digitsOnly(watched)) {
        // The baud-rate, command and hot-key boxes take digits and Backspace only.
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString typed = key->text();
        // Swallowed are keys whose text starts with a printable character and is not one digit,
        // Backspace excepted. A comma or a letter is dropped, while arrows and Ctrl combinations
        // pass.
        if (!typed.isEmpty() && key->key() != Qt::Key_Backspace && typed.at(0).isPrint()
            && !(typed.size() == 1 && typed.at(0) >= QLatin1Char('0') && typed.at(0) <= QLatin1Char('9')))
            return true;
    }
    return TFrm_Base_Dialog::eventFilter(watched, event);
}

} // namespace tovix::cashier
