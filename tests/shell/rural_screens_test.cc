// The rural screens on the virtual terminal over a real declaration: the
// properties abroad and their computed columns, the ledger mode cycled on
// screen 12, an asset sale on screen 16 going into the cash book, the debts'
// "Totais" row, the bank accounts (107) and the accountant (108) of the
// digital cash book.
#include "shell/internal/rural_screens.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/ids.h"
#include "entry/entry_context.h"
#include "entry/profile.h"
#include "store/catalogue.h"
#include "shell/declaration_menu_testutil.h"
#include "store/work_areas.h"

namespace dodu::shell::testing {
namespace {

using screen::Key;

class RuralScreensTest : public DeclarationMenuTest {
 protected:
  RuralScreensTest() : entry_{station_.tk, station_.ctx, station_.areas, entry_state_} {
    station_.installation.cvaldolar = "4.0301";
    RegisterRuralScreens(screens_, profiles_, entry_);
  }

  // A taxpayer with rural activity in Brazil and abroad, the activities'
  // records with `brazil` fields for the one in Brazil.
  void RuralTaxpayer(const FieldList& brazil = {}) {
    AddTaxpayer({{"TEMRURAL", "S"}, {"AAR_EXTER", "S"}});
    FieldList s = {{"ATV_BRASIL", "S"}};
    s.insert(s.end(), brazil.begin(), brazil.end());
    Put(15, kCpf, s);
    Put(15, kCpf, {{"ATV_BRASIL", "N"}});
  }

  // Screen `tela` of activity "S" or "N" with `keys` typed.
  Key RuralScreen(int tela, const std::string& activity, const std::string& keys) {
    EXPECT_TRUE(session_->MUDA_ATV(activity).ok());
    vt_.Feed(keys);
    DeclarationState state;
    state.pos = {tela, (activity == "S" ? 100 : 200) + tela - 11};
    ScreenContext c{station_, *session_, state, control_};
    const ScreenRoutine* routine = screens_.FindScreen(tela);
    EXPECT_NE(routine, nullptr);
    return (*routine)(c);
  }

  void RuralAction(int code, const std::string& keys) {
    vt_.Feed(keys);
    DeclarationState state;
    state.pos = {0, code};
    ScreenContext c{station_, *session_, state, control_};
    const ActionRoutine* routine = screens_.FindAction(code);
    ASSERT_NE(routine, nullptr);
    (*routine)(c);
  }

  // The live rows of work-copy table `table`, each as its fields' values
  // (numbers in plain notation, texts trimmed, dates as yyyymmdd).
  std::vector<std::vector<std::string>> RuralRows(int table,
                                                  const std::vector<std::string>& fields) {
    std::vector<std::vector<std::string>> out;
    store::WorkArea* a = session_->WorkCopy(table);
    if (a == nullptr) return out;
    auto n = a->table().RefreshCount();
    for (uint32_t i = 1; n.ok() && i <= *n; ++i) {
      auto r = a->table().Read(store::RecNo{i});
      if (!r.ok() || r->deleted()) continue;
      std::vector<std::string> row;
      for (const std::string& f : fields) {
        const store::FieldSlot* slot = r->layout().Find(f);
        if (slot == nullptr) {
          row.push_back("<no " + f + ">");
        } else if (slot->spec.type == store::FieldType::kNumeric) {
          row.push_back(r->GetNumber(f)->ToString());
        } else if (slot->spec.type == store::FieldType::kDate) {
          row.push_back(r->GetDate(f)->Dtos());
        } else {
          row.push_back(r->GetTrimmed(f).value_or("?"));
        }
      }
      out.push_back(row);
    }
    return out;
  }

  std::string RuralVar(const char* name) {
    const core::Variables& v = session_->vars();
    if (!v.Has(name)) return "<none>";
    if (v.Type(name) == core::ValueType::kNumber) return v.Number(name).ToString();
    std::string s = v.Text(name);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  // A field of the activity's record of table 15 as saved in the data folder.
  std::string SharedRuralText(const std::string& activity, const char* field) {
    const store::TableDef* def = store::FindTable(15);
    store::NameContext names;
    auto t = store::Table::Open(*env_, root_ + "/data/" + store::TableFileName(*def, names) + ".DBF",
                                store::Sharing::kShared);
    if (!t.ok()) return t.status().ToString();
    auto count = (*t)->RefreshCount();
    for (uint32_t i = 1; count.ok() && i <= *count; ++i) {
      auto r = (*t)->Read(store::RecNo{i});
      if (!r.ok() || r->deleted() || r->GetTrimmed("ATV_BRASIL").value_or("") != activity) continue;
      auto n = r->GetNumber(field);
      return n.ok() ? n->ToString() : r->GetTrimmed(field).value_or("?");
    }
    return "<none>";
  }

  // The fields of activity `activity`'s record of the work copy of table 15.
  std::vector<std::string> RuralRecord(const std::string& activity,
                                       const std::vector<std::string>& fields) {
    std::vector<std::string> with = {"ATV_BRASIL"};
    with.insert(with.end(), fields.begin(), fields.end());
    for (std::vector<std::string>& row : RuralRows(15, with)) {
      if (row[0] == activity) return std::vector<std::string>(row.begin() + 1, row.end());
    }
    return {};
  }

  // Row r of the screen in UTF-8.
  std::string ScreenRow(int r) const { return core::Cp850ToUtf8(vt_.Row(r)); }

  entry::EntryState entry_state_;
  entry::EntryContext entry_;
  entry::ProfileRegistry profiles_;
  ScreenAloneControl control_{true};
};

using Rows = std::vector<std::vector<std::string>>;

// n presses of `key`.
std::string RuralKeys(int n, const std::string& key) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

TEST_F(RuralScreensTest, PropertyAbroadComputesItsResultsWhichCannotBeTyped) {
  RuralTaxpayer();
  // 50,000.00 received and 30,000.00 spent in a currency of 5.0 per dollar.
  Put(16, kCpf,
      {{"ATV_BRASIL", "N"}, {"I2R_07", "10"}, {"I2R_04", "100"}, {"I2R_05", "1"},
       {"I2R_01", "FAZENDA SUL"}, {"RECEXT", "50000"}, {"DESEXT", "30000"}});
  Open();
  // Value of the dollar typed; then a key on "Resultado US$" is refused.
  RuralScreen(12, "N", RuralKeys(9, "{Right}") + "5{Enter}{Right}7{Enter}{Esc}");
  EXPECT_TRUE(ShowedBox("Os valores aqui são calculados. Não pode editar.")) << vt_.DumpUtf8();
  EXPECT_EQ(RuralRows(16, {"VALUSE", "RESUS", "OPC20US", "OPC20RS"}),
            (Rows{{"5", "4000", "2000", "8060.2"}}));
  EXPECT_NE(ScreenRow(22).find("TOTAIS Resultado 1 U$      4.000,00"), std::string::npos)
      << ScreenRow(22);
  // The 20 % of the receipts in reais under the one in dollars, each total
  // ending where the other does.
  const std::string dollars = ScreenRow(22), reais = ScreenRow(23);
  const size_t us = dollars.find("20% da Receita Bruta US$      2.000,00");
  EXPECT_NE(us, std::string::npos) << dollars;
  EXPECT_EQ(reais.find("20% da Receita Bruta  R$      8.060,20"), us) << vt_.DumpUtf8();
  // Result I in reais is the dollar result at the settings' rate.
  RuralScreen(14, "N", "{Esc}");
  EXPECT_EQ(RuralVar("I4R_03"), "16120.4");
  // Without the dollar's value there is no result at all.
  RuralScreen(12, "N", RuralKeys(9, "{Right}") + "0{Enter}{Esc}");
  EXPECT_EQ(RuralRows(16, {"VALUSE", "RESUS", "OPC20US", "OPC20RS"}),
            (Rows{{"0", "0", "0", "0"}}));
}

TEST_F(RuralScreensTest, AltAAndAClickOnTheMarkCycleTheLedgerModeInTheTitle) {
  RuralTaxpayer();
  Open();
  struct Step {
    std::string keys;  // "" clicks the mark
    std::string title, mode;
  } steps[] = {
      {"{Alt A}", " so Totais  ª", "1"},
      {"{Alt A}", " Modo LCDPR ª", "2"},
      {"", " Modo Normalª", "0"},
      {"", " so Totais  ª", "1"},
  };
  const std::string line = "     Atividade Rural exercida no Brasil - Livro Caixa ";
  for (const Step& st : steps) {
    std::string keys = st.keys;
    if (keys.empty()) {
      const size_t mark = vt_.Row(1).find('\xA6');
      ASSERT_NE(mark, std::string::npos) << ScreenRow(1);
      keys = "{Click 1," + std::to_string(mark) + "}";
    }
    // The list of properties is empty: the key comes first, on the append row.
    RuralScreen(12, "S", keys + "{Esc}");
    EXPECT_EQ(ScreenRow(1).substr(0, line.size() + st.title.size()), line + st.title)
        << st.mode;
    EXPECT_EQ(RuralVar("TIPO_LANCA"), st.mode);
  }
  EXPECT_TRUE(RuralRows(16, {"I2R_07"}).empty()) << "no property was appended";
  // The months screen names the next mode and cycles it too.
  RuralScreen(13, "S", "{Alt A}{Esc}");
  EXPECT_EQ(RuralVar("TIPO_LANCA"), "2");
  EXPECT_NE(ScreenRow(1).find("  LCDPR   ª"), std::string::npos) << ScreenRow(1);
  // The whole line within the 80 columns (it was cut at "Avanca / V").
  EXPECT_NE(vt_.status_text().find(core::Cp850("p/Livro Caixa  Tab avança  Shift Tab volta")),
            std::string::npos)
      << vt_.status_text();
  // The mode is the activity's: it is saved with the declaration.
  declaration::SaveReport saved = session_->SaveAll(declaration::SaveMode::kFinal);
  ASSERT_TRUE(saved.ok()) << saved.status.ToString();
  EXPECT_EQ(SharedRuralText("S", "TIPO_LANCA"), "2");
  EXPECT_EQ(SharedRuralText("N", "TIPO_LANCA"), "0");
}

TEST_F(RuralScreensTest, AnAssetSoldOrBoughtGoesIntoTheCashBookWhenAsked) {
  struct Case {
    const char* name;
    int mode;
    std::string keys;  // typed on the situation
    Rows ledger;       // TIPOCR, DESCR, VALOR, DT_LC
  } cases[] = {
      {"sale", 0, "1S10051900{Esc}",
       {{"C", "TRATOR MF 275", "85000", "20190510"}}},
      {"purchase_lcdpr", 2, "4S02012019{Esc}",
       {{"D", "TRATOR MF 275", "85000", "20190102"}}},
      {"not_wanted", 0, "3N", {}},
      {"totals_only", 1, "1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RuralTaxpayer({{"TIPO_LANCA", std::to_string(c.mode)}});
    Put(17, kCpf,
        {{"ATV_BRASIL", "S"}, {"ITEM", "1"}, {"I8R_0", "1"}, {"I8R_1", "TRATOR MF 275"},
         {"I8R_2", "85000"}});
    Open();
    const size_t boxes = vt_.boxes().size();
    RuralScreen(16, "S", RuralKeys(4, "{Right}") + c.keys + "{Esc}");
    EXPECT_EQ(RuralRows(19, {"TIPOCR", "DESCR", "VALOR", "DT_LC"}), c.ledger) << vt_.DumpUtf8();
    EXPECT_EQ(RuralRows(17, {"I8R_4"}), (Rows{{c.keys.substr(0, 1)}}));
    const bool asked = c.mode != 1;
    EXPECT_EQ(vt_.boxes().size() > boxes, asked);
    if (asked) {
      EXPECT_TRUE(ShowedBox("no livro caixa?"));
    }
    if (!c.ledger.empty() && c.ledger[0][0] == "C") {
      // The cash book's entry counts in its month at once.
      EXPECT_EQ(RuralVar("I3_05OR"), "85000");
    }
    session_.reset();
    station_.areas.CloseAll();
    std::error_code ec;
    std::filesystem::remove_all(root_ + "/data", ec);
    std::filesystem::remove_all(root_ + "/work01", ec);
    ASSERT_TRUE(env_->CreateDir(root_ + "/data").ok());
    ASSERT_TRUE(env_->CreateDir(root_ + "/work01").ok());
  }
}

TEST_F(RuralScreensTest, DebtTotalsRowSumsTheActivitysDebtsUnderTheirColumns) {
  RuralTaxpayer();
  Put(18, kCpf, {{"ATV_BRASIL", "S"}, {"ITEM", "1"}, {"I9R_0", "1"}, {"I9R_1", "BANCO A"},
                 {"I9R_2", "1000"}, {"I9R_3", "500"}});
  Put(18, kCpf, {{"ATV_BRASIL", "S"}, {"ITEM", "2"}, {"I9R_0", "2"}, {"I9R_1", "BANCO B"},
                 {"I9R_2", "2000"}, {"I9R_3", "700"}});
  Put(18, kCpf, {{"ATV_BRASIL", "N"}, {"ITEM", "1"}, {"I9R_0", "1"}, {"I9R_1", "LA"},
                 {"I9R_2", "9999"}, {"I9R_3", "9999"}});
  Open();
  // The second year of the first debt typed over: the row follows.
  RuralScreen(17, "S", RuralKeys(3, "{Right}") + "800{Enter}{Esc}");
  EXPECT_EQ(RuralRows(18, {"I9R_1", "I9R_3"}),
            (Rows{{"LA", "9999"}, {"BANCO A", "800"}, {"BANCO B", "700"}}));
  // Compared in the terminal's bytes, one a cell.
  const std::string totals = vt_.Row(22);
  EXPECT_EQ(totals.substr(0, 7), " Totais") << totals;
  // Each total ends where the list's values of its column end.
  auto end_of = [](const std::string& row, const std::string& text) {
    const size_t at = row.find(text);
    return at == std::string::npos ? std::string::npos : at + text.size();
  };
  std::string second_row;
  for (int r = 0; r < 25; ++r) {
    if (vt_.Row(r).find("BANCO B") != std::string::npos) second_row = vt_.Row(r);
  }
  EXPECT_NE(end_of(totals, "3.000,00"), std::string::npos) << totals;
  EXPECT_EQ(end_of(totals, "3.000,00"), end_of(second_row, "2.000,00")) << vt_.DumpUtf8();
  EXPECT_EQ(end_of(totals, "1.500,00"), end_of(second_row, "700,00")) << vt_.DumpUtf8();
  EXPECT_EQ(RuralVar("DIVAD_BR"), "1500");
}

// An account appended to the list kept the blank code 0, the code of the
// "Dinheiro" row: the cash book's entries of both named the same account.
// A new account gets the number of its record, past any code in use.
TEST_F(RuralScreensTest, BankAccountsStartWithTheCashRowAndEachHasItsOwnCode) {
  RuralTaxpayer({{"TIPO_LANCA", "2"}});
  Open();
  const std::vector<std::string> fields = {"COD_CONTA", "NRO_BANCO", "NOM_BANCO",
                                           "NRO_AGENC", "NRO_CONTA", "PAIS_CTA", "ATV_BRASIL"};
  RuralAction(107, "{Esc}");
  EXPECT_EQ(RuralRows(21, fields), (Rows{{"0", "000", "Dinheiro", "0", "0", "BR", "S"}}));
  EXPECT_NE(vt_.status_text().find("Alt B = mostra lista dos Bancos"), std::string::npos);
  // A second visit adds nothing; an account appended gets a code of its own.
  RuralAction(107, "{Down}" + RuralKeys(1, "{Right}") + "341{Enter}BANCO ITAU{Enter}{Esc}");
  const Rows rows = RuralRows(21, {"COD_CONTA", "NOM_BANCO"});
  ASSERT_EQ(rows.size(), 2u) << vt_.DumpUtf8();
  EXPECT_EQ(rows[0], (std::vector<std::string>{"0", "Dinheiro"}));
  EXPECT_EQ(rows[1][0], "2") << "the account's record number";
  EXPECT_EQ(rows[1][1], "BANCO ITAU");
  // The largest code fits its column.
  RuralAction(107, "{Down}{Down}999{Enter}{Esc}");
  EXPECT_EQ(RuralRows(21, {"COD_CONTA"}).back(), (std::vector<std::string>{"999"}));
}

TEST_F(RuralScreensTest, AccountantRefusesAWrongCpfAndKeepsThePhoneDigits) {
  RuralTaxpayer({{"TIPO_LANCA", "2"}});
  Open();
  const std::vector<std::string> fields = {"NOME_CONT", "CPFCNPJ_CO", "FONE_CONT", "CRC_CONT",
                                           "EMAIL_CONT"};
  // A wrong CPF keeps the cursor; Esc leaves without writing.
  RuralAction(108, "JOSE CONTADOR{Enter}11144477736{Enter}{Enter}{Esc}");
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(RuralRecord("S", {"NOME_CONT", "CPFCNPJ_CO"}), (std::vector<std::string>{"", ""}));

  RuralAction(108, "JOSE CONTADOR{Enter}11144477736{Enter}{Enter}{Home}{Ctrl Y}11144477735{Enter}"
                   "11987654321SP-123456{Enter}jose@contador.com.br{Enter}");
  // The CPF is kept punctuated, as it is read (it stayed bare digits).
  EXPECT_EQ(RuralRecord("S", fields),
            (std::vector<std::string>{"JOSE CONTADOR", "111.444.777-35", "11987654321", "SP-123456",
                                      "jose@contador.com.br"}));
  EXPECT_EQ(RuralRecord("N", fields), (std::vector<std::string>{"", "", "", "", ""}))
      << "abroad has no cash book";
  // The window shows the phone with its picture (the script runs out while it is open).
  EXPECT_THROW(RuralAction(108, ""), screen::ScriptExhausted);
  EXPECT_NE(vt_.DumpUtf8().find("Telefone  (11)98765-4321"), std::string::npos) << vt_.DumpUtf8();
}

// An 8-digit phone of the accountant, typed or read from a cash-book file as
// ten digits, showed as "(11)44445-555": the mobile's ninth digit stays blank.
TEST_F(RuralScreensTest, AccountantsPhoneOfEightDigitsShowsAsTyped) {
  RuralTaxpayer({{"TIPO_LANCA", "2"}});
  Open();
  // A full phone moves on by itself: one Enter less after it.
  struct Case {
    const char* keys;
    const char* kept;
  };
  for (const Case& c : {Case{"1144445555{Enter}", "11 44445555"}, Case{"11987654321", "11987654321"},
                        Case{"(11)3333-4444{Enter}", "11 33334444"}}) {
    RuralAction(108, std::string("{Ctrl Y}JOSE CONTADOR{Enter}{Ctrl Y}11144477735{Enter}{Ctrl Y}") +
                         c.keys + "{Enter}{Enter}");
    EXPECT_EQ(RuralRecord("S", {"FONE_CONT"}), std::vector<std::string>{c.kept}) << c.keys;
  }
  EXPECT_THROW(RuralAction(108, ""), screen::ScriptExhausted);
  EXPECT_NE(vt_.DumpUtf8().find("Telefone  (11) 3333-4444"), std::string::npos) << vt_.DumpUtf8();
}

TEST_F(RuralScreensTest, AccountantsPhoneReadAsTenDigitsShowsItsBlank) {
  RuralTaxpayer({{"TIPO_LANCA", "2"}, {"FONE_CONT", "1144445555"}});
  Open();
  EXPECT_THROW(RuralAction(108, ""), screen::ScriptExhausted);
  EXPECT_NE(vt_.DumpUtf8().find("Telefone  (11) 4444-5555"), std::string::npos) << vt_.DumpUtf8();
}

// ---- the property form of the digital cash book ---------------------------------

class RuralPropertyFormTest : public RuralScreensTest {
 protected:
  void SetUp() override {
    // The municipalities of the installation, two of them beginning alike.
    const store::TableDef* def = store::FindTable(64);
    auto t = store::Table::Create(
        *env_, root_ + "/inst/" + store::TableFileName(*def, store::NameContext{}) + ".DBF",
        def->layout, store::Sharing::kExclusive);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    for (const auto& [name, uf, code] :
         {std::tuple{"CAMPINAS", "SP", "3509502"}, std::tuple{"CAMPINA GRANDE", "PB", "2504009"},
          std::tuple{"SANTOS", "SP", "3548500"}}) {
      store::Record r = (*t)->BlankRecord();
      ASSERT_TRUE(r.PutText("NOMEMUNI", name).ok());
      ASSERT_TRUE(r.PutText("UNIFED", uf).ok());
      ASSERT_TRUE(r.PutText("CODCID", code).ok());
      ASSERT_TRUE((*t)->Append(r).ok());
    }
  }

  // A valid CAEPF of base `base12`.
  static std::string Caepf(const std::string& base12) {
    return base12 + *core::CaepfDigits(base12);
  }

  static const std::vector<std::string>& FormFields() {
    static const std::vector<std::string> f = {
        "I2R_00",  "I2R_01",   "I2R_04", "I2R_06",   "NUM_IMR",    "COMP_IMR",
        "UF_IMR",  "DISTR_IMR", "CODM_IMR", "CEP_IMR", "I2R_02",    "I2R_03",
        "CAEPF",   "INSCR_ES", "PERC_CONTR", "TIPO_CONTR", "NOME_CONTR", "CPFPJ_CONT"};
    return f;
  }
};

// The name's column of the list opens the form; the keys go to it.
std::string OnTheName(const std::string& form_keys) {
  return RuralKeys(3, "{Right}") + "{Enter}" + form_keys;
}

TEST_F(RuralPropertyFormTest, PropertyTypedOnTheFormHoldsWhatTheCashBookFileReads) {
  RuralTaxpayer({{"TIPO_LANCA", "2"}});
  Open();
  const std::string caepf = Caepf("123456789012");
  // A new property on the append row: the municipality is found by the
  // beginning of its name among the state's, the CPF is punctuated.
  RuralScreen(12, "S",
              OnTheName("1{Enter}FAZENDA BOA{Enter}60{Enter}ESTRADA 5{Enter}12{Enter}KM 3{Enter}"
                        "SPCAMPI{Enter}13000100250{Enter}12345679" +
                        caepf + "ISENTO{Enter}40{Enter}3{Enter}MARIA DA SILVA{Enter}11144477735{Enter}") +
                  "{Esc}");
  EXPECT_EQ(RuralRows(16, FormFields()),
            (Rows{{"1", "FAZENDA BOA", "60", "ESTRADA 5", "12", "KM 3", "SP", "CAMPINAS",
                   "3509502", "13000100", "250", "12345679", caepf, "ISENTO", "40", "3",
                   "MARIA DA SILVA", "111.444.777-35"}}))
      << vt_.DumpUtf8();
  EXPECT_TRUE(ShowedBox("3 = Parceiro"));
  // The property is the activity's in Brazil, under the list's cursor.
  EXPECT_EQ(RuralRows(16, {"ATV_BRASIL", "CPF"}), (Rows{{"S", kCpf}}));
  EXPECT_NE(vt_.DumpUtf8().find("FAZENDA BOA"), std::string::npos) << vt_.DumpUtf8();
}

TEST_F(RuralPropertyFormTest, SoleOwnerHasNoThirdParticipantAndOtherModesEditTheNameInPlace) {
  RuralTaxpayer({{"TIPO_LANCA", "2"}});
  Put(16, kCpf, {{"ATV_BRASIL", "S"}, {"I2R_00", "1"}, {"I2R_01", "SITIO"}, {"I2R_04", "100"},
                 {"I2R_05", "1"}, {"UF_IMR", "SP"}, {"CEP_IMR", "1310100"}});
  Open();
  // Thirteen fields, the last left: the form ends without the third participant.
  // (The postcode, typed as text, keeps its leading zero and its number.)
  EXPECT_NO_THROW(RuralScreen(12, "S", OnTheName(RuralKeys(12, "{Enter}") + "IE 1{Enter}") +
                                           "{Esc}"));
  EXPECT_EQ(RuralRows(16, {"INSCR_ES", "NOME_CONTR", "CEP_IMR"}), (Rows{{"IE 1", "", "1310100"}}));
  // Esc on the form's first field writes nothing.
  RuralScreen(12, "S", OnTheName("{Esc}") + "{Esc}");
  EXPECT_EQ(RuralRows(16, {"I2R_01"}), (Rows{{"SITIO"}}));
  // In the plain cash book the name is a cell of the list.
  RuralScreen(12, "S", "{Alt A}" + RuralKeys(3, "{Right}") + "{Enter}{Ctrl Y}CHACARA{Enter}{Esc}");
  EXPECT_EQ(RuralVar("TIPO_LANCA"), "0");
  EXPECT_EQ(RuralRows(16, {"I2R_01", "INSCR_ES"}), (Rows{{"CHACARA", "IE 1"}}));
}

TEST_F(RuralPropertyFormTest, EachCheckKeepsTheCursorAndTheValueIsNotWritten) {
  struct Case {
    const char* name;
    int field;         // the form's field typed into (0-based)
    std::string keys;  // typed there after clearing it
    std::string box;   // shown
    std::string field_name;
    std::string kept;  // the record's value afterwards
  } cases[] = {
      {"share_above_100", 2, "150{Enter}", "Não pode ser mais que 100%!", "I2R_04", "60"},
      {"unknown_state", 6, "XX", "Informe a Sigla do Estado", "UF_IMR", "SP"},
      {"abroad_is_no_state", 6, "EX", "Informe a Sigla do Estado", "UF_IMR", "SP"},
      {"municipality_of_another_state", 7, "CAMPINA G{Enter}{Esc}", "", "DISTR_IMR", "SANTOS"},
      {"nirf_digit", 10, "12345678", "NIRF inválido", "I2R_03", "12345679"},
      {"caepf_digits", 11, "12345678901200", "O dígito para esse número é:", "CAEPF", ""},
      {"third_above_owner", 13, "61{Enter}", "Ela não pode ser maior que o proprietário!",
       "PERC_CONTR", "10"},
      {"third_condition", 14, "6", "5 = Outros", "TIPO_CONTR", "2"},
      {"third_name_required", 15, "{Enter}", "Informe o nome do terceiro participante.",
       "NOME_CONTR", "JOSE"},
      {"third_id_digits", 16, "11144477736{Enter}", "está incorreto", "CPFPJ_CONT",
       "111.444.777-35"},
      {"third_id_required", 16, "{Enter}", "Informe o CPF ou CNPJ do terceiro participante.",
       "CPFPJ_CONT", "111.444.777-35"},
  };
  RuralTaxpayer({{"TIPO_LANCA", "2"}});
  Put(16, kCpf,
      {{"ATV_BRASIL", "S"}, {"I2R_00", "1"}, {"I2R_01", "SITIO"}, {"I2R_04", "60"},
       {"I2R_05", "1"}, {"UF_IMR", "SP"}, {"DISTR_IMR", "SANTOS"}, {"CODM_IMR", "3548500"},
       {"I2R_03", "12345679"}, {"PERC_CONTR", "10"}, {"TIPO_CONTR", "2"},
       {"NOME_CONTR", "JOSE"}, {"CPFPJ_CONT", "111.444.777-35"}});
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t boxes = Boxes().size();
    // Passing the third's condition shows its meaning (one more Enter); the
    // box is dismissed, Esc leaves the form and then the list.
    RuralScreen(12, "S",
                OnTheName(RuralKeys(c.field + (c.field > 14 ? 1 : 0), "{Enter}") + "{Ctrl Y}" +
                          c.keys) +
                    (c.box.empty() ? "" : "{Enter}") + "{Esc}{Esc}");
    if (!c.box.empty()) {
      ASSERT_GT(Boxes().size(), boxes) << vt_.DumpUtf8();
      EXPECT_NE(Boxes().back().find(c.box), std::string::npos) << Boxes().back();
    }
    EXPECT_EQ(RuralRows(16, {c.field_name}), (Rows{{c.kept}})) << vt_.DumpUtf8();
  }
}

// Fault: the state changed after the municipality had been chosen, and the
// form left with Esc before the municipality was passed again, kept the code
// of the other state's municipality, which the cash book's file then wrote
// beside the new state.
TEST_F(RuralPropertyFormTest, AnotherStateTakesTheMunicipalitysCodeAway) {
  RuralTaxpayer({{"TIPO_LANCA", "2"}});
  Put(16, kCpf,
      {{"ATV_BRASIL", "S"}, {"I2R_00", "1"}, {"I2R_01", "SITIO"}, {"I2R_04", "100"},
       {"I2R_05", "1"}, {"UF_IMR", "SP"}, {"DISTR_IMR", "SANTOS"}, {"CODM_IMR", "3548500"}});
  Open();
  // The same state typed again keeps it; another one takes it away.
  RuralScreen(12, "S", OnTheName(RuralKeys(6, "{Enter}") + "{Ctrl Y}SP") + "{Esc}{Esc}");
  EXPECT_EQ(RuralRows(16, {"UF_IMR", "DISTR_IMR", "CODM_IMR"}), (Rows{{"SP", "SANTOS", "3548500"}}))
      << vt_.DumpUtf8();
  RuralScreen(12, "S", OnTheName(RuralKeys(6, "{Enter}") + "{Ctrl Y}RJ") + "{Esc}{Esc}");
  EXPECT_EQ(RuralRows(16, {"UF_IMR", "DISTR_IMR", "CODM_IMR"}), (Rows{{"RJ", "SANTOS", ""}}))
      << vt_.DumpUtf8();
}

}  // namespace
}  // namespace dodu::shell::testing
