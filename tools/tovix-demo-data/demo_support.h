#pragma once
// What the parts of the demo data generator share: the batch writer, the
// literal helpers and the item units.
#include "platform/sqltext/sql_literal.h"

#include <QDate>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

namespace tovix::demo {

// Batches of statements separated by GO lines.
class BatchWriter {
public:
    BatchWriter(std::ostream &out, int perBatch) : out_(out), perBatch_(perBatch) {}
    ~BatchWriter() { flush(); }
    BatchWriter(const BatchWriter &) = delete;
    BatchWriter &operator=(const BatchWriter &) = delete;
    void add(const std::string &statement)
    {
        out_ << statement << '\n';
        if (++count_ >= perBatch_)
            flush();
    }
    void flush()
    {
        if (count_ > 0)
            out_ << "GO\n";
        count_ = 0;
    }

private:
    std::ostream &out_;
    int perBatch_;
    int count_ = 0;
};

// Quoted text (short name: the statements use it everywhere).
inline std::string q(std::string_view text) { return sqltext::QuotedStr(text); }

inline std::string num(double v, int decimals = 2)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

inline std::string pad(long long v, int width)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, v);
    return buf;
}

inline std::string dateText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")).toStdString(); }

inline std::string stamp(const QDate &d, int secondsOfDay)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", secondsOfDay / 3600, secondsOfDay / 60 % 60,
                  secondsOfDay % 60);
    return dateText(d) + buf;
}

inline double round2(double v) { return std::round(v * 100.0) / 100.0; }

// Surnames and given names of people: salesmen and members.
inline const char *const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                 "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗"};
inline const char *const kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳",
                              "杰", "娟", "涛", "明", "超", "秀英", "霞", "平", "刚", "桂英", "华", "建国"};

// Warehouse code of a warehouse index ("01" for 0).
inline std::string warehouseCode(int index) { return pad(index + 1, 2); }

// A unit row of an item (D1801DW) as the generator wrote it.
struct Unit {
    int adw;
    std::string wlId;
    double abase;
    double sj, vipsj;
    int item = 0;               // index of the item
    int warehousePriceFor = -1; // warehouse index with its own price, -1 none
    double warehouseSj = 0, warehouseVipsj = 0;
};

} // namespace tovix::demo
