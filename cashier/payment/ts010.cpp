#include "cashier/payment/ts010.h"

#include "platform/core/clock.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/validators.h"

#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tovix::cashier {

namespace {

QString money2(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

TS010::TS010(QWidget *owner) : TFrm_Base_Dialog(owner, Option::Skinned)
{
    setCaption(QStringLiteral("当班/交班"));
    Label8 = new QLabel(ClientPanel);
    ClientLayout->addWidget(Label8);
    auto *form = new QFormLayout;
    CB = new QComboBox(ClientPanel);
    CB->addItems({QStringLiteral("早班"), QStringLiteral("中班"), QStringLiteral("晚班")});
    A4 = new QLineEdit(ClientPanel);
    auto label = [this] { return new QLabel(ClientPanel); };
    A1 = label();
    A7 = label();
    A2 = label();
    A3 = label();
    tolhh = label();
    NUM = label();
    SL = label();
    emoney = label();
    form->addRow(QStringLiteral("班次"), CB);
    form->addRow(QStringLiteral("当班金额"), A4);
    form->addRow(QStringLiteral("收银员"), A1);
    form->addRow(QStringLiteral("机号"), A7);
    form->addRow(QStringLiteral("当班时间"), A2);
    form->addRow(QStringLiteral("交班时间"), A3);
    form->addRow(QStringLiteral("当班时长"), tolhh);
    form->addRow(QStringLiteral("开票张数"), NUM);
    form->addRow(QStringLiteral("销售数量"), SL);
    static const char *captions[] = {"应收款", "抹零", "现金券", "储值卡", "银联", "现金", "找零"};
    for (int i = 0; i < 7; ++i) {
        S[size_t(i)] = label();
        form->addRow(QString::fromUtf8(captions[i]), S[size_t(i)]);
    }
    form->addRow(QStringLiteral("交班现金"), emoney);
    ClientLayout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    bsSkinButton1 = new QPushButton(QStringLiteral("重打上一班小票"), ClientPanel);
    bsSkinButton2 = new QPushButton(QStringLiteral("查看上一班小票"), ClientPanel);
    bsSkinButton2->setProperty("Tag", 2);
    buttons->addWidget(bsSkinButton1);
    buttons->addWidget(bsSkinButton2);
    ClientLayout->addLayout(buttons);
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] { runFormAction([this] { bsSkinButton1Click(0); }); });
    connect(bsSkinButton2, &QPushButton::clicked, this, [this] { runFormAction([this] { bsSkinButton1Click(2); }); });
    bindExitCheck(A4, [this] { basekit::CheckFloatCanZero(A4->text(), QStringLiteral("当班金额")); });
}

void TS010::StartShiftView(const QString &userId, const QString &terminal)
{
    setCaption(QStringLiteral("【当班】"));
    Label8->setText(QStringLiteral("您从现在开始【当班】,请输入当班金额,祝您工作愉快!"));
    A2->setText(tovix::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    A3->clear();
    CB->setEnabled(true);
    A4->setEnabled(true);
    A4->setText(QStringLiteral("0"));
    A7->setText(terminal);
    A1->setText(userId);
    tolhh->hide();
    for (QLabel *l : S)
        l->clear();
    NUM->clear();
    SL->clear();
    emoney->clear();
    setStyleSheet(QStringLiteral("background:#FDF5F2;"));
    A4->setFocus();
}

void TS010::HandOverView(const tovix::cashier::HandOverView &v)
{
    setCaption(QStringLiteral("【交班】"));
    Label8->setText(QStringLiteral("请仔细核对交班数据,做好交接工作!"));
    A7->setText(v.terminal);
    A1->setText(v.user);
    A2->setText(v.start);
    A3->setText(v.end);
    A4->setText(plainNumber(v.openingCash));
    const int at = v.classId.toInt() - 1;
    if (at >= 0 && at < CB->count())
        CB->setCurrentIndex(at);
    CB->setEnabled(false);
    A4->setEnabled(false);
    NUM->setText(QString::number(v.bills));
    SL->setText(money2(v.quantity));
    for (int i = 0; i < 7; ++i)
        S[size_t(i)]->setText(money2(v.s[size_t(i)]));
    emoney->setText(plainNumber(v.handOverCash));
    tolhh->setText(v.elapsed);
    tolhh->show();
    setStyleSheet(QStringLiteral("background:#FFFFE1;"));
}

void TS010::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    setModalResult(basekit::mrOk);
}

void TS010::bsSkinButton1Click(int tag)
{
    const QString voucher = lastVoucher(calls);
    if (voucher.isEmpty())
        return;
    if (tag == 2)
        basekit::DISPINFO(voucher, 5);
    else if (printVoucher)
        printVoucher(voucher);
}

} // namespace tovix::cashier
