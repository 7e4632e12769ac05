/*
 * Builds and runs the sale screen's small modal dialogs. Each constructor puts its widgets into
 * the base dialog's ClientPanel and ClientLayout, and hides whichever base buttons its own keys or
 * links replace; each dialog ends through setModalResult. The Show methods (ShowLock,
 * ShowBillDate, show, ShowRedemption) reset the state a reused instance carries, so call them
 * before each modal run. RowChooser copies a ResultSet into its own ClientDataSet and returns a
 * 0-based row. TS013 reads its rules from d705 and checks a chosen rule with redemptionRefusal
 * before it accepts.
 */
#include "cashier/sale/sale_dialogs.h"

#include "platform/basekit/forms/grid_columns.h"
#include "platform/core/clock.h"
#include "cashier/sale/sale_rules.h"
#include "cashier/store/sys_global.h"
#include "platform/basekit/data/dataset_calls.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/os/process_launcher.h"
#include "platform/widgets/grid/db_grid.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>

namespace tovix::cashier {

using widgets::CellParams;
using widgets::GridCell;
using widgets::TColumnEh;
using widgets::TColumnFooterEh;
using widgets::FooterValueType;

using basekit::mrNo;
using basekit::mrOk;

// Unlocks only when the query succeeds and returns at least one row for the user and the MD5
// digest of the typed text, so a failed query counts as a wrong password.
bool passwordUnlocks(const QString &userId, const QString &typed)
{
    tovix::ResultSet rs;
    return PosOpen(rs, unlockSql(userId, basekit::GetMD5(typed))) && !rs.rows.empty();
}

// ------------------------------------------------------------------ TS002

TS002::TS002(QWidget *owner) : TFrm_Base_Dialog(owner)
{
    setCaption(QStringLiteral("系统已锁屏，请输入解锁密码"));
    auto *who = new QLabel(QStringLiteral("收银员："), ClientPanel);
    USER_NAME = new QLabel(ClientPanel);
    USER_NAME->setObjectName(QStringLiteral("USER_NAME"));
    auto *pw = new QLabel(QStringLiteral("密  码："), ClientPanel);
    PASSWORD = new QLineEdit(ClientPanel);
    PASSWORD->setObjectName(QStringLiteral("PASSWORD"));
    PASSWORD->setEchoMode(QLineEdit::Password);
    Label2 = new QLabel(QStringLiteral("输入的密码不正确!"), ClientPanel);
    Label2->setObjectName(QStringLiteral("Label2"));
    // Stays hidden until a try fails.
    Label2->hide();
    for (QWidget *w : {static_cast<QWidget *>(who), static_cast<QWidget *>(USER_NAME), static_cast<QWidget *>(pw),
                       static_cast<QWidget *>(PASSWORD), static_cast<QWidget *>(Label2)})
        ClientLayout->addWidget(w);
    // With both base buttons hidden, Enter is the only way out, because FormKeyDown swallows
    // Escape.
    btn_ok->hide();
    btn_Cancel->hide();
    // The lambda reads G_UserId on every call, not at construction, so it always checks whoever is
    // logged in at that moment.
    check = [](const QString &typed) { return passwordUnlocks(basekit::U_glo().G_UserId, typed); };
}

void TS002::ShowLock(const QString &userName)
{
    USER_NAME->setText(userName);
    // Resets the flag so that a dialog reused for a second lock blocks closing again, and clears
    // what was left from the last try.
    unlocked_ = false;
    PASSWORD->clear();
    Label2->hide();
    PASSWORD->setFocus();
}

void TS002::FormKeyPress(QChar &ch)
{
    // A single quote becomes a null QChar and never reaches the field, so the password can never
    // contain one.
    if (ch == u'\'')
        ch = QChar();
}

void TS002::FormKeyDown(int &key, Qt::KeyboardModifiers)
{
    // Every key hides the error text, so it goes away as soon as the user types again.
    Label2->hide();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Zeroing the key stops the base dialog from acting on Enter as well.
        key = 0;
        tryUnlock();
    } else if (key == Qt::Key_Escape) {
        // Escape is swallowed so that it cannot dismiss the lock.
        key = 0;
    }
}

void TS002::tryUnlock()
{
    // With check unset, no password unlocks.
    if (check && check(PASSWORD->text())) {
        unlocked_ = true;
        setModalResult(mrOk);
        return;
    }
    // Selecting the wrong text lets the next keystrokes replace it.
    PASSWORD->selectAll();
    Label2->show();
}

void TS002::closeEvent(QCloseEvent *e)
{
    // Window-manager close requests are ignored until a correct password has set unlocked_.
    if (!unlocked_) {
        e->ignore();
        return;
    }
    TFrm_Base_Dialog::closeEvent(e);
}

// ------------------------------------------------------------------ Ts011

bool shutdownAvailable(const os::Command &command)
{
    // The command must be non-empty and its program must resolve through PATH lookup.
    return !command.isEmpty() && !QStandardPaths::findExecutable(command.program).isEmpty();
}

Ts011::Ts011(QWidget *owner) : TFrm_Base_Dialog(owner)
{
    setCaption(QStringLiteral("关闭系统"));
    // Each tag goes into the link's href and comes back through linkActivated. For example, tag 3
    // becomes href "3", and "3".toInt() gives exitclick(3).
    const struct {
        int tag;
        const char *text;
    } links[] = {{1, "ESC:返回收银系统"}, {2, "X :退出返回桌面"}, {3, "C :退出并关机(注意：将会关闭计算机)"}};
    for (const auto &l : links) {
        auto *label = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(l.tag).arg(QString::fromUtf8(l.text)),
                                 ClientPanel);
        label->setObjectName(QStringLiteral("link%1").arg(l.tag));
        // An href that is not a number gives toInt 0, which falls to exitclick's default branch
        // and does nothing.
        connect(label, &QLabel::linkActivated, this, [this](const QString &tag) { exitclick(tag.toInt()); });
        ClientLayout->addWidget(label);
    }
    btn_ok->hide();
    btn_Cancel->hide();
    // The default is evaluated on every press of C, so the command is parsed and looked up again
    // each time.
    mayPowerOff = [] {
        // The settings name the command; without it or its program the till cannot power off.
        return shutdownAvailable(os::parseCommand(QString::fromLatin1(os::kDefaultShutdown)));
    };
}

void Ts011::exitclick(int tag)
{
    // Tags 2 and 3 both close with mrNo, so the caller tells them apart only by PowerOff.
    switch (tag) {
    case 1:
        setModalResult(mrOk);
        break;
    case 2:
        setModalResult(mrNo);
        break;
    case 3:
        // When power-off is refused, the dialog stays open and PowerOff stays false.
        if (!mayPowerOff || !mayPowerOff()) {
            basekit::DISPINFO(QStringLiteral("本机不允许收银系统关闭计算机，请退出后再关机!"), basekit::MsgNotice);
            return;
        }
        PowerOff = true;
        setModalResult(mrNo);
        break;
    default:
        break;
    }
}

void Ts011::FormKeyDown(int &key, Qt::KeyboardModifiers)
{
    int tag = 0;
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_1:
        tag = 1;
        break;
    case Qt::Key_X:
    case Qt::Key_2:
        tag = 2;
        break;
    case Qt::Key_C:
    case Qt::Key_3:
        tag = 3;
        break;
    // Keys that map to no tag are left unzeroed, so the base dialog still handles them.
    default:
        return;
    }
    key = 0;
    exitclick(tag);
}

// ------------------------------------------------------------------ TS012

TS012::TS012(QWidget *owner) : TFrm_Base_Dialog(owner)
{
    setCaption(QStringLiteral("开单日期设定"));
    rb1 = new QRadioButton(QStringLiteral("将开单日期改为:"), ClientPanel);
    rb1->setObjectName(QStringLiteral("rb1"));
    // Starts at today until ShowBillDate supplies a stored date.
    BDATE = new QDateEdit(tovix::today(), ClientPanel);
    BDATE->setObjectName(QStringLiteral("BDATE"));
    BDATE->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    BDATE->setCalendarPopup(true);
    rb2 = new QRadioButton(QStringLiteral("自动默认开单日期为本机时间"), ClientPanel);
    rb2->setObjectName(QStringLiteral("rb2"));
    ClientLayout->addWidget(rb1);
    ClientLayout->addWidget(BDATE);
    ClientLayout->addWidget(rb2);
    for (const char *note : {"系统提示：将开单日期更改后，系统开出单据一直以更改后的日期保存。",
                             "更改的日期必须在进销存期间内，否则保存将提示日期出错。",
                             "用途：因系统故障，网络问题不能及时录入单据，隔日录入时需更改日期后再录入"}) {
        auto *l = new QLabel(QString::fromUtf8(note), ClientPanel);
        l->setWordWrap(true);
        ClientLayout->addWidget(l);
    }
}

void TS012::ShowBillDate(bool automatic, const QString &date)
{
    (automatic ? rb2 : rb1)->setChecked(true);
    // Only the first 10 characters are parsed, so a value with a trailing time still yields its
    // date. An unparsable value leaves BDATE unchanged, which is today on the first show.
    const QDate d = QDate::fromString(date.left(10), QStringLiteral("yyyy-MM-dd"));
    if (d.isValid())
        BDATE->setDate(d);
}

BillDateChoice TS012::choice() const
{
    // automatic is true only when rb2 is checked. The date is returned even when automatic is set.
    return {rb2->isChecked(), BDATE->date()};
}

void TS012::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    // Sets mrOk after the base handler has run, so OK always ends with mrOk.
    setModalResult(mrOk);
}

// ------------------------------------------------------------------ choosers

RowChooser::RowChooser(QWidget *owner, const QString &caption, const std::vector<basekit::ColumnDescription> &columns,
                       bool emptyIgnoresKeys)
    : TFrm_Base_Dialog(owner), emptyIgnoresKeys_(emptyIgnoresKeys)
{
    setCaption(caption);
    DBGridEh1 = new TDBGridEh(ClientPanel);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setRowSelect(true);
    basekit::setColumns(*DBGridEh1, columns);
    // Double-clicking an empty list does nothing.
    DBGridEh1->OnDblClick = [this](TDBGridEh &) {
        if (!Data.isEmpty())
            setModalResult(mrOk);
    };
    // Selected rows are painted in fixed colours, white on blue-grey, and every other row black on
    // white.
    DBGridEh1->OnGetCellParams = [](TDBGridEh &, const GridCell &cell, CellParams &p) {
        if (cell.selected) {
            p.background = QColor(0x80, 0x80, 0xC0);
            p.fontColor = Qt::white;
        } else {
            p.background = Qt::white;
            p.fontColor = Qt::black;
        }
    };
    ClientLayout->addWidget(DBGridEh1);
    // Only Cancel stays visible; Enter or a double-click accepts.
    btn_ok->hide();
    resize(760, 420);
}

void RowChooser::show(const tovix::ResultSet &rows)
{
    // The grid is detached before the dataset is closed and refilled. The fields are cleared
    // because each result set may bring different columns.
    DBGridEh1->setDataSet(nullptr);
    Data.close();
    Data.clearFields();
    Data.loadFromResultSet(rows);
    DBGridEh1->setDataSet(&Data);
    // The cursor starts on the first row, so Enter right away picks row 0.
    Data.first();
    DBGridEh1->view()->setFocus();
}

int RowChooser::chosenRow() const
{
    // recNo is 1-based, so recNo 3 gives row 2. An empty list gives -1.
    return Data.isEmpty() ? -1 : Data.recNo() - 1;
}

int RowChooser::choose(const tovix::ResultSet &rows)
{
    show(rows);
    // Any result other than mrOk gives -1, even when rows were shown.
    return ShowModal() == mrOk ? chosenRow() : -1;
}

void RowChooser::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    // For choosers built with emptyIgnoresKeys, an empty list swallows every key, Escape included,
    // so only Cancel or a window close ends the dialog.
    if (Data.isEmpty() && emptyIgnoresKeys_) {
        key = 0;
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        // Enter on an empty list is consumed but accepts nothing.
        if (!Data.isEmpty())
            setModalResult(mrOk);
        return;
    }
    TFrm_Base_Dialog::FormKeyDown(key, mods);
}

RowChooser *newTS009(QWidget *owner)
{
    // The last argument is true, so an empty item search ignores all keys.
    auto *d = new RowChooser(owner,
                             QStringLiteral("商品资料检索:只列出符合条件的前20条商品信息,您应该输入更长的条码信息以检索更准确的商品信息"),
                             {{.field = "WL_ID", .title = "商品代号"},
                              {.field = "tm", .title = "条码"},
                              {.field = "WL_NAME", .title = "商品名称"},
                              {.field = "WL_GG", .title = "规格"},
                              {.field = "DW_NAME", .title = "单位"},
                              {.field = "ODJ", .title = "原价"},
                              {.field = "SJ", .title = "售价"},
                              {.field = "VIPSJ", .title = "会员价"},
                              {.field = "FNAME", .title = "促销"}},
                             true);
    d->setObjectName(QStringLiteral("TS009"));
    return d;
}

RowChooser *newTS015(QWidget *owner)
{
    // The last argument is false, so Escape on an empty member list still reaches the base dialog.
    auto *d = new RowChooser(owner, QStringLiteral("会员选择"),
                             {{.field = "VIPID", .title = "卡号"},
                              {.field = "VIPNAME", .title = "称呼"},
                              {.field = "VIPTEL", .title = "电 话"},
                              {.field = "BIRDATE", .title = "生 日"},
                              {.field = "VIPGRARD", .title = "等 级"},
                              {.field = "VIPZK", .title = "折 扣"},
                              {.field = "VIPF", .title = "积 分"},
                              {.field = "BDATE", .title = "开卡日期 "}},
                             false);
    d->setObjectName(QStringLiteral("TS015"));
    return d;
}

// ------------------------------------------------------------------ TS013

QString redemptionRefusal(bool allowed, int points, double ruleVipf)
{
    if (!allowed)
        return QStringLiteral("积分换购 功能 必须先选定会员 且有权限才可以进行!");
    // Rule VIPF values are negative. A rule of -500 is refused with 300 points (300 < 500) and
    // allowed with 500 points. An empty string means allowed.
    if (points < -ruleVipf)
        return QStringLiteral("该会员 积分不足选定本项!");
    return {};
}

TS013::TS013(QWidget *owner) : TFrm_Base_Dialog(owner)
{
    setObjectName(QStringLiteral("TS013"));
    setCaption(QStringLiteral("积分换购设定"));
    Heading = new QLabel(ClientPanel);
    Heading->setObjectName(QStringLiteral("Heading"));
    DBGridEh1 = new TDBGridEh(ClientPanel);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setRowSelect(true);
    basekit::setColumns(*DBGridEh1, {{.field = "VIPF", .title = "积分"},
                                     {.field = "VIPFM", .title = "代金"},
                                     {.field = "NOTE", .title = "描述", .width = 260}});
    // A double-click goes through the same checks as OK.
    DBGridEh1->OnDblClick = [this](TDBGridEh &) { btn_okClick(); };
    ClientLayout->addWidget(Heading);
    ClientLayout->addWidget(DBGridEh1);
    ClientLayout->addWidget(new QLabel(QStringLiteral("系统提示：如本单参与积分换购，将不设找零，且本单不积分。"), ClientPanel));
    resize(520, 380);
}

void TS013::ShowRedemption(const QString &card, const QString &name, const QString &points, bool hasCard, bool right)
{
    // A rule may be confirmed only with both a member card and the right; otherwise the dialog is
    // view-only.
    allowed_ = hasCard && right;
    // Text that does not parse as an integer, such as "12.5", gives 0 points.
    points_ = points.toInt();
    Heading->setText(allowed_ ? QStringLiteral("会员卡：") + card + u' ' + name + QStringLiteral("  可用积分：") + points
                              : QStringLiteral("没有权限 或 没有录入会员!当前为查看状态,不可选定!"));
    // The grid is detached before Rules is reopened, as in RowChooser::show.
    DBGridEh1->setDataSet(nullptr);
    Rules.close();
    Rules.clearFields();
    // Rules are re-read on every show, with the most points and voucher value first.
    basekit::opensql(Rules, QStringLiteral("100"), QStringLiteral("select * from d705 order by vipf desc,vipfm desc"));
    DBGridEh1->setDataSet(&Rules);
    // A failed query leaves Rules inactive, and then chosen() returns nullopt.
    if (Rules.active())
        Rules.first();
}

std::optional<RedemptionRule> TS013::chosen() const
{
    if (!Rules.active() || Rules.isEmpty())
        return std::nullopt;
    // Both values come from the rule under the cursor.
    return RedemptionRule{Rules.fieldByName(QStringLiteral("VIPF"))->asFloat(),
                          Rules.fieldByName(QStringLiteral("VIPFM"))->asFloat()};
}

void TS013::btn_okClick()
{
    const auto rule = chosen();
    // OK with no rule selected does nothing and leaves the dialog open.
    if (!rule)
        return;
    const QString refusal = redemptionRefusal(allowed_, points_, rule->VIPF);
    if (!refusal.isEmpty()) {
        // A refused rule shows the reason and keeps the dialog open.
        basekit::DISPINFO(refusal, basekit::MsgNotice);
        return;
    }
    setModalResult(mrOk);
}

void TS013::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    // Up and Down wrap around. With 4 rules, Up on record 1 gives 0, which becomes 4; Down on
    // record 4 gives 5, which becomes 1.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && Rules.active() && !Rules.isEmpty()) {
        const int n = Rules.recordCount();
        int at = Rules.recNo() + (key == Qt::Key_Up ? -1 : 1);
        if (at < 1)
            at = n;
        if (at > n)
            at = 1;
        Rules.setRecNo(at);
        key = 0;
        return;
    }
    TFrm_Base_Dialog::FormKeyDown(key, mods);
}

} // namespace tovix::cashier
