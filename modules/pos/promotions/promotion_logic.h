#pragma once
// The promotion schemes of a warehouse without widgets: the eleven slots of
// D704 with what each shows, the statements of the list, the editor and the
// two choosers, and their checks.
#include <QDateTime>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace tovix::data {
class ClientDataSet;
}

namespace tovix::pos {

inline constexpr int kPromotionSlots = 11;

// Writes are logged under the module of the warehouses, as one batch.
inline constexpr const char *kPromotionWriteModule = "101";
inline constexpr const char *kPromotionWriteKey = "AA";
inline constexpr const char *kPromotionWriteOperation = "Edit";

enum class SlotDates { Fixed, Days, DateTime };
enum class SlotDescription { None, List, Edit };

// What the editor shows of a slot; a hidden slot still carries its values.
struct PromotionSlotDescriptor {
    int slot = 0;
    bool visible = false;
    bool priority = false; // CMBn, items "1" to "3"
    SlotDescription description = SlotDescription::None;
    bool methods = false;  // CLAn, CLAZKn
    bool numbers = false;  // F1n, F2n, F3n
    SlotDates dates = SlotDates::Days;
    const char *caption = ""; // the row's title
    const char *button = "";  // the chooser button's name
    const char *buttonCaption = "";
};
const std::array<PromotionSlotDescriptor, kPromotionSlots> &promotionSlots();

// The items of the method boxes.
const QStringList &promotionMethods();
const QStringList &discountMethods();

// One slot as the editor holds it.
struct PromotionSlot {
    int priority = 1; // 1 to 3 for the slots with a priority box
    bool active = false;
    QString description = {};
    int method = 0;
    int discountMethod = 0;
    QString f1 = {}, f2 = {}, f3 = {}; // as typed
    QDateTime bdate = {}, edate = {};
    bool operator==(const PromotionSlot &) const = default;
};
using PromotionScheme = std::array<PromotionSlot, kPromotionSlots>;

// The list of warehouses with the user's right (T 1 writable) and CS_DATE.
QString promotionListSql(bool warehouseRights, const QString &userId);

// --- the scheme editor
QString schemeLoadSql(const QString &warehouse);
// The stored slots by I onto a reset scheme (rows of another I skipped); a
// stored number comes as its shortest text, NULL as "".
PromotionScheme schemeFromRows(tovix::data::ClientDataSet &rows, const QDateTime &now);
// The priorities of the slots with a priority box differ pairwise.
bool prioritiesDiffer(const PromotionScheme &scheme);
// A typed scheme number as it is stored: the number, or 0 for anything else.
QString schemeNumber(const QString &typed);
// The insert of one slot; slot 0 writes fixed values, slots 0 to 2 no
// description, methods or numbers.
QString slotInsertSql(const QString &warehouse, int slot, const PromotionSlot &values);
// Stamp, delete and the eleven inserts in slot order.
QString schemeSaveSql(const QString &warehouse, const PromotionScheme &scheme);
// A row when the warehouse's scheme was saved once (the choosers' gate).
QString chooserGateSql(const QString &warehouse);
QString clearAllSql(const QString &warehouse);
QString stampSql(const QString &warehouse);

// --- the item chooser (slots 1 and 2)
// At most ten units of the warehouse whose barcode or item code holds text.
QString itemSearchSql(const QString &warehouse, const QString &text);
// The slot's rows of the warehouse.
QString chosenItemsSql(const QString &warehouse, int slot);
struct ChosenItem {
    int adw = 0;
    QString wlId = {};
    std::optional<double> sjt = {}, vipsjt = {};
    QDateTime bdate = {}, edate = {};
};
// The first row without a walk-in value.
std::optional<int> firstItemWithoutPrice(const std::vector<ChosenItem> &rows);
QString itemPriceRefusal(const QString &wlId);
// Stamp, the slot's rows deleted, one insert per row; an empty member value
// is written as the walk-in one. Rows without a walk-in value are the
// caller's to refuse first.
QString itemSaveSql(const QString &warehouse, int slot, const std::vector<ChosenItem> &rows);

// --- the category chooser (slot 3)
QString categoriesSql(const QString &warehouse);
struct CategoryDiscount {
    QString classId = {};
    std::optional<double> sjt = {}, vipsjt = {};
};
// 0 < v <= 1 as written at the price's decimals; empty counts as 0.
bool discountInRange(std::optional<double> v);
// The first row whose walk-in discount, or member discount when given, is
// out of range.
std::optional<int> firstBadDiscount(const std::vector<CategoryDiscount> &rows);
QString categorySaveSql(const QString &warehouse, const std::vector<CategoryDiscount> &rows);

// Messages.
inline const QString kNoWriteRight = QStringLiteral("您没有写该仓库的权限，请用查看功能!");
inline const QString kPriorityRefusal =
    QStringLiteral("请为不同的方案设定不同的 优先 值,优先值越大则价格优先选定!");
inline const QString kSchemeSaved = QStringLiteral("方案设定已保存!");
inline const QString kChooserGate = QStringLiteral("您必须先设定一种方案，且要保存后才可进行商品的选择!");
inline const QString kClearAllQuestion = QStringLiteral("系统提示： 是否清空该仓库所有促销方案？");
inline const QString kDiscountRefusal =
    QStringLiteral("特价/折扣 请用 0.99 格式设定 不能小于等于0，或者不能大于1!请更正!");

// The choosers' grid colours (BGR values as the grids take them).
struct ChooserCellColours {
    unsigned background;
    unsigned font;
};
ChooserCellColours chooserCellColours(bool selected, bool gridFocused);

} // namespace tovix::pos
