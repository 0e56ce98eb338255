/*
 * Decides each asset item's JA_FEZ mark and abroad flag I7_7, and in check mode also collects
 * findings. RunAssetPass walks the asset lines in order. For each numbered item it settles whether
 * the item is abroad and looks for a missing dependant CPF where the mark depends on it. MarkOf
 * then picks the mark, and an AssetMark is recorded only when the mark or the flag changed.
 * AssetPending and NeedsDetails use the same code groups, so the pending test agrees with the
 * marks.
 */
#include "housekeeping/asset_pass.h"

#include <initializer_list>
#include <utility>

#include "housekeeping/internal/check_rows.h"
#include "housekeeping/internal/field_reads.h"

namespace dodu::housekeeping {
namespace {

using field::Blank;
using field::Int;
using field::Text;

// Every asset finding points at this screen and option.
constexpr int kAssetScreen = 5;
constexpr int kAssetOption = 51;

// Both ends of each range are included, so {99, 99} is the single code 99.
bool In(int code, std::initializer_list<std::pair<int, int>> ranges) {
  for (auto [lo, hi] : ranges) {
    if (code >= lo && code <= hi) return true;
  }
  return false;
}

bool Property(int code) { return code >= 1 && code <= 19; }
bool Registration(int code) { return code >= 21 && code <= 23; }
bool AlwaysComplete(int code) {
  return In(code, {{24, 29}, {46, 49}, {62, 68}, {80, 94}, {99, 99}});
}
bool IdentifiedGroup(int code) {
  return In(code, {{31, 32}, {39, 39}, {45, 45}, {51, 54}, {59, 59}, {69, 79}, {95, 97}});
}
bool Account(int code) { return code == 41 || code == 61; }

// Returns false if any listed field is blank. An empty list gives true.
bool Has(const core::Variables& a, std::initializer_list<const char*> fields) {
  for (const char* f : fields) {
    if (Blank(a, f)) return false;
  }
  return true;
}

// The address fields are needed for every property. Abroad, the code-specific fields are replaced
// by the registry book and the date. Example: code 16 in Brazil needs only the address and
// DATA_IMO.
bool PropertyComplete(const core::Variables& a, int code, bool abroad) {
  const bool address = Has(a, {"ENDEIMO", "NUMIMO", "BAIRIMO", "MUNICIMO", "AREAIMO", "UNIDADE"});
  if (abroad) return address && Has(a, {"LIVRORG", "DATA_IMO"});
  switch (code) {
    case 17:
      return address;
    case 14:
      return address && Has(a, {"REG_NIRF", "DATA_IMO"});
    case 16:
      return address && Has(a, {"DATA_IMO"});
    default:
      return address && Has(a, {"DATA_IMO", "REG_IPTU"});
  }
}

// The mark of the item, nullopt when the pass leaves it as it is.
std::optional<std::string> MarkOf(const core::Variables& a, int code, bool abroad,
                                  bool cpf_missing, AssetPassMode mode) {
  // The code groups do not overlap. Codes such as 20, 30, 40, 50, 60 and 98 fall through to
  // nullopt.
  if (Property(code)) return PropertyComplete(a, code, abroad) ? "S" : "P";
  if (Registration(code)) {
    const char* reg = code == 21 ? "RENAVAM" : (code == 22 ? "REG_AVI" : "REG_BAR");
    return Has(a, {reg}) ? "S" : "N";
  }
  if (AlwaysComplete(code)) return "S";
  if (IdentifiedGroup(code)) {
    // Returning nullopt makes the caller keep the stored mark.
    if (abroad && mode == AssetPassMode::kMarksOnly) return std::nullopt;
    // A missing dependant CPF outweighs being abroad: in check mode such an item gets "N".
    if (cpf_missing) return "N";
    return abroad || Has(a, {"CPF_CNPJ"}) ? "S" : "N";
  }
  if (Account(code)) {
    if (cpf_missing) return "P";
    return Has(a, {"AGENCBAN", "CONTABAN", "DVBAN", "CPF_CNPJ", "NROBANCO"}) ? "S" : "P";
  }
  return std::nullopt;
}

bool AbroadByCountry(const core::Variables& a) {
  const std::string country = Text(a, "I7_8");
  // A blank country or "105" counts as not abroad.
  return !country.empty() && country != "105";
}

// Only ASCII letters change, so accented bytes in a description never match the words.
std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

Finding AssetFinding(int code, std::string suffix, uint32_t recno, int column) {
  return rows::At(code, std::move(suffix), kAssetScreen, kAssetOption, column,
                  static_cast<int>(recno));
}

}  // namespace

bool NeedsDetails(int code, bool abroad) {
  return Property(code) || Registration(code) || Account(code) ||
         (IdentifiedGroup(code) && !abroad);
}

bool AssetPending(const core::Variables& asset) {
  if (Int(asset, "I7_1") == 0) return false;
  const std::string mark = Text(asset, "JA_FEZ");
  // A filled mark decides on its own. Only a blank mark falls back to whether the code needs
  // details.
  if (mark == "N" || mark == "P") return true;
  if (!mark.empty()) return false;
  const bool abroad = Text(asset, "I7_7") == "S" || AbroadByCountry(asset);
  return NeedsDetails(Int(asset, "I7_5"), abroad);
}

std::optional<std::string> MissingDependantCpf(const core::Variables& asset,
                                               const InputRows& people, int item) {
  bool dependants = false, spouse = false;
  for (const InputRow& p : people) {
    const int code = Int(p.fields, "CODIDEPEN");
    // A declaration with only codes 98 and above counts as having no dependants.
    if (code >= 98) continue;  // alimony recipients and heirs
    dependants = true;
    if (code == 11) spouse = true;
  }
  if (!dependants || !Blank(asset, "CPFDEP")) return std::nullopt;
  struct Word {
    const char* word;
    const char* article;
    bool spouse_only;
  };
  static constexpr Word kWords[] = {
      {"FILHO", "o ", false},   {"FILHA", "a ", false},   {"ESPOSA", "a ", true},
      {"MARIDO", "o ", true},   {"CONJUGE", "o ", true},  {"DEPENDENTE", "o ", false},
  };
  const std::string description = Upper(Text(asset, "I7_2"));
  // The first word in table order wins. "CONTA DA ESPOSA" gives nothing when the spouse is not a
  // dependant.
  for (const Word& w : kWords) {
    if (w.spouse_only && !spouse) continue;
    if (description.find(w.word) == std::string::npos) continue;
    return std::string("Falta colocar o cpf d") + w.article + w.word + " no Item " +
           std::to_string(item);
  }
  return std::nullopt;
}

AssetPass RunAssetPass(const AssetPassInput& in, AssetPassMode mode) {
  AssetPass out;
  const bool check = mode == AssetPassMode::kCheck;
  for (const InputRow& row : in.assets) {
    const core::Variables& a = row.fields;
    const int item = Int(a, "I7_1");
    const std::string was_abroad = Text(a, "I7_7");
    std::string abroad_mark = was_abroad;
    // Continuation lines keep their own flag, but their values still count toward abroad_total
    // below.
    if (item != 0 && abroad_mark.empty() && AbroadByCountry(a)) abroad_mark = "S";
    const bool abroad = abroad_mark == "S";
    if (abroad) out.abroad_total += field::Num(a, "I7_4");
    if (item == 0) continue;  // goes on with the item above

    const int code = Int(a, "I7_5");
    const std::string n = std::to_string(item);
    // This counts codes 1 to 28, which is wider than Property's 1 to 19.
    if (code >= 1 && code <= 28) ++out.property_items;
    if (check) {
      const core::Decimal before = field::Num(a, "I7_3"), after = field::Num(a, "I7_4");
      const core::Decimal cent = core::Decimal::FromScaled(1, 2);
      if (code == 0) out.findings.push_back(AssetFinding(83, " codigo do bem no Item " + n, row.recno, 5));
      if (in.final_estate && !before.IsZero() && after.IsZero()) {
        out.findings.push_back(AssetFinding(93, " no Item " + n, row.recno, 4));
      }
      // Flags a current value of exactly 0,01 when the previous value was higher.
      if (after == cent && before > cent) {
        out.findings.push_back(AssetFinding(
            99, "Verifique o valor de R$ 0,01 na Declaracao de Bens - Item " + n, row.recno, 0));
      }
    }

    // The dependant's CPF is looked for only where the mark depends on it.
    bool cpf_missing = false;
    // Codes 51 and 52 are in the identified group but skip the lookup. Abroad items in marks-only
    // mode skip it because MarkOf ignores the result.
    if ((IdentifiedGroup(code) && code != 51 && code != 52 &&
         !(abroad && mode == AssetPassMode::kMarksOnly)) ||
        Account(code)) {
      if (std::optional<std::string> text = MissingDependantCpf(a, in.people, item)) {
        cpf_missing = true;
        if (check) out.findings.push_back(AssetFinding(99, *text, row.recno, 6));
      }
    }
    const std::string was_mark = Text(a, "JA_FEZ");
    const std::string mark = MarkOf(a, code, abroad, cpf_missing, mode).value_or(was_mark);
    // Flags an item as incomplete when its mark is "N" or "P", or when the mark is blank and its
    // code needs details.
    if (check && (mark == "N" || mark == "P" || (mark.empty() && NeedsDetails(code, abroad)))) {
      out.findings.push_back(
          AssetFinding(83, " informacoes na declaracao de Bens no Item " + n, row.recno, 0));
    }
    // Rows whose mark and flag are both unchanged produce no AssetMark.
    if (mark != was_mark || abroad_mark != was_abroad) {
      out.marks.push_back(AssetMark{row.recno, mark, abroad_mark});
    }
  }
  return out;
}

}  // namespace dodu::housekeeping
