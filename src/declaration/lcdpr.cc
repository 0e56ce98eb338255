/*
 * Gathers the LCDPR book of the open declaration and writes it as a text file. LcdprBookOfSession
 * fills the taxpayer from the declaration's variables and the activity's result from the globals
 * or the stored table 15 row. Properties come from table 16, accounts from the rural banks area
 * and cash-book entries from table 19. Entries dated outside the base year are moved and written
 * back into the ledger work area. The column tables pair field names with member pointers, and
 * PartOf walks them to build each part. WriteLcdprOfSession formats the book and reports a
 * formatting or file error in the report's box rather than as a failed status.
 */
#include "declaration/lcdpr.h"

#include <cstdio>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

#include "core/variables.h"
#include "declaration/internal/values.h"
#include "declaration/rural.h"
#include "declaration/session.h"
#include "declaration/station.h"
#include "handover/municipality_lookup.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "store/work_areas.h"
#include "store/workarea.h"
#include "tax/rural.h"

namespace dodu::declaration {
namespace {

using internal::TrimBlanksView;
using internal::UpperAscii;

// A missing variable, or one of another type, reads as blank instead of failing.
std::string VarText(const core::Variables& v, std::string_view name) {
  return v.Has(name) && v.Type(name) == core::ValueType::kText ? v.Text(name) : std::string();
}

// Same rule as VarText: anything but a date variable gives a default-constructed date.
core::Date VarDate(const core::Variables& v, std::string_view name) {
  return v.Has(name) && v.Type(name) == core::ValueType::kDate ? v.DateOf(name) : core::Date();
}

// Gives a default-constructed Decimal for a missing or non-numeric variable.
core::Decimal VarNumber(const core::Variables& v, std::string_view name) {
  return v.Has(name) && v.Type(name) == core::ValueType::kNumber ? v.Number(name)
                                                                 : core::Decimal();
}

// Only the first byte counts and nothing is trimmed: "Sim" and "s" are true, while " S" and "N"
// are false.
bool Flag(const core::Variables& v, std::string_view name) {
  std::string t = VarText(v, name);
  return !t.empty() && (t[0] == 'S' || t[0] == 's');
}

// ---- The book's parts as columns of the rural tables: each member of a part
// and the field it is read from, by the field's type (a number into an int
// is rounded to a whole; a flag is set when the field, trimmed, is `on`).
template <typename T>
struct BookColumn {
  // Name of the record field the value is read from.
  const char* field;
  // The member's type picks the conversion PartOf applies.
  std::variant<std::string T::*, int T::*, core::Decimal T::*, core::Date T::*, bool T::*> target;
  // Used only for bool members, compared with the trimmed field. With the default empty text, the
  // flag is set only when the field is blank.
  std::string_view on = {};
};

// The part of record `r` that `columns` name, read in their order (the first
// unreadable field is the error).
template <typename T>
Result<T> PartOf(const store::Record& r, std::span<const BookColumn<T>> columns) {
  // The part is default-constructed, so members that no column names keep their defaults.
  T out;
  for (const BookColumn<T>& c : columns) {
    if (const auto* text = std::get_if<std::string T::*>(&c.target)) {
      DODU_ASSIGN_OR_RETURN(out.*(*text), r.GetText(c.field));
    } else if (const auto* whole = std::get_if<int T::*>(&c.target)) {
      DODU_ASSIGN_OR_RETURN(core::Decimal d, r.GetNumber(c.field));
      // Rounded to a whole number, e.g. 2.5 becomes 3 and 2.4 becomes 2.
      out.*(*whole) = static_cast<int>(d.ToScaled(0));
    } else if (const auto* number = std::get_if<core::Decimal T::*>(&c.target)) {
      DODU_ASSIGN_OR_RETURN(out.*(*number), r.GetNumber(c.field));
    } else if (const auto* date = std::get_if<core::Date T::*>(&c.target)) {
      DODU_ASSIGN_OR_RETURN(out.*(*date), r.GetDate(c.field));
    } else if (const auto* flag = std::get_if<bool T::*>(&c.target)) {
      DODU_ASSIGN_OR_RETURN(std::string t, r.GetTrimmed(c.field));
      // For TIPOCR with `on` "D", "D" gives true and "C" or blank gives false.
      out.*(*flag) = t == c.on;
    }
  }
  return out;
}

using handover::LcdprAccount;
using handover::LcdprEntry;
using handover::LcdprProperty;

// Table 16.
const BookColumn<LcdprProperty> kPropertyColumns[] = {
    {"I2R_00", &LcdprProperty::number},
    {"I2R_03", &LcdprProperty::cafir},
    {"CAEPF", &LcdprProperty::caepf},
    {"INSCR_ES", &LcdprProperty::state_registration},
    {"I2R_01", &LcdprProperty::name},
    {"I2R_06", &LcdprProperty::address},
    {"NUM_IMR", &LcdprProperty::address_number},
    {"COMP_IMR", &LcdprProperty::complement},
    {"DISTR_IMR", &LcdprProperty::district},
    {"UF_IMR", &LcdprProperty::uf},
    {"CODM_IMR", &LcdprProperty::municipality_code},
    {"CEP_IMR", &LcdprProperty::cep},
    {"I2R_05", &LcdprProperty::condition},
    {"I2R_04", &LcdprProperty::share},
    {"TIPO_CONTR", &LcdprProperty::third_condition},
    {"CPFPJ_CONT", &LcdprProperty::third_id},
    {"NOME_CONTR", &LcdprProperty::third_name},
    {"PERC_CONTR", &LcdprProperty::third_share},
};

// Table 21.
const BookColumn<LcdprAccount> kAccountColumns[] = {
    {"COD_CONTA", &LcdprAccount::code},       {"NRO_BANCO", &LcdprAccount::bank_number},
    {"NOM_BANCO", &LcdprAccount::bank_name},  {"NRO_AGENC", &LcdprAccount::branch},
    {"NRO_CONTA", &LcdprAccount::account},
};

// Table 19.
const BookColumn<LcdprEntry> kEntryColumns[] = {
    {"DT_LC", &LcdprEntry::date},
    {"NROIMO", &LcdprEntry::property},
    {"COD_CONTA", &LcdprEntry::account},
    {"NUM_DOC", &LcdprEntry::document_number},
    {"TIPODOC", &LcdprEntry::document_kind},
    {"DESCR", &LcdprEntry::description},
    {"ID_PARTIC", &LcdprEntry::participant},
    {"TIPOCR", &LcdprEntry::expense, "D"},
    {"VALOR", &LcdprEntry::value},
};

// The taxpayer's texts among the declaration's variables.
struct TaxpayerVariable {
  const char* name;
  std::string handover::LcdprTaxpayer::*target;
};
// Every name is read with VarText, so a variable the declaration lacks leaves that text blank.
constexpr TaxpayerVariable kTaxpayerVariables[] = {
    {"NOMECONTR", &handover::LcdprTaxpayer::name},
    {"TIPOEND", &handover::LcdprTaxpayer::street_type},
    {"ENDERECO", &handover::LcdprTaxpayer::address},
    {"NUMERO", &handover::LcdprTaxpayer::number},
    {"COMPLEM", &handover::LcdprTaxpayer::complement},
    {"BAIRRO", &handover::LcdprTaxpayer::district},
    {"UF", &handover::LcdprTaxpayer::uf},
    {"CEP", &handover::LcdprTaxpayer::cep},
    {"DDDTEL", &handover::LcdprTaxpayer::area_code},
    {"TELEFO", &handover::LcdprTaxpayer::phone},
    {"EMAIL", &handover::LcdprTaxpayer::email},
};

// The accountant of the activity's result (table 15).
constexpr std::pair<const char*, std::string handover::LcdprAccountant::*> kAccountantFields[] = {
    {"NOME_CONT", &handover::LcdprAccountant::name},
    {"CPFCNPJ_CO", &handover::LcdprAccountant::id},
    {"CRC_CONT", &handover::LcdprAccountant::crc},
    {"EMAIL_CONT", &handover::LcdprAccountant::email},
    {"FONE_CONT", &handover::LcdprAccountant::phone},
};

// OPT_20, the months and the accountant of the activity's result, read by
// name through `text` and `number` (the globals or the stored record alike).
template <typename TextOf, typename NumberOf>
Status ReadResult(const TextOf& text, const NumberOf& number, handover::LcdprBook& book) {
  // OPT_20 is read first, so an unreadable OPT_20 ends the read before any month is filled.
  DODU_ASSIGN_OR_RETURN(std::string opt20, text("OPT_20"));
  for (int m = 0; m < 12; ++m) {
    char r[16], d[16];
    // For m = 0 the names are I3_01OR and I3_01OD; for m = 11 they are I3_12OR and I3_12OD,
    // filling indexes 0..11.
    std::snprintf(r, sizeof r, "I3_%02dOR", m + 1);
    std::snprintf(d, sizeof d, "I3_%02dOD", m + 1);
    DODU_ASSIGN_OR_RETURN(book.month_receipts[m], number(r));
    DODU_ASSIGN_OR_RETURN(book.month_expenses[m], number(d));
  }
  for (const auto& [field, target] : kAccountantFields) {
    DODU_ASSIGN_OR_RETURN(book.accountant.*target, text(field));
  }
  // The trimmed text must be exactly "S": a lowercase "s" counts as false here, unlike Flag.
  book.taxpayer.result_20_percent = TrimBlanksView(opt20) == "S";
  return Status::Ok();
}

// The activity's figures: the globals when they hold the activity in Brazil,
// otherwise its stored record (none: blank).
Status FillResult(DeclarationSession& s, handover::LcdprBook& book) {
  const core::Variables& v = s.vars();
  // The lambdas wrap the variable readers in Result so both sources share ReadResult. Missing
  // globals read as blank instead of failing.
  if (s.rural_loaded() && s.CATVATUAL() == "S") {
    return ReadResult([&v](const char* n) { return Result<std::string>(VarText(v, n)); },
                      [&v](const char* n) { return Result<core::Decimal>(VarNumber(v, n)); },
                      book);
  }
  // Only the first row found is read. With no row, the months, accountant and 20% flag keep their
  // defaults and the call still succeeds.
  DODU_ASSIGN_OR_RETURN(std::vector<RuralRow> rows, RuralRowsOf(s, 15, "S"));
  if (rows.empty()) return Status::Ok();
  const store::Record& r = rows.front().record;
  return ReadResult([&r](const char* n) { return r.GetText(n); },
                    [&r](const char* n) { return r.GetNumber(n); }, book);
}

}  // namespace

Result<handover::LcdprBook> LcdprBookOfSession(StationContext& st, DeclarationSession& s) {
  handover::LcdprBook book;
  const core::Variables& v = s.vars();
  handover::LcdprTaxpayer& t = book.taxpayer;
  t.cpf = s.cpf();
  for (const TaxpayerVariable& var : kTaxpayerVariables) t.*var.target = VarText(v, var.name);
  // Trimmed and upper-cased before the comparison, so " ex" and "Ex" are both treated as "EX".
  const std::string uf = UpperAscii(TrimBlanksView(t.uf));
  if (uf != "EX") {
    // For "EX" the lookup is skipped and municipality_unknown stays at its default.
    t.municipality_code = handover::FindMunicipalityIbgeCode(
        st.env, st.ctx.installation_folder, TrimBlanksView(VarText(v, "MUNICIPIO")), uf);
    t.municipality_unknown = t.municipality_code.empty();
  }
  // A final-estate declaration takes precedence over a departure. Its date is DATAPARTI when
  // DECJUDI is set, otherwise DATALAVRA.
  if (Flag(v, "DECFINAL")) {
    t.situation = handover::LcdprSituation::kFinalEstate;
    t.situation_date = Flag(v, "DECJUDI") ? VarDate(v, "DATAPARTI") : VarDate(v, "DATALAVRA");
  } else if (Flag(v, "DECSAIDA")) {
    t.situation = handover::LcdprSituation::kDeparture;
    t.situation_date = VarDate(v, "DATASAIDA");
  }
  // Any error from here on aborts the whole book, so no partial book is returned.
  DODU_RETURN_IF_ERROR(FillResult(s, book));

  DODU_ASSIGN_OR_RETURN(std::vector<RuralRow> properties, RuralRowsOf(s, 16, "S"));
  for (const RuralRow& row : properties) {
    DODU_ASSIGN_OR_RETURN(LcdprProperty p, PartOf<LcdprProperty>(row.record, kPropertyColumns));
    book.properties.push_back(std::move(p));
  }
  // Every account, whatever its activity: the accounts serve the book as a whole.
  if (store::WorkArea* banks = s.areas().Get(store::kRuralBanksArea)) {
    store::Table& table = banks->table();
    // Record numbers run from 1 to the count and deleted records are skipped. When the banks area
    // is not open, the book has no accounts.
    for (uint32_t n = 1; n <= table.record_count(); ++n) {
      DODU_ASSIGN_OR_RETURN(store::Record r, table.Read(store::RecNo{n}));
      if (r.deleted()) continue;
      DODU_ASSIGN_OR_RETURN(LcdprAccount a, PartOf<LcdprAccount>(r, kAccountColumns));
      book.accounts.push_back(std::move(a));
    }
  }
  DODU_ASSIGN_OR_RETURN(std::vector<RuralRow> entries, RuralRowsOf(s, 19, "S"));
  store::WorkArea* ledger = s.areas().Get(store::kRuralLedgerArea);
  for (RuralRow& row : entries) {
    DODU_ASSIGN_OR_RETURN(LcdprEntry e, PartOf<LcdprEntry>(row.record, kEntryColumns));
    // When the date moves, it is written into the ledger area at the row's record number so the
    // stored row and the book agree. Without a ledger area the entry keeps its original date.
    const core::Date moved = handover::LcdprDateInBaseYear(e.date);
    if (moved != e.date && ledger != nullptr) {
      DODU_RETURN_IF_ERROR(row.record.PutDate("DT_LC", moved));
      DODU_RETURN_IF_ERROR(ledger->table().Write(row.recno, row.record));
      e.date = moved;
    }
    book.entries.push_back(std::move(e));
  }
  return book;
}

Result<LcdprWriteReport> WriteLcdprOfSession(StationContext& st, DeclarationSession& s) {
  LcdprWriteReport report;
  DODU_ASSIGN_OR_RETURN(handover::LcdprBook book, LcdprBookOfSession(st, s));
  handover::LcdprText text = handover::FormatLcdpr(book);
  // A book that does not format returns an Ok result with written false and the formatter's box,
  // and no file is touched.
  if (!text.ok()) {
    report.box = text.box;
    return report;
  }
  report.path = platform::JoinPath(st.ctx.installation_folder, handover::LcdprFileName(s.cpf()));
  // Written whole under the final name, so the file is never partly written.
  Status written = platform::WriteFileAtomic(st.env, report.path, text.text);
  if (!written.ok()) {
    // The error is shown in the box rather than returned as a status.
    report.box = {"Erro ao criar o arquivo " + report.path, written.message()};
    return report;
  }
  report.written = true;
  return report;
}

}  // namespace dodu::declaration
