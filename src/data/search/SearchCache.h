// The search index kept between runs in the user's cache ($XDG_CACHE_HOME/ordwell/), one file
// per database path, private to the user and replaced whole. It names the database and the
// mark the file had when the index was current (SearchFileMark.h): a file whose mark differs
// now was changed by someone while the index was not looking, and its index is built again.
// A cache file that is damaged, cut short, of another format or of another database is never
// used (its items' part is summed in blocks, each checked when a search first reads it, so that
// a start does not read the whole file); one that cannot be written is simply not kept.
#pragma once

#include <memory>
#include <string>

#include "data/search/SearchFileMark.h"
#include "data/search/SearchSnapshot.h"

// The cache file of the database DataBaseFile; "" for a database without a file path.
std::string SearchCacheFileName(const std::string& DataBaseFile);

// Writes Snapshot, current at Mark, as the index of DataBaseFile. Raises std::runtime_error
// when the file cannot be written (the cache folder read-only, the disk full, ...).
void WriteSearchCache(const std::string& DataBaseFile, const TKTSearchFileMark& Mark,
                      const TKTSearchSnapshot& Snapshot);

// The index kept for DataBaseFile at exactly Mark; null when there is none or it cannot be
// trusted.
std::shared_ptr<TKTSearchSnapshot> ReadSearchCache(const std::string& DataBaseFile,
                                                   const TKTSearchFileMark& Mark);

// Every row of the database file DataBaseFile indexed, read through a read-only connection of
// its own: the preparing thread's, while the caller's connection goes on.
std::shared_ptr<TKTSearchSnapshot> BuildSearchSnapshotOfFile(const std::string& DataBaseFile);
