#pragma once
// The totals panel that replaces the bill grid after a sale or a top-up: its
// rows, the font that fills a row, and the seven amount lines.
#include <QString>

#include <array>
#include <functional>

namespace tovix::cashier {

// Rows the panel is divided into: the top strip, the shown amount rows
// (due and cash always among them), change and one spare.
int totalsPanelRows(const std::array<bool, 6> &shown);

// The largest font size below the row height: from 7 up while the measured
// height is below the row, then one back. heightAt(size) measures a line.
int fittedFontSize(int rowHeight, const std::function<int(int size)> &heightAt);

// LABZ01..LABZ07: caption and amount, each amount right-aligned to the
// widest of the payment texts, with the till's decimals.
std::array<QString, 7> totalsPanelTexts(const QString &caption, const std::array<QString, 7> &pay, int decimals);

} // namespace tovix::cashier
