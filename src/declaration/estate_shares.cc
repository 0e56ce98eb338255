// FAZ_BENS and AVAN_CPF: an estate's assets distributed to its heirs.
#include "declaration/estate_shares.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/codepage.h"
#include "core/decimal.h"
#include "core/id_format.h"
#include "core/picture.h"
#include "declaration/internal/taxpayer_rows.h"
#include "declaration/internal/values.h"
#include "import/apply.h"
#include "import/conversion.h"

namespace dodu::declaration {
namespace {

using import::Row;
using internal::RoundedInt;

// The fields of a share line an heir's asset line takes as they are: the
// address, registry and identification of the asset.
const char* const kAssetFields[] = {
    "I7_7",     "I7_8",     "ENDEIMO",  "NUMIMO",   "COMPIMO", "BAIRIMO",  "CEPIMO",
    "MUNICIMO", "UFIMO",    "CODMIMO",  "MATRICU",  "LIVRORG", "CARTORIO", "AREAIMO",
    "UNIDADE",  "REGISTRO", "CPF_CNPJ", "RENAVAM",  "REG_NIRF", "REG_IPTU", "REG_AVI",
    "REG_BAR"};

// Keeps only 0–9, so a punctuated CPF reduces to its 11 digits.
std::string Digits(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c >= '0' && c <= '9') out += c;
  }
  return out;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The percentage as Str(n, 6, 2): right-aligned in six characters.
std::string PercentText(const core::Decimal& p) {
  // A five-character result gains one leading blank; six or more characters stay as they are.
  std::string s = p.ToFixed(2);
  return s.size() < 6 ? std::string(6 - s.size(), ' ') + s : s;
}

}  // namespace

// The tail from " de heranca de " onward matches from_estate in DistributeEstate, which lets a
// later run with add false recognise these lines and remove them.
std::string InheritedDescription(const std::string& percent_text, const std::string& asset,
                                 const std::string& date, const std::string& estate_name,
                                 const std::string& estate_cpf) {
  return percent_text + asset + ". Havido em " + date + " de heranca de " + estate_name + " " +
         core::Transform(estate_cpf, core::kCpfPicture);
}

// False when the CPF has no row in table 1; otherwise only the first row's DECFINAL is read.
Result<bool> IsFinalEstate(store::OpenerContext& ctx, const std::string& cpf) {
  store::WorkAreas areas;
  DODU_ASSIGN_OR_RETURN(std::vector<Row> decl, internal::TaxpayerRows(ctx, areas, 1, cpf));
  areas.CloseAll();
  return !decl.empty() && decl.front().TextOf("DECFINAL") == "S";
}

// The heirs are the estate's people with code 100, in their table order.
Result<std::vector<std::string>> EstateHeirNames(store::OpenerContext& ctx,
                                                 const std::string& cpf) {
  store::WorkAreas areas;
  DODU_ASSIGN_OR_RETURN(std::vector<Row> people, internal::TaxpayerRows(ctx, areas, 3, cpf));
  areas.CloseAll();
  std::vector<std::string> out;
  for (const Row& r : people) {
    if (RoundedInt(r.NumberOf("CODIDEPEN")) == 100) out.push_back(r.TextOf("NOMEDEPEN"));
  }
  return out;
}

// Reads the estate's shares (table 20), declaration (1) and register (9). For each heir it
// rebuilds the heir's assets and one income row of kind J, then applies them as a plan that
// replaces both of the heir's tables.
Result<EstateDistribution> DistributeEstate(
    store::OpenerContext& ctx, const std::string& estate, bool add,
    const std::function<bool(const std::vector<std::string>&)>& create) {
  std::vector<Row> shares, decl, reg;
  {
    store::WorkAreas areas;
    DODU_ASSIGN_OR_RETURN(shares, internal::TaxpayerRows(ctx, areas, 20, estate));
    DODU_ASSIGN_OR_RETURN(decl, internal::TaxpayerRows(ctx, areas, 1, estate));
    DODU_ASSIGN_OR_RETURN(reg, internal::TaxpayerRows(ctx, areas, 9, estate));
    areas.CloseAll();
  }
  // An estate with no share lines fails before any heir is written.
  if (shares.empty()) return Status::NotFound(core::Cp850("Sem herdeiros no espólio"));
  const std::string estate_name = reg.empty() ? "" : reg.front().TextOf("NOMECONTR");
  const std::string punctuated = core::Transform(estate, core::kCpfPicture);
  const Row estate_decl = decl.empty() ? Row() : decl.front();
  const std::optional<core::Date> date_cell = [&]() -> std::optional<core::Date> {
    // A judicial declaration takes DATAPARTI, otherwise DATALAVRA. A missing value or one that is
    // not a date gives the blank date text.
    const char* field = estate_decl.TextOf("DECJUDI") == "S" ? "DATAPARTI" : "DATALAVRA";
    if (const auto* d = estate_decl.Get(field)) {
      if (const auto* date = std::get_if<core::Date>(d)) return *date;
    }
    return std::nullopt;
  }();
  const std::string date = date_cell ? date_cell->ToDmy() : "  /  /    ";
  const std::string from_estate = " de heranca de " + estate_name + " " + punctuated;

  // The share lines of each heir, by the heir's CPF.
  std::map<std::string, std::vector<Row>> by_heir;
  // Heirs are keyed by the digits of CPFHERDE, so the map processes them in CPF order.
  for (const Row& r : shares) by_heir[Digits(r.TextOf("CPFHERDE"))].push_back(r);

  EstateDistribution out;
  for (const auto& [heir, lines] : by_heir) {
    // A CPF without 11 digits is skipped without being listed in passed_over.
    if (heir.size() != 11) continue;
    const std::string heir_name = lines.front().TextOf("NOMEDEPEN");
    std::vector<Row> assets, income, heir_reg;
    {
      store::WorkAreas areas;
      DODU_ASSIGN_OR_RETURN(heir_reg, internal::TaxpayerRows(ctx, areas, 9, heir));
      DODU_ASSIGN_OR_RETURN(assets, internal::TaxpayerRows(ctx, areas, 4, heir));
      DODU_ASSIGN_OR_RETURN(income, internal::TaxpayerRows(ctx, areas, 2, heir));
      areas.CloseAll();
    }
    import::TaxpayerPlan plan;
    plan.cpf = heir;
    plan.name = heir_name;
    // Without a register, the heir is created only if create exists and returns true; otherwise
    // the CPF goes to passed_over.
    if (heir_reg.empty()) {
      if (!create || !create({heir_name + " - " + lines.front().TextOf("CPFHERDE") +
                                  core::Cp850(" não foi localizado !"),
                              core::Cp850("Cria esse CPF apenas com a Declaração dos bens herdados?")})) {
        out.passed_over.push_back(heir);
        continue;
      }
      plan.register_new_fields.Set("NOMECONTR", heir_name);
    }
    // With add false, earlier lines from this estate are removed first, so a rerun replaces them
    // instead of duplicating them.
    if (!add) {
      std::erase_if(assets, [&](const Row& r) { return EndsWith(r.TextOf("I7_2"), from_estate); });
      std::erase_if(income, [&](const Row& r) {
        return r.TextOf("I1_1") == "J" && r.TextOf("I1_3") == punctuated;
      });
    }
    int number = 0, item = 0;
    for (const Row& r : assets) {
      number = std::max(number, RoundedInt(r.NumberOf("I7_0")));
      item = std::max(item, RoundedInt(r.NumberOf("I7_1")));
    }
    core::Decimal total;
    for (const Row& share : lines) {
      const core::Decimal percent = share.NumberOf("PERCENT");
      // Example: VALORBEM 100.01 at 33.33 percent is 3333.3333, which divided by 100 and truncated
      // to 2 places gives 33.33.
      const core::Decimal value = share.NumberOf("VALORBEM")
                                      .Mul(percent, 4, core::Rounding::kHalfAwayFromZero)
                                      .Div(core::Decimal::FromInt(100), 2, core::Rounding::kTruncate);
      total += value;
      // A zero or negative value still counts in the total but gets no asset line.
      if (!(value > core::Decimal())) continue;
      number += 10;
      item += 1;
      Row line;
      line.Set("CPF", heir);
      line.Set("I7_0", core::Decimal::FromInt(number));
      line.Set("I7_1", core::Decimal::FromInt(item));
      // A 100 percent share gets no percentage prefix.
      const bool whole_share = percent == core::Decimal::FromInt(100);
      line.Set("I7_2", InheritedDescription(whole_share ? "" : PercentText(percent) + "% ",
                                            share.TextOf("DESCRBEM"), date, estate_name, estate));
      line.Set("I7_4", value);
      line.Set("I7_5", share.NumberOf("CODIGBEM"));
      for (const char* f : kAssetFields) {
        // Only the fields the share line has are copied.
        if (const import::Cell* c = share.Get(f)) line.Set(f, *c);
      }
      if (date_cell) line.Set("DATA_IMO", *date_cell);
      assets.push_back(std::move(line));
    }
    Row from;
    from.Set("CPF", heir);
    from.Set("I1_1", std::string("J"));
    from.Set("I1_2", estate_name);
    from.Set("I1_3", punctuated);
    // The income row carries the sum of all the heir's share values.
    from.Set("I1_23", total);
    income.push_back(std::move(from));
    for (Row& r : assets) r.Set("CPF", heir);
    plan.replace[import::kAssetTable] = std::move(assets);
    plan.replace[import::kIncomeTable] = std::move(income);
    store::WorkAreas areas;
    // Each heir's plan is applied on its own. If one fails, the heirs before it stay written.
    Status st = import::ApplyPlan(ctx, areas, plan).status();
    areas.CloseAll();
    DODU_RETURN_IF_ERROR(st);
    out.heirs.push_back(heir);
  }
  return out;
}

}  // namespace dodu::declaration
