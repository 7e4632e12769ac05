/*
 * An editing list over sys_modul's rows where xh>0 and T='1', showing each module's code, name,
 * number prefix and numbering scheme. The constructor loads the fixed scheme list into an
 * in-memory dataset and hides adding, copying, deleting and the read-only view. GetData then adds
 * a lookup field that turns AUID_CLASS into the scheme's text. SaveData writes the changes back to
 * sys_modul, keyed by MOD_ID. Code and name cannot be edited, because entering either column moves
 * the cursor to the prefix column.
 */
#include "modules/system/modtable/module_table.h"

#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"

#include <QAction>

namespace tovix::sys {

using tovix::basekit::BodyParams;
using tovix::basekit::setColumns;
using tovix::data::ClientDataSet;
using tovix::data::FieldType;

namespace {

const QString kSchemeField = QStringLiteral("class_name");
// The grid index of AUID_FIRST, the third column that setColumns sets: 0 is mod_id and 1 is
// chs_name.
constexpr int kPrefixColumn = 2;

} // namespace

const std::vector<NumberingScheme> &numberingSchemes()
{
    // Each id is an AUID_CLASS value. Id 0 has an empty text.
    static const std::vector<NumberingScheme> rows = {
        {4, "4.开头+年+月+日+流水号"}, {3, "3.开头+年+月+流水号"}, {2, "2.开头+年+流水号"},
        {1, "1.开头+流水号"},          {5, "5.流水号 (开头 定义成长度)"}, {0, ""},
    };
    return rows;
}

Tsys_modul::Tsys_modul(QWidget *owner) : TFrm_Base_Inner(owner), schemes_(std::make_unique<ClientDataSet>())
{
    AdoQry_Tmp = schemes_.get();
    AdoQry_Tmp->addField("id", FieldType::Integer);
    AdoQry_Tmp->addField(kSchemeField, FieldType::String, 40);
    AdoQry_Tmp->createDataSet();
    for (const NumberingScheme &s : numberingSchemes()) {
        AdoQry_Tmp->append();
        AdoQry_Tmp->fieldByName("id")->setValue(s.id);
        AdoQry_Tmp->fieldByName(kSchemeField)->setValue(QString::fromUtf8(s.text));
        AdoQry_Tmp->post();
    }
    AdoQry_Tmp->mergeChangeLog();

    // Rows come with the database: none is added or deleted here.
    for (QAction *a : {Act_Add, Act_CopyAdd, Act_Delete, Act_ReadOnly}) {
        a->setVisible(false);
        a->setEnabled(false);
    }

    DBGridEh->setTitleSort(false);
    DBGridEh->OnTitleBtnClick = {};
    setColumns(*DBGridEh, {{.field = "mod_id", .title = "菜单编号", .width = 80, .titleButton = false},
                           {.field = "chs_name", .title = "菜单名称", .width = 160, .titleButton = false},
                           {.field = "AUID_FIRST", .title = "单号自动生成方式|开头", .width = 60, .titleButton = false},
                           {.field = "class_name", .title = "单号自动生成方式|方式", .width = 200, .titleButton = false}});
    QStringList texts;
    for (const NumberingScheme &s : numberingSchemes())
        texts << QString::fromUtf8(s.text);
    // Column 3 is class_name. Its pick list offers the scheme texts in numberingSchemes order,
    // including the empty one.
    DBGridEh->column(3)->PickList = texts;
    DBGridEh->columnsChanged();
}

Tsys_modul::~Tsys_modul() = default;

void Tsys_modul::InitForm(const tovix::basekit::Trecord &r)
{
    TFrm_Base_Inner::InitForm(r);
    setBodyParams(*this, BodyParams{.headQuery = QStringLiteral("SELECT * from sys_modul WHERE (xh>0) and (T='1')"),
                                    .keyField = QStringLiteral("MOD_ID")});
    GetData();
    // The cursor starts on the prefix column, the first one that can be edited.
    DBGridEh->setSelectedIndex(kPrefixColumn);
}

void Tsys_modul::GetData()
{
    TFrm_Base_Inner::GetData();
    // When the query did not open, no lookup field is added.
    if (!AdoQry_Main->active())
        return;
    // The scheme's text, looked up in the scheme list, and set by picking one.
    if (!AdoQry_Main->findField(kSchemeField)) {
        AdoQry_Main->addLookupField(kSchemeField, FieldType::String, 40, AdoQry_Tmp, "AUID_CLASS", "id",
                                    kSchemeField);
        DBGridEh->columnsChanged();
    }
    // The head query sets no order, so the rows are sorted by module code here.
    AdoQry_Main->setIndexFieldNames(QStringLiteral("Mod_id"));
}

void Tsys_modul::SaveData()
{
    TFrm_Base_Inner::SaveData();
    ApplyUpdate(UserParam1, QStringLiteral("sys_modul"), QStringLiteral("MOD_ID"), *AdoQry_Main);
}

void Tsys_modul::DBGridEhColEnter()
{
    // The code and the name are not typed in.
    if (DBGridEh->SelectedIndex() < kPrefixColumn)
        DBGridEh->setSelectedIndex(kPrefixColumn);
}

void Tsys_modul::applyRights()
{
    TFrm_Base_Inner::applyRights();
    // Rights applied by the base are overridden for these three actions, which stay hidden and
    // disabled.
    for (QAction *a : {Act_Add, Act_CopyAdd, Act_Delete}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
}

} // namespace tovix::sys
