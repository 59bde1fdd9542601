#include "data/postgres/PgSql.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_map>

#include "data/db/DbError.h"
#include "data/postgres/PgSchema.h"

namespace {

enum class TTokenKind { Word, String, Ident, Param, Space, Symbol };
struct TToken {
  TTokenKind Kind;
  std::string Text;
};

bool IsWordChar(char Char) {
  return std::isalnum(static_cast<unsigned char>(Char)) || Char == '_' ||
         static_cast<unsigned char>(Char) >= 0x80;
}

std::string Upper(std::string_view Text) {
  std::string Result(Text);
  for (char& Char : Result)
    Char = static_cast<char>(std::toupper(static_cast<unsigned char>(Char)));
  return Result;
}

std::string Lower(std::string_view Text) {
  std::string Result(Text);
  for (char& Char : Result)
    Char = static_cast<char>(std::tolower(static_cast<unsigned char>(Char)));
  return Result;
}

// Splits a statement into words, quoted strings, quoted names, parameters, blanks (comments
// too) and symbols; a ':' inside quotes is text, "::" is a cast.
std::vector<TToken> Tokens(const std::string& SQL) {
  std::vector<TToken> Result;
  std::size_t At = 0;
  while (At < SQL.size()) {
    const char Char = SQL[At];
    std::size_t End = At + 1;
    TTokenKind Kind = TTokenKind::Symbol;
    if (Char == '\'' || Char == '"') {
      Kind = Char == '\'' ? TTokenKind::String : TTokenKind::Ident;
      // A doubled quote is one quote inside.
      while (End < SQL.size() &&
             !(SQL[End] == Char && (End + 1 >= SQL.size() || SQL[End + 1] != Char)))
        End += SQL[End] == Char ? 2 : 1;
      End = std::min(End + 1, SQL.size());
    } else if (std::isspace(static_cast<unsigned char>(Char))) {
      Kind = TTokenKind::Space;
      while (End < SQL.size() && std::isspace(static_cast<unsigned char>(SQL[End]))) ++End;
    } else if (Char == '-' && End < SQL.size() && SQL[End] == '-') {
      Kind = TTokenKind::Space;
      while (End < SQL.size() && SQL[End] != '\n') ++End;
    } else if (Char == '/' && End < SQL.size() && SQL[End] == '*') {
      Kind = TTokenKind::Space;
      const std::size_t Close = SQL.find("*/", End + 1);
      End = Close == std::string::npos ? SQL.size() : Close + 2;
    } else if (Char == ':' && End < SQL.size() && SQL[End] == ':') {
      End = At + 2;
    } else if (Char == ':' && End < SQL.size() && IsWordChar(SQL[End])) {
      Kind = TTokenKind::Param;
      while (End < SQL.size() && IsWordChar(SQL[End])) ++End;
    } else if (IsWordChar(Char)) {
      Kind = TTokenKind::Word;
      while (End < SQL.size() && IsWordChar(SQL[End])) ++End;
    } else if (std::string_view("<>=!|").find(Char) != std::string_view::npos && End < SQL.size() &&
               std::string_view("<>=|").find(SQL[End]) != std::string_view::npos) {
      End = At + 2;  // <>, <=, >=, ==, !=, ||
    }
    Result.push_back({Kind, SQL.substr(At, End - At)});
    At = End;
  }
  return Result;
}

bool IsWord(const TToken& Token, std::string_view Word) {
  return Token.Kind == TTokenKind::Word && Upper(Token.Text) == Word;
}

// The index of the next token after Index that is not a blank, or Tokens.size().
std::size_t Next(const std::vector<TToken>& Tokens, std::size_t Index) {
  for (++Index; Index < Tokens.size() && Tokens[Index].Kind == TTokenKind::Space; ++Index) {
  }
  return Index;
}

// The index of the ")" closing the "(" at Open.
std::size_t Closing(const std::vector<TToken>& Tokens, std::size_t Open) {
  int Depth = 0;
  for (std::size_t Index = Open; Index < Tokens.size(); ++Index) {
    if (Tokens[Index].Text == "(") ++Depth;
    if (Tokens[Index].Text == ")" && --Depth == 0) return Index;
  }
  return Tokens.size();
}

[[noreturn]] void NotTaken(const std::string& What, const std::string& SQL) {
  throw EKDbException("PostgreSQL does not take " + What + ", which only SQLite knows: " + SQL);
}

// The name a token spells: a quoted name's inside, a word as it is.
std::string NameOf(const TToken& Token) {
  if (Token.Kind != TTokenKind::Ident) return Token.Text;
  return Token.Text.substr(1, Token.Text.size() >= 2 ? Token.Text.size() - 2 : 0);
}

}  // namespace

TPgSql TranslatePgSql(const std::string& SQL) {
  TPgSql Result;
  std::vector<TToken> List = Tokens(SQL);

  // What SQLite alone has. Its statements about the file itself (PRAGMA, ATTACH...) and its
  // catalog and hidden row number have no counterpart on a server.
  for (const TToken& Token : List) {
    if (Token.Kind != TTokenKind::Word) continue;
    const std::string Word = Upper(Token.Text);
    if (Word == "PRAGMA" || Word == "ATTACH" || Word == "DETACH" || Word == "VACUUM" ||
        Word == "SQLITE_MASTER" || Word == "SQLITE_SCHEMA" || Word == "SQLITE_SEQUENCE" ||
        Word == "ROWID" || Word == "_ROWID_" || Word == "TYPEOF" || Word == "JULIANDAY" ||
        Word == "STRFTIME" || Word == "NOCASE")
      NotTaken(Token.Text, SQL);
  }

  const std::size_t First = Next(List, static_cast<std::size_t>(-1));
  const std::string Verb = First < List.size() ? Upper(List[First].Text) : "";
  if (Verb == "SELECT" || Verb == "WITH" || Verb == "VALUES") Result.Kind = TPgSqlKind::Read;
  if (Verb == "INSERT" || Verb == "UPDATE" || Verb == "DELETE" || Verb == "REPLACE")
    Result.Kind = TPgSqlKind::Write;
  // The connection runs these itself: a commit that wrote tells the other connections.
  // SQLite's DEFERRED / IMMEDIATE / EXCLUSIVE have no meaning on a server.
  if (Verb == "BEGIN") Result.Kind = TPgSqlKind::Begin;
  if (Verb == "COMMIT" || Verb == "END") Result.Kind = TPgSqlKind::Commit;
  if (Verb == "ROLLBACK" && Next(List, First) == List.size()) Result.Kind = TPgSqlKind::Rollback;
  // SQLite begins a transaction with a SAVEPOINT outside one (a read's snapshot); PostgreSQL
  // refuses it there: the connection begins one instead, and its RELEASE commits it.
  if (Verb == "SAVEPOINT") Result.Kind = TPgSqlKind::Savepoint;
  if (Verb == "RELEASE") Result.Kind = TPgSqlKind::Release;
  if (Result.Kind == TPgSqlKind::Begin || Result.Kind == TPgSqlKind::Commit ||
      Result.Kind == TPgSqlKind::Rollback) {
    Result.Text = Upper(Verb == "END" ? "COMMIT" : Verb);
    return Result;
  }

  // INSERT OR REPLACE / REPLACE INTO: PostgreSQL replaces a row of the same ID with ON
  // CONFLICT, which it needs the replaced columns for. INSERT OR IGNORE keeps the row there.
  std::string Conflict;
  if (Result.Kind == TPgSqlKind::Write && (Verb == "INSERT" || Verb == "REPLACE")) {
    Result.Insert = true;
    std::string Resolution = Verb == "REPLACE" ? "REPLACE" : "";
    if (Verb == "REPLACE") List[First].Text = "INSERT";
    std::size_t Into = Next(List, First);
    if (Into < List.size() && IsWord(List[Into], "OR")) {
      const std::size_t What = Next(List, Into);
      Resolution = What < List.size() ? Upper(List[What].Text) : "";
      for (std::size_t Index = Into; Index <= What && Index < List.size(); ++Index)
        List[Index] = {TTokenKind::Space, ""};
      Into = Next(List, What);
    }
    std::size_t Name = Next(List, Into);
    if (Name + 2 < List.size() && List[Next(List, Name)].Text == ".")
      Name = Next(List, Next(List, Name));
    std::vector<std::string> Columns;
    const std::size_t Open = Next(List, Name);
    if (Open < List.size() && List[Open].Text == "(") {
      for (std::size_t Index = Open + 1; Index < Closing(List, Open); ++Index)
        if (List[Index].Kind == TTokenKind::Word || List[Index].Kind == TTokenKind::Ident)
          Columns.push_back(Lower(NameOf(List[Index])));
    }
    Result.GivesID = std::find(Columns.begin(), Columns.end(), "id") != Columns.end();
    if (Resolution == "IGNORE") Conflict = " ON CONFLICT DO NOTHING";
    if (Resolution == "REPLACE") {
      Conflict = " ON CONFLICT (ID) DO UPDATE SET ";
      bool Any = false;
      for (const std::string& Column : Columns) {
        if (Column == "id") continue;
        Conflict += (Any ? ", " : "") + Column + " = EXCLUDED." + Column;
        Any = true;
      }
      if (!Any) Conflict = " ON CONFLICT (ID) DO NOTHING";
    }
  }
  if (Result.Kind == TPgSqlKind::Write) {
    std::size_t Name = Next(List, First);
    while (Name < List.size() && (IsWord(List[Name], "INTO") || IsWord(List[Name], "FROM") ||
                                  List[Name].Kind == TTokenKind::Space || List[Name].Text.empty()))
      Name = Next(List, Name);
    if (Name + 2 < List.size() && List[Next(List, Name)].Text == ".")
      Name = Next(List, Next(List, Name));
    if (Name < List.size()) Result.Table = ProgramName(NameOf(List[Name]));
  }

  std::string Text;
  std::unordered_map<std::string, std::size_t> Numbers;
  for (std::size_t Index = 0; Index < List.size(); ++Index) {
    TToken& Token = List[Index];
    const std::string Word = Token.Kind == TTokenKind::Word ? Upper(Token.Text) : "";
    if (Token.Kind == TTokenKind::Param) {
      // Named parameters become $n, one number per name however often it is used.
      // Looked up in a map: a bulk INSERT names thousands.
      const auto [Found, New] = Numbers.emplace(Token.Text, Result.Parameters.size() + 1);
      if (New) Result.Parameters.push_back(Token.Text);
      Text += "$" + std::to_string(Found->second);
    } else if (Token.Kind == TTokenKind::Ident) {
      // The server folds unquoted names to lower case and the schema was made unquoted;
      // SQLite compares names without case, so "Items" and items are one table there too.
      Text += Lower(Token.Text);
    } else if (Word == "LIKE") {
      // SQLite's LIKE ignores the case of ASCII letters; PostgreSQL's ILIKE does that.
      Text += "ILIKE";
    } else if (Word == "IFNULL") {
      Text += "COALESCE";  // the same function under the standard's name
    } else if (Word == "GROUP_CONCAT") {
      Text += "string_agg";  // with a separator given; the values are texts
    } else if (Token.Text == "==") {
      Text += "=";  // SQLite's second spelling of equality
    } else if (Word == "LIMIT" && Next(List, Index) + 1 < List.size() &&
               List[Next(List, Index)].Text == "-" && List[Next(List, Index) + 1].Text == "1") {
      // LIMIT -1 is SQLite's "no limit".
      Text += "LIMIT ALL";
      Index = Next(List, Index) + 1;
    } else if (Word == "SUM" && Next(List, Index) < List.size() &&
               List[Next(List, Index)].Text == "(") {
      // SUM(ItemType=0) counts rows: SQLite's comparisons are 0 or 1, PostgreSQL's are
      // booleans, which it sums once they are integers (NULL stays NULL, as SQLite's does).
      const std::size_t Open = Next(List, Index);
      const std::size_t Close = Closing(List, Open);
      bool Compares = false;
      int Depth = 0;
      for (std::size_t Inner = Open + 1; Inner < Close; ++Inner) {
        Depth += List[Inner].Text == "(" ? 1 : List[Inner].Text == ")" ? -1 : 0;
        const std::string& Op = List[Inner].Text;
        if (Depth == 0 && List[Inner].Kind == TTokenKind::Symbol &&
            (Op == "=" || Op == "==" || Op == "<>" || Op == "!=" || Op == "<" || Op == ">" ||
             Op == "<=" || Op == ">="))
          Compares = true;
      }
      Text += Token.Text;
      if (Compares && Close < List.size()) {
        Text += "((";
        List[Open].Text = "";
        List[Close].Text = ")::integer)";
      }
    } else {
      Text += Token.Text;
    }
  }

  // The rows a write touched come back as IDs: the ID of an insert (LastInsertID), and the
  // rows the listeners hear of and TotalChanges counts. OWSystem has no ID.
  while (!Text.empty() &&
         (Text.back() == ';' || std::isspace(static_cast<unsigned char>(Text.back()))))
    Text.pop_back();
  Text += Conflict;
  bool HasID = false;
  for (const TPgTable& Table : PgTables())
    if (Table.Name == Result.Table) HasID = std::string_view(Table.Columns.front().Name) == "ID";
  if (Result.Kind == TPgSqlKind::Write && HasID &&
      std::none_of(List.begin(), List.end(),
                   [](const TToken& T) { return IsWord(T, "RETURNING"); })) {
    Text += " RETURNING ID";
    Result.ReturnsIDs = true;
  }
  Result.Text = Text;
  return Result;
}
