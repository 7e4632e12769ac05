/*
 * Writes the demo's register rows as SQL statements queued on the BatchWriter. writeRegisters
 * covers units of measure, categories, warehouses, departments, salesmen, the small delivery,
 * payment, bank and shift lists, sales regions, customers and suppliers with their ledger
 * accounts, and point rules. writeUsers adds the users with one shared password digest, their
 * warehouse access and a cashier role's rights. writeTerminals adds the till terminals and returns
 * them. Each function flushes the writer once at its end; random values come from the caller's
 * generator, except partners past the tenth of a kind.
 */
#include "tools/tovix-demo-data/register_data.h"

#include "tools/tovix-demo-data/item_data.h"

#include <QCryptographicHash>
#include <algorithm>
#include <string>

namespace tovix::demo {

namespace {

// Warehouse names, indexed by warehouse number; kWarehousePym holds the matching short codes at
// the same index, and writeRegisters reads both for indexes 0 to warehouses-1.
const char *const kWarehouses[] = {"总店", "东门分店", "西街分店", "南湖分店", "北站分店", "新城分店",
                                   "滨江分店", "中山分店"};
const char *const kWarehousePym[] = {"ZD", "DMFD", "XJFD", "NHFD", "BZFD", "XCFD", "BJFD", "ZSFD"};

// Hashes the UTF-8 bytes of the text with MD5 and gives lowercase hex; writeUsers stores it as
// every user's password.
std::string md5Hex(const QString &text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toStdString();
}

} // namespace

// Every draw goes through the shared generator, so the order of the statements below fixes which
// values each run produces for a given seed.
void writeRegisters(BatchWriter &w, std::mt19937 &rng, const DemoOptions &o, int warehouses)
{
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // The first demo day, used as the start date of salesmen and partners.
    const QDate first = o.today.addDays(-o.days);

    // Registers.
    const char *unitsOfMeasure[][3] = {{"01", "个", "G"}, {"02", "瓶", "P"}, {"03", "箱", "X"}, {"04", "包", "B"},
                              {"05", "袋", "D"}, {"06", "盒", "H"}, {"07", "千克", "QK"}, {"08", "提", "T"},
                              {"09", "盒装", "HZ"}};
    // Each row is code, name and short code.
    for (auto &u : unitsOfMeasure)
        w.add(std::string("INSERT INTO D1003 (DW_ID, DW_NAME, DW_NOTE, PYM) VALUES (") + q(u[0]) + "," + q(u[1]) +
              ",''," + q(u[2]) + ")");
    // D1004 is written without a column list, so the values must follow the table's column order.
    for (const Category &c : categories())
        w.add(std::string("insert into D1004 ValueS(") + q(c.id) + "," + q(c.name) + ",''," + q(c.parent) + "," +
              q(c.pym) + ")");
    // Warehouse i gets code pad(i + 1, 2) and phone 0755-8888 followed by 1000 + i, so i = 2 gives
    // 0755-88881002.
    for (int i = 0; i < warehouses; ++i)
        w.add("INSERT INTO D1007 (CK_ID, CK_NAME, CK_GL, CK_TEL, CK_ADDR, CK_NOTE, OID, PYM) VALUES (" +
              q(pad(i + 1, 2)) + "," + q(kWarehouses[i]) + ",'店长'," + q("0755-8888" + pad(1000 + i, 4)) +
              "," + q(std::string(kWarehouses[i]) + "营业厅") + ",'','Z'," + q(kWarehousePym[i]) + ")");
    const char *depts[][2] = {{"01", "销售部"}, {"02", "采购部"}, {"03", "门店部"}};
    for (auto &d : depts)
        w.add(std::string("insert into D1008 (bm_id,bm_name,pym,bm_zg,bm_note,oid) values (") + q(d[0]) + "," +
              q(d[1]) + ",'','','','Z')");
    // Six salesmen with drawn names and phones; departments cycle by i % 3, so salesmen 1 and 4
    // land in department 01.
    for (int i = 0; i < 6; ++i) {
        std::string name = std::string(kSurnames[uniform(0, 19)]) + kGiven[uniform(0, 23)];
        w.add("INSERT INTO D1101(YW_ID, YW_NAME,PYM,BM_ID, TEL, FAX, EMAIL, ADDR, TC, BDATE, EDATE, T, NOTE) "
              "VALUES (" + q(pad(i + 1, 2)) + "," + q(name) + ",''," + q(depts[i % 3][0]) + "," +
              q("138" + pad(uniform(10000000, 99999999), 8)) + ",'','','',0.01," + q(dateText(first)) +
              ",NULL,0,'')");
    }
    w.add("insert into D1011 (send_id,send_name,PYM) values ('01','自提','ZT')");
    w.add("insert into D1011 (send_id,send_name,PYM) values ('02','送货上门','SHSM')");
    w.add("insert into D1012 (FF_id,pym,FF_name) values ('01','XJ','现金')");
    w.add("insert into D1012 (FF_id,pym,FF_name) values ('02','YJ','月结')");
    // The bank's account 100201 also gets its own D601 account row on the next statement.
    w.add("insert into D1010 (jy_id,jy_name,PYM,CLASSID, YH_NUM, YH_NAME, KM_ID) values "
          "('2','工商银行','GSYH',1,'6222020200112233','中国工商银行深圳分行','100201')");
    w.add("insert into D601 (KM_ID, KM_NAME, PYM) values ('100201','工商银行','GSYH')");
    // Sales regions: the partner lists show only partners with a region.
    const char *regions[][3] = {{"01", "福田区", "FTQ"}, {"02", "南山区", "NSQ"}, {"03", "罗湖区", "LHQ"}};
    for (auto &r : regions)
        w.add(std::string("insert into D1002 (ADDR_ID, ADDR_NAME, PYM, OID) values (") + q(r[0]) + "," + q(r[1]) +
              "," + q(r[2]) + ",'Z')");
    const char *firms[] = {"宏达", "金源", "顺发", "永兴", "恒通", "鑫隆", "万家", "利民", "新华", "安达"};
    const char *firmPym[] = {"HD", "JY", "SF", "YX", "HT", "XL", "WJ", "LM", "XH", "AD"};
    const char *kinds[] = {"商贸有限公司", "食品批发部", "日用品公司", "饮料经销处"};
    const char *kindPym[] = {"SMYXGS", "SPPFB", "RYPGS", "YLJXC"};
    // Partners with their two ledger accounts under the class accounts, as the
    // partner cards draw them (the counters go on after the demo's serials).
    // The first ten of each kind alternate; further ones come after them,
    // drawn apart from the rest so that the smaller sets stay as they were.
    auto writePartner = [&](bool supplier, int serialNumber, const std::string &tel) {
        // Customers take the even slots and suppliers the odd ones: customer 6 gives i = 10, so
        // firms[0] with kinds[1]; supplier 3 gives i = 5, so firms[5] with kinds[0]. The region is
        // regions[i % 3].
        const int i = 2 * (serialNumber - 1) + (supplier ? 1 : 0);
        std::string name = std::string(firms[i % 10]) + kinds[i / 10 % 4];
        std::string table = supplier ? "D1103" : "D1102";
        const std::string serial = pad(serialNumber, 4);
        // Two accounts per partner: class prefix plus the four-digit serial, so supplier 3 gets
        // 21210003 and 11510003, and customer 3 gets 11310003 and 21310003.
        const std::string kmA = (supplier ? "2121" : "1131") + serial, kmB = (supplier ? "1151" : "2131") + serial;
        const std::string pym = std::string(firmPym[i % 10]) + kindPym[i / 10 % 4];
        w.add("INSERT INTO " + table +
              "(KH_GYS_ID, KG_NAME,PYM,FULL_NAME, GRADE, ADDR_ID, SEND_ID, KM_IDA,KM_IDB, BDATE,EDATE, FZR, TEL, "
              "TEL1, FAX, ADDR, EMAIL, NOTE, WEB) VALUES (" +
              q((supplier ? "G" : "K") + serial) + "," + q(name) + "," + q(pym) + "," + q("深圳市" + name) + ",'A'," +
              q(regions[i % 3][0]) + ",'01'," + q(kmA) + "," + q(kmB) + "," + q(dateText(first)) + "," +
              q(dateText(first)) + ",'李先生'," + q(tel) + ",'','','深圳市','','','')");
        // Each of the two accounts gets a D601 row carrying the partner's name and short code.
        for (const std::string &km : {kmA, kmB})
            w.add("insert into D601 (KM_ID, KM_NAME, PYM) values (" + q(km) + "," + q(name) + "," + q(pym) + ")");
    };
    // The phone is drawn on each of the 20 passes even when the partner is skipped, so the first
    // ten of each kind keep the same numbers whatever the counts.
    for (int i = 0; i < 20; ++i) {
        const bool supplier = i % 2;
        const std::string tel = "0755-2" + pad(uniform(1000000, 9999999), 7);
        if (i / 2 + 1 <= (supplier ? o.suppliers : o.customers))
            writePartner(supplier, i / 2 + 1, tel);
    }
    {
        // Partners from serial 11 on draw their phones from a separate generator seeded from the
        // options, customers first, then suppliers.
        std::mt19937 more(o.seed ^ 0x2545f491u);
        for (bool supplier : {false, true})
            for (int n = 11; n <= (supplier ? o.suppliers : o.customers); ++n)
                writePartner(supplier, n,
                             "0755-2" + pad(std::uniform_int_distribution<int>(1000000, 9999999)(more), 7));
    }
    // The serial counters start at least at 10: 4 customers still give 10, 25 customers give 25.
    w.add("insert into sys_NOID (NKEY, LASTNO) values ('MOD113|1131', " + std::to_string(std::max(10, o.customers)) +
          ")");
    w.add("insert into sys_NOID (NKEY, LASTNO) values ('MOD114|2121', " + std::to_string(std::max(10, o.suppliers)) +
          ")");
    w.add("insert into D711 ValueS('1','早班')");
    w.add("insert into D711 ValueS('2','中班')");
    w.add("insert into D711 ValueS('3','晚班')");
    // Two point rules, each with a negative points value.
    w.add("insert into d705 (ID,vipf,vipfm,note) values ('DEMO-RULE-1',-100,-10,'100积分抵10元')");
    w.add("insert into d705 (ID,vipf,vipfm,note) values ('DEMO-RULE-2',-300,0,'300积分换购雨伞一把')");
    w.flush();
}

// Every user gets the same digest of the option's password, set by a separate UPDATE after the
// insert.
void writeUsers(BatchWriter &w, const DemoOptions &o, int warehouses)
{
    // Users: four cashiers and a shop manager; everybody may use every warehouse.
    const std::string digest = md5Hex(o.password);
    struct User { const char *id, *name, *pym, *rights; };
    const User users[] = {{"01", "张丽", "ZL", "111111111111111111"}, {"02", "王芳", "WF", "111111110100100101"},
                          {"03", "刘洋", "LY", "100111110000000000"}, {"04", "陈静", "CJ", "100111110000000000"},
                          {"05", "李店长", "LDZ", "111111111111111111"}};
    for (const User &u : users) {
        w.add(std::string("INSERT INTO sys_USER (USER_ID, USER_NAME,PYM, BM_ID,POS_QS,POS) VALUES (") + q(u.id) +
              "," + q(u.name) + "," + q(u.pym) + ",'03'," + q(u.rights) + ",1)");
        w.add(std::string("UPDATE sys_user SET password=") + q(digest) + " WHERE USER_ID=" + q(u.id));
    }
    // ADMIN and the five users each get a row for every warehouse code 01 to warehouses.
    for (const char *id : {"ADMIN", "01", "02", "03", "04", "05"})
        for (int i = 0; i < warehouses; ++i)
            w.add(std::string("insert into SYS_USER_CK values(") + q(id) + "," + q(pad(i + 1, 2)) + ",1)");
    // The manager '05' gets a copy of the default rights of every module whose MAIN_ID is not 0.
    w.add("INSERT INTO sys_USER_LIST (USER_ID, MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, "
          "PRINTED, EXCEL, OT1, OT2, OT3) SELECT '05', MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, "
          "DELETED, PRINTED, EXCEL, OT1, OT2, OT3 FROM sys_MODUL WHERE MAIN_ID <> 0");
    // The cashiers' role: every right that applies on the POS modules.
    w.add("insert into sys_USER_SP (SP_ID, SP_NAME, SP_NOTE) VALUES ('01','收银组','前台收银员')");
    for (const char *id : {"01", "02", "03", "04"})
        w.add(std::string("insert into sys_USER_SPA VALUES ('01',") + q(id) + ")");
    {
        // Builds three matching column fragments: the names, then expressions that keep a blank
        // right blank and turn any other value into '1' (granted) or '0' (refused).
        std::string columns, granted, refused;
        for (const char *c : {"READER_ALL", "READER_BM", "READER_ME", "NEW", "MODIFY", "DELETED", "PRINTED", "EXCEL",
                              "OT1", "OT2", "OT3"}) {
            columns += std::string(", ") + c;
            granted += std::string(", CASE WHEN ") + c + " = ' ' THEN ' ' ELSE '1' END";
            refused += std::string(", CASE WHEN ") + c + " = ' ' THEN ' ' ELSE '0' END";
        }
        // Modules with MAIN_ID 7 are the POS modules that the role grants.
        w.add("INSERT INTO sys_USER_SP_LIST (SP_ID, MOD_ID" + columns + ") SELECT '01', MOD_ID" + granted +
              " FROM sys_MODUL WHERE MAIN_ID = 7");
        // Every other module has its row with nothing granted, so the role editor shows what the
        // role grants rather than the modules' defaults, and saving the role grants nothing more.
        w.add("INSERT INTO sys_USER_SP_LIST (SP_ID, MOD_ID" + columns + ") SELECT '01', MOD_ID" + refused +
              " FROM sys_MODUL WHERE MAIN_ID <> 7 AND MAIN_ID <> 0");
    }
    w.flush();
}

// Terminals are returned warehouse by warehouse, in the same order as their rows.
std::vector<Terminal> writeTerminals(BatchWriter &w, const DemoOptions &o, int warehouses)
{
    const QDate first = o.today.addDays(-o.days);

    // Terminals, two per warehouse by default.
    std::vector<Terminal> terminals;
    for (int i = 0; i < warehouses; ++i)
        for (int k = 0; k < std::max(1, o.terminalsPerWarehouse); ++k) {
            // The id is (warehouse + 1) * 100 + k + 1 on three digits, so the second terminal of
            // the first warehouse is 102.
            Terminal t{pad((i + 1) * 100 + k + 1, 3), warehouseCode(i), i};
            terminals.push_back(t);
            // Only the first terminal of each warehouse gets db '1'; its key is DEMO- followed by
            // the terminal id.
            w.add("insert into d701(CK_ID, ZD_ID, ZD_NAME, ZD_KEY,db, BDATE, EDATE) values (" + q(t.ck) + "," +
                  q(t.id) + "," + q(std::to_string(k + 1) + "号收银机") + "," + q("DEMO-" + t.id) + ",'" +
                  (k == 0 ? "1" : "0") + "'," + q(dateText(first)) + "," + q(dateText(first)) + ")");
        }
    w.flush();
    return terminals;
}

} // namespace tovix::demo
