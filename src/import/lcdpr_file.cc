#include "import/lcdpr_file.h"

#include <cstdio>

#include "core/codepage.h"
#include "core/id_format.h"
#include "core/ids.h"
#include "import/internal/convert_util.h"
#include "import/internal/source_text.h"

namespace dodu::import {
namespace {

using internal::Cents;
using internal::TrimBlanks;

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    const size_t bar = line.find('|', start);
    if (bar == std::string_view::npos) {
      out.push_back(line.substr(start));
      return out;
    }
    out.push_back(line.substr(start, bar - start));
    start = bar + 1;
  }
}

// The order of the record types: the opening four, then the blocks.
int Rank(std::string_view type) {
  if (type == "0040" || type == "0045") return 4;
  if (type == "0050") return 5;
  if (type == "Q100") return 6;
  if (type == "Q200") return 7;
  if (type == "9999") return 8;
  return -1;
}

class FieldReader {
 public:
  FieldReader(std::string_view file_name, int line, std::string_view type)
      : file_(file_name), line_(line), type_(type) {}

  Status Damaged(std::string_view detail) const {
    return internal::DamagedFile(file_, line_, type_, detail);
  }

  // A number of `width` digits exactly (0: any count), at most `max_digits`
  // significant ones.
  Result<int64_t> Digits(std::string_view f, size_t width, const char* what,
                         size_t max_digits = 12) const {
    if (!internal::AllDigits(f) || (width != 0 && f.size() != width)) {
      return Damaged(std::string("campo ") + what + " não numérico");
    }
    size_t first = f.find_first_not_of('0');
    if (first != std::string_view::npos && f.size() - first > max_digits) {
      return Damaged(std::string("campo ") + what + " fora do limite");
    }
    int64_t v = 0;
    for (char c : f) v = v * 10 + (c - '0');
    return v;
  }

  Result<core::Date> Date(std::string_view f, const char* what) const {
    if (f.size() != 8 || !internal::AllDigits(f)) return Damaged(std::string("campo ") + what + " sem data");
    const int d = (f[0] - '0') * 10 + (f[1] - '0');
    const int m = (f[2] - '0') * 10 + (f[3] - '0');
    const int y = (f[4] - '0') * 1000 + (f[5] - '0') * 100 + (f[6] - '0') * 10 + (f[7] - '0');
    std::optional<core::Date> date = core::Date::FromYmd(y, m, d);
    if (!date) return Damaged(std::string("campo ") + what + " sem data");
    return *date;
  }

  Status Count(const std::vector<std::string_view>& f, size_t n) const {
    if (f.size() == n) return Status::Ok();
    return Damaged(std::to_string(f.size()) + " campos, esperados " + std::to_string(n));
  }

 private:
  std::string_view file_;
  int line_;
  std::string_view type_;
};

// A text of the file as the tables keep it: accents and the like mapped as
// every import maps them.
std::string Converted(std::string_view s) { return TrimBlanks(core::AjusCar(TrimBlanks(s))); }

Status ReadOpening(LcdprFile& out, const std::vector<std::vector<std::string_view>>& f,
                   std::string_view name) {
  {
    FieldReader r(name, 1, "0000");
    const auto& a = f[0];
    DODU_RETURN_IF_ERROR(r.Count(a, 10));
    if (a[1] != "LCDPR") return r.Damaged("campo 2 diferente de LCDPR");
    if (a[3].size() != 11 || !internal::AllDigits(a[3]) ||
        core::CpfDigits(a[3].substr(0, 9)) != std::string(a[3].substr(9))) {
      return r.Damaged("CPF");
    }
    out.cpf = std::string(a[3]);
    out.name = Converted(a[4]);
    if (a[5] != "0" && a[5] != "2" && a[5] != "3") return r.Damaged("situação especial");
    if (!a[7].empty()) DODU_RETURN_IF_ERROR(r.Date(a[7], "data da situação").status());
    DODU_RETURN_IF_ERROR(r.Date(a[8], "data inicial").status());
    DODU_ASSIGN_OR_RETURN(core::Date end, r.Date(a[9], "data final"));
    out.year = std::to_string(end.year());
  }
  {
    FieldReader r(name, 2, "0010");
    DODU_RETURN_IF_ERROR(r.Count(f[1], 2));
    if (f[1][1] != "1" && f[1][1] != "2") return r.Damaged("forma de apuração");
    out.result_20_percent = f[1][1] == "2";
  }
  {
    FieldReader r(name, 3, "0030");
    const auto& a = f[2];
    DODU_RETURN_IF_ERROR(r.Count(a, 10));
    const std::string street = Converted(a[1]);
    const size_t blank = street.find(' ');
    out.street_type = blank == std::string::npos ? std::string() : street.substr(0, blank);
    out.address = blank == std::string::npos ? street : TrimBlanks(street.substr(blank + 1));
    out.number = TrimBlanks(a[2]);
    out.complement = Converted(a[3]);
    out.district = Converted(a[4]);
    out.uf = TrimBlanks(a[5]);
    if (!a[6].empty()) DODU_RETURN_IF_ERROR(r.Digits(a[6], 0, "município").status());
    out.municipality_code = std::string(a[6]);
    if (!a[7].empty()) DODU_RETURN_IF_ERROR(r.Digits(a[7], 8, "CEP").status());
    out.cep = std::string(a[7]);
    out.phone = TrimBlanks(a[8]);
    out.email = TrimBlanks(a[9]);
  }
  return Status::Ok();
}

Status ReadProperty(LcdprFile& out, const std::vector<std::string_view>& a, const FieldReader& r) {
  DODU_RETURN_IF_ERROR(r.Count(a, 17));
  LcdprFileProperty p;
  DODU_ASSIGN_OR_RETURN(int64_t number, r.Digits(a[1], 3, "imóvel"));
  p.number = static_cast<int>(number);
  p.brazil = a[2] == "BR";
  p.cafir = TrimBlanks(a[4]);
  p.caepf = TrimBlanks(a[5]);
  p.state_registration = TrimBlanks(a[6]);
  p.name = Converted(a[7]);
  p.address = Converted(a[8]);
  p.address_number = TrimBlanks(a[9]);
  p.complement = Converted(a[10]);
  p.district = Converted(a[11]);
  p.uf = TrimBlanks(a[12]);
  p.municipality_code = TrimBlanks(a[13]);
  DODU_ASSIGN_OR_RETURN(int64_t cep, r.Digits(a[14], 8, "CEP"));
  p.cep = core::Decimal::FromInt(cep);
  DODU_ASSIGN_OR_RETURN(int64_t condition, r.Digits(a[15], 1, "condição"));
  p.condition = static_cast<int>(condition);
  DODU_ASSIGN_OR_RETURN(int64_t share, r.Digits(a[16], 5, "participação"));
  p.share = Cents(share);
  out.properties.push_back(std::move(p));
  return Status::Ok();
}

Status ReadThirdParty(LcdprFile& out, const std::vector<std::string_view>& a, const FieldReader& r) {
  DODU_RETURN_IF_ERROR(r.Count(a, 6));
  DODU_ASSIGN_OR_RETURN(int64_t number, r.Digits(a[1], 3, "imóvel"));
  if (out.properties.empty() || out.properties.back().number != number) {
    return r.Damaged("imóvel sem registro 0040");
  }
  LcdprThirdParty t;
  DODU_ASSIGN_OR_RETURN(int64_t condition, r.Digits(a[2], 1, "condição"));
  t.condition = static_cast<int>(condition);
  DODU_RETURN_IF_ERROR(r.Digits(a[3], 0, "CPF/CNPJ", 14).status());
  t.id = std::string(a[3]);
  t.name = Converted(a[4]);
  DODU_ASSIGN_OR_RETURN(int64_t share, r.Digits(a[5], 5, "participação"));
  t.share = Cents(share);
  out.properties.back().third_parties.push_back(std::move(t));
  return Status::Ok();
}

Status ReadAccount(LcdprFile& out, const std::vector<std::string_view>& a, const FieldReader& r) {
  DODU_RETURN_IF_ERROR(r.Count(a, 7));
  LcdprFileAccount c;
  DODU_ASSIGN_OR_RETURN(int64_t code, r.Digits(a[1], 3, "conta"));
  c.code = static_cast<int>(code);
  c.bank_number = TrimBlanks(a[3]);
  c.bank_name = Converted(a[4]);
  DODU_ASSIGN_OR_RETURN(int64_t branch, r.Digits(a[5], 4, "agência"));
  c.branch = core::Decimal::FromInt(branch);
  DODU_ASSIGN_OR_RETURN(int64_t account, r.Digits(a[6], 16, "conta", 16));
  c.account = core::Decimal::FromInt(account);
  out.accounts.push_back(std::move(c));
  return Status::Ok();
}

Status ReadEntry(LcdprFile& out, const std::vector<std::string_view>& a, const FieldReader& r) {
  DODU_RETURN_IF_ERROR(r.Count(a, 13));
  LcdprFileEntry e;
  DODU_ASSIGN_OR_RETURN(e.date, r.Date(a[1], "data"));
  DODU_ASSIGN_OR_RETURN(int64_t property, r.Digits(a[2], 3, "imóvel"));
  e.property = static_cast<int>(property);
  DODU_ASSIGN_OR_RETURN(int64_t account, r.Digits(a[3], 3, "conta"));
  e.account = static_cast<int>(account);
  e.document_number = TrimBlanks(a[4]);
  DODU_ASSIGN_OR_RETURN(int64_t kind, r.Digits(a[5], 1, "tipo do documento"));
  e.document_kind = static_cast<int>(kind);
  e.description = Converted(a[6]);
  if (!a[7].empty()) DODU_RETURN_IF_ERROR(r.Digits(a[7], 0, "CPF/CNPJ", 14).status());
  e.participant = std::string(a[7]);
  if (a[8] != "1" && a[8] != "2") return r.Damaged("tipo do lançamento");
  e.expense = a[8] == "2";
  DODU_ASSIGN_OR_RETURN(int64_t receipt, r.Digits(a[9], 19, "receita"));
  DODU_ASSIGN_OR_RETURN(int64_t expense, r.Digits(a[10], 19, "despesa"));
  // The balance is not read, but a damaged one is a damaged file.
  DODU_RETURN_IF_ERROR(r.Digits(a[11], 19, "saldo", 19).status());
  if (a[12] != "P" && a[12] != "N") return r.Damaged("natureza do saldo");
  e.value = Cents(e.expense ? expense : receipt);
  out.entries.push_back(std::move(e));
  return Status::Ok();
}

Status ReadMonth(LcdprFile& out, const std::vector<std::string_view>& a, const FieldReader& r) {
  DODU_RETURN_IF_ERROR(r.Count(a, 6));
  DODU_ASSIGN_OR_RETURN(int64_t mmyyyy, r.Digits(a[1], 6, "mês"));
  const int month = static_cast<int>(mmyyyy / 10000);
  if (month < 1 || month > 12) return r.Damaged("mês");
  DODU_ASSIGN_OR_RETURN(int64_t receipts, r.Digits(a[2], 19, "receitas"));
  DODU_ASSIGN_OR_RETURN(int64_t expenses, r.Digits(a[3], 19, "despesas"));
  DODU_RETURN_IF_ERROR(r.Digits(a[4], 19, "resultado", 19).status());
  if (a[5] != "P" && a[5] != "N") return r.Damaged("natureza do resultado");
  out.month_receipts[month - 1] = Cents(receipts);
  out.month_expenses[month - 1] = Cents(expenses);
  out.month_given[month - 1] = true;
  return Status::Ok();
}

// `lines`: the line of 9999, which is the file's last.
Status ReadEnd(LcdprFile& out, const std::vector<std::string_view>& a, const FieldReader& r,
               int lines) {
  DODU_RETURN_IF_ERROR(r.Count(a, 7));
  out.accountant_name = Converted(a[1]);
  out.accountant_id = TrimBlanks(a[2]);
  out.accountant_crc = TrimBlanks(a[3]);
  out.accountant_email = TrimBlanks(a[4]);
  out.accountant_phone = TrimBlanks(a[5]);
  DODU_ASSIGN_OR_RETURN(int64_t count, r.Digits(a[6], 0, "quantidade de linhas"));
  if (count != lines) return r.Damaged("quantidade de linhas diferente da lida");
  return Status::Ok();
}

}  // namespace

LcdprFirstLine ReadLcdprFirstLine(std::string_view line) {
  LcdprFirstLine out;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (line.substr(0, 5) != "0000|" || line.size() < 28) return out;
  const std::string_view cpf = line.substr(16, 11);
  if (!internal::AllDigits(cpf)) return out;
  out.cpf = std::string(cpf);
  const size_t end = line.find('|', 28);
  out.name = Converted(line.substr(28, end == std::string_view::npos ? end : end - 28));
  if (line.size() >= 4 && internal::AllDigits(line.substr(line.size() - 4))) {
    out.year = std::string(line.substr(line.size() - 4));
  }
  return out;
}

Result<LcdprFile> ParseLcdprFile(std::string_view file_name, std::string_view bytes) {
  LcdprFile out;
  out.file_name = std::string(file_name);
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t lf = bytes.find('\n', start);
    if (lf == std::string_view::npos) {
      // The last record without its line end: the file was cut.
      const int n = static_cast<int>(lines.size()) + 1;
      return FieldReader(file_name, n, bytes.substr(start, 4)).Damaged("linha sem fim");
    }
    std::string_view l = bytes.substr(start, lf - start);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.push_back(l);
    start = lf + 1;
  }
  std::vector<std::vector<std::string_view>> fields;
  for (std::string_view l : lines) fields.push_back(Fields(l));
  static constexpr const char* kOpening[] = {"0000", "0010", "0030", "0040"};
  for (int i = 0; i < 4; ++i) {
    if (i >= static_cast<int>(fields.size())) {
      return FieldReader(file_name, i + 1, kOpening[i]).Damaged("fim do arquivo");
    }
    const std::string_view type = fields[i][0];
    if (type != kOpening[i]) {
      return FieldReader(file_name, i + 1, type).Damaged(std::string("esperado ") + kOpening[i]);
    }
  }
  DODU_RETURN_IF_ERROR(ReadOpening(out, fields, file_name));
  int rank = 4;
  bool ended = false;
  for (size_t i = 3; i < fields.size(); ++i) {
    const std::vector<std::string_view>& a = fields[i];
    const FieldReader r(file_name, static_cast<int>(i) + 1, a[0]);
    const int this_rank = Rank(a[0]);
    if (ended) return r.Damaged("registro depois do 9999");
    if (this_rank < 0) return r.Damaged("registro desconhecido");
    if (this_rank < rank) return r.Damaged("fora de ordem");
    rank = this_rank;
    if (a[0] == "0040") {
      DODU_RETURN_IF_ERROR(ReadProperty(out, a, r));
    } else if (a[0] == "0045") {
      DODU_RETURN_IF_ERROR(ReadThirdParty(out, a, r));
    } else if (a[0] == "0050") {
      DODU_RETURN_IF_ERROR(ReadAccount(out, a, r));
    } else if (a[0] == "Q100") {
      DODU_RETURN_IF_ERROR(ReadEntry(out, a, r));
    } else if (a[0] == "Q200") {
      DODU_RETURN_IF_ERROR(ReadMonth(out, a, r));
    } else {
      DODU_RETURN_IF_ERROR(ReadEnd(out, a, r, static_cast<int>(i) + 1));
      ended = true;
    }
  }
  if (!ended) {
    const int n = static_cast<int>(fields.size());
    return FieldReader(file_name, n, fields.back()[0]).Damaged("falta o registro 9999");
  }
  out.lines = static_cast<int>(fields.size());
  return out;
}

TaxpayerPlan ConvertLcdpr(const LcdprFile& file, const MunicipalityNameFn& municipality) {
  TaxpayerPlan plan;
  plan.cpf = file.cpf;
  plan.name = file.name;
  plan.register_new_fields.Set("NOMECONTR", file.name);
  Row& address = plan.register_address_fields;
  address.Set("TIPOEND", file.street_type)
      .Set("ENDERECO", file.address)
      .Set("NUMERO", file.number)
      .Set("COMPLEM", file.complement)
      .Set("BAIRRO", file.district)
      .Set("UF", file.uf)
      .Set("CEP", file.cep)
      .Set("EMAIL", file.email)
      .Set("TEMRURAL", std::string("S"))
      .Set("ATV_BRASIL", std::string("S"));
  if (!file.municipality_code.empty() && municipality) {
    if (std::string name = municipality(file.municipality_code); !name.empty()) {
      address.Set("MUNICIPIO", name);
    }
  }

  std::vector<Row>& properties = plan.replace[kRuralPropertyTable];
  std::string last_brazil = "S";
  for (const LcdprFileProperty& p : file.properties) {
    Row row;
    last_brazil = p.brazil ? "S" : "N";
    std::string district = p.district;
    if (!p.municipality_code.empty() && municipality) {
      if (std::string name = municipality(p.municipality_code); !name.empty()) district = name;
    }
    row.Set("CPF", file.cpf)
        .Set("ATV_BRASIL", last_brazil)
        .Set("I2R_00", core::Decimal::FromInt(p.number))
        .Set("I2R_03", p.cafir)
        .Set("CAEPF", p.caepf)
        .Set("INSCR_ES", p.state_registration)
        .Set("I2R_01", p.name)
        .Set("I2R_06", p.address)
        .Set("NUM_IMR", p.address_number)
        .Set("COMP_IMR", p.complement)
        .Set("DISTR_IMR", district)
        .Set("UF_IMR", p.uf)
        .Set("CODM_IMR", p.municipality_code)
        .Set("CEP_IMR", p.cep)
        .Set("I2R_05", core::Decimal::FromInt(p.condition))
        .Set("I2R_04", p.share);
    if (p.third_parties.empty()) {
      properties.push_back(std::move(row));
      continue;
    }
    // One copy of the property per third party.
    for (const LcdprThirdParty& t : p.third_parties) {
      Row copy = row;
      copy.Set("TIPO_CONTR", core::Decimal::FromInt(t.condition))
          .Set("CPFPJ_CONT", TrimBlanks(core::PoePonto(t.id, 0)))
          .Set("NOME_CONTR", t.name)
          .Set("PERC_CONTR", t.share);
      properties.push_back(std::move(copy));
    }
  }

  std::vector<Row>& accounts = plan.replace[kRuralBankTable];
  for (const LcdprFileAccount& a : file.accounts) {
    Row row;
    row.Set("CPF", file.cpf)
        .Set("ATV_BRASIL", last_brazil)
        .Set("COD_CONTA", core::Decimal::FromInt(a.code))
        .Set("NRO_BANCO", a.bank_number)
        .Set("NOM_BANCO", a.bank_name)
        .Set("NRO_AGENC", a.branch)
        .Set("NRO_CONTA", a.account)
        .Set("PAIS_CTA", std::string("BR"));
    accounts.push_back(std::move(row));
  }

  std::vector<Row>& entries = plan.replace[kRuralLedgerTable];
  for (const LcdprFileEntry& e : file.entries) {
    Row row;
    row.Set("CPF", file.cpf)
        .Set("ATV_BRASIL", std::string("S"))
        .Set("DT_LC", e.date)
        .Set("NROIMO", core::Decimal::FromInt(e.property))
        .Set("COD_CONTA", core::Decimal::FromInt(e.account))
        .Set("NUM_DOC", e.document_number)
        .Set("TIPODOC", core::Decimal::FromInt(e.document_kind))
        .Set("DESCR", e.description)
        .Set("ID_PARTIC", TrimBlanks(core::PoePonto(e.participant, 0)))
        .Set("TIPOCR", std::string(e.expense ? "D" : "C"))
        .Set("VALOR", e.value);
    entries.push_back(std::move(row));
  }

  TaxpayerPlan::RecordUpdate& result = plan.update[kRuralResultTable].emplace_back();
  result.match_field = "ATV_BRASIL";
  result.match_value = "S";
  for (int m = 0; m < 12; ++m) {
    if (!file.month_given[m]) continue;
    char r[16], d[16];
    std::snprintf(r, sizeof r, "I3_%02dOR", m + 1);
    std::snprintf(d, sizeof d, "I3_%02dOD", m + 1);
    result.fields.Set(r, file.month_receipts[m]).Set(d, file.month_expenses[m]);
  }
  result.fields.Set("NOME_CONT", file.accountant_name)
      .Set("CPFCNPJ_CO", TrimBlanks(core::PoePonto(file.accountant_id, 0)))
      .Set("CRC_CONT", file.accountant_crc)
      .Set("EMAIL_CONT", file.accountant_email)
      .Set("FONE_CONT", file.accountant_phone)
      .Set("OPT_20", std::string(file.result_20_percent ? "S" : "N"))
      .Set("TIPO_LANCA", core::Decimal::FromInt(2));
  return plan;
}

}  // namespace dodu::import
