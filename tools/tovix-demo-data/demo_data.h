#pragma once
// Demo and benchmark data: a believable shop written as T-SQL batches
// (separated by lines holding only GO) for a database made by tovix-sql --init.
#include "platform/core/clock.h"
#include <QDate>
#include <QString>
#include <cstdint>
#include <ostream>

namespace tovix::demo {

struct DemoOptions {
    int items = 3000;          // items (each with a base unit and barcode)
    int warehouses = 3;
    int terminalsPerWarehouse = 2;
    int members = 500;
    int days = 21;             // days of till bills up to yesterday
    long long billLines = 15000; // about this many bill lines in all
    int barcodes = 0;          // barcodes in all (main and extra); 0: about one extra per ten items
    QDate today = tovix::today();
    QString password;          // the cashiers' demo password (stored as its MD5 digest)
    std::uint32_t seed = 20240301;
    int statementsPerBatch = 500;

    // Trade documents dated over the last days up to yesterday, spread over
    // the warehouses: quotations, sales and purchase orders, deliveries and
    // goods receipts (a share of their lines drawn from order lines), cash
    // sales and purchases, and returns against a share of the approved lines
    // (the source lines' SL_RETURN and sl_return_money holding what the
    // approved returns took). Cash purchases carry expiry dates (JDATE) on
    // their lines: in a small set every line, the first of each document
    // within a few days of today, some already passed; in a large one half
    // the lines, a shelf life after the purchase.
    struct Trade {
        int days = 21;
        int quotations = 3;
        int salesOrders = 4, deliveries = 4, cashSales = 3;
        int purchaseOrders = 3, receipts = 3, cashPurchases = 3;
        int lines = 3;              // lines of a document, on average
        double fromOrders = 0.5;    // share of deliveries and receipts drawn from an order
        double approved = 0.85;     // share of documents approved
        double returned = 0.25;     // share of approved lines returned in part
    } trade;

    // Daily closes: one document per warehouse and day (D713, lines D713A
    // per item in base units) over the last days up to eight days back;
    // the last week's bills stay open for the close to take. A day
    // with bills is closed from its bills as the daily close does it (and
    // its bills marked closed); a day before the first bill gets lines of
    // its own: the set's bill lines spread over the closes' days (the bills'
    // rate when that is lower).
    struct Closes {
        int days = 0; // 0: the days with bills
    } closes;

    // Stock documents dated over the last days up to yesterday, spread over
    // the warehouses: material issues, returns of issue, goods into stock,
    // scrap, transfers (a share of the approved ones checked on arrival),
    // assemblies and splits. The open stock period starts on the first day
    // of the month of the first stock document (or of the first bill, when
    // that is earlier).
    //
    // Every stock row (D1802) holds its opening stock and the stock that
    // every approved movement of the set leaves, trade and stock documents
    // and daily closes alike; the items' totals and average costs (D1801)
    // are the moving average over those movements in time order.
    struct Stock {
        int days = 21;
        int issues = 4, issueReturns = 2, intoStock = 3, scrap = 2, transfers = 4, assemblies = 2, splits = 2;
        int lines = 3;          // lines of a document, on average
        double approved = 0.85; // share of documents approved (assemblies and splits have no state)
        double checked = 0.5;   // share of approved transfers checked on arrival
    } stock;

    // Approved partial stock counts, every line in its item's base unit with
    // the book stock at the count and the counted total, most lines found as
    // booked, and the count entries that add up to the counted totals (an
    // item partly in cases in one entry and the rest in pieces in another):
    // one count in the first warehouse three days back or, quarterly, one
    // per warehouse on the last day of every quarter the stock days reach.
    struct Counts {
        int lines = 6;   // lines of a count
        int entries = 2; // entries of a count
        bool quarterly = false;
    } counts;

    // Customers (K0001…) and suppliers (G0001…); the trade documents are
    // spread over them.
    int customers = 10, suppliers = 10;

    // Sales receipts (D631) and purchase payments (D641) against the approved
    // deliveries and goods receipts, dated after them up to yesterday: each
    // one over one or two documents of a partner, a line the document's open
    // amount (its total less what approved returns to the set-off account
    // took) or a part of it; a share are advances (type 1, with lines too)
    // and monthly settlements (type 2, no lines). SUMMONEY of every delivery
    // and goods receipt is what the lines against it hold. Opening balances
    // (BEGIN_MONEY) for the first partners of each kind, or for every one.
    struct Finance {
        int receipts = 3, payments = 3;
        double advances = 0.1, monthly = 0.1; // shares; at least one each
        int openingPartners = 3;              // of each kind; 0 every partner
    } finance;

    // Stock rows whose stock is left off what their documents give, so that
    // the stock balance check has rows to list.
    int stockDifferences = 3;

    // 100 000 items, 200 000 barcodes, 100 000 members, 1 000 000 bill lines, a year of
    // trade documents, of daily closes, of stock documents and quarterly
    // counts of 2 000 lines, every stock row as its documents leave it;
    // 1 000 customers and 200 suppliers, each with an opening balance, and a
    // year of 15 000 receipts and 4 000 payments
    static DemoOptions large();
};

// Writes every batch to out.
void writeDemoData(std::ostream &out, const DemoOptions &options);

// EAN-13 check digit of the first twelve digits.
int ean13CheckDigit(const std::string &twelveDigits);
// A valid EAN-13 code from a twelve-digit body.
std::string ean13(const std::string &twelveDigits);

} // namespace tovix::demo
