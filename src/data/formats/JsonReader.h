// A strict JSON reader that keeps nothing of the document, and the quoting the JSON writer
// needs. Strict on purpose: the import must refuse what it cannot take exactly, so an integer
// beyond 64 bits, a number beyond double range, invalid UTF-8, a NUL character, a duplicate
// member name or anything after the value is an error, never a silently changed value.
//
// The caller walks the document value by value (Read, NextItem, NextMember, Skip), so a file
// costs what the caller keeps of it: the reader itself holds the current scalar, one name
// place per member of each object still open, and one frame per open bracket. Every step is
// linear in the text it passes over; duplicate names are found by sorting an object's names
// when it closes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Text that is not JSON; the message names the line and column.
class EKJsonSyntax : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The longest text the reader takes: places are kept in 31 bits.
inline constexpr std::size_t JsonMaxText = std::size_t{1} << 30;

class TKTJsonReader {
 public:
  enum class TType { Null, Bool, Integer, Real, Text, Array, Object };

  // Checks that Text is UTF-8 without NUL bytes and at most JsonMaxText long; a UTF-8 byte
  // order mark at its start is skipped. Text must outlive the reader.
  explicit TKTJsonReader(std::string_view Text);
  // The reader keeps no copy: a text about to end cannot be read.
  explicit TKTJsonReader(std::string&& Text) = delete;

  // The type of the value that starts here, without reading it.
  TType Peek();
  // Reads the value that starts here: a scalar whole (then Bool, Integer, Real or Text hold
  // it), an array or object only its opening bracket (then NextItem or NextMember).
  TType Read();
  // In the array opened last: true when another item follows, to be read with Read or Skip;
  // false once the array has closed.
  bool NextItem();
  // In the object opened last: true when another member follows (its name in Name, its value
  // to be read with Read or Skip); false once the object has closed, its names checked.
  bool NextMember();
  // Reads the value that starts here, with all it holds, keeping nothing.
  void Skip();
  // After the document's value: nothing but white space may follow.
  void Finish();

  // Where the value that starts here begins, white space passed over.
  std::size_t ValueStart();
  // A reader of the same text that starts at a value another reader found at Offset
  // (ValueStart), to come back to it; the text is not checked again.
  TKTJsonReader At(std::size_t Offset) const;

  bool Bool() const { return FBool; }
  // A number written without fraction or exponent.
  std::int64_t Integer() const { return FInteger; }
  double Real() const { return FReal; }
  const std::string& Text() const { return FString; }
  // Text, moved out: a long text is then held once.
  std::string TakeText() { return std::move(FString); }
  const std::string& Name() const { return FName; }

  // Raises EKJsonSyntax with What at Offset's line and column.
  [[noreturn]] void Fail(const std::string& What, std::size_t Offset) const;

 private:
  struct TFrame {
    bool Object = false;
    bool First = true;
    // Where this object's names begin in FNames.
    std::size_t Names = 0;
  };

  TKTJsonReader(std::string_view Text, std::size_t Start, std::size_t Pos);
  [[noreturn]] void Fail(const std::string& What) const { Fail(What, FPos); }
  void SkipSpace();
  bool AtEnd() const { return FPos >= FText.size(); }
  void Expect(char C);
  bool TakeWord(std::string_view Word);
  // The string whose opening quote is at Pos, decoded into Out; returns the place after its
  // closing quote. Escaped is set when it holds an escape.
  std::size_t ReadString(std::size_t Pos, std::string& Out, bool& Escaped) const;
  unsigned ReadHex4(std::size_t& Pos) const;
  TType ReadNumber();
  void CloseObject();
  int CompareNames(std::uint32_t A, std::uint32_t B);

  std::string_view FText;
  // Where the document begins: after a byte order mark.
  std::size_t FStart = 0;
  std::size_t FPos = 0;
  std::vector<TFrame> FFrames;
  // The opening quote of each name of the open objects, the top bit set for a name with an
  // escape (compared decoded).
  std::vector<std::uint32_t> FNames;
  bool FBool = false;
  std::int64_t FInteger = 0;
  double FReal = 0.0;
  std::string FString;
  std::string FName;
  // Decoded names being compared.
  std::string FLeft, FRight;
};

// Text as a JSON string literal, quotes included; Text must be UTF-8.
std::string JsonQuote(std::string_view Text);
// The same literal appended to Out.
void AppendJsonQuoted(std::string& Out, std::string_view Text);
// The shortest text that reads back as Value, always with a fraction or exponent; Value must
// be finite.
std::string JsonReal(double Value);
