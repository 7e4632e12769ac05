#include "modules/base/itemquery/picture_forms.h"

#include "modules/base/itemquery/item_query_logic.h"
#include "platform/basekit/data/dataop.h"
#include "platform/core/result_set.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPdfWriter>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tovix::base {

using namespace tovix::basekit;

namespace {

std::function<void(tb001_4p &)> &previewSeam()
{
    static std::function<void(tb001_4p &)> seam;
    return seam;
}

QString text(const tovix::ResultSet &rs, size_t row, int col)
{
    return col < 0 ? QString() : rs.rows[row][size_t(col)].toString();
}

// A cell of the browser: the picture on top, number and name centred below.
class PictureCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->decorationPosition = QStyleOptionViewItem::Top;
        option->decorationAlignment = Qt::AlignHCenter | Qt::AlignTop;
        option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
        option->features |= QStyleOptionViewItem::WrapText;
        option->textElideMode = Qt::ElideRight;
    }
};

} // namespace

// ---------------------------------------------------------------- browser

tB001_4::tB001_4(QWidget *owner) : TFrm_Base_Dialog(owner)
{
    setCaption(QStringLiteral("商品图片"));
    Heading = new QLabel(QStringLiteral("商 品 图 片 浏 览"), ClientPanel);
    Heading->setObjectName("Heading");
    Heading->setAlignment(Qt::AlignCenter);
    QFont f = Heading->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    Heading->setFont(f);
    ClientLayout->addWidget(Heading);
    Grid = new QTableWidget(0, kColumns, ClientPanel);
    Grid->setObjectName("Grid");
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->setIconSize(QSize(121, 121));
    Grid->setItemDelegate(new PictureCellDelegate(Grid));
    Grid->setWordWrap(true);
    Grid->horizontalHeader()->setDefaultSectionSize(140);
    Grid->verticalHeader()->setDefaultSectionSize(170);
    ClientLayout->addWidget(Grid, 1);
    btn_ok->hide();
    btn_Cancel->setText(QStringLiteral("关闭"));
    btn_print = new QPushButton(QStringLiteral("预览/打印"), ClientPanel);
    btn_print->setObjectName("btn_print");
    btn_print->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addWidget(btn_print);
    row->addStretch();
    ClientLayout->addLayout(row);
    connect(btn_print, &QPushButton::clicked, this, [this] { runFormAction([this] { btn_printClick(); }); });
    resize(kColumns * 140 + 60, 620);
}

void tB001_4::InitForm(const QString &query, int pageSize, int pageNo)
{
    tovix::ResultSet placeholder;
    opensql(placeholder, QStringLiteral("select id as pict_id,co as pict_name, mod_pict as pict from sys_co"));
    const int pc = placeholder.columnIndex(QStringLiteral("pict"));
    const QByteArray fallback =
        placeholder.rows.empty() || pc < 0 ? QByteArray() : placeholder.rows.front()[size_t(pc)].toByteArray();

    tovix::ResultSet rs;
    opensql(rs, pageSize > 0 ? TOPageSql(QStringLiteral("WL_ID"), query, pageSize, std::max(1, pageNo)) : query);
    const int ci = rs.columnIndex(QStringLiteral("wl_id")), cn = rs.columnIndex(QStringLiteral("wl_name")),
              cp = rs.columnIndex(QStringLiteral("pict"));
    rows_.clear();
    rows_.reserve(rs.rows.size());
    for (size_t r = 0; r < rs.rows.size(); ++r) {
        QByteArray pict = cp < 0 ? QByteArray() : rs.rows[r][size_t(cp)].toByteArray();
        // The browser's copy only: nothing goes back to the item.
        if (isPlaceholderPicture(pict))
            pict = fallback;
        rows_.push_back({text(rs, r, ci), text(rs, r, cn), pict});
    }

    Grid->clearContents();
    Grid->setRowCount(int((rows_.size() + kColumns - 1) / kColumns));
    for (size_t i = 0; i < rows_.size(); ++i) {
        QImage img = QImage::fromData(rows_[i].pict);
        auto *cell = new QTableWidgetItem(rows_[i].id + u'\n' + rows_[i].name);
        if (!img.isNull())
            cell->setIcon(QPixmap::fromImage(img.scaled(121, 121, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        cell->setToolTip(rows_[i].id + u' ' + rows_[i].name);
        Grid->setItem(int(i) / kColumns, int(i) % kColumns, cell);
    }
}

void tB001_4::btn_printClick()
{
    auto *sheet = new tb001_4p(this);
    sheet->init(rows_);
    delete sheet;
}

// ---------------------------------------------------------------- sheet

tb001_4p::tb001_4p(QWidget *owner) : TFrm_Base(owner)
{
}

void tb001_4p::setPreviewSeam(std::function<void(tb001_4p &)> seam)
{
    previewSeam() = std::move(seam);
}

void tb001_4p::init(const std::vector<PictureRow> &rows)
{
    images_.clear();
    images_.reserve(rows.size());
    for (const PictureRow &r : rows)
        images_.push_back(QImage::fromData(r.pict));
    if (previewSeam()) {
        previewSeam()(*this);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { render(*p); });
    preview.exec();
}

int tb001_4p::render(QPagedPaintDevice &device) const
{
    return renderPictureSheet(device, images_);
}

bool tb001_4p::exportPdf(const QString &file) const
{
    QPdfWriter pdf(file);
    pdf.setResolution(300);
    const int pages = render(pdf);
    return pages > 0 && QFile::exists(file);
}

} // namespace tovix::base
