/*
 * Runs one translated statement on a PostgreSQL connection and reads it back through the same
 * interface as SQLite's statements. The constructor maps each parameter name to its place in
 * FSql.Parameters, and the Bind methods fill that place's value, null flag, type and format in
 * FParameters. The first Step hands FSql and FParameters to the connection and keeps the whole
 * result; later Steps only move FRow along it. The Column methods read row FRow and turn the
 * server's types into SQLite's kinds and texts, keeping made texts in FMade. Reset clears the
 * bindings and the result so that the next Step runs the statement again.
 */
#include "data/postgres/PgStatement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "data/postgres/PgSchema.h"

namespace {

// The server's type numbers (pg_type) the reads tell apart.
constexpr unsigned int BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23,
                       OidOid = 26, Float4Oid = 700, Float8Oid = 701, NumericOid = 1700;

// A float's text as SQLite gives it ("%!.15g": always with a point or an exponent).
std::string SQLiteFloatText(double Value) {
  // Infinities are spelled out before formatting.
  if (std::isinf(Value)) return Value > 0 ? "Inf" : "-Inf";
  char Buffer[40];
  std::snprintf(Buffer, sizeof Buffer, "%.15g", Value);
  std::string Text(Buffer);
  const std::size_t Exponent = Text.find('e');
  // A whole value gets ".0" before its exponent or at its end: 3 becomes "3.0" and 1e+20 becomes
  // "1.0e+20".
  if (Text.find('.') == std::string::npos)
    Text.insert(Exponent == std::string::npos ? Text.size() : Exponent, ".0");
  return Text;
}

}  // namespace

TPgStatement::TPgStatement(TPgConnection& Connection, TPgSql Sql)
    : FConnection(Connection), FSql(std::move(Sql)) {
  // A name that appears twice is one parameter: the first place holds it.
  for (std::size_t Index = 0; Index < FSql.Parameters.size(); ++Index)
    FPlaces.emplace(FSql.Parameters[Index], Index);
  // Reset sizes the four parameter vectors to the parameter count, and every parameter starts as
  // NULL.
  Reset();
}

// Integers, floats and bytes are sent with their types, so that SELECT :v reads back as what
// was bound; a text's type is left to the server, which makes it whatever the column is.
void TPgStatement::Bind(const std::string& Name, std::string Value, unsigned int Type,
                        bool Binary) {
  const auto Found = FPlaces.find(Name);
  // A name the statement does not use is ignored.
  if (Found == FPlaces.end()) return;
  const std::size_t Index = Found->second;
  FParameters.Values[Index] = std::move(Value);
  FParameters.Null[Index] = false;
  FParameters.Types[Index] = Type;
  FParameters.Binary[Index] = Binary ? 1 : 0;
}

void TPgStatement::BindInt(const std::string& Name, std::int64_t Value) {
  // The integer goes as decimal text typed int8.
  Bind(Name, std::to_string(Value), Int8Oid, false);
}

void TPgStatement::BindFloat(const std::string& Name, double Value) {
  // SQLite stores NaN as NULL.
  if (std::isnan(Value)) return BindNull(Name);
  // PostgreSQL's float8 takes the words Infinity and -Infinity.
  if (std::isinf(Value)) return Bind(Name, Value > 0 ? "Infinity" : "-Infinity", Float8Oid, false);
  char Buffer[40];
  // 17 significant digits are enough for the text to read back as the same double.
  std::snprintf(Buffer, sizeof Buffer, "%.17g", Value);
  Bind(Name, Buffer, Float8Oid, false);
}

void TPgStatement::BindText(const std::string& Name, std::string_view Value) {
  Bind(Name, std::string(Value), 0, false);
}

void TPgStatement::BindBlob(const std::string& Name, std::string_view Bytes) {
  // The bytes go in binary format, so they need no escaping and may hold zero bytes.
  Bind(Name, std::string(Bytes), ByteaOid, true);
}

void TPgStatement::BindNull(const std::string& Name) {
  const auto Found = FPlaces.find(Name);
  if (Found == FPlaces.end()) return;
  const std::size_t Index = Found->second;
  FParameters.Null[Index] = true;
  FParameters.Types[Index] = 0;
  FParameters.Binary[Index] = 0;
}

bool TPgStatement::Step() {
  if (!FRan) {
    FRan = true;
    FRow = -1;
    // Only the first Step after construction or Reset runs the statement.
    FResult = FConnection.Run(FSql, FParameters);
    // A write's returned IDs are the connection's, not rows of the statement.
    if (FSql.Kind == TPgSqlKind::Write) FResult.reset();
  }
  // Without a result, or once FRow has passed the last row, Step keeps returning false without
  // moving.
  if (!FResult || FRow >= PQntuples(FResult.get())) return false;
  ++FRow;
  // The previous row's made texts are dropped, and one empty slot is kept for each column.
  FMade.assign(PQnfields(FResult.get()), std::string());
  // With 2 rows, Steps return true at FRow 0 and 1 and false at FRow 2; any later Step stops at
  // the check above.
  return FRow < PQntuples(FResult.get());
}

void TPgStatement::Execute() {
  // Runs the statement and passes over any rows it returns.
  while (Step()) {
  }
}

void TPgStatement::Reset() {
  const std::size_t Count = FSql.Parameters.size();
  FParameters.Values.assign(Count, std::string());
  FParameters.Null.assign(Count, true);
  FParameters.Types.assign(Count, 0);
  FParameters.Binary.assign(Count, 0);
  // Dropping the result and clearing FRan makes the next Step run the statement again with the new
  // bindings.
  FResult.reset();
  FRan = false;
  FRow = -1;
}

int TPgStatement::ColumnCount() const {
  // This is 0 before the first Step and for writes, whose result Step drops.
  return FResult ? PQnfields(FResult.get()) : 0;
}

std::string TPgStatement::ColumnName(int Index) const {
  if (Index < 0 || Index >= ColumnCount()) return std::string();
  return ProgramName(PQfname(FResult.get(), Index));
}

bool TPgStatement::HasValue(int Index) const {
  // False before the first Step, after the last row, for an index out of range and for NULL; every
  // Column method checks it first, directly or through ColumnType.
  return FResult && FRow >= 0 && FRow < PQntuples(FResult.get()) && Index >= 0 &&
         Index < PQnfields(FResult.get()) && !PQgetisnull(FResult.get(), FRow, Index);
}

TKDbType TPgStatement::ColumnType(int Index) const {
  if (!HasValue(Index)) return TKDbType::dtNull;
  switch (PQftype(FResult.get(), Index)) {
    case BoolOid:
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
      return TKDbType::dtInteger;
    case Float4Oid:
    case Float8Oid:
      return TKDbType::dtFloat;
    case NumericOid: {
      // A sum of bigints is numeric: whole numbers read as integers, as SQLite's sums do.
      const std::string_view Text = PQgetvalue(FResult.get(), FRow, Index);
      // 'N' catches NaN: "1500" is an integer, while "12.50" and "NaN" are floats.
      return Text.find_first_of(".eEN") == std::string_view::npos ? TKDbType::dtInteger
                                                                  : TKDbType::dtFloat;
    }
    case ByteaOid:
      return TKDbType::dtBlob;
    default:
      // Every other type reads as text.
      return TKDbType::dtText;
  }
}

std::int64_t TPgStatement::ColumnInt(int Index) const {
  switch (ColumnType(Index)) {
    case TKDbType::dtNull:
      return 0;
    case TKDbType::dtFloat: {
      const double Value = ColumnFloat(Index);
      if (std::isnan(Value)) return 0;
      // SQLite clamps a float beyond the integers to the nearest end.
      if (Value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
      if (Value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
      return static_cast<std::int64_t>(Value);
    }
    default: {
      const char* Text = PQgetvalue(FResult.get(), FRow, Index);
      // A bool's text is "t" or "f".
      if (PQftype(FResult.get(), Index) == BoolOid) return *Text == 't' ? 1 : 0;
      // Integers and texts are parsed as decimal: "12abc" gives 12, a text with no leading digits
      // gives 0, and numbers beyond int64 saturate at its ends.
      return std::strtoll(Text, nullptr, 10);
    }
  }
}

double TPgStatement::ColumnFloat(int Index) const {
  if (!HasValue(Index)) return 0.0;
  if (PQftype(FResult.get(), Index) == BoolOid)
    return *PQgetvalue(FResult.get(), FRow, Index) == 't' ? 1.0 : 0.0;
  // strtod also reads the words Infinity and NaN; a text that is not a number gives 0.
  return std::strtod(PQgetvalue(FResult.get(), FRow, Index), nullptr);
}

std::string_view TPgStatement::ColumnText(int Index) const {
  const TKDbType Type = ColumnType(Index);
  if (Type == TKDbType::dtNull) return std::string_view();
  if (Type == TKDbType::dtBlob) return ColumnBlob(Index);
  // Floats and bools are rewritten as SQLite gives them, in FMade, so the view lasts until the
  // next Step or the next such call for this column.
  if (Type == TKDbType::dtFloat || PQftype(FResult.get(), Index) == BoolOid) {
    std::string& Made = FMade[Index];
    Made = Type == TKDbType::dtFloat ? SQLiteFloatText(ColumnFloat(Index))
                                     : std::to_string(ColumnInt(Index));
    return Made;
  }
  // Any other value is the server's text itself, viewed in place in FResult.
  return std::string_view(PQgetvalue(FResult.get(), FRow, Index),
                          PQgetlength(FResult.get(), FRow, Index));
}

std::string_view TPgStatement::ColumnBlob(int Index) const {
  const TKDbType Type = ColumnType(Index);
  if (Type == TKDbType::dtNull) return std::string_view();
  // A value that is not bytea gives the same bytes as ColumnText.
  if (Type != TKDbType::dtBlob) return ColumnText(Index);
  std::string& Made = FMade[Index];
  std::size_t Length = 0;
  // PQunescapeBytea turns the value's escaped text into raw bytes, which TPgBytesPtr owns and
  // which are copied into FMade.
  const TPgBytesPtr Bytes(PQunescapeBytea(
      reinterpret_cast<const unsigned char*>(PQgetvalue(FResult.get(), FRow, Index)), &Length));
  // If unescaping fails, the blob reads as empty.
  Made.assign(Bytes ? reinterpret_cast<const char*>(Bytes.get()) : "", Bytes ? Length : 0);
  return Made;
}
