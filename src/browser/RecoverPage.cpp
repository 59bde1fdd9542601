/*
 * Builds the recover page as one HTML string from DataStore().Orphans(). Each group becomes a
 * section with a heading, Restore and Delete for good buttons, and lists of its orphaned versions
 * and items. Row texts and product names go through AppendHtmlText, and numbers through
 * std::to_string.
 */
#include "browser/RecoverPage.h"

#include "base/HtmlText.h"
#include "browser/PageWriter.h"
#include "data/Store.h"

namespace {

void AppendRows(std::string& Out, const char* Caption, const std::vector<TKTOrphan>& Rows) {
  // An empty list writes nothing, not even its heading, so a group without versions shows only its
  // items.
  if (Rows.empty()) return;
  Out += "<h3>" + std::string(Caption) + " (" + std::to_string(Rows.size()) +
         ")</h3><ul class=\"List\">";
  for (const TKTOrphan& Row : Rows) {
    Out += "<li><span class=\"ID\">" + std::to_string(Row.ID) + "</span> ";
    AppendHtmlText(Out, Row.Text);
    Out += "</li>";
  }
  Out += "</ul>";
}

void AppendGroup(std::string& Out, const TKTOrphanGroup& Group) {
  // DeleteOrphans receives four arguments: the two IDs plus the counts of versions and items. For
  // example, software 3, version 7, 2 versions and 15 items give "3, 7, 2, 15". RestoreOrphans
  // receives only the two IDs.
  const std::string Owner =
      std::to_string(Group.SoftwareID) + ", " + std::to_string(Group.VersionID) + ", " +
      std::to_string(Group.Versions.size()) + ", " + std::to_string(Group.Items.size());
  Out += "<section class=\"RecoverGroup\" data-software=\"" + std::to_string(Group.SoftwareID) +
         "\" data-version=\"" + std::to_string(Group.VersionID) + "\"><h2>";
  // A product group's heading shows only its number; a version group's heading adds the product's
  // name, looked up in the store.
  if (Group.IsProduct()) {
    Out += "Deleted product " + std::to_string(Group.SoftwareID);
  } else {
    Out += "Deleted version " + std::to_string(Group.VersionID) + " of ";
    AppendHtmlText(Out, DataStore().Softwares()->GetSoftwareName(Group.SoftwareID));
  }
  Out +=
      "</h2><nav class=\"Toolbar\"><button type=\"button\" class=\"Primary\" "
      "onclick=\"RestoreOrphans(" +
      std::to_string(Group.SoftwareID) + ", " + std::to_string(Group.VersionID) +
      ")\">Restore</button><button type=\"button\" class=\"Danger\" onclick=\"DeleteOrphans(" +
      Owner + ")\">Delete for good</button></nav>";
  AppendRows(Out, "Versions", Group.Versions);
  AppendRows(Out, "Items", Group.Items);
  Out += "</section>";
}

}  // namespace

std::string BuildRecoverPage() {
  std::string Out =
      "<!DOCTYPE html>\r\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Recover</title>"
      "<link rel=\"stylesheet\" href=\"files://Res/ordwell.css\">"
      "<script src=\"files://Res/ordwell.js\"></script></head><body class=\"Recover\">"
      "<header class=\"PageHeader\"><div class=\"Crumbs\">Tools</div><h1>Recover</h1>"
      "<p>Versions and items whose product or version was deleted. Restore gives them back "
      "their product or version under its old number; Delete for good removes them.</p>"
      "</header><main>";
  // Groups are written in the order Orphans returns them.
  const std::vector<TKTOrphanGroup> Groups = DataStore().Orphans();
  // With no groups, a single explanatory paragraph is written and the loop below adds nothing.
  if (Groups.empty())
    Out +=
        "<p class=\"Empty\">Nothing to recover: every version and item belongs to a product "
        "and version that exist.</p>";
  for (const TKTOrphanGroup& Group : Groups) AppendGroup(Out, Group);
  // The page ends with CR LF, as text finished by TKTPageWriter does.
  Out += "</main></body></html>\r\n";
  return Out;
}
