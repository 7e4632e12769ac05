#pragma once
// Random edits against one rule: the rows at the last merge with the delta
// applied to them (as the statements built from it would) are the rows now.
// A view over the dataset checks itself after every step.
#include "platform/data/client_dataset.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

namespace tovix::data::test {

using Rows = std::map<qlonglong, QStringList>; // KEY -> texts of the other fields

inline Rows rowsOf(const DataPacket &p)
{
    Rows out;
    for (const auto &r : p.rows) {
        if (r.status == UpdateStatus::Deleted)
            continue;
        QStringList texts;
        for (size_t i = 1; i < r.values.size(); ++i)
            texts << (r.values[i].isNull() ? QString("<null>") : r.values[i].toString());
        out[r.values[0].toLongLong()] = texts;
    }
    return out;
}

inline Rows applyDelta(Rows base, const DataPacket &delta)
{
    qlonglong lastKey = -1;
    for (const auto &r : delta.rows) {
        switch (r.status) {
        case UpdateStatus::Unmodified:
            lastKey = r.values[0].toLongLong();
            break;
        case UpdateStatus::Modified:
            for (size_t i = 1; i < r.values.size(); ++i)
                if (r.assigned(int(i)))
                    base[lastKey][int(i) - 1] = r.values[i].isNull() ? QString("<null>") : r.values[i].toString();
            break;
        case UpdateStatus::Inserted: {
            QStringList texts;
            for (size_t i = 1; i < r.values.size(); ++i)
                texts << (r.values[i].isNull() ? QString("<null>") : r.values[i].toString());
            base[r.values[0].toLongLong()] = texts;
            break;
        }
        case UpdateStatus::Deleted:
            base.erase(r.values[0].toLongLong());
            break;
        }
    }
    return base;
}

// The fields of the table the random edits work on.
inline void addRandomTableFields(ClientDataSet &ds)
{
    ds.addField("KEY", FieldType::Integer);
    ds.addField("NAME", FieldType::String, 10);
    ds.addField("SL", FieldType::Float);
    ds.addField("T", FieldType::Boolean);
}

// The table, empty.
inline void defineRandomTable(ClientDataSet &ds)
{
    addRandomTableFields(ds);
    ds.createDataSet();
}

// steps random appends, inserts, edits, deletes, sorts, filters, merges,
// cancels, file round trips and copies, from the rows the dataset holds
// (with no change logged yet); afterStep runs after each.
inline void editAtRandom(ClientDataSet &ds, int steps, const std::function<void()> &afterStep = {})
{
    QTemporaryDir dir;
    std::mt19937 rng(20261212);
    Rows base = rowsOf(ds.data());
    qlonglong nextKey = base.empty() ? 1 : base.rbegin()->first + 1;
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto randomValues = [&] {
        if (pick(5) == 0)
            ds.fieldByName("NAME")->clear();
        else
            ds.fieldByName("NAME")->setAsString(QString("n%1").arg(pick(20)));
        if (pick(3) == 0)
            ds.fieldByName("SL")->setAsFloat(pick(100) / 4.0);
        if (pick(4) == 0)
            ds.fieldByName("T")->setAsBoolean(pick(2));
    };
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE(step);
        switch (pick(14)) {
        case 0:
        case 1:
        case 2:
            pick(2) ? ds.append() : ds.insert();
            ds.fieldByName("KEY")->setAsInteger(nextKey++);
            randomValues();
            if (pick(6))
                ds.post();
            else
                ds.cancel();
            break;
        case 3:
        case 4:
        case 5:
            if (!ds.isEmpty()) {
                ds.setRecNo(1 + pick(ds.recordCount()));
                ds.edit();
                randomValues();
                pick(5) ? ds.post() : ds.cancel();
            }
            break;
        case 6:
            if (!ds.isEmpty()) {
                ds.setRecNo(1 + pick(ds.recordCount()));
                ds.deleteRecord();
            }
            break;
        case 7:
            ds.setIndexFieldNames(pick(2) ? "NAME;SL" : "");
            break;
        case 8:
            ds.setOnFilterRecord([](ClientDataSet &d) { return d.fieldByName("T")->asBoolean() == false; });
            ds.setFiltered(pick(3) == 0);
            break;
        case 9:
            if (pick(4) == 0) {
                base = rowsOf(ds.data());
                ds.mergeChangeLog();
            }
            break;
        case 10:
            if (pick(8) == 0)
                ds.cancelUpdates();
            break;
        case 11:
            if (pick(6) == 0) {
                ds.saveToFile(dir.filePath("f"));
                ds.loadFromFile(dir.filePath("f"));
            }
            break;
        case 12: {
            ClientDataSet copy("copy");
            copy.setData(ds.data());
            ds.setData(copy.data());
            break;
        }
        default:
            ds.next();
            break;
        }
        ASSERT_EQ(applyDelta(base, ds.delta()), rowsOf(ds.data()));
        // the visible rows are the live rows that pass the filter
        int visible = 0;
        for (const auto &[key, texts] : rowsOf(ds.data())) {
            Q_UNUSED(key);
            if (!ds.filtered() || texts[2] != "true")
                ++visible;
        }
        ASSERT_EQ(ds.recordCount(), visible);
        ASSERT_EQ(ds.recNo() >= 1, visible > 0);
        if (afterStep) {
            afterStep();
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

} // namespace tovix::data::test
