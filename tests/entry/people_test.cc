// The lists of screen 4 on real work copies: deleting a dependant with what
// belongs to it, the payments' column rules, the payees list, golden dumps.
#include <gtest/gtest.h>

#include <memory>

#include "core/id_format.h"
#include "entry/edita.h"
#include "entry/people_profiles.h"
#include "entry/record_browser.h"
#include "entry/testutil.h"
#include "store/catalogue.h"
#include "store/opener.h"
#include "store/table.h"

namespace dodu::entry::testing {
namespace {

using core::Decimal;

constexpr char kCpfA[] = "11144477735";
constexpr char kCpfB[] = "52998224725";

class PeopleTest : public EntryTest {
 protected:
  PeopleTest() { RegisterPeopleProfiles(registry, people_ctx); }

  void Person(const std::string& name, int code, int number, const std::string& cpf) {
    Add(people, [&](store::Record& r) {
      ASSERT_TRUE(r.PutText("CPF", kCpf).ok());
      ASSERT_TRUE(r.PutText("NOMEDEPEN", name).ok());
      ASSERT_TRUE(r.PutNumber("CODIDEPEN", Decimal::FromInt(code)).ok());
      ASSERT_TRUE(r.PutNumber("NRODEPEN", Decimal::FromInt(number)).ok());
      ASSERT_TRUE(r.PutText("CPFDEPEN", cpf).ok());
    });
  }
  void Pay(const std::string& name, int code, int person, int64_t cents) {
    Add(payments, [&](store::Record& r) {
      ASSERT_TRUE(r.PutText("CPF", kCpf).ok());
      ASSERT_TRUE(r.PutText("I6_1", name).ok());
      ASSERT_TRUE(r.PutNumber("I6_3", Decimal::FromInt(code)).ok());
      ASSERT_TRUE(r.PutNumber("I6_6", Decimal::FromInt(person)).ok());
      ASSERT_TRUE(r.PutNumber("I6_4", Decimal::FromScaled(cents, 2)).ok());
    });
  }
  void AddText(store::WorkArea& a, std::initializer_list<std::pair<const char*, std::string>> f) {
    Add(a, [&](store::Record& r) {
      ASSERT_TRUE(r.PutText("CPF", kCpf).ok());
      for (const auto& [field, value] : f) ASSERT_TRUE(r.PutText(field, value).ok());
    });
  }
  std::vector<std::string> Numbers(store::WorkArea& a, const char* field) {
    std::vector<std::string> out;
    Result<uint32_t> n = a.table().RefreshCount();
    for (uint32_t i = 1; n.ok() && i <= *n; ++i) {
      store::Record r = Read(a, store::RecNo{i});
      if (!r.deleted()) out.push_back(r.GetNumber(field)->ToString());
    }
    return out;
  }

  std::shared_ptr<PeopleContext> people_ctx = std::make_shared<PeopleContext>();
  store::WorkArea& income = WorkCopy(2);
  store::WorkArea& people = WorkCopy(3);
  store::WorkArea& assets = WorkCopy(4);
  store::WorkArea& payments = WorkCopy(6);
  store::WorkArea& gains = WorkCopy(7);
  store::WorkArea& items = WorkCopy(8);
  store::WorkArea& carne = WorkCopy(12);
};

// Fault: after a delete, payments were renumbered by "one down above the
// deleted number" and carnê-leão rows went by table size, so a declaration
// whose numbers were not the positions (1, 5, 7 after an import) had its
// payments re-attached to other people, and the titular's carnê-leão row
// could go with a dependant. Now every payment follows its person through an
// old -> new map and only the dependant's own rows are deleted.
TEST_F(PeopleTest, DeletingADependantTakesItsRowsAndPaymentsFollowTheirPeople) {
  Person("ANA", 3, 1, kCpfA);
  Person("BRUNO", 4, 5, kCpfB);
  Person("CARLA", 99, 7, "");
  Pay("TITULAR", 10, 0, 100);
  Pay("DA ANA", 10, 1, 200);
  Pay("DO BRUNO", 1, 5, 300);
  Pay("DA CARLA", 30, 7, 400);
  AddText(income, {{"I1_1", "D"}, {"I1_8", kCpfA}, {"I1_2", "EMPRESA A"}});
  Add(income, [&](store::Record& r) {
    ASSERT_TRUE(r.PutText("I1_1", "D").ok());
    ASSERT_TRUE(r.PutText("I1_8", kCpfA).ok());
    ASSERT_TRUE(r.PutNumber("I1_4", Decimal::FromInt(1000)).ok());
  });
  AddText(income, {{"I1_1", "D"}, {"I1_8", kCpfB}, {"I1_2", "EMPRESA B"}});
  // The titular's accumulated income naming ANA stays; ANA's carnê-leão
  // detail line goes with her.
  AddText(income, {{"I1_1", "A"}, {"I1_11", "S"}, {"I1_8", kCpfA}, {"I1_2", "RRA TITULAR"}});
  AddText(income, {{"I1_1", "F"}, {"I1_11", "N"}, {"I1_8", kCpfA}, {"I1_2", "ALUGUEL ANA"}});
  AddText(carne, {{"CPFDEPEN", ""}});
  AddText(carne, {{"CPFDEPEN", kCpfA}});
  AddText(carne, {{"CPFDEPEN", kCpfB}});
  Add(gains, [&](store::Record& r) {
    ASSERT_TRUE(r.PutText("CPFALIEN", kCpfA).ok());
    ASSERT_TRUE(r.PutNumber("BEM_NRO", Decimal::FromInt(1)).ok());
  });
  Add(gains, [&](store::Record& r) {
    ASSERT_TRUE(r.PutText("CPFALIEN", kCpfB).ok());
    ASSERT_TRUE(r.PutNumber("BEM_NRO", Decimal::FromInt(2)).ok());
  });
  for (int bem : {1, 2}) {
    Add(items,
        [&](store::Record& r) { ASSERT_TRUE(r.PutNumber("BEM_NRO", Decimal::FromInt(bem)).ok()); });
  }
  AddText(assets, {{"CPFDEP", kCpfA}, {"I7_2", "CARRO DA ANA"}});
  AddText(assets, {{"I7_2", "CASA"}});

  term.Feed("{Del}S{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 3, kDependantsOption).ok());

  ASSERT_FALSE(ScreenBoxes().empty());
  EXPECT_EQ(ScreenBoxes().front(),
            "Esse dependente tem Rend. P.Juridica, Rend. P.Fisica, Rend. Isentos, Ganho "
            "Capital, Bens declarados / que também serão retirados. Exclui mesmo assim? ");
  EXPECT_EQ(Live(people, "NOMEDEPEN"), (std::vector<std::string>{"BRUNO", "CARLA"}));
  EXPECT_EQ(Numbers(people, "NRODEPEN"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Live(payments, "I6_1"), (std::vector<std::string>{"TITULAR", "DO BRUNO", "DA CARLA"}));
  EXPECT_EQ(Numbers(payments, "I6_6"), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(Live(income, "I1_2"), (std::vector<std::string>{"EMPRESA B", "RRA TITULAR"}));
  EXPECT_EQ(Live(carne, "CPFDEPEN"), (std::vector<std::string>{"", kCpfB}));
  EXPECT_EQ(Live(gains, "CPFALIEN"), (std::vector<std::string>{kCpfB}));
  EXPECT_EQ(Numbers(items, "BEM_NRO"), (std::vector<std::string>{"2"}));
  EXPECT_EQ(Live(assets, "I7_2"), (std::vector<std::string>{"CASA"}));
}

TEST_F(PeopleTest, RefusedDeleteKeepsEverythingAndAPlainDeleteRenumbers) {
  Person("ANA", 3, 1, "");
  Person("BRUNO", 4, 2, "");
  Person("CARLA", 3, 3, "");
  Pay("DA ANA", 10, 1, 100);
  Pay("DO BRUNO", 10, 2, 200);
  Pay("DA CARLA", 10, 3, 300);
  // No on BRUNO keeps everything; yes deletes him and his payment.
  term.Feed("{Down}{Del}N{Del}S{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 3, kDependantsOption).ok());
  ASSERT_EQ(ScreenBoxes().size(), 2u);
  EXPECT_EQ(ScreenBoxes()[0], "Confirma a Exclusão desse Dependente?");
  EXPECT_EQ(Live(people, "NOMEDEPEN"), (std::vector<std::string>{"ANA", "CARLA"}));
  EXPECT_EQ(Live(payments, "I6_1"), (std::vector<std::string>{"DA ANA", "DA CARLA"}));
  EXPECT_EQ(Numbers(payments, "I6_6"), (std::vector<std::string>{"1", "2"}));
}

TEST_F(PeopleTest, NewPeopleArePresetByList) {
  Person("ANA", 3, 1, "");
  // An alimony recipient typed on the alimony list: code 99, number 2; a code
  // below 98 typed there becomes 99.
  term.Feed("RITA{Enter}5{Enter}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 3, kAlimonyOption).ok());
  EXPECT_EQ(Live(people, "NOMEDEPEN"), (std::vector<std::string>{"ANA", "RITA"}));
  EXPECT_EQ(Numbers(people, "CODIDEPEN"), (std::vector<std::string>{"3", "99"}));
  EXPECT_EQ(Numbers(people, "NRODEPEN"), (std::vector<std::string>{"1", "2"}));
}

TEST_F(PeopleTest, DependantColumnsWarnAndCheck) {
  Add(people, [&](store::Record& r) {
    ASSERT_TRUE(r.PutText("NOMEDEPEN", "ANA").ok());
    ASSERT_TRUE(r.PutNumber("CODIDEPEN", Decimal::FromInt(21)).ok());
    ASSERT_TRUE(r.PutNumber("NRODEPEN", Decimal::FromInt(1)).ok());
    ASSERT_TRUE(r.PutDate("DATADEPEN", *core::Date::FromYmd(2000, 4, 1)).ok());
  });
  // Code 22 for someone born 19 years before the base year warns (no code
  // table installed: the code is taken); a wrong CPF keeps the cell in edit.
  term.Feed("{Right}{Enter}22{Enter}{Enter}{Right}{Enter}12345678900{Enter}{Enter}{Esc}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 3, kDependantsOption).ok());
  ASSERT_EQ(ScreenBoxes().size(), 1u);
  EXPECT_EQ(ScreenBoxes()[0],
            "ATENÇÃO! O código para essa idade mesmo sendo / universitário ou escola técnica "
            "deve ser  21");
  EXPECT_EQ(Number(people, 1, "CODIDEPEN"), "22");
  ASSERT_FALSE(StoreBoxes().empty());
  EXPECT_NE(StoreBoxes().back().find("CPF 123.456.789-00 está incorreto"), std::string::npos)
      << StoreBoxes().back();
  EXPECT_EQ(Text(people, 1, "CPFDEPEN"), "");
}

TEST_F(PeopleTest, DependantsTurnIntoHeirs) {
  Person("ANA", 3, 1, kCpfA);
  Person("RITA", 99, 2, "");
  Result<int> turned = TurnDependantsIntoHeirs(ec);
  ASSERT_TRUE(turned.ok());
  EXPECT_EQ(*turned, 1);
  EXPECT_EQ(Numbers(people, "CODIDEPEN"), (std::vector<std::string>{"100", "99"}));
  EXPECT_EQ(Live(people, "CPFHERDE"), (std::vector<std::string>{"111.444.777-35", ""}));
}

TEST_F(PeopleTest, CarneRowsOfFormerDependantsGo) {
  Person("ANA", 3, 1, kCpfA);
  Person("BRUNO", 99, 2, kCpfB);  // now an alimony recipient
  AddText(carne, {{"CPFDEPEN", ""}});
  AddText(carne, {{"CPFDEPEN", kCpfA}});
  AddText(carne, {{"CPFDEPEN", kCpfB}});
  Result<int> dropped = DropCarneRowsOfFormerDependants(ec);
  ASSERT_TRUE(dropped.ok());
  EXPECT_EQ(*dropped, 1);
  EXPECT_EQ(Live(carne, "CPFDEPEN"), (std::vector<std::string>{"", kCpfA}));
}

TEST_F(PeopleTest, EducationPaymentOfFourThousandKeeps438_50NotDeductible) {
  // Typed on the append row: name, code 1, then past "Nr" (no dependants:
  // refused) and the CPF column to "Total Pago".
  term.Feed("ESCOLA{Enter}1{Enter}{Right}{Right}4000{Enter}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 4).ok());
  EXPECT_EQ(Live(payments, "I6_1"), (std::vector<std::string>{"ESCOLA"}));
  EXPECT_EQ(Number(payments, 1, "I6_4"), "4000");
  EXPECT_EQ(Number(payments, 1, "I6_5"), "438.5");
}

TEST_F(PeopleTest, PaymentRulesOnTheList) {
  Person("RITA", 99, 1, kCpfA);
  int changes = 0;
  people_ctx->payments_changed = [&] { ++changes; };
  // Code 31 names a recipient abroad: person 1 (in Brazil) is refused and
  // the cell stays in edit until Esc. Code 30 with person 1 fills the payee.
  Pay("", 31, 0, 0);
  Pay("", 30, 0, 0);
  term.Feed("{Right}{Right}{Enter}{Enter}1{Enter}{Enter}{Esc}");  // choices, refusal
  term.Feed("{Down}{Enter}{Enter}1{Enter}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 4).ok());
  const std::vector<std::string> boxes = ScreenBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], "Informe o número do Alimentando conforme a relação.");  // none abroad
  EXPECT_EQ(boxes[1],
            "Não existe alimentando no exterior com esse número. / ou o código 31 não está "
            "correto!");
  EXPECT_EQ(boxes[2], "Informe o número do Alimentando conforme a relação. / 1 - RITA");
  EXPECT_EQ(Number(payments, 1, "I6_6"), "0");
  EXPECT_EQ(Number(payments, 2, "I6_6"), "1");
  EXPECT_EQ(Text(payments, 2, "I6_1"), "RITA");
  EXPECT_EQ(Text(payments, 2, "I6_2"), "111.444.777-35");
  EXPECT_GE(changes, 1);
}

TEST_F(PeopleTest, PaymentCodesAreLookedUp) {
  // The payment codes installed: 10 and 36.
  {
    const store::TableDef* def = store::FindTable(49);
    ASSERT_NE(def, nullptr);
    auto t =
        store::Table::Create(env, "/inst/DESPESA.DBF", def->layout, store::Sharing::kExclusive);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
  }
  ENTRY_ASSERT_OK(store::ABERTURA(ctx, areas, 49));
  for (auto [code, text] : {std::pair{10, "Medicos no Brasil"}, {36, "Previdencia privada"}}) {
    Add(*areas.Get(store::WorkAreaId::OfTable(49)), [&](store::Record& r) {
      ASSERT_TRUE(r.PutNumber("CODDES", Decimal::FromInt(code)).ok());
      ASSERT_TRUE(r.PutText("DESCDOA", text).ok());
    });
  }
  areas.Close(store::WorkAreaId::OfTable(49));
  Pay("SEM CODIGO", 0, 0, 0);
  // A code not in the table opens the list (Enter takes its first line, 10);
  // a known one shows its description, and 36 sends the cursor past "Nr" to
  // the CPF/CNPJ column, where a CNPJ is punctuated for that code.
  term.Feed("{Right}{Enter}77{Enter}{Enter}");
  term.Feed("{Down}{Home}PLANO{Enter}36{Enter}{Enter}11222333000181{Enter}{Esc}");
  Result<screen::Key> left = EDITA(ec, registry, 4);
  ASSERT_TRUE(left.ok()) << left.status().ToString();
  EXPECT_EQ(Numbers(payments, "I6_3"), (std::vector<std::string>{"10", "36"}));
  EXPECT_EQ(Text(payments, 2, "I6_2"), "11.222.333/0001-81");
  EXPECT_EQ(ScreenBoxes(), (std::vector<std::string>{"Previdencia privada"}));
}

// Faults: the list of dependant codes showed the codes without their
// descriptions (60 wide, the column did not fit the window and was left out),
// and a known code typed before the birth date was followed by an empty box.
TEST_F(PeopleTest, DependantCodesAreLookedUp) {
  {
    const store::TableDef* def = store::FindTable(47);
    ASSERT_NE(def, nullptr);
    auto t =
        store::Table::Create(env, "/inst/CODEPEN.DBF", def->layout, store::Sharing::kExclusive);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
  }
  ENTRY_ASSERT_OK(store::ABERTURA(ctx, areas, 47));
  const std::string partner =
      "Companheiro(a) com o(a) qual o(a) contribuinte tenha filho o";  // all 60 places
  for (auto [code, text] : {std::pair{11, partner}, {21, std::string("Filho(a) ate 21 anos")}}) {
    Add(*areas.Get(store::WorkAreaId::OfTable(47)), [&](store::Record& r) {
      ASSERT_TRUE(r.PutNumber("CODDEP", Decimal::FromInt(code)).ok());
      ASSERT_TRUE(r.PutText("DESCRICAO", text).ok());
    });
  }
  areas.Close(store::WorkAreaId::OfTable(47));

  term.Feed("ANA{Enter}21{Enter}{Enter}{Esc}");  // the second Enter closes the description
  ASSERT_TRUE(EDITA(ec, registry, 3, kDependantsOption).ok());
  EXPECT_EQ(Numbers(people, "CODIDEPEN"), (std::vector<std::string>{"21"}));
  EXPECT_EQ(ScreenBoxes(), (std::vector<std::string>{"Filho(a) ate 21 anos"}));

  // An unknown code opens the list; the script runs out while it is shown.
  term.Feed("{Right}3{Enter}");
  EXPECT_THROW((void)EDITA(ec, registry, 3, kDependantsOption), screen::ScriptExhausted);
  std::string shown;
  for (int row = 0; row < screen::kScreenRows; ++row) shown += term.RowUtf8(row) + "\n";
  EXPECT_NE(shown.find(partner.substr(0, 55)), std::string::npos) << shown;
  EXPECT_NE(shown.find("Filho(a) ate 21 anos"), std::string::npos) << shown;
}

TEST_F(PeopleTest, PayeesListToAndFrom) {
  Pay("CLINICA SOL", 10, 0, 100);
  // Ctrl Enter on a payment sends it to the payees list once; Ctrl Enter on
  // the append row opens the list and Ctrl Enter there takes its line back.
  term.Feed("{Ctrl Enter}{Ctrl Enter}{Down}{Ctrl Enter}{Ctrl Enter}{Esc}");
  ASSERT_TRUE(EDITA(ec, registry, 4).ok());
  store::WorkArea* payees = areas.Get(store::kPayeesArea);
  ASSERT_NE(payees, nullptr);
  EXPECT_EQ(Live(*payees, "NOME"), (std::vector<std::string>{"CLINICA SOL"}));
  EXPECT_EQ(Live(payments, "I6_1"), (std::vector<std::string>{"CLINICA SOL", "CLINICA SOL"}));
  EXPECT_EQ(Numbers(payments, "I6_3"), (std::vector<std::string>{"10", "10"}));
}

class PeopleGoldenTest : public PeopleTest {
 protected:
  void Dump(int profile, int option, store::WorkArea& area, const std::string& golden) {
    Result<Profile> p = registry.Build(ec, profile, option);
    ASSERT_TRUE(p.ok()) << p.status().ToString();
    // Each list on a blank screen: a smaller box must not show the last one's remains.
    tk.Fill(0, 0, screen::kScreenRows - 1, screen::kScreenCols - 1, ' ',
            static_cast<screen::Attr>(tk.colours().COR_TEL1));
    RecordBrowser b(ec, *p, area, p->rect);
    ENTRY_ASSERT_OK(b.Init());
    b.Draw();
    ExpectGolden(golden, term.DumpUtf8());
  }
};

TEST_F(PeopleGoldenTest, EachList) {
  Add(people, [&](store::Record& r) {
    ASSERT_TRUE(r.PutText("NOMEDEPEN", "ANA MARIA DA SILVA").ok());
    ASSERT_TRUE(r.PutNumber("CODIDEPEN", Decimal::FromInt(3)).ok());
    ASSERT_TRUE(r.PutNumber("NRODEPEN", Decimal::FromInt(1)).ok());
    ASSERT_TRUE(r.PutDate("DATADEPEN", *core::Date::FromYmd(2010, 3, 9)).ok());
    ASSERT_TRUE(r.PutText("CPFDEPEN", kCpfA).ok());
  });
  Person("RITA DE CASSIA", 99, 2, kCpfB);
  Add(people, [&](store::Record& r) {
    ASSERT_TRUE(r.PutText("NOMEDEPEN", "JOSE HERDEIRO").ok());
    ASSERT_TRUE(r.PutNumber("CODIDEPEN", Decimal::FromInt(100)).ok());
    ASSERT_TRUE(r.PutText("CPFHERDE", "11.222.333/0001-81").ok());
  });
  Pay("COLEGIO MODELO", 1, 1, 400000);
  Pay("RITA DE CASSIA", 30, 2, 1200000);
  Dump(3, kDependantsOption, people, "people_dependants");
  Dump(3, kAlimonyOption, people, "people_alimony");
  Dump(3, kHeirsOption, people, "people_heirs");
  Dump(4, 0, payments, "people_payments");
  Result<bool> sent = SendToPayees(ec, "CLINICA SOL", "11.222.333/0001-81", 10);
  ASSERT_TRUE(sent.ok() && *sent);
  ENTRY_ASSERT_OK(store::ABERTURA(ctx, areas, kPayeesTable));
  Dump(30, 0, *areas.Get(store::kPayeesArea), "people_payees");
}

}  // namespace
}  // namespace dodu::entry::testing
