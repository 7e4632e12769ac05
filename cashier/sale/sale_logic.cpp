#include "cashier/sale/sale_logic.h"

#include "cashier/store/sys_global.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/core/silent_abort.h"

namespace tovix::cashier {

using basekit::convertmon;
using basekit::U_glo;
using sql::ResultSet;
using widgets::ClientDataSet;
using widgets::FieldType;

namespace {

const QString kNoRight = QStringLiteral("您无权使用该功能!");
const QString kPendingSale = QStringLiteral("当前还有未处理的销售业务!请处理后再进行查询!");
const QString kMembersRefused = QStringLiteral("您没有权限使用该功能或是离线状态也不可使用!");

QVariant cell(const ResultSet &rs, int row, const char *name)
{
    const int c = rs.columnIndex(QString::fromLatin1(name));
    return c < 0 ? QVariant() : rs.rows[size_t(row)][size_t(c)];
}
QString text(const ResultSet &rs, int row, const char *name)
{
    return cell(rs, row, name).toString();
}
double number(const ResultSet &rs, int row, const char *name)
{
    return cell(rs, row, name).toDouble();
}

int method()
{
    return U_glo().GPARAM20;
}

void setF(ClientDataSet &ds, const char *name, const QVariant &v)
{
    ds.fieldByName(QString::fromLatin1(name))->setValue(v);
}
double getF(const ClientDataSet &ds, const char *name)
{
    return ds.fieldByName(QString::fromLatin1(name))->asFloat();
}

// Detaches the key handler while it runs.
struct Reentry {
    bool &flag;
    explicit Reentry(bool &f) : flag(f) { flag = true; }
    ~Reentry() { flag = false; }
};

} // namespace

void createBillDataSet(ClientDataSet &ds)
{
    ds.close();
    ds.clearFields();
    struct Def {
        const char *name;
        FieldType type;
        int size;
        const char *label;
    };
    const Def defs[] = {
        {"NOID", FieldType::String, 20, ""},          {"XH", FieldType::Word, 0, "序号"},
        {"WL_ID", FieldType::String, 20, "商品编码"},  {"TM", FieldType::String, 20, "条码"},
        {"WL_NAME", FieldType::String, 80, "品名"},    {"WL_GG", FieldType::String, 30, "规格"},
        {"ADW", FieldType::Integer, 0, ""},           {"DW_ID", FieldType::String, 2, ""},
        {"DW_NAME", FieldType::String, 6, "单位"},     {"SL", FieldType::Float, 0, "数量"},
        {"ODJ", FieldType::Float, 0, "原价"},          {"DJ", FieldType::Float, 0, "单价"},
        {"ZK", FieldType::Float, 0, "折扣"},           {"MONEY", FieldType::Float, 0, "小计"},
        {"NOTE", FieldType::String, 50, "备注"},       {"SJ", FieldType::Float, 0, "单价"},
        {"VIPSJ", FieldType::Float, 0, "单价"},        {"FNAME", FieldType::String, 10, "促销"},
        {"I", FieldType::Integer, 0, "促销的编号"},     {"VIPF", FieldType::Boolean, 0, ""},
    };
    for (const Def &d : defs)
        ds.addField(QString::fromLatin1(d.name), d.type, d.size)->setDisplayLabel(QString::fromUtf8(d.label));
    ds.addCalcField(QStringLiteral("AUTOID"), FieldType::Integer)->setDisplayLabel(QStringLiteral("序"));
    ds.setOnCalcFields([](ClientDataSet &d) { d.fieldByName(QStringLiteral("AUTOID"))->setAsInteger(d.recNo()); });
    ds.createDataSet();
}

SaleLogic::SaleLogic(TillState &till, ClientDataSet &bill, SaleHooks &hooks) : till_(till), bill_(bill), hooks_(hooks)
{
    if (!bill_.active() || !bill_.findField(QStringLiteral("AUTOID")))
        createBillDataSet(bill_);
}

void SaleLogic::hint(const QString &text)
{
    labels.Hint = text;
}

void SaleLogic::emitChanged()
{
    if (changed)
        changed();
}

void SaleLogic::setInput(const QString &text)
{
    if (text != input)
        InputChanged(text);
}

bool SaleLogic::KeyPress(QChar c) const
{
    if (till_.Busy)
        return false;
    return !(c == u' ' || c == u'\'' || c == u'\n');
}

void SaleLogic::InputChanged(const QString &text)
{
    input = text;
    till_.IdleSeconds = 0;
    labels.Hint.clear();
    if (BillViewMode) {
        BillViewMode = false;
        ResetBill(0, true);
    } else {
        labels.Hint = inputHint(text.trimmed(), till_, U_glo().FcountA, U_glo().FcountB);
    }
    emitChanged();
}

void SaleLogic::ResetBill(int mode, bool storeCounter)
{
    till_.MemberPrice = false;
    if (storeCounter) {
        hooks_.WriteBillCounter(till_.BillCounter);
        labels.BillNumber = till_.BillPrefix + QString::number(till_.BillCounter);
    }
    setInput(QString());
    labels.TotalCaption = QStringLiteral("合计:");
    if (mode != 1) {
        labels.Cashier = U_glo().G_UserName;
        labels.MemberCard.clear();
        labels.MemberName.clear();
        labels.Salesman.clear();
        labels.Points.clear();
        labels.StoredValue = labels.CountCard = labels.Total = QStringLiteral("0");
        labels.Hint.clear();
        MemberPoints = 0;
        if (bill_.active())
            bill_.emptyDataSet();
    }
    emitChanged();
}

void SaleLogic::RefreshTotal()
{
    if (bill_.state() == widgets::DataSetState::Edit || bill_.state() == widgets::DataSetState::Insert)
        bill_.post();
    const int decimals = U_glo().GPOSPARAM19;
    const double total = convertmon(method(), decimals, bill_.sum(QStringLiteral("MONEY")));
    labels.Total = numberText(total);
    hooks_.ShowOnDisplay(QStringLiteral("2"), basekit::sqlFixed(total, decimals).trimmed());
    emitChanged();
}

// ------------------------------------------------------------------ keys

bool SaleLogic::KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (till_.Busy)
        return true;
    if (till_.HotKeyIndex > 0 && key == Qt::Key_F1 + till_.HotKeyIndex - 1)
        return false;
    if (inKeyHandler_)
        return false;
    Reentry guard(inKeyHandler_);
    till_.IdleSeconds = 0;
    bool swallow = false;
    try {
        swallow = handleKey(key, modifiers);
    } catch (const SilentAbort &) {
    }
    emitChanged();
    return swallow;
}

bool SaleLogic::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Shift, Ctrl or Alt pressed on its own is part of the next key, which decides.
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr
        || key == Qt::Key_Meta)
        return false;
    if (TotalsShown) {
        if (TotalsTag != 99) {
            bill_.emptyDataSet();
            if (!Practice) {
                ++till_.BillCounter;
                ResetBill(0, true);
            }
        }
        TotalsTag = 0;
        TotalsShown = false;
        return false;
    }
    const bool ctrl = modifiers & Qt::ControlModifier;
    if (ctrl && key == Qt::Key_H)
        hooks_.StartCalculator();
    if (ctrl && key == Qt::Key_D) {
        if (!till_.RightChangeDate) {
            hint(kNoRight);
            return false;
        }
        if (auto choice = hooks_.AskBillDate(till_.AutoBillDate, labels.BillDate)) {
            till_.AutoBillDate = choice->automatic;
            labels.BillDate = choice->date.toString(QStringLiteral("yyyy-MM-dd"));
        }
        return false;
    }
    if (ctrl && key == Qt::Key_Q) {
        hooks_.RequestClose();
        return false;
    }
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (BillViewMode) {
        if (key == Qt::Key_F9 || key == Qt::Key_F10) {
            printViewedBill(key == Qt::Key_F10);
        } else {
            BillViewMode = false;
            ResetBill(0, true);
        }
        return false;
    }
    if (key == Qt::Key_F9 && U_glo().GcheckPRN)
        reprintLastBill();
    bool swallow = false;
    keyTable(key, swallow);
    return swallow;
}

void SaleLogic::keyTable(int key, bool &swallow)
{
    const bool hasLines = !bill_.isEmpty();
    switch (key) {
    case Qt::Key_F1:
        KeyHelpShown = !KeyHelpShown;
        break;
    case Qt::Key_F2:
        LogOut();
        break;
    case Qt::Key_F3:
    case Qt::Key_PageUp: {
        if (hasLines) {
            hint(kPendingSale);
            break;
        }
        QString number;
        if (key == Qt::Key_F3) {
            if (!till_.RightLookup) {
                hint(kNoRight);
                break;
            }
            if (!hooks_.BillLookup(number))
                break;
        } else {
            ResultSet rs;
            if (PosOpen(rs, lastBillNumberSql(till_.TerminalId)) && !rs.rows.empty())
                number = text(rs, 0, "NOID");
        }
        showStoredBill(number);
        break;
    }
    case Qt::Key_F4:
        handOver();
        break;
    case Qt::Key_F5:
        switchOffline();
        break;
    case Qt::Key_F6:
        till_.PrintSwitch = !till_.PrintSwitch;
        labels.PrintSwitch = till_.PrintSwitch ? QStringLiteral("开") : QStringLiteral("关");
        hint(QStringLiteral("打印开关已") + labels.PrintSwitch + u'!');
        break;
    case Qt::Key_F7:
        if (!till_.RightPractice)
            hint(kNoRight);
        else
            togglePractice();
        break;
    case Qt::Key_F8:
        if (!till_.RightRedeem)
            hint(kNoRight);
        else
            hooks_.SalesList(till_.TerminalId);
        break;
    case Qt::Key_F10:
        Settings();
        break;
    case Qt::Key_F11:
        if (!till_.RightPassword)
            hint(kNoRight);
        else if (U_glo().ftj)
            hint(QStringLiteral("离线状态不可使用该功能!"));
        else
            hooks_.ChangePassword();
        break;
    case Qt::Key_F12:
        if (BlackLayout)
            hint(QStringLiteral("黑白风格不能进行主题切换!请先切换成彩色方式"));
        else
            nextSkin();
        break;
    case Qt::Key_Pause:
        hooks_.GridSettings();
        break;
    case Qt::Key_ScrollLock:
        BlackLayout = !BlackLayout;
        hooks_.ToggleLayout();
        break;
    case Qt::Key_Space:
        swallow = true;
        setInput(QString());
        break;
    case Qt::Key_PageDown:
        if (!till_.RightHold)
            hint(kNoRight);
        else
            hooks_.HoldOrRecall();
        break;
    case Qt::Key_End:
        if (!till_.RightDrawer)
            hint(kNoRight);
        else
            hooks_.OpenCashDrawer();
        break;
    case Qt::Key_Home:
        Lock();
        break;
    case Qt::Key_Up:
        moveLine(-1);
        break;
    case Qt::Key_Down:
        moveLine(1);
        break;
    case Qt::Key_Insert:
        if (!till_.RightDrawer || !till_.RightCancelItem)
            hint(kNoRight);
        else
            ResetBill(0, false);
        break;
    case Qt::Key_Delete:
        if (!till_.RightDrawer || !till_.RightCancelItem) {
            hint(kNoRight);
        } else if (hasLines) {
            bill_.deleteRecord();
            RefreshTotal();
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Enter();
        break;
    default:
        break;
    }
}

void SaleLogic::moveLine(int step)
{
    if (bill_.isEmpty())
        return;
    if (step < 0) {
        if (bill_.recNo() <= 1)
            bill_.last();
        else
            bill_.prior();
    } else {
        if (bill_.recNo() >= bill_.recordCount())
            bill_.first();
        else
            bill_.next();
    }
}

void SaleLogic::showStoredBill(const QString &billNo)
{
    ResultSet head;
    if (!PosOpen(head, billHeadSql(billNo, till_.TerminalId)) || head.rows.empty()) {
        hint(QStringLiteral("查无此单!"));
        throw SilentAbort();
    }
    labels.MemberCard = text(head, 0, "VIPID");
    labels.Cashier = text(head, 0, "USER_ID");
    labels.BillNumber = billNo;
    labels.Total = numberText(number(head, 0, "S1"));
    labels.Points.clear();
    labels.MemberName.clear();
    labels.StoredValue = labels.CountCard = QStringLiteral("0");
    ResultSet lines;
    PosOpen(lines, billLinesSql(billNo, false));
    bill_.loadFromResultSet(lines);
    BillViewMode = true;
    hint(QStringLiteral("查单状态,F9重打小票,F10查看付款小票,其他键返回"));
}

void SaleLogic::printViewedBill(bool showOnly)
{
    if (!U_glo().GcheckPRN && !showOnly)
        return;
    if (!till_.RightReprint) {
        hint(kNoRight);
        return;
    }
    ResultSet head;
    if (!PosOpen(head, QStringLiteral("SELECT * FROM D712 WHERE (noid=") + basekit::QuotedStr(labels.BillNumber)
                           + u')')
        || head.rows.empty())
        return;
    TicketRequest t;
    t.lines = &bill_;
    static const char *const s[] = {"S1", "S2", "S3", "S4", "S5", "S6", "S7"};
    for (int i = 0; i < 7; ++i)
        t.amounts[size_t(i)] = number(head, 0, s[i]);
    t.billNumber = labels.BillNumber;
    t.time = cell(head, 0, "BDATE").toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    t.terminalId = text(head, 0, "ZD_ID");
    t.userId = text(head, 0, "USER_ID");
    t.showOnly = showOnly;
    hooks_.PrintTicket(t);
}

void SaleLogic::reprintLastBill()
{
    if (!till_.RightReprint) {
        hint(kNoRight);
        return;
    }
    ResultSet rs;
    QString billNumber;
    if (PosOpen(rs, lastBillNumberSql(till_.TerminalId)) && !rs.rows.empty())
        billNumber = text(rs, 0, "NOID");
    ResultSet head;
    if (!PosOpen(head, QStringLiteral("SELECT  * FROM D712 WHERE  (D712.NOID=") + basekit::QuotedStr(billNumber)
                           + u')')
        || head.rows.empty()) {
        hint(QStringLiteral("无上一单数据!"));
        throw SilentAbort();
    }
    TicketRequest t;
    static const char *const s[] = {"S1", "S2", "S3", "S4", "S5", "S6", "S7"};
    for (int i = 0; i < 7; ++i)
        t.amounts[size_t(i)] = number(head, 0, s[i]);
    t.time = cell(head, 0, "BDATE").toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    t.terminalId = text(head, 0, "ZD_ID");
    t.userId = text(head, 0, "USER_ID");
    t.billNumber = text(head, 0, "NOID");
    t.memberCard = text(head, 0, "VIPID");
    t.billPoints = number(head, 0, "VIPF");
    ResultSet member;
    if (PosOpen(member, QStringLiteral("SELECT VIPF FROM D702 WHERE VIPID=") + basekit::QuotedStr(t.memberCard))
        && !member.rows.empty())
        t.memberPoints = number(member, 0, "VIPF");
    ResultSet lines;
    PosOpen(lines, billLinesSql(billNumber, true));
    t.lineRows = &lines;
    hooks_.PrintTicket(t);
}

void SaleLogic::handOver()
{
    if (!till_.ShiftMode) {
        hint(QStringLiteral("本机未启用当班功能!"));
        return;
    }
    ResultSet shift;
    PosOpen(shift, QStringLiteral("SELECT * FROM DB_INFO"), true);
    if (!bill_.isEmpty()) {
        hint(QStringLiteral("当前还有未处理的销售业务!请处理后再进行交班!"));
        return;
    }
    if (shift.rows.empty()) {
        hooks_.CheckShift();
        return;
    }
    if (!till_.OnShift) {
        hint(QStringLiteral("当前登录用户不是当班状态，请用当班登录再进行交班"));
        throw SilentAbort();
    }
    hooks_.HandOver(shift);
}

void SaleLogic::switchOffline()
{
    auto &g = U_glo();
    if (g.ftj) {
        hint(QStringLiteral("离线状态不可使用该功能!"));
        return;
    }
    if (g.g_net == 1) {
        hint(QStringLiteral("单机版本不可使用离线功能!"));
        return;
    }
    if (!till_.RightOffline) {
        hint(kNoRight);
        return;
    }
    const int result = hooks_.RunSync();
    if (result == 1) {
        hint(QStringLiteral("成功与服务器同步离线数据!"));
    } else if (result == 5) {
        if (auto *holder = TFrm_Sys_Global::instance()) {
            holder->goOfflineByHand();
        } else {
            g.ftjlogin = false;
            hooks_.DisconnectServer();
            g.ftj = true;
        }
        hint(QStringLiteral("系统已切换成离线使用!"));
    }
}

void SaleLogic::togglePractice()
{
    Practice = !Practice;
    if (Practice)
        hint(QStringLiteral("您现在使用的是练习功能，所有的单据将不会被保存，直至您关闭练习功能。"));
}

void SaleLogic::nextSkin()
{
    if (till_.SkinFiles.isEmpty())
        return;
    till_.SkinIndex = till_.SkinIndex >= till_.SkinFiles.size() - 1 ? 0 : till_.SkinIndex + 1;
    hooks_.ApplySkin(till_.SkinIndex);
}

void SaleLogic::Lock()
{
    lockTimerRunning = false;
    hooks_.LockScreen();
    till_.IdleSeconds = 0;
    lockTimerRunning = true;
}

bool SaleLogic::LockTimerTick()
{
    ++till_.IdleSeconds;
    if (till_.LockSeconds <= 0) {
        lockTimerRunning = false;
        return false;
    }
    if (till_.LockSeconds < till_.IdleSeconds) {
        till_.IdleSeconds = 0;
        Lock();
        return true;
    }
    return false;
}

void SaleLogic::LogOut()
{
    if (!bill_.isEmpty()) {
        hint(QStringLiteral("当前还有未处理的销售业务!请处理后再登出"));
        return;
    }
    till_.OnShift = false;
    U_glo().floginflag = false;
    hooks_.DisconnectServer();
    hooks_.CloseLoginLog();
    if (hooks_.ShowLogin())
        hooks_.CheckShift();
    else
        hooks_.RequestClose();
}

void SaleLogic::Settings()
{
    if (!till_.RightSettings) {
        hint(kNoRight);
        return;
    }
    SettingsChoice choice;
    if (hooks_.OpenSettings(choice))
        ApplySettings(choice);
}

void SaleLogic::ApplySettings(const SettingsChoice &s)
{
    till_.PayRoundOff = s.FF1;
    till_.PayCoupon = s.FF2;
    till_.PayStoredValue = s.FF3;
    till_.PayBankCard = s.FF4;
    till_.TotalAsChange = s.OT4;
    MakerLogoHidden = s.OT3;
    Welcome = s.STR1;
    till_.LockSeconds = s.NUM2 * 60;
    lockTimerRunning = till_.LockSeconds != 0;
    if (auto *holder = TFrm_Sys_Global::instance())
        holder->setPosTimeoutSeconds(s.NUM3);
    emitChanged();
}

// ------------------------------------------------------------------ Enter

void SaleLogic::Enter()
{
    if (input.contains(u'\'')) {
        hint(QStringLiteral("不能带有单引号!"));
        return;
    }
    if (input.isEmpty() && !bill_.isEmpty()) {
        hooks_.CloseSale();
        return;
    }
    const InputParts p = splitInput(input);
    switch (commandOf(p)) {
    case SaleCommand::BillDiscount:
        billDiscount(p, true);
        break;
    case SaleCommand::ChangeAmount:
        changeAmount(p);
        break;
    case SaleCommand::NoBarcodeItem:
        noBarcodeItem(p);
        break;
    case SaleCommand::Redemption:
        redemption();
        break;
    case SaleCommand::LineDiscount:
        billDiscount(p, false);
        break;
    case SaleCommand::TopUp:
        topUp(p);
        break;
    case SaleCommand::NewMember:
        newMember();
        break;
    case SaleCommand::MemberCard:
        memberCard(p);
        break;
    case SaleCommand::Salesman:
        salesman(p);
        break;
    case SaleCommand::Quantity:
        quantity(p);
        break;
    case SaleCommand::ItemLookup:
        itemLookup(p);
        break;
    }
}

void SaleLogic::billDiscount(const InputParts &p, bool wholeBill)
{
    if (!till_.AllowDiscount) {
        hint(QStringLiteral("系统设定不可使用打折功能!"));
        return;
    }
    if (!till_.RightDiscount) {
        hint(kNoRight);
        return;
    }
    const auto percent = readNumber(wholeBill ? p.r2 : p.r1);
    if (!percent)
        return;
    auto apply = [&] {
        double zk = 0, dj = 0, money = 0;
        applyDiscount(zk, dj, money, getF(bill_, "ODJ"), getF(bill_, "SL"), *percent, method());
        bill_.edit();
        setF(bill_, "ZK", zk);
        setF(bill_, "DJ", dj);
        setF(bill_, "MONEY", money);
        bill_.post();
    };
    if (wholeBill) {
        const int at = bill_.recNo();
        bill_.disableControls();
        for (bill_.first(); !bill_.eof(); bill_.next())
            apply();
        if (at > 0)
            bill_.setRecNo(at);
        bill_.enableControls();
    } else {
        setInput(QString());
        if (bill_.isEmpty())
            return;
        apply();
    }
    setInput(QString());
    RefreshTotal();
}

void SaleLogic::changeAmount(const InputParts &p)
{
    if (!till_.RightChangeAmount) {
        hint(kNoRight);
        return;
    }
    if (bill_.isEmpty())
        return;
    const auto amount = readNumber(p.r2);
    if (!amount || !(*amount > 0))
        return;
    double sl = getF(bill_, "SL"), dj = getF(bill_, "DJ"), zk = getF(bill_, "ZK"), money = 0;
    applyAmount(sl, dj, zk, money, getF(bill_, "ODJ"), *amount, method());
    bill_.edit();
    setF(bill_, "SL", sl);
    setF(bill_, "DJ", dj);
    setF(bill_, "ZK", zk);
    setF(bill_, "MONEY", money);
    bill_.post();
    setInput(QString());
    RefreshTotal();
}

void SaleLogic::noBarcodeItem(const InputParts &p)
{
    if (!till_.AllowNoBarcode) {
        hint(QStringLiteral("系统设定不可使用无码功能!"));
        return;
    }
    const auto price = readNumber(p.r2);
    if (!price || !(*price > 0))
        return;
    const double unit = convertmon(method(), U_glo().GPOSPARAM19, *price);
    bill_.append();
    setF(bill_, "WL_ID", QStringLiteral("00"));
    setF(bill_, "TM", QStringLiteral("00"));
    setF(bill_, "WL_NAME", till_.NoBarcodeName);
    setF(bill_, "ADW", -1);
    setF(bill_, "WL_GG", QString());
    setF(bill_, "SL", 1.0);
    for (const char *f : {"ODJ", "DJ", "SJ", "VIPSJ"})
        setF(bill_, f, unit);
    setF(bill_, "ZK", 1.0);
    setF(bill_, "I", 0);
    setF(bill_, "MONEY", convertmon(method(), 2, *price));
    bill_.post();
    setInput(QString());
    RefreshTotal();
}

void SaleLogic::redemption()
{
    if (U_glo().ftj) {
        hint(QStringLiteral("离线状态不可使用【积分换购】功能"));
        return;
    }
    setInput(QString());
    const auto rule = hooks_.ChooseRedemption(labels.MemberCard, labels.MemberName, MemberPoints,
                                              !labels.MemberCard.isEmpty(), till_.RightRedeem);
    if (rule) {
        if (bill_.locate(QStringLiteral("WL_ID"), QStringLiteral("Z")))
            bill_.edit();
        else
            bill_.append();
        const double amount = double(qint64(rule->VIPFM));
        setF(bill_, "WL_ID", QStringLiteral("Z"));
        setF(bill_, "TM", numberText(rule->VIPF));
        setF(bill_, "WL_NAME", QStringLiteral("【积分换购】"));
        setF(bill_, "WL_GG", QString());
        setF(bill_, "SL", 0.0);
        for (const char *f : {"ODJ", "DJ", "SJ", "VIPSJ", "MONEY"})
            setF(bill_, f, amount);
        setF(bill_, "ZK", 1.0);
        setF(bill_, "VIPF", true);
        bill_.post();
    }
    RefreshTotal();
}

void SaleLogic::topUp(const InputParts &p)
{
    auto &g = U_glo();
    if (g.ftj || !till_.RightMembers) {
        hint(kMembersRefused);
        return;
    }
    if (labels.MemberCard.isEmpty()) {
        hint(QStringLiteral("请先输入会员卡"));
        throw SilentAbort();
    }
    // Only a positive amount: a negative one would pay stored value out as cash.
    const auto amount = readNumber(p.r2);
    if (!amount || !(*amount > 0))
        return;
    labels.Total = p.r2;
    if (till_.ShiftMode && !till_.OnShift) {
        hint(QStringLiteral("不是当班用户不可进行收银功能"));
        throw SilentAbort();
    }
    const auto paid = hooks_.TopUpPayment(*amount);
    if (!paid) {
        RefreshTotal();
        return;
    }
    if (!Practice) {
        TopUpBatch b;
        b.billNumber = labels.BillNumber;
        b.warehouseId = till_.WarehouseId;
        b.terminalId = till_.TerminalId;
        b.memberCard = labels.MemberCard;
        b.userId = g.G_UserId;
        b.amount = *amount;
        b.amounts = *paid;
        const QString answer = PosExec(QStringLiteral("711"), QStringLiteral("E"), QString(), topUpSql(b), true,
                                       false, false, false);
        if (answer != QLatin1String("Y")) {
            hint(QStringLiteral("充值不成功，请重新保存!"));
            return;
        }
        ++till_.BillCounter;
        ResetBill(1, true);
    }
    hooks_.OpenCashDrawer();
    hooks_.ShowPaymentTotals(QStringLiteral("充  值"));
    TotalsShown = true;
    TotalsTag = 99;
    RefreshTotal();
}

void SaleLogic::newMember()
{
    if (U_glo().ftj) {
        hint(kMembersRefused);
        return;
    }
    setInput(hooks_.NewMemberCard());
    RefreshTotal();
}

void SaleLogic::deleteRedemptionLine()
{
    if (bill_.locate(QStringLiteral("WL_ID"), QStringLiteral("Z")))
        bill_.deleteRecord();
}

void SaleLogic::memberCard(const InputParts &p)
{
    if (!till_.RightMembers) {
        hint(kMembersRefused);
        return;
    }
    till_.MemberPrice = !p.r1.isEmpty();
    if (p.r1.isEmpty()) {
        labels.MemberCard.clear();
        labels.MemberName.clear();
        labels.Points.clear();
        labels.StoredValue = labels.CountCard = QStringLiteral("0");
        MemberPoints = 0;
        deleteRedemptionLine();
    } else {
        ResultSet rs;
        PosOpen(rs, memberSearchSql(p.r1), U_glo().ftj);
        if (rs.rows.empty()) {
            hint(QStringLiteral("该会员卡号无效"));
            throw SilentAbort();
        }
        int row = 0;
        if (rs.rows.size() > 1) {
            row = hooks_.ChooseMember(rs);
            if (row < 0 || row >= int(rs.rows.size()))
                return;
        }
        labels.MemberCard = text(rs, row, "VIPID");
        labels.MemberName = text(rs, row, "VIPNAME");
        MemberPoints = int(number(rs, row, "VIPF"));
        labels.Points = numberText(number(rs, row, "VIPF"));
        labels.StoredValue = numberText(number(rs, row, "VIPM"));
        labels.CountCard = numberText(number(rs, row, "VIPC"));
        till_.MemberPrice = !labels.MemberCard.isEmpty() && cell(rs, row, "VIP_SJ").toBool();
    }
    setInput(QString());
    if (!bill_.isEmpty())
        repriceAll();
    RefreshTotal();
}

void SaleLogic::repriceAll()
{
    const int at = bill_.recNo();
    bill_.disableControls();
    for (bill_.first(); !bill_.eof(); bill_.next()) {
        double dj = 0, money = 0, zk = 0;
        repriceLine(dj, money, zk, getF(bill_, "SL"), getF(bill_, "ODJ"), getF(bill_, "SJ"), getF(bill_, "VIPSJ"),
                    till_.MemberPrice, method());
        bill_.edit();
        setF(bill_, "DJ", dj);
        setF(bill_, "MONEY", money);
        setF(bill_, "ZK", zk);
        bill_.post();
    }
    if (at > 0)
        bill_.setRecNo(at);
    bill_.enableControls();
}

void SaleLogic::salesman(const InputParts &p)
{
    if (!p.r1.isEmpty()) {
        ResultSet rs;
        PosOpen(rs, salesmanSql(p.r1));
        if (rs.rows.empty()) {
            hint(QStringLiteral("该营业员号无效"));
            throw SilentAbort();
        }
    }
    labels.Salesman = p.r1;
    setInput(QString());
    RefreshTotal();
}

QString SaleLogic::currentTm() const
{
    return bill_.isEmpty() ? QString() : bill_.fieldByName(QStringLiteral("TM"))->asString();
}

void SaleLogic::quantity(const InputParts &p)
{
    if (!till_.RightChangeAmount) {
        hint(kNoRight);
        return;
    }
    if (bill_.isEmpty())
        return;
    const auto q = readNumber(p.r1);
    if (!q)
        return;
    if (!quantityAllowed(*q)) {
        hint(QStringLiteral("数量必须 小于-0.01 且大于0.01"));
        return;
    }
    if (*q < 0 && !till_.RightReturn) {
        hint(kNoRight);
        return;
    }
    double sl = 0, money = 0;
    double dj = getF(bill_, "DJ");
    std::optional<double> zk;
    applyQuantity(sl, money, dj, *q, method());
    const QString countA = U_glo().FcountA;
    if (!countA.isEmpty() && currentTm() == countA) {
        if (const auto price = countCardPackage(till_.VIP_JC, sl)) {
            money = convertmon(method(), 2, *price);
            dj = convertmon(1, 2, money / sl);
            const double odj = getF(bill_, "ODJ");
            if (odj != 0)
                zk = convertmon(1, 2, dj / odj);
        }
    }
    bill_.edit();
    setF(bill_, "SL", sl);
    setF(bill_, "MONEY", money);
    setF(bill_, "DJ", dj);
    if (zk)
        setF(bill_, "ZK", *zk);
    bill_.post();
    setInput(QString());
    RefreshTotal();
}

void SaleLogic::itemLookup(const InputParts &p)
{
    if (input.isEmpty())
        return;
    if (till_.ShiftMode && !till_.OnShift) {
        hint(QStringLiteral("不是当班用户不可进行收银功能"));
        throw SilentAbort();
    }
    auto &g = U_glo();
    const std::optional<WeighCode> weigh = parseWeighCode(p.t, till_, method(), g.GPOSPARAM19);
    QString code = input;
    if (weigh) {
        if (!weigh->error.isEmpty()) {
            hint(weigh->error);
            if (weigh->error == QLatin1String("条码单价位无法转换"))
                throw SilentAbort();
            return;
        }
        code = weigh->itemCode;
    }
    const bool countCards = !g.FcountA.isEmpty() && !g.FcountB.isEmpty();
    if (countCards && !bill_.isEmpty() && (currentTm() == g.FcountA || currentTm() == g.FcountB)) {
        hint(QStringLiteral("当前为会员计次消费卡，请直接回车进入结算!"));
        return;
    }
    ResultSet rows;
    if (g.ftj) {
        PosExec(QStringLiteral("711"), QString(), QString(), itemPrepSql(code), false, false, false, true);
        ResultSet found;
        std::vector<qint64> units;
        if (PosOpen(found, itemUnitsSql(), true))
            for (const auto &r : found.rows)
                units.push_back(r.at(0).toLongLong());
        if (!units.empty())
            PosOpen(rows, itemLocalSql(&units), true);
    } else {
        struct BusyGuard {
            bool &b;
            ~BusyGuard() { b = false; }
        } busy{till_.Busy};
        till_.Busy = true;
        PosOpen(rows, itemServerSql(code, till_.TerminalId), false, itemPrepSql(code), itemLocalSql());
    }
    int row = 0;
    if (rows.rows.size() > 1) {
        row = hooks_.ChooseItem(rows);
        if (row < 0 || row >= int(rows.rows.size()))
            throw SilentAbort();
    }
    if (rows.rows.empty()) {
        hint(QStringLiteral("未检索到相关的商品信息!"));
        RefreshTotal();
        return;
    }
    ItemRow item;
    item.WL_ID = text(rows, row, "WL_ID");
    item.tm = text(rows, row, "tm");
    item.WL_NAME = text(rows, row, "WL_NAME");
    item.WL_GG = text(rows, row, "WL_GG");
    item.ADW = cell(rows, row, "ADW").toLongLong();
    item.DW_ID = text(rows, row, "DW_ID");
    item.DW_NAME = text(rows, row, "DW_NAME");
    item.ODJ = number(rows, row, "ODJ");
    item.SJ = number(rows, row, "SJ");
    item.VIPSJ = number(rows, row, "VIPSJ");
    item.SJT = number(rows, row, "SJT");
    item.VIPSJT = number(rows, row, "VIPSJT");
    item.I = cell(rows, row, "I").toInt();
    item.FNAME = text(rows, row, "FNAME");
    if (countCards && !bill_.isEmpty() && (item.tm == g.FcountA || item.tm == g.FcountB)) {
        hint(QStringLiteral("计次卡的【充值】与【消费】要单独开一单，不能与其他商品同在一单上!"));
        return;
    }
    QString tm = item.tm.trimmed().size() > p.t.size() ? item.tm : input;
    if (!g.FcountA.isEmpty() && p.t == g.FcountA)
        tm = item.tm;
    if (!g.FcountB.isEmpty() && p.t == g.FcountB)
        tm = item.tm;
    bill_.append();
    setF(bill_, "WL_ID", item.WL_ID);
    setF(bill_, "TM", tm);
    setF(bill_, "WL_NAME", item.WL_NAME);
    setF(bill_, "WL_GG", item.WL_GG);
    setF(bill_, "ADW", item.ADW);
    setF(bill_, "DW_ID", item.DW_ID);
    setF(bill_, "DW_NAME", item.DW_NAME);
    setF(bill_, "SL", 1.0);
    double dj = 0;
    if (countCards && item.tm == g.FcountB) {
        for (const char *f : {"DJ", "ODJ", "SJ", "VIPSJ"})
            setF(bill_, f, 0.0);
        setF(bill_, "ZK", 1.0);
        setF(bill_, "I", 0);
    } else if (weigh) {
        dj = weigh->price;
        for (const char *f : {"DJ", "SJ", "VIPSJ"})
            setF(bill_, f, dj);
        setF(bill_, "I", 0);
    } else {
        const NewLinePrice price = priceNewLine(item, till_.MemberPrice);
        dj = price.DJ;
        setF(bill_, "DJ", dj);
        setF(bill_, "SJ", item.SJ);
        setF(bill_, "VIPSJ", item.VIPSJ);
        setF(bill_, "ODJ", item.ODJ);
        setF(bill_, "FNAME", item.FNAME);
        setF(bill_, "I", item.I);
        if (price.ZK)
            setF(bill_, "ZK", *price.ZK);
    }
    setF(bill_, "MONEY", convertmon(1, 2, 1.0 * dj));
    bill_.post();
    setInput(QString());
    RefreshTotal();
}

} // namespace tovix::cashier
