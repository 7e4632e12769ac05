// Database and Session: the batch interpreter over SQLite.
#include "platform/sqlserver/engine.h"

#include "platform/sqlserver/catalog.h"
#include "platform/sqlserver/engine_testing.h"
#include "platform/sqlserver/lexer.h"
#include "platform/sqlserver/parser.h"
#include "platform/sqlserver/runtime/datetime.h"
#include "platform/sqlserver/runtime/messages.h"
#include "platform/sqlserver/runtime/numbers.h"
#include "platform/sqlserver/runtime/runtime.h"
#include "platform/sqlserver/runtime/text_length.h"
#include "platform/sqlserver/shape.h"
#include "platform/sqlserver/translator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace tovix::sql {

using namespace detail;

namespace {

// ---- process-wide native procedures -----------------------------------------
std::mutex &nativeMutex()
{
    static std::mutex m;
    return m;
}

std::map<std::string, NativeProcedure> &nativeProcedures()
{
    static std::map<std::string, NativeProcedure> m;
    return m;
}

QString qs(const std::string &s) { return QString::fromStdString(s); }

[[noreturn]] void raise(const std::string &msg) { throw SqlError(qs(msg)); }

// A variable or parameter value
struct Value {
    int type = SQLITE_NULL;
    sqlite3_int64 i = 0;
    double d = 0;
    std::string s;

    static Value fromColumn(sqlite3_stmt *st, int col)
    {
        Value v;
        v.type = sqlite3_column_type(st, col);
        switch (v.type) {
        case SQLITE_INTEGER:
            v.i = sqlite3_column_int64(st, col);
            break;
        case SQLITE_FLOAT:
            v.d = sqlite3_column_double(st, col);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const void *p = v.type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_column_text(st, col))
                                                  : sqlite3_column_blob(st, col);
            int n = sqlite3_column_bytes(st, col);
            if (p)
                v.s.assign(static_cast<const char *>(p), size_t(n));
            break;
        }
        default:
            break;
        }
        return v;
    }

    static Value fromValue(sqlite3_value *x)
    {
        Value v;
        v.type = sqlite3_value_type(x);
        switch (v.type) {
        case SQLITE_INTEGER:
            v.i = sqlite3_value_int64(x);
            break;
        case SQLITE_FLOAT:
            v.d = sqlite3_value_double(x);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const void *p = v.type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(x))
                                                  : sqlite3_value_blob(x);
            int n = sqlite3_value_bytes(x);
            if (p)
                v.s.assign(static_cast<const char *>(p), size_t(n));
            break;
        }
        default:
            break;
        }
        return v;
    }

    void result(sqlite3_context *ctx) const
    {
        switch (type) {
        case SQLITE_INTEGER:
            sqlite3_result_int64(ctx, i);
            break;
        case SQLITE_FLOAT:
            sqlite3_result_double(ctx, d);
            break;
        case SQLITE_TEXT:
            sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
            break;
        case SQLITE_BLOB:
            sqlite3_result_blob(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
            break;
        default:
            sqlite3_result_null(ctx);
        }
    }

    void bind(sqlite3_stmt *st, int idx) const
    {
        switch (type) {
        case SQLITE_INTEGER:
            sqlite3_bind_int64(st, idx, i);
            break;
        case SQLITE_FLOAT:
            sqlite3_bind_double(st, idx, d);
            break;
        case SQLITE_TEXT:
            sqlite3_bind_text(st, idx, s.data(), int(s.size()), SQLITE_TRANSIENT);
            break;
        case SQLITE_BLOB:
            sqlite3_bind_blob(st, idx, s.data(), int(s.size()), SQLITE_TRANSIENT);
            break;
        default:
            sqlite3_bind_null(st, idx);
        }
    }

    std::string text() const
    {
        switch (type) {
        case SQLITE_INTEGER:
            return std::to_string(i);
        case SQLITE_FLOAT: {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.15g", d);
            return buf;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            return s;
        default:
            return {};
        }
    }

    QVariant toVariant() const
    {
        switch (type) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(i));
        case SQLITE_FLOAT:
            return QVariant(d);
        case SQLITE_TEXT:
            return QVariant(QString::fromUtf8(s.data(), qsizetype(s.size())));
        case SQLITE_BLOB:
            return QVariant(QByteArray(s.data(), qsizetype(s.size())));
        default:
            return {};
        }
    }
};

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Storage bytes of an integer type from its precision (tinyint 3 ... bigint 19).
int intBytes(const SqlType &t)
{
    return t.size == 3 ? 1 : t.size == 5 ? 2 : t.size == 19 ? 8 : 4;
}

const char *intTypeName(int bytes)
{
    return bytes == 1 ? "tinyint" : bytes == 2 ? "smallint" : bytes == 8 ? "bigint" : "int";
}

// A value assigned to a variable or parameter, converted to its declared type
// as SQL Server converts it: text cut to the length, integers strict, decimals
// rounded to the scale, dates normalised. Conversion errors fail the call.
Value assignValue(Value v, const SqlType &t)
{
    if (v.type == SQLITE_NULL)
        return v;
    switch (t.t) {
    case T::Text:
        if (v.type == SQLITE_INTEGER || v.type == SQLITE_FLOAT) {
            v.s = v.type == SQLITE_INTEGER ? std::to_string(v.i) : numbers::format(v.d);
            v.type = SQLITE_TEXT;
        }
        if (v.type == SQLITE_TEXT && t.size > 0)
            v.s.resize(textlen::cut(v.s, size_t(t.size), t.unicode).size());
        return v;
    case T::Int: {
        const int bytes = intBytes(t);
        const char *name = intTypeName(bytes);
        sqlite3_int64 x = 0;
        if (v.type == SQLITE_TEXT) {
            std::string_view s = trimBlanks(v.s);
            size_t k = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
            if (k == s.size() && k > 0)
                raise(messages::varcharTo(v.s, name));
            bool digits = true;
            for (size_t j = k; j < s.size(); ++j)
                digits = digits && s[j] >= '0' && s[j] <= '9';
            if (!digits)
                raise(messages::varcharTo(v.s, name));
            if (s.size() - k > 18)
                raise("varchar 值 '" + v.s + "' 的转换溢出了 " + name + " 列。");
            if (!s.empty())
                x = std::stoll(std::string(s));
        } else if (v.type == SQLITE_FLOAT) {
            if (!(v.d > -9.2e18 && v.d < 9.2e18))
                raise(messages::arithmeticOverflow("expression", name));
            x = sqlite3_int64(v.d); // toward zero, as SQL Server converts decimals
        } else if (v.type == SQLITE_INTEGER) {
            x = v.i;
        } else {
            return v;
        }
        const sqlite3_int64 hi = bytes == 1 ? 255 : bytes == 2 ? 32767 : bytes == 4 ? 2147483647LL : INT64_MAX;
        const sqlite3_int64 lo = bytes == 1 ? 0 : -hi - 1;
        if (x < lo || x > hi) {
            if (v.type == SQLITE_TEXT)
                raise("varchar 值 '" + v.s + "' 的转换溢出了 " + name + " 列。");
            raise(messages::arithmeticOverflow("expression", name));
        }
        Value r;
        r.type = SQLITE_INTEGER;
        r.i = x;
        return r;
    }
    case T::Bool: {
        Value r;
        r.type = SQLITE_INTEGER;
        if (v.type == SQLITE_TEXT) {
            std::string_view s = trimBlanks(v.s);
            if (iequals(s, "TRUE") || iequals(s, "FALSE")) {
                r.i = iequals(s, "TRUE") ? 1 : 0;
                return r;
            }
            const auto n = numbers::parse(s);
            if (!n || s.find_first_of("eE") != std::string_view::npos)
                raise(messages::varcharTo(v.s, "bit"));
            r.i = n->value() != 0 ? 1 : 0;
            return r;
        }
        if (v.type == SQLITE_INTEGER)
            r.i = v.i != 0 ? 1 : 0;
        else if (v.type == SQLITE_FLOAT)
            r.i = v.d != 0 ? 1 : 0;
        else
            return v;
        return r;
    }
    case T::Decimal: {
        const int scale = std::max(t.scale, 0);
        const int precision = t.size > 0 ? t.size : 18;
        const char *from = "numeric";
        Value r;
        if (v.type == SQLITE_TEXT) {
            std::string_view s = trimBlanks(v.s);
            const auto n = numbers::parse(s);
            if (!n || s.find_first_of("eE") != std::string_view::npos)
                raise(std::string(messages::kNumericConversion));
            from = "varchar";
            if (n->isInteger) {
                r.type = SQLITE_INTEGER;
                r.i = n->i;
            } else {
                r.type = SQLITE_FLOAT;
                r.d = n->d;
            }
        } else if (v.type == SQLITE_INTEGER || v.type == SQLITE_FLOAT) {
            r = v;
            from = v.type == SQLITE_INTEGER ? "int" : "numeric";
        } else {
            return v;
        }
        if (r.type == SQLITE_FLOAT)
            r.d = numbers::round(r.d, scale);
        const double magnitude = r.type == SQLITE_INTEGER ? std::fabs(double(r.i)) : std::fabs(r.d);
        if (precision - scale < 19 && magnitude >= std::pow(10.0, precision - scale))
            raise(messages::arithmeticOverflow(from, "numeric"));
        return r;
    }
    case T::Float: {
        if (v.type != SQLITE_TEXT)
            return v;
        std::string_view s = trimBlanks(v.s);
        Value r;
        r.type = SQLITE_FLOAT;
        if (s.empty())
            return r;
        const auto n = numbers::parse(s);
        if (!n)
            raise(std::string(messages::kFloatConversion));
        r.d = n->value();
        return r;
    }
    case T::DateTime: {
        std::optional<std::int64_t> ms;
        if (v.type == SQLITE_TEXT) {
            ms = datetime::parse(v.s);
            if (!ms)
                raise(std::string(messages::kDateConversion));
        } else if (v.type == SQLITE_INTEGER || v.type == SQLITE_FLOAT) {
            ms = datetime::fromDays(v.type == SQLITE_INTEGER ? double(v.i) : v.d);
            if (!ms)
                raise(std::string(messages::kDateOverflow));
        } else {
            return v;
        }
        Value r;
        r.type = SQLITE_TEXT;
        r.s = datetime::format(*ms);
        return r;
    }
    default:
        return v;
    }
}

ColumnType columnTypeOf(T t)
{
    switch (t) {
    case T::Int:
        return ColumnType::Integer;
    case T::Decimal:
    case T::Float:
        return ColumnType::Decimal;
    case T::DateTime:
        return ColumnType::DateTime;
    case T::Bool:
        return ColumnType::Boolean;
    case T::Blob:
        return ColumnType::Blob;
    default:
        return ColumnType::Text;
    }
}

bool parseCanonical(const char *p, int n, QDateTime &out)
{
    auto num = [&](int at, int len) {
        int v = 0;
        for (int k = 0; k < len; ++k) {
            char c = p[at + k];
            if (c < '0' || c > '9')
                return -1;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    if (n < 10 || p[4] != '-' || p[7] != '-')
        return false;
    int y = num(0, 4), m = num(5, 2), d = num(8, 2);
    if (y < 0 || m < 0 || d < 0)
        return false;
    int hh = 0, mi = 0, ss = 0, ms = 0;
    if (n >= 19) {
        hh = num(11, 2);
        mi = num(14, 2);
        ss = num(17, 2);
        if (hh < 0 || mi < 0 || ss < 0)
            return false;
        if (n >= 23 && p[19] == '.')
            ms = std::max(0, num(20, 3));
    }
    QDate date(y, m, d);
    QTime time(hh, mi, ss, ms);
    if (!date.isValid() || !time.isValid())
        return false;
    out = QDateTime(date, time);
    return true;
}

QVariant cellValue(sqlite3_stmt *st, int col, ColumnType type)
{
    int storage = sqlite3_column_type(st, col);
    if (storage == SQLITE_NULL)
        return {};
    switch (type) {
    case ColumnType::Boolean:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return QVariant(sqlite3_column_double(st, col) != 0);
        break;
    case ColumnType::Integer:
        if (storage == SQLITE_INTEGER)
            return QVariant(qlonglong(sqlite3_column_int64(st, col)));
        if (storage == SQLITE_FLOAT)
            return QVariant(sqlite3_column_double(st, col));
        break;
    case ColumnType::Decimal:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return QVariant(sqlite3_column_double(st, col));
        break;
    case ColumnType::DateTime:
        if (storage == SQLITE_TEXT) {
            QDateTime dt;
            if (parseCanonical(reinterpret_cast<const char *>(sqlite3_column_text(st, col)),
                               sqlite3_column_bytes(st, col), dt))
                return QVariant(dt);
        }
        break;
    case ColumnType::Blob:
        if (storage == SQLITE_BLOB)
            return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, col)),
                                       sqlite3_column_bytes(st, col)));
        break;
    case ColumnType::Text:
        break;
    }
    if (storage == SQLITE_BLOB)
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, col)),
                                   sqlite3_column_bytes(st, col)));
    if (type != ColumnType::Text) {
        if (storage == SQLITE_INTEGER)
            return QVariant(qlonglong(sqlite3_column_int64(st, col)));
        if (storage == SQLITE_FLOAT)
            return QVariant(sqlite3_column_double(st, col));
    }
    const char *txt = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
    return QVariant(QString::fromUtf8(txt, sqlite3_column_bytes(st, col)));
}

// Translations of one catalogue generation. A translation made against an
// older catalogue (DDL committed while it was being made) is never stored,
// and a look-up with an older generation finds nothing.
class TranslationCache {
public:
    std::shared_ptr<const Program> get(const std::string &key, std::uint64_t generation)
    {
        std::lock_guard lock(mu_);
        if (generation != generation_)
            return nullptr;
        auto it = map_.find(key);
        return it == map_.end() ? nullptr : it->second;
    }
    void put(const std::string &key, std::uint64_t generation, std::shared_ptr<const Program> p)
    {
        std::lock_guard lock(mu_);
        if (!advance(generation))
            return;
        if (map_.size() > 4096)
            map_.clear();
        map_[key] = std::move(p);
    }
    // A new catalogue: everything cached so far is of an older one.
    void newGeneration(std::uint64_t generation)
    {
        std::lock_guard lock(mu_);
        advance(generation);
    }

    // A program shared by the texts of one shape whose literals outside
    // `lifts` (the baked ones) are as written here.
    struct ShapeVariant {
        std::vector<std::uint32_t> baked;    // literal indexes
        std::vector<std::string> bakedRaw;   // their text
        std::vector<bool> used;              // lifts whose parameters are in the SQL
        std::shared_ptr<const Program> program;
    };
    enum class ShapeState { FirstSeen, Translate, Unliftable };

    // The variant of a text's shape, or what to do without one.
    std::shared_ptr<const ShapeVariant> findShape(const std::string &key, std::uint64_t generation,
                                                  std::string_view text, const std::vector<Literal> &literals,
                                                  ShapeState &state)
    {
        std::lock_guard lock(mu_);
        state = ShapeState::Unliftable;
        if (generation != generation_)
            return nullptr;
        auto it = shapes_.find(key);
        if (it == shapes_.end()) {
            if (shapes_.size() > 4096)
                shapes_.clear();
            shapes_.emplace(key, ShapeEntry());
            state = ShapeState::FirstSeen;
            return nullptr;
        }
        ShapeEntry &e = it->second;
        if (!e.liftable)
            return nullptr;
        for (const auto &v : e.variants) {
            bool same = true;
            for (size_t k = 0; k < v->baked.size() && same; ++k) {
                const Literal &l = literals[v->baked[k]];
                same = text.substr(l.pos, l.len) == v->bakedRaw[k];
            }
            if (same)
                return v;
        }
        if (e.variants.size() < 8)
            state = ShapeState::Translate;
        return nullptr;
    }
    void putShape(const std::string &key, std::uint64_t generation, std::shared_ptr<const ShapeVariant> v)
    {
        std::lock_guard lock(mu_);
        if (!advance(generation))
            return;
        ShapeEntry &e = shapes_[key];
        if (!v)
            e.liftable = false;
        else if (e.liftable && e.variants.size() < 8)
            e.variants.push_back(std::move(v));
    }

private:
    bool advance(std::uint64_t generation)
    {
        if (generation < generation_)
            return false;
        if (generation > generation_) {
            map_.clear();
            shapes_.clear();
            generation_ = generation;
        }
        return true;
    }

    struct ShapeEntry {
        bool liftable = true;
        std::vector<std::shared_ptr<const ShapeVariant>> variants;
    };

    std::mutex mu_;
    std::unordered_map<std::string, ShapeEntry> shapes_;
    std::uint64_t generation_ = 0;
    std::unordered_map<std::string, std::shared_ptr<const Program>> map_;
};

// Test hook: runs after a translation, before it is cached.
std::function<void()> &afterTranslateHook()
{
    static std::function<void()> hook;
    return hook;
}

class SessionImpl;

} // namespace

class DatabaseImpl : public Database, public std::enable_shared_from_this<DatabaseImpl> {
public:
    DatabaseImpl(const QString &path, const OpenOptions &options);
    std::unique_ptr<Session> newSession() override;
    QString path() const override { return path_; }
    void loadSchema(const QStringList &files) override;
    void loadSchemaText(const QString &text, const QString &origin) override;
    void registerProcedure(const QString &name, NativeProcedure procedure) override
    {
        std::lock_guard lock(mu_);
        natives_[upper(name.toStdString())] = std::move(procedure);
    }

    std::shared_ptr<const Catalog> catalog() const
    {
        std::lock_guard lock(mu_);
        return catalog_;
    }
    // The catalogue with its generation, read together.
    struct CatalogSnapshot {
        std::shared_ptr<const Catalog> catalog;
        std::uint64_t generation = 0;
    };
    CatalogSnapshot snapshot() const
    {
        std::lock_guard lock(mu_);
        return {catalog_, generation_};
    }
    // Every schema change makes a new generation.
    void setCatalog(std::shared_ptr<const Catalog> c)
    {
        std::uint64_t generation;
        {
            std::lock_guard lock(mu_);
            catalog_ = std::move(c);
            generation = ++generation_;
        }
        cache_.newGeneration(generation);
    }
    NativeProcedure native(const std::string &upperName) const
    {
        {
            std::lock_guard lock(mu_);
            auto it = natives_.find(upperName);
            if (it != natives_.end())
                return it->second;
        }
        std::lock_guard lock(nativeMutex());
        auto it = nativeProcedures().find(upperName);
        return it == nativeProcedures().end() ? NativeProcedure() : it->second;
    }

    sqlite3 *openConnection(bool readOnly) const;
    TranslationCache cache_;
    QString path_;
    std::string pathUtf8_;
    OpenOptions options_;
    std::mutex ddlMutex_; // one schema change at a time

private:
    void loadCatalog(sqlite3 *db);
    mutable std::mutex mu_;
    std::shared_ptr<const Catalog> catalog_ = std::make_shared<Catalog>();
    std::uint64_t generation_ = 0;
    std::map<std::string, NativeProcedure> natives_;
};

namespace {

// Busy waiting and time-outs of one connection
struct Guard {
    std::atomic<bool> cancel{false};
    std::chrono::steady_clock::time_point deadline{};
    bool hasDeadline = false;
    bool timedOut = false;
};

int progressHandler(void *p)
{
    auto *g = static_cast<Guard *>(p);
    if (g->cancel.load(std::memory_order_relaxed))
        return 1;
    if (g->hasDeadline && std::chrono::steady_clock::now() > g->deadline) {
        g->timedOut = true;
        return 1;
    }
    return 0;
}

int busyHandler(void *p, int count)
{
    auto *g = static_cast<Guard *>(p);
    if (g->cancel.load())
        return 0;
    if (g->hasDeadline && std::chrono::steady_clock::now() > g->deadline) {
        g->timedOut = true;
        return 0;
    }
    if (!g->hasDeadline && count > 60000) // ten minutes at most without a time-out
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(count < 10 ? 1 : 10));
    return 1;
}

struct Frame {
    std::map<std::string, Value> vars;
    const std::vector<Value> *literals = nullptr; // values of the program's lifts
};

// A program and the values of its lifted literals for one text.
struct Translation {
    std::shared_ptr<const Program> program;
    std::vector<Value> literals;
    const Program *operator->() const { return program.get(); }
    explicit operator bool() const { return bool(program); }
};

bool convertLifted(const Lift &lift, std::string_view raw, Tok kind, Value &v);

// The value a lifted literal stands for, converted as the translator would
// have written it; false when this value needs a translation of its own
// (one too long for its column fails there when the statement runs).
bool liftedValue(const Lift &lift, std::string_view raw, Tok kind, Value &v)
{
    if (!convertLifted(lift, raw, kind, v))
        return false;
    if (lift.fit > 0 && v.type == SQLITE_TEXT) {
        const size_t kept = textlen::cut(v.s, size_t(lift.fit), lift.unicode).size();
        if (v.s.find_first_not_of(' ', kept) != std::string::npos)
            return false;
        v.s.resize(kept);
    }
    return true;
}

bool convertLifted(const Lift &lift, std::string_view raw, Tok kind, Value &v)
{
    if (kind == Tok::String) {
        std::string text = unquote(raw);
        switch (lift.conv) {
        case Lift::AsWritten:
            v.type = SQLITE_TEXT;
            v.s = std::move(text);
            return true;
        case Lift::IntFromText: {
            // as the translator's trimInt: blanks around, sign, at most 18 digits
            size_t a = 0, b = text.size();
            while (a < b && (text[a] == ' ' || text[a] == '\t'))
                ++a;
            while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t'))
                --b;
            size_t i = a;
            if (i < b && (text[i] == '+' || text[i] == '-'))
                ++i;
            if (i == b || b - i > 18)
                return false;
            for (size_t k = i; k < b; ++k)
                if (text[k] < '0' || text[k] > '9')
                    return false;
            v.type = SQLITE_INTEGER;
            v.i = std::strtoll(text.c_str() + a, nullptr, 10);
            return true;
        }
        case Lift::DateFromText:
            v.s = normaliseDateLiteral(text);
            if (v.s.empty())
                return false;
            v.type = SQLITE_TEXT;
            return true;
        case Lift::TextFromNumber:
            return false;
        }
        return false;
    }
    std::string text = lift.negate ? "-" + std::string(raw) : std::string(raw);
    if (lift.conv == Lift::TextFromNumber || text.find('.') != std::string::npos) {
        // decimals are cast in the SQL, as SQLite reads a literal
        v.type = SQLITE_TEXT;
        v.s = std::move(text);
        return lift.conv == Lift::TextFromNumber || lift.conv == Lift::AsWritten;
    }
    if (lift.conv != Lift::AsWritten)
        return false;
    v.type = SQLITE_INTEGER;
    v.i = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

struct ResultSlot {
    std::optional<ResultSet> rows;
};

// Tables and views made in SQLite's own dialect get catalogue entries from
// their declared column types.
void addNativeObjects(Catalog &cat, sqlite3 *db)
{
    std::vector<std::pair<std::string, bool>> objects;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT name, type FROM sqlite_master WHERE type IN ('table','view') AND name NOT LIKE "
                           "'sqlite\\_%' ESCAPE '\\' AND name <> 'tovix_schema'",
                           -1, &st, nullptr)
        != SQLITE_OK)
        return;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string name = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        bool view = std::strcmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)), "view") == 0;
        if (!cat.table(name))
            objects.emplace_back(name, view);
    }
    sqlite3_finalize(st);
    for (const auto &o : objects) {
        auto t = std::make_shared<CatTable>();
        t->name = o.first;
        t->view = o.second;
        t->pkName = "PK_" + o.first;
        std::string sql = "PRAGMA table_info(\"";
        for (char c : o.first) {
            if (c == '"')
                sql += '"';
            sql += c;
        }
        sql += "\")";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            continue;
        while (sqlite3_step(st) == SQLITE_ROW) {
            CatColumn c;
            c.name = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
            const char *decl = reinterpret_cast<const char *>(sqlite3_column_text(st, 2));
            c.type = typeOfDecl(decl ? decl : "");
            c.notNull = sqlite3_column_int(st, 3) != 0;
            c.hasDefault = sqlite3_column_type(st, 4) != SQLITE_NULL;
            if (sqlite3_column_int(st, 5) > 0)
                t->pkColumns.push_back(c.name);
            t->columns.push_back(std::move(c));
        }
        sqlite3_finalize(st);
        cat.tables[upper(o.first)] = t;
    }
}

constexpr const char *kTimeoutText = "查询超时已过期。";
constexpr const char *kCancelText = "操作已被取消。";

class SessionImpl : public Session {
public:
    explicit SessionImpl(std::shared_ptr<DatabaseImpl> db) : db_(std::move(db))
    {
        conn_ = db_->openConnection(false);
        // SELECT @v = ... that reads what it assigns: variables live in the statement
        sqlite3_create_function_v2(conn_, "tsql_assign", 2, SQLITE_UTF8, this, liveAssign, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(conn_, "tsql_var", 1, SQLITE_UTF8, this, liveRead, nullptr, nullptr, nullptr);
        sqlite3_progress_handler(conn_, 1000, progressHandler, &guard_);
        sqlite3_busy_handler(conn_, busyHandler, &guard_);
    }

    ~SessionImpl() override
    {
        for (auto &e : stmts_)
            sqlite3_finalize(e.second);
        for (auto *st : control_)
            sqlite3_finalize(st);
        sqlite3_close_v2(conn_);
    }

    CallResult run(const QString &batch, const CallOptions &options) override
    {
        return runBatches({batch}, options);
    }

    void interrupt() override
    {
        guard_.cancel = true;
        sqlite3_interrupt(conn_);
    }

    // Runs batches as one call: one transaction for all of them.
    CallResult runBatches(const QStringList &batches, const CallOptions &options, int *failedBatch = nullptr,
                          const std::vector<bool> *native = nullptr)
    {
        CallResult result;
        guard_.cancel = false;
        guard_.timedOut = false;
        int timeout = options.timeoutSeconds > 0 ? options.timeoutSeconds : db_->options_.defaultTimeoutSeconds;
        guard_.hasDeadline = !options.noTimeout && timeout > 0;
        if (guard_.hasDeadline)
            guard_.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
        slot_ = ResultSlot();
        changes_ = 0;
        tableVars_.clear();
        tempUsed_ = false;
        std::vector<std::string> texts;
        texts.reserve(size_t(batches.size()));
        for (const auto &b : batches)
            texts.push_back(b.toStdString());
        // translate the first batch before locking: syntax errors need no transaction
        std::vector<Translation> programs(texts.size());
        bool writes = false;
        int current = 0;
        bool began = false;
        bool ddl = false;
        std::unique_lock<std::mutex> ddlLock;
        try {
            auto isNative = [&](size_t i) { return native && i < native->size() && (*native)[i]; };
            if (!isNative(0))
                programs[0] = program(texts[0], {}, nullptr);
            writes = isNative(0) || programs[0]->writesMain || texts.size() > 1;
            ddl = isNative(0) || programs[0]->hasDdl || texts.size() > 1;
            if (ddl)
                ddlLock = std::unique_lock<std::mutex>(db_->ddlMutex_);
            begin(writes);
            began = true;
            for (size_t i = 0; i < texts.size(); ++i) {
                current = int(i);
                if (isNative(i)) {
                    tempUsed_ = true;
                    execSimple(texts[i].c_str());
                    nativeDdl_ = true;
                    continue;
                }
                if (!programs[i])
                    programs[i] = program(texts[i], {}, nullptr);
                if (programs[i]->hasDdl)
                    ddl = true;
                Frame frame;
                frame.literals = &programs[i].literals;
                returned_ = false;
                execNodes(programs[i]->nodes, frame, slot_, 0);
            }
            dropTemps();
            commit();
            began = false;
            if (ddl)
                applyOverlay();
            overlay_ = Overlay();
            result.ok = true;
            result.rows = std::move(slot_.rows);
            result.rowsAffected = changes_;
        } catch (const SqlError &e) {
            if (began)
                rollback();
            overlay_ = Overlay();
            result.ok = false;
            result.error = e.text();
            if (failedBatch)
                *failedBatch = current;
        } catch (const std::exception &e) {
            if (began)
                rollback();
            overlay_ = Overlay();
            result.ok = false;
            result.error = QString::fromUtf8(e.what());
            if (failedBatch)
                *failedBatch = current;
        }
        guard_.hasDeadline = false;
        return result;
    }

    // ---- used by procedure contexts ---------------------------------------------
    ResultSet nestedQuery(const QString &batch, int depth)
    {
        ResultSlot slot;
        runNested(batch.toStdString(), slot, depth);
        return slot.rows ? std::move(*slot.rows) : ResultSet();
    }

    long long nestedExecute(const QString &batch, int depth)
    {
        ResultSlot slot;
        long long before = changes_;
        runNested(batch.toStdString(), slot, depth);
        return changes_ - before;
    }

    void setSlotResult(ResultSlot &slot, ResultSet rows)
    {
        if (!slot.rows)
            slot.rows = std::move(rows);
    }

    QDateTime now() const
    {
        if (db_->options_.clock)
            return db_->options_.clock->now();
        return QDateTime::currentDateTime();
    }

    sqlite3 *conn_ = nullptr;

private:
    std::shared_ptr<DatabaseImpl> db_;
    Guard guard_;
    std::unordered_map<std::string, sqlite3_stmt *> stmts_;
    std::unordered_set<sqlite3_stmt *> kept_;   // the statements in stmts_
    std::unordered_set<std::size_t> seenOnce_; // hashes of texts prepared once
    Overlay overlay_;
    ResultSlot slot_;
    long long changes_ = 0;
    bool returned_ = false;
    bool nativeDdl_ = false;

    void runNested(const std::string &text, ResultSlot &slot, int depth)
    {
        if (depth > 32)
            raise("超出了存储过程、函数、触发器或视图的最大嵌套层数(最大层数为 32)。");
        auto prog = program(text, {}, nullptr, depth);
        Frame frame;
        frame.literals = &prog.literals;
        bool savedReturned = returned_;
        returned_ = false;
        execNodes(prog->nodes, frame, slot, depth);
        returned_ = savedReturned;
        dropTableVariables(depth);
    }

    // Table variables live until the end of the batch or procedure that declared them.
    struct TableVar {
        int depth;
        std::string sqlName, name;
    };
    std::vector<TableVar> tableVars_;

    void dropTableVariables(int depth)
    {
        if (depth == 0)
            return;
        while (!tableVars_.empty() && tableVars_.back().depth >= depth) {
            SqlStep st;
            st.sql = "DROP TABLE IF EXISTS temp.\"" + tableVars_.back().sqlName + "\"";
            Frame none;
            runStep(st, none, nullptr, false);
            overlay_.tables.erase(upper(tableVars_.back().name));
            tableVars_.pop_back();
        }
    }

    Translation program(const std::string &text, const std::vector<std::pair<std::string, SqlType>> &vars,
                        const std::string *cacheKey, int depth = 0)
    {
        std::string suffix = depth > 0 ? "~" + std::to_string(depth) : std::string();
        std::string keyStore;
        if (depth > 0)
            keyStore = suffix + "\n" + (cacheKey ? *cacheKey : text);
        const std::string &key = depth > 0 ? keyStore : (cacheKey ? *cacheKey : text);
        bool pending = false;
        for (const auto &t : overlay_.tables)
            if (!t.second || !t.second->temp)
                pending = true;
        if (!overlay_.droppedTables.empty() || !overlay_.procedures.empty())
            pending = true;
        const auto snap = db_->snapshot();
        if (!pending && depth == 0 && !cacheKey && vars.empty()) {
            if (Translation t = byShape(text, snap))
                return t;
        }
        if (!pending) {
            if (auto p = db_->cache_.get(key, snap.generation))
                return {p, {}};
        }
        TranslateInput in;
        in.catalog = snap.catalog.get();
        in.overlay = &overlay_;
        in.variables = vars;
        in.tableVarSuffix = suffix;
        TranslateError err;
        auto prog = translate(text, in, err);
        if (!prog)
            raise(err.message);
        if (afterTranslateHook())
            afterTranslateHook()();
        if (prog->cacheable && !prog->hasDdl && !pending)
            db_->cache_.put(key, snap.generation, prog);
        return {prog, {}};
    }

    // A text whose shape was seen before: the shape's program with this
    // text's literal values. Null when the text is to be translated as it is.
    Translation byShape(const std::string &text, const DatabaseImpl::CatalogSnapshot &snap)
    {
        using State = TranslationCache::ShapeState;
        // long texts (loads of many rows) come once and would fill the cache
        if (text.size() > 16384)
            return {};
        std::string key;
        std::vector<Literal> literals;
        if (!shapeOf(text, key, literals) || literals.empty())
            return {};
        State state;
        auto variant = db_->cache_.findShape(key, snap.generation, text, literals, state);
        if (!variant) {
            if (state != State::Translate)
                return {};
            variant = liftShape(text, literals, snap);
            db_->cache_.putShape(key, snap.generation, variant);
            if (!variant)
                return {};
        }
        Translation t{variant->program, std::vector<Value>(variant->program->lifts.size())};
        for (size_t k = 0; k < t.literals.size(); ++k) {
            if (!variant->used[k])
                continue;
            const Lift &lift = variant->program->lifts[k];
            const Literal &l = literals[lift.literal];
            if (!liftedValue(lift, std::string_view(text).substr(l.pos, l.len), l.kind, t.literals[k]))
                return {};
        }
        return t;
    }

    // Translates a text with its literals as parameters; null when the
    // program depends on the values of the literals it made parameters, or
    // is one the cache does not keep.
    std::shared_ptr<const TranslationCache::ShapeVariant> liftShape(const std::string &text,
                                                                     const std::vector<Literal> &literals,
                                                                     const DatabaseImpl::CatalogSnapshot &snap)
    {
        auto translateLifted = [&](const std::string &t, const std::vector<Literal> &lits) {
            TranslateInput in;
            in.catalog = snap.catalog.get();
            in.overlay = &overlay_;
            in.literals = &lits;
            TranslateError err;
            return translate(t, in, err);
        };
        auto prog = translateLifted(text, literals);
        if (!prog || !prog->cacheable || prog->hasDdl)
            return nullptr;
        auto v = std::make_shared<TranslationCache::ShapeVariant>();
        v->used = usedLifts(*prog);
        std::vector<bool> lifted(literals.size(), false);
        for (size_t k = 0; k < prog->lifts.size(); ++k)
            if (v->used[k])
                lifted[prog->lifts[k].literal] = true;
        if (std::find(lifted.begin(), lifted.end(), true) == lifted.end())
            return nullptr;
        for (int variant = 0; variant < 2; ++variant) {
            const std::string probe = probeText(text, literals, lifted, variant);
            std::string probeKey;
            std::vector<Literal> probeLiterals;
            if (!shapeOf(probe, probeKey, probeLiterals) || probeLiterals.size() != literals.size())
                return nullptr;
            auto other = translateLifted(probe, probeLiterals);
            if (!other || !sameProgram(*prog, *other))
                return nullptr;
        }
        for (size_t k = 0; k < literals.size(); ++k) {
            if (lifted[k])
                continue;
            v->baked.push_back(std::uint32_t(k));
            v->bakedRaw.emplace_back(text.substr(literals[k].pos, literals[k].len));
        }
        v->program = std::move(prog);
        return v;
    }

    void execSimple(const char *sql)
    {
        char *err = nullptr;
        int rc = sqlite3_exec(conn_, sql, nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            std::string msg = err ? err : sqlite3_errstr(rc);
            sqlite3_free(err);
            raise(mapError(rc, msg, nullptr));
        }
    }

    // BEGIN / COMMIT / ROLLBACK kept prepared
    sqlite3_stmt *control_[4] = {};

    void control(int which)
    {
        static const char *const sql[] = {"BEGIN", "BEGIN IMMEDIATE", "COMMIT", "ROLLBACK"};
        sqlite3_stmt *&st = control_[which];
        if (!st && sqlite3_prepare_v2(conn_, sql[which], -1, &st, nullptr) != SQLITE_OK) {
            std::string msg = sqlite3_errmsg(conn_);
            raise(mapError(sqlite3_extended_errcode(conn_), msg, nullptr));
        }
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) {
            if (rc == SQLITE_INTERRUPT)
                raise(guard_.timedOut ? kTimeoutText : kCancelText);
            std::string msg = sqlite3_errmsg(conn_);
            raise(mapError(sqlite3_extended_errcode(conn_), msg, nullptr));
        }
    }

    void begin(bool writes) { control(writes ? 1 : 0); }

    void commit() { control(2); }

    void rollback()
    {
        if (!sqlite3_get_autocommit(conn_)) {
            sqlite3_stmt *&st = control_[3];
            if (!st)
                sqlite3_prepare_v2(conn_, "ROLLBACK", -1, &st, nullptr);
            if (st) {
                sqlite3_step(st);
                sqlite3_reset(st);
            }
            if (!sqlite3_get_autocommit(conn_))
                sqlite3_exec(conn_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        // temporary tables made outside the transaction are gone as well
        if (tempUsed_)
            dropTempsQuietly();
    }

    bool tempUsed_ = false;

    void dropTemps()
    {
        if (!tempUsed_)
            return;
        std::vector<std::string> names;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(conn_, "SELECT name FROM temp.sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                               -1, &st, nullptr)
            == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                names.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
        for (const auto &n : names) {
            std::string sql = "DROP TABLE temp.\"";
            for (char c : n) {
                if (c == '"')
                    sql += '"';
                sql += c;
            }
            sql += '"';
            sqlite3_exec(conn_, sql.c_str(), nullptr, nullptr, nullptr);
        }
    }

    void dropTempsQuietly()
    {
        if (!sqlite3_get_autocommit(conn_))
            return;
        dropTemps();
    }

    void applyOverlay()
    {
        auto base = db_->catalog();
        auto cat = std::make_shared<Catalog>(*base);
        for (const auto &name : overlay_.droppedTables)
            cat->tables.erase(name);
        for (const auto &t : overlay_.tables)
            if (t.second && !t.second->temp)
                cat->tables[t.first] = t.second;
        for (const auto &p : overlay_.procedures) {
            if (p.second)
                cat->procedures[p.first] = p.second;
            else
                cat->procedures.erase(p.first);
        }
        if (nativeDdl_) {
            addNativeObjects(*cat, conn_);
            nativeDdl_ = false;
        }
        db_->setCatalog(cat);
        // prepared statements may name dropped objects
        dropKept();
    }

    void dropKept()
    {
        for (auto &e : stmts_)
            sqlite3_finalize(e.second);
        stmts_.clear();
        kept_.clear();
    }

    // ---- statements ---------------------------------------------------------------
    // A statement is kept prepared from its second use on: texts that come
    // once (literal values typed into them) are finalized after the run.
    sqlite3_stmt *prepare(const SqlStep &step, bool cache)
    {
        if (cache) {
            auto it = stmts_.find(step.sql);
            if (it != stmts_.end()) {
                sqlite3_reset(it->second);
                sqlite3_clear_bindings(it->second);
                return it->second;
            }
            const std::size_t h = std::hash<std::string>{}(step.sql);
            if (seenOnce_.insert(h).second) {
                cache = false;
                if (seenOnce_.size() > 8192)
                    seenOnce_.clear();
            }
        }
        static const bool trace = qEnvironmentVariableIsSet("TOVIX_SQL_TRACE");
        if (trace)
            std::fprintf(stderr, "sql: %s\n", step.sql.c_str());
        sqlite3_stmt *st = nullptr;
        int rc = sqlite3_prepare_v3(conn_, step.sql.c_str(), int(step.sql.size()),
                                    cache ? SQLITE_PREPARE_PERSISTENT : 0, &st, nullptr);
        if (rc != SQLITE_OK) {
            std::string msg = sqlite3_errmsg(conn_);
            int xrc = sqlite3_extended_errcode(conn_);
            sqlite3_finalize(st);
            raise(mapError(xrc, msg, &step));
        }
        if (!st)
            return nullptr;
        if (cache) {
            if (stmts_.size() > 512)
                dropKept();
            stmts_[step.sql] = st;
            kept_.insert(st);
        }
        return st;
    }

    void release(sqlite3_stmt *st, bool = true)
    {
        if (!st)
            return;
        if (kept_.count(st))
            sqlite3_reset(st);
        else
            sqlite3_finalize(st);
    }

    void bindParams(sqlite3_stmt *st, const SqlStep &step, const Frame &frame, const Value *rowid = nullptr)
    {
        for (size_t i = 0; i < step.params.size(); ++i) {
            const std::string &name = step.params[i];
            if (rowid && name == "\x01rowid") {
                rowid->bind(st, int(i + 1));
                continue;
            }
            if (!name.empty() && name[0] == '\x03') {
                const size_t slot = std::strtoul(name.c_str() + 1, nullptr, 10);
                if (frame.literals && slot < frame.literals->size())
                    (*frame.literals)[slot].bind(st, int(i + 1));
                else
                    sqlite3_bind_null(st, int(i + 1));
                continue;
            }
            auto it = frame.vars.find(name);
            if (it != frame.vars.end())
                it->second.bind(st, int(i + 1));
            else
                sqlite3_bind_null(st, int(i + 1));
        }
    }

    [[noreturn]] void stepFailed(int rc, const SqlStep &step)
    {
        std::string msg = sqlite3_errmsg(conn_);
        int xrc = sqlite3_extended_errcode(conn_);
        if (rc == SQLITE_INTERRUPT || xrc == SQLITE_INTERRUPT)
            raise(guard_.timedOut ? kTimeoutText : kCancelText);
        raise(mapError(xrc, msg, &step));
    }

    // Runs a statement to the end; collects its rows into `out` when given.
    void runStep(const SqlStep &step, const Frame &frame, ResultSet *out, bool cache = true,
                 const Value *rowid = nullptr)
    {
        sqlite3_stmt *st = prepare(step, cache);
        if (!st)
            return;
        // sqlite3_changes() keeps the count of the last INSERT, UPDATE or
        // DELETE through other statements: count it only when rows changed
        const sqlite3_int64 totalBefore = sqlite3_total_changes64(conn_);
        bindParams(st, step, frame, rowid);
        int ncols = sqlite3_column_count(st);
        std::vector<ColumnType> types;
        std::vector<bool> decided;
        if (out) {
            out->columns.clear();
            out->rows.clear();
            bool useHints = step.colsKnown && int(step.cols.size()) == ncols;
            types.resize(size_t(ncols));
            decided.resize(size_t(ncols));
            for (int c = 0; c < ncols; ++c) {
                Column col;
                SqlType t;
                if (useHints) {
                    t = step.cols[size_t(c)].type;
                    col.name = qs(step.cols[size_t(c)].name);
                } else {
                    const char *nm = sqlite3_column_name(st, c);
                    col.name = QString::fromUtf8(nm ? nm : "");
                }
                if (t.t == T::Unknown || t.t == T::Null) {
                    const char *decl = sqlite3_column_decltype(st, c);
                    if (decl)
                        t = typeOfDecl(decl);
                }
                decided[size_t(c)] = !(t.t == T::Unknown || t.t == T::Null);
                types[size_t(c)] = columnTypeOf(t.t);
                col.type = types[size_t(c)];
                if (t.t == T::Text)
                    col.size = t.size;
                if (t.t == T::Decimal)
                    col.scale = t.scale;
                out->columns.push_back(std::move(col));
            }
        }
        for (;;) {
            int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                if (out) {
                    std::vector<QVariant> row(static_cast<size_t>(ncols));
                    for (int c = 0; c < ncols; ++c) {
                        if (!decided[size_t(c)]) {
                            int storage = sqlite3_column_type(st, c);
                            if (storage != SQLITE_NULL) {
                                ColumnType ct = storage == SQLITE_INTEGER ? ColumnType::Integer
                                                : storage == SQLITE_FLOAT ? ColumnType::Decimal
                                                : storage == SQLITE_BLOB  ? ColumnType::Blob
                                                                          : ColumnType::Text;
                                types[size_t(c)] = ct;
                                out->columns[size_t(c)].type = ct;
                                decided[size_t(c)] = true;
                            }
                        }
                        row[size_t(c)] = cellValue(st, c, types[size_t(c)]);
                    }
                    out->rows.push_back(std::move(row));
                }
                continue;
            }
            if (rc == SQLITE_DONE)
                break;
            release(st, cache);
            stepFailed(rc, step);
        }
        if (out) {
            // integer columns that turned out to hold fractions
            for (int c = 0; c < ncols; ++c) {
                if (types[size_t(c)] != ColumnType::Integer)
                    continue;
                bool frac = false;
                for (auto &r : out->rows)
                    if (r[size_t(c)].typeId() == QMetaType::Double)
                        frac = true;
                if (frac) {
                    out->columns[size_t(c)].type = ColumnType::Decimal;
                    for (auto &r : out->rows)
                        if (!r[size_t(c)].isNull())
                            r[size_t(c)] = QVariant(r[size_t(c)].toDouble());
                }
            }
        }
        if (sqlite3_total_changes64(conn_) != totalBefore)
            changes_ += sqlite3_changes64(conn_);
        release(st, cache);
    }

    // One value from a one-row statement
    Value evalStep(const SqlStep &step, const Frame &frame, const Value *rowid = nullptr)
    {
        sqlite3_stmt *st = prepare(step, true);
        bindParams(st, step, frame, rowid);
        int rc = sqlite3_step(st);
        Value v;
        if (rc == SQLITE_ROW) {
            v = Value::fromColumn(st, 0);
        } else if (rc != SQLITE_DONE) {
            release(st, true);
            stepFailed(rc, step);
        }
        release(st, true);
        return v;
    }

    std::vector<Value> evalRow(const SqlStep &step, const Frame &frame)
    {
        sqlite3_stmt *st = prepare(step, true);
        bindParams(st, step, frame);
        int rc = sqlite3_step(st);
        std::vector<Value> row;
        if (rc == SQLITE_ROW) {
            int n = sqlite3_column_count(st);
            for (int c = 0; c < n; ++c)
                row.push_back(Value::fromColumn(st, c));
        } else if (rc != SQLITE_DONE) {
            release(st, true);
            stepFailed(rc, step);
        }
        release(st, true);
        return row;
    }

    void execNodes(const std::vector<Node> &nodes, Frame &frame, ResultSlot &slot, int depth)
    {
        for (const Node &n : nodes) {
            if (returned_)
                return;
            execNode(n, frame, slot, depth);
        }
    }

    void recordSchema(const std::string &kind, const std::string &name, const std::string &ddl)
    {
        SqlStep del;
        del.sql = "DELETE FROM tovix_schema WHERE name = ?1 COLLATE NOCASE AND kind = ?2";
        sqlite3_stmt *st = prepare(del, false);
        sqlite3_bind_text(st, 1, name.data(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, kind.data(), int(kind.size()), SQLITE_TRANSIENT);
        int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            raise(sqlite3_errmsg(conn_));
        if (ddl.empty())
            return;
        SqlStep ins;
        ins.sql = "INSERT INTO tovix_schema (kind, name, ddl) VALUES (?1, ?2, ?3)";
        st = prepare(ins, false);
        sqlite3_bind_text(st, 1, kind.data(), int(kind.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, name.data(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, ddl.data(), int(ddl.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            raise(sqlite3_errmsg(conn_));
    }

    void execNode(const Node &n, Frame &frame, ResultSlot &slot, int depth)
    {
        switch (n.kind) {
        case Node::Sql:
            if (n.isQuery && !slot.rows) {
                ResultSet rs;
                runStep(n.step, frame, &rs);
                slot.rows = std::move(rs);
            } else {
                runStep(n.step, frame, nullptr);
            }
            return;
        case Node::If: {
            Value v = evalStep(n.step, frame);
            bool yes = v.type == SQLITE_INTEGER && v.i != 0;
            execNodes(yes ? n.children : n.alt, frame, slot, depth);
            return;
        }
        case Node::Block:
            execNodes(n.children, frame, slot, depth);
            return;
        case Node::Declare:
            frame.vars[n.var] = n.hasStep ? assignValue(evalStep(n.step, frame), n.type) : Value();
            return;
        case Node::SetVar:
            frame.vars[n.var] = assignValue(evalStep(n.step, frame), n.type);
            return;
        case Node::Exec:
            execProcedure(n, frame, slot, depth);
            return;
        case Node::ExecDynamic: {
            Value v = evalStep(n.step, frame);
            runNested(v.text(), slot, depth + 1);
            return;
        }
        case Node::Raise: {
            std::vector<Value> args = evalRow(n.step, frame);
            if (args.empty())
                return;
            int severity = args.size() > 1 ? int(args[1].type == SQLITE_INTEGER ? args[1].i : std::atoi(args[1].text().c_str())) : 16;
            std::string msg = formatRaise(args);
            if (severity >= 11)
                raise(msg);
            return;
        }
        case Node::Backup: {
            Value v = evalStep(n.step, frame);
            backup(v.text());
            return;
        }
        case Node::Quirky:
            runQuirky(n, frame);
            return;
        case Node::SelectAssign:
            runSelectAssign(n, frame);
            return;
        case Node::CreateTemp:
            tempUsed_ = true;
            for (size_t i = 0; i < n.steps.size(); ++i)
                runStep(n.steps[i], frame, nullptr, i > 0);
            overlay_.tables[upper(n.name)] = n.table;
            if (!n.name.empty() && n.name[0] == '@')
                tableVars_.push_back({depth, n.var.empty() ? n.name : n.var, n.name});
            return;
        case Node::DropTemp:
            for (const auto &s : n.steps)
                runStep(s, frame, nullptr, false);
            for (const auto &nm : n.names)
                overlay_.tables.erase(upper(nm));
            return;
        case Node::CreateTable:
        case Node::CreateView: {
            for (const auto &s : n.steps)
                runStep(s, frame, nullptr, false);
            std::string key = upper(n.name);
            overlay_.tables[key] = n.table;
            auto &d = overlay_.droppedTables;
            d.erase(std::remove(d.begin(), d.end(), key), d.end());
            recordSchema(n.kind == Node::CreateTable ? "TABLE" : "VIEW", n.name, n.ddl);
            return;
        }
        case Node::CreateProc: {
            std::string key = upper(n.name);
            if (db_->catalog()->procedure(n.name) || (overlay_.procedures.count(key) && overlay_.procedures[key]))
                raise("数据库中已存在名为 '" + n.name + "' 的对象。");
            overlay_.procedures[key] = n.proc;
            recordSchema("PROCEDURE", n.name, n.ddl);
            return;
        }
        case Node::DropObject: {
            for (const auto &s : n.steps)
                runStep(s, frame, nullptr, false);
            for (const auto &nm : n.names) {
                std::string key = upper(nm);
                if (n.objectKind == "PROCEDURE") {
                    overlay_.procedures[key] = nullptr;
                    recordSchema("PROCEDURE", nm, "");
                } else if (n.objectKind == "TABLE" || n.objectKind == "VIEW") {
                    overlay_.tables.erase(key);
                    overlay_.droppedTables.push_back(key);
                    recordSchema(n.objectKind, nm, "");
                }
            }
            return;
        }
        case Node::Return:
            returned_ = true;
            return;
        case Node::Nop:
            return;
        }
    }

    static std::string formatRaise(const std::vector<Value> &args)
    {
        std::string fmt = args[0].text();
        std::string out;
        size_t next = 3;
        for (size_t i = 0; i < fmt.size(); ++i) {
            char c = fmt[i];
            if (c != '%') {
                out += c;
                continue;
            }
            if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            size_t j = i + 1;
            while (j < fmt.size() && std::strchr("-+ #0123456789.*lhI", fmt[j]))
                ++j;
            if (j < fmt.size() && std::strchr("sdiuxXoc", fmt[j])) {
                out += next < args.size() ? (args[next].type == SQLITE_NULL ? "(null)" : args[next].text()) : "";
                ++next;
                i = j;
            } else {
                out += c;
            }
        }
        return out;
    }

    // ---- SELECT @v = ... ------------------------------------------------------------
    struct Live {
        const Node *node = nullptr;
        Frame *frame = nullptr;
    } live_;

    static const Node::QuirkyItem *liveItem(sqlite3_context *ctx, sqlite3_value *index, Frame *&frame)
    {
        auto *self = static_cast<SessionImpl *>(sqlite3_user_data(ctx));
        const sqlite3_int64 k = sqlite3_value_int64(index);
        if (!self->live_.node || k < 0 || size_t(k) >= self->live_.node->quirky.size()) {
            sqlite3_result_error(ctx, "tsql_assign outside SELECT @v = ...", -1);
            return nullptr;
        }
        frame = self->live_.frame;
        return &self->live_.node->quirky[size_t(k)];
    }

    static void liveAssign(sqlite3_context *ctx, int, sqlite3_value **argv)
    {
        Frame *frame = nullptr;
        const Node::QuirkyItem *item = liveItem(ctx, argv[0], frame);
        if (!item)
            return;
        try {
            frame->vars[item->var] = assignValue(Value::fromValue(argv[1]), item->varType);
        } catch (const SqlError &e) {
            const QByteArray text = e.text().toUtf8();
            sqlite3_result_error(ctx, text.constData(), int(text.size()));
            return;
        }
        sqlite3_result_null(ctx);
    }

    static void liveRead(sqlite3_context *ctx, int, sqlite3_value **argv)
    {
        Frame *frame = nullptr;
        const Node::QuirkyItem *item = liveItem(ctx, argv[0], frame);
        if (!item)
            return;
        auto it = frame->vars.find(item->var);
        if (it == frame->vars.end())
            sqlite3_result_null(ctx);
        else
            it->second.result(ctx);
    }

    void runSelectAssign(const Node &n, Frame &frame)
    {
        if (n.live) {
            Live saved = live_;
            live_ = {&n, &frame};
            try {
                runStep(n.step, frame, nullptr);
            } catch (...) {
                live_ = saved;
                throw;
            }
            live_ = saved;
            return;
        }
        sqlite3_stmt *st = prepare(n.step, true);
        bindParams(st, n.step, frame);
        std::vector<Value> last;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            last.resize(n.quirky.size());
            for (size_t k = 0; k < n.quirky.size(); ++k)
                last[k] = Value::fromColumn(st, int(k));
        }
        if (rc != SQLITE_DONE) {
            release(st, true);
            stepFailed(rc, n.step);
        }
        release(st, true);
        for (size_t k = 0; k < last.size(); ++k)
            frame.vars[n.quirky[k].var] = assignValue(std::move(last[k]), n.quirky[k].varType);
    }

    void runQuirky(const Node &n, Frame &frame)
    {
        std::vector<sqlite3_int64> rowids;
        {
            sqlite3_stmt *st = prepare(n.steps[0], true);
            bindParams(st, n.steps[0], frame);
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                rowids.push_back(sqlite3_column_int64(st, 0));
            if (rc != SQLITE_DONE) {
                release(st, true);
                stepFailed(rc, n.steps[0]);
            }
            release(st, true);
        }
        Value rid;
        rid.type = SQLITE_INTEGER;
        for (sqlite3_int64 r : rowids) {
            rid.i = r;
            for (size_t k = 0; k < n.quirky.size(); ++k) {
                const SqlStep &s = n.steps[k + 1];
                if (n.quirky[k].column)
                    runStep(s, frame, nullptr, true, &rid);
                else
                    frame.vars[n.quirky[k].var] = assignValue(evalStep(s, frame, &rid), n.quirky[k].varType);
            }
        }
    }

    // ---- procedures -------------------------------------------------------------------
    class Context : public ProcedureContext {
    public:
        Context(SessionImpl &s, ResultSlot &slot, int depth) : s_(s), slot_(slot), depth_(depth) {}
        ResultSet query(const QString &batch) override { return s_.nestedQuery(batch, depth_ + 1); }
        long long execute(const QString &batch) override { return s_.nestedExecute(batch, depth_ + 1); }
        void setResult(ResultSet rows) override { s_.setSlotResult(slot_, std::move(rows)); }
        QDateTime now() const override { return s_.now(); }

    private:
        SessionImpl &s_;
        ResultSlot &slot_;
        int depth_;
    };

    void execProcedure(const Node &n, Frame &frame, ResultSlot &slot, int depth)
    {
        if (depth >= 32)
            raise("超出了存储过程、函数、触发器或视图的最大嵌套层数(最大层数为 32)。");
        std::vector<Value> values;
        for (const auto &s : n.steps)
            values.push_back(evalStep(s, frame));
        std::string key = upper(n.name);
        if (NativeProcedure fn = db_->native(key)) {
            ProcedureArgs args;
            for (size_t i = 0; i < values.size(); ++i) {
                if (n.argNames[i].empty())
                    args.positional.push_back(values[i].toVariant());
                else
                    args.named.emplace_back(qs(n.argNames[i]), values[i].toVariant());
            }
            Context ctx(*this, slot, depth);
            bool savedReturned = returned_;
            fn(ctx, args);
            returned_ = savedReturned;
            return;
        }
        const CatProcedure *proc = nullptr;
        std::shared_ptr<const CatProcedure> hold;
        auto ov = overlay_.procedures.find(key);
        if (ov != overlay_.procedures.end()) {
            hold = ov->second;
            proc = hold.get();
        } else {
            auto cat = db_->catalog();
            auto it = cat->procedures.find(key);
            if (it != cat->procedures.end()) {
                hold = it->second;
                proc = hold.get();
            }
        }
        if (!proc)
            raise("找不到存储过程 '" + n.name + "'。");
        Frame inner;
        std::vector<std::pair<std::string, SqlType>> vars;
        std::vector<bool> given(proc->params.size(), false);
        for (size_t i = 0; i < values.size(); ++i) {
            size_t idx = proc->params.size();
            if (n.argNames[i].empty()) {
                idx = i;
            } else {
                for (size_t k = 0; k < proc->params.size(); ++k)
                    if (proc->params[k].name == n.argNames[i])
                        idx = k;
            }
            if (idx >= proc->params.size()) {
                if (n.argNames[i].empty())
                    raise("过程或函数 '" + proc->name + "' 指定了过多的参数。");
                raise("@" + n.argNames[i] + " 不是过程 " + proc->name + " 的参数。");
            }
            inner.vars["@" + proc->params[idx].name] = convertParam(values[i], proc->params[idx].type);
            given[idx] = true;
        }
        for (size_t k = 0; k < proc->params.size(); ++k) {
            const auto &pp = proc->params[k];
            vars.push_back({"@" + pp.name, variableType(pp.type)});
            if (!given[k]) {
                Value v;
                if (!proc->paramDefaults[k].empty()) {
                    SqlStep st;
                    st.sql = "SELECT " + proc->paramDefaults[k];
                    Frame none;
                    v = evalStep(st, none);
                }
                inner.vars["@" + pp.name] = convertParam(v, pp.type);
            }
        }
        std::string cacheKey = "\x02" + key + "\n" + proc->body;
        auto prog = program(proc->body, vars, &cacheKey, depth + 1);
        bool savedReturned = returned_;
        returned_ = false;
        execNodes(prog->nodes, inner, slot, depth + 1);
        returned_ = savedReturned;
        dropTableVariables(depth + 1);
    }

    static Value convertParam(const Value &v, const TypeName &type) { return assignValue(v, variableType(type)); }

    // ---- backup ----------------------------------------------------------------------
    void backup(const std::string &target)
    {
        const std::string abort = "BACKUP DATABASE 正在异常终止。";
        QString file = QString::fromStdString(target).trimmed();
        static const QRegularExpression windowsPath(QStringLiteral("^[A-Za-z]:|\\\\"));
        if (file.isEmpty() || windowsPath.match(file).hasMatch())
            raise("无法打开备份设备 '" + target + "'。出现操作系统错误 3(系统找不到指定的路径。)。" + abort);
        QFileInfo info(file);
        QString abs = info.absoluteFilePath();
        QString live = QFileInfo(db_->path_).absoluteFilePath();
        QString liveCanon = QFileInfo(db_->path_).canonicalFilePath();
        QString targetCanon = info.exists() ? info.canonicalFilePath() : QString();
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
            if (abs == live + suffix || (!targetCanon.isEmpty() && targetCanon == liveCanon + suffix))
                raise("不能备份到正在使用的数据库文件 '" + target + "'。" + abort);
        }
        if (info.isDir())
            raise("无法打开备份设备 '" + target + "'。出现操作系统错误 5(拒绝访问。)。" + abort);
        QString tmp = abs + QStringLiteral(".part");
        QFile::remove(tmp);
        sqlite3 *dest = nullptr;
        int rc = sqlite3_open_v2(tmp.toUtf8().constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_close_v2(dest);
            QFile::remove(tmp);
            raise("无法打开备份设备 '" + target + "'。出现操作系统错误 3(系统找不到指定的路径。)。" + abort);
        }
        sqlite3 *src = db_->openConnection(true);
        sqlite3_busy_handler(src, busyHandler, &guard_);
        sqlite3_backup *b = sqlite3_backup_init(dest, "main", src, "main");
        std::string failure;
        if (!b) {
            failure = sqlite3_errmsg(dest);
        } else {
            for (;;) {
                rc = sqlite3_backup_step(b, 256);
                if (rc == SQLITE_DONE)
                    break;
                if (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                    if (guard_.cancel || (guard_.hasDeadline && std::chrono::steady_clock::now() > guard_.deadline)) {
                        failure = guard_.cancel ? kCancelText : kTimeoutText;
                        break;
                    }
                    if (rc != SQLITE_OK)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                failure = sqlite3_errstr(rc);
                break;
            }
            sqlite3_backup_finish(b);
        }
        if (failure.empty())
            sqlite3_exec(dest, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        sqlite3_close_v2(src);
        sqlite3_close_v2(dest);
        if (!failure.empty()) {
            QFile::remove(tmp);
            raise("备份数据库失败: " + failure + "。" + abort);
        }
        QFile::remove(abs);
        if (!QFile::rename(tmp, abs)) {
            QFile::remove(tmp);
            raise("无法打开备份设备 '" + target + "'。出现操作系统错误 5(拒绝访问。)。" + abort);
        }
    }

    // ---- errors ---------------------------------------------------------------------------
    std::string mapError(int xrc, const std::string &msg, const SqlStep *step)
    {
        auto startsWith = [&](const char *p) { return msg.compare(0, std::strlen(p), p) == 0; };
        auto afterColon = [&]() {
            auto c = msg.find(": ");
            return c == std::string::npos ? std::string() : msg.substr(c + 2);
        };
        auto stripSchema = [](std::string n) {
            for (const char *s : {"main.", "temp."})
                if (n.compare(0, std::strlen(s), s) == 0)
                    n = n.substr(std::strlen(s));
            if (n.size() >= 2 && n.front() == '"' && n.back() == '"')
                n = n.substr(1, n.size() - 2);
            return n;
        };
        const char *verb = step && step->verb && *step->verb ? step->verb : "INSERT";
        int primary = xrc & 0xff;
        if (primary == SQLITE_CONSTRAINT) {
            if (xrc == SQLITE_CONSTRAINT_PRIMARYKEY || xrc == SQLITE_CONSTRAINT_UNIQUE) {
                std::string cols = afterColon();
                std::string table = cols.substr(0, cols.find('.'));
                auto cat = db_->catalog();
                const CatTable *t = nullptr;
                auto ov = overlay_.tables.find(upper(table));
                if (ov != overlay_.tables.end())
                    t = ov->second.get();
                if (!t)
                    t = cat->table(table);
                bool pk = xrc == SQLITE_CONSTRAINT_PRIMARYKEY;
                if (!pk && t) {
                    // compare the column list with the key
                    std::vector<std::string> names;
                    size_t p = 0;
                    while (p < cols.size()) {
                        size_t e = cols.find(", ", p);
                        std::string part = cols.substr(p, e == std::string::npos ? std::string::npos : e - p);
                        auto dot = part.find('.');
                        names.push_back(dot == std::string::npos ? part : part.substr(dot + 1));
                        if (e == std::string::npos)
                            break;
                        p = e + 2;
                    }
                    if (names.size() == t->pkColumns.size()) {
                        pk = true;
                        for (size_t i = 0; i < names.size(); ++i)
                            if (!iequals(names[i], t->pkColumns[i]))
                                pk = false;
                    }
                }
                if (pk) {
                    std::string pkName = t ? t->pkName : "PK_" + table;
                    return "违反了 PRIMARY KEY 约束 '" + pkName + "'。不能在对象 'dbo." + table
                           + "' 中插入重复键。语句已终止。";
                }
                return "不能在具有唯一索引 'UQ_" + table + "' 的对象 'dbo." + table
                       + "' 中插入重复键的行。语句已终止。";
            }
            if (xrc == SQLITE_CONSTRAINT_NOTNULL) {
                std::string cols = afterColon();
                auto dot = cols.find('.');
                std::string table = dot == std::string::npos ? cols : cols.substr(0, dot);
                std::string col = dot == std::string::npos ? cols : cols.substr(dot + 1);
                return "不能将值 NULL 插入列 '" + col + "'，表 'dbo." + table + "'；列不允许有 Null 值。"
                       + verb + " 失败。语句已终止。";
            }
            if (xrc == SQLITE_CONSTRAINT_FOREIGNKEY)
                return std::string(verb) + " 语句与 FOREIGN KEY 约束冲突。语句已终止。";
            if (xrc == SQLITE_CONSTRAINT_CHECK)
                return std::string(verb) + " 语句与 CHECK 约束 '" + afterColon() + "' 冲突。语句已终止。";
            // RAISE(ABORT, '...') from a trigger and other texts: as they are
            return msg;
        }
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            return "已超过了锁请求超时时段。";
        if (primary == SQLITE_INTERRUPT)
            return guard_.timedOut ? kTimeoutText : kCancelText;
        if (startsWith("no such table: "))
            return "对象名 '" + stripSchema(afterColon()) + "' 无效。";
        if (startsWith("no such column: ")) {
            std::string c = afterColon();
            if (c.find('.') != std::string::npos)
                return "无法绑定由多个部分组成的标识符 \"" + c + "\"。";
            return "列名 '" + c + "' 无效。";
        }
        if (startsWith("ambiguous column name: "))
            return "列名 '" + afterColon() + "' 不明确。";
        if (startsWith("no such function: "))
            return "'" + afterColon() + "' 不是可以识别的 内置函数名称。";
        if (startsWith("near \"")) {
            auto q = msg.find('"', 6);
            std::string tok = msg.substr(6, q == std::string::npos ? std::string::npos : q - 6);
            return "'" + tok + "' 附近有语法错误。";
        }
        if (startsWith("table ") && msg.find(" already exists") != std::string::npos) {
            std::string n = msg.substr(6, msg.find(" already exists") - 6);
            return "数据库中已存在名为 '" + stripSchema(n) + "' 的对象。";
        }
        if (startsWith("view ") && msg.find(" already exists") != std::string::npos) {
            std::string n = msg.substr(5, msg.find(" already exists") - 5);
            return "数据库中已存在名为 '" + stripSchema(n) + "' 的对象。";
        }
        if (startsWith("no such view: "))
            return "无法对 视图 '" + stripSchema(afterColon()) + "' 执行删除，因为它不存在，或者您没有所需的权限。";
        if (startsWith("sub-select returns") || startsWith("row value misused"))
            return "子查询返回的值不止一个。";
        if (startsWith("table ") && msg.find(" has ") != std::string::npos && msg.find(" columns but ") != std::string::npos)
            return "插入错误: 列名或所提供值的数目与表定义不匹配。";
        return msg;
    }
};

} // namespace

// ---- Database ---------------------------------------------------------------------------

sqlite3 *DatabaseImpl::openConnection(bool readOnly) const
{
    sqlite3 *db = nullptr;
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    flags |= SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(pathUtf8_.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw std::runtime_error("无法打开数据库文件 '" + pathUtf8_ + "': " + msg);
    }
    sqlite3_extended_result_codes(db, 1);
    int off = 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, &off);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, &off);
    runtime::install(db, options_.clock);
    if (!readOnly) {
        sqlite3_exec(db, "PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY", nullptr,
                     nullptr, nullptr);
    }
    return db;
}

DatabaseImpl::DatabaseImpl(const QString &path, const OpenOptions &options)
    : path_(path), pathUtf8_(path.toStdString()), options_(options)
{
    sqlite3 *db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | (options.create ? SQLITE_OPEN_CREATE : 0);
    if (!options.create && !QFileInfo::exists(path))
        throw std::runtime_error("数据库文件 '" + pathUtf8_ + "' 不存在。");
    int rc = sqlite3_open_v2(pathUtf8_.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw std::runtime_error("无法打开数据库文件 '" + pathUtf8_ + "': " + msg);
    }
    sqlite3_busy_timeout(db, 10000);
    runtime::install(db, options_.clock);
    char *err = nullptr;
    rc = sqlite3_exec(db,
                      "PRAGMA journal_mode=WAL;"
                      "CREATE TABLE IF NOT EXISTS tovix_schema (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
                      "kind TEXT NOT NULL, name TEXT NOT NULL, ddl TEXT NOT NULL)",
                      nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        sqlite3_close_v2(db);
        throw std::runtime_error("无法打开数据库文件 '" + pathUtf8_ + "': " + msg);
    }
    try {
        loadCatalog(db);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    sqlite3_close_v2(db);
}

void DatabaseImpl::loadCatalog(sqlite3 *db)
{
    auto cat = std::make_shared<Catalog>();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT kind, name, ddl FROM tovix_schema ORDER BY seq", -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string name = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
        std::string ddl = reinterpret_cast<const char *>(sqlite3_column_text(st, 2));
        TranslateInput in;
        in.catalog = cat.get();
        TranslateError err;
        auto prog = translate(ddl, in, err);
        if (!prog) {
            sqlite3_finalize(st);
            throw std::runtime_error("数据库对象 '" + name + "' 的定义无法读取: " + err.message);
        }
        for (const Node &n : prog->nodes) {
            if ((n.kind == Node::CreateTable || n.kind == Node::CreateView) && n.table)
                cat->tables[upper(n.name)] = n.table;
            else if (n.kind == Node::CreateProc && n.proc)
                cat->procedures[upper(n.name)] = n.proc;
        }
    }
    sqlite3_finalize(st);
    addNativeObjects(*cat, db);
    catalog_ = cat;
}

std::unique_ptr<Session> DatabaseImpl::newSession()
{
    return std::make_unique<SessionImpl>(shared_from_this());
}

void DatabaseImpl::loadSchemaText(const QString &text, const QString &origin)
{
    SessionImpl session(shared_from_this());
    QStringList batches = splitBatches(text);
    CallOptions opts;
    opts.noTimeout = true;
    int failed = 0;
    CallResult r = session.runBatches(batches, opts, &failed);
    if (!r.ok) {
        QString where = origin.isEmpty() ? QStringLiteral("schema") : origin;
        throw std::runtime_error((where + QStringLiteral(" (batch %1): ").arg(failed + 1) + r.error).toStdString());
    }
}

void DatabaseImpl::loadSchema(const QStringList &files)
{
    QStringList batches;
    std::vector<QString> origins;
    std::vector<bool> native;
    for (const QString &f : files) {
        QFile file(f);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(("无法读取结构文件 '" + f + "'。").toStdString());
        QString text = QString::fromUtf8(file.readAll());
        const QStringList parts = splitBatches(text);
        for (int i = 0; i < parts.size(); ++i) {
            batches.push_back(parts[i]);
            origins.push_back(QStringLiteral("%1 (batch %2)").arg(QFileInfo(f).fileName(), QString::number(i + 1)));
            native.push_back(f.endsWith(QLatin1String(".sqlite.sql"), Qt::CaseInsensitive));
        }
    }
    if (batches.isEmpty())
        return;
    SessionImpl session(shared_from_this());
    CallOptions opts;
    opts.noTimeout = true;
    int failed = 0;
    CallResult r = session.runBatches(batches, opts, &failed, &native);
    if (!r.ok)
        throw std::runtime_error((origins[size_t(failed)] + QStringLiteral(": ") + r.error).toStdString());
}

std::unique_ptr<Database> Database::open(const QString &path, const OpenOptions &options)
{
    // the session holds a shared pointer to the database; the unique_ptr
    // handed out owns a thin wrapper that keeps it alive
    struct Holder : Database {
        std::shared_ptr<DatabaseImpl> impl;
        std::unique_ptr<Session> newSession() override { return impl->newSession(); }
        QString path() const override { return impl->path(); }
        void loadSchema(const QStringList &files) override { impl->loadSchema(files); }
        void loadSchemaText(const QString &text, const QString &origin) override { impl->loadSchemaText(text, origin); }
        void registerProcedure(const QString &name, NativeProcedure procedure) override
        {
            impl->registerProcedure(name, std::move(procedure));
        }
    };
    auto h = std::make_unique<Holder>();
    h->impl = std::make_shared<DatabaseImpl>(path, options);
    return h;
}

void detail::setAfterTranslateHook(std::function<void()> hook)
{
    afterTranslateHook() = std::move(hook);
}

void registerProcedure(const QString &name, NativeProcedure procedure)
{
    std::lock_guard lock(nativeMutex());
    nativeProcedures()[upper(name.toStdString())] = std::move(procedure);
}

QStringList splitBatches(const QString &script)
{
    QStringList out;
    QString current;
    const QStringList lines = script.split(QLatin1Char('\n'));
    auto flush = [&]() {
        if (!current.trimmed().isEmpty())
            out.push_back(current);
        current.clear();
    };
    for (const QString &line : lines) {
        if (line.trimmed().compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0) {
            flush();
            continue;
        }
        current += line;
        current += QLatin1Char('\n');
    }
    flush();
    return out;
}

} // namespace tovix::sql
