// The pages' style sheet in both schemes: every colour is a custom property, the dark scheme
// gives each one its own value, and every pair of text and background the pages use keeps
// at least 4.5:1 contrast in both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/ProgramDir.h"

namespace {

using TKTPalette = std::map<std::string, std::string>;

std::string StyleSheet() {
  std::ifstream File(InterfacesDir() + "ordwell.css");
  std::stringstream Text;
  Text << File.rdbuf();
  return Text.str();
}

// The "--name: #rrggbb" declarations of the first ":root { ... }" at or after From.
TKTPalette RootColours(const std::string& Css, std::size_t From) {
  TKTPalette Palette;
  const std::size_t Open = Css.find(":root {", From);
  if (Open == std::string::npos) return Palette;
  const std::string Block = Css.substr(Open, Css.find('}', Open) - Open);
  const std::regex Declaration(R"(--([a-z-]+):\s*(#[0-9a-fA-F]{6})\s*;)");
  for (std::sregex_iterator It(Block.begin(), Block.end(), Declaration), End; It != End; ++It)
    Palette[(*It)[1]] = (*It)[2];
  return Palette;
}

// Relative luminance of "#rrggbb", as the contrast rules define it.
double Luminance(const std::string& Colour) {
  double Sum = 0;
  const double Weights[] = {0.2126, 0.7152, 0.0722};
  for (int I = 0; I < 3; ++I) {
    const double C = std::stoi(Colour.substr(1 + 2 * I, 2), nullptr, 16) / 255.0;
    Sum += Weights[I] * (C <= 0.03928 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4));
  }
  return Sum;
}

double Contrast(const std::string& A, const std::string& B) {
  const double La = Luminance(A);
  const double Lb = Luminance(B);
  return (std::max(La, Lb) + 0.05) / (std::min(La, Lb) + 0.05);
}

class PageStyleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Css = StyleSheet();
    ASSERT_FALSE(Css.empty());
    const std::size_t Dark = Css.find("@media (prefers-color-scheme: dark)");
    ASSERT_NE(std::string::npos, Dark);
    Light = RootColours(Css, 0);
    DarkOnly = RootColours(Css, Dark);
    DarkScheme = Light;
    for (const auto& [Name, Colour] : DarkOnly) DarkScheme[Name] = Colour;
  }

  std::string Css;
  TKTPalette Light;
  TKTPalette DarkOnly;
  TKTPalette DarkScheme;
};

TEST_F(PageStyleTest, EveryColourIsAPropertyThatTheDarkSchemeSetsAgain) {
  ASSERT_FALSE(Light.empty());
  for (const auto& [Name, Colour] : Light) EXPECT_TRUE(DarkOnly.count(Name)) << "--" << Name;
  // Outside the two palettes no rule names a colour of its own.
  std::string Rules = Css;
  for (std::size_t At = 0; (At = Rules.find(":root {", At)) != std::string::npos;)
    Rules.erase(At, Rules.find('}', At) - At);
  std::smatch Literal;
  EXPECT_FALSE(std::regex_search(Rules, Literal, std::regex(R"(#[0-9a-fA-F]{3,8}\b|rgba?\()")))
      << Literal.str();
}

TEST_F(PageStyleTest, TextKeepsItsContrastInBothSchemes) {
  // Text colour, then the backgrounds it is shown on.
  const std::pair<const char*, std::vector<const char*>> Pairs[] = {
      {"text", {"bg", "panel", "hover", "row-hover", "accent-soft", "input-bg", "mark"}},
      {"muted", {"bg", "panel", "row-hover", "accent-soft"}},
      {"accent", {"bg", "panel", "accent-soft", "row-hover"}},
      {"danger", {"bg", "panel", "danger-soft"}},
      {"on-accent", {"accent", "accent-hover"}},
  };
  for (const TKTPalette* Scheme : {&Light, &DarkScheme}) {
    const char* SchemeName = Scheme == &Light ? "light" : "dark";
    for (const auto& [Text, Backgrounds] : Pairs) {
      for (const char* Background : Backgrounds) {
        ASSERT_TRUE(Scheme->count(Text) && Scheme->count(Background)) << Text << Background;
        EXPECT_GE(Contrast(Scheme->at(Text), Scheme->at(Background)), 4.5)
            << SchemeName << ": --" << Text << " on --" << Background;
      }
    }
  }
}

// The focus ring is a control's only mark of the keyboard: it stands out (3:1, as for any
// part of a control) from every background a control sits on, and inside a group of buttons,
// which clips what lies outside a button, it is drawn within the button.
TEST_F(PageStyleTest, TheFocusRingIsPlainInBothSchemesAndInsideGroups) {
  for (const TKTPalette* Scheme : {&Light, &DarkScheme}) {
    for (const char* Background : {"bg", "panel", "hover", "row-hover", "accent-soft"}) {
      EXPECT_GE(Contrast(Scheme->at("focus"), Scheme->at(Background)), 3.0)
          << (Scheme == &Light ? "light" : "dark") << ": --focus on --" << Background;
    }
  }
  EXPECT_NE(std::string::npos, Css.find(".Toolbar .Group button:focus-visible { outline-offset: -"))
      << "a group's buttons draw their ring inside";
}

}  // namespace
