/*
 * Builds the system settings dialog as a tab widget of seven pages: six pages get their controls
 * from a CardBuilder fed by the field lists in settings_logic, and the menu page is laid out here
 * with one check box per menu entry. Once a card exists, its public control pointers are looked up
 * by object name, so the names in the field lists and the names here must agree. InitForm fills
 * every card from the first sys_co row plus the d1999 deduction switch, and fills the boxes from
 * SYS_MODUL. btn_okClick turns rowValues and menuBoxes into one SQL batch through settingsBatch.
 */
#include "modules/stock/settings/settings_forms.h"

#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/u_glo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <vector>

namespace tovix::stock {

using namespace tovix::basekit;

namespace {

// Gives a new widget the object name that findChild and the field lists use, and returns it so
// creating and naming fit in one assignment.
template <class W>
W *namedControl(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The table each card passes to readStoredLengths once its fields have been added.
const QString kCompanyTable = QStringLiteral("sys_co");

} // namespace

TRVsys_co::TRVsys_co(QWidget *owner) : TFrm_Base_Dialog(owner)
{
    setCaption(QStringLiteral("系统设置"));
    auto *title = new QLabel(QStringLiteral("系统参数设置"), ClientPanel);
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    title->setFont(big);
    ClientLayout->addWidget(title);

    bspc = namedControl(new QTabWidget(ClientPanel), "bspc");
    ClientLayout->addWidget(bspc, 1);
    // Creates a named page owned by the tab widget and appends it, so the tabs appear in the order
    // of these calls.
    const auto sheet = [&](const char *name, const QString &caption) {
        auto *w = namedControl(new QWidget(bspc), name);
        bspc->addTab(w, caption);
        return w;
    };
    bsSkinTabSheet1 = sheet("bsSkinTabSheet1", QStringLiteral("软件使用企业信息"));
    bsSkinTabSheet2 = sheet("bsSkinTabSheet2", QStringLiteral("备份及优化"));
    bsSkinTabSheet3 = sheet("bsSkinTabSheet3", QStringLiteral("常规"));
    pnl_pos = sheet("pnl_pos", QStringLiteral("POS收银"));
    sk4 = sheet("sk4", QStringLiteral("菜单显示"));
    sk5 = sheet("sk5", QStringLiteral("批发功能选用"));
    sk6 = sheet("sk6", QStringLiteral("计次卡功能"));

    // A tab's fields of the sys_co row, laid out by a card builder of its own.
    const auto card = [this](std::unique_ptr<CardBuilder> &builder, QWidget *tab,
                             const std::vector<FieldDescription> &fields) {
        // The member unique_ptr owns the builder for the dialog's lifetime; the raw pointer
        // returned lets a caller place extra rows after the fields.
        builder = std::make_unique<CardBuilder>(*this, tab);
        builder->addFields(fields);
        // Called only after addFields, so every field of the tab exists when the lengths stored
        // for sys_co are read.
        builder->readStoredLengths(kCompanyTable);
        return builder.get();
    };
    // Searches all descendants of the dialog by object name, so it finds controls on any tab;
    // Q_ASSERT checks only in debug builds, and a release build leaves the pointer null when the
    // name is missing.
    const auto child = [this]<class W>(W *&control, const char *name) {
        control = findChild<W *>(QLatin1String(name));
        Q_ASSERT(control);
    };

    // The company.
    card(company_, bsSkinTabSheet1, companyFields());
    // t1 to t7 are the objects that companyFields gives to the columns co, fzr, tel, fax, addr,
    // email and note.
    for (auto [edit, name] : {std::pair{&t1, "t1"}, std::pair{&t2, "t2"}, std::pair{&t3, "t3"}, std::pair{&t4, "t4"},
                              std::pair{&t5, "t5"}, std::pair{&t6, "t6"}, std::pair{&t7, "t7"}})
        child(*edit, name);
    bindCheck(t1, &TFrm_Base_Common::CheckBlank);
    // Backup and the ways of working.
    card(backup_, bsSkinTabSheet2, backupFields());
    child(path, "path");
    for (auto [spin, name] : {std::pair{&backday, "backday"}, std::pair{&PriceLen, "PriceLen"},
                              std::pair{&AmountLen, "AmountLen"}, std::pair{&QtyLen, "QtyLen"},
                              std::pair{&ck_date, "ck_date"}})
        child(*spin, name);
    // 常规.
    card(general_, bsSkinTabSheet3, generalFields());
    // POS收银: the way bills take their stock under its caption.
    {
        // Built without the card lambda so that, inside the loop, the caption label can be placed
        // just before the field whose column is t, the chkparam34 choice.
        till_ = std::make_unique<CardBuilder>(*this, pnl_pos);
        for (const FieldDescription &f : tillFields()) {
            if (QLatin1String(f.column) == QLatin1String("t"))
                till_->placeRow(new QLabel(
                    QStringLiteral("收银系统库存扣数方法：(此参数在前台收银无销售数据时更改，如录入销售数据后更改无效)"),
                    pnl_pos));
            till_->addField(f);
        }
        // As in the lambda, the lengths are read only after all fields are added.
        till_->readStoredLengths(kCompanyTable);
    }
    // 批发功能选用.
    card(wholesale_, sk5, wholesaleFields());
    // Runs after the wholesale card exists because that card creates chkparam24, chkparam25 and
    // chkparam28; the other names come from cards built earlier, which the dialog-wide lookup
    // still finds.
    for (auto [box, name] :
         {std::pair{&chkparam1, "chkparam1"}, std::pair{&chkparam2, "chkparam2"}, std::pair{&chkparam4, "chkparam4"},
          std::pair{&chkparam5, "chkparam5"}, std::pair{&chkparam6, "chkparam6"}, std::pair{&chkparam7, "chkparam7"},
          std::pair{&chkparam8, "chkparam8"}, std::pair{&chkparam11, "chkparam11"},
          std::pair{&chkparam15, "chkparam15"}, std::pair{&chkparam16, "chkparam16"},
          std::pair{&chkparam18, "chkparam18"}, std::pair{&chkparam21, "chkparam21"},
          std::pair{&chkparam24, "chkparam24"}, std::pair{&chkparam25, "chkparam25"},
          std::pair{&chkparam28, "chkparam28"}, std::pair{&chkparam29, "chkparam29"}})
        child(*box, name);
    for (auto [spin, name] : {std::pair{&chkparam3, "chkparam3"}, std::pair{&chkparam13, "chkparam13"},
                              std::pair{&chkparam14, "chkparam14"}, std::pair{&chkparam17, "chkparam17"},
                              std::pair{&chkparam19, "chkparam19"}, std::pair{&chkparam29_1, "chkparam29_1"}})
        child(*spin, name);
    for (auto [edit, name] : {std::pair{&chkparam12, "chkparam12"}, std::pair{&chkparam7_1, "chkparam7_1"},
                              std::pair{&VIPF, "VIPF"}})
        child(*edit, name);
    // Radio names come from each choice's entries, such as chkparam22_1 and chkparam22_2 for the
    // backup tab's search key, and from the till tab's chkparam9 and chkparam10 pair.
    for (auto [radio, name] :
         {std::pair{&chkparam9, "chkparam9"}, std::pair{&chkparam10, "chkparam10"},
          std::pair{&chkparam20_1, "chkparam20_1"}, std::pair{&chkparam20_2, "chkparam20_2"},
          std::pair{&chkparam20_3, "chkparam20_3"}, std::pair{&chkparam22_1, "chkparam22_1"},
          std::pair{&chkparam22_2, "chkparam22_2"}, std::pair{&chkparam23_1, "chkparam23_1"},
          std::pair{&chkparam23_2, "chkparam23_2"}, std::pair{&chkparam23_3, "chkparam23_3"},
          std::pair{&chkparam26_1, "chkparam26_1"}, std::pair{&chkparam26_2, "chkparam26_2"},
          std::pair{&chkparam26_3, "chkparam26_3"}, std::pair{&chkparam34_1, "chkparam34_1"},
          std::pair{&chkparam34_2, "chkparam34_2"}})
        child(*radio, name);
    // 菜单显示: the module table's rows, not the sys_co row.
    {
        // Laid out by hand because these boxes stand for SYS_MODUL rows read through menuBoxesSql,
        // not for sys_co columns.
        auto *v = new QVBoxLayout(sk4);
        v->addWidget(new QLabel(QStringLiteral("显示以下进销存业务单据：(改动后需重新登录)"), sk4));
        ALLMENU = namedControl(new QCheckBox(QStringLiteral("全部"), sk4), "ALLMENU");
        v->addWidget(ALLMENU);
        const char *captions[kMenuBoxes] = {"销售订单", "销售开单", "采购订单", "采购收货", "领料单", "退料单",
                                            "商品入仓", "组装单",   "折分单",   "商品报废", "商品调拨/调拨点收",
                                            "显示【初始化菜单】"};
        auto *grid = new QGridLayout;
        for (int i = 0; i < kMenuBoxes; ++i) {
            // Box index i is named m(i+1), so index 0 is m1 and index 11 is m12.
            const QByteArray name = "m" + QByteArray::number(i + 1);
            m[size_t(i)] = namedControl(new QCheckBox(QString::fromUtf8(captions[i]), sk4), name.constData());
            // Three boxes per row: index 7 lands in row 2, column 1.
            grid->addWidget(m[size_t(i)], i / 3, i % 3);
        }
        // allMenus skips the same two indices, so the 全部 box never changes them and they keep what
        // InitForm read.
        m[7]->setVisible(false); // the assembly and split boxes are not shown
        m[8]->setVisible(false);
        v->addLayout(grid);
        v->addStretch();
        // clicked, unlike toggled, is not emitted by setChecked, so InitForm filling the boxes
        // does not run ALLMENUClick.
        connect(ALLMENU, &QCheckBox::clicked, this, [this] { runFormAction([this] { ALLMENUClick(); }); });
    }
    // 计次卡功能.
    {
        // The note label goes below the fields because it is placed after card has added them.
        CardBuilder *cards = card(countCards_, sk6, countCardFields());
        cards->placeRow(new QLabel(QStringLiteral("如设定充值条码及消费的条码后，计次自动启用，如空白为计次功能关闭。"), sk6));
        child(CI, "CI");
        child(CU, "CU");
        child(CM, "CM");
    }
    // Each card's fields stand at the top of its tab.
    for (CardBuilder *c : cards())
        c->grid()->setRowStretch(c->grid()->rowCount(), 1);

    // The business level decides whether the general and till settings show.
    const bool full = U_glo().G_CheckYWGJ > QStringLiteral("1");
    // Hiding a tab keeps its controls, so their values are still filled and saved.
    bspc->setTabVisible(bspc->indexOf(pnl_pos), full);
    bspc->setTabVisible(bspc->indexOf(bsSkinTabSheet3), full);
    bspc->setCurrentWidget(bsSkinTabSheet1);
    resize(720, 470);
}

TRVsys_co::~TRVsys_co() = default;

// Order matters: rowValues lets a later card's key overwrite an earlier one's, and InitForm fills
// the cards in this order.
std::vector<CardBuilder *> TRVsys_co::cards() const
{
    return {company_.get(), backup_.get(), general_.get(), till_.get(), wholesale_.get(), countCards_.get()};
}

RecordValues TRVsys_co::rowValues() const
{
    RecordValues row;
    for (const CardBuilder *c : cards())
        for (const auto &[key, value] : c->values())
            row[key] = value;
    // param's places stand on several tabs
    row[QString::fromLatin1(paramList().column).toUpper()] = listText(paramList(), row);
    return row;
}

MenuBoxes TRVsys_co::menuBoxes() const
{
    // Value-initialised, so every box starts unchecked.
    MenuBoxes boxes{};
    for (int i = 0; i < kMenuBoxes; ++i)
        boxes[size_t(i)] = m[size_t(i)]->isChecked();
    return boxes;
}

void TRVsys_co::InitForm(const Trecord &r)
{
    TFrm_Base_Dialog::InitForm(r);
    tovix::ResultSet rows;
    // Any d1999 row with mtype 7190 and t = 1 makes the till choice read "1".
    opensql(rows, QStringLiteral("select * from d1999 where mtype=7190 and t=1"));
    const QString deductOnSave = rows.rows.empty() ? QStringLiteral("0") : QStringLiteral("1");
    opensql(rows, QStringLiteral("select top 1 * from d712"));
    // Any d712 row counts as bills existing, which locks the deduction choice below.
    const bool noBills = rows.rows.empty();
    btn_ok->setEnabled(r.qsrecord.allowModify());
    // rows is reused: valueOf captures it by reference and so reads this sys_co result, not the
    // earlier queries.
    opensql(rows, QStringLiteral("select * from sys_co"));
    // Without a row every column reads blank: param as thirty "1".
    const auto valueOf = [&](const QString &column) -> std::optional<QVariant> {
        // Column t is not taken from sys_co; it always answers from the d1999 check above.
        if (column.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0)
            return deductOnSave;
        // With no sys_co row, every column reads as a blank QVariant.
        if (rows.rows.empty())
            return QVariant();
        if (rows.columnIndex(column) < 0)
            return std::nullopt;
        // Only the first sys_co row is read.
        return rows.value(0, column);
    };
    for (CardBuilder *c : cards())
        c->fill(valueOf);
    tovix::ResultSet menus;
    opensql(menus, menuBoxesSql());
    // A box reads checked only when its module's XH equals its positive order number.
    const MenuBoxes boxes = readMenuBoxes(menus);
    for (int i = 0; i < kMenuBoxes; ++i)
        m[size_t(i)]->setChecked(boxes[size_t(i)]);
    // The way bills take their stock changes only while there is none.
    chkparam34_1->setEnabled(noBills);
    chkparam34_2->setEnabled(noBills);
}

void TRVsys_co::ALLMENUClick()
{
    // allMenus starts from the current boxes, so the hidden m8 and m9 keep their state while the
    // rest follow 全部.
    const MenuBoxes boxes = allMenus(menuBoxes(), ALLMENU->isChecked());
    for (int i = 0; i < kMenuBoxes; ++i)
        m[size_t(i)]->setChecked(boxes[size_t(i)]);
}

void TRVsys_co::btn_okClick()
{
    // The base handler runs before the batch is executed.
    TFrm_Base_Dialog::btn_okClick();
    // One string carries every statement: the sys_co update, the SYS_MODUL rows, the no-code
    // item's name and the d1999 switch.
    ExecSql(QString(), QStringLiteral("E"), settingsBatch(rowValues(), menuBoxes()));
    setModalResult(mrOk);
}

} // namespace tovix::stock
