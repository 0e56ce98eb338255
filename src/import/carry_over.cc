/*
 * Builds, for one taxpayer at a time, a TaxpayerPlan of replacement rows and field values from the
 * previous year's tables, and runs that over the marked taxpayers. ReadPreviousYear loads the
 * IMPnn tables into PreviousYear, grouped by table number and then by CPF. CarryOverTaxpayer fills
 * the plan in a fixed order: register, declaration, income, dependants and payments, assets and
 * debts, notes, gains, upkeep, description joining, shares and, when flagged, rural activity.
 * CarryOverLoop applies each plan through ApplyPlan under HeldTables, and it reports a taxpayer as
 * converted only once that taxpayer's group is durable. The internal helpers copy only the fields
 * the target table's catalogue layout has, so absent fields are dropped without error.
 */
#include "import/carry_over.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

#include "core/codepage.h"
#include "import/apply.h"
#include "import/held_tables.h"
#include "import/import_file.h"
#include "import/internal/convert_parts.h"
#include "import/internal/carry_over_parts.h"
#include "import/internal/convert_util.h"
#include "import/internal/marked_run.h"
#include "import/internal/source_text.h"
#include "platform/paths.h"
#include "store/catalogue.h"
#include "store/folder_list.h"
#include "store/rec_lock.h"
#include "store/record_values.h"
#include "store/table.h"
#include "store/work_areas.h"
#include "tax/people_numbers.h"

namespace dodu::import {
namespace {

using core::Decimal;
using internal::CopyFields;
using internal::HasField;
using internal::Int;
using internal::IntOf;
using internal::SameFields;
using internal::TrimBlanks;
using internal::Upper;

// Returned by reference for any table or CPF that is not present; as a function-local static, the
// reference stays valid for the program's lifetime.
const std::vector<Row>& NoRows() {
  static const std::vector<Row> k;
  return k;
}

// Any positive value becomes 0.01 and anything else becomes zero, so a line shows that it had an
// amount without carrying the amount: 2500.00 gives 0.01, and -3 gives 0.
Decimal Placeholder(const Decimal& v) {
  return v > Decimal() ? internal::Cents(1) : Decimal();
}

// ---- register and declaration record ----------------------------------------

void Register(const Row& reg, TaxpayerPlan& plan) {
  // The fields shared with the conversion path come from CommonRegister; the rest are copied when
  // the register layout has them, and ESTATUS is set to 1.
  Row& r = plan.register_fields;
  internal::CommonRegister(reg, r);
  CopyFields(r, reg, kRegisterTable,
             {"EXTERIOR", "EBRASIL", "UF", "PROCBRASIL", "USAPADRAO", "CONJPAD", "I9_4", "I9_5",
              "TELCELU", "TELESCR", "TELSECR", "ULTRESI", "ULTIMOV", "CODPAIS", "VALOREC",
              "E_INVALIDO", "NROBEN1", "NROBEN2", "SENACESSO", "VALIDSENA", "CODACESSO",
              "NIT_TIT", "EMPRESA"});
  // The previous year's current receipt becomes this year's previous receipt.
  r.Set("RECIBOANT", reg.TextOf("RECIBOATU")).Set("ESTATUS", Int(1));
}

void Declaration(const Row& reg, const Row* decl, TaxpayerPlan& plan) {
  Row& d = plan.declaration_fields;
  d.Set("CPF", plan.cpf);
  // Declaration fields are copied only when a declaration row exists; SO_REC is set true in every
  // case.
  if (decl != nullptr) {
    CopyFields(d, *decl, kDeclarationTable,
               {"DESPALIM", "OUTRDES", "CAL_AUTO", "INDALERTA", "CPFINVENT", "NOMINVENT",
                "ENDINVENT"});
  }
  d.Set("SO_REC", true);
  // A positive balance goes to IMPOANTER, and a negative one is stored as a positive value in
  // I3_23, so -150 gives 150. Zero sets neither field.
  const Decimal due = reg.NumberOf("IMPPGRE");
  if (due > Decimal()) d.Set("IMPOANTER", due);
  if (due < Decimal()) d.Set("I3_23", Decimal() - due);
}

// ---- income lines --------------------------------------------------------------

void Income(const std::vector<Row>& origin, const CarryOverAnswers& a, TaxpayerPlan& plan) {
  std::vector<Row>& out = plan.replace[kIncomeTable];
  for (const Row& o : origin) {
    // Lines of kind R or A are never carried; lines of kind F are carried only when the user asked
    // for individuals.
    const std::string kind = TrimBlanks(o.TextOf("I1_1"));
    if (kind == "R" || kind == "A") continue;
    if (kind == "F" && !a.carry_individuals) continue;
    Row r;
    r.Set("CPF", plan.cpf);
    CopyFields(r, o, kIncomeTable, {"I1_1", "I1_2", "I1_3", "I1_8", "I1_41"});
    if (kind == "F") CopyFields(r, o, kIncomeTable, {"I1_11"});
    for (const char* f :
         {"I1_4", "I1_15", "I1_16", "I1_17", "I1_18", "I1_32", "I1_33", "I1_37", "I1_38"}) {
      // Each amount field the income layout has keeps only whether it was positive (see
      // Placeholder), and I1_5 is then set to zero.
      if (HasField(kIncomeTable, f)) r.Set(f, Placeholder(o.NumberOf(f)));
    }
    r.Set("I1_5", Decimal());
    out.push_back(std::move(r));
  }
}

// ---- dependants and payments --------------------------------------------------

void People(const std::vector<Row>& origin_people, const std::vector<Row>& origin_payments,
            const ConversionInputs& in, TaxpayerPlan& plan) {
  std::vector<Row>& people = plan.replace[kPeopleTable];
  std::vector<int> kept_numbers;
  std::map<int, std::string> dropped;  // old number -> name
  for (const Row& o : origin_people) {
    const Cell* born = o.Get("DATADEPEN");
    const core::Date date = born != nullptr && std::holds_alternative<core::Date>(*born)
                                ? std::get<core::Date>(*born)
                                : core::Date();
    if (!internal::DependantMayStay(date, IntOf(o, "CODIDEPEN"), o.TextOf("NOMEDEPEN"), in)) {
      dropped[IntOf(o, "NRODEPEN")] = TrimBlanks(o.TextOf("NOMEDEPEN"));
      continue;
    }
    Row r;
    CopyFields(r, o, kPeopleTable, {"NOMEDEPEN", "CODIDEPEN", "DATADEPEN", "CPFDEPEN", "NITDEPEN"});
    // Kept dependants are renumbered from 1 in read order. With old numbers 1, 3 and 4 kept and 2
    // dropped, 3 becomes 2 and 4 becomes 3; kept_numbers records the old numbers for the payment
    // remapping.
    r.Set("CPF", plan.cpf).Set("NRODEPEN", Int(static_cast<int64_t>(people.size()) + 1));
    kept_numbers.push_back(IntOf(o, "NRODEPEN"));
    people.push_back(std::move(r));
  }
  // A payment follows the person it was made for, not the position that
  // person had: the people left out and the renumbering would otherwise give
  // it to someone else.
  const tax::PersonNumberMap numbers = tax::BuildPersonNumberMap(kept_numbers);
  std::vector<Row>& payments = plan.replace[kPaymentTable];
  for (const Row& o : origin_payments) {
    const int code = IntOf(o, "I6_3");
    // Payments with these codes are not carried.
    if (code == 0 || code == 39 || code == 50) continue;
    Row r;
    CopyFields(r, o, kPaymentTable, {"I6_1", "I6_2", "I6_3"});
    const int person = IntOf(o, "I6_6");
    // A payment for a dependant who was left out goes to person 0, and a note records it. I6_4 is
    // zeroed on every carried payment.
    std::optional<int> now = tax::RemapPersonNumber(numbers, person);
    if (!now) {
      now = 0;
      plan.notes.push_back(core::Cp850("Pagamento a " + TrimBlanks(o.TextOf("I6_1")) +
                                       " passou para o titular: o dependente não foi trazido"));
    }
    r.Set("I6_6", Int(*now)).Set("I6_4", Decimal()).Set("CPF", plan.cpf);
    payments.push_back(std::move(r));
  }
}

// ---- assets and debts --------------------------------------------------------

struct ItemFields {
  // Field names for one kind of item table, so that Items and JoinDescriptions serve assets and
  // debts alike; the trailing comments give the asset names.
  int table;
  const char* line;    // I7_0
  const char* item;    // I7_1
  const char* text;    // I7_2
  const char* before;  // I7_3
  const char* after;   // I7_4
  const char* code;    // I7_5
  const char* carried; // I7_9: the previous value carried
};
constexpr ItemFields kAssets{kAssetTable, "I7_0", "I7_1", "I7_2", "I7_3", "I7_4", "I7_5", "I7_9"};
constexpr ItemFields kDebts{kDebtTable, "I8_0", "I8_1", "I8_2", "I8_3", "I8_4", "I8_5", "I8_6"};

// A record with values has a nonzero starting or ending amount; every other record only describes
// or continues an item.
bool HasValues(const Row& r, const ItemFields& f) {
  return !r.NumberOf(f.before).IsZero() || !r.NumberOf(f.after).IsZero();
}

// Codes 41 to 50 and 61 to 79: for these items, Items replaces the end value on the value record
// with 0.01.
bool ValueRetyped(int code) { return (code >= 41 && code <= 50) || (code >= 61 && code <= 79); }

// TRANS_BLO over the taxpayer's records: items (a run of records ending with
// the one with values) copied at their end-of-year values; one disposed of
// during the base year left out unless `carry_sold`. Only the record with the
// values of an item whose value is typed again gets 0.01: on a description
// record it would keep the records from being joined.
void Items(const std::vector<Row>& origin, const ItemFields& f, bool carry_sold,
           TaxpayerPlan& plan) {
  // start marks the first record of the item being gathered. left_out counts the items dropped so
  // far, so later item numbers close the gap. Line numbers run 1, 11, 21 and so on across all
  // written records.
  std::vector<Row>& out = plan.replace[f.table];
  int left_out = 0;
  int line = 1;
  size_t start = 0;
  for (size_t i = 0; i < origin.size(); ++i) {
    // Records without values wait to be gathered into the item that the next record with values
    // closes.
    if (!HasValues(origin[i], f)) continue;
    const size_t end = i;  // the item is origin[start .. end]
    const Row& values = origin[end];
    // An item whose end-of-year value is zero was sold or paid off. Unless carry_sold is set, it
    // is skipped with a note and none of its records is written.
    if (values.NumberOf(f.after).IsZero() && !carry_sold) {
      ++left_out;
      plan.notes.push_back(core::Cp850("Item " + values.NumberOf(f.item).ToString() + " de " +
                                       (f.table == kAssetTable ? "bens" : "dívidas") +
                                       " vendido ou quitado no ano base não trazido"));
      start = end + 1;
      continue;
    }
    int code = 0;
    // The item's code is the first nonzero code among its records.
    for (size_t k = start; k <= end && code == 0; ++k) code = IntOf(origin[k], f.code);
    const Row& first = origin[start];
    const Row* abroad = nullptr;
    for (size_t k = start; k <= end; ++k) {
      const Row& o = origin[k];
      // For assets, the last record of the item that has an abroad field (I7_7 or I7_8) supplies
      // both fields to every record written after it.
      if (f.table == kAssetTable &&
          (!TrimBlanks(o.TextOf("I7_7")).empty() || !TrimBlanks(o.TextOf("I7_8")).empty())) {
        abroad = &o;
      }
      Row r;
      r.Set("CPF", plan.cpf).Set(f.line, Int(line));
      line += 10;
      const int item = IntOf(o, f.item);
      // Continuation records (item 0) keep 0; with one item left out before it, item 5 becomes 4.
      r.Set(f.item, Int(item == 0 ? 0 : item - left_out));
      CopyFields(r, o, f.table, {f.text, f.code});
      const Decimal end_value = o.NumberOf(f.after);
      // The end-of-year value becomes this year's starting value and the carried value, and it
      // also stays as the end value except in the 0.01 case.
      r.Set(f.before, end_value).Set(f.carried, end_value);
      r.Set(f.after, k == end && ValueRetyped(code) && end_value > Decimal()
                         ? internal::Cents(1)
                         : end_value);
      if (f.table == kAssetTable) {
        // Property and account details come from the item's first record onto every record of the
        // item.
        CopyFields(r, first, kAssetTable,
                   {"I7_6", "JA_FEZ", "ENDEIMO", "NUMIMO", "COMPIMO", "CEPIMO", "BAIRIMO", "UFIMO",
                    "MUNICIMO", "REGISTRO", "MATRICU", "LIVRORG", "AREAIMO", "UNIDADE", "CARTORIO",
                    "DATA_IMO", "REG_IPTU", "REG_NIRF", "RENAVAM", "REG_AVI", "REG_BAR",
                    "AGENCBAN", "CONTABAN", "DVBAN", "CPF_CNPJ"});
        if (abroad != nullptr) CopyFields(r, *abroad, kAssetTable, {"I7_7", "I7_8"});
      }
      out.push_back(std::move(r));
    }
    start = end + 1;
  }
}

// Step 15, for the converted taxpayer only: a record without values followed
// by a continuation record (item 0) becomes one record with both texts, when
// they fit the description field.
void JoinDescriptions(std::vector<Row>& rows, const ItemFields& f, TaxpayerPlan& plan) {
  const store::TableDef* def = store::FindTable(f.table);
  // Falls back to 512 when the table or its text field is not in the catalogue.
  size_t width = 512;
  if (def != nullptr) {
    for (const store::FieldSpec& s : def->layout) {
      if (s.name == f.text) width = static_cast<size_t>(s.length);
    }
  }
  for (size_t i = 0; i + 1 < rows.size();) {
    Row& a = rows[i];
    const Row& b = rows[i + 1];
    // Only a record without values followed by a continuation record is joined. After a join, i
    // stays where it is, so one record can absorb several continuations in turn.
    if (HasValues(a, f) || IntOf(b, f.item) != 0) {
      ++i;
      continue;
    }
    // For example, "CASA" and "RUA A" give "CASA RUA A", 10 characters, which is joined when the
    // field is at least that wide.
    const std::string joined = TrimBlanks(a.TextOf(f.text)) + " " + TrimBlanks(b.TextOf(f.text));
    if (joined.size() > width) {
      plan.notes.push_back(core::Cp850("Descrições do item " + a.NumberOf(f.item).ToString() +
                                       " não juntadas: passariam de " + std::to_string(width) +
                                       " caracteres"));
      ++i;
      continue;
    }
    a.Set(f.text, joined);
    // The joined record takes the values of the record it absorbs, and that record is then erased.
    for (const char* v : {f.before, f.after, f.carried}) a.Set(v, b.NumberOf(v));
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1);
  }
}

// ---- capital gains and variable income ---------------------------------------

std::string Amount(const Decimal& v) {
  // Zero prints as 18 blanks. Other values use dot thousands and comma cents, right-aligned to 18
  // characters: "1234567.8" gives whole "1234567", cents "80", grouped "1.234.567", then
  // "1.234.567,80" with six leading blanks. Longer results are not cut.
  if (v.IsZero()) return std::string(18, ' ');
  const std::string plain = v.ToString();  // "1234.56"
  const size_t dot = plain.find('.');
  std::string whole = plain.substr(0, dot);
  std::string cents = dot == std::string::npos ? "00" : plain.substr(dot + 1);
  cents.resize(2, '0');
  const bool negative = !whole.empty() && whole[0] == '-';
  if (negative) whole.erase(0, 1);
  std::string grouped;
  for (size_t k = 0; k < whole.size(); ++k) {
    if (k > 0 && (whole.size() - k) % 3 == 0) grouped += '.';
    grouped += whole[k];
  }
  std::string s = (negative ? "-" : "") + grouped + "," + cents;
  if (s.size() < 18) s.insert(0, 18 - s.size(), ' ');
  return s;
}

void Gains(const PreviousYear& origin, const Row& reg, const Row* decl, TaxpayerPlan& plan) {
  // Table 7 rows are the gains, and table 8 rows are cost parts linked to them by BEM_NRO; both
  // tables are rebuilt from the origin's rows.
  const std::vector<Row>& gains = origin.Of(7, plan.cpf);
  const std::vector<Row>& costs = origin.Of(8, plan.cpf);
  std::vector<Row>& out = plan.replace[7];
  std::vector<Row>& out_costs = plan.replace[8];
  int copied = 0;
  bool last_earlier = false;
  for (const Row& g : gains) {
    const int kind = IntOf(g, "TIPO_BEM");
    // For kind 1 rows not marked VENDAANT "S", the sale date DATA_ALI fills ULTRESI when PERART31
    // is positive, and ULTIMOV otherwise. It does so only when that register field is blank and
    // table 9 has it.
    if (kind == 1 && TrimBlanks(g.TextOf("VENDAANT")) != "S") {
      const Cell* sold = g.Get("DATA_ALI");
      const char* field = g.NumberOf("PERART31") > Decimal() ? "ULTRESI" : "ULTIMOV";
      if (sold != nullptr && TrimBlanks(reg.TextOf(field)).empty() && HasField(9, field)) {
        plan.register_fields.Set(field, *sold);
      }
    }
    if (kind == 4) continue;
    // last_earlier follows the last non-kind-4 row read, whether copied or not, and it decides the
    // plural of the closing note.
    last_earlier = TrimBlanks(g.TextOf("VENDAANT")) == "S";
    const Decimal ali = g.NumberOf("VAL_ALI"), recol = g.NumberOf("VAL_RECOL");
    const Decimal dife = g.NumberOf("VAL_DIFE"), corr = g.NumberOf("VAL_CORR");
    // A gain is carried when it was sold on instalments with less collected than the sale value,
    // or when it is already marked as an earlier sale. It is dropped when its difference is
    // positive and equals what was collected.
    const bool open = (TrimBlanks(g.TextOf("VEN_PRAZO")) == "S" && recol < ali) || last_earlier;
    if (!open || (dife > Decimal() && dife == recol)) continue;
    Row r;
    CopyFields(r, g, 7,
               {"CPFALIEN", "RVAR_NRO", "DAY_TRADE", "TIPO_BEM", "NRO_ITEM", "CPFADQ", "CPF_DEPE",
                "MAISDE1", "CPFNOME", "PER_TRI", "NOME_ADQ", "ESPC_BEM", "RUAIMO", "ENDEIMO",
                "NUMIMO", "COMPIMO", "BAIRIMO", "CEPIMO", "MUNICIMO", "UFIMO", "DATA_ALI",
                "DATA_ADQ", "NOME_SOCIE", "CGC_SOCIE", "CID_SOCIE", "EST_SOCIE", "IND_ALI",
                "VAL_ANTE", "VAL_ALI", "VAL_CORR", "CUS_ATUAL", "PEQ_VALOR", "VEN_PRAZO",
                "NATUOPER", "PARCOMPRA", "PERART31", "USA_ART31", "VAL_PARTE", "OUTRAVEN",
                "VALALIUS", "DOLARAQU", "DOLARVEN", "AQUI_US", "AQUI_BR", "ALIE_US", "ALIE_BR",
                "GCAP_US", "GCAP_BR", "CODEXTE", "BEMBRASIL", "CM_PONDER", "MOV_ACAO"});
    ++copied;
    // Carried gains are renumbered from 1 and marked VENDAANT "S", so a later carry-over treats
    // them as earlier sales.
    r.Set("BEM_NRO", Int(copied)).Set("CPF", plan.cpf).Set("VENDAANT", std::string("S"));
    r.Set("GANHOAN", g.NumberOf("VAL_TRIBU"));
    Decimal balance;
    // This is the balance still to receive. For example, a sale of 10000, 4000 collected, no
    // correction and no difference gives 6000; a positive difference d gives d - 4000 instead. For
    // kind 2 with BEMBRASIL "N", VALALIUS and VAL_RECUS take the places of the sale value and the
    // amount collected.
    if (TrimBlanks(g.TextOf("BEMBRASIL")) == "N" && kind == 2) {
      const Decimal recus = g.NumberOf("VAL_RECUS");
      balance = dife > Decimal() ? dife - recus : g.NumberOf("VALALIUS") - recus - corr;
    } else {
      balance = dife > Decimal() ? dife - recol : ali - recol - corr;
    }
    r.Set("VAL_DIFE", balance);
    out.push_back(std::move(r));
    if (TrimBlanks(g.TextOf("PARCOMPRA")) == "S") {
      for (const Row& c : costs) {
        // Cost rows follow their gain through the old BEM_NRO and take its new number.
        if (IntOf(c, "BEM_NRO") != IntOf(g, "BEM_NRO")) continue;
        Row cr = SameFields(c, 8);
        cr.Set("BEM_NRO", Int(copied)).Set("CPF", plan.cpf);
        out_costs.push_back(std::move(cr));
      }
    }
  }
  // The loss and the day-trade tax still to offset, from December.
  for (const Row& g : gains) {
    if (IntOf(g, "TIPO_BEM") != 4) continue;
    const int line = IntOf(g, "RVAR_NRO");
    const Decimal dec = g.NumberOf("REC_MES12");
    int to = 0;
    if (line == 17 && dec < Decimal()) to = 15;
    if (line == 23 && dec > Decimal()) to = 22;
    if (to == 0) continue;
    Row r;
    r.Set("CPF", plan.cpf).Set("BEM_NRO", Int(0)).Set("TIPO_BEM", Int(4));
    r.Set("RVAR_NRO", Int(to)).Set("DAY_TRADE", g.TextOf("DAY_TRADE"));
    r.Set("CPF_DEPE", std::string()).Set("REC_MES01", dec);
    out.push_back(std::move(r));
  }
  // A note row is added only when a gain was carried. Its wording is plural with more than one
  // gain, or with a future value when the last row read was an earlier sale, and it quotes
  // VALFUTUR through Amount when that value is nonzero.
  if (copied == 0) return;
  const Decimal future = decl != nullptr ? decl->NumberOf("VALFUTUR") : Decimal();
  const bool plural = copied > 1 || (future > Decimal() && last_earlier);
  const std::string m = plural ? "m" : "", s = plural ? "s" : "";
  Row note;
  note.Set("CPF", plan.cpf);
  if (future.IsZero()) {
    note.Set("OBSERV", "Existe" + m + " ganho" + s +
                           " de capital a receber com data anterior ao ano base");
  } else {
    note.Set("OBSERV",
             "Existe" + m + " ganho" + s + " de capital a receber R$ " + Amount(future));
  }
  plan.replace[kNoteTable].push_back(std::move(note));
}

// ---- rural activity ----------------------------------------------------------

void Rural(const PreviousYear& origin, TaxpayerPlan& plan) {
  // Flags rural activity in the register, copies the table 16 rows, and rebuilds tables 15, 17 and
  // 18 for the new year.
  plan.register_fields.Set("TEMRURAL", std::string("S"));
  if (HasField(9, "ATV_BRASIL")) plan.register_fields.Set("ATV_BRASIL", std::string("S"));
  std::vector<Row>& properties = plan.replace[kRuralPropertyTable];
  for (const Row& o : origin.Of(16, plan.cpf)) {
    Row r;
    CopyFields(r, o, 16,
               {"I2R_01", "I2R_02", "I2R_03", "I2R_04", "I2R_05", "I2R_06", "I2R_07",
                "ATV_BRASIL"});
    r.Set("CPF", plan.cpf);
    properties.push_back(std::move(r));
  }
  std::vector<Row>& results = plan.replace[kRuralResultTable];
  for (const Row& o : origin.Of(15, plan.cpf)) {
    Row r;
    r.Set("CPF", plan.cpf).Set("ATV_BRASIL", o.TextOf("ATV_BRASIL"));
    r.Set("I4R_04", o.NumberOf("I5_08")).Set("I5_10", o.NumberOf("I5_09"));
    for (const char* sfx : {"B", "S", "C", "A", "V1"}) {
      const std::string k(sfx);
      if (k == "V1" && TrimBlanks(o.TextOf("I7_V1")).empty()) continue;
      // Each closing stock becomes the new opening stock: 100 + 20 + 0 - 30 - 10 gives 80 in I7_1
      // with that suffix. The V1 suffix is used only when I7_V1 has text.
      const Decimal final_stock = o.NumberOf("I7_1" + k) + o.NumberOf("I7_2" + k) +
                                  o.NumberOf("I7_3" + k) - o.NumberOf("I7_4" + k) -
                                  o.NumberOf("I7_5" + k);
      if (HasField(15, "I7_1" + k)) r.Set("I7_1" + k, final_stock);
    }
    CopyFields(r, o, 15, {"I7_V1"});
    if (HasField(15, "SO_TOTAL")) r.Set("SO_TOTAL", false);
    results.push_back(std::move(r));
  }
  int n = 0;
  std::vector<Row>& rural_assets = plan.replace[17];
  for (const Row& o : origin.Of(17, plan.cpf)) {
    // Rows with I8R_4 equal to 1 are dropped; the rest are numbered 10, 20, 30 with ITEM 1, 2, 3,
    // and I8R_2 is zeroed.
    if (IntOf(o, "I8R_4") == 1) continue;
    ++n;
    Row r;
    r.Set("I8R_0", Int(n * 10)).Set("ITEM", Int(n));
    CopyFields(r, o, 17, {"I8R_1", "I8R_4", "CODIGO", "ATV_BRASIL"});
    r.Set("I8R_2", Decimal()).Set("CPF", plan.cpf);
    rural_assets.push_back(std::move(r));
  }
  n = 0;
  std::vector<Row>& rural_debts = plan.replace[18];
  for (const Row& o : origin.Of(18, plan.cpf)) {
    // Only debts with a positive I9R_3 are carried. That value moves to I9R_2, I9R_3 is zeroed,
    // and the rows are numbered as above.
    if (!(o.NumberOf("I9R_3") > Decimal())) continue;
    ++n;
    Row r;
    r.Set("I9R_0", Int(n * 10)).Set("ITEM", Int(n));
    CopyFields(r, o, 18, {"I9R_1", "ATV_BRASIL"});
    r.Set("I9R_2", o.NumberOf("I9R_3")).Set("I9R_3", Decimal()).Set("CPF", plan.cpf);
    rural_debts.push_back(std::move(r));
  }
}

}  // namespace

Row RowFromRecord(const store::Record& record) {
  Row r;
  // Each field is read according to its type. A field whose read fails is left out of the row, and
  // memo fields are never read, so both are absent from the row.
  for (const store::FieldSlot& slot : record.layout().slots()) {
    const std::string& name = slot.spec.name;
    switch (slot.spec.type) {
      case store::FieldType::kChar:
        if (auto v = record.GetTrimmed(name); v.ok()) r.Set(name, *v);
        break;
      case store::FieldType::kNumeric:
        if (auto v = record.GetNumber(name); v.ok()) r.Set(name, *v);
        break;
      case store::FieldType::kDate:
        if (auto v = record.GetDate(name); v.ok()) r.Set(name, *v);
        break;
      case store::FieldType::kLogical:
        if (auto v = record.GetLogical(name); v.ok()) r.Set(name, *v);
        break;
      case store::FieldType::kMemo:
        break;
    }
  }
  return r;
}

// An unknown table or CPF yields the shared empty list.
const std::vector<Row>& PreviousYear::Of(int table, const std::string& cpf) const {
  auto t = tables.find(table);
  if (t == tables.end()) return NoRows();
  auto c = t->second.find(cpf);
  return c == t->second.end() ? NoRows() : c->second;
}

// The first register row read for the CPF, or null when there is none.
const Row* PreviousYear::Register(const std::string& cpf) const {
  const std::vector<Row>& r = Of(kRegisterTable, cpf);
  return r.empty() ? nullptr : &r.front();
}

Result<PreviousYear> ReadPreviousYear(platform::Env& env, const std::string& folder,
                                      const std::string& year) {
  std::vector<internal::OriginTable> tables;
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 15, 16, 17, 18, 20}) {
    char name[16];
    // For example, table 7 with year "23" gives "IMP0723.DBF".
    std::snprintf(name, sizeof name, "IMP%02d%s.DBF", n, year.c_str());
    tables.push_back({n, name});
  }
  std::vector<int> missing;
  DODU_ASSIGN_OR_RETURN(PreviousYear out,
                        internal::ReadOriginTables(env, folder, tables, &missing));
  for (int n : missing) {
    // Missing optional tables are tolerated; if any of tables 1 to 5 or the register table is
    // missing, the folder is refused.
    if (n <= 5 || n == kRegisterTable) {
      return Status::NotFound(core::Cp850("A pasta " + folder +
                                          " não contém as tabelas do ano anterior (IMP01" + year +
                                          " ...)."));
    }
  }
  return out;
}

std::vector<ListingEntry> ListPreviousYear(const PreviousYear& origin, const std::string& label) {
  std::vector<ListingEntry> out;
  for (const Row& r : origin.registered) {
    ListingEntry e;
    e.cpf = r.TextOf("CPF");
    e.name = r.TextOf("NOMECONTR");
    e.origem = label;
    out.push_back(std::move(e));
  }
  // A stable sort by name, so equal names keep the order in which the register rows were read.
  std::stable_sort(out.begin(), out.end(),
                   [](const ListingEntry& a, const ListingEntry& b) { return a.name < b.name; });
  return out;
}

Result<TaxpayerPlan> CarryOverTaxpayer(const PreviousYear& origin, const std::string& cpf,
                                       const CarryOverAnswers& answers,
                                       const ConversionInputs& in) {
  // The register row is required; a missing declaration row is allowed and passed on as null.
  const Row* reg = origin.Register(cpf);
  if (reg == nullptr) return Status::NotFound(core::Cp850("CPF " + cpf + " não cadastrado na origem"));
  const std::vector<Row>& decls = origin.Of(kDeclarationTable, cpf);
  const Row* decl = decls.empty() ? nullptr : &decls.front();
  // If the user declines to convert the declaration, the call ends here with a cancelled status,
  // before anything is planned.
  DODU_RETURN_IF_ERROR(internal::AgreeToConvert(decl, in));
  TaxpayerPlan plan;
  plan.cpf = cpf;
  plan.name = reg->TextOf("NOMECONTR");
  Register(*reg, plan);
  Declaration(*reg, decl, plan);
  Income(origin.Of(kIncomeTable, cpf), answers, plan);
  People(origin.Of(kPeopleTable, cpf), origin.Of(kPaymentTable, cpf), in, plan);
  // These are copies, because the trailing records without values are trimmed before Items runs,
  // and the trimmed asset list also feeds the upkeep estimate.
  std::vector<Row> old_assets = origin.Of(kAssetTable, cpf);
  // Zero-valued records after the taxpayer's last item belong to no item.
  auto trim_tail = [](std::vector<Row>& rows, const ItemFields& f) {
    while (!rows.empty() && !HasValues(rows.back(), f)) rows.pop_back();
  };
  trim_tail(old_assets, kAssets);
  std::vector<Row> old_debts = origin.Of(kDebtTable, cpf);
  trim_tail(old_debts, kDebts);
  Items(old_assets, kAssets, answers.carry_sold, plan);
  Items(old_debts, kDebts, answers.carry_sold, plan);
  std::vector<Row>& notes = plan.replace[kNoteTable];
  // Only notes with a zero CODERR are carried, and their OBSERV text goes to NOTAS.
  for (const Row& o : origin.Of(kNoteTable, cpf)) {
    if (!o.NumberOf("CODERR").IsZero()) continue;
    Row r;
    r.Set("CPF", cpf).Set("NOTAS", o.TextOf("OBSERV"));
    notes.push_back(std::move(r));
  }
  Gains(origin, *reg, decl, plan);
  // The upkeep estimate over last year's assets.
  UpkeepEstimate upkeep = EstimateUpkeep(cpf, old_assets, in.upkeep_description);
  plan.replace[kUpkeepTable] = std::move(upkeep.rows);
  plan.declaration_fields.Set("DESPNAO", upkeep.monthly * Int(12));
  // Joining works on the rows Items wrote, so it must follow both Items calls.
  JoinDescriptions(plan.replace[kAssetTable], kAssets, plan);
  JoinDescriptions(plan.replace[kDebtTable], kDebts, plan);
  for (const Row& o : origin.Of(kShareTable, cpf)) {
    Row r = SameFields(o, kShareTable);
    plan.replace[kShareTable].push_back(std::move(r));
  }
  // Rural tables are rebuilt only when the register has TEMRURAL "S".
  if (TrimBlanks(reg->TextOf("TEMRURAL")) == "S") Rural(origin, plan);
  return plan;
}

Counters CarryOverMarked(store::OpenerContext& ctx, store::WorkAreas& areas,
                         const PreviousYear& origin, const std::vector<ListingEntry>& entries,
                         const CarryOverAnswers& answers, const ConversionInputs& in,
                         RunObserver& observer) {
  // false: taxpayers already registered at the destination are counted as existing and skipped
  // rather than converted again.
  return internal::CarryOverLoop(
      ctx, areas, origin, entries, in, observer, false,
      [&](const std::string& cpf, const Existing&, const ConversionInputs& asking) {
        return CarryOverTaxpayer(origin, cpf, answers, asking);
      });
}

namespace internal {

// A linear search of the catalogue layout; an unknown table has no fields.
bool HasField(int table, std::string_view name) {
  const store::TableDef* def = store::FindTable(table);
  if (def == nullptr) return false;
  for (const store::FieldSpec& f : def->layout) {
    if (f.name == name) return true;
  }
  return false;
}

void CopyFields(Row& to, const Row& from, int table, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    const Cell* c = from.Get(n);
    // A field is copied only if the source row has it and the target layout has it; any other
    // field is skipped without error.
    if (c != nullptr && HasField(table, n)) to.Set(n, *c);
  }
}

Row SameFields(const Row& from, int table) {
  Row to;
  for (const auto& [name, cell] : from.cells()) {
    if (HasField(table, name)) to.Set(name, cell);
  }
  return to;
}

int IntOf(const Row& r, std::string_view name) {
  // The number scaled to zero decimals and returned as an int.
  return static_cast<int>(r.NumberOf(name).ToScaled(0));
}

Result<PreviousYear> ReadOriginTables(platform::Env& env, const std::string& folder,
                                      const std::vector<OriginTable>& tables,
                                      std::vector<int>* missing) {
  PreviousYear out;
  for (const OriginTable& t : tables) {
    // A file that is not found is only recorded in missing; a file that is found but fails to open
    // or read ends the whole read.
    Result<std::string> path = platform::ResolveExisting(env, platform::JoinPath(folder, t.file));
    if (!path.ok()) {
      if (missing != nullptr) missing->push_back(t.number);
      continue;
    }
    store::TableOptions options;
    // Each origin table is opened shared and read-only.
    options.read_only = true;
    DODU_ASSIGN_OR_RETURN(std::unique_ptr<store::Table> table,
                          store::Table::Open(env, *path, store::Sharing::kShared, options));
    auto& by_cpf = out.tables[t.number];
    DODU_RETURN_IF_ERROR(store::ForEachLive(*table, [&](store::RecNo, const store::Record& rec) -> Status {
      Row row = RowFromRecord(rec);
      const std::string cpf = row.TextOf("CPF");
      // Records without a CPF are skipped. Register rows are also kept in registered, in read
      // order, for the listing.
      if (cpf.empty()) return Status::Ok();
      if (t.number == kRegisterTable) out.registered.push_back(row);
      by_cpf[cpf].push_back(std::move(row));
      return Status::Ok();
    }));
  }
  return out;
}

Status AgreeToConvert(const Row* decl, const ConversionInputs& in) {
  // With no declaration there is nothing to confirm.
  if (decl == nullptr) return Status::Ok();
  auto ask = [&](const char* first) {
    const std::vector<std::string> lines = {
        core::Cp850(first), core::Cp850("Deseja converte-la para uma retificacao?")};
    // Without a confirm callback the answer counts as no, so a DECFINAL or DECSAIDA declaration is
    // cancelled.
    return in.confirm && in.confirm(lines);
  };
  if (TrimBlanks(decl->TextOf("DECFINAL")) == "S" &&
      !ask("Essa e uma declaracao final de espolio.")) {
    return Status::Cancelled("final");
  }
  if (TrimBlanks(decl->TextOf("DECSAIDA")) == "S" &&
      !ask("Essa foi uma declaracao saida definitiva.")) {
    return Status::Cancelled("saida");
  }
  return Status::Ok();
}

void CommonRegister(const Row& reg, Row& r) {
  CopyFields(r, reg, kRegisterTable,
             {"CPF", "NOMECONTR", "TIPOEND", "ENDERECO", "NUMERO", "COMPLEM", "BAIRRO", "CEP",
              "CODMUNI", "MUNICIPIO", "CODEMB", "NASCIMENTO", "CGCPAGADOR", "CPFCONJU", "BANCO",
              "AGENCIA", "CONTACO", "TITULO", "TEMRURAL", "CDPRO", "OCUPACAO", "CODAT",
              "DESCRAT", "TELEFO", "NROFAX", "REGPROF", "EMAIL"});
  // Phone area codes are trimmed, and DDDFAX is set only when it is nonblank. The usage, order and
  // print fields are reset, and the register is marked NOVO "S".
  r.Set("DDDTEL", TrimBlanks(reg.TextOf("DDDTEL")));
  if (!TrimBlanks(reg.TextOf("DDDFAX")).empty()) r.Set("DDDFAX", TrimBlanks(reg.TextOf("DDDFAX")));
  r.Set("RETIFICA", std::string()).Set("NOVOEND", std::string());
  r.Set("TEM_USO", Decimal()).Set("TAM_USO", Decimal()).Set("IMPRE", std::string());
  r.Set("ORDEM", Decimal()).Set("I9_2", Decimal()).Set("I9_3", Decimal());
  r.Set("NOVO", std::string("S"));
}

Counters CarryOverLoop(store::OpenerContext& ctx, store::WorkAreas& areas,
                       const PreviousYear& origin, const std::vector<ListingEntry>& entries,
                       const ConversionInputs& in, RunObserver& observer, bool convert_registered,
                       const PlanMaker& make) {
  // Confirmations asked while planning go to the observer through this copy of the inputs.
  ConversionInputs asking = in;
  asking.confirm = [&](const std::vector<std::string>& l) { return observer.Confirm(l); };
  // The tables are held for the run and the taxpayers decided in groups, as
  // the batch import decides them (held_tables.h): a taxpayer counts as
  // converted, and is told, once its group is durable. They are let go at
  // once when another station waits for one.
  HeldTables run(ctx, areas, GroupedLimits());
  // Outcomes wait here until their group is durable. The durable callback counts and reports each
  // one, then erases it, so a CPF made durable twice is counted once.
  std::map<std::string, std::pair<ListingEntry, ImportOutcome>> written;
  Counters* counting = nullptr;
  DurableOutcomes outcomes([&](const std::string& cpf) {
    auto it = written.find(cpf);
    if (it == written.end()) return;
    ++counting->converted;
    observer.Converted(it->second.first, it->second.second);
    written.erase(it);
  });
  run.OnDurable([&outcomes](const std::vector<std::string>& cpfs) { outcomes.Durable(cpfs); });
  Counters counters = RunMarked(
      entries, observer, core::Cp850("Abandona a conversão dos dados?"),
      [&](const ListingEntry& e, Counters& c) {
        // The durable callback increments whichever counters RunMarked is filling at that moment.
        counting = &c;
        Result<Existing> existing = ReadExisting(ctx, areas, e.cpf, &run);
        if (!existing.ok()) {
          ++c.existing;
          observer.Refused(e, existing.status());
          return;
        }
        // Taxpayers already registered at the destination are counted as existing, unless the
        // caller asked to convert them too.
        if (existing->registered && !convert_registered) {
          ++c.existing;
          return;
        }
        if (const Row* reg = origin.Register(e.cpf); reg != nullptr) {
          observer.Converting(e, *reg);
        } else {
          // Without a register row, the observer gets a row built from the listing's CPF and name.
          observer.Converting(e, Row().Set("CPF", e.cpf).Set("NOMECONTR", e.name));
        }
        Result<TaxpayerPlan> plan = make(e.cpf, *existing, asking);
        if (!plan.ok()) {
          ++c.not_converted;
          // Cancellations, such as a declined declaration, count as not converted but are not
          // reported as refusals.
          if (!plan.status().IsCancelled()) observer.Refused(e, plan.status());
          return;
        }
        ImportOutcome out;
        out.cpf = plan->cpf;
        out.name = plan->name;
        // The plan is applied under the held tables; a failure counts as not converted, and
        // nothing is added to written.
        Result<ApplyReport> report = ApplyPlan(ctx, areas, *plan, &run);
        if (!report.ok()) {
          ++c.not_converted;
          observer.Refused(e, report.status());
          return;
        }
        out.report = *report;
        out.notes = plan->notes;
        out.notes.insert(out.notes.end(), report->notes.begin(), report->notes.end());
        written[e.cpf] = {e, std::move(out)};
        // Counted only later, when the group holding this CPF becomes durable.
        outcomes.Written(e.cpf);
      });
  // The last group made durable (after an Esc too), then the counters shown
  // with it.
  counting = &counters;
  EndGroupedRun(run, outcomes, observer, counters, &Counters::not_converted,
                [&](const std::string& cpf) { return written[cpf].first; });
  return counters;
}

}  // namespace internal

Status AJUST_DIR(store::OpenerContext& ctx, store::WorkAreas& areas, const std::string& folder) {
  // The folder list must already be open in its work area.
  store::WorkArea* list = areas.Get(store::kFolderListArea);
  if (list == nullptr) return Status::NotFound("folder list not open");
  // Both sides are compared upper-cased and without trailing separators.
  std::string wanted = Upper(store::FolderListName(ctx, folder));
  while (!wanted.empty() && (wanted.back() == '\\' || wanted.back() == '/')) wanted.pop_back();
  bool listed = false;
  DODU_RETURN_IF_ERROR(store::ForEachLiveUntil(
      list->table(), [&](store::RecNo, const store::Record& r) -> Result<bool> {
        DODU_ASSIGN_OR_RETURN(std::string d, r.GetTrimmed("DIRETOR"));
        while (!d.empty() && (d.back() == '\\' || d.back() == '/')) d.pop_back();
        listed = Upper(d) == wanted;
        // Returning false stops the scan at the first match.
        return !listed;
      }));
  if (listed) return Status::Ok();
  // When the folder is not listed, every live entry is deselected and a new selected entry is
  // added for it, so on success it is the only selected folder.
  DODU_RETURN_IF_ERROR(store::ForEachLive(list->table(), [&](store::RecNo n, const store::Record&) {
    return store::ChangeRecord(
        ctx, *list, n, [](store::Record& r) { return r.PutText("SELEC", "N"); }, 5);
  }));
  // ADD_REC leaves the work area on the new record, which is read back through Current before the
  // writes.
  DODU_RETURN_IF_ERROR(store::ADD_REC(ctx, *list, 5));
  const store::RecNo added = list->recno();
  DODU_ASSIGN_OR_RETURN(store::Record r, list->Current());
  Status st = r.PutText("DIRETOR", wanted);
  if (st.ok()) st = r.PutText("SELEC", "S");
  if (st.ok()) st = list->WriteCurrent(r);
  // The added record is unlocked whether or not the writes succeeded, and their status is
  // returned.
  list->table().UnlockRecord(added);
  return st;
}

}  // namespace dodu::import
