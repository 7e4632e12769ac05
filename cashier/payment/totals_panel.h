#pragma once
// The totals panel that replaces the bill grid after a sale or a top-up: its
// rows, the font that fills a row, and the seven amount lines.
#include "cashier/till/payment.h"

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

// LABZ01..LABZ07: caption and amount, each amount with the till's decimals,
// right-aligned to width (the widest amount as the payment dialog showed it).
std::array<QString, 7> totalsPanelTexts(const QString &caption, const Payment &pay, int width, int decimals);

} // namespace tovix::cashier
