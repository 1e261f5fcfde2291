#include "platform/db/sqlite/translation/decimalfunctions.h"

#include "platform/db/sqlite/translation/exactdecimal.h"

// Built into the loadable extension, every call goes through the routine
// table the shell hands over; built into the program, straight to the library.
#ifdef RC_SQLITE_LOADABLE
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ado::sqlite {

namespace {

using Rounding = ExactDecimal::Rounding;

// The type a result is made: decimal(p, s), money or smallmoney.
struct ResultType
{
    enum class Kind : unsigned char { Decimal, Money, SmallMoney };
    Kind kind = Kind::Decimal;
    int precision = 38;
    int scale = 0;
};

// 'numeric(20,2)', 'decimal(38,6)', 'money', 'smallmoney', as the rewrite
// writes them.
ResultType parseResultType(std::string_view text)
{
    ResultType t;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    const size_t from = i;
    while (i < text.size() && ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z')))
        ++i;
    char name[16] = {};
    for (size_t k = from; k < i && k - from < sizeof name - 1; ++k)
        name[k - from] = char(text[k] | 0x20);
    if (std::strcmp(name, "money") == 0 || std::strcmp(name, "smallmoney") == 0) {
        t.kind = name[0] == 'm' ? ResultType::Kind::Money : ResultType::Kind::SmallMoney;
        t.precision = name[0] == 'm' ? 19 : 10;
        t.scale = 4;
        return t;
    }
    int numbers[2] = {-1, -1};
    int count = 0;
    for (; i < text.size() && count < 2; ++i) {
        if (text[i] < '0' || text[i] > '9')
            continue;
        int v = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            v = std::min(v * 10 + (text[i++] - '0'), 1000);
        numbers[count++] = v;
    }
    t.precision = numbers[0] > 0 ? std::min(numbers[0], ExactDecimal::kMaxDigits) : 18;
    t.scale = std::clamp(numbers[1], 0, t.precision);
    return t;
}

void destroyType(void *p)
{
    delete static_cast<ResultType *>(p);
}

// The type argument i, read once for the statement: the engine keeps what
// a constant argument made for the next rows.
const ResultType *resultTypeOf(sqlite3_context *ctx, sqlite3_value **argv, int i)
{
    if (auto *kept = static_cast<const ResultType *>(sqlite3_get_auxdata(ctx, i)))
        return kept;
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[i]));
    auto *type = new ResultType(parseResultType(text ? std::string_view(text) : std::string_view()));
    sqlite3_set_auxdata(ctx, i, type, destroyType);
    // The engine may drop it at once (an argument that is no constant):
    // then it is read again for each row.
    if (auto *kept = static_cast<const ResultType *>(sqlite3_get_auxdata(ctx, i)))
        return kept;
    static thread_local ResultType last;
    last = parseResultType(text ? std::string_view(text) : std::string_view());
    return &last;
}

const char *typeName(const ResultType &t)
{
    switch (t.kind) {
    case ResultType::Kind::Money:
        return "money";
    case ResultType::Kind::SmallMoney:
        return "smallmoney";
    case ResultType::Kind::Decimal:
        break;
    }
    return "numeric";
}

// SQL Server's error for a result past its type (8115).
void overflow(sqlite3_context *ctx, const char *type)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "Arithmetic overflow error converting expression to data type %s.", type);
    sqlite3_result_error(ctx, buf, -1);
}

// A value the type holds: its precision for a decimal, the range of money
// and smallmoney.
bool holds(const ResultType &t, const ExactDecimal &d)
{
    switch (t.kind) {
    case ResultType::Kind::Decimal:
        return d.fitsPrecision(t.precision);
    case ResultType::Kind::Money: {
        static const ExactDecimal low = *ExactDecimal::fromText("-922337203685477.5808");
        static const ExactDecimal high = *ExactDecimal::fromText("922337203685477.5807");
        return ExactDecimal::compare(d, low) >= 0 && ExactDecimal::compare(d, high) <= 0;
    }
    case ResultType::Kind::SmallMoney: {
        static const ExactDecimal low = *ExactDecimal::fromText("-214748.3648");
        static const ExactDecimal high = *ExactDecimal::fromText("214748.3647");
        return ExactDecimal::compare(d, low) >= 0 && ExactDecimal::compare(d, high) <= 0;
    }
    }
    return true;
}

enum class Operand { Number, Whole, NoNumber, TooLarge };

// A value as an exact number: a whole number, a double by its shortest
// digits, a text as SQL Server converts it into a decimal.
Operand exactOf(sqlite3_value *v, ExactDecimal &out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out = ExactDecimal::fromInteger(sqlite3_value_int64(v));
        return Operand::Whole;
    case SQLITE_FLOAT:
        if (const auto d = ExactDecimal::fromDouble(sqlite3_value_double(v))) {
            out = *d;
            return Operand::Number;
        }
        return Operand::TooLarge;
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
        const auto d = ExactDecimal::fromText(text ? std::string_view(text, size_t(sqlite3_value_bytes(v)))
                                                   : std::string_view());
        if (!d)
            return Operand::NoNumber;
        out = *d;
        return Operand::Number;
    }
    }
}

// Reads operand v; false, with SQL Server's error set, when it is none.
bool operand(sqlite3_context *ctx, sqlite3_value *v, ExactDecimal &out, bool &whole)
{
    switch (exactOf(v, out)) {
    case Operand::Whole:
        return true;
    case Operand::Number:
        whole = false;
        return true;
    case Operand::TooLarge:
        overflow(ctx, "numeric");
        return false;
    case Operand::NoNumber:
        sqlite3_result_error(ctx, "Error converting data type varchar to numeric.", -1);
        return false;
    }
    return false;
}

// The result: a whole number where the operands were whole numbers (as the
// engine's own arithmetic gives) or where no double holds it, else the
// nearest double.
void resultExact(sqlite3_context *ctx, const ExactDecimal &d, bool whole = false)
{
    std::int64_t n = 0;
    if ((whole && d.toInt64(n)) || d.toInt64PastDoubles(n))
        return sqlite3_result_int64(ctx, n);
    sqlite3_result_double(ctx, d.toDouble());
}

bool anyNull(sqlite3_value *a, sqlite3_value *b)
{
    return sqlite3_value_type(a) == SQLITE_NULL || sqlite3_value_type(b) == SQLITE_NULL;
}

// tsql_decadd, tsql_decsub, tsql_decmul: a op b as a value of the type
// named by the third argument.
template<char Op>
void fnArithmetic(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (anyNull(argv[0], argv[1]))
        return sqlite3_result_null(ctx);
    const ResultType &type = *resultTypeOf(ctx, argv, 2);
    ExactDecimal a, b;
    bool whole = true;
    if (!operand(ctx, argv[0], a, whole) || !operand(ctx, argv[1], b, whole))
        return;
    const auto r = Op == '+'   ? ExactDecimal::add(a, b, type.scale)
                   : Op == '-' ? ExactDecimal::subtract(a, b, type.scale)
                               : ExactDecimal::multiply(a, b, type.scale);
    if (!r || !holds(type, *r))
        return overflow(ctx, typeName(type));
    resultExact(ctx, *r, whole);
}

void divideByZero(sqlite3_context *ctx)
{
    sqlite3_result_error(ctx, "Divide by zero error encountered.", -1);
}

bool isZero(sqlite3_value *v)
{
    return sqlite3_value_double(v) == 0;
}

// tsql_divide(a, b, scale): a / b of decimals, cut to the scale of SQL
// Server's result (a decimal's quotient is cut, not rounded); a scale
// below 0: of floats. Whatever whole numbers their values hold, they
// divide as decimals. NULL gives NULL; a zero divisor SQL Server's 8134.
void fnDivide(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (anyNull(argv[0], argv[1]))
        return sqlite3_result_null(ctx);
    const sqlite3_int64 scale = sqlite3_value_int64(argv[2]);
    if (scale < 0) {
        const double divisor = sqlite3_value_double(argv[1]);
        if (divisor == 0)
            return divideByZero(ctx);
        return sqlite3_result_double(ctx, sqlite3_value_double(argv[0]) / divisor);
    }
    ExactDecimal a, b;
    bool whole = true;
    if (!operand(ctx, argv[0], a, whole) || !operand(ctx, argv[1], b, whole))
        return;
    if (b.isZero())
        return divideByZero(ctx);
    const auto q = ExactDecimal::divide(a, b, int(std::min<sqlite3_int64>(scale, ExactDecimal::kMaxDigits)));
    if (!q)
        return overflow(ctx, "numeric");
    resultExact(ctx, *q);
}

// tsql_modulo(a, b, scale): a % b (the remainder takes the sign of a), so
// that 0.3 % 0.1 is 0.
void fnModulo(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (anyNull(argv[0], argv[1]))
        return sqlite3_result_null(ctx);
    if (isZero(argv[1]))
        return divideByZero(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        const sqlite3_int64 b = sqlite3_value_int64(argv[1]);
        return sqlite3_result_int64(ctx, b == -1 ? 0 : sqlite3_value_int64(argv[0]) % b);
    }
    ExactDecimal a, b;
    bool whole = true;
    if (!operand(ctx, argv[0], a, whole) || !operand(ctx, argv[1], b, whole))
        return;
    if (b.isZero())
        return divideByZero(ctx);
    resultExact(ctx, ExactDecimal::modulo(a, b));
}

// tsql_numtext(x, scale): a decimal as SQL Server writes it, with the
// digits of its scale ("12.500000").
void fnNumText(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
        return sqlite3_result_value(ctx, argv[0]);
    const int scale = int(std::clamp<sqlite3_int64>(sqlite3_value_int64(argv[1]), 0, ExactDecimal::kMaxDigits));
    ExactDecimal x;
    std::optional<ExactDecimal> kept;
    if (exactOf(argv[0], x) != Operand::TooLarge)
        kept = x.rescaled(scale);
    if (!kept) {
        char buf[400];
        const int n = std::snprintf(buf, sizeof buf, "%.*f", scale, sqlite3_value_double(argv[0]));
        return sqlite3_result_text(ctx, buf, std::clamp(n, 0, int(sizeof buf) - 1), SQLITE_TRANSIENT);
    }
    const std::string text = kept->toString();
    sqlite3_result_text(ctx, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

// ROUND(x, n[, truncate]): half away from zero; n may be negative.
void fnRound(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const int digits = int(std::clamp<sqlite3_int64>(sqlite3_value_int64(argv[1]), -38, 38));
    const bool truncate =
        argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL && sqlite3_value_int64(argv[2]) != 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        const sqlite3_int64 x = sqlite3_value_int64(argv[0]);
        if (digits >= 0)
            return sqlite3_result_int64(ctx, x);
        if (digits < -18)
            return sqlite3_result_int64(ctx, 0);
        sqlite3_int64 p = 1;
        for (int i = 0; i < -digits; ++i)
            p *= 10;
        sqlite3_int64 q = x / p;
        const sqlite3_int64 r = x % p;
        if (!truncate && 2 * (r < 0 ? -r : r) >= p)
            q += x < 0 ? -1 : 1;
        sqlite3_int64 rounded;
        if (__builtin_mul_overflow(q, p, &rounded))
            return overflow(ctx, "bigint");
        return sqlite3_result_int64(ctx, rounded);
    }
    sqlite3_result_double(ctx, roundDecimal(sqlite3_value_double(argv[0]), digits, truncate));
}

// --- SUM and AVG -------------------------------------------------------------

struct Sum
{
    ExactDecimal total;
    sqlite3_int64 count;
    int scale;      // tsql_avg's: the scale its result is cut to
    bool scaled;    // given (else as many decimals as 38 digits hold)
    bool notWhole;  // a value that was no whole number
    bool overflowed;
    bool noNumber;
};

// The aggregate's state in the room the engine keeps for it (zeroed on its
// first use: a total of 0 at scale 0), aligned for its 128-bit total, which
// the engine's 8-byte alignment does not promise. `bytes` 0: the state made
// before, or none.
Sum *sumOf(sqlite3_context *ctx, int bytes = int(sizeof(Sum) + alignof(Sum)))
{
    auto raw = reinterpret_cast<std::uintptr_t>(sqlite3_aggregate_context(ctx, bytes));
    if (raw == 0)
        return nullptr;
    raw = (raw + alignof(Sum) - 1) & ~std::uintptr_t(alignof(Sum) - 1);
    return reinterpret_cast<Sum *>(raw);
}

template<int Sign>
void sumStep(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    Sum *s = sumOf(ctx);
    if (!s)
        return sqlite3_result_error_nomem(ctx);
    if (argc > 1) {
        s->scale = int(std::clamp<sqlite3_int64>(sqlite3_value_int64(argv[1]), 0, ExactDecimal::kMaxDigits));
        s->scaled = true;
    }
    ExactDecimal v;
    switch (exactOf(argv[0], v)) {
    case Operand::Whole:
        break;
    case Operand::Number:
        s->notWhole = true;
        break;
    case Operand::TooLarge:
        s->overflowed = true;
        return;
    case Operand::NoNumber:
        s->noNumber = true;
        return;
    }
    const int scale = std::max(s->total.scale(), v.scale());
    const auto next = Sign > 0 ? ExactDecimal::add(s->total, v, scale) : ExactDecimal::subtract(s->total, v, scale);
    if (!next)
        s->overflowed = true;
    else
        s->total = *next;
    s->count += Sign;
}

// False, with SQL Server's error set, when the sum is no value.
bool sumValid(sqlite3_context *ctx, const Sum *s)
{
    if (s && s->noNumber) {
        sqlite3_result_error(ctx, "Error converting data type varchar to numeric.", -1);
        return false;
    }
    if (s && s->overflowed) {
        overflow(ctx, "numeric");
        return false;
    }
    return true;
}

void sumValue(sqlite3_context *ctx)
{
    const Sum *s = sumOf(ctx, 0);
    if (!sumValid(ctx, s))
        return;
    if (!s || s->count == 0)
        return sqlite3_result_null(ctx);
    resultExact(ctx, s->total, !s->notWhole);
}

// tsql_avg(x, scale): the sum over the count of the values, cut to the scale.
void avgValue(sqlite3_context *ctx)
{
    const Sum *s = sumOf(ctx, 0);
    if (!sumValid(ctx, s))
        return;
    if (!s || s->count == 0)
        return sqlite3_result_null(ctx);
    // the average is no larger than the sum: as many decimals as its whole
    // digits leave room for
    const int scale = s->scaled ? s->scale : ExactDecimal::kMaxDigits - s->total.wholeDigits();
    const auto avg = ExactDecimal::divide(s->total, ExactDecimal::fromInteger(s->count), scale);
    if (!avg)
        return overflow(ctx, "numeric");
    resultExact(ctx, *avg);
}

} // namespace

double roundDecimal(double x, int digits, bool truncate)
{
    const auto d = ExactDecimal::fromDouble(x);
    if (!d)
        return x;
    const auto r = d->rounded(std::clamp(digits, -ExactDecimal::kMaxDigits, ExactDecimal::kMaxDigits),
                              truncate ? Rounding::TowardZero : Rounding::HalfAwayFromZero);
    return r ? r->toDouble() : x;
}

int registerDecimalFunctions(sqlite3 *db)
{
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    const struct
    {
        const char *name;
        int args;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
    } scalars[] = {
        {"tsql_decadd", 3, fnArithmetic<'+'>}, {"tsql_decsub", 3, fnArithmetic<'-'>},
        {"tsql_decmul", 3, fnArithmetic<'*'>}, {"tsql_divide", 3, fnDivide},
        {"tsql_modulo", 3, fnModulo},          {"tsql_numtext", 2, fnNumText},
        {"round", 2, fnRound},                 {"round", 3, fnRound},
    };
    for (const auto &f : scalars) {
        const int rc = sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    // Aggregates that also run over a window (their inverse takes a row out).
    const int sum = sqlite3_create_window_function(db, "tsql_sum", 1, flags, nullptr, sumStep<1>, sumValue, sumValue,
                                                   sumStep<-1>, nullptr);
    if (sum != SQLITE_OK)
        return sum;
    for (int args : {1, 2}) {
        const int rc = sqlite3_create_window_function(db, "tsql_avg", args, flags, nullptr, sumStep<1>, avgValue,
                                                      avgValue, sumStep<-1>, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

} // namespace ado::sqlite
