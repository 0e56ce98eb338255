/*
 * Runs the income lists of screen 1 one after another inside one frame, each browsed by EDITA with
 * its own profile. The totals block under the lists is drawn from the income work area and the
 * open declaration's variables. HasDependants reads the people area to decide whether the
 * dependants' lists 13 and 14 are offered. While RENDPJ runs, env.changed is wrapped so that every
 * change also redraws the totals block; a scoped guard puts the previous hook back however the
 * loop ends.
 */
#include "entry/income_screen.h"

#include <functional>

#include "core/codepage.h"
#include "core/picture.h"
#include "entry/edita.h"
#include "entry/internal/income_rows.h"
#include "store/work_areas.h"

namespace dodu::entry {
namespace {

using core::Cp850;
using core::Decimal;

// Each amount takes 12 cells; the heading's spacing and the half widths of 40 and 38 in
// DrawIncomeBlock assume this.
constexpr char kBlockMoney[] = "@Ez 9,999,999.99";  // 12 cells
constexpr int kFrameTop = 1, kFrameBottom = 23;
constexpr int kBlockTop = 16;
constexpr int kFooterRow = 24;

// One list: its option number, the profile EDITA browses, and the profile option passed along with
// it.
struct ListOf {
  int option;
  int profile;
  int profile_option;
};

// This order is the Tab order between lists.
constexpr ListOf kLists[] = {{11, kIncomeProfile, 0},
                             {12, kCumulativeProfile, kTitularLines},
                             {13, kDependantIncomeProfile, 0},
                             {14, kCumulativeProfile, kDependantLines}};

std::string Money(const Decimal& d) { return core::Transform(d, kBlockMoney); }

// Only lengthens: a longer string is kept whole and would push the rest of its row right.
std::string Pad(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

}  // namespace

// Any option outside 11..14 gets an empty title.
std::string IncomeListTitle(int option) {
  switch (option) {
    case 11:
      return Cp850("RENDIMENTOS TRIBUTÁVEIS E ISENTOS RECEBIDOS DE PESSOAS JURÍDICAS");
    case 12:
      return Cp850(
          "(RRA) RENDIMENTOS TRIBUTÁVEIS DE PESSOA JURÍDICA RECEBIDOS ACUMULADAMENTE ");
    case 13:
      return Cp850("TODOS OS RENDIMENTOS RECEBIDOS E IMPOSTOS PAGOS PELOS DEPENDENTES");
    case 14:
      return Cp850(
          "(RRA) REND.TRIBUTÁVEIS DE P.JURÍDICA RECEBIDO ACUMULADAMENTE P/DEPENDENTES");
  }
  return "";
}

// A person without CODIDEPEN does not count, and neither a closed area nor a read error counts as
// having dependants.
bool HasDependants(EntryContext& ec) {
  store::WorkArea* area = ec.areas.Get(store::kPeopleArea);
  if (area == nullptr) return false;
  Result<WorkRows> rows = WorkRows::Read(*area);
  if (!rows.ok()) return false;
  for (const core::Variables* p : rows->rows()) {
    if (p->Has("CODIDEPEN") && p->Number("CODIDEPEN") < Decimal::FromInt(98)) return true;
  }
  return false;
}

// A closed or unreadable area leaves rows empty, so the block is built from `vars` alone.
tax::IncomeBlock IncomeBlockFor(EntryContext& ec, const core::Variables& vars) {
  store::WorkArea* area = ec.areas.Get(store::kIncomeArea);
  WorkRows rows;
  if (area != nullptr) {
    Result<WorkRows> read = WorkRows::Read(*area);
    if (read.ok()) rows = std::move(*read);
  }
  return tax::IncomeBlockOf(rows.rows(), vars);
}

void DrawIncomeBlock(screen::Toolkit& tk, const tax::IncomeBlock& b, int top) {
  const auto attr = static_cast<screen::Attr>(tk.colours().COR_TEL1);
  struct Row {
    const char* label;
    Decimal titular, dependants;
  };
  const Row income[] = {{"P. Jurídica", b.titular.company, b.dependants.company},
                        {"13ro Salário", b.titular.thirteenth, b.dependants.thirteenth},
                        {"P.Físi/Exter.", b.titular.individuals, b.dependants.individuals},
                        {"Receb. Acumul.", b.titular.cumulative, b.dependants.cumulative},
                        {"Isentos", b.titular.exempt, b.dependants.exempt},
                        {"Trib. Fonte", b.titular.exclusive, b.dependants.exclusive}};
  const Row taxes[] = {{"Rec. Fonte", b.titular.withheld, b.dependants.withheld},
                       {"Prev./INSS", b.titular.social_security, b.dependants.social_security},
                       {"Carnê Leão", b.titular.carne_leao, b.dependants.carne_leao},
                       {"Retido RRA", b.titular.rra_withheld, b.dependants.rra_withheld},
                       {"Devido RRA", b.titular.rra_due, b.dependants.rra_due},
                       {"Exterior", b.abroad, Decimal()}};
  // Left the income (label of 14 cells), right the taxes (11), each with the
  // titular's and the dependants' amount in 12 cells.
  const std::string heading = "     Titular Dependentes";
  // 14 + 24 cells padded to 40, then 11 + 24 padded to 38: 78 cells starting at column 1, inside
  // the frame's columns 0..79.
  tk.Write(top, 1, Pad(Pad("", 14) + heading, 40) + Pad(Pad("", 11) + heading, 38), attr);
  for (int i = 0; i < 6; ++i) {
    std::string left =
        Pad(Cp850(income[i].label), 14) + Money(income[i].titular) + Money(income[i].dependants);
    // The last tax row ("Exterior") has no dependants' amount; 12 blanks keep the row's width.
    std::string right = Pad(Cp850(taxes[i].label), 11) + Money(taxes[i].titular) +
                        (i == 5 ? std::string(12, ' ') : Money(taxes[i].dependants));
    tk.Write(top + 1 + i, 1, Pad(left, 40) + Pad(right, 38), attr);
  }
}

Result<screen::Key> RENDPJ(EntryContext& ec, const ProfileRegistry& registry, IncomeEnv& env,
                           int option) {
  if (env.vars == nullptr) return Status::Invalid("no declaration is open");
  std::vector<ListOf> lists;
  const bool dependants = HasDependants(ec);
  for (const ListOf& l : kLists) {
    if (l.option >= 13 && !dependants) continue;
    lists.push_back(l);
  }
  // An option that was filtered out, such as 13 without dependants, leaves `at` at 0, so the
  // screen opens on list 11.
  size_t at = 0;
  for (size_t i = 0; i < lists.size(); ++i) {
    if (lists[i].option == option) at = i;
  }
  screen::Toolkit& tk = ec.tk;
  const auto attr = static_cast<screen::Attr>(tk.colours().COR_TEL1);
  // The hook is copied before env.changed is replaced, so the new hook calls the previous one and
  // not itself.
  const std::function<void()> outer = env.changed;
  // Put back whatever way the lists end (a key script running out throws).
  struct Restore {
    IncomeEnv& env;
    const std::function<void()>& outer;
    ~Restore() { env.changed = outer; }
  } restore{env, outer};
  // Captures locals by reference; this is only sound because Restore removes the hook before
  // RENDPJ returns.
  env.changed = [&]() {
    if (outer) outer();
    DrawIncomeBlock(tk, IncomeBlockFor(ec, *env.vars), kBlockTop);
  };
  Result<screen::Key> result = screen::Key::Esc();
  for (;;) {
    const ListOf& l = lists[at];
    // Every change of list clears rows 1..24 and redraws the frame and footer before the browser
    // refreshes.
    tk.Fill(kFrameTop, 0, kFooterRow, 79, ' ', attr);
    tk.Frame(kFrameTop, 0, kFrameBottom, 79, attr, IncomeListTitle(l.option));
    tk.Write(kFooterRow, 1, "Alt F1=Tela Aux. Alt +=Todos campos ", attr);
    env.Refresh(ec);
    Result<screen::Key> key = EDITA(ec, registry, l.profile, l.profile_option);
    if (!key.ok()) {
      result = key;
      break;
    }
    // Tab on the last list, or Shift Tab on the first, falls through and ends the screen with that
    // key. For example, with lists {11, 12} and `at` = 1, Tab returns Tab.
    if (key->type == screen::KeyType::kTab && at + 1 < lists.size()) {
      ++at;
      continue;
    }
    if (key->type == screen::KeyType::kShiftTab && at > 0) {
      --at;
      continue;
    }
    result = key;
    break;
  }
  return result;
}

}  // namespace dodu::entry
