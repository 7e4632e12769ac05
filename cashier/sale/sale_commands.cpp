// The command line: Enter and each command it runs, down to the item look-up.
#include "cashier/sale/sale_logic.h"

#include "cashier/sale/sale_logic_parts.h"

namespace tovix::cashier {

using basekit::convertmon;
using basekit::U_glo;
using tovix::ResultSet;
using data::ClientDataSet;
using data::FieldType;
using namespace sale_parts;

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
        b.payment = *paid;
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
