#include "declaration/lcdpr.h"

#include <string_view>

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

std::string VarText(const core::Variables& v, std::string_view name) {
  return v.Has(name) && v.Type(name) == core::ValueType::kText ? v.Text(name) : std::string();
}

core::Date VarDate(const core::Variables& v, std::string_view name) {
  return v.Has(name) && v.Type(name) == core::ValueType::kDate ? v.DateOf(name) : core::Date();
}

core::Decimal VarNumber(const core::Variables& v, std::string_view name) {
  return v.Has(name) && v.Type(name) == core::ValueType::kNumber ? v.Number(name)
                                                                 : core::Decimal();
}

bool Flag(const core::Variables& v, std::string_view name) {
  std::string t = VarText(v, name);
  return !t.empty() && (t[0] == 'S' || t[0] == 's');
}

int Int(const core::Decimal& d) { return static_cast<int>(d.ToScaled(0)); }

Result<handover::LcdprProperty> PropertyOf(const store::Record& r) {
  handover::LcdprProperty p;
  DODU_ASSIGN_OR_RETURN(core::Decimal number, r.GetNumber("I2R_00"));
  p.number = Int(number);
  DODU_ASSIGN_OR_RETURN(p.cafir, r.GetText("I2R_03"));
  DODU_ASSIGN_OR_RETURN(p.caepf, r.GetText("CAEPF"));
  DODU_ASSIGN_OR_RETURN(p.state_registration, r.GetText("INSCR_ES"));
  DODU_ASSIGN_OR_RETURN(p.name, r.GetText("I2R_01"));
  DODU_ASSIGN_OR_RETURN(p.address, r.GetText("I2R_06"));
  DODU_ASSIGN_OR_RETURN(p.address_number, r.GetText("NUM_IMR"));
  DODU_ASSIGN_OR_RETURN(p.complement, r.GetText("COMP_IMR"));
  DODU_ASSIGN_OR_RETURN(p.district, r.GetText("DISTR_IMR"));
  DODU_ASSIGN_OR_RETURN(p.uf, r.GetText("UF_IMR"));
  DODU_ASSIGN_OR_RETURN(p.municipality_code, r.GetText("CODM_IMR"));
  DODU_ASSIGN_OR_RETURN(p.cep, r.GetNumber("CEP_IMR"));
  DODU_ASSIGN_OR_RETURN(core::Decimal condition, r.GetNumber("I2R_05"));
  p.condition = Int(condition);
  DODU_ASSIGN_OR_RETURN(p.share, r.GetNumber("I2R_04"));
  DODU_ASSIGN_OR_RETURN(core::Decimal third, r.GetNumber("TIPO_CONTR"));
  p.third_condition = Int(third);
  DODU_ASSIGN_OR_RETURN(p.third_id, r.GetText("CPFPJ_CONT"));
  DODU_ASSIGN_OR_RETURN(p.third_name, r.GetText("NOME_CONTR"));
  DODU_ASSIGN_OR_RETURN(p.third_share, r.GetNumber("PERC_CONTR"));
  return p;
}

Result<handover::LcdprAccount> AccountOf(const store::Record& r) {
  handover::LcdprAccount a;
  DODU_ASSIGN_OR_RETURN(core::Decimal code, r.GetNumber("COD_CONTA"));
  a.code = Int(code);
  DODU_ASSIGN_OR_RETURN(a.bank_number, r.GetText("NRO_BANCO"));
  DODU_ASSIGN_OR_RETURN(a.bank_name, r.GetText("NOM_BANCO"));
  DODU_ASSIGN_OR_RETURN(a.branch, r.GetNumber("NRO_AGENC"));
  DODU_ASSIGN_OR_RETURN(a.account, r.GetNumber("NRO_CONTA"));
  return a;
}

Result<handover::LcdprEntry> LcdprEntryOf(const store::Record& r) {
  handover::LcdprEntry e;
  DODU_ASSIGN_OR_RETURN(e.date, r.GetDate("DT_LC"));
  DODU_ASSIGN_OR_RETURN(core::Decimal property, r.GetNumber("NROIMO"));
  e.property = Int(property);
  DODU_ASSIGN_OR_RETURN(core::Decimal account, r.GetNumber("COD_CONTA"));
  e.account = Int(account);
  DODU_ASSIGN_OR_RETURN(e.document_number, r.GetText("NUM_DOC"));
  DODU_ASSIGN_OR_RETURN(core::Decimal kind, r.GetNumber("TIPODOC"));
  e.document_kind = Int(kind);
  DODU_ASSIGN_OR_RETURN(e.description, r.GetText("DESCR"));
  DODU_ASSIGN_OR_RETURN(e.participant, r.GetText("ID_PARTIC"));
  DODU_ASSIGN_OR_RETURN(std::string type, r.GetTrimmed("TIPOCR"));
  e.expense = type == "D";
  DODU_ASSIGN_OR_RETURN(e.value, r.GetNumber("VALOR"));
  return e;
}

// The activity's figures: the globals when they hold the activity in Brazil,
// otherwise its stored record.
Status FillResult(DeclarationSession& s, handover::LcdprBook& book) {
  const core::Variables& v = s.vars();
  static constexpr const char* kAccountant[] = {"NOME_CONT", "CPFCNPJ_CO", "CRC_CONT",
                                                "EMAIL_CONT", "FONE_CONT"};
  std::string values[5];
  std::string opt20;
  if (s.rural_loaded() && s.CATVATUAL() == "S") {
    opt20 = VarText(v, "OPT_20");
    for (int m = 0; m < 12; ++m) {
      char r[16], d[16];
      std::snprintf(r, sizeof r, "I3_%02dOR", m + 1);
      std::snprintf(d, sizeof d, "I3_%02dOD", m + 1);
      book.month_receipts[m] = VarNumber(v, r);
      book.month_expenses[m] = VarNumber(v, d);
    }
    for (int i = 0; i < 5; ++i) values[i] = VarText(v, kAccountant[i]);
  } else {
    DODU_ASSIGN_OR_RETURN(std::vector<RuralRow> rows, RuralRowsOf(s, 15, "S"));
    if (!rows.empty()) {
      const store::Record& r = rows.front().record;
      DODU_ASSIGN_OR_RETURN(opt20, r.GetText("OPT_20"));
      for (int m = 0; m < 12; ++m) {
        char rn[16], dn[16];
        std::snprintf(rn, sizeof rn, "I3_%02dOR", m + 1);
        std::snprintf(dn, sizeof dn, "I3_%02dOD", m + 1);
        DODU_ASSIGN_OR_RETURN(book.month_receipts[m], r.GetNumber(rn));
        DODU_ASSIGN_OR_RETURN(book.month_expenses[m], r.GetNumber(dn));
      }
      for (int i = 0; i < 5; ++i) {
        DODU_ASSIGN_OR_RETURN(values[i], r.GetText(kAccountant[i]));
      }
    }
  }
  book.taxpayer.result_20_percent = TrimBlanksView(opt20) == "S";
  book.accountant = {values[0], values[1], values[2], values[3], values[4]};
  return Status::Ok();
}

}  // namespace

Result<handover::LcdprBook> LcdprBookOfSession(StationContext& st, DeclarationSession& s) {
  handover::LcdprBook book;
  const core::Variables& v = s.vars();
  handover::LcdprTaxpayer& t = book.taxpayer;
  t.cpf = s.cpf();
  t.name = VarText(v, "NOMECONTR");
  t.street_type = VarText(v, "TIPOEND");
  t.address = VarText(v, "ENDERECO");
  t.number = VarText(v, "NUMERO");
  t.complement = VarText(v, "COMPLEM");
  t.district = VarText(v, "BAIRRO");
  t.uf = VarText(v, "UF");
  t.cep = VarText(v, "CEP");
  t.area_code = VarText(v, "DDDTEL");
  t.phone = VarText(v, "TELEFO");
  t.email = VarText(v, "EMAIL");
  const std::string uf = UpperAscii(TrimBlanksView(t.uf));
  if (uf != "EX") {
    t.municipality_code = handover::FindMunicipalityIbgeCode(
        st.env, st.ctx.installation_folder, TrimBlanksView(VarText(v, "MUNICIPIO")), uf);
    t.municipality_unknown = t.municipality_code.empty();
  }
  if (Flag(v, "DECFINAL")) {
    t.situation = handover::LcdprSituation::kFinalEstate;
    t.situation_date = Flag(v, "DECJUDI") ? VarDate(v, "DATAPARTI") : VarDate(v, "DATALAVRA");
  } else if (Flag(v, "DECSAIDA")) {
    t.situation = handover::LcdprSituation::kDeparture;
    t.situation_date = VarDate(v, "DATASAIDA");
  }
  DODU_RETURN_IF_ERROR(FillResult(s, book));

  DODU_ASSIGN_OR_RETURN(std::vector<RuralRow> properties, RuralRowsOf(s, 16, "S"));
  for (const RuralRow& row : properties) {
    DODU_ASSIGN_OR_RETURN(handover::LcdprProperty p, PropertyOf(row.record));
    book.properties.push_back(std::move(p));
  }
  // Every account, whatever its activity: the accounts serve the book as a whole.
  if (store::WorkArea* banks = s.areas().Get(store::kRuralBanksArea)) {
    store::Table& table = banks->table();
    for (uint32_t n = 1; n <= table.record_count(); ++n) {
      DODU_ASSIGN_OR_RETURN(store::Record r, table.Read(store::RecNo{n}));
      if (r.deleted()) continue;
      DODU_ASSIGN_OR_RETURN(handover::LcdprAccount a, AccountOf(r));
      book.accounts.push_back(std::move(a));
    }
  }
  DODU_ASSIGN_OR_RETURN(std::vector<RuralRow> entries, RuralRowsOf(s, 19, "S"));
  store::WorkArea* ledger = s.areas().Get(store::kRuralLedgerArea);
  for (RuralRow& row : entries) {
    DODU_ASSIGN_OR_RETURN(handover::LcdprEntry e, LcdprEntryOf(row.record));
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
  if (!text.ok()) {
    report.box = text.box;
    return report;
  }
  report.path = platform::JoinPath(st.ctx.installation_folder, handover::LcdprFileName(s.cpf()));
  Status written = platform::WriteFileAtomic(st.env, report.path, text.text);
  if (!written.ok()) {
    report.box = {"Erro ao criar o arquivo " + report.path, written.message()};
    return report;
  }
  report.written = true;
  return report;
}

}  // namespace dodu::declaration
