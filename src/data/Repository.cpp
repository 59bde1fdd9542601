#include "data/Repository.h"

#include <stdexcept>

#include "data/DataBase.h"

TSQLiteDatabase& RepositoryDataBase() {
  if (!GlobalDataBase) throw std::logic_error("The database is not open");
  return *GlobalDataBase;
}

std::string FormatStatement(const char* Pattern, std::initializer_list<std::int32_t> Numbers) {
  std::string Result;
  const std::int32_t* Next = Numbers.begin();
  for (const char* Char = Pattern; *Char != '\0'; ++Char) {
    if (Char[0] == '%' && Char[1] == 'd' && Next != Numbers.end()) {
      Result += std::to_string(*Next++);
      ++Char;
    } else {
      Result += *Char;
    }
  }
  return Result;
}
