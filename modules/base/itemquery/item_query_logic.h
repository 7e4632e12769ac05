#pragma once
// Window-free rules of the item filter, the price-tag query and the picture
// browser: the condition and caption texts, the four tag queries, the
// placeholder rule and the layout of the printed picture sheet.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class QImage;
class QPagedPaintDevice;

namespace tovix::base {

// ---------------------------------------------------------------- item filter

struct ItemFilterInput {
    QString code;     // item number or barcode fragment
    QString name;
    QString spec;
    QString classId;  // category, matched exactly
    bool valid = true;    // "有效"
    bool invalid = false; // "失效"
};

struct ItemFilterResult {
    QString refusal;   // non-empty: the dialog says it and stays open
    QString condition; // added to the item list's query
    QString caption;   // shown above the list
};

ItemFilterResult buildItemFilter(const ItemFilterInput &in);

// ---------------------------------------------------------------- price tags

enum class TagKind {
    AllItems,          // every item in use with its default prices
    SharedBarcodes,    // barcodes that more than one unit or extra barcode carries
    WarehousePrices,   // warehouse prices plus the units' default rows
    AllWarehouseRows,  // every unit in every warehouse (V_CKSJ)
};

struct TagKindInfo {
    TagKind kind;
    const char *button;   // object name of the radio button choosing it
    QString caption;      // the button's text
    QString indexFields;  // order of a non-empty result
    bool takesWarehouse;  // the warehouse narrows the result
};

// The caption of CHK3, the button over the two warehouse kinds.
QString tagWarehouseCaption();
// The four kinds in the order of the options dialog.
const std::vector<TagKindInfo> &tagKinds();
const TagKindInfo &tagKind(TagKind kind);

// The query of a kind; item and warehouse narrow it when not blank (a
// warehouse only for the kinds that take one).
QString tagQuery(TagKind kind, const QString &item, const QString &warehouse);
// The heading of the result: the kind's caption, then the item and the
// warehouse when they narrow it.
QString tagHeading(TagKind kind, const QString &item, const QString &warehouse);

// ---------------------------------------------------------------- pictures

// The most rows the picture browser loads.
constexpr int kMaxBrowserPictures = 300;
// What the list says instead of opening the browser on rows pictures; empty
// when it may open.
QString pictureBrowserRefusal(qint64 rows);

// A stored picture that is no real picture (missing or under 100 bytes)
// is shown as the placeholder.
bool isPlaceholderPicture(const QByteArray &stored);

// The printed picture sheet: A4 portrait, 10 mm margins, four pictures a
// row, each drawn in a square band.
struct PictureSheetLayout {
    static constexpr int kColumns = 4;
    static constexpr double kMarginMm = 10.0;
    static constexpr double kPageWidthMm = 210.0;
    static constexpr double kPageHeightMm = 297.0;
    // A picture cell: 121 pixels at 96 dpi.
    static constexpr double kCellMm = 121.0 * 25.4 / 96.0;
    // Rows of pictures on one page.
    static int rowsPerPage();
    static int pageCount(int pictures);
};

// Draws the pictures on the device (A4 portrait set by the caller), four a
// row, fitted into their cells with their aspect kept; a null image leaves
// its cell empty. Returns the number of pages (0 without pictures).
int renderPictureSheet(QPagedPaintDevice &device, const std::vector<QImage> &pictures);

} // namespace tovix::base
