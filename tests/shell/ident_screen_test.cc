#include "shell/internal/ident_screen.h"

#include <gtest/gtest.h>

#include <optional>

#include "declaration_menu_testutil.h"
#include "entry/ident_spouse.h"
#include "golden_bytes.h"
#include "store/folder_list.h"

namespace dodu::shell::testing {
namespace {

using core::Date;
using core::Decimal;

using Row = std::vector<std::pair<std::string, std::string>>;

class IdentScreenTest : public DeclarationMenuTest {
 protected:
  IdentScreenTest() : entry_{tk_, station_.ctx, station_.areas, entry_state_} {
    RegisterIdentificationScreens(registry_, profiles_, entry_, services_);
  }

  void OpenTaxpayer(const FieldList& reg = {}) {
    AddTaxpayer(reg);
    Open();
  }

  core::Variables& Vars() { return session_->vars(); }
  std::string Text(const char* name) {
    std::string s = Vars().Text(name);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  // Runs screen `tela` with option `code` on `keys`; nullopt when the script
  // ran out with the screen still waiting.
  std::optional<screen::Key> Show(int tela, int code, const std::string& keys) {
    vt_.Feed(keys);
    state_.pos = {tela, code};
    ScreenContext c{station_, *session_, state_, control_};
    try {
      return (*registry_.FindScreen(tela))(c);
    } catch (const screen::ScriptExhausted&) {
      return std::nullopt;
    }
  }

  // A reference table of the installation folder with `rows`.
  void Reference(int number, const std::vector<Row>& rows) {
    const store::TableDef* def = store::FindTable(number);
    ASSERT_NE(def, nullptr);
    const std::string path =
        root_ + "/inst/" + store::TableFileName(*def, station_.ctx.names()) + ".DBF";
    auto t = store::Table::Create(*env_, path, def->layout, store::Sharing::kExclusive);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    for (const Row& row : rows) {
      store::Record r = (*t)->BlankRecord();
      for (const auto& [name, value] : row) DM_ASSERT_OK(r.PutText(name, value));
      auto n = (*t)->Append(r);
      ASSERT_TRUE(n.ok());
      (*t)->UnlockRecord(*n);
    }
  }

  entry::EntryState entry_state_;
  entry::EntryContext entry_;
  entry::ProfileRegistry profiles_;
  IdentificationServices services_;
  ScreenRegistry registry_;
  DeclarationState state_;
  ScreenAloneControl control_;
};

std::string Skip(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "{Enter}";
  return s;
}

// The fields of screen 6 in order, as a plain taxpayer resident in Brazil
// without quotas reaches them with Enter: 0 TEMRURAL, 1 NOMECONTR, 2
// NASCIMENTO, 3 TITULO, 4 CPFCONJU, 5 E_INVALIDO, 6 RETIFICA, 7 DENTREGA, 8
// RECIBOATU, 9 RECIBOANT, 10 BANCO, 11 AGENCIA, 12 CONTACO, 13 EBRASIL, 14
// EXTERIOR, 15 NOVOEND, 16 CEP, 17 TIPOEND, 18 ENDERECO, 19 NUMERO, 20
// COMPLEM, 21 BAIRRO, 22 UF, 23 MUNICIPIO, 24 DDDTEL, 25 TELEFO, 26 ENVIA, 27
// EMAIL, 28 CODAT ...
struct TypingCase {
  const char* name;
  std::function<void(core::Variables&)> preset;
  std::string keys;
  std::vector<std::pair<const char*, const char*>> expect;  // variable, trimmed text
  const char* box;                                          // a box that was shown, or ""
  int cursor_row = -1;  // where the cursor waits when the script ran out (-1: not checked)
  int cursor_col = -1;
};

TEST_F(IdentScreenTest, TypingRules) {
  const TypingCase cases[] = {
      {"ten receipt digits get their check digits",
       nullptr,
       Skip(8) + "1234567890{PgDn}",
       {{"RECIBOATU", "123456789091"}},
       ""},
      // Fault: Esc, which leaves the screen as Tab does, put back everything
      // typed on it, so a name confirmed with Enter was lost.
      {"Esc keeps what was typed in the fields left",
       nullptr,
       Skip(1) + "{Ctrl Y}MARIA NOVA{Enter}{Esc}",
       {{"NOMECONTR", "MARIA NOVA"}},
       ""},
      {"wrong check digits are refused",
       nullptr,
       Skip(8) + "123456789019{Enter}{Esc}",
       {{"RECIBOATU", ""}},
       "Número do recibo inválido"},
      {"rectifying moves the current receipt and clears the delivery date",
       [](core::Variables& v) {
         v.SetText("RECIBOATU", "123456789091");
         v.SetDate("DENTREGA", *Date::FromYmd(2020, 4, 15));
       },
       Skip(6) + "S{PgDn}",
       {{"RETIFICA", "S"}, {"NRORECIBO", "123456789091"}, {"RECIBOATU", ""}},
       ""},
      {"a new rectification is asked when one is already being rectified",
       [](core::Variables& v) {
         v.SetText("RECIBOATU", "123456789091");
         v.SetText("NRORECIBO", "000000000000");
       },
       Skip(6) + "SN{PgDn}",
       {{"NRORECIBO", "000000000000"}, {"RECIBOATU", "123456789091"}},
       "Uma nova retificadora?"},
      {"rectifying needs a receipt",
       nullptr,
       Skip(6) + "S{Enter}{Esc}",
       {{"RETIFICA", ""}},
       "Para ser uma retificadora é necessário ter o campo / Último recibo de 2020 preenchido"},
      {"living abroad opens the attorney and skips postcode and street type",
       nullptr,
       Skip(13) + "N{Enter}11144477735{Enter}",
       {{"EBRASIL", "N"}, {"EXTERIOR", "S"}, {"PROCBRASIL", "11144477735"}},
       "",
       13,
       42},
      {"nature 81 clears and skips the occupation",
       [](core::Variables& v) {
         v.SetText("UF", "SP");
         v.SetText("CDPRO", "225");
         v.SetText("OCUPACAO", "ENGENHEIRO");
       },
       Skip(28) + "81{Enter}",
       {{"CODAT", "81"}, {"CDPRO", ""}, {"OCUPACAO", ""}},
       "O código 81 não tem a ocupação principal",
       23,
       58},
      {"the rural activity is not removed while it has figures",
       [](core::Variables& v) {
         v.SetText("TEMRURAL", "S");
         v.SetNumber("TRIB_BR", *Decimal::Parse("100.00"));
       },
       "N{Enter}{Esc}",
       {{"TEMRURAL", "S"}},
       "Existem lançamentos na Atividade que devem ser retirados / antes da retirada da "
       "Atividade Rural!"},
      {"a state code outside the list keeps the cursor",
       nullptr,
       Skip(22) + "XX",
       {{"UF", "XX"}},
       "",
       15},
      // Fault: the code of the municipality wiped out stayed, under no name.
      {"a municipality wiped out takes its code along",
       [](core::Variables& v) {
         v.SetText("UF", "SP");
         v.SetText("MUNICIPIO", "SAO PAULO");
         v.SetText("CODMUNI", "7107");
       },
       Skip(23) + "{Ctrl Y}{Enter}",
       {{"MUNICIPIO", ""}, {"CODMUNI", ""}},
       ""},
      // Fault: the street type sat against its label ("TipoRUA").
      {"the street type stands one cell after its label",
       nullptr,
       Skip(17),
       {},
       "",
       13,
       21},
      {"the cell phone is asked only when it is sent",
       [](core::Variables& v) { v.SetText("UF", "SP"); },
       Skip(26) + "S11987654321",
       {{"NOVREG", "T"}, {"DDDFAX", "11"}, {"TELCELU", "987654321"}},
       ""},
  };
  AddTaxpayer();
  for (const TypingCase& c : cases) {
    SCOPED_TRACE(c.name);
    Open();  // the register as it was: nothing here saves
    if (c.preset) c.preset(Vars());
    const size_t boxes_before = vt_.boxes().size();
    std::optional<screen::Key> k = Show(6, 61, c.keys);
    for (const auto& [name, value] : c.expect) {
      if (std::string(name) == "NOVREG") {
        EXPECT_EQ(Vars().Logical("NOVREG") ? "T" : "F", std::string(value));
        continue;
      }
      EXPECT_EQ(Text(name), value) << name;
    }
    if (*c.box) {
      EXPECT_TRUE(ShowedBox(c.box)) << "boxes: " << ::testing::PrintToString(Boxes());
    } else {
      EXPECT_EQ(vt_.boxes().size(), boxes_before) << ::testing::PrintToString(Boxes());
    }
    if (c.cursor_row >= 0) {
      EXPECT_FALSE(k.has_value());
      EXPECT_EQ(vt_.cursor_row(), c.cursor_row);
      if (c.cursor_col >= 0) {
        EXPECT_EQ(vt_.cursor_col(), c.cursor_col);
      }
    }
    EXPECT_TRUE(vt_.script_empty());
    session_.reset();
    station_.areas.CloseAll();
  }
}

// "01" filled the nature's code and moved on by itself; the Enter typed after
// it skipped the empty occupation code, and the "291" typed next went into the
// occupation's name, where no name begins with 291: only the list could fill
// it. A code typed into the name's field is now taken as the code.
TEST_F(IdentScreenTest, OccupationCodeTypedIntoTheNameFieldIsTaken) {
  Reference(58, {{{"CDPRO", "291"}, {"OCUPACAO", "Professor do ensino fundamental"}}});
  OpenTaxpayer({{"UF", "SP"}});
  Show(6, 61, Skip(28) + "01{Enter}291{Enter}");
  EXPECT_EQ(Text("CODAT"), "01");
  EXPECT_EQ(Text("CDPRO"), "291");
  EXPECT_EQ(Text("OCUPACAO"), "Professor do ensino fundamental");
}

TEST_F(IdentScreenTest, BankOutsideTheRefundListOpensTheAllowedBanks) {
  Reference(55, {{{"NUMBAN", "341"}, {"NOMEBAN", "BANCO DEBITO"}, {"DEBAUTO", "S"}},
                 {{"NUMBAN", "001"}, {"NOMEBAN", "BANCO DEPOSITO"}, {"DEPOSITO", "S"}}});
  OpenTaxpayer();
  Vars().SetNumber("IMPPGRE", *Decimal::Parse("-300.00"));  // a refund
  // 341 takes no deposits: the box, then the list of those that do; Enter picks 001.
  Show(6, 61, Skip(10) + "341{Enter}{Enter}");
  EXPECT_TRUE(ShowedBox("Atenção! Para depósito em conta somente  os bancos"));
  EXPECT_EQ(Text("BANCO"), "001");
  EXPECT_EQ(vt_.cursor_row(), 10);  // on to the branch
  EXPECT_EQ(vt_.cursor_col(), 41);
}

TEST_F(IdentScreenTest, GoldenScreen) {
  OpenTaxpayer({{"NOMECONTR", "ANA DOS SANTOS"}, {"UF", "SP"}, {"MUNICIPIO", "SAO PAULO"}});
  Vars().SetDate("NASCIMENTO", *Date::FromYmd(1980, 3, 4));  // birthday in two days
  Vars().SetText("RECIBOANT", "123456789091");
  Vars().SetText("BANCO", "104");
  Vars().SetText("CONTACO", "001000123456789");
  Show(6, 61, "");
  ::dodu::testing::ExpectGoldenText(::dodu::testing::TestsPath("shell/ident_golden/screen6.txt"),
                                    vt_.DumpUtf8());
}

// ---- the spouse ------------------------------------------------------------

class SpouseFetchTest : public IdentScreenTest {
 protected:
  // The spouse's register record in `folder`'s register.
  void PutSpouse(const std::string& folder, const FieldList& fields,
                 const std::string& cpf = kOtherCpf) {
    const std::string before = station_.ctx.data_folder;
    station_.ctx.data_folder = folder;
    Put(9, cpf, fields);
    station_.ctx.data_folder = before;
  }
  Decimal SpouseNumber(const std::string& folder, const char* field) {
    const store::TableDef* def = store::FindTable(9);
    auto t = store::Table::Open(*env_, folder + "/" + store::TableFileName(*def, {}) + ".DBF",
                                store::Sharing::kShared);
    if (!t.ok()) return *Decimal::Parse("-1");
    auto r = (*t)->Read(store::RecNo{1});
    return r.ok() ? r->GetNumber(field).value_or(Decimal()) : *Decimal::Parse("-1");
  }
  std::string SpouseText(const std::string& folder, const char* field) {
    const store::TableDef* def = store::FindTable(9);
    auto t = store::Table::Open(*env_, folder + "/" + store::TableFileName(*def, {}) + ".DBF",
                                store::Sharing::kShared);
    if (!t.ok()) return "<no table>";
    auto r = (*t)->Read(store::RecNo{1});
    return r.ok() ? r->GetTrimmed(field).value_or("<bad>") : "<none>";
  }
  void ListFolder(const std::string& folder) {
    DM_ASSERT_OK(store::ABERTURA(station_.ctx, station_.areas, 50));
    store::WorkArea* list = station_.areas.Get(store::kFolderListArea);
    ASSERT_NE(list, nullptr);
    store::Record r = list->table().BlankRecord();
    DM_ASSERT_OK(r.PutText("DIRETOR", store::FolderListName(station_.ctx, folder)));
    auto n = list->table().Append(r);
    ASSERT_TRUE(n.ok());
    list->table().UnlockRecord(*n);
  }
  void AskToFetch() {
    Vars().SetText("CPFCONJU", kOtherCpf);
    Vars().SetText("I9_4", "S");
    Vars().SetText("I9_5", "N");
  }
};

TEST_F(SpouseFetchTest, FiguresComeFromAnotherFolderOfTheList) {
  const std::string other = root_ + "/data2";
  ASSERT_TRUE(env_->CreateDir(other).ok());
  PutSpouse(other, {{"USAPADRAO", "N"},
                    {"SALDO", "50.00"},
                    {"I13_20", "1000.00"},
                    {"I13_35", "120.50"},
                    {"I13_44", "200.00"},
                    {"I13_45", "300.00"},
                    {"EXGSUSP", "50.00"}});
  OpenTaxpayer();
  ListFolder(other);
  AskToFetch();
  Result<declaration::SpouseFetch> r = entry::InfoConju(entry_, Vars());
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(*r, declaration::SpouseFetch::kFetched);
  EXPECT_EQ(Vars().Number("I13_1C"), *Decimal::Parse("1000.00"));
  EXPECT_EQ(Vars().Number("I13_4C"), *Decimal::Parse("120.50"));
  EXPECT_EQ(Vars().Number("I9_2"), *Decimal::Parse("1429.50"));
  EXPECT_EQ(Vars().Number("I13_43"), *Decimal::Parse("1429.50"));
  EXPECT_EQ(Vars().Number("I9_3"), *Decimal::Parse("50.00"));
  EXPECT_EQ(Text("CONJPAD"), "N");
  EXPECT_EQ(Text("I9_6"), "S");
  // The folder is remembered here and in the spouse's record.
  const std::string listed = store::FolderListName(station_.ctx, other);
  EXPECT_EQ(Text("DIRCONJU"), listed);
  EXPECT_EQ(SpouseText(other, "DIRCONJU"), listed);
  EXPECT_EQ(station_.ctx.data_folder, root_ + "/data");
}

TEST_F(SpouseFetchTest, NotFoundAnywhere) {
  OpenTaxpayer();
  AskToFetch();
  vt_.Feed("{Enter}");
  Result<declaration::SpouseFetch> r = entry::InfoConju(entry_, Vars());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, declaration::SpouseFetch::kNotFound);
  EXPECT_TRUE(ShowedBox("ATENÇÃO!CPF do conjuge não foi localizado nenhuma pasta."));
  EXPECT_EQ(Text("I9_4"), "S");  // the answer stays as typed
}

TEST_F(SpouseFetchTest, MarkOfTheOtherDeclarationRemovedOnRequest) {
  PutSpouse(root_ + "/data", {{"USAPADRAO", "S"},
                              {"I9_4", "S"},
                              {"CPFCONJU", kCpf},
                              {"I13_1C", "10.00"},
                              {"I13_20", "500.00"}});
  OpenTaxpayer();
  AskToFetch();
  vt_.Feed("S");
  Result<declaration::SpouseFetch> r = entry::InfoConju(entry_, Vars());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, declaration::SpouseFetch::kFetched);
  EXPECT_EQ(SpouseText(root_ + "/data", "I9_4"), "N");
  EXPECT_EQ(SpouseNumber(root_ + "/data", "I13_1C"), Decimal());
  EXPECT_EQ(Vars().Number("I13_1C"), *Decimal::Parse("500.00"));
}

TEST_F(SpouseFetchTest, SpouseOpenOnAnotherTerminalIsNotWritten) {
  // Fault: the spouse's register mark was written while the spouse's
  // declaration was open on another terminal, whose save then put the old
  // mark back (or kept figures that no longer matched). Now the operator is
  // told, nothing is written and this declaration takes nothing from it.
  PutSpouse(root_ + "/data", {{"USAPADRAO", "S"},
                              {"I9_4", "S"},
                              {"CPFCONJU", kCpf},
                              {"I13_20", "500.00"},
                              {"NUSUAT", "02"}});
  OpenTaxpayer();
  AskToFetch();
  vt_.Feed("S{Enter}");
  Result<declaration::SpouseFetch> r = entry::InfoConju(entry_, Vars());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, declaration::SpouseFetch::kDeclined);
  EXPECT_TRUE(ShowedBox("A declaração do cônjuge está aberta no terminal 02."));
  EXPECT_EQ(SpouseText(root_ + "/data", "I9_4"), "S");
  EXPECT_EQ(Text("I9_5"), "N");
  EXPECT_EQ(Vars().Number("I13_1C"), Decimal());
}

TEST_F(SpouseFetchTest, TypedOnTheSpouseScreen) {
  // Typed, the CPF is checked: one of a single repeated digit is refused.
  const std::string spouse = "22233344405";
  PutSpouse(root_ + "/data", {{"USAPADRAO", "N"}, {"I13_20", "800.00"}, {"I13_35", "100.00"}}, spouse);
  OpenTaxpayer();
  Vars().SetText("CPFCONJU", spouse);
  // The CPF as it is, then "S" fetches; manual and the filed flag are skipped.
  std::optional<screen::Key> k = Show(5, 56, "{Enter}S");
  ASSERT_TRUE(k.has_value());
  EXPECT_EQ(Text("I9_4"), "S");
  EXPECT_EQ(Text("I9_6"), "S");
  EXPECT_EQ(Vars().Number("I13_1C"), *Decimal::Parse("800.00"));
  EXPECT_EQ(Vars().Number("I9_2"), *Decimal::Parse("700.00"));
}

TEST_F(IdentScreenTest, EmptySpouseCpfClearsTheFigures) {
  OpenTaxpayer();
  Vars().SetText("CPFCONJU", kOtherCpf);
  Vars().SetText("I9_5", "S");
  Vars().SetNumber("I13_1C", *Decimal::Parse("300.00"));
  Vars().SetNumber("I9_2", *Decimal::Parse("300.00"));
  // The CPF typed over with blanks (Ctrl Y empties the field).
  Show(5, 56, "{Ctrl Y}{Enter}");
  EXPECT_EQ(Text("CPFCONJU"), "");
  EXPECT_EQ(Text("I9_5"), "N");
  EXPECT_EQ(Vars().Number("I13_1C"), Decimal());
  EXPECT_EQ(Vars().Number("I9_2"), Decimal());
}

// ---- estate and exit ---------------------------------------------------------

TEST_F(IdentScreenTest, EstateCancelledWithAZeroAdministrator) {
  OpenTaxpayer();
  Vars().SetText("DECFINAL", "S");
  Vars().SetText("DECJUDI", "S");
  Vars().SetText("CPFINVENT", "11144477735");
  Vars().SetDate("DATAPARTI", *Date::FromYmd(2019, 5, 10));
  std::optional<screen::Key> k = Show(5, 57, "00000000000{Esc}S");
  ASSERT_TRUE(k.has_value());
  EXPECT_TRUE(ShowedBox("Deseja cancelar como declaração final?"));
  EXPECT_EQ(Text("DECFINAL"), "N");
  EXPECT_EQ(Text("CPFINVENT"), "");
  EXPECT_TRUE(Vars().DateOf("DATAPARTI").IsBlank());
}

TEST_F(IdentScreenTest, EstateNeedsItsPartitionDate) {
  OpenTaxpayer();
  Vars().SetText("DECFINAL", "S");
  Vars().SetText("DECJUDI", "S");
  Vars().SetText("CPFINVENT", "11144477735");
  EXPECT_FALSE(Show(5, 57, "{PgDn}{Enter}").has_value());  // back in the form
  EXPECT_TRUE(ShowedBox("Informe a data da partilha. Sem ela o cálculo estará errado"));
}

TEST_F(IdentScreenTest, FinalDeclarationForcesCompleteModelAndOneQuota) {
  OpenTaxpayer();
  Vars().SetText("USAPADRAO", "S");
  Vars().SetNumber("QTD_QUOTA", Decimal::FromInt(6));
  // CPF, name, address, then "S": judicial by default, complete, one quota.
  Show(5, 57, "11144477735{Enter}{Enter}S");
  EXPECT_EQ(Text("DECFINAL"), "S");
  EXPECT_EQ(Text("DECJUDI"), "S");
  EXPECT_EQ(Text("USAPADRAO"), "N");
  EXPECT_EQ(Vars().Number("QTD_QUOTA"), Decimal::FromInt(1));
}

TEST_F(IdentScreenTest, ExitDateOutsideTheBaseYearIsRefused) {
  OpenTaxpayer();
  Vars().SetText("DECFINAL", "S");
  Show(5, 58, "S{Enter}{Enter}{Enter}05012020{Enter}");
  EXPECT_EQ(Text("DECSAIDA"), "S");
  EXPECT_EQ(Text("DECFINAL"), "N");  // the two exclude each other
  EXPECT_TRUE(ShowedBox("O programa destina-se apenas a saída Definitiva ocorrida em 2019"));
  EXPECT_EQ(vt_.cursor_row(), 9);
}

// ---- the office screen -------------------------------------------------------

TEST_F(IdentScreenTest, CtrlEnterOnThePasswordOpensTheEcac) {
  std::optional<entry::EcacAccess> asked;
  services_.ecac = [&](const entry::EcacAccess& a) { asked = a; };
  registry_ = ScreenRegistry();
  RegisterIdentificationScreens(registry_, profiles_, entry_, services_);
  OpenTaxpayer();
  Vars().SetText("CODACESSO", "123456789012");
  Show(kScreenWarnings, 62, Skip(8) + "SEGREDO{Ctrl Enter}");
  ASSERT_TRUE(asked.has_value());
  EXPECT_EQ(asked->cpf, kCpf);
  EXPECT_EQ(asked->codacesso, "123456789012");
  EXPECT_EQ(asked->senacesso, "SEGREDO");
}

TEST_F(IdentScreenTest, PastTheLastOfficeFieldTheWarningsFollow) {
  OpenTaxpayer();
  EXPECT_FALSE(Show(kScreenWarnings, 62, Skip(13)).has_value());
  std::string screen = vt_.DumpUtf8();
  EXPECT_NE(screen.find("Avisos do programa"), std::string::npos) << screen;
}

}  // namespace
}  // namespace dodu::shell::testing
