#include "platform/data/client_dataset.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tovix::data;

namespace {

// The unit grid of the item card: rows read from the database, then edited.
void loadUnits(ClientDataSet &ds)
{
    ds.addField("T", FieldType::Boolean);
    ds.addField("adw", FieldType::Integer);
    ds.addField("DW_ID", FieldType::String, 2);
    ds.addField("SJ", FieldType::Float);
    ds.addField("PFJ", FieldType::Float);
    tovix::ResultSet rs;
    rs.columns = {{"T", tovix::ColumnType::Boolean, 0, -1},
                  {"adw", tovix::ColumnType::Integer, 0, -1},
                  {"DW_ID", tovix::ColumnType::Text, 2, -1},
                  {"SJ", tovix::ColumnType::Decimal, 0, 2},
                  {"PFJ", tovix::ColumnType::Decimal, 0, 2}};
    rs.rows = {{true, qlonglong(11), QString("01"), 5.0, 4.0},
               {false, qlonglong(12), QString("02"), 50.0, 40.0},
               {false, qlonglong(13), QString("03"), 500.0, 400.0}};
    ds.loadFromResultSet(rs);
}

// One delta entry: status and the fields it carries ("adw=12,SJ=6", assigned
// NULL as "PFJ=NULL"; fields not assigned are left out).
QString describe(const DataPacket &p, const DataPacket::Row &r)
{
    static const char *names[] = {"U", "M", "I", "D"};
    QStringList parts;
    for (size_t i = 0; i < r.values.size(); ++i) {
        if (!r.assigned(int(i)))
            continue;
        const QVariant &v = r.values[i];
        parts << p.fields[i].name + "=" + (v.isNull() ? QString("NULL") : v.toString());
    }
    return QString(names[int(r.status)]) + ":" + parts.join(",");
}

QStringList describe(const DataPacket &p)
{
    QStringList out;
    for (const auto &r : p.rows)
        out << describe(p, r);
    return out;
}

struct DeltaCase {
    const char *name;
    std::function<void(ClientDataSet &)> change;
    QStringList entries;
    int changeCount;
};

TEST(ChangeLog, DeltaEntriesPerKindOfChange)
{
    auto setSj = [](ClientDataSet &d, int rec, double sj) {
        d.setRecNo(rec);
        d.edit();
        d.fieldByName("SJ")->setAsFloat(sj);
        d.post();
    };
    const DeltaCase cases[] = {
        {"nothing changed", [](ClientDataSet &) {}, {}, 0},
        {"one field of a row",
         [&](ClientDataSet &d) { setSj(d, 2, 60); },
         {"U:T=false,adw=12,DW_ID=02,SJ=50,PFJ=40", "M:SJ=60"},
         1},
        {"the same row twice keeps one pair with the latest values",
         [&](ClientDataSet &d) {
             setSj(d, 2, 60);
             setSj(d, 2, 61);
         },
         {"U:T=false,adw=12,DW_ID=02,SJ=50,PFJ=40", "M:SJ=61"},
         1},
        {"a field set to NULL is assigned",
         [](ClientDataSet &d) {
             d.setRecNo(1);
             d.edit();
             d.fieldByName("PFJ")->clear();
             d.fieldByName("T")->setAsBoolean(false);
             d.post();
         },
         {"U:T=true,adw=11,DW_ID=01,SJ=5,PFJ=4", "M:T=false,PFJ=NULL"},
         1},
        {"an edit posted without changes is not logged",
         [](ClientDataSet &d) {
             d.setRecNo(1);
             d.edit();
             d.fieldByName("SJ")->setAsFloat(5);
             d.post();
         },
         {},
         0},
        {"inserted row",
         [](ClientDataSet &d) {
             d.append();
             d.fieldByName("DW_ID")->setAsString("04");
             d.fieldByName("T")->setAsBoolean(false);
             d.post();
         },
         {"I:T=false,DW_ID=04"},
         1},
        {"deleted row keeps its old values",
         [](ClientDataSet &d) {
             d.setRecNo(3);
             d.deleteRecord();
         },
         {"D:T=false,adw=13,DW_ID=03,SJ=500,PFJ=400"},
         1},
        {"changed then deleted gives the original values",
         [&](ClientDataSet &d) {
             setSj(d, 3, 1);
             d.setRecNo(3);
             d.deleteRecord();
         },
         {"D:T=false,adw=13,DW_ID=03,SJ=500,PFJ=400"},
         1},
        {"inserted then deleted leaves nothing",
         [](ClientDataSet &d) {
             d.append();
             d.fieldByName("DW_ID")->setAsString("04");
             d.post();
             d.deleteRecord();
         },
         {},
         0},
        {"entries follow the order of the changes",
         [&](ClientDataSet &d) {
             setSj(d, 3, 7);
             d.setRecNo(1);
             d.deleteRecord();
             setSj(d, 1, 8); // the former second row
         },
         {"U:T=false,adw=13,DW_ID=03,SJ=500,PFJ=400", "M:SJ=7", "D:T=true,adw=11,DW_ID=01,SJ=5,PFJ=4",
          "U:T=false,adw=12,DW_ID=02,SJ=50,PFJ=40", "M:SJ=8"},
         3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ClientDataSet ds("DataSetDJ");
        loadUnits(ds);
        c.change(ds);
        const DataPacket delta = ds.delta();
        EXPECT_TRUE(delta.isDelta);
        EXPECT_EQ(describe(delta), c.entries);
        EXPECT_EQ(ds.changeCount(), c.changeCount);
    }
}

// The item card copies the grid's delta into a fresh dataset and walks it,
// taking old values from the Unmodified entry and the non-NULL fields of the
// Modified entry over them.
TEST(ChangeLog, DeltaCopiedIntoAnotherDataSetIsWalkedWithStatuses)
{
    ClientDataSet grid("DataSetDJ");
    loadUnits(grid);
    grid.setRecNo(2);
    grid.edit();
    grid.fieldByName("SJ")->setAsFloat(55);
    grid.post();
    grid.setRecNo(3);
    grid.deleteRecord();
    grid.append();
    grid.fieldByName("DW_ID")->setAsString("09");
    grid.fieldByName("SJ")->setAsFloat(9);
    grid.post();

    ClientDataSet walk("cds");
    walk.setData(grid.delta());
    QStringList steps;
    double sj = 0, pfj = 0;
    for (walk.first(); !walk.eof(); walk.next()) {
        switch (walk.updateStatus()) {
        case UpdateStatus::Unmodified:
            sj = walk.fieldByName("SJ")->asFloat();
            pfj = walk.fieldByName("PFJ")->asFloat();
            break;
        case UpdateStatus::Modified:
            if (!walk.fieldByName("SJ")->isNull())
                sj = walk.fieldByName("SJ")->asFloat();
            if (!walk.fieldByName("PFJ")->isNull())
                pfj = walk.fieldByName("PFJ")->asFloat();
            steps << QString("update sj=%1 pfj=%2").arg(sj).arg(pfj);
            break;
        case UpdateStatus::Inserted:
            steps << "insert " + walk.fieldByName("DW_ID")->asString();
            break;
        case UpdateStatus::Deleted:
            steps << "delete " + walk.fieldByName("adw")->asString();
            break;
        }
    }
    EXPECT_EQ(steps, QStringList({"update sj=55 pfj=40", "delete 13", "insert 09"}));
}

TEST(ChangeLog, MergeKeepsTheRowsAndCancelUpdatesRestoresThem)
{
    ClientDataSet ds("cds");
    loadUnits(ds);
    auto snapshot = [&] {
        QStringList rows;
        for (ds.first(); !ds.eof(); ds.next())
            rows << ds.fieldByName("DW_ID")->asString() + "/" + ds.fieldByName("SJ")->asString();
        return rows;
    };
    const QStringList original = snapshot();
    auto change = [&] {
        ds.setRecNo(1);
        ds.edit();
        ds.fieldByName("SJ")->setAsFloat(1);
        ds.post();
        ds.setRecNo(2);
        ds.deleteRecord();
        ds.append();
        ds.fieldByName("DW_ID")->setAsString("04");
        ds.post();
    };
    change();
    EXPECT_EQ(ds.fieldByName("SJ")->oldValue(), QVariant());
    ds.setRecNo(1);
    EXPECT_EQ(ds.fieldByName("SJ")->oldValue(), 5.0);
    ds.cancelUpdates();
    EXPECT_EQ(snapshot(), original);
    EXPECT_EQ(ds.changeCount(), 0);

    change();
    ds.mergeChangeLog();
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_TRUE(ds.delta().rows.empty());
    EXPECT_EQ(snapshot(), QStringList({"01/1", "03/500", "04/"}));
    ds.first();
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Unmodified);
    EXPECT_EQ(ds.fieldByName("SJ")->oldValue(), 1.0);
}

TEST(ChangeLog, DataPacketCopyCarriesRowsAndChanges)
{
    ClientDataSet src("src");
    loadUnits(src);
    src.setRecNo(1);
    src.edit();
    src.fieldByName("SJ")->setAsFloat(6);
    src.post();
    ClientDataSet copy("copy");
    copy.setData(src.data());
    EXPECT_EQ(copy.recordCount(), 3);
    EXPECT_EQ(copy.fieldByName("DW_ID")->size(), 2);
    EXPECT_EQ(describe(copy.delta()), describe(src.delta()));

    // into a dataset with fields of its own: by name, the rest stays NULL
    ClientDataSet narrow("narrow");
    narrow.addField("dw_id", FieldType::String, 2);
    narrow.addField("NOTE", FieldType::String, 10);
    narrow.setData(src.data());
    EXPECT_EQ(narrow.fieldCount(), 2);
    narrow.last();
    EXPECT_EQ(narrow.fieldByName("DW_ID")->asString(), "03");
    EXPECT_TRUE(narrow.fieldByName("NOTE")->isNull());
}

} // namespace
