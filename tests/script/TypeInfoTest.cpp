// The reflection facility: kinds of C++ types, value readings, invoking with converted
// arguments, and ancestors reached through the right sub-object.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "script/OwnedObject.h"
#include "script/TypeInfo.h"

namespace {

// Plain and scoped enums both map to the Enumeration kind.
enum TPlain { plOne, plTwo };
enum class TScoped : std::uint8_t { First, Second };
struct TSomeClass {};

// The documented mapping of C++ types to member kinds.
static_assert(KindOf<std::int8_t>() == TKMemberKind::Integer);
static_assert(KindOf<std::uint8_t>() == TKMemberKind::Integer);
static_assert(KindOf<short>() == TKMemberKind::Integer);
static_assert(KindOf<std::uint32_t>() == TKMemberKind::Integer);
static_assert(KindOf<std::int64_t>() == TKMemberKind::Int64);
static_assert(KindOf<std::uint64_t>() == TKMemberKind::Int64);
// bool counts as an enumeration, so it travels as the ordinal 0 or 1.
static_assert(KindOf<bool>() == TKMemberKind::Enumeration);
static_assert(KindOf<TPlain>() == TKMemberKind::Enumeration);
static_assert(KindOf<TScoped>() == TKMemberKind::Enumeration);
static_assert(KindOf<TKSet<TScoped>>() == TKMemberKind::Set);
static_assert(KindOf<float>() == TKMemberKind::Float);
static_assert(KindOf<long double>() == TKMemberKind::Float);
// char is Char and char16_t is WChar, while char32_t falls to Other.
static_assert(KindOf<char>() == TKMemberKind::Char);
static_assert(KindOf<char16_t>() == TKMemberKind::WChar);
static_assert(KindOf<TKShortString>() == TKMemberKind::ShortString);
static_assert(KindOf<std::string>() == TKMemberKind::AnsiString);
static_assert(KindOf<const std::string&>() == TKMemberKind::AnsiString);
static_assert(KindOf<std::wstring>() == TKMemberKind::WideString);
static_assert(KindOf<std::u16string>() == TKMemberKind::UnicodeString);
// Only pointers to class types are Class; int*, a class held by value and shared_ptr are all
// Other.
static_assert(KindOf<TSomeClass*>() == TKMemberKind::Class);
static_assert(KindOf<int*>() == TKMemberKind::Other);
static_assert(KindOf<TSomeClass>() == TKMemberKind::Other);
static_assert(KindOf<std::shared_ptr<TSomeClass>>() == TKMemberKind::Other);
static_assert(KindOf<char32_t>() == TKMemberKind::Other);

TEST(TKValue, ReadingsFollowTheKind) {
  // The value keeps the Int64 kind, but AsInteger takes the low 32 bits, which here give 5.
  const TKValue Big = ToValue(std::uint64_t{0xFFFFFFFF00000005ull});
  EXPECT_EQ(Big.Kind(), TKMemberKind::Int64);
  EXPECT_EQ(Big.AsInteger(), 5);
  // 0xFFFFFFFF read as a signed 32-bit integer gives -1.
  EXPECT_EQ(ToValue(std::uint32_t{0xFFFFFFFFu}).AsInteger(), -1);
  EXPECT_EQ(ToValue(TScoped::Second).AsOrdinal(), 1);
  // First is bit 0 and Second is bit 1, so the set reads as 1 + 2 = 3.
  EXPECT_EQ(ToValue(TKSet<TScoped>{TScoped::First, TScoped::Second}).AsInteger(), 3);
  EXPECT_EQ(ToValue(7).AsExtended(), 7.0L);
  EXPECT_EQ(ToValue('\xe9').AsString(), "\u00e9");  // a char is one Latin-1 character
  EXPECT_EQ(ToValue(std::wstring(L"\u20ac")).AsString(), "\u20ac");
  // A reading that does not fit the kind throws EKInvalidCast, and so does any reading of an empty
  // value.
  EXPECT_THROW(ToValue(std::string("7")).AsInteger(), EKInvalidCast);
  EXPECT_THROW(ToValue(2.5).AsOrdinal(), EKInvalidCast);
  EXPECT_THROW(ToValue(3).AsString(), EKInvalidCast);
  EXPECT_THROW(TKValue().AsInteger(), EKInvalidCast);
  // A null pointer still keeps the Class kind.
  EXPECT_EQ(ToValue(static_cast<TSomeClass*>(nullptr)).Kind(), TKMemberKind::Class);
}

TEST(TKValue, TextRoundTripsThroughTheStringTypes) {
  // U+1F600 needs a surrogate pair in UTF-16, so this text tests the multi-unit case.
  const std::string Text = "a\u00e9\u20ac\U0001F600";
  EXPECT_EQ(FromValue<std::u16string>(TKValue::FromText(TKMemberKind::UnicodeString, Text)),
            u"a\u00e9\u20ac\U0001F600");
  EXPECT_EQ(ToValue(FromValue<std::wstring>(TKValue::FromText(TKMemberKind::WideString, Text)))
                .AsString(),
            Text);
  EXPECT_EQ(FromValue<char16_t>(TKValue::FromText(TKMemberKind::WChar, "\u20ac")), u'\u20ac');
  // One char16_t cannot hold a character beyond U+FFFF.
  EXPECT_THROW(FromValue<char16_t>(TKValue::FromText(TKMemberKind::WChar, "\U0001F600")),
               EKArgumentError);
  // bool accepts only the ordinals 0 and 1.
  EXPECT_THROW(FromValue<bool>(TKValue::FromOrdinal(TKMemberKind::Enumeration, 2)),
               EKArgumentError);
  // A negative ordinal does not fit an unsigned 64-bit integer.
  EXPECT_THROW(FromValue<std::uint64_t>(TKValue::FromOrdinal(TKMemberKind::Int64, -1)),
               EKArgumentError);
}

class TCounter {
 public:
  int Scale(int A, const std::string& Unit, double Factor) {
    FLast = Unit;
    return static_cast<int>(A * Factor);
  }
  static int Twice(int A) { return 2 * A; }
  std::string FLast = "none";
};

TEST(TKTypeInfo, InvokeConvertsArgumentsAndFillsMissingOnesWithDefaults) {
  const auto Info = TKTypeInfoBuilder<TCounter>("TCounter")
                        .Method("Scale", &TCounter::Scale)
                        .Method("Twice", &TCounter::Twice)
                        .Build();
  ASSERT_EQ(Info.Methods().size(), 2u);
  const TKMethodInfo& Scale = Info.Methods()[0];
  EXPECT_EQ(Scale.ParamKinds,
            (std::vector<TKMemberKind>{TKMemberKind::Integer, TKMemberKind::AnsiString,
                                       TKMemberKind::Float}));
  EXPECT_EQ(Scale.ResultKind, TKMemberKind::Integer);
  TCounter Counter;
  const TKValue Result =
      Scale.Invoke(&Counter, {ToValue(6), ToValue(std::string("cm")), ToValue(1.5)});
  EXPECT_EQ(Result.AsInteger(), 9);
  EXPECT_EQ(Counter.FLast, "cm");
  // Missing arguments are filled with default values: A = 0, Unit = "" and Factor = 0, so the
  // result is 0 and FLast becomes empty.
  EXPECT_EQ(Scale.Invoke(&Counter, {}).AsInteger(), 0);
  EXPECT_EQ(Counter.FLast, "");
  // A static method runs without an instance; a member method called with a null instance throws
  // invalid_argument.
  EXPECT_EQ(Info.Methods()[1].Invoke(nullptr, {ToValue(21)}).AsInteger(), 42);
  EXPECT_THROW(Scale.Invoke(nullptr, {}), std::invalid_argument);
}

// The ancestor is the second base, so its members live at an offset within the object.
struct TPadding {
  virtual ~TPadding() = default;
  long FPad[4] = {11, 12, 13, 14};
};
struct TAnimal {
  virtual ~TAnimal() = default;
  std::string FName = "animal";
  std::string Name() const { return FName; }
  void Rename(std::string Name) { FName = std::move(Name); }
};
// TAnimal is the second base, so a TAnimal pointer to a TDog differs from the TDog address.
// Ancestor members must use the adjusted address.
struct TDog : TPadding, TAnimal {
  int FLegs = 4;
};

const TKTypeInfoOf<TAnimal>& AnimalInfo() {
  static const auto Info = TKTypeInfoBuilder<TAnimal>("TAnimal")
                               .Method("Rename", &TAnimal::Rename)
                               .Field("FName", &TAnimal::FName)
                               .Property("Name", &TAnimal::Name)
                               .Build();
  return Info;
}

TEST(TKTypeInfo, AncestorMembersReachTheAncestorsSubObject) {
  // The class's own fields come first and the ancestor's fields after them, giving FLegs then
  // FName.
  const auto Info =
      TKTypeInfoBuilder<TDog>("TDog").Ancestor(AnimalInfo()).Field("FLegs", &TDog::FLegs).Build();
  EXPECT_EQ(Info.Name(), "TDog");
  EXPECT_EQ(Info.ClassType(), typeid(TDog));
  ASSERT_EQ(Info.Fields().size(), 2u);
  EXPECT_EQ(Info.Fields()[0].Name, "FLegs");
  EXPECT_EQ(Info.Fields()[1].Name, "FName");
  TDog Dog;
  // TDog declares no methods of its own, so index 0 is the ancestor's Rename.
  Info.Methods()[0].Invoke(&Dog, {ToValue(std::string("Rex"))});
  EXPECT_EQ(Info.Properties()[0].Read(&Dog).AsString(), "Rex");
  EXPECT_EQ(Info.Fields()[1].Read(&Dog).AsString(), "Rex");
  EXPECT_EQ(Info.Fields()[0].Read(&Dog).AsInteger(), 4);
}

TEST(TKOwnedObject, DeletesAsItsOwnClassAndHandsOutTheExportedClass) {
  struct TTracked : TPadding, TAnimal {
    explicit TTracked(int& Deleted) : FDeleted(Deleted) {}
    ~TTracked() override { ++FDeleted; }
    int& FDeleted;
  };
  int Deleted = 0;
  {
    // The owner deletes the object as TTracked, while Instance and Get hand out only the TAnimal
    // sub-object; Get<TPadding> therefore gives null.
    auto Owned = TKOwnedObject::Make<TAnimal>(std::make_unique<TTracked>(Deleted));
    auto* Raw = Owned.Get<TAnimal>();
    ASSERT_TRUE(Raw);
    EXPECT_EQ(Owned.Instance(), static_cast<void*>(Raw));
    EXPECT_EQ(Owned.Get<TPadding>(), nullptr);
    EXPECT_EQ(AnimalInfo().Properties()[0].Read(Owned.Instance()).AsString(), "animal");
  }
  // Leaving the scope deleted the object exactly once, through TTracked's destructor.
  EXPECT_EQ(Deleted, 1);
}

}  // namespace
