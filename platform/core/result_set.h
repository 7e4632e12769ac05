#pragma once
// A typed result set: what a query hands back to its caller, in-process or over
// the wire. NULL is a null QVariant, distinct from an empty text.
//
// Callers read a cell by its column's name through the accessors (text,
// number, isNull, dateTime), one rule for all:
// - a missing column or row reads as NULL;
// - NULL reads as "", 0 and an invalid date-time;
// - text drops the trailing blanks char columns are padded with; a date-time
//   reads as "yyyy-MM-dd hh:mm:ss", a Boolean as "1" or "0";
// - number reads Booleans as 1 and 0 and texts as numbers (blanks around them
//   ignored; a text that is no number reads as 0);
// - dateTime reads a stored date-time, or a text "yyyy-MM-dd[ hh:mm:ss[.zzz]]",
//   as a wall-clock value.
//
// The rows are held compactly: a cell is a kind byte and an 8-byte word (a
// number, a date as Julian day and milliseconds, or where its text or bytes
// lie), texts as UTF-8 in blocks of the result, an equal text of a column met
// again stored once. Read, a cell is the QVariant it stands for; rows and
// cells are read as from a vector of vectors of QVariant. A large result's
// blocks are carved from 2 MiB slabs advised as large pages. Copies share
// the blocks; rows read from a received message may keep it and read their
// cells where they lie in it; the first change copies them out.
#include "platform/core/wall_clock.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tovix {

enum class ColumnType {
    Boolean,  // QVariant bool
    Integer,  // qlonglong
    Decimal,  // double (decimal, numeric, money, float)
    DateTime, // QDateTime, a wall-clock value (wall_clock.h)
    Text,     // QString
    Blob,     // QByteArray
};

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
    int size = 0;   // declared length of char/varchar, 0 when unknown
    int scale = -1; // declared scale of decimals, -1 when unknown
};

// What a cell holds; Other is any QVariant the kinds before it do not hold
// exactly (an int, a date with a zone, a list), kept as it is.
enum class CellKind : quint8 { Null, Bool, Int, Double, DateTime, Text, Blob, Other };

class ResultRows;

// The wire image of rows in pieces, for a gather write: the cells and texts
// referred to where the rows hold them, the counts and sizes between them
// kept here. Valid while the rows it was written from live unchanged.
class ResultImage {
public:
    void copy(const void *data, size_t n);
    void refer(const void *data, size_t n);
    size_t size() const { return size_; }
    size_t pieces() const { return pieces_.size(); }
    // f(const char *data, size_t n) for each piece, in order.
    template <class F>
    void forEach(F &&f) const
    {
        for (const Piece &p : pieces_)
            f(p.at ? p.at : made_.data() + p.offset, p.n);
    }
    void appendTo(QByteArray &out) const;

private:
    struct Piece {
        const char *at; // null: in made_ at offset
        size_t offset;
        size_t n;
    };
    std::string made_;
    std::vector<Piece> pieces_;
    size_t size_ = 0;
};

// One row of a result, read by column.
class ResultRow {
public:
    ResultRow(const ResultRows *rows, size_t row) : rows_(rows), row_(row) {}

    size_t size() const;
    bool empty() const { return size() == 0; }
    // Values, const so that an assignment to a cell cannot compile (set() writes).
    const QVariant operator[](size_t c) const;
    const QVariant at(size_t c) const; // std::out_of_range past the row's end
    const QVariant front() const { return (*this)[0]; }
    const QVariant back() const { return (*this)[size() - 1]; }
    std::vector<QVariant> values() const;
    operator std::vector<QVariant>() const { return values(); }
    bool operator==(const ResultRow &o) const { return values() == o.values(); }

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = QVariant;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = QVariant;
        const_iterator(const ResultRow *row, size_t c) : row_(row), c_(c) {}
        QVariant operator*() const { return (*row_)[c_]; }
        const_iterator &operator++()
        {
            ++c_;
            return *this;
        }
        bool operator==(const const_iterator &o) const { return c_ == o.c_; }
        bool operator!=(const const_iterator &o) const { return c_ != o.c_; }

    private:
        const ResultRow *row_;
        size_t c_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    const ResultRows *rows_;
    size_t row_;
};

class ResultRows {
public:
    ResultRows();
    ResultRows(std::initializer_list<std::vector<QVariant>> rows);
    ResultRows(const ResultRows &o);
    ResultRows(ResultRows &&o) noexcept;
    ResultRows &operator=(const ResultRows &o);
    ResultRows &operator=(ResultRows &&o) noexcept;
    ResultRows &operator=(std::initializer_list<std::vector<QVariant>> rows);
    ~ResultRows();

    // ---- reading
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    size_t width() const { return width_; }
    ResultRow operator[](size_t r) const { return {this, r}; }
    ResultRow at(size_t r) const; // std::out_of_range past the end
    ResultRow front() const { return {this, 0}; }
    ResultRow back() const { return {this, count_ - 1}; }
    QVariant value(size_t r, size_t c) const;
    CellKind kind(size_t r, size_t c) const;
    // The kinds column c may hold, a bit (1 << kind) each; it may name a kind
    // no cell holds any longer, never leaves out one a cell holds.
    unsigned columnKinds(size_t c) const { return c < kindsOf_.size() ? kindsOf_[c] : 1u << unsigned(CellKind::Null); }
    // A text cell's UTF-8 bytes (empty for other kinds), without making a QString.
    std::string_view textBytes(size_t r, size_t c) const;
    bool operator==(const ResultRows &o) const;

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = ResultRow;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = ResultRow;
        const_iterator(const ResultRows *rows, size_t r) : rows_(rows), r_(r) {}
        ResultRow operator*() const { return {rows_, r_}; }
        const_iterator &operator++()
        {
            ++r_;
            return *this;
        }
        bool operator==(const const_iterator &o) const { return r_ == o.r_; }
        bool operator!=(const const_iterator &o) const { return r_ != o.r_; }

    private:
        const ResultRows *rows_;
        size_t r_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count_}; }

    // ---- writing
    void clear();
    void reserve(size_t) {}
    // Fewer rows cut the last ones off; more are rows of NULLs.
    void resize(size_t n);
    // A row wider than the rows so far widens them all with NULLs.
    void push_back(const std::vector<QVariant> &row);
    void set(size_t r, size_t c, const QVariant &v);

    // Building a result straight from typed values (the engine): the width
    // first, then for each row appendRow() and the cells that are not NULL.
    void setWidth(size_t columns);
    void appendRow();
    void setBool(size_t r, size_t c, bool v) { put(r, c, CellKind::Bool, v ? 1 : 0); }
    void setInt(size_t r, size_t c, qint64 v) { put(r, c, CellKind::Int, v); }
    void setDouble(size_t r, size_t c, double v);
    // A local date and time: the date's Julian day, milliseconds into the day.
    void setDateTime(size_t r, size_t c, qint64 julianDay, int msecs) { put(r, c, CellKind::DateTime, julianDay * 86400000 + msecs); }
    // Texts as UTF-8; shared: an equal text met before in the column is used again.
    void setText(size_t r, size_t c, const char *utf8, size_t n, bool shared = true);
    void setBlob(size_t r, size_t c, const void *data, size_t n);
    // Int cells of column c become Double ones (a column of integers that
    // turned out to hold fractions); true when it held a Double.
    bool intsToDoublesIfFractions(size_t c);
    // Drops what only building needs (the look-ups of equal texts).
    void finishBuilding();
    // Appends count rows of from, starting at its row first, cell by cell
    // (texts stored here, an equal text of a column held once). Rows wider
    // than these widen them with NULLs; past from's end nothing is added.
    void append(const ResultRows &from, size_t first, size_t count);
    // The sum of column c's numbers (integers, decimals, Booleans as 1 and
    // 0); NULLs and other kinds add nothing.
    double columnSum(size_t c) const;

    // ---- the wire: the cells' bytes as they lie, little-endian; read()
    // checks every reference and answers false on a damaged image.
    void write(QByteArray &out) const;
    void write(ResultImage &out) const;
    // Copies the cells and texts out of data.
    bool read(const char *data, size_t size, size_t *used);
    // Keeps message (shares it) and reads the cells where they lie in it,
    // from offset on. message must own its bytes (not fromRawData).
    bool read(const QByteArray &message, size_t offset, size_t *used);
    // The size of write()'s image (near enough for the other values).
    size_t wireSize() const;

    // Bytes held (for benchmarks).
    size_t memoryBytes() const;
    // Bytes of the large-page slabs that all results of the process hold now.
    static size_t slabBytes();

private:
    // A block of rows: its cells' words (8 bytes each), then their kinds.
    // The words may be unaligned where the block lies in a kept message.
    struct Block {
        char *words = nullptr;
        quint8 *kinds = nullptr;
        size_t cells = 0;    // in use
        size_t capacity = 0; // room for
        size_t clean = 0;    // cells from here on are known to be zero (NULL)
    };
    // A block of texts and blobs: each a 4-byte length, then its bytes.
    struct Bytes {
        char *data = nullptr;
        size_t size = 0;
        size_t capacity = 0;
    };
    // The memory the blocks lie in, shared by copies of the rows.
    class Store;
    // The texts of a column stored so far, to use an equal one again.
    struct TextMemo;

    void put(size_t r, size_t c, CellKind k, qint64 word);
    qint64 storeBytes(const char *data, size_t n);
    const char *bytesAt(qint64 word, quint32 *n) const;
    void widen(size_t columns);
    size_t slot(size_t r, size_t c) const { return (r % rowsPerBlock_) * width_ + c; }
    const Block &blockOf(size_t r) const { return blocks_[r / rowsPerBlock_]; }
    quint8 kindAt(size_t r, size_t c) const { return blockOf(r).kinds[slot(r, c)]; }
    qint64 wordAt(size_t r, size_t c) const;
    bool readLying(const char *data, size_t size, size_t *used);
    bool checkWords();
    // Makes the cells and texts this result's own to write: copied out of a
    // kept message, or out of a store that copies share.
    void own();
    bool writable() const;
    Block newBlock(size_t capacity, bool large);
    Bytes newBytes(size_t capacity);

    size_t width_ = 0;
    size_t count_ = 0;
    size_t rowsPerBlock_ = 1;
    std::vector<Block> blocks_;
    std::vector<Bytes> bytes_;
    std::vector<QVariant> others_;
    std::vector<quint16> kindsOf_; // per column, as columnKinds() answers
    std::shared_ptr<Store> store_;
    std::unique_ptr<std::vector<TextMemo>> memo_; // per column, while building
    // Read from a message and kept: the cells and texts lie there.
    QByteArray message_;
    bool inMessage_ = false;
};

struct ResultSet {
    std::vector<Column> columns;
    ResultRows rows;

    int columnIndex(const QString &name) const
    {
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }

    // The cell of a row under a column name; NULL when either is missing.
    QVariant value(size_t row, const QString &column) const
    {
        const int c = columnIndex(column);
        if (c < 0 || row >= rows.size())
            return QVariant();
        return rows[row][size_t(c)];
    }

    bool isNull(size_t row, const QString &column) const { return value(row, column).isNull(); }

    QString text(size_t row, const QString &column) const
    {
        const QVariant v = value(row, column);
        switch (v.typeId()) {
        case QMetaType::UnknownType:
            return QString();
        case QMetaType::QDateTime:
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        default:
            break;
        }
        QString s = v.toString();
        qsizetype n = s.size();
        while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
            --n;
        s.truncate(n);
        return s;
    }

    double number(size_t row, const QString &column) const
    {
        const QVariant v = value(row, column);
        switch (v.typeId()) {
        case QMetaType::UnknownType:
            return 0;
        case QMetaType::Bool:
            return v.toBool() ? 1 : 0;
        case QMetaType::QString:
            return v.toString().trimmed().toDouble();
        default:
            return v.toDouble();
        }
    }

    QDateTime dateTime(size_t row, const QString &column) const
    {
        const QVariant v = value(row, column);
        switch (v.typeId()) {
        case QMetaType::QDateTime:
            return toWallClock(v.toDateTime());
        case QMetaType::QDate:
            return wallClock(v.toDate());
        case QMetaType::QString:
            return parseWallClock(v.toString());
        default:
            return QDateTime();
        }
    }
};

} // namespace tovix
