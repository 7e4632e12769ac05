#include "modules/base/items/item_cards.h"

#include "platform/core/clock.h"
#include "lookup/dialogs/sys_link.h"
#include "modules/base/common/item_amounts.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "modules/base/common/item_card_parts.h"
#include "modules/base/common/item_dialogs.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/basekit/validators.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/text/ini_file.h"
#include "platform/widgets/files/file_chooser.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/picture/picture_view.h"
#include "platform/basekit/data/dataop.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

namespace tovix::base {

using namespace tovix::basekit;
using tovix::widgets::TLinkEdit;
using tovix::data::ClientDataSet;
using tovix::data::Field;
using tovix::data::FieldType;

namespace {

constexpr int kPictureHeightSingle = 224;
constexpr int kPictureHeightMulti = 160;
constexpr std::uint32_t kButtonFace = 0xFF00000F;

} // namespace

namespace {

// The item's fields, two pairs a row; its main unit's are a panel of their
// own (single-unit entry), in a row of the item.
const std::vector<FieldDescription> &itemFields()
{
    static const std::vector<FieldDescription> f = {
        {.column = "WL_ID", .object = "Edit1", .caption = "商品编号", .upperCase = true},
        {.column = "WL_NAME", .object = "Edit2", .caption = "商品名称", .span = 2},
        {.column = "WL_GG", .object = "Edit3", .caption = "规    格", .messageCaption = "规格"},
        {.column = "CD", .object = "CD", .caption = "产    地", .messageCaption = "产地"},
        {.column = "CLASS_ID", .object = "CLASS_ID", .caption = "类    别", .lookup = &records::categories(),
         .nameLabel = "CLASS_NAME", .span = 2},
        {.column = "NOTE", .object = "NOTE", .caption = "备    注", .span = 2, .messageCaption = "备注"},
        {.column = "WL_YS", .object = "YS", .caption = "有效", .kind = FieldKind::Check},
        {.column = "CHECK_KC", .object = "check_kc", .caption = "允许该商品为负库存", .kind = FieldKind::Check},
    };
    return f;
}

} // namespace

const RecordDescription &itemCardRecord()
{
    static const RecordDescription r = withFields(itemRecord(), itemFields());
    return r;
}

const RecordDescription &itemUnitRecord()
{
    static const RecordDescription r{
        .table = "D1801DW",
        .key = "ADW",
        .fields = {
            {.column = "DW_ID", .object = "dw_id", .caption = "单    位", .lookup = &records::units(),
             .nameLabel = "DW_NAME"},
            {.column = "TM", .object = "TM", .caption = "条    码", .messageCaption = "条码"},
            {.column = "CGJ", .object = "CGJ", .caption = "采 购 价", .kind = FieldKind::Number,
             .messageCaption = "采购价"},
            {.column = "SJ", .object = "SJ", .caption = "零 售 价", .kind = FieldKind::Number,
             .messageCaption = "零售价"},
            {.column = "VIPSJ", .object = "VIPSJ", .caption = "会 员 价", .kind = FieldKind::Number,
             .messageCaption = "会员价"},
            {.column = "PFJ", .object = "pfj", .caption = "批 发 价", .kind = FieldKind::Number,
             .messageCaption = "批发价"},
        },
    };
    return r;
}

TB001_1::TB001_1(QWidget *owner)
    : TFrm_Base_Detail(owner), SettingsDir(QCoreApplication::applicationDirPath()),
      fields_(*this, ClientPanel, new QGridLayout, 2)
{
    setCaption(QStringLiteral("商品基本资料"));

    dw_ = std::make_unique<ClientDataSet>("DataSetDW");
    DataSetDW = dw_.get();
    DataSetDW->addField("DW_ID", FieldType::String, 2);
    DataSetDW->addField("DW_NAME", FieldType::String, 20);
    DataSetDW->createDataSet();
    dj_ = std::make_unique<ClientDataSet>("DataSetDJ");
    DataSetDJ = dj_.get();
    defineUnitGrid(*DataSetDJ, *DataSetDW);

    // The item: edits on the left, the picture on the right.
    auto *top = new QHBoxLayout;
    ClientLayout->addLayout(top);
    top->addLayout(fields_.grid(), 1);
    for (const FieldDescription &f : itemCardRecord().fields)
        fields_.addField(f);
    // Single-unit entry: the one unit with its barcode and prices, a panel
    // over a whole row of the item.
    singlePanel_ = new QWidget(ClientPanel);
    singlePanel_->setObjectName("SinglePanel");
    unitFields_ = std::make_unique<CardBuilder>(*this, singlePanel_, nullptr, 2);
    unitFields_->grid()->setContentsMargins(0, 0, 0, 0);
    for (const FieldDescription &f : itemUnitRecord().fields)
        unitFields_->addField(f);
    fields_.placeRow(singlePanel_);
    fields_.grid()->setRowStretch(fields_.grid()->rowCount(), 1);

    Edit1 = fields_.edit("WL_ID");
    Edit2 = fields_.edit("WL_NAME");
    Edit3 = fields_.edit("WL_GG");
    CD = fields_.edit("CD");
    NOTE = fields_.edit("NOTE");
    CLASS_ID = qobject_cast<TLinkEdit *>(fields_.control("CLASS_ID"));
    CLASS_NAME = fields_.nameLabel("CLASS_ID");
    YS = qobject_cast<QCheckBox *>(fields_.control("WL_YS"));
    check_kc = qobject_cast<QCheckBox *>(fields_.control("CHECK_KC"));
    dw_id = qobject_cast<TLinkEdit *>(unitFields_->control("DW_ID"));
    DW_NAME = unitFields_->nameLabel("DW_ID");
    TM = unitFields_->edit("TM");
    CGJ = unitFields_->edit("CGJ");
    SJ = unitFields_->edit("SJ");
    VIPSJ = unitFields_->edit("VIPSJ");
    pfj = unitFields_->edit("PFJ");
    // The names take the room their row leaves, so the card keeps its width.
    for (QLabel *name : {CLASS_NAME, DW_NAME})
        name->setMinimumWidth(0);

    pictp = new tovix::widgets::PictureView(ClientPanel);
    pictp->setObjectName("pictp");
    pictp->setFixedSize(224, kPictureHeightSingle);
    pictp->setContextMenuPolicy(Qt::CustomContextMenu);
    top->addWidget(pictp, 0, Qt::AlignTop);
    PopupMenu1 = new QMenu(pictp);
    PopupMenu1->setObjectName("PopupMenu1");
    N_OpenPict = PopupMenu1->addAction(QStringLiteral("打开图片"), this, [this] { runFormAction([this] { openPicture(); }); });
    N_ClearPict = PopupMenu1->addAction(QStringLiteral("清除图片"), this, [this] { runFormAction([this] { clearPicture(); }); });
    N_SavePict = PopupMenu1->addAction(QStringLiteral("另存图片"), this, [this] { runFormAction([this] { savePicture(); }); });
    N_FitPict = PopupMenu1->addAction(QStringLiteral("全部显示"));
    N_FitPict->setCheckable(true);
    connect(N_FitPict, &QAction::toggled, this, [this](bool on) { fitPicture(on); });
    connect(pictp, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(pictp->mapToGlobal(p)); });
    connect(pictp, &tovix::widgets::PictureView::clicked, this, [this] { runFormAction([this] { openPicture(); }); });

    // Multi-unit entry: the unit grid.
    DBGridEh1 = new tovix::widgets::TDBGridEh(ClientPanel);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->setDataSet(DataSetDJ);
    // The unit's flag is shown only: a unit's save does not carry it. The button
    // columns open the unit's barcodes or warehouse prices.
    setColumns(*DBGridEh1, {{.field = "T", .title = "主单位", .checkboxes = true, .width = 50},
                            {.field = "DW_ID", .title = "单位", .width = 40, .readOnly = true},
                            {.field = "dw_name", .title = "单位名称", .width = 70},
                            {.field = "ABASE", .title = "转换率", .width = 60},
                            {.field = "SJ", .title = "零售价", .width = 60},
                            {.field = "VIPSJ", .title = "会员价", .width = 60},
                            {.field = "PFJ", .title = "批发价", .width = 60},
                            {.field = "CGJ", .title = "采购价", .width = 60},
                            {.field = "TM", .title = "条码", .width = 110},
                            {.field = "Y", .title = "有效", .checkboxes = true, .width = 40, .readOnly = true},
                            {.field = "BTN_TM", .title = "多条码", .width = 60, .centred = true, .readOnly = true,
                             .colour = kButtonFace, .titleButton = false},
                            {.field = "BTN_SJ", .title = "区域售价", .width = 60, .centred = true, .readOnly = true,
                             .colour = kButtonFace, .titleButton = false}});
    DBGridEh1->OnGetCellParams = [](tovix::widgets::TDBGridEh &, const tovix::widgets::GridCell &cell,
                                    tovix::widgets::CellParams &p) {
        if (cell.column && cell.column->FieldName.startsWith(QLatin1String("BTN_")))
            p.text = cell.column->Title;
    };
    connect(DBGridEh1->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        const auto *c = DBGridEh1->column(index.column());
        if (!c || DataSetDJ->isEmpty())
            return;
        if (c->FieldName == QLatin1String("BTN_TM"))
            runFormAction([this] { unitBarcodesClick(); });
        else if (c->FieldName == QLatin1String("BTN_SJ"))
            runFormAction([this] { unitPricesClick(); });
    });
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    GridMenu = new QMenu(DBGridEh1);
    GridMenu->setObjectName("GridMenu");
    GridMenu->addAction(QStringLiteral("新增"), this, [this] { runFormAction([this] { addUnitRow(); }); });
    GridMenu->addAction(QStringLiteral("删除"), this, [this] { runFormAction([this] { deleteUnitRow(); }); });
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { GridMenu->popup(DBGridEh1->mapToGlobal(p)); });
    auto *gridBox = new QWidget(ClientPanel);
    gridBox->setObjectName("GridPanel");
    auto *gridLay = new QVBoxLayout(gridBox);
    gridLay->setContentsMargins(0, 0, 0, 0);
    DBGridEh1->setParent(gridBox);
    gridLay->addWidget(DBGridEh1, 1);
    ClientLayout->addWidget(gridBox, 1);

    // Who and when.
    addItemCardInfo(ClientPanel, ClientLayout, QStringLiteral("修改日期:"), DJ, labDj_, USER_NAME, BDATE, EDATE,
                    BTN_CHANGE);
    auto *hint = new QLabel(QStringLiteral("【一种单位/多种单位】 输入方式切换请按(F6)"), ClientPanel);
    hint->setObjectName("Label_F6");
    ClientLayout->addWidget(hint);

    makeItemCardLookups(this, CLASS_ID, ClassLookup, dw_id, UnitLookup);

    // Any change in the grid enables OK.
    DataSetDJ->setOnDataChange([this](ClientDataSet &, Field *f) {
        if (f)
            setChanged();
    });

    bindExitCheck(Edit1, [this] { Edit1Exit(); });
    for (QLineEdit *e : {SJ, CGJ, VIPSJ, pfj})
        bindExitCheck(e, [this, e] { checkedAmount(e, captionOf(e)); });
    connect(BTN_CHANGE, &QPushButton::clicked, this, [this] { runFormAction([this] { BTN_CHANGEClick(); }); });
    resize(760, 520);
}

TB001_1::~TB001_1()
{
    DBGridEh1->setDataSet(nullptr);
}

bool TB001_1::costShown() const { return standalone_ || costVisible(); }

QString TB001_1::settingsFile() const { return SettingsDir + u'/' + U_glo().G_inifielname; }

QString TB001_1::listNumber() const { return ListData ? rowText(ListData, "WL_ID").trimmed() : QString(); }

void TB001_1::SetStatus()
{
    UserParam1 = QStringLiteral("101");
    standalone_ = true;
    InitCard(kModeAdd, nullptr);
}

void TB001_1::SetStatus(ClientDataSet *) { SetStatus(); }

void TB001_1::RefreshData()
{
    const auto &g = U_glo();
    if (!lengthsRead_) {
        fields_.readStoredLengths(QString::fromLatin1(itemCardRecord().table));
        unitFields_->readStoredLengths(QString::fromLatin1(itemUnitRecord().table));
        lengthsRead_ = true;
    }
    const bool adding = EntryMode == kModeAdd || EntryMode == kModeCopyAdd;
    BTN_CHANGE->setVisible(EntryMode == kModeEdit || EntryMode == kModeReadOnly);
    if (DataSetDW->isEmpty()) {
        tovix::ResultSet units;
        opensql(units, QStringLiteral("select dw_id,dw_name from D1003"));
        DataSetDW->loadFromResultSet(units);
    }
    multiUnit_ = !text::IniFile(settingsFile()).readBool(QStringLiteral("Login"), QStringLiteral("BA001"), true);

    FirstControl = g.GPARAM0 || !adding ? Edit2 : Edit1;
    EditLockList = QStringLiteral("EDIT1");

    const bool cost = costShown();
    unitFields_->setFieldShown(QStringLiteral("CGJ"), cost);
    for (QWidget *w : std::initializer_list<QWidget *>{DJ, labDj_})
        w->setVisible(cost);
    if (auto *c = DBGridEh1->findColumn(QStringLiteral("CGJ")))
        c->Visible = cost;
    DBGridEh1->columnsChanged();

    const ClientDataSet *r = ListData;
    if (EntryMode != kModeAdd) {
        Edit1->setText(rowText(r, "WL_ID"));
        showItemRow({Edit2, Edit3, CD, NOTE, SJ, VIPSJ, pfj, CGJ, CLASS_ID, dw_id, CLASS_NAME, DW_NAME, DJ, USER_NAME,
                     BDATE, EDATE, YS, check_kc},
                    r, EntryMode == kModeCopyAdd, cost);
        TM->setText(storedBarcode(rowText(r, "TM")));
    } else {
        Edit1->clear();
        Edit2->clear();
        Edit3->clear();
        CLASS_ID->clear();
        CLASS_NAME->clear();
        NOTE->clear();
        dw_id->clear();
        DW_NAME->clear();
        USER_NAME->setText(g.G_UserName);
        BDATE->setText(tovix::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")));
        EDATE->clear();
        check_kc->setChecked(false);
        YS->setChecked(true);
        for (QLineEdit *e : {SJ, VIPSJ, pfj, CGJ})
            e->setText(QStringLiteral("0"));
        CD->clear();
        // A new item starts without a barcode.
        TM->clear();
        DJ->setText(QStringLiteral("0"));
    }
    if (g.GPARAM0 && adding)
        Edit1->setText(QStringLiteral("自动编号"));

    loadUnits(EntryMode == kModeAdd ? QString() : listNumber());
    DBGridEh1->setReadOnly(EntryMode == kModeReadOnly);
    pictureChanged_ = false;
    pictp->clear();
    if (EntryMode != kModeAdd) {
        tovix::ResultSet pict;
        opensql(pict, itemPictureSql(listNumber()));
        const int col = pict.columnIndex(QStringLiteral("pict"));
        if (!pict.rows.empty() && col >= 0)
            pictp->setPictureData(pict.rows.front()[size_t(col)].toByteArray());
    }
    pictp->setEnabled(EntryMode != kModeReadOnly);
    applyEntry();
    TFrm_Base_Detail::RefreshData();
    Edit1->setEnabled(!g.GPARAM0);
}

void TB001_1::loadUnits(const QString &number)
{
    DataSetDJ->emptyDataSet();
    if (number.isEmpty())
        return;
    tovix::ResultSet rs;
    opensql(rs, itemUnitsSql(number));
    loadUnitGrid(*DataSetDJ, rs, EntryMode == kModeCopyAdd);
}

void TB001_1::setMultiUnit(bool on)
{
    multiUnit_ = on;
    applyEntry();
}

void TB001_1::applyEntry()
{
    if (multiUnit_ && singlePanel_->isAncestorOf(QApplication::focusWidget()))
        Edit2->setFocus(Qt::OtherFocusReason);
    singlePanel_->setVisible(!multiUnit_);
    singlePanel_->setEnabled(!multiUnit_);
    DBGridEh1->parentWidget()->setVisible(multiUnit_);
    DBGridEh1->parentWidget()->setEnabled(multiUnit_);
    pictp->setFixedHeight(multiUnit_ ? kPictureHeightMulti : kPictureHeightSingle);
}

void TB001_1::Edit1Exit()
{
    if (EntryMode == kModeEdit || EntryMode == kModeReadOnly)
        return;
    if (itemNumberTaken(*this, Edit1, CLASS_ID->text()))
        refuse(Edit1, QStringLiteral("商品编号已登记!"));
}

ItemCardValues TB001_1::values() const
{
    auto price = [this](const QLineEdit *e) { return CheckFloatCanZero(e->text(), captionOf(const_cast<QLineEdit *>(e))); };
    ItemCardValues v;
    v.number = Edit1->text().trimmed();
    v.name = Edit2->text();
    v.spec = Edit3->text();
    v.category = CLASS_ID->text().trimmed();
    v.note = NOTE->text();
    v.origin = CD->text();
    v.pinyin = GetPY(v.name);
    v.valid = YS->isChecked();
    v.negativeAllowed = check_kc->isChecked();
    v.unit = dw_id->text().trimmed();
    v.barcode = storedBarcode(TM->text());
    if (!multiUnit_) {
        v.sj = price(SJ);
        v.vipsj = price(VIPSJ);
        v.pfj = price(pfj);
        v.cgj = costShown() ? price(CGJ) : 0.0;
    }
    return v;
}

void TB001_1::AllCheck()
{
    TFrm_Base_Detail::AllCheck();
    const auto &g = U_glo();
    CheckBlank(Edit2);
    CheckId(CLASS_ID);
    if (!multiUnit_) {
        CheckId(dw_id);
        for (QLineEdit *e : {SJ, VIPSJ, pfj, CGJ}) {
            if (e == CGJ && !costShown())
                continue;
            checkedAmount(e, captionOf(e));
        }
    } else {
        checkUnitGrid(*DataSetDJ);
    }
    if (EntryMode == kModeEdit && !check_kc->isChecked()) {
        tovix::ResultSet rs;
        opensql(rs, itemNegativeStockSql(Edit1->text().trimmed()));
        if (!rs.rows.empty())
            refuse(check_kc, QStringLiteral("该商品有负库存,不能取消该商品的负库存状态!"));
    }
    // The number is drawn last, when everything else passed.
    if (g.GPARAM0 && EntryMode != kModeEdit) {
        if (!numberingGroup(g.GPARAM1, CLASS_ID->text()))
            CheckBlank(CLASS_ID);
        Edit1->clear();
    }
    Edit1Exit();
}

void TB001_1::SaveData()
{
    TFrm_Base_Detail::SaveData();
    const ItemCardValues v = values();
    ItemCardSaveContext ctx{itemSaveContext(*this, costShown())};
    ctx.multiUnit = multiUnit_;
    ctx.unitCount = multiUnit_ || EntryMode == kModeEdit ? DataSetDJ->recordCount() : 1;
    QString units;
    if (multiUnit_ && DataSetDJ->changeCount() > 0)
        units = unitChangeSql(v.number, DataSetDJ->delta(), ctx.costShown);
    ExecSql(v.number, EntryMode, itemCardSaveSql(v, ctx, units));
    writePicture(v.number);
}

void TB001_1::writePicture(const QString &number)
{
    const bool write = EntryMode == kModeEdit ? pictureChanged_ : !pictp->isEmpty();
    if (!write)
        return;
    const QString r = Applyupdatapict(pictp->pictureData(), QStringLiteral("D1801"), QStringLiteral("WL_ID"), number,
                                      QStringLiteral("pict"));
    // The item is saved; the picture's failure is shown, never passed over.
    if (r != QLatin1String("Y"))
        DISPINFO(QStringLiteral("商品已保存,但图片未能保存:") + r, MsgFailure);
    else
        pictureChanged_ = false;
}

void TB001_1::SaveHeadData()
{
    TFrm_Base_Detail::SaveHeadData();
    if (ListData && !standalone_)
        writeListRow();
}

void TB001_1::writeListRow()
{
    ClientDataSet *ds = ListData;
    const auto &g = U_glo();
    QString unit = dw_id->text(), unitName = DW_NAME->text(), sj = SJ->text(), vipsj = VIPSJ->text(),
            wholesale = pfj->text(), cgj = CGJ->text(), barcode = storedBarcode(TM->text());
    if (multiUnit_) {
        const int t = DataSetDJ->fieldByName("T")->index();
        for (int row = 0; row < DataSetDJ->recordCount(); ++row) {
            if (!DataSetDJ->valueAt(row, t).toBool())
                continue;
            auto cell = [&](const char *f) {
                return DataSetDJ->textAt(row, DataSetDJ->fieldByName(QString::fromLatin1(f))->index());
            };
            unit = cell("DW_ID");
            unitName = cell("dw_name");
            sj = cell("SJ");
            vipsj = cell("VIPSJ");
            wholesale = cell("PFJ");
            cgj = cell("CGJ");
            barcode = storedBarcode(cell("TM"));
            break;
        }
    }
    const std::pair<const char *, QString> cells[] = {
        {"WL_ID", Edit1->text().trimmed()}, {"WL_NAME", Edit2->text()},  {"WL_GG", Edit3->text()},
        {"CLASS_ID", CLASS_ID->text()},      {"CLASS_NAME", CLASS_NAME->text()}, {"USER_ID", g.G_UserId},
        {"USER_NAME", g.G_UserName},         {"NOTE", NOTE->text()},      {"cd", CD->text()},
        {"DJ", DJ->text()},                  {"dw_id", unit},             {"DW_NAME", unitName},
        {"SJ", sj},                          {"VIPSJ", vipsj},            {"PFJ", wholesale},
        {"TM", barcode}};
    for (const auto &[field, value] : cells)
        setRowText(ds, field, value);
    if (costShown())
        setRowText(ds, "CGJ", cgj);
    setRowBool(ds, "WL_YS", YS->isChecked());
    setRowBool(ds, "CHECK_KC", check_kc->isChecked());
}

void TB001_1::addUnitRow()
{
    appendUnitRow(*DataSetDJ, *DataSetDW);
    setChanged();
}

void TB001_1::deleteUnitRow()
{
    if (DataSetDJ->isEmpty())
        return;
    DataSetDJ->deleteRecord();
    setChanged();
}

QString TB001_1::currentUnitRow()
{
    ClientDataSet *ds = DataSetDJ;
    ds->checkBrowseMode();
    if (ds->isEmpty())
        throw tovix::SilentAbort();
    if (ds->fieldByName("ADDFLAG")->asInteger() == 1 || ds->fieldByName("adw")->isNull()) {
        DISPINFO(QStringLiteral("当您为商品新增加一种单位时，必须先保存后才可以定义相关的条码及区域售价!"), MsgNotice);
        throw tovix::SilentAbort();
    }
    return ds->fieldByName("adw")->asString();
}

void TB001_1::unitBarcodesClick()
{
    const QString adw = currentUnitRow();
    auto *dlg = new TB001_TM(this);
    dlg->init(adw);
    showModalOnce(dlg);
}

void TB001_1::unitPricesClick()
{
    const QString adw = currentUnitRow();
    auto *dlg = new TB001_SJ(this);
    dlg->init(adw);
    showModalOnce(dlg);
}

void TB001_1::BTN_CHANGEClick()
{
    showItemHistory(*this, Edit1->text().trimmed());
}

void TB001_1::openPicture()
{
    if (EntryMode == kModeReadOnly)
        return;
    const QString path = tovix::widgets::chooseOpenFile(
        this, QStringLiteral("打开图片"), Edit1->text().trimmed(),
        QStringLiteral("图片 (*.jpg *.jpeg *.bmp *.png *.gif);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    if (!pictp->loadFile(path)) {
        DISPINFO(QStringLiteral("无法读取该图片文件!"), MsgNotice);
        throw tovix::SilentAbort();
    }
    pictureChanged_ = true;
    setChanged();
}

void TB001_1::clearPicture()
{
    if (EntryMode == kModeReadOnly)
        return;
    pictp->clear();
    pictureChanged_ = true;
    setChanged();
}

void TB001_1::savePicture()
{
    if (pictp->isEmpty())
        return;
    const QString path = tovix::widgets::chooseSaveFile(this, QStringLiteral("保存图片"),
                                                        Edit1->text().trimmed() + QStringLiteral(".jpg"),
                                                        QStringLiteral("JPEG (*.jpg)"));
    if (path.isEmpty())
        return;
    if (!pictp->saveJpeg(path)) {
        DISPINFO(QStringLiteral("图片保存失败!"), MsgFailure);
        throw tovix::SilentAbort();
    }
}

void TB001_1::fitPicture(bool on)
{
    pictp->setFitWhole(on);
    if (N_FitPict->isChecked() != on)
        N_FitPict->setChecked(on);
}

void TB001_1::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    if (takeItemCardKey(*this, key, [this] { BTN_CHANGEClick(); }))
        return;
    if (key == Qt::Key_F6) {
        key = 0;
        setMultiUnit(!multiUnit_);
        return;
    }
    TFrm_Base_Detail::FormKeyDown(key, mods);
}

void TB001_1::hideEvent(QHideEvent *e)
{
    TFrm_Base_Detail::hideEvent(e);
    // Failing to write the setting is not the user's concern.
    text::IniFile(settingsFile()).writeBool(QStringLiteral("Login"), QStringLiteral("BA001"), !multiUnit_);
}

} // namespace tovix::base
