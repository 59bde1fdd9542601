// What a backup file holds, as the question before a restore names it.
#pragma once

#include <cstdint>
#include <string>

struct TKTBackUpContents {
  // When the file was last written, local time, "YYYY-MM-DD HH:MM".
  std::string Date;
  std::int64_t Products = 0;
  std::int64_t Versions = 0;
  std::int64_t Items = 0;
};

// Raises what the store's Restore raises for the database itself, and what CheckOrdwellDataBase
// raises unless FileName is an Ordwell database; otherwise
// its date and the rows of its three tables, read without changing it.
TKTBackUpContents DescribeBackUp(const std::string& FileName);

// "It was saved on 2024-05-01 09:30 and holds 2 products, 5 versions and 1 item."
std::string BackUpContentsText(const TKTBackUpContents& Contents);
