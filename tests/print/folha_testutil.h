// Fixtures of the declaration printout tests: small declarations built by hand
// (the variables and table rows a print run loads) and a run of FOLHA over a
// list of pages into a work file of an in-memory Env.
#ifndef DODU_TESTS_PRINT_FOLHA_TESTUTIL_H_
#define DODU_TESTS_PRINT_FOLHA_TESTUTIL_H_

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/decimal.h"
#include "core/variables.h"
#include "platform/memory_env.h"
#include "platform/testutil.h"
#include "print/declaration_data.h"
#include "print/folha.h"

namespace dodu::print::folha_test {

using core::Decimal;

// Parses the text and dereferences the result without checking it, so callers must pass text that
// parses as a decimal, such as "3166.49" or "10".
inline Decimal D(const char* text) { return *Decimal::Parse(text); }
// Builds a date from year, month and day and dereferences the result unchecked, so every call must
// name a real calendar day.
inline core::Date Day(int y, int m, int d) { return *core::Date::FromYmd(y, m, d); }

// Pairs a variable name with its value so that brace lists like {"UF", std::string("SP")} can
// describe a record. The value is built implicitly from a string, a Decimal or a Date.
struct Field {
  const char* name;
  core::Value value;
};

// Declares each field into a fresh map in list order and returns that map as one table row.
inline core::VariableMap Record(std::initializer_list<Field> fields) {
  core::VariableMap m;
  for (const Field& f : fields) m.Declare(f.name, f.value);
  return m;
}

// Declares the fields into the declaration's top-level variables. Later fixtures call this on
// names already set by the fixture they start from, such as INDALERTA in CompleteFamily and
// USAPADRAO in ExitDeclaration.
inline void Set(DeclarationData& d, std::initializer_list<Field> fields) {
  for (const Field& f : fields) d.vars.Declare(f.name, f.value);
}

// Indexing tables by number creates a missing table. The row is moved to the end, so rows keep the
// order of the Add calls.
inline void Add(DeclarationData& d, int table, core::VariableMap row) {
  d.tables[table].push_back(std::move(row));
}

// The register and identification of a taxpayer living in Brazil.
inline DeclarationData Taxpayer() {
  // Holds only top-level variables. No table rows are added, so the other fixtures start from this
  // and add their own rows.
  DeclarationData d;
  Set(d, {{"CPF", std::string("12345678909")},
          {"NOMECONTR", std::string("MARIA DAS DORES SILVA")},
          {"ESTATUS", D("3")},
          {"NASCIMENTO", Day(1970, 5, 17)},
          {"TITULO", std::string("0123456789012")},
          {"NOVOEND", std::string("N")},
          {"TIPOEND", std::string("RUA")},
          {"ENDERECO", std::string("DAS FLORES")},
          {"NUMERO", std::string("120")},
          {"COMPLEM", std::string("APTO 31")},
          {"BAIRRO", std::string("CENTRO")},
          {"MUNICIPIO", std::string("CAMPINAS")},
          {"UF", std::string("SP")},
          {"CEP", std::string("13010100")},
          {"DDDTEL", std::string("19")},
          {"TELEFO", std::string("32345678")},
          {"EMAIL", std::string("maria@example.com")},
          {"CODAT", std::string("01")},
          {"DESCRAT", std::string("Empregado de empresa do setor privado")},
          {"CDPRO", std::string("212")},
          {"OCUPACAO", std::string("Analista de sistemas")},
          {"RETIFICA", std::string("N")},
          {"RECIBOANT", std::string("123456789012")},
          {"DECFINAL", std::string("N")},
          {"DECSAIDA", std::string("N")},
          {"INDALERTA", D("10")}});
  return d;
}

// A simplified declaration of an employee with savings and a refund.
inline DeclarationData SimplifiedEmployee() {
  // Starts from a copy of Taxpayer's variables and adds the income, deduction, tax, balance and
  // bank variables for this case.
  DeclarationData d = Taxpayer();
  Set(d, {{"USAPADRAO", std::string("S")},
          {"SO_SIMPLES", std::string("S")},
          {"I13_01", D("60000")},
          {"I13_08", D("60000")},
          {"DESPADRAO", D("12000")},
          {"I13_20", D("48000")},
          {"I13_26", D("3166.49")},
          {"I13_27", D("5000")},
          {"I13_35", D("5000")},
          {"I13_38", D("1833.51")},
          {"I13_09", D("6000")},
          {"I3_08", D("1200")},
          {"I13_44", D("1200")},
          {"I4_01", D("5000")},
          {"I4_04", D("800")},
          {"I13_45", D("5800")},
          {"I13_39", D("250000")},
          {"I13_40", D("262000")},
          {"OUTRDES", D("30000")},
          {"BANCO", std::string("001")},
          {"AGENCIA", std::string("123456")},
          {"CONTACO", std::string("000001234567890")}});
  Add(d, 2, Record({{"I1_1", std::string("J")},
                    {"I1_2", std::string("EMPRESA ALFA LTDA")},
                    {"I1_3", std::string("11222333000181")},
                    {"I1_4", D("60000")},
                    {"I1_5", D("5000")},
                    {"I1_6", D("6000")},
                    {"I1_7", D("5000")},
                    {"I1_39", D("300")},
                    {"I1_11", std::string("S")}}));
  // Second row of table 2. It has no I1_4 to I1_7 and carries I1_37 and I1_38 instead, so the
  // printout sees a row whose other amount fields are missing.
  Add(d, 2, Record({{"I1_1", std::string("J")},
                    {"I1_2", std::string("BANCO DO POVO SA")},
                    {"I1_3", std::string("00000000000191")},
                    {"I1_37", D("1200")},
                    {"I1_38", D("800")},
                    {"I1_11", std::string("S")}}));
  Add(d, 4, Record({{"I7_0", D("10")},
                    {"I7_1", D("1")},
                    {"I7_2", std::string("APARTAMENTO NA RUA DAS FLORES 120 APTO 31, CAMPINAS SP, "
                                         "ADQUIRIDO EM 2010 DE JOAO PEREIRA")},
                    {"I7_3", D("240000")},
                    {"I7_4", D("240000")},
                    {"I7_5", D("11")},
                    {"ENDEIMO", std::string("RUA DAS FLORES")},
                    {"NUMIMO", std::string("120")},
                    {"MUNICIMO", std::string("CAMPINAS")},
                    {"UFIMO", std::string("SP")},
                    {"CEPIMO", std::string("13010100")},
                    {"REGISTRO", std::string("S")},
                    {"CARTORIO", std::string("1 OFICIAL DE REGISTRO DE IMOVEIS")},
                    {"MATRICU", std::string("45678")}}));
  // Second row of table 4. It carries the bank fields NROBANCO to DVBAN in place of the address
  // fields of the first row.
  Add(d, 4, Record({{"I7_0", D("20")},
                    {"I7_1", D("2")},
                    {"I7_2", std::string("CONTA CORRENTE NO BANCO DO POVO")},
                    {"I7_3", D("10000")},
                    {"I7_4", D("22000")},
                    {"I7_5", D("61")},
                    {"NROBANCO", std::string("999")},
                    {"AGENCBAN", std::string("1234")},
                    {"CONTABAN", std::string("56789")},
                    {"DVBAN", std::string("0")}}));
  return d;
}

// A complete declaration of a family: two dependants, an alimony recipient,
// a dependant's company income, payments, carnê-leão and tax to pay in quotas.
inline DeclarationData CompleteFamily() {
  // Keeps Taxpayer's variables, then declares USAPADRAO as N and INDALERTA a second time with the
  // value 5.
  DeclarationData d = Taxpayer();
  Set(d, {{"USAPADRAO", std::string("N")},
          {"CPFCONJU", std::string("98765432100")},
          {"I13_01", D("120000")},
          {"I13_02", D("15000")},
          {"I13_03", D("24000")},
          {"I13_08", D("159000")},
          {"I13_09", D("8000")},
          {"I13_12", D("4550.16")},
          {"I13_13", D("7000")},
          {"I13_14", D("45000")},
          {"I13_15", D("12000")},
          {"I13_19", D("76550.16")},
          {"I13_20", D("82449.84")},
          {"I13_21", D("12241.39")},
          {"I13_23", D("12241.39")},
          {"I13_26", D("12241.39")},
          {"I13_27", D("9000")},
          {"I13_28", D("300")},
          {"I13_29", D("900")},
          {"I13_35", D("10200")},
          {"I13_36", D("2041.39")},
          {"I13_37", D("680.46")},
          {"QTD_QUOTA", D("3")},
          {"DEBITAUT", std::string("S")},
          {"BANCO", std::string("237")},
          {"AGENCIA", std::string("456787")},
          {"CONTACO", std::string("000000009876543")},
          {"I13_39", D("80000")},
          {"I13_40", D("95000")},
          {"DESPNAO", D("3000")},
          {"OUTRDES", D("10000")},
          {"INDALERTA", D("5")}});
  // Three rows go into table 3, numbered 1 to 3 by NRODEPEN. The third row's CPFDEPEN reappears as
  // I6_2 in a table 6 row.
  Add(d, 3, Record({{"NOMEDEPEN", std::string("PEDRO SILVA")},
                    {"CODIDEPEN", D("21")},
                    {"DATADEPEN", Day(2008, 3, 2)},
                    {"CPFDEPEN", std::string("11144477735")},
                    {"NRODEPEN", D("1")}}));
  Add(d, 3, Record({{"NOMEDEPEN", std::string("ANA SILVA")},
                    {"CODIDEPEN", D("21")},
                    {"DATADEPEN", Day(2011, 9, 30)},
                    {"CPFDEPEN", std::string("22255588846")},
                    {"NRODEPEN", D("2")}}));
  Add(d, 3, Record({{"NOMEDEPEN", std::string("CARLOS SILVA")},
                    {"CODIDEPEN", D("99")},
                    {"DATADEPEN", Day(2001, 1, 15)},
                    {"CPFDEPEN", std::string("33366699957")},
                    {"NRODEPEN", D("3")}}));
  Add(d, 2, Record({{"I1_1", std::string("J")},
                    {"I1_2", std::string("INDUSTRIA BETA SA")},
                    {"I1_3", std::string("33444555000172")},
                    {"I1_4", D("120000")},
                    {"I1_5", D("9000")},
                    {"I1_6", D("8000")},
                    {"I1_11", std::string("S")}}));
  // Its I1_8 repeats the first dependant's CPFDEPEN, 11144477735, which ties this income row to
  // that row of table 3.
  Add(d, 2, Record({{"I1_1", std::string("D")},
                    {"I1_2", std::string("LOJA GAMA ME")},
                    {"I1_3", std::string("44555666000163")},
                    {"I1_4", D("15000")},
                    {"I1_5", D("300")},
                    {"I1_8", std::string("11144477735")},
                    {"I1_11", std::string("N")}}));
  // One row that starts with an empty CPFDEPEN and then gets 24 monthly variables declared by the
  // loop.
  core::VariableMap leao = Record({{"CPFDEPEN", std::string()}});
  for (int m = 1; m <= 12; ++m) {
    // Pads the month to two digits. For m = 3 this gives "03" and the names I2_103 and I2_503, and
    // for m = 12 it gives I2_112 and I2_512.
    const std::string mm = (m < 10 ? "0" : "") + std::to_string(m);
    leao.Declare("I2_1" + mm, D("2000"));
    leao.Declare("I2_5" + mm, D("75"));
  }
  // The finished row is moved into table 12. FinalEstate later erases this table.
  Add(d, 12, std::move(leao));
  Add(d, 6, Record({{"I6_1", std::string("COLEGIO DELTA")},
                    {"I6_2", std::string("55666777000154")},
                    {"I6_3", D("2")},
                    {"I6_4", D("7000")},
                    {"I6_6", D("1")}}));
  Add(d, 6, Record({{"I6_1", std::string("HOSPITAL EPSILON")},
                    {"I6_2", std::string("66777888000145")},
                    {"I6_3", D("10")},
                    {"I6_4", D("45000")}}));
  // This payment row names the third dependant and uses the same CPF, 33366699957, as its table 3
  // row.
  Add(d, 6, Record({{"I6_1", std::string("CARLOS SILVA")},
                    {"I6_2", std::string("33366699957")},
                    {"I6_3", D("30")},
                    {"I6_4", D("12000")}}));
  // The first row of table 4. FinalEstate declares I7_6 on this row by position, so its place in
  // the table matters.
  Add(d, 4, Record({{"I7_0", D("10")},
                    {"I7_1", D("1")},
                    {"I7_2", std::string("AUTOMOVEL MARCA X ANO 2015")},
                    {"I7_3", D("80000")},
                    {"I7_4", D("80000")},
                    {"I7_5", D("21")},
                    {"RENAVAM", std::string("12345678901")}}));
  Add(d, 4, Record({{"I7_0", D("20")},
                    {"I7_1", D("2")},
                    {"I7_2", std::string("APLICACAO EM CDB")},
                    {"I7_4", D("15000")},
                    {"I7_5", D("45")},
                    {"CPF_CNPJ", std::string("00000000000191")}}));
  Add(d, 5, Record({{"I8_0", D("10")},
                    {"I8_1", D("1")},
                    {"I8_2", std::string("EMPRESTIMO PESSOAL NO BANCO DO POVO, CONTRATO 777")},
                    {"I8_3", D("5000")},
                    {"I8_4", D("2000")},
                    {"I8_5", D("12")},
                    {"I8_7", D("3000")}}));
  return d;
}

// A declaration whose lists run over a sheet: `sources` company-income
// sources of the holder, `assets` assets with descriptions of three lines and
// `debts` debts.
inline DeclarationData LongLists(int sources, int assets, int debts) {
  // Keeps SimplifiedEmployee's variables but clears every table, so the only rows are the
  // generated ones. A count of zero adds no row and leaves that table absent.
  DeclarationData d = SimplifiedEmployee();
  d.tables.clear();
  for (int i = 1; i <= sources; ++i) {
    const std::string n = std::to_string(i);
    // Amounts grow with the index: for i = 3 the row has I1_4 = 3000 and I1_5 = 30, while I1_6
    // stays at 100 in every row.
    Add(d, 2, Record({{"I1_1", std::string("J")},
                      {"I1_2", "FONTE PAGADORA NUMERO " + n},
                      {"I1_3", std::string("11222333000181")},
                      {"I1_4", Decimal::FromInt(1000 * i)},
                      {"I1_5", Decimal::FromInt(10 * i)},
                      {"I1_6", Decimal::FromInt(100)},
                      {"I1_11", std::string("S")}}));
  }
  for (int i = 1; i <= assets; ++i) {
    // I7_0 steps by ten and I7_1 by one. For i = 2 these are 20 and 2, and the description reads
    // "BEM NUMERO 2 COM UMA DESCRICAO LONGA ...".
    Add(d, 4, Record({{"I7_0", Decimal::FromInt(10 * i)},
                      {"I7_1", Decimal::FromInt(i)},
                      {"I7_2", "BEM NUMERO " + std::to_string(i) +
                                   " COM UMA DESCRICAO LONGA QUE OCUPA MAIS DE UMA LINHA DA "
                                   "FOLHA IMPRESSA"},
                      {"I7_3", Decimal::FromInt(1000)},
                      {"I7_4", Decimal::FromInt(1500)},
                      {"I7_5", D("99")}}));
  }
  for (int i = 1; i <= debts; ++i) {
    // Each debt row uses the same amounts; only I8_0 (10 times i), I8_1 (i) and the number in the
    // description change.
    Add(d, 5, Record({{"I8_0", Decimal::FromInt(10 * i)},
                      {"I8_1", Decimal::FromInt(i)},
                      {"I8_2", "DIVIDA " + std::to_string(i)},
                      {"I8_3", Decimal::FromInt(500)},
                      {"I8_4", Decimal::FromInt(400)},
                      {"I8_5", D("11")},
                      {"I8_7", Decimal::FromInt(100)}}));
  }
  return d;
}

// A final estate declaration settled by a court decision, with heirs.
inline DeclarationData FinalEstate() {
  // Erases tables 3 and 12 from CompleteFamily, so the dependants and the monthly row are gone
  // before table 3 is filled again with heir rows.
  DeclarationData d = CompleteFamily();
  d.tables.erase(3);
  d.tables.erase(12);
  Set(d, {{"DECFINAL", std::string("S")},
          {"DECJUDI", std::string("S")},
          {"CPFINVENT", std::string("52998224725")},
          {"NOMINVENT", std::string("JOSE DA SILVA FILHO")},
          {"ENDINVENT", std::string("AV BRASIL 1000, CAMPINAS SP")},
          {"NROPROCES", std::string("0001234-56.2019.8.26.0114")},
          {"COMARCA", std::string("CAMPINAS")},
          {"VARACIVIL", std::string("3")},
          {"UFPROCES", std::string("SP")},
          {"DATAPARTI", Day(2019, 8, 20)},
          {"DATADECIS", Day(2019, 9, 25)},
          {"CPFCOMPA", std::string("98765432100")}});
  // Its CPFHERDE equals the CPFINVENT declared above, so the same person appears as inventory
  // holder and as heir.
  Add(d, 3, Record({{"NOMEDEPEN", std::string("JOSE DA SILVA FILHO")},
                    {"CODIDEPEN", D("100")},
                    {"CPFHERDE", std::string("52998224725")}}));
  Add(d, 3, Record({{"NOMEDEPEN", std::string("TERESA DA SILVA")},
                    {"CODIDEPEN", D("100")},
                    {"CPFHERDE", std::string("39053344705")}}));
  // Indexes row 0 of table 4, the car row from CompleteFamily. This needs CompleteFamily to keep
  // adding that row first.
  d.tables[4][0].Declare("I7_6", D("1"));
  // Two table 20 rows with REFEREN 1 and PERCENT 50 each, adding up to 100. Their names and
  // CPFHERDE values repeat the two heir rows of table 3.
  Add(d, 20, Record({{"REFEREN", D("1")},
                     {"NOMEDEPEN", std::string("JOSE DA SILVA FILHO")},
                     {"CPFHERDE", std::string("52998224725")},
                     {"PERCENT", D("50")}}));
  Add(d, 20, Record({{"REFEREN", D("1")},
                     {"NOMEDEPEN", std::string("TERESA DA SILVA")},
                     {"CPFHERDE", std::string("39053344705")},
                     {"PERCENT", D("50")}}));
  return d;
}

// An exit declaration with its attorney in Brazil.
inline DeclarationData ExitDeclaration() {
  // Builds on SimplifiedEmployee and declares USAPADRAO again, now N where that fixture set S,
  // together with the exit fields.
  DeclarationData d = SimplifiedEmployee();
  Set(d, {{"DECSAIDA", std::string("S")},
          {"USAPADRAO", std::string("N")},
          {"CPFINVENT", std::string("52998224725")},
          {"NOMINVENT", std::string("JOSE DA SILVA FILHO")},
          {"ENDINVENT", std::string("AV BRASIL 1000, CAMPINAS SP")},
          {"DATASAIDA", Day(2019, 10, 31)}});
  return d;
}

// Prints pages of FOLHA into one work file and hands back its bytes.
class FolhaPrinter {
 public:
  // Print writes its work file under /w in the in-memory environment, so that directory is created
  // once per printer.
  FolhaPrinter() { EXPECT_TRUE(env_.CreateDir("/w").ok()); }

  // Prints each listed page in order into the same output file, so the bytes returned are the
  // pages joined in that order. The hooks default to an empty set.
  std::string Print(const DeclarationData& d, const FolhaOptions& o, std::vector<int> pages,
                    const FolhaHooks& hooks = {}) {
    // Every call creates the output at the same fixed path and later reads it back from there.
    auto out = PrintOutput::Create(env_, "/w/NAO-DOS.TXT");
    EXPECT_TRUE(out.ok());
    for (int page : pages) EXPECT_OK(FOLHA(**out, d, o, page, hooks));
    // Closes the output before reading, so the read sees everything the pages wrote.
    EXPECT_OK((*out)->Close());
    auto bytes = platform::ReadWholeFile(env_, "/w/NAO-DOS.TXT");
    EXPECT_TRUE(bytes.ok());
    // On a failed read the EXPECT above has already marked the test failed, and an empty string is
    // returned so that comparisons can still run.
    return bytes.ok() ? *bytes : std::string();
  }

  // Gives tests the same in-memory environment Print uses, so they can reach other files beside
  // the work file.
  platform::MemoryEnv& env() { return env_; }

 private:
  platform::MemoryEnv env_;
};

// The options of a run on 15/04/2020 at 10:30.
inline FolhaOptions Options(int report, int page_set) {
  FolhaOptions o;
  o.report = report;
  o.page_set = page_set;
  o.today = Day(2020, 4, 15);
  o.time = "10:30:00";
  o.status_text = "EM ANDAMENTO";
  return o;
}

}  // namespace dodu::print::folha_test

#endif  // DODU_TESTS_PRINT_FOLHA_TESTUTIL_H_
