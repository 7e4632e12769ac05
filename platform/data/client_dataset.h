#pragma once
// The in-memory client dataset: typed fields, rows, a cursor, edit states, a
// change log, indexes, filters, calculated and lookup fields, save and load.
//
// NULL is an invalid QVariant. Values are kept in one representation per type:
// String QString, Integer and Word qlonglong, Float and Currency double,
// Boolean bool, DateTime QDateTime (a wall-clock value), Blob QByteArray.
//
// Assignments in code (setValue, setAsString, setAsFloat, ...) never fire a
// field's set-text handler; setText() is the path of typed input and does.
//
// A dataset belongs to one thread: nothing in it is locked, and its handlers
// and observers are called on the thread that changes it.
#include "platform/core/result_set.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tovix::data {

class ClientDataSet;

// Raised for misuse and for values that do not fit a field; the message is for
// the user.
class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    QString message() const { return message_; }

private:
    QString message_;
};

enum class FieldType { String, Integer, Word, Float, Currency, Boolean, DateTime, Blob };
enum class FieldKind { Data, Calculated, Lookup };
enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // String: maximum length in GBK bytes, 0 = unlimited
};

// A dataset's data fields and rows, for copying between datasets, saving to a
// file and handing pending changes to whoever writes them to the database.
struct DataPacket {
    struct Row {
        std::vector<QVariant> values; // one per field
        UpdateStatus status = UpdateStatus::Unmodified;
        std::vector<QVariant> original; // values before the first change (modified, deleted)
        int changeSeq = -1;             // position in the change log, -1 when unchanged

        // In a delta's Modified entry, whether field i was assigned: unchanged
        // fields are invalid QVariants, a field set to NULL is a null QVariant
        // that is still valid.
        bool assigned(int i) const { return values[size_t(i)].isValid(); }
    };
    std::vector<FieldDef> fields;
    std::vector<Row> rows;
    // A delta lists change-log entries in log order, each visible as a row with
    // its status: a modified row gives an Unmodified entry with the old values
    // followed by a Modified entry holding only the changed fields; an inserted
    // row one Inserted entry; a deleted row one Deleted entry with its old values.
    bool isDelta = false;

    int fieldIndex(const QString &name) const;
};

class Field {
public:
    using SetTextHandler = std::function<void(Field &, const QString &)>;
    using ValidateHandler = std::function<void(Field &)>;

    const QString &fieldName() const { return name_; }
    FieldType dataType() const { return type_; }
    FieldKind fieldKind() const { return kind_; }
    int size() const { return size_; }
    int index() const { return index_; } // position among all fields
    ClientDataSet *dataSet() const { return ds_; }
    bool isNumeric() const;

    QString displayLabel() const { return label_.isEmpty() ? name_ : label_; }
    void setDisplayLabel(const QString &label) { label_ = label; }
    bool visible() const { return visible_; }
    void setVisible(bool v);
    // Refuses typed input (setText and the grid); assignments in code still work.
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool v) { readOnly_ = v; }
    // Number pattern ("0.00", "#,##0.00") or date pattern ("yyyy-mm-dd").
    QString displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString &f);
    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment a) { alignment_ = a; alignmentSet_ = true; }

    // Lookup fields: keyFields of this dataset ("A;B") matched against
    // lookupKeyFields of lookupDataSet give lookupResultField.
    ClientDataSet *lookupDataSet() const { return lookupDataSet_; }
    QString keyFields() const { return keyFields_; }
    QString lookupKeyFields() const { return lookupKeyFields_; }
    QString lookupResultField() const { return lookupResultField_; }

    // Value of the current record (inside OnCalcFields or a filter: of the
    // record being computed).
    QVariant value() const;
    void setValue(const QVariant &v);
    bool isNull() const { return value().isNull(); }
    void clear() { setValue(QVariant()); }
    // The value before the record's first change since the log was merged.
    QVariant oldValue() const;

    QString asString() const;
    void setAsString(const QString &s);
    qint64 asInteger() const;
    void setAsInteger(qint64 v);
    double asFloat() const;
    void setAsFloat(double v);
    // Money at four decimals, half away from zero, whatever the field type.
    double asCurrency() const { return roundCurrency(asFloat()); }
    void setAsCurrency(double v) { setAsFloat(roundCurrency(v)); }
    static double roundCurrency(double v);
    bool asBoolean() const;
    void setAsBoolean(bool v);
    QDateTime asDateTime() const;
    void setAsDateTime(const QDateTime &v);
    QByteArray asBytes() const;
    void setAsBytes(const QByteArray &v);

    // Edit text (no display format; a Boolean "True"/"False") and display
    // text (with it; a Boolean "是"/"否", as screens and printouts show it).
    QString text() const;
    QString displayText() const;
    // Typed input: runs the set-text handler when one is attached, otherwise
    // stores the parsed text. Refused on read-only fields.
    void setText(const QString &text);

    SetTextHandler onSetText() const { return onSetText_; }
    void setOnSetText(SetTextHandler h) { onSetText_ = std::move(h); }
    // Runs after every change of the field's value (code or input) with the new
    // value in place; throwing refuses the change and restores the old value.
    ValidateHandler onValidate() const { return onValidate_; }
    void setOnValidate(ValidateHandler h) { onValidate_ = std::move(h); }

    // Text or value converted to this field's representation; throws
    // DataSetError when it does not fit. Texts are kept whole: an assignment
    // longer than the field's stored length is refused when it is written.
    QVariant convert(const QVariant &v) const;
    QVariant parseText(const QString &text) const;
    // Display and edit text of a value of this field.
    QString formatValue(const QVariant &v, bool display) const;

private:
    friend class ClientDataSet;
    Field(ClientDataSet *ds, const QString &name, FieldType type, int size, FieldKind kind);
    // Throws DataSetError when a text passes the field's stored length
    // (code page 936 bytes, as the column counts them).
    void refuseTooLong(const QVariant &v) const;

    ClientDataSet *ds_;
    QString name_;
    FieldType type_;
    int size_;
    FieldKind kind_;
    int index_ = -1;
    int slot_ = -1; // data fields: column in the record; calculated: column in the calc buffer
    QString label_;
    QString displayFormat_;
    bool visible_ = true;
    bool readOnly_ = false;
    bool alignmentSet_ = false;
    Qt::Alignment alignment_;
    ClientDataSet *lookupDataSet_ = nullptr;
    QString keyFields_, lookupKeyFields_, lookupResultField_;
    SetTextHandler onSetText_;
    ValidateHandler onValidate_;
};

// Told about changes that a view over the dataset must follow. Rows are
// positions in the dataset's current order (0-based). Nothing is told while
// controls are disabled; enabling them again sends one reset.
struct DataSetEvent {
    enum Kind {
        AboutToReset,
        Reset,
        AboutToInsertRow,
        RowInserted,
        AboutToRemoveRow,
        RowRemoved,
        RowChanged,
        CurrentChanged,
        StateChanged,
        Destroyed,
    };
    Kind kind;
    int row = -1;
    const Field *field = nullptr; // RowChanged: the field changed, null for the whole row
    int count = 1;                // AboutToInsertRow, RowInserted: rows row to row + count - 1
};

class DataSetObserver {
public:
    virtual ~DataSetObserver() = default;
    virtual void dataSetEvent(ClientDataSet &ds, const DataSetEvent &e) = 0;
};

class ClientDataSet {
public:
    using Handler = std::function<void(ClientDataSet &)>;
    using DataChangeHandler = std::function<void(ClientDataSet &, Field *)>;
    using FilterHandler = std::function<bool(ClientDataSet &)>;

    enum LocateOption { PartialKey = 1, CaseInsensitive = 2 };

    explicit ClientDataSet(const QString &name = QString());
    ~ClientDataSet();
    ClientDataSet(const ClientDataSet &) = delete;
    ClientDataSet &operator=(const ClientDataSet &) = delete;

    QString name() const { return name_; }
    // A number the forms attach to the dataset for whoever checks it.
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // ---- fields. Data fields only while inactive; calculated and lookup fields any time.
    Field *addField(const QString &name, FieldType type, int size = 0);
    Field *addCalcField(const QString &name, FieldType type, int size = 0);
    Field *addLookupField(const QString &name, FieldType type, int size, ClientDataSet *lookupDataSet,
                          const QString &keyFields, const QString &lookupKeyFields,
                          const QString &lookupResultField);
    void clearFields();
    int fieldCount() const { return int(fields_.size()); }
    Field *field(int i) const { return fields_[size_t(i)].get(); }
    Field *findField(const QString &name) const;
    Field *fieldByName(const QString &name) const; // throws when missing
    std::vector<FieldDef> fieldDefs() const;       // data fields

    // ---- opening and data
    bool active() const { return state_ != DataSetState::Inactive; }
    void createDataSet(); // opens empty with the defined fields
    void close();
    void emptyDataSet();   // removes every row and the change log
    // Replaces the data with a query result. Without fields of its own the
    // dataset takes the result's columns; otherwise columns fill the fields of
    // the same name (0/1 and "True"/"False" into Booleans, date texts into
    // date-times) and fields without a column stay NULL.
    void loadFromResultSet(const tovix::ResultSet &rs);
    // The same, taking over the result's rows rather than copying them.
    void loadFromResultSet(tovix::ResultSet &&rs);
    // Adds the rows of a further part of the result loaded last (the same
    // columns) after the records: a view without an index gets them at its
    // end (views are told of the rows inserted, the cursor stays where it
    // is); an index sorts them in, the current record kept. An inactive or
    // emptied dataset loads them as loadFromResultSet does.
    void appendFromResultSet(const tovix::ResultSet &part);
    DataPacket data() const;
    void setData(const DataPacket &packet);
    DataPacket delta() const;
    // Lossless: NULLs, types and the change log survive. Writes through a
    // temporary file; throws DataSetError on failure (the old file stays).
    void saveToFile(const QString &path) const;
    void loadFromFile(const QString &path);

    // ---- cursor
    DataSetState state() const { return state_; }
    int recordCount() const { return int(view_.size()); }
    bool isEmpty() const { return view_.empty(); }
    int recNo() const; // 1-based; 0 when empty
    void setRecNo(int n);
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    // A bookmark names a record while rows move; merging or cancelling the
    // change log and reloading make old bookmarks invalid. -1: none.
    int bookmark() const { return currentId(); }
    int bookmarkAt(int row) const;
    bool gotoBookmark(int bookmark); // false when the record is gone or hidden
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);

    // ---- editing
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    void checkBrowseMode(); // posts a pending edit or insert
    bool modified() const { return modified_; }
    UpdateStatus updateStatus() const;

    // ---- change log
    int changeCount() const;
    void mergeChangeLog();
    void cancelUpdates();

    // ---- indexes: "A;B" ascending; named indexes may sort fields descending
    // and compare text without case. Setting one clears the other.
    void setIndexFieldNames(const QString &fields);
    QString indexFieldNames() const { return indexFieldNames_; }
    void addIndex(const QString &name, const QString &fields, const QString &descFields = QString(),
                  const QString &caseInsFields = QString());
    void clearIndexDefs();
    void setIndexName(const QString &name);
    QString indexName() const { return indexName_; }

    // ---- search. keyValues: one value or a QVariantList for several fields.
    bool locate(const QString &keyFields, const QVariant &keyValues, int options = 0);
    // Value (or QVariantList for "A;B") of resultFields in the first matching row;
    // NULL when none. Does not move the cursor.
    QVariant lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields) const;

    // ---- filter: the handler reads the candidate record through the fields.
    void setOnFilterRecord(FilterHandler h);
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }

    // ---- aggregates over the visible rows
    double sum(const QString &fieldName) const;
    int count(const QString &fieldName) const; // non-NULL values

    // ---- events
    void setBeforePost(Handler h) { beforePost_ = std::move(h); }
    Handler beforePost() const { return beforePost_; }
    void setAfterScroll(Handler h) { afterScroll_ = std::move(h); }
    Handler afterScroll() const { return afterScroll_; }
    void setAfterOpen(Handler h) { afterOpen_ = std::move(h); }
    void setOnCalcFields(Handler h);
    Handler onCalcFields() const { return onCalcFields_; }
    // Field set (field given) or record changed or moved (null field).
    void setOnDataChange(DataChangeHandler h) { onDataChange_ = std::move(h); }

    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }
    void addObserver(DataSetObserver *o);
    void removeObserver(DataSetObserver *o);

    // ---- rows by position, without moving the cursor (for views)
    QVariant valueAt(int row, int fieldIndex) const;
    QString displayTextAt(int row, int fieldIndex) const;
    QString textAt(int row, int fieldIndex) const;
    // Recalculate calculated fields on the next read (when they depend on
    // something outside the dataset).
    void refreshCalcFields() { ++generation_; }

private:
    friend class Field;
    // Values live in cells_, one row of dataFields_ cells per record id; a
    // record of a loaded result has an empty row there, or none where cells_
    // ends before it, and its values in base_ (the result's rows taken over
    // as they came), until it is written.
    struct Rec {
        std::vector<QVariant> orig;
        int baseRow = -1; // its row in base_
        UpdateStatus status = UpdateStatus::Unmodified;
        int changeSeq = -1;
        bool deleted = false; // deleted, kept for the change log
        bool dead = false;    // gone for good (inserted then deleted, cancelled insert)
    };
    struct IndexDef {
        QString name;
        QStringList fields;
        QStringList desc;
        QStringList caseIns;
    };
    struct SortSpec {
        const Field *field;
        bool desc;
        bool caseIns;
    };
    class ContextGuard;

    Field *addFieldImpl(const QString &name, FieldType type, int size, FieldKind kind);
    void renumberFields();
    int dataFieldCount() const { return dataFields_; }
    int currentId() const { return cur_ >= 0 && cur_ < int(view_.size()) ? view_[size_t(cur_)] : -1; }
    int contextId() const;
    // A data field's value of a record: the edit buffer's while it is edited
    // (valueOf), else the stored one (storedValue).
    QVariant valueOf(int id, int slot) const;
    QVariant storedValue(int id, int slot) const;
    std::vector<QVariant> rowCopy(int id) const;
    void setRow(int id, const std::vector<QVariant> &values);
    QVariant readField(const Field *f) const;
    QVariant readFieldOf(int id, const Field *f) const;
    void writeField(Field *f, const QVariant &v);
    std::vector<QVariant> calcValues(int id) const;
    QVariant lookupValue(int id, const Field *f) const;
    int posOf(int id) const;

    void requireActive() const;
    void requireBrowse() const;
    void resetData(bool keepFields);
    void finishLoad();
    void loadRows(const tovix::ResultSet &rs, tovix::ResultRows *taken);
    void rebuildView(bool notify);
    std::vector<SortSpec> sortSpecs() const;
    bool lessThan(int a, int b, const std::vector<SortSpec> &specs) const;
    bool passesFilter(int id) const;
    void placeAfterPost(int id);
    void moveTo(int pos, bool scrollEvent = true);
    void startInsert(bool atEnd);
    int findRow(const QStringList &fields, const QVariantList &values, int options, int fromPos) const;
    QVariantList keyList(const QStringList &fields, const QVariant &keyValues) const;
    void compactDeadRecords();

    void notify(DataSetEvent::Kind kind, int row = -1, const Field *field = nullptr, int count = 1);
    void dataChanged(Field *field);
    void fireAfterScroll();

    QString name_;
    int tag_ = 0;
    std::vector<std::unique_ptr<Field>> fields_;
    int dataFields_ = 0;
    int calcFields_ = 0;
    bool persistentFields_ = false;
    bool deltaData_ = false; // holds the entries of a delta

    std::vector<Rec> recs_;
    std::vector<std::vector<QVariant>> cells_;
    tovix::ResultRows base_;
    std::vector<int> baseColumns_; // per data field slot, its column in base_ (-1: none)
    std::vector<int> order_; // physical order (with deleted records of the log)
    std::vector<int> view_;  // visible records in index order
    mutable std::vector<int> posOf_;
    mutable bool posDirty_ = true;
    int cur_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    DataSetState state_ = DataSetState::Inactive;
    bool modified_ = false;
    std::vector<QVariant> buf_; // edit/insert buffer of the current record
    int editId_ = -1;
    int changeSeq_ = 0;

    // Record being computed (calc fields, filter, valueAt)
    mutable int ctxId_ = -1;
    mutable std::vector<QVariant> *calcBuf_ = nullptr;
    mutable int calcId_ = -1;
    mutable quint64 generation_ = 1;
    mutable quint64 cacheGen_ = 0;
    mutable int cacheId_ = -1;
    mutable std::vector<QVariant> cacheCalc_;

    QString indexFieldNames_;
    QString indexName_;
    std::vector<IndexDef> indexDefs_;
    FilterHandler filter_;
    bool filtered_ = false;

    Handler beforePost_, afterScroll_, afterOpen_, onCalcFields_;
    DataChangeHandler onDataChange_;
    int disableCount_ = 0;
    bool suppressed_ = false;
    std::vector<DataSetObserver *> observers_;
};

} // namespace tovix::data
