#pragma once
// TS008: the sale grid's column widths, font sizes and colour layout. Every
// change goes to the grid (and the colours to the sale screen's colour edit)
// at once; the sale screen stores them when it closes.
#include "platform/basekit/forms/dialog_form.h"

#include <QColor>
#include <array>
#include <cstdint>

class QLineEdit;
class QRadioButton;
class QPushButton;
class QLabel;

namespace tovix::widgets {
class TDBGridEh;
}

namespace tovix::cashier {

// The width fields p1..p12 without p4: the sale-grid column each one sets.
inline constexpr std::array<int, 11> kWidthFieldColumns = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11};
// What the fields take: widths from 20, font sizes 9 to 20.
inline constexpr int kMinColumnWidth = 20;
inline constexpr int kMaxColumnWidth = 9999;
inline constexpr int kMinGridFont = 9;
inline constexpr int kMaxGridFont = 20;

struct GridPreset {
    int font = 0;
    int titleFont = 0;
    std::array<int, 11> widths{}; // in the order of kWidthFieldColumns
};

// 0: CK1 (at most 800 pixels), 1: CK2, 2: CK3 (wider than 1024).
const GridPreset &gridPreset(int index);
int presetForScreenWidth(int width);

struct ColorPair {
    std::uint32_t panel;     // $BBGGRR
    std::uint32_t selection;
};
// The six pairs of colour panels (pair 0 the default).
const std::array<ColorPair, 6> &colorPairs();

class TS008 : public basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TS008(QWidget *owner = nullptr);

    // Fields from the grid: font sizes, column widths; a field is enabled
    // exactly when its column is visible. The colours go to colorEdit: the
    // panel colour as its colour, the selection colour as its font colour,
    // then a new text lets its change handler apply them.
    void ShowGridSettings(widgets::TDBGridEh *grid, QLineEdit *colorEdit);
    // The preset for the screen width (the primary screen's when 0).
    void ApplyScreenPreset(int screenWidth = 0);

    // Sets the fields of a preset (and through them the grid).
    void CKCLICK(int index);
    // A colour panel by its Tag (100/101 .. 150/151).
    void pnl_cli(int tag);
    void setPanelColor(const QColor &c);     // bsSkinBrushColorButton1
    void setSelectionColor(const QColor &c); // bsSkinBrushColorButton2

    std::array<QLineEdit *, 12> p{};   // p[0] = p1 ... p[11] = p12; p[3] (p4) is null
    QLineEdit *pfont = nullptr;
    QLineEdit *ptitelfont = nullptr;
    QRadioButton *CK1 = nullptr;
    QRadioButton *CK2 = nullptr;
    QRadioButton *CK3 = nullptr;
    QLabel *screenLabel = nullptr;
    std::array<QPushButton *, 12> colorPanels{}; // c0A, c0B, C1A, C1B, ...
    QPushButton *bsSkinBrushColorButton1 = nullptr;
    QPushButton *bsSkinBrushColorButton2 = nullptr;

private:
    void p1Change(int field);
    void pfontChange();
    void ptitelfontChange();
    void applyColors(const QColor &panel, const QColor &selection);
    // Leaving a field: a number out of range becomes the nearest in range, a
    // text that is no number the grid's present value.
    void fitField(QLineEdit *edit, int low, int high, int present);

    widgets::TDBGridEh *grid_ = nullptr;
    QLineEdit *colorEdit_ = nullptr;
    bool filling_ = false;
};

} // namespace tovix::cashier
