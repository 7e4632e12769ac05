#include "tests/support/form_testing/sample_order.h"

#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace tovix::testing {

using namespace tovix::basekit;
using tovix::widgets::Field;

QStringList orderBodyParams()
{
    QStringList body(17);
    body[0] = "SELECT D8101.NOID, D8101.KH_GYS_ID, D8101.BDATE, D8101.NOTE, SYS_USER.USER_NAME FROM D8101 "
              "LEFT JOIN SYS_USER ON SYS_USER.USER_ID = D8101.USER_ID";
    body[1] = "SELECT A.NOID, A.WL_ID, B.WL_NAME, A.ADW, A.SL, A.DJ, A.MONEY, C.TM, CAST(NULL AS datetime) AS JDATE, "
              "A.NOTE, CASE WHEN A.WL_ID='A2' THEN 255 ELSE 0 END AS COLORVALUE FROM D8101A A "
              "LEFT JOIN D1801 B ON B.WL_ID = A.WL_ID LEFT JOIN D1801DW C ON C.ADW = A.ADW WHERE (A.NOID=%S) "
              "ORDER BY A.ID";
    body[2] = "delete from D8101A Where NOID=%S;delete from D8101 Where NOID=%S";
    body[3] = "NOID";
    body[4] = "wl_id";
    body[9] = "sl";
    body[10] = "dj";
    body[11] = "money";
    body[12] = "JDATE";
    return body;
}

OrderEditor::OrderEditor(QWidget *owner) : Tfrm_Base_Entry_Body(owner)
{
    Edit1 = new QLineEdit(HeadPanel);
    Edit1->setObjectName("EDIT1");
    KH_ID = new tovix::lookup::TLinkEdit(HeadPanel);
    KH_ID->setObjectName("KH_ID");
    KH_ID->setProperty("Caption", QStringLiteral("客户"));
    KH_ID->CheckParam1 = 1102;
    BDATE = new tovix::widgets::DateEdit(HeadPanel);
    BDATE->setObjectName("BDATE");
    BDATE->setProperty("Caption", QStringLiteral("开单日期"));
    NOTE = new QLineEdit(HeadPanel);
    NOTE->setObjectName("NOTE");
    for (QWidget *w : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(KH_ID), static_cast<QWidget *>(BDATE),
                       static_cast<QWidget *>(NOTE)})
        HeadLayout->addWidget(w);
    bindCheck(KH_ID, &TFrm_Base_Common::CheckId);
    bindCheck(BDATE, &TFrm_Base_Common::CheckDate);
    CustomerEdit = KH_ID;
    SetUserParam("201", "", "", "", "", "1");

    bindItemButton(DBGridEh->addColumn("WL_ID", "商品编号", 80));
    DBGridEh->addColumn("WL_NAME", "商品名称", 120)->Tag = 1;
    DBGridEh->addColumn("SL", "数量");
    DBGridEh->addColumn("DJ", "单价")->Tag = 1;
    DBGridEh->addColumn("MONEY", "金额");
    DBGridEh->addColumn("TM", "条码")->Visible = false;
    DBGridEh->addColumn("JDATE", "保质期");
    DBGridEh->addColumn("NOTE", "备注");
    DBGridEh->columnsChanged();
    SetBodyParam(orderBodyParams());
}

void OrderEditor::RefreshData()
{
    FirstControl = EntryMode == kModeAdd ? static_cast<QWidget *>(KH_ID) : BDATE;
    if (EntryMode == kModeEdit)
        EditLockList = "EDIT1,kh_id";
    const bool fromRow = EntryMode != kModeAdd;
    // A list without a column gives the editor's default.
    auto listText = [&](const char *field, const QString &otherwise) {
        const Field *f = fromRow ? ListData->findField(field) : nullptr;
        return f ? f->asString() : otherwise;
    };
    Edit1->setText(fromRow && EntryMode != kModeCopyAdd ? ListData->fieldByName("NOID")->asString() : GetNOID());
    KH_ID->setText(listText("KH_GYS_ID", QString()));
    BDATE->setText(listText("BDATE", "2024-04-01"));
    NOTE->setText(listText("NOTE", QString()));
    if (fromRow && ListData->findField("USER_NAME"))
        Lab_User->setText(ListData->fieldByName("USER_NAME")->asString());
    rightAtLoad = PriceChangeRight;
    Tfrm_Base_Entry_Body::RefreshData();
}

void OrderEditor::AllCheck()
{
    Tfrm_Base_Entry_Body::AllCheck();
    if (refuseEmptyLines && AdoQry_Main->isEmpty())
        failWith("单据明细不可保存空白的商品编号!请将此行删除!");
}

void OrderEditor::SaveData()
{
    Tfrm_Base_Entry_Body::SaveData();
    const QString no = QuotedStr(Edit1->text());
    QString sql = EntryMode == kModeEdit
                      ? "UPDATE D8101 SET KH_GYS_ID=" + QuotedStr(KH_ID->text()) + ",BDATE=" + QuotedStr(BDATE->Text()) +
                            ",NOTE=" + QuotedStr(NOTE->text()) + " WHERE NOID=" + no +
                            ";delete from D8101A WHERE NOID=" + no + ";"
                      : "insert into D8101 (NOID,KH_GYS_ID,BDATE,NOTE,T) VALUES(" + no + "," + QuotedStr(KH_ID->text()) +
                            "," + QuotedStr(BDATE->Text()) + "," + QuotedStr(NOTE->text()) + ",0);";
    for (AdoQry_Main->first(); !AdoQry_Main->eof(); AdoQry_Main->next())
        sql += "insert into D8101A (NOID,WL_ID,ADW,SL,DJ,MONEY,NOTE) VALUES (" + no + "," +
               QuotedStr(AdoQry_Main->fieldByName("WL_ID")->asString()) + "," +
               sqlValue(AdoQry_Main->fieldByName("ADW")->value()) + "," +
               sqlQty(AdoQry_Main->fieldByName("SL")->asFloat()) + "," +
               sqlPrice(AdoQry_Main->fieldByName("DJ")->asFloat()) + "," +
               sqlAmount(AdoQry_Main->fieldByName("MONEY")->asFloat()) + "," +
               QuotedStr(AdoQry_Main->fieldByName("NOTE")->asString()) + ");";
    ExecSql(Edit1->text(), EntryMode, sql); // a failure stops the save
}

void OrderEditor::SaveHeadData()
{
    Tfrm_Base_Entry_Body::SaveHeadData();
    ListData->fieldByName("NOID")->setAsString(Edit1->text());
    ListData->fieldByName("NOTE")->setAsString(NOTE->text());
}

void OrderEditor::ColumnClick()
{
    Tfrm_Base_Entry_Body::ColumnClick();
    ++columnClicks;
}

void OrderEditor::DataSourceDataChange(Field *field)
{
    Tfrm_Base_Entry_Body::DataSourceDataChange(field);
    changes << (field ? field->fieldName() : QStringLiteral("-"));
}

void OrderEditor::FormKeyPress(QChar &key)
{
    if (key == QChar(13) && EntryMode != kModeReadOnly && DBGridEh->view()->hasFocus() &&
        DBGridEh->SelectedIndex() == cWL_ID) {
        AdoQry_Main->checkBrowseMode();
        if (AdoQry_Main->recNo() == AdoQry_Main->recordCount() &&
            !AdoQry_Main->fieldByName("WL_ID")->asString().trimmed().isEmpty()) {
            AdoQry_Main->append();
            DBGridEh->setSelectedIndex(cWL_ID);
        }
    }
    Tfrm_Base_Entry_Body::FormKeyPress(key);
}

} // namespace tovix::testing
