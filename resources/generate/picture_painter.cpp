/*
 * Paints every picture of the resource library in code. allPictures assembles the list: the login
 * picture, the two splash pictures, an icon for each listed top-level menu number and one for each
 * module code, all icons at 48 px. moduleIcon picks the group with groupOfCode, fills a rounded
 * square with a gradient of the group colour, draws that group's white glyph and, for report
 * codes, a chart badge. The glyph drawers work in a 0..100 space, so each caller first scales or
 * translates the painter to place them.
 */
#include "resources/generate/picture_painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cmath>
#include <set>

namespace tovix::res {

namespace {

// Module codes of the menu, each drawn with its group's picture.
const int kModuleCodes[] = {
    101, 102, 103, 104, 107, 108, 111, 112, 113, 114, 122, 123, 124, 125,
    197, 198, 199, 201, 202, 203, 204, 211, 212, 213, 214, 216, 217, 218, 219, 220,
    221, 222, 231, 232, 233, 234, 235, 241, 242, 252, 253, 254, 255, 256, 261, 262,
    263, 271, 272, 273, 281, 282, 283,
    612, 621, 622, 623, 624, 625, 628, 629, 631, 632, 633, 641, 642, 643,
    701, 704, 710, 711, 712, 717, 718, 719, 721, 722, 731,
    901, 902, 911, 912, 921, 922, 923, 931, 932, 933,
};

// Codes whose module is a report or a log: their icon carries a small chart.
const std::set<int> kReportCodes = {198, 252, 253, 254, 255, 256, 261, 262, 263, 271, 272, 273, 281, 282, 283,
                                    632, 633, 642, 643, 721, 722, 731, 921, 922, 923};

// The gray fallback is reached only for a value outside the six enumerators.
QColor groupColor(IconGroup g)
{
    switch (g) {
    case IconGroup::Base: return QColor(0x2f, 0x6f, 0xb5);
    case IconGroup::Trade: return QColor(0x2e, 0x9e, 0x5b);
    case IconGroup::Stock: return QColor(0xd9, 0x7f, 0x16);
    case IconGroup::Pos: return QColor(0x7a, 0x4f, 0xb5);
    case IconGroup::Finance: return QColor(0xc0, 0x39, 0x2b);
    case IconGroup::System: return QColor(0x55, 0x60, 0x6e);
    }
    return Qt::gray;
}

// Round joins and caps round off the corners and line ends of the 6-unit strokes the glyphs use.
QPen whitePen(qreal w)
{
    QPen p(Qt::white, w);
    p.setJoinStyle(Qt::RoundJoin);
    p.setCapStyle(Qt::RoundCap);
    return p;
}

// Each glyph is drawn into the unit square 0..100, white on the group colour.
void drawBox(QPainter &p)
{
    p.setPen(whitePen(6));
    p.setBrush(Qt::NoBrush);
    QPolygonF top{{50, 18}, {80, 32}, {50, 46}, {20, 32}};
    p.drawPolygon(top);
    p.drawLine(QPointF(20, 32), QPointF(20, 68));
    p.drawLine(QPointF(80, 32), QPointF(80, 68));
    p.drawLine(QPointF(50, 46), QPointF(50, 84));
    p.drawLine(QPointF(20, 68), QPointF(50, 84));
    p.drawLine(QPointF(80, 68), QPointF(50, 84));
}

void drawCart(QPainter &p)
{
    p.setPen(whitePen(6));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(14, 24);
    path.lineTo(26, 24);
    path.lineTo(34, 62);
    path.lineTo(76, 62);
    path.lineTo(84, 34);
    path.lineTo(29, 34);
    p.drawPath(path);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(38, 76), 5, 5);
    p.drawEllipse(QPointF(72, 76), 5, 5);
}

void drawWarehouse(QPainter &p)
{
    p.setPen(whitePen(6));
    p.setBrush(Qt::NoBrush);
    QPolygonF roof{{14, 42}, {50, 18}, {86, 42}};
    p.drawPolyline(roof);
    p.drawLine(QPointF(22, 40), QPointF(22, 84));
    p.drawLine(QPointF(78, 40), QPointF(78, 84));
    p.drawLine(QPointF(22, 84), QPointF(78, 84));
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(34, 56, 14, 12));
    p.drawRect(QRectF(52, 56, 14, 12));
    p.drawRect(QRectF(43, 70, 14, 12));
}

void drawTill(QPainter &p)
{
    p.setPen(whitePen(6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(26, 16, 48, 30), 4, 4);
    p.drawLine(QPointF(50, 46), QPointF(50, 56));
    p.drawRoundedRect(QRectF(16, 56, 68, 26), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(24 + i * 14, 63, 9, 5));
    p.drawRect(QRectF(30, 72, 40, 4));
}

void drawCoin(QPainter &p)
{
    p.setPen(whitePen(6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(50, 50), 33, 33);
    p.drawLine(QPointF(36, 30), QPointF(50, 50));
    p.drawLine(QPointF(64, 30), QPointF(50, 50));
    p.drawLine(QPointF(50, 50), QPointF(50, 72));
    p.drawLine(QPointF(38, 54), QPointF(62, 54));
    p.drawLine(QPointF(38, 64), QPointF(62, 64));
}

// The outline takes 16 steps of pi/8 each, alternating radius 36 (tooth tip) and 28 (gap); e.g.
// step 0 runs along radius 36 from 0 to pi/8, and step 1 starts with a radial line down to radius
// 28 at pi/8.
void drawGear(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPainterPath gear;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const double a0 = (i * M_PI) / teeth;
        const double a1 = ((i + 1) * M_PI) / teeth;
        const double r = (i % 2 == 0) ? 36 : 28;
        const QPointF p0(50 + r * std::cos(a0), 50 + r * std::sin(a0));
        const QPointF p1(50 + r * std::cos(a1), 50 + r * std::sin(a1));
        // Only the first point starts the path; every later p0 is joined by a line, which draws
        // the radial flank between the two radii.
        if (i == 0)
            gear.moveTo(p0);
        else
            gear.lineTo(p0);
        gear.lineTo(p1);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(QPointF(50, 50), 12, 12);
    // Subtracting the hole leaves the centre unpainted, so the group colour shows through.
    p.drawPath(gear.subtracted(hole));
}

void drawGlyph(QPainter &p, IconGroup g)
{
    switch (g) {
    case IconGroup::Base: drawBox(p); break;
    case IconGroup::Trade: drawCart(p); break;
    case IconGroup::Stock: drawWarehouse(p); break;
    case IconGroup::Pos: drawTill(p); break;
    case IconGroup::Finance: drawCoin(p); break;
    case IconGroup::System: drawGear(p); break;
    }
}

// A yellow square filling 58..96 in the lower right, with three dark bars 12, 20 and 26 tall whose
// bottoms all sit at 90.
void drawChartBadge(QPainter &p)
{
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 3));
    p.setBrush(QColor(0xff, 0xd5, 0x4f));
    p.drawRoundedRect(QRectF(58, 58, 38, 38), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawRect(QRectF(65, 78, 6, 12));
    p.drawRect(QRectF(74, 70, 6, 20));
    p.drawRect(QRectF(83, 64, 6, 26));
}

// Starting transparent keeps the corners outside the rounded icon square transparent in the saved
// PNG.
QImage newImage(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

} // namespace

// Numbers below 10 are top-level menus: 5, 8, 9, zero and negatives take the System default. Codes
// 10..99 have hundreds 0 and also end in System.
IconGroup groupOfCode(int code)
{
    if (code < 10) { // a top-level menu
        switch (code) {
        case 1: return IconGroup::Base;
        case 2: case 3: return IconGroup::Trade;
        case 4: return IconGroup::Stock;
        case 6: return IconGroup::Finance;
        case 7: return IconGroup::Pos;
        default: return IconGroup::System;
        }
    }
    const int hundreds = code / 100;
    // Checked before the hundreds switch, because 197..199 would otherwise fall into Base under
    // hundreds 1.
    if (code == 197 || code == 198 || code == 199)
        return IconGroup::Trade;
    switch (hundreds) {
    case 1: return IconGroup::Base;
    // For example 214 gives Trade, 217 Stock, 271 Trade and 283 Stock.
    case 2:
        // Sales 20x, purchase 21x and their reports 26x, 27x; the rest is stock.
        if ((code >= 200 && code <= 215) || (code >= 260 && code <= 279))
            return IconGroup::Trade;
        return IconGroup::Stock;
    case 6: return IconGroup::Finance;
    case 7: return IconGroup::Pos;
    // Hundreds 3, 4, 5, 8, 9 and above all end here.
    default: return IconGroup::System;
    }
}

// With size 48 the scale is 0.48, so the 100-unit square maps onto 48 px. The gradient runs from
// the colour lightened by 25 percent at the top to the plain colour at the bottom, and the square
// is inset 2 units.
QImage moduleIcon(int code, int size)
{
    QImage img = newImage(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 100.0, size / 100.0);
    const QColor c = groupColor(groupOfCode(code));
    QLinearGradient grad(0, 0, 0, 100);
    grad.setColorAt(0, c.lighter(125));
    grad.setColorAt(1, c);
    p.setPen(Qt::NoPen);
    p.setBrush(grad);
    p.drawRoundedRect(QRectF(2, 2, 96, 96), 18, 18);
    drawGlyph(p, groupOfCode(code));
    // The badge is drawn last so it covers the lower right of the glyph.
    if (kReportCodes.count(code))
        drawChartBadge(p);
    return img;
}

// A 420x130 banner: diagonal blue gradient, a shop front on the right, translucent circles on the
// left and a small box mark.
QImage loginPicture()
{
    const int w = 420, h = 130;
    QImage img = newImage(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, w, h);
    sky.setColorAt(0, QColor(0x1f, 0x5d, 0xa8));
    sky.setColorAt(1, QColor(0x3f, 0x9b, 0xd8));
    p.fillRect(img.rect(), sky);
    // A shop front: striped awning, windows and a door.
    const QRectF shop(250, 30, 140, 90);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    // The shop body starts 22 below the top, so the awning, drawn after it and reaching 26 below
    // the top, overlaps its upper edge.
    p.drawRect(QRectF(shop.left() + 8, shop.top() + 22, shop.width() - 16, shop.height() - 22));
    // Seven 20-unit scallops span the 140-unit shop width, alternating red (even i) and white.
    for (int i = 0; i < 7; ++i) {
        p.setBrush(i % 2 ? QColor(0xff, 0xff, 0xff) : QColor(0xe8, 0x4c, 0x3d));
        QPainterPath scallop;
        const qreal x = shop.left() + i * 20;
        scallop.moveTo(x, shop.top());
        scallop.lineTo(x + 20, shop.top());
        scallop.lineTo(x + 20, shop.top() + 18);
        // From the right end of the 20x16 ellipse at top+18 the -180 degree sweep runs downward
        // through its bottom at top+26 to the left end, giving each scallop its rounded lower
        // edge.
        scallop.arcTo(QRectF(x, shop.top() + 10, 20, 16), 0, -180);
        scallop.closeSubpath();
        p.drawPath(scallop);
    }
    p.setBrush(QColor(0x9c, 0xd3, 0xf5));
    p.drawRect(QRectF(shop.left() + 18, shop.top() + 40, 40, 28));
    p.drawRect(QRectF(shop.left() + 82, shop.top() + 40, 40, 28));
    p.setBrush(QColor(0x1f, 0x5d, 0xa8));
    p.drawRect(QRectF(shop.left() + 62, shop.top() + 50, 16, 40));
    // Soft circles on the left.
    for (int i = 0; i < 5; ++i) {
        // Opacity rises from 28 to 60, radius from 18 to 30, and the centres alternate between y
        // 95 and 65.
        p.setBrush(QColor(255, 255, 255, 28 + i * 8));
        p.drawEllipse(QPointF(40 + i * 38, 95 - (i % 2) * 30), 18 + i * 3, 18 + i * 3);
    }
    // A small box mark in the corner.
    p.save();
    p.translate(24, 18);
    // At 0.42 the box glyph spans about 42 px.
    p.scale(0.42, 0.42);
    drawBox(p);
    p.restore();
    return img;
}

// A 480x300 picture, purple for the till program and blue otherwise, with faint circles, a large
// glyph and a loading strip along the bottom edge.
QImage splashPicture(bool pos)
{
    const int w = 480, h = 300;
    QImage img = newImage(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = pos ? QColor(0x5b, 0x3a, 0x92) : QColor(0x1f, 0x5d, 0xa8);
    QLinearGradient grad(0, 0, 0, h);
    grad.setColorAt(0, base.lighter(140));
    grad.setColorAt(1, base);
    p.fillRect(img.rect(), grad);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor(255, 255, 255, 18));
        p.drawEllipse(QPointF(w - 60 - i * 30, 40 + i * 42), 70 - i * 6, 70 - i * 6);
    }
    p.save();
    // At scale 1.6 the glyph spans 160 px, so x 160..320 centres it across the 480 px width.
    p.translate(w / 2 - 80, 50);
    p.scale(1.6, 1.6);
    drawGlyph(p, pos ? IconGroup::Pos : IconGroup::Base);
    p.restore();
    // The loading-steps strip at the bottom.
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRect(QRectF(0, h - 40, w, 40));
    p.setBrush(QColor(255, 255, 255, 160));
    p.drawRoundedRect(QRectF(20, h - 24, w - 40, 8), 4, 4);
    return img;
}

// The names here are the resource names; picture() and moduleIcon(int) in tovixres.cpp look them
// up as given.
std::vector<NamedPicture> allPictures()
{
    std::vector<NamedPicture> out;
    out.push_back({QStringLiteral("LOGIN"), loginPicture()});
    out.push_back({QStringLiteral("LOAD"), splashPicture(false)});
    out.push_back({QStringLiteral("LOAD_POS"), splashPicture(true)});
    // No icon is made for menus 5 and 8, so the menu fallback in moduleIcon(int) finds nothing for
    // their codes.
    for (int g : {1, 2, 3, 4, 6, 7, 9})
        out.push_back({QString::number(g), moduleIcon(g, 48)});
    for (int code : kModuleCodes)
        out.push_back({QString::number(code), moduleIcon(code, 48)});
    return out;
}

} // namespace tovix::res
