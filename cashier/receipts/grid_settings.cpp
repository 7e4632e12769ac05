#include "cashier/receipts/grid_settings.h"

#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/support/delphi_color.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScreen>
#include <algorithm>

namespace tovix::cashier {

namespace {

const char *const kFieldCaptions[12] = {"序号", "商品编码", "条码", nullptr, "规格", "单位",
                                        "数量", "原价",     "折扣", "售价",  "金额", "促销"};

QColor editColor(const QLineEdit *e, QPalette::ColorRole role)
{
    return e ? e->palette().color(role) : QColor();
}

std::optional<int> intOf(const QLineEdit *e)
{
    bool ok = false;
    const int v = e->text().trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

const GridPreset &gridPreset(int index)
{
    // Wider code, barcode, price, discount and amount columns than 宋体
    // would need: digits here are a quarter wider, and a 10-digit item code, a
    // 13-digit barcode, a price of 999.99, a discount of 0.80 and a total of
    // 99999.99 still fit at each preset's screen width.
    static const GridPreset presets[3] = {
        {9, 9, {20, 80, 104, 41, 30, 30, 46, 32, 49, 68, 40}},
        {12, 12, {24, 108, 137, 70, 40, 40, 76, 40, 60, 88, 40}},
        {12, 12, {38, 123, 136, 83, 43, 42, 71, 40, 65, 88, 40}},
    };
    return presets[std::clamp(index, 0, 2)];
}

int presetForScreenWidth(int width)
{
    if (width > 1024)
        return 2;
    if (width <= 800)
        return 0;
    return 1;
}

const std::array<ColorPair, 6> &colorPairs()
{
    static const std::array<ColorPair, 6> pairs = {{
        {12615808, 14267315},
        {9033759, 11856490},
        {8404992, 16740721},
        {8878604, 13614098},
        {16757555, 26367},
        {widgets::dc::clTeal, 16757555},
    }};
    return pairs;
}

TS008::TS008(QWidget *owner)
    : TFrm_Base_Dialog(owner, Option::Skinned)
{
    setCaption(QStringLiteral("表格宽度及字体大小设置"));
    btn_ok->hide();
    auto *grid = new QGridLayout;
    ClientLayout->addLayout(grid);
    int row = 0;
    for (int i = 0; i < 12; ++i) {
        if (!kFieldCaptions[i])
            continue;
        auto *edit = new QLineEdit(ClientPanel);
        edit->setObjectName(QStringLiteral("p%1").arg(i + 1));
        p[size_t(i)] = edit;
        grid->addWidget(new QLabel(QString::fromUtf8(kFieldCaptions[i]), ClientPanel), row / 2, (row % 2) * 2);
        grid->addWidget(edit, row / 2, (row % 2) * 2 + 1);
        ++row;
        edit->setValidator(new QIntValidator(kMinColumnWidth, kMaxColumnWidth, edit));
        connect(edit, &QLineEdit::textChanged, this, [this, i] { p1Change(i); });
        bindExitCheck(edit, [this, edit, i] {
            widgets::TColumnEh *col = grid_ && i < grid_->columnCount() ? grid_->column(i) : nullptr;
            fitField(edit, kMinColumnWidth, kMaxColumnWidth, col ? col->Width : kMinColumnWidth);
        });
    }
    ClientLayout->addWidget(new QLabel(QStringLiteral("注：品名自动宽度，不可更改。调整前表格内应录入至少一款以查看效果。"),
                                       ClientPanel));
    auto *fonts = new QGridLayout;
    ClientLayout->addLayout(fonts);
    pfont = new QLineEdit(ClientPanel);
    pfont->setObjectName(QStringLiteral("pfont"));
    ptitelfont = new QLineEdit(ClientPanel);
    ptitelfont->setObjectName(QStringLiteral("ptitelfont"));
    fonts->addWidget(new QLabel(QStringLiteral("【表格】字体大小"), ClientPanel), 0, 0);
    fonts->addWidget(pfont, 0, 1);
    fonts->addWidget(new QLabel(QStringLiteral("【标题】字体大小"), ClientPanel), 1, 0);
    fonts->addWidget(ptitelfont, 1, 1);
    for (QLineEdit *e : {pfont, ptitelfont})
        e->setValidator(new QIntValidator(kMinGridFont, kMaxGridFont, e));
    connect(pfont, &QLineEdit::textChanged, this, [this] { pfontChange(); });
    connect(ptitelfont, &QLineEdit::textChanged, this, [this] { ptitelfontChange(); });
    bindExitCheck(pfont, [this] {
        fitField(pfont, kMinGridFont, kMaxGridFont, grid_ ? QFontInfo(grid_->font()).pointSize() : kMinGridFont);
    });
    bindExitCheck(ptitelfont, [this] {
        fitField(ptitelfont, kMinGridFont, kMaxGridFont,
                 grid_ ? QFontInfo(grid_->titleFont()).pointSize() : kMinGridFont);
    });

    screenLabel = new QLabel(ClientPanel);
    screenLabel->setWordWrap(true);
    ClientLayout->addWidget(screenLabel);
    CK1 = new QRadioButton(QStringLiteral("小于等于800"), ClientPanel);
    CK2 = new QRadioButton(QStringLiteral("800至1024"), ClientPanel);
    CK3 = new QRadioButton(QStringLiteral("1024以上"), ClientPanel);
    int index = 0;
    for (QRadioButton *ck : {CK1, CK2, CK3}) {
        ck->setObjectName(QStringLiteral("CK%1").arg(index + 1));
        ClientLayout->addWidget(ck);
        connect(ck, &QRadioButton::clicked, this, [this, index] { CKCLICK(index); });
        ++index;
    }

    auto *colors = new QGridLayout;
    ClientLayout->addLayout(colors);
    for (int pair = 0; pair < 6; ++pair) {
        for (int side = 0; side < 2; ++side) {
            auto *panel = new QPushButton(ClientPanel);
            const QString letter = side == 0 ? QStringLiteral("A") : QStringLiteral("B");
            panel->setObjectName(pair == 0 ? QStringLiteral("c0") + letter : QStringLiteral("C%1%2").arg(pair).arg(letter));
            if (side == 0 && pair == 0)
                panel->setText(QStringLiteral("默认"));
            const std::uint32_t bgr = side == 0 ? colorPairs()[size_t(pair)].panel : colorPairs()[size_t(pair)].selection;
            panel->setStyleSheet(QStringLiteral("background-color: %1").arg(widgets::delphiColor(bgr).name()));
            const int tag = 100 + pair * 10 + side;
            panel->setProperty("Tag", tag);
            colorPanels[size_t(pair * 2 + side)] = panel;
            colors->addWidget(panel, side, pair);
            connect(panel, &QPushButton::clicked, this, [this, tag] { pnl_cli(tag); });
        }
    }
    bsSkinBrushColorButton1 = new QPushButton(QStringLiteral("自定义颜色"), ClientPanel);
    bsSkinBrushColorButton2 = new QPushButton(QStringLiteral("自定义颜色"), ClientPanel);
    colors->addWidget(bsSkinBrushColorButton1, 0, 6);
    colors->addWidget(bsSkinBrushColorButton2, 1, 6);
    connect(bsSkinBrushColorButton1, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(editColor(colorEdit_, QPalette::Base), this);
        if (c.isValid())
            setPanelColor(c);
    });
    connect(bsSkinBrushColorButton2, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(editColor(colorEdit_, QPalette::Text), this);
        if (c.isValid())
            setSelectionColor(c);
    });
}

void TS008::ShowGridSettings(widgets::TDBGridEh *grid, QLineEdit *colorEdit)
{
    grid_ = grid;
    colorEdit_ = colorEdit;
    if (!grid_)
        return;
    filling_ = true;
    // The sizes in points, also for a font set in pixels.
    pfont->setText(QString::number(QFontInfo(grid_->font()).pointSize()));
    ptitelfont->setText(QString::number(QFontInfo(grid_->titleFont()).pointSize()));
    for (int i = 0; i < 12; ++i) {
        if (!p[size_t(i)])
            continue;
        widgets::TColumnEh *col = i < grid_->columnCount() ? grid_->column(i) : nullptr;
        p[size_t(i)]->setText(col ? QString::number(col->Width) : QString());
        p[size_t(i)]->setEnabled(col && col->Visible);
    }
    filling_ = false;
    const int width = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().width() : 0;
    screenLabel->setText(QStringLiteral("系统检测到您使用的屏幕宽度为：%1 点击下面选项让系统自动配置，如达不到最佳效果请自行设置。")
                             .arg(width));
}

void TS008::ApplyScreenPreset(int screenWidth)
{
    if (screenWidth <= 0)
        screenWidth = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().width() : 1024;
    CKCLICK(presetForScreenWidth(screenWidth));
}

void TS008::CKCLICK(int index)
{
    const GridPreset &preset = gridPreset(index);
    pfont->setText(QString::number(preset.font));
    ptitelfont->setText(QString::number(preset.titleFont));
    for (size_t f = 0; f < kWidthFieldColumns.size(); ++f)
        p[size_t(kWidthFieldColumns[f])]->setText(QString::number(preset.widths[f]));
}

void TS008::p1Change(int field)
{
    if (filling_ || !grid_ || field >= grid_->columnCount())
        return;
    const auto width = intOf(p[size_t(field)]);
    if (!width || *width < kMinColumnWidth || *width > kMaxColumnWidth)
        return;
    grid_->column(field)->Width = *width;
    grid_->columnsChanged();
}

void TS008::pfontChange()
{
    const auto size = intOf(pfont);
    if (filling_ || !grid_ || !size || *size < kMinGridFont || *size > kMaxGridFont)
        return;
    QFont f = grid_->font();
    f.setPointSize(*size);
    grid_->setGridFont(f);
}

void TS008::ptitelfontChange()
{
    const auto size = intOf(ptitelfont);
    if (filling_ || !grid_ || !size || *size < kMinGridFont || *size > kMaxGridFont)
        return;
    QFont f = grid_->titleFont();
    f.setPointSize(*size);
    grid_->setTitleFont(f);
}

void TS008::fitField(QLineEdit *edit, int low, int high, int present)
{
    const auto value = intOf(edit);
    const int fitted = value ? std::clamp(*value, low, high) : std::clamp(present, low, high);
    if (edit->text() != QString::number(fitted))
        edit->setText(QString::number(fitted)); // its change handler applies it
}

void TS008::pnl_cli(int tag)
{
    // Either panel of a pair gives the pair: A the panel colour, B the selection colour.
    const int pair = (tag - 100) / 10;
    if (pair < 0 || pair >= int(colorPairs().size()))
        return;
    const ColorPair &c = colorPairs()[size_t(pair)];
    applyColors(widgets::delphiColor(c.panel), widgets::delphiColor(c.selection));
}

void TS008::setPanelColor(const QColor &c)
{
    applyColors(c, editColor(colorEdit_, QPalette::Text));
}

void TS008::setSelectionColor(const QColor &c)
{
    applyColors(editColor(colorEdit_, QPalette::Base), c);
}

void TS008::applyColors(const QColor &panel, const QColor &selection)
{
    if (!colorEdit_)
        return;
    QPalette p = colorEdit_->palette();
    p.setColor(QPalette::Base, panel);
    p.setColor(QPalette::Text, selection);
    colorEdit_->setPalette(p);
    // A random text that differs from the one there, so that the change handler runs.
    QString text;
    do
        text = QString::number(QRandomGenerator::global()->bounded(1000));
    while (text == colorEdit_->text());
    colorEdit_->setText(text);
}

} // namespace tovix::cashier
