// The key table (FormKeyDown) and what its keys do: navigation, bill view, reprints, lock, log-out, settings.
#include "cashier/sale/sale_logic.h"

#include "cashier/sale/sale_logic_parts.h"

namespace tovix::cashier {

using basekit::convertmon;
using basekit::U_glo;
using tovix::ResultSet;
using data::ClientDataSet;
using data::FieldType;
using namespace sale_parts;

namespace {

// The receipt request of a stored bill from its head row in D712: amounts,
// number, time, terminal and cashier.
TicketRequest storedBillTicket(const ResultSet &head)
{
    TicketRequest t;
    // Each kPaymentColumns entry pairs a column name with a Payment member pointer, so this loop
    // fills every payment amount from head row 0.
    for (const PaymentColumn &c : kPaymentColumns)
        t.payment.*c.amount = number(head, 0, c.name);
    t.billNumber = text(head, 0, "NOID");
    t.time = cell(head, 0, "BDATE").toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    t.terminalId = text(head, 0, "ZD_ID");
    t.userId = text(head, 0, "USER_ID");
    return t;
}

} // namespace

bool SaleLogic::KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // While Busy, every key is swallowed and nothing runs.
    if (till_.Busy)
        return true;
    // The configured hot key passes through unhandled and does not reset the idle count. For
    // example, HotKeyIndex 3 lets F3 through.
    if (till_.HotKeyIndex > 0 && key == Qt::Key_F1 + till_.HotKeyIndex - 1)
        return false;
    // A key that arrives while another is still being handled is ignored rather than nested.
    if (inKeyHandler_)
        return false;
    Reentry guard(inKeyHandler_);
    // Any handled key restarts the lock countdown.
    till_.IdleSeconds = 0;
    bool swallow = false;
    try {
        // Steps that have already shown a hint throw SilentAbort to stop. emitChanged still runs
        // after it so the labels refresh.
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
    // The first key after the totals panel clears the finished bill, unless TotalsTag is 99.
    // Practice mode neither advances the counter nor resets the bill.
    if (TotalsShown) {
        // The next bill starts, and the key does what it does on it.
        if (TotalsTag != 99) {
            bill_.emptyDataSet();
            if (!Practice) {
                ++till_.BillCounter;
                ResetBill(0, true);
            }
        }
        TotalsTag = 0;
        TotalsShown = false;
    }
    const bool ctrl = modifiers & Qt::ControlModifier;
    // Ctrl+H does not return here; it falls to the modifier check below, which returns false.
    if (ctrl && key == Qt::Key_H)
        hooks_.StartCalculator();
    if (ctrl && key == Qt::Key_D) {
        if (!till_.RightChangeDate) {
            hint(kNoRight);
            return false;
        }
        // On cancel, both the flag and the date stay as they were. The date is stored as
        // yyyy-MM-dd text even when automatic is chosen.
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
    // Any other key combined with Shift, Ctrl or Alt does nothing, so keyTable only ever sees
    // plain keys.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (BillViewMode) {
        // In bill view, F9 prints and F10 only shows. Any other key leaves the view, resets the
        // bill, and does nothing more.
        if (key == Qt::Key_F9 || key == Qt::Key_F10) {
            printViewedBill(key == Qt::Key_F10);
        } else {
            BillViewMode = false;
            ResetBill(0, true);
        }
        return false;
    }
    // This runs before keyTable, where F9 falls to the default branch.
    if (key == Qt::Key_F9 && U_glo().GcheckPRN)
        reprintLastBill();
    // Only Space sets swallow.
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
        // Looking up a stored bill is refused while the current bill has lines. F3 asks for a
        // number; PgUp takes this terminal's last bill.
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
        // If no number was found, showStoredBill gets an empty one, shows its not-found hint and
        // aborts.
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
        // Insert needs both the drawer right and the cancel-item right, the same as Delete.
        if (!till_.RightDrawer || !till_.RightCancelItem)
            hint(kNoRight);
        else
            ResetBill(0, false);
        break;
    case Qt::Key_Delete:
        if (!till_.RightDrawer || !till_.RightCancelItem) {
            hint(kNoRight);
        } else if (hasLines) {
            // Deletes the line under the cursor, then recomputes the totals.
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
        // The throw unwinds to KeyDown, which catches it; the bill and the view state are left
        // untouched.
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
    // While BillViewMode is set, the next key goes to the bill-view branch in handleKey.
    BillViewMode = true;
    hint(QStringLiteral("查单状态,F9重打小票,F10查看付款小票,其他键返回"));
}

void SaleLogic::printViewedBill(bool showOnly)
{
    // With the printer check off, only the show-only view (F10) is allowed.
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
    TicketRequest t = storedBillTicket(head);
    // Uses the lines on screen and the label's bill number, not those from the head row.
    t.lines = &bill_;
    t.billNumber = labels.BillNumber;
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
    // If there is no last bill, the number stays empty, the head query finds nothing, and the step
    // aborts with a hint.
    if (PosOpen(rs, lastBillNumberSql(till_.TerminalId)) && !rs.rows.empty())
        billNumber = text(rs, 0, "NOID");
    ResultSet head;
    if (!PosOpen(head, QStringLiteral("SELECT  * FROM D712 WHERE  (D712.NOID=") + basekit::QuotedStr(billNumber)
                           + u')')
        || head.rows.empty()) {
        hint(QStringLiteral("无上一单数据!"));
        throw SilentAbort();
    }
    TicketRequest t = storedBillTicket(head);
    t.memberCard = text(head, 0, "VIPID");
    t.billPoints = number(head, 0, "VIPF");
    ResultSet member;
    // A member who cannot be found leaves memberPoints at 0.
    if (PosOpen(member, QStringLiteral("SELECT VIPF FROM D702 WHERE VIPID=") + basekit::QuotedStr(t.memberCard))
        && !member.rows.empty())
        t.memberPoints = number(member, 0, "VIPF");
    ResultSet lines;
    PosOpen(lines, billLinesSql(billNumber, true));
    // lineRows points to a local variable, so the hook may use it only during this call.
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
    // The checks run in order: shift mode is enabled, no pending sale, a shift row exists
    // (otherwise CheckShift runs), and the user is on shift (otherwise abort).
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
    // Only 1 (synced) and 5 (go offline) are acted on; any other result does nothing.
    if (result == 1) {
        hint(QStringLiteral("成功与服务器同步离线数据!"));
    } else if (result == 5) {
        if (auto *holder = TFrm_Sys_Global::instance()) {
            holder->goOfflineByHand();
        } else {
            // Without the global holder, the flags are set here directly: ftjlogin is cleared
            // before disconnecting, and ftj is set after.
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
    // Skins cycle. With 3 files, index 2 wraps to 0, and index 0 goes to 1.
    till_.SkinIndex = till_.SkinIndex >= till_.SkinFiles.size() - 1 ? 0 : till_.SkinIndex + 1;
    hooks_.ApplySkin(till_.SkinIndex);
}

void SaleLogic::Lock()
{
    // lockTimerRunning is false while the lock hook runs and true again afterwards, with the idle
    // count reset so the countdown starts fresh.
    lockTimerRunning = false;
    hooks_.LockScreen();
    till_.IdleSeconds = 0;
    lockTimerRunning = true;
}

bool SaleLogic::LockTimerTick()
{
    ++till_.IdleSeconds;
    // A LockSeconds of zero or less stops the timer without locking.
    if (till_.LockSeconds <= 0) {
        lockTimerRunning = false;
        return false;
    }
    // Locks only when IdleSeconds exceeds LockSeconds. With LockSeconds 60, the lock comes on the
    // tick that raises IdleSeconds to 61. Returns true only when it locked.
    if (till_.LockSeconds < till_.IdleSeconds) {
        till_.IdleSeconds = 0;
        Lock();
        return true;
    }
    return false;
}

void SaleLogic::LogOut()
{
    // Log-out is refused while the bill has lines. Otherwise it clears the shift and login flags,
    // disconnects, and shows the login again: success checks the shift, and cancel requests close.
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
    // NUM2 is in minutes, so 5 gives 300 seconds, and 0 turns the lock timer off.
    till_.LockSeconds = s.NUM2 * 60;
    lockTimerRunning = till_.LockSeconds != 0;
    // NUM3 becomes the POS timeout in seconds only when the global holder exists.
    if (auto *holder = TFrm_Sys_Global::instance())
        holder->setPosTimeoutSeconds(s.NUM3);
    emitChanged();
}

} // namespace tovix::cashier
