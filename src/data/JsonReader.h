// A small strict JSON reader and the quoting the JSON writer needs. Strict on purpose: the
// import must refuse what it cannot take exactly, so an integer beyond 64 bits, a number
// beyond double range, invalid UTF-8, a duplicate member name or anything after the value is
// an error, never a silently changed value.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Text that is not JSON; the message names the line and column.
class EKJsonSyntax : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TKTJsonMember;

struct TKTJsonValue {
  enum class TKind { Null, Bool, Integer, Real, Text, Array, Object };
  TKind Kind = TKind::Null;
  bool Bool = false;
  // A number written without fraction or exponent.
  std::int64_t Integer = 0;
  double Real = 0.0;
  std::string Text;
  std::vector<TKTJsonValue> Items;
  // In the order written; names are unique.
  std::vector<TKTJsonMember> Members;

  // The member of that name, or null when there is none.
  const TKTJsonValue* Find(std::string_view Name) const;
};

// A member of an object. A struct of its own, not a std::pair: a pair of a type still being
// defined does not compile with every standard library.
struct TKTJsonMember {
  std::string Name;
  TKTJsonValue Value;
};

TKTJsonValue ParseJson(std::string_view Text);

// Text as a JSON string literal, quotes included; Text must be UTF-8.
std::string JsonQuote(std::string_view Text);
// The shortest text that reads back as Value, always with a fraction or exponent; Value must
// be finite.
std::string JsonReal(double Value);
