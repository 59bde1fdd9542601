// Whole files read and written as bytes, and the files of a folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The file's bytes; "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& Path);
// Replaces the file's content with Bytes, making missing parent folders where it can.
void WriteFile(const std::filesystem::path& Path, const std::string& Bytes);
// The regular files in Folder (names only), sorted.
std::vector<std::string> FilesIn(const std::filesystem::path& Folder);
