/*
 * Qt forms for managing users and roles: two registers, an editor for each, a password dialog and
 * a role-members dialog. Each register's InitForm sets its query, delete template and key, creates
 * its editor once with the same parameters, and loads the rows. Both editors share TRightsEditor,
 * which lays the record's fields in a head grid and loads the rights tree of the owner rightsOwner
 * picks from mode and code. SaveData builds one batch through the user_logic builders and runs it
 * with ExecSql, then SaveHeadData copies the values into the list row.
 */
#include "modules/system/users/user_forms.h"

#include "lookup/dialogs/sys_link.h"

#include "platform/basekit/forms/lookup_dialogs.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/support/delphi_color.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>

namespace tovix::sys {

using namespace tovix::basekit;

namespace {

// Eighteen captions paired by index with the object names below; box i shows place i of the POS
// text that posRightsFromText reads and posRightsToSave writes.
const char *const kPosCaptions[kPosRightCount] = {
    "前台收银", "开钱箱", "重打小票", "取消商品", "挂单/取单", "折扣", "查单/明细", "抹零", "修改密码",
    "练习收银", "积分换购", "改金额", "参数设置", "会员", "离线", "退货", "修复损坏离线数据库", "改日期"};
const char *const kPosBoxes[kPosRightCount] = {"CHB1", "CHB2", "CHB3", "CHB4", "CHB5", "CHB6",
                                               "CHB7", "CHB8", "CHB9", "CHBA", "CHBB", "CHBC",
                                               "CHBD", "CHBE", "CHBF", "CHBG", "CHBH", "CHBi"};

// Not auto-default, so focusing the button does not make it the default button that Enter would
// press.
QPushButton *button(QWidget *parent, const char *name, const char *text)
{
    auto *b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QWidget *titled(QWidget *parent, const char *title, QWidget *body)
{
    auto *box = new QGroupBox(QString::fromUtf8(title), parent);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(2, 2, 2, 2);
    v->addWidget(body);
    return box;
}

// Every failed immediate statement is reported the same way, with the returned text at DISPINFO
// level 4.
void showFailure(const QString &text)
{
    DISPINFO(text, 4);
}

} // namespace

const RecordDescription &userRecord()
{
    // Built once: the user table's description with three head fields; USER_ID reports under its
    // own message caption, USER_NAME may not be blank, and BM_ID looks up a department whose name
    // goes into the BM_NAME label.
    static const RecordDescription r = withFields(
        records::users(),
        {{.column = "USER_ID", .object = "Edit1", .caption = "用户代号", .messageCaption = "用户编号"},
         {.column = "USER_NAME", .object = "Edit2", .caption = "用户名称", .notBlank = true},
         {.column = "BM_ID", .object = "edit3", .caption = "部门代号", .lookup = &records::departments(),
          .nameLabel = "BM_NAME", .span = 2}});
    return r;
}

const RecordDescription &roleRecord()
{
    // The role table is described inline; only SP_NAME is checked for blanks, so the note may stay
    // empty.
    static const RecordDescription r{
        .table = "sys_USER_SP",
        .key = "SP_ID",
        .name = "SP_NAME",
        .fields = {{.column = "SP_ID", .object = "Edit1", .caption = "角色代号", .messageCaption = "角色编号"},
                   {.column = "SP_NAME", .object = "Edit2", .caption = "角色名称", .notBlank = true},
                   {.column = "SP_NOTE", .object = "edit3", .caption = "角色备注"}}};
    return r;
}

// ---------------------------------------------------------------- rights editor

TRightsEditor::TRightsEditor(const RightsTable &table, const RecordDescription &record, int pairsPerRow,
                             QWidget *owner)
    : TFrm_Base_Detail(owner), Table(table), Record(record), Head(*this, ClientPanel, new QGridLayout, pairsPerRow)
{
    // The head grid goes first, so the fields sit above whatever subclasses add; the tree is made
    // here but placed by each subclass, the user editor in a splitter and the role editor straight
    // in the client layout. Any toggled right marks the record changed.
    ClientLayout->addLayout(Head.grid());
    Head.addFields(record.fields);
    tre = new RightsTreeView(ClientPanel);
    tre->setObjectName("tre");
    connect(tre, &RightsTreeView::rightToggled, this, [this] { setChanged(); });
}

void TRightsEditor::fillHead()
{
    // The stored lengths are read from the record's table on the first fill only.
    if (!lengthsRead_) {
        Head.readStoredLengths(QString::fromLatin1(Record.table));
        lengthsRead_ = true;
    }
    Head.clear();
    // CopyAdd keeps the copied row in the head; only Add starts blank.
    if (EntryMode != kModeAdd)
        Head.fillFromRow(ListData);
}

void TRightsEditor::getmoddate(const QString &code)
{
    tovix::ResultSet rows;
    // The owner comes from rightsOwner, so the rows loaded depend on the mode as well as the code;
    // the tree is read-only only in ReadOnly mode.
    opensql(rows, rightsQuerySql(Table, rightsOwner(EntryMode, code)));
    tre->setTree(buildRightsTree(rows));
    tre->ReadOnly = EntryMode == kModeReadOnly;
}

// Shows the save-first message and returns true in Add and CopyAdd; in any other mode it returns
// false without a message.
bool TRightsEditor::refusedWhileAdding()
{
    if (EntryMode != kModeAdd && EntryMode != kModeCopyAdd)
        return false;
    DISPINFO(QStringLiteral("请保存後再进行设置!"), 5);
    return true;
}

void TRightsEditor::refuseTakenCode(QLineEdit *code, const QString &caption, const QString &exists,
                                    const QString &taken)
{
    // No check while the form is being filled, or once the code is locked in Edit or ReadOnly;
    // otherwise a code that the exists query finds is refused with the taken message.
    if (Filling || EntryMode == kModeEdit || EntryMode == kModeReadOnly)
        return;
    if (codeFound(*this, code, caption, exists))
        refuse(code, taken);
}

void TRightsEditor::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    // PageUp and PageDown too go to the base editor's handling alone.
    TFrm_Base_Detail::FormKeyDown(key, mods);
}

// ---------------------------------------------------------------- user editor

TSYS_USER_1::TSYS_USER_1(QWidget *owner) : TRightsEditor(kUserRights, userRecord(), 2, owner)
{
    setCaption(QStringLiteral("用户管理"));
    setMinimumWidth(680);
    setMaximumWidth(680);
    resize(680, 600);

    // edit3 is null if the BM_ID control is not a TLinkEdit.
    Edit1 = Head.edit("USER_ID");
    Edit2 = Head.edit("USER_NAME");
    edit3 = qobject_cast<tovix::widgets::TLinkEdit *>(Head.control("BM_ID"));
    BM_NAME = Head.nameLabel("BM_ID");

    // The tree and the two grids share a vertical splitter, the tree taking three parts of the
    // height to the grids' two.
    Splitter1 = new QSplitter(Qt::Vertical, ClientPanel);
    Splitter1->setObjectName("Splitter1");
    Splitter1->addWidget(tre);
    auto *lower = new QWidget(Splitter1);
    auto *lh = new QHBoxLayout(lower);
    lh->setContentsMargins(0, 0, 0, 0);
    StringGrid1 = new CheckGrid({QStringLiteral("角色编号"), QStringLiteral("角色名称"), QStringLiteral("选定")}, 2, lower);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid2 = new CheckGrid(
        {QStringLiteral("仓库编号"), QStringLiteral("仓库名称"), QStringLiteral("读"), QStringLiteral("写")}, 2, lower);
    StringGrid2->setObjectName("StringGrid2");
    lh->addWidget(titled(lower, "用户角色", StringGrid1));
    lh->addWidget(titled(lower, "仓库权限", StringGrid2));
    Splitter1->addWidget(lower);
    Splitter1->setStretchFactor(0, 3);
    Splitter1->setStretchFactor(1, 2);
    ClientLayout->addWidget(Splitter1, 1);
    // A tick in either grid marks the record changed, as a tree toggle does.
    for (CheckGrid *g : {StringGrid1, StringGrid2})
        connect(g, &CheckGrid::cellToggled, this, [this] { setChanged(); });

    Pnl_POS = new QGroupBox(QStringLiteral("前台收银权限设置"), ClientPanel);
    Pnl_POS->setObjectName("Pnl_POS");
    auto *pos = new QGridLayout(Pnl_POS);
    CHB0 = new QCheckBox(QStringLiteral("全部"), Pnl_POS);
    CHB0->setObjectName("CHB0");
    pos->addWidget(CHB0, 0, 0);
    // CHB0 takes row 0, column 0, and box i goes to ((i+1)/6, (i+1)%6), six to a row: box 4 ends
    // row 0, box 5 starts row 1, and box 17 sits alone at (3, 0).
    for (int i = 0; i < kPosRightCount; ++i) {
        CHB[size_t(i)] = new QCheckBox(QString::fromUtf8(kPosCaptions[i]), Pnl_POS);
        CHB[size_t(i)]->setObjectName(QLatin1String(kPosBoxes[i]));
        pos->addWidget(CHB[size_t(i)], (i + 1) / 6, (i + 1) % 6);
    }
    connect(CHB0, &QCheckBox::clicked, this, [this] { runFormAction([this] { CHB0Click(); }); });
    ClientLayout->addWidget(Pnl_POS);
    // The panel's visibility follows the global level once, at construction; values asks
    // posPanelShown again when saving.
    Pnl_POS->setVisible(posPanelShown(U_glo().G_CheckYWGJ));

    auto *buttons = new QHBoxLayout;
    CAN_PASS = button(ClientPanel, "CAN_PASS", "更改密码(&P)");
    Button1 = button(ClientPanel, "Button1", "失效");
    buttons->addWidget(CAN_PASS);
    buttons->addWidget(Button1);
    buttons->addStretch();
    ClientLayout->addLayout(buttons);
    connect(CAN_PASS, &QPushButton::clicked, this, [this] { runFormAction([this] { CAN_PASSClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { runFormAction([this] { Button1Click(); }); });

    // Leaving the code edit checks for a taken code; the name is checked for blanks.
    bindExitCheck(Edit1, [this] { Edit1Exit(); });
    bindCheck(Edit2, &TFrm_Base_Common::CheckBlank);
}

void TSYS_USER_1::RefreshData()
{
    const bool edit = EntryMode == kModeEdit;
    // Validity and password act on the saved user at once, so their buttons appear only in Edit.
    CAN_PASS->setVisible(edit);
    Button1->setVisible(edit);
    // In Edit the code edit is locked and focus starts on the name.
    EditLockList = edit ? QStringLiteral("EDIT1") : QString();
    FirstControl = edit ? Edit2 : Edit1;
    fillHead();
    // Add has no loaded POS text; with the panel hidden, its save then writes the unticked boxes.
    loadedPosQs_ = EntryMode == kModeAdd ? QString() : rowText(ListData, "POS_QS");
    // The caption depends on the row's current t flag and is swapped after each toggle.
    Button1->setText(rowBool(ListData, "t") ? QStringLiteral("失效") : QStringLiteral("生效"));
    getmoddate(Edit1->text());

    const bool readOnly = EntryMode == kModeReadOnly;
    tovix::ResultSet rows, chosen;
    // Every role is listed; a role is ticked when the user's role rows hold its code, compared
    // without case.
    opensql(rows, QStringLiteral("select sp_id,sp_name from sys_USER_SP"));
    opensql(chosen, userRolesSql(Edit1->text()));
    std::vector<QStringList> roles;
    for (size_t i = 0; i < rows.rows.size(); ++i) {
        const QString code = rows.text(i, "sp_id");
        bool member = false;
        for (size_t k = 0; k < chosen.rows.size() && !member; ++k)
            member = chosen.text(k, "sp_id").compare(code, Qt::CaseInsensitive) == 0;
        roles.push_back({code, rows.text(i, "sp_name"), member ? QStringLiteral("1") : QStringLiteral("0")});
    }
    StringGrid1->setRows(roles);
    StringGrid1->ReadOnly = readOnly;

    // Any row for a warehouse ticks read, and write only when its w is non-zero, mirroring the
    // save, which stores W=0 for read alone.
    opensql(rows, QStringLiteral("SELECT CK_ID, CK_NAME from d1007"));
    opensql(chosen, userWarehousesSql(Edit1->text()));
    std::vector<QStringList> warehouses;
    for (size_t i = 0; i < rows.rows.size(); ++i) {
        const QString code = rows.text(i, "CK_ID");
        QString read = QStringLiteral("0"), write = QStringLiteral("0");
        for (size_t k = 0; k < chosen.rows.size(); ++k)
            if (chosen.text(k, "CK_ID").compare(code, Qt::CaseInsensitive) == 0) {
                read = QStringLiteral("1");
                if (chosen.number(k, "w") != 0)
                    write = QStringLiteral("1");
            }
        warehouses.push_back({code, rows.text(i, "CK_NAME"), read, write});
    }
    StringGrid2->setRows(warehouses);
    StringGrid2->ReadOnly = readOnly;

    // The all box is never loaded ticked; the eighteen boxes take the loaded POS text.
    CHB0->setChecked(false);
    const PosRights boxes = posRightsFromText(loadedPosQs_);
    for (int i = 0; i < kPosRightCount; ++i)
        CHB[size_t(i)]->setChecked(boxes[size_t(i)]);
    // The base refresh runs after every control is filled.
    TRightsEditor::RefreshData();
}

void TSYS_USER_1::Edit1Exit()
{
    refuseTakenCode(Edit1, QStringLiteral("用户编号"), userExistsSql(Edit1->text()), QStringLiteral("用户编号已登记!"));
}

void TSYS_USER_1::CHB0Click()
{
    // Sets every POS box to the all box's state; the all box does not follow later single ticks.
    for (QCheckBox *b : CHB)
        b->setChecked(CHB0->isChecked());
    setChanged();
}

void TSYS_USER_1::AllCheck()
{
    // Base checks first, then the taken-code check (which does nothing in Edit), then the head
    // fields' own checks.
    TRightsEditor::AllCheck();
    Edit1Exit();
    Head.checkFields();
}

UserRecord TSYS_USER_1::values() const
{
    PosRights boxes{};
    for (int i = 0; i < kPosRightCount; ++i)
        boxes[size_t(i)] = CHB[size_t(i)]->isChecked();
    const RecordValues v = Head.values();
    // Code, name and department are trimmed; the POS text comes from posRightsToSave, which with
    // the panel hidden keeps the text loaded at refresh.
    return {valueOf(v, "USER_ID").trimmed(), valueOf(v, "USER_NAME").trimmed(), valueOf(v, "BM_ID").trimmed(),
            posRightsToSave(posPanelShown(U_glo().G_CheckYWGJ), loadedPosQs_, boxes)};
}

void TSYS_USER_1::SaveData()
{
    // The base save runs first; then one batch carries the user, the rights, the roles and the
    // warehouses.
    TRightsEditor::SaveData();
    std::vector<CodeChoice> roles;
    // Column 0 holds the code and column 2 the tick; in the warehouse grid, column 2 is read and
    // column 3 is write.
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        roles.push_back({StringGrid1->cell(r, 0), StringGrid1->checked(r, 2)});
    std::vector<WarehouseRight> warehouses;
    for (int r = 0; r < StringGrid2->rowCount(); ++r)
        warehouses.push_back(
            {.warehouse = StringGrid2->cell(r, 0), .read = StringGrid2->checked(r, 2), .write = StringGrid2->checked(r, 3)});
    const UserRecord u = values();
    // The old code comes from the list row, so an Edit can find the user's existing rows; the
    // batch is keyed by the new code.
    ExecSql(u.code, EntryMode, userSaveBatch(EntryMode, rowText(ListData, "USER_ID"), u, tre->rights()->tree(), roles, warehouses));
}

void TSYS_USER_1::SaveHeadData()
{
    TRightsEditor::SaveHeadData();
    const UserRecord u = values();
    // The list row is updated from the same trimmed values that were saved, plus the department
    // name shown in the label.
    setRowText(ListData, "USER_ID", u.code);
    setRowText(ListData, "USER_NAME", u.name);
    setRowText(ListData, "BM_ID", u.department);
    setRowText(ListData, "BM_NAME", BM_NAME->text());
    setRowText(ListData, "POS_QS", u.posQs);
    // A new or copied user is valid, matching the T of 1 that an Add stores.
    if (EntryMode != kModeEdit)
        setRowBool(ListData, "t", true);
}

void TSYS_USER_1::Button1Click()
{
    // Validity changes at once, with its own statement, and does not wait for a save.
    const QString code = Edit1->text().trimmed();
    const bool valid = rowBool(ListData, "t");
    // On failure the row and the caption stay as they were.
    const auto outcome = tryExecSql(code, EntryMode, validSql(code, !valid));
    if (!outcome.ok()) {
        showFailure(outcome.text);
        return;
    }
    // The list row is changed only when the data set is open and not empty; it is posted and its
    // change log merged.
    if (ListData && ListData->active() && !ListData->isEmpty()) {
        ListData->edit();
        setRowBool(ListData, "t", !valid);
        ListData->post();
        ListData->mergeChangeLog();
    }
    Button1->setText(!valid ? QStringLiteral("失效") : QStringLiteral("生效"));
}

void TSYS_USER_1::CAN_PASSClick()
{
    // The password dialog works on the code in the edit and on this editor's mode.
    showSavedRecordDialog<tSYS_USER_p>([this](tSYS_USER_p &d) { d.init(Edit1->text().trimmed(), EntryMode); });
}

// ---------------------------------------------------------------- user list

namespace {

// The user and role lists are plain registers: no filter, the rows load at
// once.
void withoutFilter(TFrm_Base_Outer &list)
{
    list.Act_Filter->setVisible(false);
    list.Act_Filter->setEnabled(false);
}

// A rights list's editor, made at the first InitForm with the list's
// statements.
template <class Editor>
void makeEditorOnce(TFrm_Base_Outer &list, Editor *&editor, const Trecord &r, const BodyParams &params)
{
    // A second InitForm keeps the first editor and its parameters.
    if (editor)
        return;
    editor = new Editor(&list);
    editor->InitForm(r);
    setBodyParams(*editor, params);
    list.EditForm = editor;
}

} // namespace

Tsys_user::Tsys_user(QWidget *owner) : TFrm_Base_Outer(owner) { withoutFilter(*this); }

void Tsys_user::InitForm(const Trecord &r)
{
    TFrm_Base_Outer::InitForm(r);
    // The inner join leaves out users whose department has no D1008 row; %s in the delete template
    // takes the key value.
    const BodyParams params{
        .headQuery = QStringLiteral("SELECT sys_USER.USER_ID, sys_USER.USER_NAME, sys_USER.t,sys_USER.POS_QS, "
                                    "D1008.BM_ID,D1008.BM_NAME FROM sys_USER  INNER JOIN   D1008 ON sys_USER.BM_ID = "
                                    "D1008.BM_ID"),
        .deleteTemplate = QStringLiteral("delete from SYS_USER Where USER_ID=%s"),
        .keyField = QStringLiteral("USER_ID")};
    setBodyParams(*this, params);
    setColumns(*DBGridEh, {{.field = "USER_ID", .title = "用户编号", .width = 80},
                           {.field = "USER_NAME", .title = "用户名称", .width = 100},
                           {.field = "BM_ID", .title = "部门编号", .width = 80},
                           {.field = "BM_NAME", .title = "部门名称", .width = 120},
                           {.field = "T", .title = "有效", .checkboxes = true, .width = 50}});
    // An invalid user's row in blue.
    DBGridEh->OnGetCellParams = [](tovix::widgets::TDBGridEh &, const tovix::widgets::GridCell &cell,
                                   tovix::widgets::CellParams &p) {
        const QVariant t = cell.value(QStringLiteral("T"));
        // A NULL T keeps the default colour; only an explicit false colours the row.
        if (!t.isNull() && !t.toBool())
            p.fontColor = tovix::widgets::delphiColor(0xFF0000);
    };
    // The editor is made after the list's own parameters are set, and only then do the rows load.
    makeEditorOnce(*this, Editor, r, params);
    GetData();
}

// ---------------------------------------------------------------- password

tSYS_USER_p::tSYS_USER_p(QWidget *owner) : TFrm_Base_Dialog(owner)
{
    setCaption(QStringLiteral("密码更改"));
    Label1 = new QLabel(QStringLiteral("请连续输入两次密码"), ClientPanel);
    Label1->setObjectName("Label1");
    ClientLayout->addWidget(Label1);
    // Two identical password edits, each lower-cased as typed, limited to the stored password
    // length and checked for blanks.
    for (auto [edit, name] : {std::pair{&Edit1, "Edit1"}, std::pair{&Edit2, "Edit2"}}) {
        auto *e = new QLineEdit(ClientPanel);
        e->setObjectName(QLatin1String(name));
        e->setProperty("Caption", QStringLiteral("密码"));
        e->setEchoMode(QLineEdit::Password);
        e->setValidator(new LowerCaseValidator(e));
        tovix::widgets::limitStoredLength(e, kPasswordLength);
        ClientLayout->addWidget(e);
        bindCheck(e, &TFrm_Base_Common::CheckBlank);
        *edit = e;
    }
    resize(260, 150);
}

void tSYS_USER_p::init(const QString &userCode, const QString &mode)
{
    userCode_ = userCode;
    mode_ = mode;
    // Both edits are cleared, so a reused dialog never shows an earlier entry.
    Edit1->clear();
    Edit2->clear();
    Edit1->setFocus(Qt::OtherFocusReason);
}

void tSYS_USER_p::btn_okClick()
{
    // Mismatched entries keep the dialog open with a message, and nothing is written.
    if (Edit1->text() != Edit2->text()) {
        DISPINFO(QStringLiteral("两次密码不相同!"), 5);
        return;
    }
    const auto outcome = tryExecSql(userCode_, mode_, passwordSql(userCode_, Edit1->text()));
    if (!outcome.ok()) {
        showFailure(outcome.text);
        return;
    }
    // The logged-in user's own password: the kept login takes the new digest.
    passwordChanged(userCode_, passwordDigest(Edit1->text()));
    setModalResult(mrOk);
}

// ---------------------------------------------------------------- role editor

TSYS_USER_SP_1::TSYS_USER_SP_1(QWidget *owner) : TRightsEditor(kRoleRights, roleRecord(), 1, owner)
{
    setCaption(QStringLiteral("用户角色"));
    setMinimumWidth(660);
    setMaximumWidth(660);
    resize(660, 520);

    Edit1 = Head.edit("SP_ID");
    Edit2 = Head.edit("SP_NAME");
    edit3 = Head.edit("SP_NOTE");
    // The role editor has no grids; the tree fills the client area below the head.
    ClientLayout->addWidget(tre, 1);
    Button3 = button(ClientPanel, "Button3", "角色用户(&U)");
    ClientLayout->addWidget(Button3, 0, Qt::AlignLeft);
    connect(Button3, &QPushButton::clicked, this, [this] { runFormAction([this] { Button3Click(); }); });

    bindExitCheck(Edit1, [this] { Edit1Exit(); });
    bindCheck(Edit2, &TFrm_Base_Common::CheckBlank);
}

void TSYS_USER_SP_1::RefreshData()
{
    // As in the user editor, Edit locks the code and starts focus on the name.
    const bool edit = EntryMode == kModeEdit;
    EditLockList = edit ? QStringLiteral("EDIT1") : QString();
    FirstControl = edit ? Edit2 : Edit1;
    fillHead();
    getmoddate(Edit1->text());
    TRightsEditor::RefreshData();
}

void TSYS_USER_SP_1::Edit1Exit()
{
    refuseTakenCode(Edit1, QStringLiteral("角色编号"), roleExistsSql(Edit1->text()), QStringLiteral("角色编号已登记!"));
}

void TSYS_USER_SP_1::AllCheck()
{
    // Same order as the user editor: base checks, then the taken-code check, then the field
    // checks.
    TRightsEditor::AllCheck();
    Edit1Exit();
    Head.checkFields();
}

void TSYS_USER_SP_1::SaveData()
{
    // The old code from the list row lets an Edit rewrite the role's own rights rows.
    TRightsEditor::SaveData();
    const RecordValues v = Head.values();
    const RoleRecord role{valueOf(v, "SP_ID").trimmed(), valueOf(v, "SP_NAME").trimmed(),
                          valueOf(v, "SP_NOTE").trimmed()};
    ExecSql(role.code, EntryMode, roleSaveBatch(EntryMode, rowText(ListData, "SP_ID"), role, tre->rights()->tree()));
}

void TSYS_USER_SP_1::SaveHeadData()
{
    TRightsEditor::SaveHeadData();
    const RecordValues v = Head.values();
    // The list row takes the three trimmed head values.
    for (const char *column : {"SP_ID", "SP_NAME", "SP_NOTE"})
        setRowText(ListData, QLatin1String(column), valueOf(v, QLatin1String(column)).trimmed());
}

void TSYS_USER_SP_1::Button3Click()
{
    // The members dialog edits only in Edit mode; in other modes it lists the members read-only.
    showSavedRecordDialog<TSYS_USER_SP_2>([this](TSYS_USER_SP_2 &d) { d.InitForm(Edit1->text().trimmed(), EntryMode); });
}

// ---------------------------------------------------------------- role list

Tsys_user_sp::Tsys_user_sp(QWidget *owner) : TFrm_Base_Outer(owner) { withoutFilter(*this); }

void Tsys_user_sp::InitForm(const Trecord &r)
{
    TFrm_Base_Outer::InitForm(r);
    // The role register needs no join and shows the role table alone.
    const BodyParams params{.headQuery = QStringLiteral("SELECT SP_ID, SP_NAME, SP_NOTE FROM sys_USER_SP"),
                            .deleteTemplate = QStringLiteral("delete from SYS_USER_SP Where SP_ID=%s"),
                            .keyField = QStringLiteral("SP_ID")};
    setBodyParams(*this, params);
    setColumns(*DBGridEh, {{.field = "SP_ID", .title = "角色编号", .width = 80},
                           {.field = "SP_NAME", .title = "角色名称", .width = 100},
                           {.field = "SP_NOTE", .title = "角色备注", .width = 240}});
    makeEditorOnce(*this, Editor, r, params);
    GetData();
}

// ---------------------------------------------------------------- members

TSYS_USER_SP_2::TSYS_USER_SP_2(QWidget *owner) : TFrm_Base_Dialog(owner)
{
    setCaption(QStringLiteral("角色用户"));
    StringGrid1 = new CheckGrid({QStringLiteral("用户编号"), QStringLiteral("用户名称"), QStringLiteral("角色")}, 2,
                                ClientPanel);
    StringGrid1->setObjectName("StringGrid1");
    ClientLayout->addWidget(StringGrid1, 1);
    // Any tick enables OK, which InitForm may have disabled.
    connect(StringGrid1, &CheckGrid::cellToggled, this, [this] { btn_ok->setEnabled(true); });
    resize(360, 420);
}

void TSYS_USER_SP_2::InitForm(const QString &role, const QString &mode)
{
    role_ = role;
    mode_ = mode;
    tovix::ResultSet users, members;
    opensql(users, QStringLiteral("select user_id,user_name from sys_user"));
    opensql(members, roleMembersSql(role));
    std::vector<QStringList> rows;
    // Every user is listed; a user is ticked when the role's member rows hold its code, compared
    // without case.
    for (size_t i = 0; i < users.rows.size(); ++i) {
        const QString code = users.text(i, "user_id");
        bool member = false;
        for (size_t k = 0; k < members.rows.size() && !member; ++k)
            member = members.text(k, "USER_ID").compare(code, Qt::CaseInsensitive) == 0;
        rows.push_back({code, users.text(i, "user_name"), member ? QStringLiteral("1") : QStringLiteral("0")});
    }
    StringGrid1->setRows(rows);
    // Only Edit lets members change; in other modes the grid is read-only and OK stays disabled.
    const bool editable = mode == kModeEdit;
    StringGrid1->ReadOnly = !editable;
    btn_ok->setEnabled(editable);
}

void TSYS_USER_SP_2::btn_okClick()
{
    // The base handling runs first; outside Edit nothing is written.
    TFrm_Base_Dialog::btn_okClick();
    if (mode_ != kModeEdit)
        return;
    std::vector<CodeChoice> users;
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        users.push_back({StringGrid1->cell(r, 0), StringGrid1->checked(r, 2)});
    // The batch replaces the role's member rows with the ticked users; a failure keeps the dialog
    // open with the returned text.
    const auto outcome = tryExecSql(role_, kModeEdit, membersBatch(role_, users));
    if (!outcome.ok()) {
        showFailure(outcome.text);
        return;
    }
    setModalResult(mrOk);
}

} // namespace tovix::sys
