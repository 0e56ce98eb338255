// The walk that compares our declaration document with the official
// program's own, element by element and attribute by attribute, with a list
// of the differences we mean (by path, "[*]" standing for any item number).
// Values are compared after folding case, accents and blanks at both ends.
// The strict walk also reports what the official document carries and ours
// lacks (and the reverse); the lenient one looks only at what both carry.
#ifndef DODU_TESTS_HANDOVER_XML_WALK_H_
#define DODU_TESTS_HANDOVER_XML_WALK_H_

#include <cctype>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace dodu::handover::testing {

// Case, accents (UTF-8 Latin letters) and blanks at both ends folded away.
inline std::string Fold(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0xC3 && i + 1 < s.size()) {
      // U+00C0..U+00FF: C3 80..BF; folded to the small letter's code.
      unsigned n = (0xC0u + (static_cast<unsigned char>(s[++i]) & 0x3Fu)) | 0x20u;
      const char* map = "aaaaaaaceeeeiiii-nooooo-ouuuuy-";  // 0xE0..0xFE
      char f = n >= 0xE0 && n - 0xE0 < 31 ? map[n - 0xE0] : '?';
      out += f;
    } else {
      out += static_cast<char>(std::tolower(c));
    }
  }
  size_t b = out.find_first_not_of(' '), e = out.find_last_not_of(' ');
  return b == std::string::npos ? "" : out.substr(b, e - b + 1);
}

struct XmlWalk {
  bool strict = false;
  std::vector<std::string> problems;
  std::map<std::string, std::string> reasons;  // "path@attribute" -> why ours differs
  std::set<std::string> used;
  size_t compared = 0, equal = 0;

  bool Excused(const std::string& key) {
    for (const auto& [pattern, why] : reasons) {
      (void)why;
      size_t star = pattern.find("[*]");
      bool match = star == std::string::npos ? pattern == key : false;
      if (star != std::string::npos) {
        size_t close = key.find(']', star);
        match = key.compare(0, star, pattern, 0, star) == 0 && close != std::string::npos &&
                key.substr(close + 1) == pattern.substr(star + 3);
      }
      if (match) {
        used.insert(pattern);
        return true;
      }
    }
    return false;
  }

  void Compare(const pugi::xml_node& ours, const pugi::xml_node& official,
               const std::string& path) {
    // Attributes both carry: same order, same folded value.
    std::vector<std::string> a_ours, a_official;
    for (auto a : official.attributes()) {
      if (ours.attribute(a.name())) {
        a_official.push_back(a.name());
      } else if (strict && !Excused(path + "@" + a.name())) {
        problems.push_back(path + "@" + a.name() + ": missing in ours (official \"" +
                           a.value() + "\")");
      }
    }
    for (auto a : ours.attributes()) {
      if (official.attribute(a.name())) {
        a_ours.push_back(a.name());
      } else if (strict && !Excused(path + "@" + a.name())) {
        problems.push_back(path + "@" + a.name() + ": only in ours");
      }
    }
    if (a_ours != a_official) problems.push_back(path + ": attribute order differs");
    for (const std::string& name : a_ours) {
      std::string mine = Fold(ours.attribute(name.c_str()).value());
      std::string theirs = Fold(official.attribute(name.c_str()).value());
      const std::string key = path + "@" + name;
      ++compared;
      if (mine == theirs) {
        ++equal;
      } else if (!Excused(key)) {
        problems.push_back(key + ": ours \"" + mine + "\", official \"" + theirs + "\"");
      }
    }
    // Children both carry, in order; items matched one by one.
    std::vector<pugi::xml_node> c_ours, c_official;
    for (auto c : official.children()) {
      if (c.type() != pugi::node_element) continue;
      if (ours.child(c.name())) {
        c_official.push_back(c);
      } else if (strict && !Excused(path + "/" + c.name())) {
        problems.push_back(path + "/" + c.name() + ": element missing in ours");
      }
    }
    for (auto c : ours.children()) {
      if (c.type() != pugi::node_element) continue;
      if (official.child(c.name())) {
        c_ours.push_back(c);
      } else if (strict && !Excused(path + "/" + c.name())) {
        problems.push_back(path + "/" + c.name() + ": element only in ours");
      }
    }
    std::vector<std::string> n_ours, n_official;
    for (auto c : c_ours) n_ours.push_back(c.name());
    for (auto c : c_official) n_official.push_back(c.name());
    if (n_ours != n_official) {
      problems.push_back(path + ": element order or count differs");
      return;
    }
    std::map<std::string, int> seen;
    for (size_t i = 0; i < c_ours.size(); ++i) {
      std::string name = c_ours[i].name();
      int k = seen[name]++;
      Compare(c_ours[i], c_official[i],
              path + "/" + name + (name == "item" ? "[" + std::to_string(k) + "]" : ""));
    }
  }
};

}  // namespace dodu::handover::testing

#endif  // DODU_TESTS_HANDOVER_XML_WALK_H_
