// The HTML report of one software written from arbitrary stored texts: every text is
// escaped, so the report has exactly the markup it has with plain texts.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "data/records/IDataAccess.h"
#include "data/sqlite/DataBase.h"

namespace {

// Stores the six texts with one item each of itNeed, itFixed and itBug, has the software's export
// write its report to report.html in the fuzz folder, then reads the file back whole and removes
// it, so each run starts without the previous report. A nonzero return from the export stops the
// run.
std::string Report(const std::vector<std::string>& Texts) {
  const std::int32_t SoftwareID = StoreTexts(Texts, {itNeed, itFixed, itBug}).SoftwareID;
  const std::string File = FuzzFolder() + "report.html";
  FuzzCheck(GlobalDataAccess->GetSoftwares()->ExportSoftware(SoftwareID, File) == 0,
            "export failed");
  std::ifstream Stream(File, std::ios::binary);
  std::string Bytes((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
  std::filesystem::remove(File);
  return Bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static const bool Opened = (OpenFuzzDataBase(), true);
  (void)Opened;
  // Built once per process, after the database is opened on the line above: the markup counts of a
  // report whose six stored texts are all "x", the baseline every input's report must match.
  static const TMarkupCount Plain = CountMarkup(Report(std::vector<std::string>(6, "x")));

  // SplitFields always gives exactly six texts, the six slots StoreTexts fills, so short inputs
  // leave the later texts empty.
  const std::string Bytes = Report(SplitFields(Data, Size, 6));
  // Checking both the start of the page and its closing tags shows the export wrote the whole page
  // rather than stopping partway through.
  FuzzCheck(Bytes.starts_with("<!DOCTYPE html>"), "the report does not start its page");
  FuzzCheck(Bytes.ends_with("</div></div></body></html>"), "the report is cut short");
  FuzzCheck(IsUtf8(Bytes), "the report is not UTF-8");
  const TMarkupCount Got = CountMarkup(Bytes);
  FuzzCheck(Got == Plain, "report markup changed by stored text: " + Describe(Got) +
                              " instead of " + Describe(Plain));
  return 0;
}
