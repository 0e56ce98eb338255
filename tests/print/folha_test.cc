// The declaration printout: its layout branches, its page flow, the hooks of
// the later pages and the verdict of the cash-flow page.
#include "print/folha.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/fault_env.h"
#include "print/folha_testutil.h"
#include "print/internal/folha_page5_verdict.h"
#include "print/print_stream.h"

namespace dodu::print::folha_test {
namespace {

// Whether `texts` appear in `bytes` in this order.
bool InOrder(const std::string& bytes, const std::vector<std::string>& texts) {
  // Each search starts just past the previous match, so a repeated text must occur again further
  // on; an empty list is true.
  size_t at = 0;
  for (const std::string& t : texts) {
    at = bytes.find(t, at);
    if (at == std::string::npos) return false;
    at += t.size();
  }
  return true;
}

int FormFeeds(const std::string& bytes) {
  // The flow tests compare this count with the pages ReadPrintStream finds, so each form feed must
  // close exactly one printed page.
  return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\x0C'));
}

// The printed page (0 first) on which `text` stands, -1 when it does not.
int PageOf(const std::string& bytes, const std::string& text, int lines = 66) {
  // lines is the page length ReadPrintStream cuts pages at; the flow tests pass their own
  // lines_per_page, so a sheet that overflows shows up as an extra page. A text split across two
  // runs is not found.
  const std::vector<PrintedPage> pages = ReadPrintStream(bytes, lines);
  for (size_t p = 0; p < pages.size(); ++p) {
    for (const PrintedLine& l : pages[p].lines) {
      for (const PrintedRun& r : l.runs) {
        if (r.text.find(text) != std::string::npos) return static_cast<int>(p);
      }
    }
  }
  return -1;
}

// One row of the Branches table: declaration and options build the input, page is the single page
// printed, and absent lists texts that must not appear anywhere on it.
struct LayoutCase {
  const char* what;
  std::function<DeclarationData()> declaration;
  std::function<void(FolhaOptions&)> options;
  int page;
  std::vector<std::string> in_order;  // present, in this order
  std::vector<std::string> absent;
};

// Takes the declaration by value and declares the fields on that copy, so a case changes only the
// variables it names.
DeclarationData WithVars(DeclarationData d, std::initializer_list<Field> fields) {
  for (const Field& f : fields) d.vars.Declare(f.name, f.value);
  return d;
}

// Every case starts from Options(kReportOfficial, 1), so Official leaves the report as it is and
// only Office changes the layout.
void Official(FolhaOptions& o) { o.report = kReportOfficial; }
void Office(FolhaOptions& o) { o.report = kReportOffice; }

// Each case prints one page with its own options applied on top of the official defaults. It
// checks that the listed texts appear in order and that none of the absent ones does; failures
// name the case.
TEST(FolhaLayout, Branches) {
  const std::string no_spouse = "INFORMACOES DO CONJUGE";
  const LayoutCase cases[] = {
      {"no dependants: both lists say there is nothing", SimplifiedEmployee, Official, 1,
       {"DEPENDENTES ", "Sem informacoes", "ALIMENTANDOS", "Sem informacoes",
        "PESSOAS JURIDICAS PELO TITULAR"},
       {}},
      {"official layout: a block of company income without sources says so",
       SimplifiedEmployee, Official, 1,
       {"PESSOAS JURIDICAS PELOS DEPENDENTES", "Sem informacoes"}, {}},
      {"office layout: sources without values and empty blocks are left out",
       SimplifiedEmployee, Office, 1, {"EMPRESA ALFA LTDA"},
       {"BANCO DO POVO SA", "PESSOAS JURIDICAS PELOS DEPENDENTES"}},
      {"office layout asked to print sources without values", SimplifiedEmployee,
       [](FolhaOptions& o) {
         o.report = kReportOffice;
         // print_empty_sources brings back sources without values, here BANCO DO POVO SA, that the
         // office layout otherwise leaves out.
         o.print_empty_sources = true;
       },
       1, {"EMPRESA ALFA LTDA", "BANCO DO POVO SA"}, {}},
      {"official layout: an empty monthly table", SimplifiedEmployee, Official, 1,
       {"P. FISICAS E EXTERIOR PELO TITULAR", "Sem Informacoes"}, {}},
      {"office layout: no monthly table when it is empty", SimplifiedEmployee, Office, 1, {},
       {"P. FISICAS E EXTERIOR"}},
      {"carne-leao of a dependant only",
       [] {
         DeclarationData d = SimplifiedEmployee();
         // A record carrying a dependant's CPF and I2_103 of 1500 is added under 12, so the row
         // prints as the dependant's income with totals of 1.500,00.
         core::VariableMap row = Record({{"CPFDEPEN", std::string("11144477735")}});
         row.Declare("I2_103", D("1500"));
         Add(d, 12, std::move(row));
         return d;
       },
       Office, 1,
       {"PELOS DEPENDENTES", "Rendimentos do dependente CPF 111.444.777-35", "DEP+PRE+PEN",
        "TOTAIS   1.500,00"},
       {}},
      {"tax to pay in three quotas with automatic debit", CompleteFamily, Official, 4,
       {"IMPOSTO A PAGAR.....      2.041,39", "Em 3 Quotas de", "680,46",
        "Debito Automatico: SIM", "Conta para debito"},
       {"Conta para credito"}},
      {"a refund names the account for the credit", SimplifiedEmployee, Official, 4,
       {"IMPOSTO A RESTITUIR..", "1.833,51", "Conta para credito 0000012345678-90"},
       {"Quotas de", "Debito Automatico"}},
      {"the whole declaration shows the balance", CompleteFamily, Official, 4,
       {"B A L A N C O", "Total das RECEITAS......"}, {"EVOLUCAO PATRIMONIAL"}},
      {"everything but the balance shows the net-worth evolution", CompleteFamily,
       [](FolhaOptions& o) { o.page_set = 2; }, 4,
       {"EVOLUCAO PATRIMONIAL", "Bens    em 31/12/2018", "80.000,00"}, {"B A L A N C O"}},
      {"official layout: the summary is dated", SimplifiedEmployee, Official, 4,
       {"RESUMO  - 15/04/2020  10:30:00"}, {}},
      {"office layout: the summary is not dated", SimplifiedEmployee, Office, 4, {}, {"RESUMO"}},
      // Lines 03 and 04 of the exclusively taxed income were both labelled as
      // line 02 and printed after line 12.
      {"exclusively taxed income in its order, each line with its own label",
       [] {
         return WithVars(CompleteFamily(), {{"I4_02", D("100")}, {"I4_11", D("200")},
                                            {"I4_12", D("300")}, {"I4_03", D("400")}});
       },
       Official, 2,
       {"01.Decimo terceiro salario do Titular",
        "02.Ganhos de capital na alienacao de bens e ou direitos", "100,00",
        "03.Ganhos de capital em bens/aplicacoes em moeda estrangeira", "200,00",
        "04.Ganhos de capital em moeda estrangeira em especie", "300,00",
        "05.Ganhos liquidos em renda variavel", "400,00"},
       {}},
      // A long nature of occupation ran off the right edge of the page.
      {"a long nature of occupation goes on in the next row",
       [] {
         // The description is longer than the row, so it breaks after "exceto de" and goes on
         // under the description column of the next row. The absent text shows the two halves
         // never share a row.
         return WithVars(CompleteFamily(),
                         {{"CODAT", std::string("11")},
                          {"DESCRAT", std::string("Empregado de empresa do setor privado, "
                                                  "exceto de instituicao financeira")}});
       },
       Official, 1,
       {"Natureza da ocupacao: 11 Empregado de empresa do setor privado, exceto de",
        "\n                      instituicao financeira"},
       {"exceto de instituicao"}},
      {"official layout: tax paid", SimplifiedEmployee, Official, 2,
       {"IMPOSTO PAGO", "Imposto Complementar:", "Imposto Pago no Exterior:"}, {}},
      {"office layout: no tax-paid block", SimplifiedEmployee, Office, 2, {}, {"IMPOSTO PAGO\r"}},
      {"a payment of code 2 names its dependant", CompleteFamily, Office, 2,
       {"COLEGIO DELTA", "Nome do dependente/alimentando: PEDRO SILVA", "HOSPITAL EPSILON"},
       {}},
      {"only the payments of a code range",
       CompleteFamily,
       [](FolhaOptions& o) {
         // page_set 7 with all_payments false limits the payment list to codes 10 to 29: HOSPITAL
         // EPSILON stays, COLEGIO DELTA (code 2 above) and CARLOS SILVA go, and the exempt-income
         // block is not printed.
         o.page_set = 7;
         o.all_payments = false;
         o.first_code = 10;
         o.last_code = 29;
       },
       2, {"PAGAMENTOS E DOACOES EFETUADOS ", "HOSPITAL EPSILON", "TOTAIS"},
       {"COLEGIO DELTA", "CARLOS SILVA", "RENDIMENTOS ISENTOS"}},
      {"spouse typed in", [] { return WithVars(CompleteFamily(), {{"CONJPAD", std::string("N")},
                                                                  {"I13_4C", D("700")}}); },
       Official, 3, {no_spouse, "Total do imposto pago", "700,00", "RESULTADO"},
       {"Carne-leao e imposto complementar"}},
      {"spouse from the spouse's own declaration",
       [] { return WithVars(CompleteFamily(), {{"CONJPAD", std::string("S")}}); }, Official, 3,
       {no_spouse, "Base de calculo do imposto devido", "Carne-leao e imposto complementar"},
       {"Total do imposto pago"}},
      {"no spouse", CompleteFamily, Official, 3, {no_spouse, "Sem informacoes"}, {}},
      {"an estate that is not final names its administrator",
       [] {
         // An inventariante's CPF and name make this a declaration of an estate that is not final;
         // the CPF prints formatted with dots and dash.
         return WithVars(CompleteFamily(), {{"CPFINVENT", std::string("52998224725")},
                                            {"NOMINVENT", std::string("JOSE DA SILVA FILHO")}});
       },
       Official, 3,
       {"DECLARACAO DE ESPOLIO ", "CPF do inventariante: 529.982.247-25",
        "Nome Inventariante: JOSE DA SILVA FILHO"},
       {}},
      {"an exit declaration's attorney is no administrator", ExitDeclaration, Official, 3,
       {"DECLARACAO DE SAIDA DEFINITIVA"}, {"DECLARACAO DE ESPOLIO"}},
      {"a final estate's header, heirs and co-owners", FinalEstate, Official, 1,
       {"DECLARACAO DE FINAL DE ESPOLIO", "CPF do Meeiro: 987.654.321-00",
        "INFORMACOES SOBRE A DECISAO JUDICIAL", "HERDEIROS", "390.533.447-05"},
       {"  CPF conjuge:"}},
      {"an estate settled by deed",
       [] {
         // DECJUDI "N" swaps the court-decision block for the public-deed block, which names the
         // notary's office.
         return WithVars(FinalEstate(), {{"DECJUDI", std::string("N")},
                                         {"NOMECARTO", std::string("2 TABELIAO DE NOTAS")}});
       },
       Official, 1, {"INFORMACOES SOBRE A ESCRITURA PUBLICA", "2 TABELIAO DE NOTAS"},
       {"DECISAO JUDICIAL"}},
      {"no assets",
       [] {
         DeclarationData d = CompleteFamily();
         // Erasing table 4 leaves the assets heading followed by the no-assets line.
         d.tables.erase(4);
         return d;
       },
       Office, 3, {"DECLARACAO DE BENS E DIREITOS", "Sem Bens na declaracao "}, {}},
      {"a deficit on the cash-flow page",
       [] { return WithVars(CompleteFamily(), {{"OUTRDES", D("90000")}}); }, Official, 5,
       {"DEFICIT .........", "ATENCAO!  ESSA DECLARACAO ESTA COM PROBLEMAS DE CAIXA.",
        "ENTREGA-LA NESSAS CONDICOES PODE CAUSAR-LHE PROBLEMAS FUTUROS."},
       {"RESERVA"}},
      {"the simplified model's discount is its one declared expense", SimplifiedEmployee,
       Official, 5, {"Total do abatimento ......................."}, {"Pagamentos Declarados"}},
      {"the separators of the NAO DOS destination are one longer", SimplifiedEmployee,
       [](FolhaOptions& o) { o.nao_dos = true; }, 4, {std::string(80, '-')}, {}},
  };
  for (const LayoutCase& c : cases) {
    FolhaOptions o = Options(kReportOfficial, 1);
    c.options(o);
    FolhaPrinter p;
    const std::string bytes = p.Print(c.declaration(), o, {c.page});
    std::string want;
    for (const std::string& t : c.in_order) want += "[" + t + "] ";
    EXPECT_TRUE(InOrder(bytes, c.in_order)) << c.what << ": expected in order " << want;
    for (const std::string& t : c.absent) {
      EXPECT_EQ(bytes.find(t), std::string::npos) << c.what << ": unexpected [" << t << "]";
    }
  }
}

// The cash-flow page broke before its result when only a few rows were left,
// and the last sheet held the header, the result and the office's advice
// alone: the total of the expenses now goes along with them.
TEST(FolhaFlow, TheCashFlowResultKeepsItsTotalAndAdvice) {
  // The page length from 50 to 66 in steps of two moves the page break across the cash-flow page;
  // at each length the total of expenses must share a sheet with the result line.
  for (int lines : {50, 52, 54, 56, 58, 60, 62, 64, 66}) {
    FolhaOptions o = Options(kReportOfficial, 11);
    o.lines_per_page = lines;
    FolhaPrinter p;
    const std::string bytes = p.Print(SimplifiedEmployee(), o, {5});
    const int total = PageOf(bytes, "TOTAL DOS GASTOS");
    // PageOf gives -1 for the result that did not print, so max picks whichever of RESERVA or
    // DEFICIT did.
    const int result = std::max(PageOf(bytes, "RESERVA ........."), PageOf(bytes, "DEFICIT ........."));
    ASSERT_GE(total, 0) << lines;
    EXPECT_EQ(result, total) << lines << " lines a page";
  }
}

TEST(FolhaFlow, PageTwoGoesOnOnPageOnesSheetWhileItHasRoom) {
  FolhaPrinter p;
  // The office layout's page 1 of this declaration takes fewer than 50 rows.
  const std::string short_first = p.Print(SimplifiedEmployee(), Options(kReportOffice, 1), {1, 2});
  EXPECT_EQ(PageOf(short_first, "IDENTIFICACAO DO CONTRIBUINTE"), 0);
  EXPECT_EQ(PageOf(short_first, "RENDIMENTOS ISENTOS E NAO-TRIBUTAVEIS"), 0);
  // The official one takes more: page 2 starts a sheet of its own.
  const std::string long_first =
      p.Print(SimplifiedEmployee(), Options(kReportOfficial, 1), {1, 2});
  EXPECT_EQ(PageOf(long_first, "RENDIMENTOS ISENTOS E NAO-TRIBUTAVEIS"), 1);
  // Page 2's sheet begins with the form feed, CR, \x12 and the separator, then repeats the header
  // with the taxpayer's name before page 2's first block.
  EXPECT_TRUE(InOrder(long_first, {"\x0C\r\x12-----", "Nome: MARIA", "RENDIMENTOS ISENTOS"}));
}

TEST(FolhaFlow, PagesOfAPartialSetEndTheirSheet) {
  FolhaPrinter p;
  const std::string page1 = p.Print(SimplifiedEmployee(), Options(kReportOfficial, 5), {1});
  // A partial set closes page 1 with CR LF, a form feed and CR.
  EXPECT_EQ(page1.substr(page1.size() - 4), "\r\n\x0C\r");
  // The whole declaration leaves page 1's sheet open for page 2.
  const std::string whole = p.Print(SimplifiedEmployee(), Options(kReportOfficial, 1), {1});
  EXPECT_NE(whole.back(), '\r');
  // Pages 3 to 5 always end their sheet: one break between pages, one after.
  const std::string three = p.Print(CompleteFamily(), Options(kReportOfficial, 1), {3, 4, 5});
  EXPECT_EQ(three.substr(three.size() - 2), "\x0C\r");
  EXPECT_EQ(PageOf(three, "DECLARACAO DE BENS E DIREITOS"), 0);
  EXPECT_EQ(PageOf(three, "INFORMACOES BANCARIAS"), 1);
  // Three pages end in three form feeds: one between each pair of pages and one after the last.
  EXPECT_EQ(ReadPrintStream(three).size(), static_cast<size_t>(FormFeeds(three)));
}

// Fault: a continued list printed its partial totals and the closing blank row
// below the last line of the sheet, so with 64 to 66 lines per page the
// printer ran off the page and left a nearly blank sheet behind each one.
TEST(FolhaFlow, NoSheetHoldsMoreLinesThanThePage) {
  for (int lines : {50, 60, 66}) {
    FolhaOptions o = Options(kReportOffice, 1);
    o.lines_per_page = lines;
    FolhaPrinter p;
    // The lists are long enough to continue across sheets at each of the page lengths tried.
    const std::string bytes = p.Print(LongLists(40, 20, 50), o, {1, 2, 3, 4, 5});
    // Requiring the partial-value line and two SUBTOTAL lines makes sure the sheet-overflow check
    // below runs on lists that really were continued.
    EXPECT_TRUE(InOrder(bytes, {"VALORES PARCIAIS ", "SUBTOTAL", "SUBTOTAL"})) << lines;
    // Each sheet is one printed page: none spills over the page length.
    EXPECT_EQ(ReadPrintStream(bytes, lines).size(), static_cast<size_t>(FormFeeds(bytes)))
        << lines << " lines per page";
  }
}

TEST(FolhaFlow, ContinuedListRepeatsItsHeadingAndCarriesItsTotals) {
  FolhaPrinter p;
  // Thirty sources and no other rows. The first sheet's partial total 45.000,00 is carried, and
  // the grand total 465.000,00 follows source 30.
  const std::string bytes = p.Print(LongLists(30, 0, 0), Options(kReportOffice, 5), {1});
  // The first sheet holds sources 1..9 (45,000.00); the second goes on with 10.
  EXPECT_TRUE(InOrder(bytes, {"FONTE PAGADORA NUMERO 9 ", "VALORES PARCIAIS ", "45.000,00",
                              "\x0C\r", "Nome: MARIA", "PESSOAS JURIDICAS PELO TITULAR",
                              "NOME DA FONTE PAGADORA", "FONTE PAGADORA NUMERO 10 "}));
  EXPECT_TRUE(InOrder(bytes, {"FONTE PAGADORA NUMERO 30 ", "TOTAIS", "465.000,00"}));
}

TEST(FolhaHooks, LaterPagesGoToTheHookAfterTheirStatusLine) {
  FolhaPrinter p;
  std::vector<std::string> events;
  FolhaOptions o = Options(kReportOfficial, 1);
  // Status lines and hook calls go into the same list, so the expected order shows each page's
  // status line comes before that page is printed.
  o.status_line = [&](std::string_view s) { events.push_back(std::string(s)); };
  FolhaHooks hooks;
  hooks.later = [&](PrintOutput& out, const DeclarationData& d, int page) {
    events.push_back("page " + std::to_string(page) + " of " + d.vars.Text("CPF"));
    // Say(0, 0) lands at the top of the sheet that follows page 5's form feed, which is why GANHOS
    // follows CALCULO DA MALHA FINA and the break.
    out.Say(0, 0, "GANHOS");
    return Status::Ok();
  };
  const std::string bytes = p.Print(SimplifiedEmployee(), o, {5, 6}, hooks);
  EXPECT_EQ(events, (std::vector<std::string>{"Imprimindo a malha fina.",
                                              "Imprimindo o demostrativo do ganho de Capital.",
                                              "page 6 of 12345678909"}));
  EXPECT_TRUE(InOrder(bytes, {"CALCULO DA MALHA FINA", "\x0C\r", "GANHOS"}));
}

TEST(FolhaHooks, HeaderForOtherStatementsStartsASheet) {
  platform::MemoryEnv env;
  ASSERT_OK(env.CreateDir("/w"));
  auto out = PrintOutput::Create(env, "/w/NAO-DOS.TXT");
  ASSERT_TRUE(out.ok());
  const DeclarationData d = ExitDeclaration();
  (*out)->Say(3, 0, "ANTES");
  FolhaHeader(**out, d, Options(kReportOfficial, 1));
  ASSERT_OK((*out)->Close());
  const std::string bytes = *platform::ReadWholeFile(env, "/w/NAO-DOS.TXT");
  EXPECT_TRUE(InOrder(bytes, {"ANTES\x0C\r\x12", std::string(79, '-'),
                              "Nome: MARIA DAS DORES SILVA\r\nCPF: 123.456.789-09",
                              "IMPOSTO DE RENDA - PESSOA FISICA\r\nDECLARACAO DE SAIDA DEFINITIVA",
                              "EXERCICIO 2020 Ano-Calendario 2019\r\n" + std::string(79, '-')}));
}

TEST(FolhaHooks, StatusLines) {
  // The status line depends on page and report: official page 4 has none, and page 10 reads the
  // rural cash book for that report but the normal cash book for report 10.
  EXPECT_EQ(FolhaStatusLine(4, kReportOfficial), "");
  EXPECT_EQ(FolhaStatusLine(10, kReportRuralCashBook),
            "Imprimindo o Livro caixa da Atividade Rural.");
  EXPECT_EQ(FolhaStatusLine(10, 10), "Imprimindo o Livro Caixa Normal.");
  EXPECT_EQ(FolhaStatusLine(16, 15), "Imprimindo relatório das atividades.");
}

TEST(FolhaHooks, AbandonedRunUnknownPageAndHookFailure) {
  platform::MemoryEnv env;
  ASSERT_OK(env.CreateDir("/w"));
  auto out = PrintOutput::Create(env, "/w/NAO-DOS.TXT");
  ASSERT_TRUE(out.ok());
  const DeclarationData d = SimplifiedEmployee();
  FolhaOptions o = Options(kReportOfficial, 1);
  bool cancelled = true;
  // With the run cancelled, pages 1 and 6 return Ok without writing anything or moving the cursor,
  // and the hook is never called.
  o.cancelled = &cancelled;
  int calls = 0;
  FolhaHooks hooks;
  hooks.later = [&](PrintOutput&, const DeclarationData&, int) {
    ++calls;
    return Status::IoError("gains report");
  };
  EXPECT_OK(FOLHA(**out, d, o, 1, hooks));
  EXPECT_OK(FOLHA(**out, d, o, 6, hooks));
  EXPECT_EQ((*out)->row(), 0);
  EXPECT_EQ((*out)->col(), 0);
  EXPECT_EQ(calls, 0);
  // Once resumed, pages 19 and 0 are rejected as invalid, and page 7 calls the hook once and
  // returns its IO error unchanged.
  cancelled = false;
  EXPECT_EQ(FOLHA(**out, d, o, 19, hooks).code(), StatusCode::kInvalid);
  EXPECT_EQ(FOLHA(**out, d, o, 0, hooks).code(), StatusCode::kInvalid);
  EXPECT_EQ(FOLHA(**out, d, o, 7, hooks).code(), StatusCode::kIoError);
  EXPECT_EQ(calls, 1);
}

TEST(FolhaOutput, AFailedWriteOfTheWorkFileIsReported) {
  platform::MemoryEnv mem;
  ASSERT_OK(mem.CreateDir("/w"));
  platform::FaultEnv env(mem);
  auto out = PrintOutput::Create(env, "/w/NAO-DOS.TXT");
  ASSERT_TRUE(out.ok());
  // The fault is armed after the output is created, so printing page 3 runs into failing writes
  // and must report kIoError. Clear lifts the fault, yet Close still returns kIoError, so the
  // output keeps the earlier failure.
  env.FailFrom(platform::FaultEnv::Op::kWrite, 1);
  const Status st = FOLHA(**out, CompleteFamily(), Options(kReportOfficial, 1), 3);
  EXPECT_EQ(st.code(), StatusCode::kIoError);
  env.Clear();
  EXPECT_EQ((*out)->Close().code(), StatusCode::kIoError);
}

// Inputs of one Verdict case. percent and saldo are decimal strings, and assets says whether the
// declaration has assets to keep up.
struct VerdictCase {
  const char* what;
  const char* percent;
  const char* saldo;
  const char* medical;
  const char* upkeep;
  const char* personal;
  bool assets;
  std::vector<std::string> lines;
};

// The percentages of the advice lines were written with a decimal point
// ("73.10%") on a page where every other figure uses the comma.
TEST(FolhaVerdict, Cases) {
  const std::string low = "Atencao. O valor esta inferior aos 10,00% ,estabelecido.";
  const std::string high = "O valor da reserva de  25,00% da receita esta alto.";
  const std::string medical =
      "Despesas medicas c/ % alto. A Receita pode chamar p/mostrar os recibos.";
  // With the alert at 10, a reserve under 10 gets the low line, one above 20 gets the high line,
  // and 10 to 20 inclusive gets none; 0 gets the cash-problem warning instead of the low line. A
  // high reserve adds advice about whichever of upkeep and personal spending is zero.
  const VerdictCase cases[] = {
      {"a reserve within the alert and twice it", "15", "15000", "0", "0", "0", false, {}},
      {"a reserve below the alert", "5", "5000", "0", "0", "0", false, {low}},
      // Fault: "twice the percentage above the alert" also called this reserve
      // high while telling it was below the alert.
      {"a reserve between half the alert and the alert is only low", "8", "8000", "0", "0", "0",
       false, {low}},
      {"exactly twice the alert is not high", "20", "20000", "0", "100", "100", false, {}},
      {"nothing left", "0", "0", "0", "0", "0", false,
       {"ATENCAO!  ESSA DECLARACAO ESTA COM PROBLEMAS DE CAIXA. VERIFIQUE O MOTIVO",
        "ENTREGA-LA NESSAS CONDICOES PODE CAUSAR-LHE PROBLEMAS FUTUROS."}},
      {"high with both expenses entered", "25", "25000", "0", "100", "100", true,
       {high, "Use dinheiro em poder do contribuinte. Pode precisar nas proximas declaracoes"}},
      {"high without upkeep of assets nor personal spending", "25", "25000", "0", "0", "0", true,
       {high, "Recomenda-se lancar as despesas para a manutencao do patrimonio.",
        "Recomenda-se lancar despesas nao declaradas nos gastos pessoais."}},
      {"high without upkeep, personal spending entered", "25", "25000", "0", "0", "100", true,
       {high, "Recomenda-se lancar as despesas para a manutencao do patrimonio."}},
      {"high without personal spending", "25", "25000", "0", "100", "0", true,
       {high, "Recomenda-se lancar despesas nao declaradas nos gastos para viver."}},
      {"high, no assets to keep, no personal spending", "25", "25000", "0", "0", "0", false,
       {high, "Recomenda-se lancar despesas nao declaradas nos gastos para viver."}},
      // Fault: the warning waited for medical expenses of 25 times the
      // receipts, which never happens; a quarter of them is what is meant.
      {"medical expenses above a quarter of the receipts", "15", "15000", "25000.01", "0", "0",
       false, {medical}},
      {"medical expenses of exactly a quarter", "15", "15000", "25000", "0", "0", false, {}},
  };
  // Every case shares alert 10 and receipts 100000, so percent and saldo move together (15 means
  // 15000) and a quarter of the receipts is 25000, the medical threshold traced in the last two
  // cases.
  for (const VerdictCase& c : cases) {
    folha::VerdictInputs v;
    v.percent = D(c.percent);
    v.saldo = D(c.saldo);
    v.alert = D("10");
    v.receipts = D("100000");
    v.medical = D(c.medical);
    v.upkeep = D(c.upkeep);
    v.personal = D(c.personal);
    v.upkeep_assets = c.assets;
    // The whole vector is compared, so any extra advice line or a different order fails the case.
    EXPECT_EQ(folha::Verdict(v), c.lines) << c.what;
  }
}

}  // namespace
}  // namespace dodu::print::folha_test
