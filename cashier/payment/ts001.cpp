#include "cashier/payment/ts001.h"

#include "platform/basekit/u_glo.h"
#include "platform/core/silent_abort.h"
#include "platform/text/ini_file.h"
#include "platform/widgets/edits/stored_length.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace tovix::cashier {

namespace {

const char *const kCaptions[] = {" 应  收 ", " 抹  零 ", " 现金券 ", " 储值卡 ", " 银  联 ", " 现  金 ", " 找  零 "};

} // namespace

TS001::TS001(const QString &settingsFile, QWidget *owner) : TFrm_Base_Dialog(owner), settingsFile_(settingsFile)
{
    setCaption(QStringLiteral("客付："));
    btn_ok->hide();
    btn_Cancel->hide();
    auto *rows = new QVBoxLayout;
    rows->setSpacing(0);
    for (int i = 0; i < 7; ++i) {
        Pnl[size_t(i)] = new QFrame(ClientPanel);
        Pnl[size_t(i)]->setObjectName(QStringLiteral("Pnl0%1").arg(i + 1));
        auto *h = new QHBoxLayout(Pnl[size_t(i)]);
        h->setContentsMargins(0, 0, 0, 0);
        Caption[size_t(i)] = new QLabel(QString::fromUtf8(kCaptions[i]), Pnl[size_t(i)]);
        h->addWidget(Caption[size_t(i)]);
        QWidget *value = nullptr;
        if (i == 0 || i == 6) {
            auto *l = new QLabel(Pnl[size_t(i)]);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value = l;
            (i == 0 ? LABZ01 : LABZ07) = l;
        } else {
            auto *e = new QLineEdit(Pnl[size_t(i)]);
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tovix::widgets::limitStoredLength(e, 10);
            e->setContextMenuPolicy(Qt::NoContextMenu); // TOL_MONEYContextPopup
            e->setProperty("Tag", i);
            const int field = i - 1;
            connect(e, &QLineEdit::textChanged, this, [this, field](const QString &t) {
                if (syncing_)
                    return;
                // TOL_MONEYChange
                rules_.setField(field, t);
                syncing_ = true;
                LABZ07->setText(rules_.text(6));
                syncing_ = false;
            });
            bindExitCheck(e, [this, field] { LABZ02Exit(field); });
            value = e;
            std::array<QLineEdit **, 5> edits{&LABZ02, &LABZ03, &LABZ04, &LABZ05, &LABZ06};
            *edits[size_t(field)] = e;
        }
        value->setObjectName(QStringLiteral("LABZ0%1").arg(i + 1));
        h->addWidget(value, 1);
        rows->addWidget(Pnl[size_t(i)]);
    }
    Pnl_bom = new QFrame(ClientPanel);
    Pnl_bom->setObjectName(QStringLiteral("Pnl_bom"));
    auto *b = new QHBoxLayout(Pnl_bom);
    Label1 = new QLabel(QStringLiteral("本单[积分换购]，结算项清零，不设找零,[回车]确认，[ESC]取消"), Pnl_bom);
    Label1->setWordWrap(true);
    b->addWidget(Label1);
    rows->addWidget(Pnl_bom);
    mb = new QLabel(QStringLiteral("999999999999"), this);
    mb->hide();
    ClientLayout->addLayout(rows);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        for (int f = 0; f < 5; ++f)
            if (now && now == fieldEdit(f))
                LABZ02Enter(f);
    });

    // FormCreate
    try {
        text::IniFile ini(settingsFile_);
        fontSize_ = ini.readInteger(QStringLiteral("POS"), QStringLiteral("FORMFONTSIZE"), 26);
        changeLimit_ = ini.readBool(QStringLiteral("POS"), QStringLiteral("OT2"), true);
    } catch (...) {
    }
    applyFont();
}

QLineEdit *TS001::fieldEdit(int field) const
{
    const std::array<QLineEdit *, 5> e{LABZ02, LABZ03, LABZ04, LABZ05, LABZ06};
    return field >= 0 && field < 5 ? e[size_t(field)] : nullptr;
}

int TS001::focusedField() const
{
    for (int f = 0; f < 5; ++f)
        if (fieldEdit(f)->hasFocus())
            return f;
    return -1;
}

void TS001::syncFromRules()
{
    syncing_ = true;
    LABZ01->setText(rules_.text(0));
    for (int f = 0; f < 5; ++f)
        if (fieldEdit(f)->text() != rules_.field(f))
            fieldEdit(f)->setText(rules_.field(f));
    LABZ07->setText(rules_.text(6));
    syncing_ = false;
}

void TS001::applyFont()
{
    QFont f = font();
    f.setPointSize(fontSize_);
    ClientPanel->setFont(f);
    mb->setFont(f);
    // Under a style sheet (the field's own or the sale screen's) a widget does
    // not follow its panel's font: each row's caption and value gets it.
    for (QFrame *row : Pnl)
        for (QWidget *w : row->findChildren<QWidget *>())
            w->setFont(f);
}

void TS001::LayoutRows()
{
    const QFontMetrics fm(mb->font());
    const int h = fm.height() + 8;
    for (QFrame *p : Pnl)
        p->setFixedHeight(h);
    int shown = 0;
    for (int f = WriteOff; f <= BankCard; ++f)
        shown += rules_.visible(f) ? 1 : 0;
    const int w = fm.horizontalAdvance(mb->text()) + QFontMetrics(Caption[0]->font()).horizontalAdvance(Caption[0]->text());
    resize(w + 24, Pnl_bom->sizeHint().height() + 3 * h + shown * h + 14);
}

void TS001::ShowPayment(const QString &due, const QString &balance, bool showWriteOff, bool showCoupon,
                        bool showStoredValue, bool showBankCard, bool blackLayout, bool redemption)
{
    const PaymentRows rows{showWriteOff, showCoupon, showStoredValue, showBankCard};
    Label1->setVisible(redemption);
    if (!shownOnce_ || blackLayout != lastBlack_) {
        stripColor_ = blackLayout ? QStringLiteral("black") : QStringLiteral("#F4F4F4");
        changeTextColor_ = blackLayout ? QStringLiteral("white") : QStringLiteral("black");
        ClientPanel->setStyleSheet(
            QStringLiteral("QFrame{background:%1;color:%2;}").arg(stripColor_, changeTextColor_));
        setWindowFlag(Qt::FramelessWindowHint, blackLayout);
        // Black: the outer panel fills the dialog, no light margin around it.
        if (!shownOnce_ && layout()) {
            normalMargins_ = layout()->contentsMargins();
            normalSpacing_ = layout()->spacing();
            normalPalette_ = palette();
        }
        if (layout()) {
            layout()->setContentsMargins(blackLayout ? QMargins() : normalMargins_);
            layout()->setSpacing(blackLayout ? 0 : normalSpacing_);
        }
        QPalette pal = normalPalette_;
        if (blackLayout)
            pal.setColor(QPalette::Window, Qt::black);
        setPalette(pal);
        setAutoFillBackground(blackLayout);
        LABZ06->setStyleSheet(QStringLiteral("background:white;color:black;"));
    }
    rules_.show(due, balance, rows, !basekit::U_glo().ftj, redemption, basekit::U_glo().GPOSPARAM19, changeLimit_);
    if (!shownOnce_ || !(rows == lastRows_) || blackLayout != lastBlack_) {
        for (int f = WriteOff; f <= BankCard; ++f)
            Pnl[size_t(f + 1)]->setVisible(rules_.visible(f));
        LayoutRows();
    }
    syncFromRules();
    // Only the field typed in is white; one left so by the last showing is not.
    for (QLineEdit *e : {LABZ02, LABZ03, LABZ04, LABZ05})
        restField(e);
    LABZ06->setFocus();
    LABZ06->selectAll();
    lastRows_ = rows;
    lastBlack_ = blackLayout;
    shownOnce_ = true;
}

void TS001::restField(QLineEdit *edit)
{
    edit->setStyleSheet(QStringLiteral("background:%1;color:%2;").arg(stripColor_, changeTextColor_));
}

void TS001::LABZ02Enter(int field)
{
    QLineEdit *e = fieldEdit(field);
    e->setStyleSheet(QStringLiteral("background:white;color:black;"));
    e->setFont(mb->font()); // the dialog's font size
    e->selectAll();
}

void TS001::LABZ02Exit(int field)
{
    rules_.setField(field, fieldEdit(field)->text());
    if (!rules_.leave(field))
        throw tovix::SilentAbort();
    syncFromRules();
    restField(fieldEdit(field));
}

void TS001::CommitField()
{
    const int f = focusedField();
    if (f < 0)
        return;
    rules_.setField(f, fieldEdit(f)->text());
    if (rules_.leave(f))
        syncFromRules();
}

Payment TS001::payment() const
{
    return {.due = AmountOf(LABZ01->text()),
            .writeOff = AmountOf(LABZ02->text()),
            .coupon = AmountOf(LABZ03->text()),
            .storedValue = AmountOf(LABZ04->text()),
            .bankCard = AmountOf(LABZ05->text()),
            .cash = AmountOf(LABZ06->text()),
            .change = AmountOf(LABZ07->text())};
}

int TS001::shownWidth() const
{
    int width = 0;
    for (const QLabel *l : {LABZ01, LABZ07})
        width = std::max(width, int(l->text().trimmed().size()));
    for (int f = 0; f < 5; ++f)
        width = std::max(width, int(fieldEdit(f)->text().trimmed().size()));
    return width;
}

std::array<bool, 6> TS001::rowsShown() const
{
    std::array<bool, 6> r{};
    for (int i = 0; i < 6; ++i)
        r[size_t(i)] = !Pnl[size_t(i)]->isHidden();
    return r;
}

void TS001::FormKeyPress(QChar &ch)
{
    const int f = focusedField();
    // Tab and the other control keys move the focus; they are no amount keys.
    if (f < 0 || ch.isNull() || (ch.unicode() < 32 && ch != QChar(8)))
        return;
    switch (rules_.filterKey(ch, fieldEdit(f)->text())) {
    case PaymentRules::Key::Pass:
        return;
    case PaymentRules::Key::Clear:
        fieldEdit(f)->clear();
        [[fallthrough]];
    case PaymentRules::Key::Drop:
        ch = QChar();
        return;
    }
}

void TS001::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    const bool keypad = mods & Qt::KeypadModifier;
    const int f = focusedField();
    if (key == Qt::Key_Escape && !mods) {
        // Esc cancels, as in every dialog; this one shows no cancel button.
        key = 0;
        setModalResult(basekit::mrCancel);
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        if (f >= 0)
            rules_.setField(f, fieldEdit(f)->text());
        if (f < 0 ? !(rules_.due() > 0) : rules_.enterCloses(f))
            setModalResult(basekit::mrOk);
        return;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && f >= 0) {
        const bool down = key == Qt::Key_Down;
        key = 0;
        const int next = rules_.next(f, down);
        if (next != f)
            fieldEdit(next)->setFocus();
        return;
    }
    if (key == Qt::Key_Asterisk && keypad && f >= 0) {
        key = 0;
        const bool closes = rules_.fullAmount(f);
        syncFromRules();
        fieldEdit(f)->selectAll();
        if (closes)
            setModalResult(basekit::mrOk);
        return;
    }
    if ((key == Qt::Key_Plus || key == Qt::Key_Minus) && keypad) {
        const bool grow = key == Qt::Key_Plus;
        key = 0;
        if (!(mods & Qt::ControlModifier))
            return;
        const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
        if (grow ? (width() < screen.width() && height() < screen.height()) : width() > 400) {
            fontSize_ += grow ? 1 : -1;
            applyFont();
            LayoutRows();
            try {
                text::IniFile ini(settingsFile_);
                ini.writeInteger(QStringLiteral("POS"), QStringLiteral("FORMFONTSIZE"), fontSize_);
            } catch (...) {
            }
        }
        return;
    }
    TFrm_Base_Dialog::FormKeyDown(key, mods);
}

} // namespace tovix::cashier
