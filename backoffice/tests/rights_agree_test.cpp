// The host and a list agree on what a user may do in a module: the rights
// the host merges at login and hands over in the call record, and the rights
// a list reads itself when opened without them, on the schema's module rows.
#include "backoffice/host_session.h"
#include "platform/basekit/forms/list_form.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "tests/support/form_testing/form_test.h"

#include <QAction>

using namespace tovix::host;
using tovix::basekit::TFrm_Base_List;
using tovix::basekit::Trecord;

namespace {

const MenuNode *findModule(const std::vector<MenuNode> &nodes, int modId)
{
    for (const MenuNode &n : nodes) {
        if (n.isModule() && n.row.modId == modId)
            return &n;
        if (const MenuNode *c = findModule(n.children, modId))
            return c;
    }
    return nullptr;
}

// The list's rights actions as "add,edit,delete,print,export" flags.
QString actions(const TFrm_Base_List &l)
{
    QString s;
    for (const QAction *a : {l.Act_Add, l.Act_Edit, l.Act_Delete, l.Act_Print, l.Act_Export})
        s += a->isVisible() ? '1' : '0';
    return s;
}

QString insertRights(const QString &table, const QString &who, int mod, const QString &flags)
{
    QStringList v;
    for (QChar c : flags)
        v << "'" + QString(c) + "'";
    return "INSERT INTO " + table + " VALUES ('" + who + "'," + QString::number(mod) + "," + v.join(',') + ");";
}

} // namespace

class RightsAgree : public tovix::testing::FormTest {};

TEST_F(RightsAgree, HostRecordAndListReadTheSameRights)
{
    struct Case {
        int mod;              // the module and its defaults in the seed
        QString user, role;   // stored rows ("" none)
        QString text;         // the merged eleven flags
        QString listActions;  // add, edit, delete, print, export
    } cases[] = {
        // "10011111111": every right applies; the role adds print.
        {202, "10000000000", "00000010000", "10000010000", "00010"},
        // "100111111 1": approve does not apply, so a stored grant of it counts for nothing.
        {201, "10011000010", "", "100110000 0", "11000"},
        // "100   11   ": a report; the write rights do not apply and do not restrict.
        {102, "10000000000", "", "100   00   ", "11100"},
        // "100 1 11   ": modify applies and is not granted: query only.
        {234, "10000010000", "", "100 0 10   ", "00010"},
    };
    QString seed;
    for (const Case &c : cases) {
        if (!c.user.isEmpty())
            seed += insertRights("sys_USER_LIST", "05", c.mod, c.user);
        if (!c.role.isEmpty())
            seed += insertRights("sys_USER_SP_LIST", "R1", c.mod, c.role);
    }
    tovix::testing::TestDatabase db;
    db.run("INSERT INTO sys_user (USER_ID, USER_NAME, BM_ID, POS_QS, POS, password) VALUES ('05','李店长','03','1',1,'" +
           tovix::basekit::GetMD5("secret") + "');INSERT INTO sys_USER_SPA (SP_ID, USER_ID) VALUES ('R1','05');" + seed);
    HostSettings settings;
    settings.databasePath = db.path();
    auto data = makeBasekitData();
    ASSERT_TRUE(data);
    HostSession session(*data, settings);
    ASSERT_EQ(session.login("05", "secret").status, LoginStatus::Accepted);

    for (const Case &c : cases) {
        SCOPED_TRACE(c.mod);
        const MenuNode *node = findModule(session.menu(), c.mod);
        ASSERT_NE(node, nullptr);
        const Trecord hostRecord = buildRecord(node->row, node->rights, tovix::basekit::U_glo());
        EXPECT_EQ(hostRecord.qsrecord.text, c.text);

        // The host's record, and a bare record that makes the list read.
        Trecord bare;
        bare.modcode = c.mod;
        bare.str[0] = QString::number(c.mod);
        TFrm_Base_List withRecord, reading;
        withRecord.InitForm(hostRecord);
        reading.InitForm(bare);
        EXPECT_EQ(reading.Rights.text(), c.text);
        EXPECT_EQ(withRecord.Rights.text(), c.text);
        EXPECT_EQ(actions(withRecord), c.listActions);
        EXPECT_EQ(actions(reading), c.listActions);

        // The list's actions are the record's switches (add, modify, delete,
        // print, export) unless the user may only read.
        QString switches;
        for (int i = 0; i < 5; ++i)
            switches += hostRecord.qsrecord.qs[size_t(i)] && (i > 2 || hostRecord.str[1] != "1") ? '1' : '0';
        EXPECT_EQ(switches, c.listActions);
    }
    EXPECT_TRUE(sink->messages().empty());
}
