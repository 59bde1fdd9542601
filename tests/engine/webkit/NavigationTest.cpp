/*
 * Checks how the embedded browser treats navigations and origins. Each URI is shown, handed to the
 * outside opener or refused, and only the program's own origins count as its own.
 */
#include <gtest/gtest.h>

#include "engine/webkit/Navigation.h"

namespace {

TEST(NavigationTest, OnlyTheTwoSchemesShowAndWebLinksGoOutside) {
  struct TCase {
    const char* Uri;
    TNavigationVerdict Verdict;
  } Cases[] = {
      {"client://Ordwell/GetSoftwareVersion?SoftwareID=3", TNavigationVerdict::Allow},
      {"files://Res/Index.html", TNavigationVerdict::Allow},
      {"CLIENT://Ordwell/x", TNavigationVerdict::Allow},
      {"http://example.com/", TNavigationVerdict::OpenExternally},
      {"HTTPS://example.com/a?b", TNavigationVerdict::OpenExternally},
      {"file:///etc/passwd", TNavigationVerdict::Refuse},
      {"about:blank", TNavigationVerdict::Refuse},
      {"javascript:alert(1)", TNavigationVerdict::Refuse},
      {"data:text/html,x", TNavigationVerdict::Refuse},
      {"ordwell-ext://call/", TNavigationVerdict::Refuse},
      {"clientx://Ordwell/", TNavigationVerdict::Refuse},
      {"", TNavigationVerdict::Refuse},
  };
  // Schemes match case-insensitively but as a whole: clientx is refused, and so is ordwell-ext
  // even though extension calls use it.
  for (const auto& Case : Cases) EXPECT_EQ(ClassifyNavigation(Case.Uri), Case.Verdict) << Case.Uri;
}

TEST(NavigationTest, OnlyTheProgramsOwnOriginsMayReadAnswers) {
  EXPECT_TRUE(IsOwnOrigin("files://res"));
  EXPECT_TRUE(IsOwnOrigin("client://ordwell"));
  EXPECT_FALSE(IsOwnOrigin("null"));
  EXPECT_FALSE(IsOwnOrigin(""));
  EXPECT_FALSE(IsOwnOrigin("http://evil.example"));
  // Origins match exactly, so a host that merely starts with ordwell is refused.
  EXPECT_FALSE(IsOwnOrigin("client://ordwell.evil"));
}

}  // namespace
