/*
 * Checks withQuotedKey against a table of templates and keys. Each mark must get the quoted key,
 * key text that looks like a mark must stay literal, and other % signs must survive.
 */
#include "platform/sqltext/key_template.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using tovix::sqltext::withQuotedKey;

TEST(KeyTemplate, EveryMarkTakesTheQuotedKeyOnce)
{
    struct Case {
        const char *tmpl;
        const char *key;
        const char *sql;
    };
    // In %%S the first % is followed by %, not S, so it stays; the second % with S takes the key,
    // giving %'k'.
    const Case cases[] = {
        {"delete from D1003 Where dw_id=%S", "01", "delete from D1003 Where dw_id='01'"},
        {"delete from d701 Where zd_id=%s", "O'1", "delete from d701 Where zd_id='O''1'"},
        {"select * from D8101A where NOID=%S or NOID=%s", "A", "select * from D8101A where NOID='A' or NOID='A'"},
        // what the key holds is never read as a mark
        {"delete from D1003 Where dw_id=%S", "%s", "delete from D1003 Where dw_id='%s'"},
        {"delete from D1003 Where dw_id=%s", "%S%s", "delete from D1003 Where dw_id='%S%s'"},
        {"RAISERROR('单位【' + %S + '】',16,1) delete D1003 where dw_id=%s", "%s",
         "RAISERROR('单位【' + '%s' + '】',16,1) delete D1003 where dw_id='%s'"},
        {"delete from D1003 Where dw_id=%S", "50%", "delete from D1003 Where dw_id='50%'"},
        {"delete from D1003 Where dw_id=%S", "", "delete from D1003 Where dw_id=''"},
        // other % of the template stay
        {"select * from D1801 where WL_NAME like 'a%' and WL_ID=%S", "1",
         "select * from D1801 where WL_NAME like 'a%' and WL_ID='1'"},
        {"%%S", "k", "%'k'"},
        {"100%", "k", "100%"},
        {"%", "k", "%"},
        {"", "k", ""},
        {"no mark", "k", "no mark"},
    };
    // The template and the key are printed on failure to identify the case.
    for (const Case &c : cases)
        EXPECT_EQ(withQuotedKey(QString::fromUtf8(c.tmpl), QString::fromUtf8(c.key)), QString::fromUtf8(c.sql))
            << c.tmpl << " / " << c.key;
}
