// A lookup or the price picker whose query fails: the error text as a failure
// message and the list closed, never an empty or an earlier list to pick from.
// Each case loads its list once on a test database of the real schema, breaks
// it (drops a table the query reads) and refreshes.
#include "lookup/dialogs/sys_link.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "lookup/dialogs/sys_link_bj.h"
#include "platform/basekit/data/dataset_calls.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "tests/support/form_testing/form_test.h"

#include <functional>
#include <memory>

using namespace tovix::lookup;
using namespace tovix::widgets;
using namespace tovix::basekit;
using tovix::testing::TestDatabase;
using tovix::data::ClientDataSet;

namespace {

struct Case {
    const char *name;
    const char *dropped; // the table the lookup's query reads
    // Makes the lookup, loads its list and answers it; refresh() loads again.
    std::function<void(std::function<void(QWidget *, ClientDataSet *, std::function<void()>)>)> run;
};

const Case kCases[] = {
    {"customers", "D1102",
     [](auto check) {
         TLinkEdit edit;
         edit.CheckParam1 = tovix::basekit::records::customers().lookupKind;
         TFrm_Sys_LINK_KH lookup(nullptr);
         lookup.init(&edit);
         check(&lookup, lookup.AdoQry_Tmp, [&] { lookup.RefreshDate(false); });
     }},
    {"items", "D1801",
     [](auto check) {
         TLinkEdit edit;
         TFrm_Sys_LINK_WL lookup;
         lookup.init(nullptr, nullptr, &edit);
         check(&lookup, lookup.AdoQry_Tmp, [&] { lookup.Timer1Timer(); });
     }},
    {"units", "D1003",
     [](auto check) {
         TLinkEdit edit;
         TFrm_Sys_LINK_DW lookup;
         lookup.init(nullptr, nullptr, nullptr, &edit);
         check(&lookup, lookup.AdoQry_Tmp, [&] { lookup.RefreshDate(false); });
     }},
    {"warehouses", "D1007",
     [](auto check) {
         TLinkEdit edit;
         TFrm_Sys_LINK_CK lookup;
         lookup.init(nullptr, nullptr, &edit);
         check(&lookup, lookup.AdoQry_Tmp, [&] { lookup.RefreshDate(false); });
     }},
    {"price picker", "D8102A",
     [](auto check) {
         ClientDataSet lines;
         lines.addField(QStringLiteral("wl_id"), tovix::data::FieldType::String, 20);
         lines.createDataSet();
         lines.append();
         lines.fieldByName(QStringLiteral("wl_id"))->setAsString(QStringLiteral("I1"));
         lines.post();
         TLinkEdit customer;
         customer.setText(QStringLiteral("K1"));
         TFrm_Sys_BJ picker(nullptr);
         picker.SetUserParam(QStringLiteral("201"), {}, {}, {}, {}, {});
         picker.init(&lines, &customer, QStringLiteral("201"), {}, {});
         check(&picker, picker.AdoQry_Main, [&] { picker.Timer1Timer(); });
     }},
};

class LookupFailures : public tovix::testing::FormTest {};

TEST_F(LookupFailures, ShowTheErrorAndCloseTheList)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        resetGlobals();
        sink->clear();
        TestDatabase db;
        U_glo().G_UserId = QString::fromLatin1(TestDatabase::kUser);
        db.run(QStringLiteral("INSERT INTO D1102 (KH_GYS_ID, KG_NAME, PYM) VALUES ('K1', '客户', 'KH');"
                              "INSERT INTO D1007 (CK_ID, CK_NAME, PYM) VALUES ('01', '总仓', 'ZC');"
                              "INSERT INTO D1003 (DW_ID, DW_NAME, PYM) VALUES ('01', '个', 'G');"
                              "INSERT INTO D1801 (WL_ID, WL_NAME, PYM, WL_YS) VALUES ('I1', '商品', 'SP', 1);"
                              "INSERT INTO D1801DW (WL_ID, DW_ID, T, TM, PFJ) VALUES ('I1', '01', 1, '6901', 5)"));
        c.run([&](QWidget *, ClientDataSet *list, std::function<void()> refresh) {
            refresh();
            ASSERT_TRUE(list->active());
            EXPECT_GT(list->recordCount(), 0);
            EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
            db.run(QStringLiteral("DROP TABLE %1").arg(QLatin1String(c.dropped)));
            refresh();
            EXPECT_FALSE(list->active());
            ASSERT_EQ(sink->messages().size(), 1u);
            const RecordingSink::Message &m = sink->messages()[0];
            EXPECT_EQ(m.kind, MsgFailure);
            EXPECT_EQ(m.text.toUpper(), QStringLiteral("对象名 '%1' 无效。").arg(QLatin1String(c.dropped)))
                << m.text.toStdString();
        });
    }
}

} // namespace
