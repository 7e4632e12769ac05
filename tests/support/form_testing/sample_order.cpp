#include "tests/support/form_testing/sample_order.h"

#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/forms/line_statements.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/forms/record_card.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QGridLayout>
#include <QVBoxLayout>

namespace tovix::testing {

using namespace tovix::basekit;
using tovix::data::Field;

BodyParams orderBodyParams()
{
    return {
        .headQuery = "SELECT D8101.NOID, D8101.KH_GYS_ID, D8101.BDATE, D8101.NOTE, SYS_USER.USER_NAME FROM D8101 "
                     "LEFT JOIN SYS_USER ON SYS_USER.USER_ID = D8101.USER_ID",
        .lineQuery = "SELECT A.NOID, A.WL_ID, B.WL_NAME, A.ADW, A.SL, A.DJ, A.MONEY, C.TM, CAST(NULL AS datetime) AS "
                     "JDATE, A.NOTE, CASE WHEN A.WL_ID='A2' THEN 255 ELSE 0 END AS COLORVALUE FROM D8101A A "
                     "LEFT JOIN D1801 B ON B.WL_ID = A.WL_ID LEFT JOIN D1801DW C ON C.ADW = A.ADW WHERE (A.NOID=%S) "
                     "ORDER BY A.ID",
        .deleteTemplate = "delete from D8101A Where NOID=%S;delete from D8101 Where NOID=%S",
        .keyField = "NOID",
        .itemField = "wl_id",
        .quantityFields = "sl",
        .priceFields = "dj",
        .amountFields = "money",
        .dateFields = "JDATE",
    };
}

const RecordDescription &orderHead()
{
    static const RecordDescription r{
        .table = "D8101",
        .key = "NOID",
        .fields = {
            {.column = "NOID", .object = "EDIT1", .caption = "单号"},
            {.column = "KH_GYS_ID", .object = "KH_ID", .caption = "客户", .lookup = &records::customers(),
             .nameLabel = "KH_NAME"},
            {.column = "BDATE", .object = "BDATE", .caption = "开单日期", .kind = FieldKind::Date},
            {.column = "NOTE", .object = "NOTE", .caption = "备注"},
        },
    };
    return r;
}

OrderEditor::OrderEditor(QWidget *owner) : Tfrm_Base_Entry_Body(owner)
{
    auto *headBox = new QWidget(HeadPanel);
    HeadLayout->addWidget(headBox);
    head_ = std::make_unique<CardBuilder>(*this, headBox, nullptr, 4);
    head_->addFields(orderHead().fields);
    Edit1 = head_->edit("NOID");
    KH_ID = qobject_cast<tovix::widgets::TLinkEdit *>(head_->control("KH_GYS_ID"));
    BDATE = qobject_cast<tovix::widgets::DateEdit *>(head_->control("BDATE"));
    NOTE = head_->edit("NOTE");
    bindCheck(BDATE, &TFrm_Base_Common::CheckDate);
    CustomerEdit = KH_ID;
    SetUserParam("201", "", "", "", "", "1");

    tovix::basekit::setColumns(*DBGridEh,
        {{.field = "WL_ID", .title = "商品编号", .width = 80},
         {.field = "WL_NAME", .title = "商品名称", .width = 120, .notTyped = true},
         {.field = "SL", .title = "数量", .width = 64},
         {.field = "DJ", .title = "单价", .width = 64, .notTyped = true},
         {.field = "MONEY", .title = "金额", .width = 64},
         {.field = "TM", .title = "条码", .visible = false, .width = 64},
         {.field = "JDATE", .title = "保质期", .width = 64},
         {.field = "NOTE", .title = "备注", .width = 64}});
    bindItemButton(DBGridEh->column(0));
    setBodyParams(*this, orderBodyParams());
}

void OrderEditor::RefreshData()
{
    if (!lengthsRead_) {
        head_->readStoredLengths(QString::fromLatin1(orderHead().table));
        lengthsRead_ = true;
    }
    FirstControl = EntryMode == kModeAdd ? static_cast<QWidget *>(KH_ID) : BDATE;
    if (EntryMode == kModeEdit)
        EditLockList = "EDIT1,kh_id";
    // The head from the list's row by the builder; a column the list lacks
    // keeps the editor's default, a new or copied document a new number.
    head_->clear();
    BDATE->setText("2024-04-01");
    if (EntryMode != kModeAdd) {
        head_->fillFromRow(ListData);
        if (const Field *user = ListData->findField("USER_NAME"))
            Lab_User->setText(user->asString());
    }
    if (EntryMode == kModeAdd || EntryMode == kModeCopyAdd)
        Edit1->setText(GetNOID());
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
    const RecordValues head = head_->values();
    const QString no = QuotedStr(Edit1->text());
    QString sql = EntryMode == kModeEdit
                      ? recordUpdateSql(orderHead(), head, Edit1->text()) + ";delete from D8101A WHERE NOID=" + no + u';'
                      : recordInsertSql(orderHead(), head, {{"T", sqlInt(0)}}) + u';';
    sql += insertLines("D8101A", {{"NOID", no}}, *AdoQry_Main,
                       {{.column = "WL_ID", .value = LineValue::Text},
                        {.column = "ADW"},
                        {.column = "SL", .value = LineValue::Quantity},
                        {.column = "DJ", .value = LineValue::Price},
                        {.column = "MONEY", .value = LineValue::Amount},
                        {.column = "NOTE", .value = LineValue::Text}});
    ExecSql(Edit1->text(), EntryMode, sql); // a failure stops the save
}

void OrderEditor::SaveHeadData()
{
    Tfrm_Base_Entry_Body::SaveHeadData();
    head_->writeRow(ListData, orderHead());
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
