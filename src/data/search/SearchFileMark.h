// What a database file is at one moment, as far as any change to its rows would alter it: the
// file's identity (device, inode), size and times, and the first 100 bytes of its header. In
// rollback-journal mode every commit raises the header's change counter (offset 24) and sets
// the file's modification and change times; a file renamed or copied over it has another inode
// or change time (which no program can set back), a restore written through SQLite raises the
// counter. In WAL mode commits go to the "-wal" file and leave the header alone: its identity,
// size, times and header (whose salts change each time it starts over) are taken too.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

struct TKTSearchFileMark {
  struct TFile {
    bool Exists = false;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::uint64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    std::int64_t ChangedNs = 0;
    std::array<std::uint8_t, 100> Header{};
    bool operator==(const TFile&) const = default;
  };
  TFile DataBase;
  TFile Wal;
  bool operator==(const TKTSearchFileMark&) const = default;
};

// The mark of FileName now; none when the file cannot be examined.
std::optional<TKTSearchFileMark> ReadSearchFileMark(const std::string& FileName);
