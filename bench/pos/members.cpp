// The member rows of tovix-bench-pos: the member list, its search and a
// member's purchase history on 100 000 members.
#include "bench/pos/pos_bench.h"

#include "bench/common/data_calls.h"
#include "modules/pos/members/member_history.h"
#include "modules/pos/members/member_list.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/messages.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "tests/support/form_testing/module_host.h"

#include "modules/pos/members/member_logic.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/forms/list_logic.h"
#include "platform/basekit/forms/filter_description.h"
#include "platform/basekit/utils.h"
#include "platform/sqltext/sql_literal.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <chrono>

namespace tovix::bench::pos {

using tovix::sqltext::QuotedStr;

namespace {

constexpr int kMembers = 100000;
constexpr int kMemberRowsPerInsert = 500;

QString memberName(int i)
{
    static const QStringList surnames{"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙"};
    static const QStringList given{"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰"};
    return surnames[i % surnames.size()] + given[(i / surnames.size()) % given.size()];
}

QString memberSearchSql(const QString &text)
{
    const auto r = tovix::basekit::filterCondition(tovix::pos::memberSearch(), {.texts = {{"GYS_NAME", text}}});
    return tovix::basekit::composeListSql(tovix::pos::kMemberListSql, {QString(), QString(), r.condition});
}

// The list's whole load, then its first page as the paged list loads it
// (the page, then the count when the page is full).
void measureMemberList(const QString &name, const QString &sql, const Call &call, int runs)
{
    measure(name + QStringLiteral(", whole"), runs, call, [&](int) { return sql; }, {}, Expect::Rows);
    Timings t;
    int rows = 0;
    const QString count = QStringLiteral("SELECT COUNT(*) FROM (") + sql + QStringLiteral(") TOPAGECOUNT");
    const QString page = tovix::basekit::TOPageSql(tovix::pos::kMemberKeyField, sql, 50, 1);
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const Answer p = call(page, {});
        const Answer c = p.ok && p.rows == 50 ? call(count, {}) : p;
        t.add(msSince(t0));
        if (!c.ok || !p.ok)
            die(name + QStringLiteral(": ") + (c.ok ? p.error : c.error).left(300));
        rows = p.rows;
    }
    t.print(name + QStringLiteral(", page of 50"), rows);
}

// Any message the member forms show ends the run with its text.
class MemberBenchSink : public tovix::basekit::MessageSink {
public:
    QString show(const QString &text, int) override { die(QStringLiteral("the member forms said: ") + text); }
};

// What is pending processed and the widget painted at once (its rows shown).
void paintMembers(QWidget *w)
{
    QApplication::processEvents();
    w->repaint();
}

// The member with the most uploaded bills.
QString topMember(sql::Session &s)
{
    return firstValue(s, QStringLiteral("SELECT TOP 1 VIPID FROM D712 WHERE VIPID IS NOT NULL AND F=1 GROUP BY VIPID "
                                        "ORDER BY COUNT(*) DESC, VIPID"));
}

// Adds members (numbers from 89000001) until the set holds 100 000.
void addMembers(sql::Session &s)
{
    const int have = firstValue(s, QStringLiteral("SELECT COUNT(*) FROM D702")).toInt();
    QStringList values;
    for (int i = have; i < kMembers; ++i) {
        const QString name = memberName(i);
        values << QStringLiteral("(%1,%2,%3,%4,%5,'2026-01-01','2027-12-31','%6','0',1,0,0,0,0,0,0)")
                      .arg(QuotedStr(QStringLiteral("89%1").arg(i, 6, 10, QLatin1Char('0'))), QuotedStr(name),
                           QuotedStr(tovix::basekit::GetPY(name)),
                           QuotedStr(QStringLiteral("13%1").arg((i * 7919LL) % 1000000000LL, 9, 10, QLatin1Char('0'))),
                           QuotedStr(QStringLiteral("深圳市南山区%1号").arg(i % 500)),
                           QStringLiteral("%1.%2").arg(i % 12 + 1).arg(i % 28 + 1));
        if (values.size() == kMemberRowsPerInsert || i == kMembers - 1) {
            mustRun(s, QStringLiteral("INSERT INTO D702 (VIPID, VIPNAME, PYM, VIPTEL, VIPADD, BDATE, EDATE, BIRDATE, "
                                      "VIPGRARD, VIPZK, VIPF, VIPF_B, VIPM, VIPM_B, VIPC, VIPC_B) VALUES ") +
                           values.join(u','));
            values.clear();
        }
    }
}

// The member list whole and by pages, the search for "13", a name fragment
// and a whole card number, each whole and by pages, and the purchase history
// of the member with the most bills over the set's days, through call.
void measureMemberRows(const QString &where, sql::Session &check, const Call &call, int runs)
{
    if (firstValue(check, QStringLiteral("SELECT COUNT(*) FROM D702")).toInt() < kMembers)
        die(QStringLiteral("the data set holds fewer than 100 000 members"));
    measureMemberList(QStringLiteral("member list (%1)").arg(where), tovix::pos::kMemberListSql, call, runs);
    const QString card = firstValue(check, QStringLiteral("SELECT MAX(VIPID) FROM D702 WHERE VIPID < '89'"));
    const QString searches[][2] = {{QStringLiteral("13"), QStringLiteral("\"13\"")},
                                   {QStringLiteral("秀英"), QStringLiteral("a name fragment")},
                                   {card, QStringLiteral("a whole card number")}};
    for (const auto &[text, what] : searches)
        measureMemberList(QStringLiteral("member search %1 (%2)").arg(what, where), memberSearchSql(text), call, runs);

    // The member with the most bills, over the data set's days.
    const QString member = topMember(check);
    const QDate from = QDate::fromString(firstValue(check, QStringLiteral("SELECT CONVERT(varchar(10), MIN(BDATE), 120) FROM D712")), Qt::ISODate);
    const QDate to = QDate::fromString(firstValue(check, QStringLiteral("SELECT CONVERT(varchar(10), MAX(BDATE), 120) FROM D712")), Qt::ISODate);
    const QString history = tovix::pos::memberHistorySql(tovix::pos::purchaseHistory(), from, to, member);
    measure(QStringLiteral("member purchase history, %1 days (%2)").arg(from.daysTo(to) + 1).arg(where), runs, call,
            [&](int) { return history; }, {}, Expect::Rows);
}

// The list as the entry makes it (the search confirmed empty), then in the
// form as a user waits for it: "刷新" over every member, a search confirmed
// until its rows are painted, the purchase history shown.
void measureMemberForms(const QString &where, int runs, const QString &member)
{
    using tovix::basekit::ScopedModalDriver;
    using tovix::basekit::TFrm_Base;
    auto search = [](const QString &text) {
        return [text](TFrm_Base &f) {
            auto &filter = dynamic_cast<tovix::pos::TV702F &>(f);
            filter.GYS_NAME->setText(text);
            filter.btn_ok->click();
        };
    };
    auto list = std::make_unique<tovix::pos::TV702>();
    {
        ScopedModalDriver answer(search(QString()));
        list->InitForm(tovix::testing::moduleRecord(701, tovix::testing::kAllRights));
    }
    list->resize(1000, 600);
    list->show();
    QWidget *rows = list->DBGridEh->view()->viewport();
    paintMembers(rows);
    Timings refresh;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        list->Act_Refresh->trigger();
        paintMembers(rows);
        refresh.add(msSince(t0));
    }
    refresh.print(QStringLiteral("member list form, \"刷新\" (%1)").arg(where), list->AdoQry_Main->recordCount());
    const QString texts[][2] = {{QStringLiteral("13"), QStringLiteral("\"13\"")},
                                {QStringLiteral("秀英"), QStringLiteral("a name fragment")},
                                {member, QStringLiteral("a whole card number")}};
    for (const auto &[text, what] : texts) {
        ScopedModalDriver answer(search(text));
        Timings t;
        for (int i = 0; i < runs; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            list->Act_Filter->trigger();
            paintMembers(rows);
            t.add(msSince(t0));
        }
        t.print(QStringLiteral("member list form, search %1 (%2)").arg(what, where), list->AdoQry_Main->recordCount());
    }
    // The member is the list's one row now. Its history, kept by the list,
    // set to 60 days at the first showing; then from the link to the rows
    // painted.
    {
        ScopedModalDriver first([](TFrm_Base &f) {
            auto &h = dynamic_cast<tovix::pos::MemberHistory &>(f);
            h.BDATE->setValue(h.EDATE->value().addDays(-59));
        });
        list->Label6->click();
    }
    Timings history;
    int lines = 0;
    std::chrono::steady_clock::time_point t0;
    ScopedModalDriver shown([&](TFrm_Base &f) {
        auto &h = dynamic_cast<tovix::pos::MemberHistory &>(f);
        h.resize(800, 500);
        h.show();
        paintMembers(h.DBGridEh->view()->viewport());
        history.add(msSince(t0));
        lines = h.Rows->recordCount();
        h.hide();
    });
    for (int i = 0; i < runs; ++i) {
        t0 = std::chrono::steady_clock::now();
        list->Label6->click();
    }
    history.print(QStringLiteral("member purchase history form, 60 days to today (%1)").arg(where), lines);
}

} // namespace

void measureMembers(const Options &o)
{
    PrivateCopy copy(o.db);
    auto session = copy.db->newSession();
    addMembers(*session);
    measureMemberRows(QStringLiteral("engine"), *session, engineCall(*copy.db), o.runs);
    if (o.server) {
        LoopbackServer server(*copy.db, copy.dir.path());
        measureMemberRows(QStringLiteral("data server"), *session, server.login(o.user, o.password, QStringLiteral("701")),
                          o.runs);
    }
    const QString member = topMember(*session);
    session.reset();
    serveInProcess(std::move(copy.db));
    login(o);
    const auto previous = tovix::basekit::setMessageSink(std::make_shared<MemberBenchSink>());
    measureMemberForms(QStringLiteral("in-process"), o.runs, member);
    if (o.server) {
        LoopbackDataCalls loopback;
        login(o);
        measureMemberForms(QStringLiteral("loopback"), o.runs, member);
    }
    tovix::basekit::setMessageSink(previous);
    stopServing();
}

} // namespace tovix::bench::pos
