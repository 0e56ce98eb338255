// TRANF_PARTE: one part of a declaration copied onto another taxpayer.
#include "declaration/partial_copy.h"

#include <functional>
#include <map>
#include <set>
#include <utility>

#include "core/codepage.h"
#include "declaration/internal/taxpayer_rows.h"
#include "declaration/internal/values.h"
#include "gains/totals.h"
#include "import/apply.h"
#include "import/carry_over.h"
#include "import/conversion.h"
#include "platform/paths.h"
#include "store/catalogue.h"
#include "store/opener.h"
#include "store/workarea.h"

namespace dodu::declaration {
namespace {

using import::Row;
using internal::RoundedInt;

// One entry per kind from 1 to 14. FindPartKind looks entries up by their kind number, not by
// position. The rural flag is true for kinds 10 to 14 only, and CopyPart uses it to decide whether
// the destination's register is marked with rural activity.
const PartKind kKinds[] = {
    {1, " Toda a Declaração", "Copia completa da declaração", "", false},
    {2, " Declaração de Bens ", "Cópia da declaração de bens ", "Sem Bens para copiar!", false},
    {3, "Declaração das Dívidas", "Cópia da declaração das dívidas", "Sem Dívidas para copiar!",
     false},
    {4, " Livro Caixa da PF", "Cópia do Livro caixa ou dos Rendimentos recebido de P. Física",
     "Sem Livro caixa para copiar!", false},
    {5, " Rendime. P.Jurídica", "Cópia dos rendimentos Recebido de P. Jurídica",
     "Sem rendimentos para copiar!", false},
    {6, " Pagamentos e doações ", "Cópia dos pagamentos e doações efetuados",
     "Sem pagamentos para copiar!", false},
    {7, " Ganho de capital", "Cópia dos ganho de capital", "Sem ganho de capital para copiar!",
     false},
    {8, " Renda Variável", "Cópia da Renda Variavel", "Sem renda variável para copiar!", false},
    {9, " Bens do Espólio", "Cópia dos bens do espólio com seus percentuais de herança", "",
     false},
    {10, " Toda Atividade Rural", "Cópia completa da Atividade Rural", "", true},
    {11, " Bens da Atividade Rural", "Cópia da declaração de Bens da atividade Rural",
     "Sem Bens da Atividade Rural para copiar!", true},
    {12, "Dívidas da Atividade Rural", "Cópia das dívidas da Atividade Rural",
     "Sem Dívidas da Atividade Rural para copiar!", true},
    {13, " Livro Caixa Rural", "Cópia do Livro Caixa da atividade Rural",
     "Esse contribuinte não tem o Livro Caixa Rural!", true},
    {14, " Imóveis Rurais", "Cópia dos imóveis rurais", "Esse contribuinte não tem imóveis rurais!",
     true},
};

// One table of a part: which rows belong to it, and how the copies are numbered.
struct PartTable {
  // Declaration table number whose rows are read from both taxpayers and then replaced in the
  // destination.
  int table;
  // Rows that pass the filter are copied from the origin and give way in the destination; rows
  // that fail it are always kept in the destination.
  std::function<bool(const Row&)> of_part;  // null: every row
  // Set only for assets, debts and rural assets and debts. It is used only when the request adds.
  const char* number_field = nullptr;       // numbered after the destination's lines
  const char* item_field = nullptr;         // number / 10
};

// Exact comparison of the whole I1_1 text with each letter in the set.
bool IncomeKind(const Row& r, const std::set<std::string>& kinds) {
  return kinds.count(r.TextOf("I1_1")) > 0;
}

// Kind 9 and any unlisted number give an empty list, which CopyPart turns into kInvalid. Kinds 7
// and 8 split table 07 by rounded TIPO_BEM: below 4 is a gain and exactly 4 is variable income, so
// a row above 4 belongs to neither kind.
std::vector<PartTable> TablesOf(int kind) {
  auto gains = [](const Row& r) { return RoundedInt(r.NumberOf("TIPO_BEM")) < 4; };
  auto variable = [](const Row& r) { return RoundedInt(r.NumberOf("TIPO_BEM")) == 4; };
  switch (kind) {
    case 1: {
      std::vector<PartTable> out;
      // Kind 1 covers tables 1 to 20 without table 09, so the register row is never replaced by a
      // full copy.
      for (int n = 1; n <= 20; ++n) {
        if (n != 9) out.push_back({n, nullptr});
      }
      return out;
    }
    case 2: return {{4, nullptr, "I7_0", "I7_1"}};
    case 3: return {{5, nullptr, "I8_0", "I8_1"}};
    // Kinds 4 and 5 share table 02. Because of the filter, the destination's income lines of the
    // other kind survive even without add.
    case 4: return {{2, [](const Row& r) { return IncomeKind(r, {"L", "F"}); }}};
    case 5: return {{2, [](const Row& r) { return IncomeKind(r, {"J"}); }}};
    case 6: return {{6, nullptr}};
    case 7: return {{7, gains}};
    case 8: return {{7, variable}};
    // The whole rural activity covers tables 15 to 19, with no filter and no renumbering.
    case 10: return {{15, nullptr}, {16, nullptr}, {17, nullptr}, {18, nullptr}, {19, nullptr}};
    case 11: return {{17, nullptr, "I8R_0", "ITEM"}};
    case 12: return {{18, nullptr, "I9R_0", "ITEM"}};
    case 13: return {{19, nullptr}};
    case 14: return {{16, nullptr}};
    default: return {};
  }
}

// Tables whose one record per taxpayer (or per activity) is replaced even
// when adding.
bool OnePerTaxpayer(int n) { return n == 1 || n == 12 || n == 15; }

// The gain numbers of rows of table 07, as the numbering reads them.
std::vector<gains::Gain> Numbers(const std::vector<Row>& rows) {
  // Only BEM_NRO is filled in; the other members of Gain keep their defaults.
  std::vector<gains::Gain> out;
  for (const Row& r : rows) {
    gains::Gain g;
    g.bem_nro = RoundedInt(r.NumberOf("BEM_NRO"));
    out.push_back(g);
  }
  return out;
}

}  // namespace

// Linear search of the static table. The pointer stays valid for the life of the program; nullptr
// is returned for any number outside 1 to 14.
const PartKind* FindPartKind(int kind) {
  for (const PartKind& k : kKinds) {
    if (k.kind == kind) return &k;
  }
  return nullptr;
}

// Reads every table of the part for both taxpayers, builds the destination's new records in memory
// as an import plan, and only then writes that plan. Every early return, including kNothingToCopy
// and kNoFreeGainNumber, happens before ApplyPlan, so nothing is written.
Result<PartialCopyEnd> CopyPart(store::OpenerContext& ctx, const PartialCopyRequest& request) {
  const std::vector<PartTable> tables = TablesOf(request.kind);
  if (tables.empty()) return Status::Invalid("kind " + std::to_string(request.kind));
  // Kinds 7 and 8 also carry their cost rows from table 08 and get new gain numbers.
  const bool gains_kind = request.kind == 7 || request.kind == 8;

  // Everything read first, through opens of its own that are closed before the
  // write has the tables alone.
  std::map<int, std::vector<Row>> origin, destination;
  // Stays a default Row when the origin has no register record; AAR_EXTER is then read from that
  // empty row.
  Row origin_register;
  {
    // These areas are closed before the write opens areas of its own.
    store::WorkAreas areas;
    for (const PartTable& t : tables) {
      DODU_ASSIGN_OR_RETURN(origin[t.table], internal::TaxpayerRows(ctx, areas, t.table, request.origin));
      DODU_ASSIGN_OR_RETURN(destination[t.table],
                            internal::TaxpayerRows(ctx, areas, t.table, request.destination));
    }
    // The rural cash book also needs the origin's rural identification records, for TIPO_LANCA and
    // the monthly totals.
    if (request.kind == 13) {
      DODU_ASSIGN_OR_RETURN(origin[15], internal::TaxpayerRows(ctx, areas, 15, request.origin));
    }
    if (gains_kind) {
      DODU_ASSIGN_OR_RETURN(origin[8], internal::TaxpayerRows(ctx, areas, 8, request.origin));
      DODU_ASSIGN_OR_RETURN(destination[8], internal::TaxpayerRows(ctx, areas, 8, request.destination));
    }
    // Only the first register row of the origin is used.
    DODU_ASSIGN_OR_RETURN(std::vector<Row> reg, internal::TaxpayerRows(ctx, areas, 9, request.origin));
    if (!reg.empty()) origin_register = reg.front();
    areas.CloseAll();
  }

  import::TaxpayerPlan plan;
  plan.cpf = request.destination;
  // Makes the plan fail with kNotFound when the destination has no register record.
  plan.register_must_exist = true;
  // Becomes true once any table has origin rows, or once kind 13 has accepted a copy of its
  // monthly totals.
  bool any = false;
  std::set<int> dropped_gains;          // the destination's gains that give way
  std::map<int, int> renumbered_gains;  // origin's number -> the copy's
  for (const PartTable& t : tables) {
    std::vector<Row> part;
    for (const Row& r : origin[t.table]) {
      if (!t.of_part || t.of_part(r)) part.push_back(r);
    }
    // A table of the part the origin has nothing in stays as it is.
    if (part.empty()) continue;
    any = true;
    std::vector<Row> out;
    // For example, with add on, kind 10 still replaces table 15 because that table keeps one
    // record per taxpayer.
    const bool keep_own = request.add && !OnePerTaxpayer(t.table);
    for (const Row& r : destination[t.table]) {
      if (keep_own || (t.of_part && !t.of_part(r))) {
        out.push_back(r);
      } else if (gains_kind) {
        // These numbers later drop the matching cost rows of table 08.
        dropped_gains.insert(RoundedInt(r.NumberOf("BEM_NRO")));
      }
    }
    // For example, if the destination keeps 3 assets, next starts at 40. The copies then get I7_0
    // 40, 50 and so on, and I7_1 4, 5 and so on. Without add, the origin's numbers are kept.
    int next = (static_cast<int>(out.size()) + 1) * 10;
    for (Row r : part) {
      r.Set("CPF", request.destination);
      if (t.number_field != nullptr && request.add) {
        r.Set(t.number_field, core::Decimal::FromInt(next));
        r.Set(t.item_field, core::Decimal::FromInt(next / 10));
        next += 10;
      }
      if (gains_kind) {
        r.Set("CPFALIEN", request.destination);
        const int old_number = RoundedInt(r.NumberOf("BEM_NRO"));
        // Origin rows that share a number get the same new number, so their cost rows follow them.
        auto known = renumbered_gains.find(old_number);
        if (known == renumbered_gains.end()) {
          // out already holds the copies pushed so far, so each new origin number gets a number
          // not yet used in the destination's result.
          std::optional<int> free = gains::FirstFreeNumber(Numbers(out));
          if (!free) return PartialCopyEnd::kNoFreeGainNumber;
          known = renumbered_gains.emplace(old_number, *free).first;
        }
        r.Set("BEM_NRO", core::Decimal::FromInt(known->second));
      }
      out.push_back(std::move(r));
    }
    plan.replace[t.table] = std::move(out);
  }
  if (request.kind == 13) {
    // The destination's rural identification in Brazil takes the origin's way
    // of keeping the book; without ledger lines, monthly totals are copied
    // when the origin keeps those and the operator wants them.
    const Row* brazil = nullptr;
    // If several origin rows have ATV_BRASIL "S", the last one wins.
    for (const Row& r : origin[15]) {
      if (r.TextOf("ATV_BRASIL") == "S") brazil = &r;
    }
    import::TaxpayerPlan::RecordUpdate u{"ATV_BRASIL", "S", {}};
    if (brazil != nullptr) u.fields.Set("TIPO_LANCA", brazil->NumberOf("TIPO_LANCA"));
    if (!any) {
      // The monthly totals are copied only when four things hold: the origin has that record, its
      // TIPO_LANCA rounds to 1, a confirm callback is set, and it answers yes.
      if (brazil == nullptr || RoundedInt(brazil->NumberOf("TIPO_LANCA")) != 1 ||
          !request.confirm ||
          !request.confirm({core::Cp850("Esse contribuinte não tem o Livro Caixa Rural!"),
                            core::Cp850("Faz a cópia das receitas e as despesas mensais?")})) {
        return PartialCopyEnd::kNothingToCopy;
      }
      for (int mm = 1; mm <= 12; ++mm) {
        for (const char* side : {"OR", "OD"}) {
          // For example, mm 3 with side "OR" gives I3_03OR, and mm 11 with "OD" gives I3_11OD: 24
          // fields in all.
          const std::string f = std::string("I3_") + (mm < 10 ? "0" : "") + std::to_string(mm) + side;
          u.fields.Set(f, brazil->NumberOf(f));
        }
      }
      any = true;
    }
    plan.update[15].push_back(std::move(u));
  }
  if (!any) return PartialCopyEnd::kNothingToCopy;

  if (gains_kind) {
    // The cost rows of the gains copied, and the destination's own but those
    // of the gains that gave way.
    std::vector<Row>& costs = plan.replace[8];
    for (const Row& r : destination[8]) {
      if (!dropped_gains.count(RoundedInt(r.NumberOf("BEM_NRO")))) costs.push_back(r);
    }
    for (Row r : origin[8]) {
      auto to = renumbered_gains.find(RoundedInt(r.NumberOf("BEM_NRO")));
      // Cost rows of gains that were not copied are skipped.
      if (to == renumbered_gains.end()) continue;
      r.Set("CPF", request.destination);
      r.Set("BEM_NRO", core::Decimal::FromInt(to->second));
      costs.push_back(std::move(r));
    }
  }
  // Never null here: an empty table list has already returned, so the kind is between 1 and 14.
  if (FindPartKind(request.kind)->rural) {
    plan.register_fields.Set("TEMRURAL", std::string("S"));
    plan.register_fields.Set("ATV_BRASIL", std::string("S"));
    plan.register_fields.Set("AAR_EXTER", origin_register.TextOf("AAR_EXTER"));
  }
  store::WorkAreas areas;
  Status st = import::ApplyPlan(ctx, areas, plan).status();
  // Closed before the status is checked, so an error leaves no table open.
  areas.CloseAll();
  DODU_RETURN_IF_ERROR(st);
  return PartialCopyEnd::kCopied;
}

}  // namespace dodu::declaration
