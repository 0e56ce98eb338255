// Capital gains taken through the real program: a declaration imported with
// `batch import`, two gains computed by the gains library and stored in the
// data folder's tables 07 and 08 as the gain screen stores them, and the
// document `batch handover` writes: its statements carry the stored tax,
// taxable gain and exempt amount. Skipped when the reference declaration file
// or the program is absent.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <string>

#include "gains/gain_chain.h"
#include "gains/instalments.h"
#include "platform/env.h"
#include "store/table.h"
#include "test_paths.h"

namespace dodu::handover {
namespace {

// The reference declaration's file name, the rows appended to tables 07 and 08 and the first
// column of the hand-over's output all use this CPF, so they must match it.
const char kGainsCpf[] = "22222222303";

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The parse and date results are dereferenced without a check, so these helpers are only given
// literal values that are known to be valid.
core::Decimal Dec(const char* text) { return *core::Decimal::Parse(text); }
core::Date Ymd(int y, int m, int d) { return *core::Date::FromYmd(y, m, d); }

class GainsBatchTest : public ::testing::Test {
 protected:
  // The test is skipped, rather than failed, when the reference declaration cannot be read or the
  // program is not executable. The temporary folder is created only after both checks pass.
  void SetUp() override {
    dec_ = ::dodu::testing::SharedDir() + "/reference/" + kGainsCpf +
           "-IRPF-A-2020-2019-ORIGI.DEC";
    program_ = ::dodu::testing::ProgramPath();
    if (access(dec_.c_str(), R_OK) != 0) GTEST_SKIP() << "no reference declaration " << dec_;
    if (access(program_.c_str(), X_OK) != 0) GTEST_SKIP() << program_ << " not built";
    char tmpl[] = "/tmp/dodu_gcap_batch_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder_ = tmpl;
  }
  void TearDown() override {
    // folder_ stays empty when SetUp skipped before mkdtemp, and then there is nothing to remove.
    if (!folder_.empty()) std::system(("rm -rf '" + folder_ + "'").c_str());
  }

  // Runs one `batch` subcommand and captures stdout and stderr in files inside the temporary
  // folder. It returns the exit code, or -1 if the process did not exit normally, for example when
  // it was killed by a signal.
  int Batch(const std::string& args, std::string& out, std::string& err,
            const std::string& path_prefix = "") {
    // DIR2020 and TERMINAL are removed from the environment, and HOME points at the temporary
    // folder, so the run cannot see the caller's values or home files.
    std::string cmd = "env -u DIR2020 -u TERMINAL HOME='" + folder_ + "' ";
    // path_prefix is searched before the inherited PATH, so a program found there wins over one of
    // the same name installed on the system.
    if (!path_prefix.empty()) cmd += "PATH='" + path_prefix + ":" + getenv("PATH") + "' ";
    cmd += "'" + program_ + "' batch " + args + " >'" + folder_ + "/out.txt' 2>'" + folder_ +
           "/err.txt'";
    const int st = std::system(cmd.c_str());
    out = ReadFileText(folder_ + "/out.txt");
    err = ReadFileText(folder_ + "/err.txt");
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }

  // Appends one record of the data folder's table `file` with `put` filling it.
  template <typename F>
  void Append(const std::string& file, F put) {
    std::unique_ptr<platform::Env> env = platform::NewPosixEnv();
    // The table is opened exclusively under the data folder, so the program must not be running at
    // the same time.
    auto t = store::Table::Open(*env, folder_ + "/data/" + file, store::Sharing::kExclusive);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    store::Record r = (*t)->BlankRecord();
    put(r);
    ASSERT_TRUE((*t)->Append(r).ok());
  }

  std::string dec_, program_, folder_;
};

// The fields of a gain the statements read, as the gain screen stores them.
void PutGainFields(store::Record& r, const gains::Gain& g) {
  auto num = [&](const char* f, const core::Decimal& v) { ASSERT_TRUE(r.PutNumber(f, v).ok()) << f; };
  auto text = [&](const char* f, std::string_view v) { ASSERT_TRUE(r.PutText(f, v).ok()) << f; };
  auto date = [&](const char* f, const core::Date& v) { ASSERT_TRUE(r.PutDate(f, v).ok()) << f; };
  text("CPF", kGainsCpf);
  text("CPFALIEN", kGainsCpf);
  num("BEM_NRO", core::Decimal::FromInt(g.bem_nro));
  num("TIPO_BEM", core::Decimal::FromInt(g.tipo_bem));
  text("BEMBRASIL", std::string(1, g.bembrasil));
  num("CODNATUR", core::Decimal::FromInt(g.codnatur));
  date("DATA_ADQ", g.data_adq);
  date("DATA_ALI", g.data_ali);
  // These amounts are all copied straight from the Gain and written in the same way, so they share
  // one loop.
  for (auto [f, v] : {std::pair{"VAL_ALI", g.val_ali}, {"CUS_ATUAL", g.cus_atual},
                      {"VAL_CORR", g.val_corr}, {"PER_TRI", g.per_tri}, {"GAN_TRIV", g.gan_triv},
                      {"PERIMP", g.perimp}, {"VAL_IMPOSV", g.val_imposv},
                      {"VAL_IMPOSP", g.val_imposp}, {"IMPPAGO", g.imppago},
                      {"VAL_NAOTRI", g.val_naotri}, {"VAL_TRIBU", g.val_tribu},
                      {"VAL_RECOL", g.val_recol}, {"REDUCAO", g.reducao}, {"FR1", g.fr1},
                      {"FR2", g.fr2}, {"FATOR1", g.fator1}, {"FATOR2", g.fator2}}) {
    num(f, v);
  }
  text("PARCOMPRA", std::string(1, g.parcompra));
  text("VEN_PRAZO", std::string(1, g.ven_prazo));
  text("VENDAANT", std::string(1, g.vendaant));
  text("PEQ_VALOR", std::string(1, g.peq_valor));
  text("USU_440", std::string(1, g.usu_440));
  // "%02d" turns months 1 to 12 into "01" to "12", which gives column names such as VAL_TRI03.
  // months[] is zero-based, hence the m - 1.
  char mm[8];
  for (int m = 1; m <= 12; ++m) {
    const gains::GainMonth& month = g.months[m - 1];
    std::snprintf(mm, sizeof mm, "%02d", m);
    num(("VAL_TRI" + std::string(mm)).c_str(), month.val_tri);
    num(("IMP_DEV" + std::string(mm)).c_str(), month.imp_dev);
    num(("IMP_PAG" + std::string(mm)).c_str(), month.imp_pag);
    num(("VAL_COR" + std::string(mm)).c_str(), month.val_cor);
    num(("REC_MES" + std::string(mm)).c_str(), month.rec_mes);
  }
}

TEST_F(GainsBatchTest, HandedOverStatementsCarryTheStoredFigures) {
  // Every batch step gets the same installation and data folders, both inside the temporary
  // folder.
  const std::string folders =
      "--installation '" + folder_ + "/inst' --data '" + folder_ + "/data'";
  std::string out, err;
  ASSERT_EQ(Batch("init " + folders, out, err), 0) << err;
  ASSERT_EQ(Batch("import " + folders + " '" + dec_ + "'", out, err), 0) << err;

  // A house sold at once and a boat sold at once, computed as the gain
  // screen computes them.
  gains::DeclarationFacts facts;
  gains::Gain house;
  house.bem_nro = 1;
  house.tipo_bem = gains::kRealEstate;
  house.data_adq = Ymd(2010, 5, 10);
  house.data_ali = Ymd(2019, 3, 15);
  house.val_ali = Dec("500000");
  house.cus_atual = Dec("200000");
  house.val_corr = Dec("10000");
  house.usu_440 = 'S';
  std::vector<gains::CostRow> house_costs;
  (void)gains::CALC_LUCRO(house, house_costs, facts);
  gains::CashSaleColumns(house);
  // The house must owe some tax. Otherwise the XML checks below could pass by comparing "0,00"
  // with "0,00".
  ASSERT_GT(house.val_imposv, core::Decimal());

  gains::Gain boat;
  boat.bem_nro = 2;
  boat.tipo_bem = gains::kMovable;
  boat.bembrasil = 'S';
  boat.data_adq = Ymd(2015, 2, 1);
  boat.data_ali = Ymd(2019, 6, 20);
  boat.val_ali = Dec("80000");
  boat.cus_atual = Dec("50000");
  std::vector<gains::CostRow> boat_costs;
  (void)gains::CALC_LUCRO(boat, boat_costs, facts);
  gains::CashSaleColumns(boat);
  ASSERT_GT(boat.val_imposv, core::Decimal());

  Append("IMP0720.DBF", [&](store::Record& r) { PutGainFields(r, house); });
  Append("IMP0720.DBF", [&](store::Record& r) { PutGainFields(r, boat); });
  // After CALC_LUCRO returns, each cost row in house_costs becomes one IMP0820 record. If the
  // vector is empty, nothing is appended.
  for (const gains::CostRow& c : house_costs) {
    Append("IMP0820.DBF", [&](store::Record& r) {
      ASSERT_TRUE(r.PutText("CPF", kGainsCpf).ok());
      ASSERT_TRUE(r.PutNumber("BEM_NRO", core::Decimal::FromInt(c.bem_nro)).ok());
      ASSERT_TRUE(r.PutNumber("VALOR_CUST", c.valor_cust).ok());
      ASSERT_TRUE(r.PutDate("DATA_CUST", c.data_cust).ok());
      ASSERT_TRUE(r.PutNumber("PER_RED1", c.per_red1).ok());
      ASSERT_TRUE(r.PutNumber("PER_RED2", c.per_red2).ok());
      ASSERT_TRUE(r.PutNumber("VALOR_REDU", c.valor_redu).ok());
    });
  }
  // The appended records reach the indexes.
  ASSERT_EQ(Batch("reindex " + folders, out, err), 0) << err;

  const std::string irpf = folder_ + "/irpf", bin = folder_ + "/bin";
  ASSERT_EQ(mkdir(irpf.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
  // This script is named java and is found first through the bin prefix on PATH. It writes
  // "sealed" to a file named after its third argument, with the extension replaced by .conf.
  std::ofstream(bin + "/java") << "#!/bin/sh\nf=\"$3\"\necho sealed > \"${f%.*}.conf\"\n";
  ASSERT_EQ(chmod((bin + "/java").c_str(), 0755), 0);
  ASSERT_EQ(Batch("handover " + folders + " --irpf '" + irpf + "' " + kGainsCpf, out, err, bin), 0)
      << err;
  // Standard output must hold exactly one line: the CPF, a tab, then "transferido".
  EXPECT_EQ(out, std::string(kGainsCpf) + "\ttransferido\n");
  // The hand-over's message counts the statements.
  EXPECT_NE(err.find("Transferidos  2 Ganho(s) de Capital"), std::string::npos) << err;

  const std::string path =
      irpf + "/" + kGainsCpf + "/" + kGainsCpf + "-0000000000.xml";
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(ReadFileText(path).c_str())) << path;
  // The extra well-formedness check runs only when xmllint is installed. Without it, the pugixml
  // parse above is the only check.
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
  }
  pugi::xml_node gcap = doc.child("classe").child("gcap");
  ASSERT_TRUE(gcap);
  // Formats an amount in the statement's style. For example, 31320 becomes "31320.00" with
  // ToFixed(2), which splits into "31320" and "00". A dot goes before each digit that has a
  // multiple of three digits after it: at i = 2 the count is 5 - 2 = 3, so the result is
  // "31.320,00".
  auto amount = [](const core::Decimal& v) {
    // "1.234,56" from the stored value.
    std::string cents = v.ToFixed(2);
    std::string whole = cents.substr(0, cents.size() - 3), frac = cents.substr(cents.size() - 2);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
      if (i > 0 && (whole.size() - i) % 3 == 0) grouped += '.';
      grouped += whole[i];
    }
    return grouped + "," + frac;
  };
  // Only the first item of each list is checked. The house is the single real-estate gain and the
  // boat is the single movable gain.
  pugi::xml_node property = gcap.child("bensImoveis").child("item");
  ASSERT_TRUE(property);
  // The tax, the total gain, the apuracao's ganhoCapital5 and the exempt amount must all equal the
  // values the gains library computed. They are not checked against fixed numbers.
  EXPECT_STREQ(property.child("calculoImposto").attribute("impostoDevido").value(),
               amount(house.val_imposv).c_str());
  EXPECT_STREQ(property.child("calculoImposto").attribute("ganhoCapitalTotal").value(),
               amount(house.gan_triv).c_str());
  EXPECT_STREQ(property.child("apuracao").attribute("ganhoCapital5").value(),
               amount(house.gan_triv).c_str());
  EXPECT_STREQ(property.child("consolidacao").attribute("totalRendIsentosNaoTributaveis").value(),
               amount(house.val_naotri).c_str());
  pugi::xml_node movable = gcap.child("bensMoveis").child("item");
  ASSERT_TRUE(movable);
  EXPECT_STREQ(movable.child("calculoImposto").attribute("impostoDevido").value(),
               amount(boat.val_imposv).c_str());
  EXPECT_STREQ(movable.child("consolidacao").attribute("impostoTotal").value(),
               amount(boat.val_imposv).c_str());
  // Both gains have their goods in Brazil, so the Brazilian consolidation's total tax is the sum
  // of the two taxes.
  EXPECT_STREQ(gcap.child("consolidacoesBrasil").child("item").attribute("impostoTotal").value(),
               amount(house.val_imposv + boat.val_imposv).c_str());
}

}  // namespace
}  // namespace dodu::handover
