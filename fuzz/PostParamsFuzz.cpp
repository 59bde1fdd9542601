// Raw post bodies: the first element read up to a zero byte and split into entries; the
// adding commands' fields decoded from it.
#include <glib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "browser/UrlParams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string Body(reinterpret_cast<const char*>(Data), Size);
  // The first byte, when present, chooses how many further elements follow the body.
  const std::size_t Extra = Size > 0 ? Data[0] % 3 : 0;
  std::vector<std::string> Elements{Body};
  for (std::size_t I = 0; I < Extra; ++I) Elements.push_back("edtNotes=second&SoftwareID=99");

  TKTParamList Params;
  FuzzCheck(ReadPostParams(MakeFakePostData(Elements), Params), "post data not read");
  const std::string Read = Body.substr(0, Body.find('\0'));
  if (Read.find('"') == std::string::npos) {
    std::string Joined;
    for (std::size_t I = 0; I < Params.Entries().size(); ++I) {
      if (I > 0) Joined += '&';
      Joined += Params.Entries()[I];
    }
    FuzzCheck(Joined == Read, "the entries are not the body up to its first zero byte");
  }
  // Only the first element counts.
  std::string Lower = Read;
  for (char& C : Lower) C = static_cast<char>(g_ascii_tolower(C));
  if (Lower.find("softwareid") == std::string::npos && Read.find('"') == std::string::npos) {
    FuzzCheck(!Params.Has("SoftwareID"), "a later element was read");
  }
  for (const char* Name :
       {"edtVersionString", "edtVersionName", "edtNotes", "edtSortDescription"}) {
    try {
      FuzzCheck(IsUtf8(DecodeParam(Params.Value(Name))), "a decoded field is not UTF-8");
    } catch (const std::runtime_error&) {
      // An undecodable escape ends the command with a message; nothing else may escape.
    }
  }
  for (const char* Name : {"rgStatus", "ItemType", "SoftwareID", "VersionID"}) {
    Params.IntValue(Name, -1);
  }

  TKTParamList None;
  FuzzCheck(!ReadPostParams(nullptr, None) && None.Entries().empty(), "absent post data read");
  FuzzCheck(!ReadPostParams(MakeFakePostData({}), None) && None.Entries().empty(),
            "post data without elements read");
  return 0;
}
