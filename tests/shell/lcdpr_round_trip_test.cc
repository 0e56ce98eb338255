// The LCDPR file written by menu code 109 and read back by the import into the
// empty tables of another data folder: every field the file carries arrives
// as the declaration's work copy held it, apart from what the file loses (the
// balances, the accounts 0 and 999, the telephone, punctuation of the numbers
// written as digits only, dates moved into 2019, names through CONVCAR).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "declaration_menu_testutil.h"
#include "import/import_file.h"
#include "import/lcdpr_import.h"
#include "platform/env.h"
#include "platform/message_sink.h"
#include "shell/internal/declaration_menu_window.h"
#include "shell/internal/lcdpr_action.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using namespace testing;

// A field as text whatever its type: numbers as decimals, dates as yyyymmdd.
std::string RoundTripShown(const store::Record& r, const std::string& field) {
  const store::FieldSlot* f = r.layout().Find(field);
  if (f == nullptr) return "<no field " + field + ">";
  if (f->spec.type == store::FieldType::kNumeric) {
    auto n = r.GetNumber(field);
    return n.ok() ? n->ToString() : "?";
  }
  if (f->spec.type == store::FieldType::kDate) {
    auto d = r.GetDate(field);
    return d.ok() ? d->Dtos() : "?";
  }
  return r.GetTrimmed(field).value_or("?");
}

class LcdprRoundTripTest : public DeclarationMenuTest {
 protected:
  // Two properties (the second shared with a third party), the cash account
  // and two bank accounts, four entries in date order (one of 2016), the
  // result record with its months and accountant.
  void SeedBook() {
    AddTaxpayer({{"TEMRURAL", "S"}, {"ATV_BRASIL", "S"}, {"TIPOEND", "RUA"},
                 {"ENDERECO", "DAS FLORES"}, {"NUMERO", "10"}, {"COMPLEM", "CASA 2"},
                 {"BAIRRO", "CENTRO"}, {"UF", "EX"}, {"CEP", "01310100"},
                 {"DDDTEL", "11"}, {"TELEFO", "33334444"}, {"EMAIL", "ana@example.com"}});
    Put(15, kCpf, {{"ATV_BRASIL", "S"}, {"TIPO_LANCA", "2"}, {"OPT_20", "S"},
                   {"I3_01OR", "1500"}, {"I3_02OD", "2000"}, {"I3_12OR", "10.55"},
                   {"NOME_CONT", "CONTADOR"}, {"CPFCNPJ_CO", "123.456.789-09"},
                   {"CRC_CONT", "SP-123456"}, {"EMAIL_CONT", "c@example.com"},
                   {"FONE_CONT", "1199998888"}});
    Put(16, kCpf, {{"ATV_BRASIL", "S"}, {"I2R_00", "1"}, {"I2R_01", "FAZENDA BOA"},
                   {"I2R_03", "1234567"}, {"CAEPF", "12345678901234"}, {"INSCR_ES", "123456789"},
                   {"I2R_06", "ESTRADA 5"}, {"NUM_IMR", "KM 3"}, {"COMP_IMR", "SEDE"},
                   {"DISTR_IMR", "RIBEIRAO PRETO"}, {"UF_IMR", "SP"}, {"CODM_IMR", "3543402"},
                   {"CEP_IMR", "1310100"}, {"I2R_05", "1"}, {"I2R_04", "100"}});
    Put(16, kCpf, {{"ATV_BRASIL", "S"}, {"I2R_00", "2"}, {"I2R_01", "S\xD6TIO NOVO"},
                   {"I2R_03", "7654321"}, {"CAEPF", "43210987654321"}, {"I2R_06", "ESTRADA 9"},
                   {"DISTR_IMR", "CAMPINAS"}, {"UF_IMR", "SP"}, {"CODM_IMR", "3509502"},
                   {"CEP_IMR", "13000000"}, {"I2R_05", "2"}, {"I2R_04", "60"},
                   {"TIPO_CONTR", "1"}, {"CPFPJ_CONT", "12.345.678/0001-95"},
                   {"NOME_CONTR", "PARCEIRO"}, {"PERC_CONTR", "40"}});
    Put(21, kCpf, {{"ATV_BRASIL", "S"}, {"COD_CONTA", "0"}, {"NOM_BANCO", "DINHEIRO"}});
    Put(21, kCpf, {{"ATV_BRASIL", "S"}, {"COD_CONTA", "1"}, {"NRO_BANCO", "001"},
                   {"NOM_BANCO", "BANCO UM"}, {"NRO_AGENC", "123"}, {"NRO_CONTA", "98765"},
                   {"PAIS_CTA", "BR"}});
    Put(21, kCpf, {{"ATV_BRASIL", "S"}, {"COD_CONTA", "2"}, {"NRO_BANCO", "237"},
                   {"NOM_BANCO", "BANCO DOIS"}, {"NRO_AGENC", "4567"},
                   {"NRO_CONTA", "1234567890123456"}, {"PAIS_CTA", "BR"}});
    const FieldList common = {{"ATV_BRASIL", "S"}, {"TIPODOC", "1"}, {"COD_CONTA", "1"},
                              {"NROIMO", "1"}, {"ID_PARTIC", "987.654.321-00"}};
    auto with = [&common](FieldList more) {
      more.insert(more.begin(), common.begin(), common.end());
      return more;
    };
    PutLedgerEntry("20190105", with({{"DESCR", "VENDA DE MILHO"}, {"VALOR", "1500"},
                                     {"TIPOCR", "C"}, {"NUM_DOC", "NF 10"}}));
    PutLedgerEntry("20190210", with({{"DESCR", "ADUBO"}, {"VALOR", "2000"}, {"TIPOCR", "D"},
                                     {"NUM_DOC", "NF 11"}, {"NROIMO", "2"}, {"COD_CONTA", "2"}}));
    PutLedgerEntry("20160229", with({{"DESCR", "SEMENTE"}, {"VALOR", "0.01"}, {"TIPOCR", "D"},
                                     {"TIPODOC", "3"}, {"ID_PARTIC", "12.345.678/0001-95"}}));
    PutLedgerEntry("20191231", with({{"DESCR", "VENDA DE SOJA"}, {"VALOR", "99999.99"},
                                     {"TIPOCR", "C"}}));
    Open();
    RegisterLcdprAction(screens_);
  }

  // The live records of `cpf` in table `n` of the folder `folder`.
  std::vector<store::Record> RowsIn(const std::string& folder, int n) {
    std::vector<store::Record> out;
    const store::TableDef* def = store::FindTable(n);
    auto t = store::Table::Open(*env_, folder + "/" + store::TableFileName(*def, {}) + ".DBF",
                                store::Sharing::kShared);
    if (!t.ok()) return out;
    for (uint32_t i = 1; i <= (*t)->record_count(); ++i) {
      auto r = (*t)->Read(store::RecNo{i});
      if (r.ok() && !r->deleted() && r->GetTrimmed("CPF").value_or("") == kCpf) out.push_back(*r);
    }
    return out;
  }

  // The live records of a work copy, in record order.
  std::vector<store::Record> WorkCopy(store::WorkAreaId area) {
    std::vector<store::Record> out;
    store::Table& t = session_->areas().Get(area)->table();
    for (uint32_t i = 1; i <= t.record_count(); ++i) {
      auto r = t.Read(store::RecNo{i});
      if (r.ok() && !r->deleted()) out.push_back(*r);
    }
    return out;
  }

  void ExpectSameFields(const std::vector<store::Record>& written,
                        const std::vector<store::Record>& read,
                        const std::vector<std::string>& fields) {
    ASSERT_EQ(written.size(), read.size());
    for (size_t i = 0; i < written.size(); ++i) {
      for (const std::string& f : fields) {
        EXPECT_EQ(RoundTripShown(read[i], f), RoundTripShown(written[i], f))
            << "record " << i + 1 << " field " << f;
      }
    }
  }
};

TEST_F(LcdprRoundTripTest, WrittenFileReadIntoEmptyTablesGivesTheSameFields) {
  SeedBook();
  vt_.Feed("{Enter}{Enter}");
  DeclarationRunOptions o;
  o.screens = &screens_;
  DeclarationWindow w(station_, *session_, o);
  w.Menucomum(109);
  const std::string file = root_ + "/inst/LCDPR20-" + kCpf + ".txt";
  ASSERT_TRUE(env_->Exists(file));

  // Another data folder, empty.
  const std::string other = root_ + "/other";
  ASSERT_TRUE(env_->CreateDir(other).ok());
  platform::RecordingSink sink;
  store::RecordingWaitObserver wait;
  store::OpenerContext ctx(*env_, sink, wait);
  ctx.terminal = "02";
  ctx.installation_folder = root_ + "/inst";
  ctx.data_folder = other;
  ctx.work_folder = root_ + "/work01";
  store::WorkAreas areas;
  ASSERT_TRUE(import::CRIA_BASE(ctx, areas).ok());
  Result<import::ImportOutcome> read = import::ImportLcdprFile(
      ctx, areas, file, kCpf, [](const std::vector<std::string>&) { return true; });
  areas.CloseAll();
  ASSERT_TRUE(read.ok()) << read.status().ToString();

  // Properties: the second has its third party; names pass through CONVCAR.
  std::vector<store::Record> properties = WorkCopy(store::kRuralPropertiesArea);
  ASSERT_EQ(properties.size(), 2u);
  DM_ASSERT_OK(properties[1].PutText("I2R_01", "SITIO NOVO"));
  ExpectSameFields(properties, RowsIn(other, 16),
                   {"ATV_BRASIL", "I2R_00", "I2R_01", "I2R_03", "CAEPF", "INSCR_ES", "I2R_06",
                    "NUM_IMR", "COMP_IMR", "DISTR_IMR", "UF_IMR", "CODM_IMR", "CEP_IMR", "I2R_05",
                    "I2R_04", "TIPO_CONTR", "CPFPJ_CONT", "NOME_CONTR", "PERC_CONTR"});

  // Accounts: the cash account (code 0) is not in the file.
  std::vector<store::Record> accounts = WorkCopy(store::kRuralBanksArea);
  ASSERT_EQ(accounts.size(), 3u);
  accounts.erase(accounts.begin());
  ExpectSameFields(accounts, RowsIn(other, 21),
                   {"ATV_BRASIL", "COD_CONTA", "NRO_BANCO", "NOM_BANCO", "NRO_AGENC", "NRO_CONTA",
                    "PAIS_CTA"});

  // Entries, read in date order; the one of 29/02/2016 was moved to
  // 28/02/2019 in the work copy when the file was written.
  std::vector<store::Record> entries = WorkCopy(store::kRuralLedgerArea);
  ASSERT_EQ(entries.size(), 4u);
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return RoundTripShown(a, "DT_LC") < RoundTripShown(b, "DT_LC");
  });
  EXPECT_EQ(RoundTripShown(entries[2], "DT_LC"), "20190228");
  EXPECT_EQ(RoundTripShown(entries[2], "DESCR"), "SEMENTE");
  ExpectSameFields(entries, RowsIn(other, 19),
                   {"ATV_BRASIL", "DT_LC", "DESCR", "VALOR", "NROIMO", "TIPOCR", "ID_PARTIC",
                    "TIPODOC", "COD_CONTA", "NUM_DOC"});

  // The result record of the activity in Brazil.
  std::vector<std::string> result_fields = {"ATV_BRASIL", "TIPO_LANCA", "OPT_20", "NOME_CONT",
                                            "CPFCNPJ_CO", "CRC_CONT", "EMAIL_CONT", "FONE_CONT"};
  for (int m = 1; m <= 12; ++m) {
    char r[16], d[16];
    std::snprintf(r, sizeof r, "I3_%02dOR", m);
    std::snprintf(d, sizeof d, "I3_%02dOD", m);
    result_fields.push_back(r);
    result_fields.push_back(d);
  }
  ExpectSameFields(RowsIn(root_ + "/data", 15), RowsIn(other, 15), result_fields);

  // The register, new in the other folder: the address of 0030 (the
  // telephone is not read back).
  ExpectSameFields(RowsIn(root_ + "/data", 9), RowsIn(other, 9),
                   {"NOMECONTR", "TIPOEND", "ENDERECO", "NUMERO", "COMPLEM", "BAIRRO", "UF",
                    "CEP", "EMAIL", "TEMRURAL", "ATV_BRASIL"});
}

}  // namespace
}  // namespace dodu::shell
