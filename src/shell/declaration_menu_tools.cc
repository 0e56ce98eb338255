// The declaration's tools: the currency converter (Alt U), the calculators
// (Alt K, code 120), the help boxes (121, 122) and the version box (123).
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/text_helpers.h"
#include "entry/monthly_values.h"
#include "screen/form.h"
#include "screen/message_box.h"
#include "shell/internal/declaration_menu_window.h"
#include "tax/exercise.h"

namespace dodu::shell {

using core::Cp850;
using core::Decimal;

// Built once, on the first call, as a function-local static and returned by reference. The lines
// are UTF-8; HelpBox converts and wraps them. The last entry is two adjacent literals joined into
// one line, which HelpBox then wraps.
const std::vector<std::string>& HelpGeneralLines() {
  static const std::vector<std::string> kLines = {
      "Alt   No menu inicial (fora da declaração) marca ou desmarca a letra sublinhada no menu.",
      "Quando marcada basta digitar a letra marcada (em maiúscula) para ir no item selecionado.",
      "Teclas de movimentação rápida nas telas tipo 'browse'",
      "Home - Vai para a primeira coluna que aparece na tela.",
      "End  - Vai para a última coluna que aparece na tela.",
      "Ctrl - Home Vai para a primeira coluna do browse",
      "Ctrl End  - Vai para a última coluna do browse",
      "Page Down - Vai última linha que aparece na tela.",
      "Page Up   - Vai para a primeira linha que aparece na tela.",
      "Ctrl Page Down - Vai última linha do Browse",
      "Ctrl Page Up   - Vai para a primeira linha do Browse",
      "Dentro de uma linha de edição",
      "Ctrl Y Apaga a linha a partir do cursor.",
      "End  Fim da linha",
      "Home  Começo da linha",
      "Ctrl setas direita ou esquerda - pula palavras conforme a direção da seta.",
      "Calculadoras",
      "Alt K Abre a calculadora (também no menu Ajuda).",
      "Alt S Dentro de um campo abre a calculadora; Ctrl Enter transfere o resultado "
      "para o campo."};
  return kLines;
}

// Same pattern as HelpGeneralLines. The list is longer than one 16-line page, so HelpBox shows it
// over several pages with "Mais" between them.
const std::vector<std::string>& HelpKeysLines() {
  static const std::vector<std::string> kLines = {
      "Alt + Marca com S todas pessoas em uma tela de seleção aberta.",
      "Alt + Na tela F1 mostra todos os campos da linha selecionada.",
      "Alt - Marca com N todas pessoas em uma tela de seleção aberta.",
      "Alt A (Altera) Muda a o preenchimento usada na Física ou no AAR ",
      "Alt B (Busca) valores dos sinais de riqueza no balanço.",
      "      Na tela F1- busca os bancos se na fonte pag. ou no CNPJ",
      "Alt C (Copia) Transfere o texto copiado pelo o ALT M para o campo",
      "Alt E (Elimina) Elimina n linhas na declaração de bens e ônus",
      "Alt H (Hora) Liga/Desliga Relógio (Desliga após tempo sem uso)",
      "Alt J (Junta) Nos BENS cols dado salvo pelo Alt M no fim de uma linha",
      "Alt L (Linha) Inclui N linhas na declaração de bens e ônus",
      "Alt K Abre a calculadora",
      "Alt M (Move) Transfere linha ou um campo para a memória",
      "Alt N Alterna a opção de transferir o C.Leão pago ou devido ",
      "Alt O No L.Caixa da PF ou AAR organiza pela coluna que estiver.",
      "      No Cod de Bens,Dividas (PF ou AAR) ordena os códigos",
      "Alt P No local do programa da receita traz o endereço padrão",
      "Alt R (Reorganizar) A numeração dos itens nos bens/dívida (IR/AAR).",
      "Alt Q Mostra detalhes do imóvel na declaração de bens.",
      "Alt S Calculadora - Ctrl Enter-Transfere o resultado para o campo.",
      "Alt T (Termina) Termina uma declaração ou sai do programa.",
      "Alt I (Iniciar) Abre a tela de seleção do contribuinte na declaração.",
      "Alt U (US$) Transforma R$ <-> US$. Serve também como uma somadora.",
      "    Nos pagamentos de pensão(30 a 34) manda p/ F2 os valores mensais.",
      "Alt V Traz da área de transferência do Windows para o campo.",
      "Alt X ou Alt Z(Zoom) Amplia declaração de bens ou ônus ",
      "Alt W Grava a declaração e permanece na declaração",
      "Alt F1 Tela auxiliar da F1 Guarda a lista das fontes pagadoras e CNPJ",
      "Alt F1 estando no CNPJ aparecerá a lista dos Bancos com seu CNPJ",
      "Alt F3 vai para a tela do rendimento do Conjuge.",
      "Alt F4 Tela auxiliar da tela 4 (Pagamentos) p/ guardar dados repetitivos",
      "Alt F5 Tela auxiliar da tela 5 (Bens) p/ guardar dados repetitivos",
      "Alt F6 Abre na tela 5 a tela para preencher prejuízos sem G.Cap.",
      "Alt F7 Vai para a tela de pagamentos e doações.",
      "Alt 2 e 3 No LCaixa do AAR. Alt 2 =inicio e Alt 3=final para uma soma",
      "Nos Bens, nas dívidas e na tela de observações (F11)",
      "Alt (Seta p/cima) Copia uma linha p/ a memória, somando a(s) ja existente(s)",
      "Alt End. Fim da cópia feita pelo Alt Up e envia para a área do Windows",
      "Alt (Seta p/baixo) Traz para a tela a(s) linha(s) copiada(s) da área do Windows.",
      "Alt End. Fim da cópia feita pelo Alt Up e envia para a área do Windows",
      "Ctrl C Copia o campo para a área de transferência do Windows.",
      "Ctrl Enter na senha do Ecac acessa site receita. No Beneficio acessa o INSS"};
  return kLines;
}

namespace {

// A box holds 16 lines of at most 73 columns; longer help lines were cut at
// the right edge and lines past the sixteenth never shown.
constexpr size_t kHelpWidth = 72;
// Lines per page. HelpBox's page count is the ceiling of the wrapped line count divided by this.
constexpr size_t kHelpPage = 16;

// `line` (cp850) broken between words into pieces of at most kHelpWidth
// columns; the pieces after the first are indented.
std::vector<std::string> Wrapped(const std::string& line) {
  // Sizes are bytes. This matches columns only because the text is already cp850, a single-byte
  // code page. A line of 72 bytes or fewer, including an empty one, comes back as one unchanged
  // piece.
  std::vector<std::string> out;
  std::string rest = line;
  const std::string indent = "      ";
  while (rest.size() > kHelpWidth) {
    // Searches backward from index 72. A line of 80 bytes with its last space at or before 72
    // sitting at index 60 yields a first piece of bytes 0 to 59.
    size_t cut = rest.rfind(' ', kHelpWidth);
    // The hard cut at 72 applies when there is no space, or when the only space lies inside the
    // six-column indent. Without it, a continuation line would be cut inside its own indent and
    // rebuilt unchanged, looping forever.
    if (cut == std::string::npos || cut <= indent.size()) cut = kHelpWidth;
    out.push_back(rest.substr(0, cut));
    // Skips the whole run of spaces at the cut, so a continuation starts with exactly the
    // six-space indent. In the 80-byte example, the remaining 19 bytes become a 25-byte final
    // piece.
    size_t next = cut;
    while (next < rest.size() && rest[next] == ' ') ++next;
    rest = indent + rest.substr(next);
  }
  out.push_back(rest);
  return out;
}

// Both help boxes sound the information beep. Pages of 16 lines: "Mais" shows
// the next one, "Sair" or Esc leaves; the last page has OK.
void HelpBox(screen::Toolkit& tk, const std::vector<std::string>& utf8, const char* title) {
  // Each line is converted to cp850 before wrapping, so Wrapped's byte counts equal screen
  // columns.
  std::vector<std::string> lines;
  for (const auto& l : utf8) {
    for (std::string& piece : Wrapped(Cp850(l))) lines.push_back(std::move(piece));
  }
  // The tone sounds once, before the first page, not on every page.
  tk.Tone(1000, 100);
  // Ceiling division. For example, 41 wrapped lines give (41+15)/16 = 3 pages of 16, 16 and 9
  // lines. An empty list gives 0 pages, so only the tone happens.
  const size_t pages = (lines.size() + kHelpPage - 1) / kHelpPage;
  for (size_t page = 0; page < pages; ++page) {
    const auto first = lines.begin() + static_cast<std::ptrdiff_t>(page * kHelpPage);
    const auto last = lines.begin() + static_cast<std::ptrdiff_t>(
                                          std::min(lines.size(), (page + 1) * kHelpPage));
    const std::vector<std::string> shown(first, last);
    std::string caption = Cp850(title);
    // The counter is added only when there are several pages, for example "Teclas especiais
    // (2/3)".
    if (pages > 1) caption += " (" + std::to_string(page + 1) + "/" + std::to_string(pages) + ")";
    if (page + 1 == pages) {
      screen::AVISOSN(tk, shown, 1, {}, caption);
    } else if (screen::AVISOSN(tk, shown, 6, {"&Mais", "&Sair"}, caption) != "1") {
      break;
    }
  }
}

}  // namespace

void DeclarationWindow::HelpGeneral() { HelpBox(st_.tk, HelpGeneralLines(), "Ajudas gerais"); }
void DeclarationWindow::HelpKeys() { HelpBox(st_.tk, HelpKeysLines(), "Teclas especiais"); }

// The first line joins a converted prefix with kProgramVersion. The second is used as built,
// without conversion. The result of the box is not used.
void DeclarationWindow::About() {
  screen::AVISOSN(st_.tk, {Cp850("DODU2020 Versão ") + kProgramVersion, std::string("de ") + kCultimaver},
                  0, {}, "Sobre o IR");
}

// The configured program is tried only when it is non-empty and either DISPLAY or WAYLAND_DISPLAY
// exists. It is launched with wait set to false. Only a Launch that reports ok skips the toolkit
// calculator, whose result is discarded.
void DeclarationWindow::OutsideCalculator() {
  const auto& program = options_.calculator_program;
  const bool display =
      st_.env.GetEnv("DISPLAY").has_value() || st_.env.GetEnv("WAYLAND_DISPLAY").has_value();
  if (!program.empty() && display) {
    platform::SpawnOptions o;
    o.wait = false;
    if (st_.tk.terminal().Launch(program, o).ok()) return;
    // A program that does not start leaves the toolkit's calculator.
  }
  (void)calculator_.Run(st_.tk, 5, 27);
}

// The same truncated conversions as the monthly values window.
Decimal ReaisToDollars(const Decimal& reais, int month) {
  // The month, counted from 1, selects kDollarRate[month - 1]. Callers pass 1 to 12; in
  // RunDollarWindow the month field's validator keeps it in that range.
  return entry::SecondColumnOf(reais, tax::kDollarRate.at(static_cast<size_t>(month - 1)),
                               entry::MonthlyVariant::kDollar);
}

Decimal DollarsToReais(const Decimal& dollars, int month) {
  // The reverse direction, using the same month's rate as ReaisToDollars.
  return entry::ValueOfDollars(dollars, tax::kDollarRate.at(static_cast<size_t>(month - 1)));
}

namespace {

// Both money fields use this picture, so R$ and US$ edit with the same layout.
constexpr char kMoneyPicture[] = "@Ez 999,999,999.99";

// The converter window of the sale value and the foreign tax paid: R$, US$ and
// the month, each change recomputing the other currency. The R$ value when
// left with Esc.
Decimal RunDollarWindow(screen::Toolkit& tk, const Decimal& start) {
  // The form fields read and write these variables by name. Conversions therefore go through
  // vars.Set, and the next Draw shows them.
  screen::MapVariableStore vars;
  vars.Define("REAIS", start);
  // The window opens in month 1, so the first US$ figure is derived from the starting R$ value at
  // that month's rate.
  vars.Define("DOLARES", ReaisToDollars(start, 1));
  vars.Define("MES", Decimal::FromInt(1));
  const int top = 8, left = 22, bottom = 13, right = 57;
  const auto attr = static_cast<screen::Attr>(tk.colours().COR_TEL3);
  // The saved region reaches one row below and one column right of the frame. It is put back after
  // the loop ends.
  const screen::SavedRegion under = tk.Save(top, left, bottom + 1, right + 1);
  tk.Fill(top, left, bottom, right, ' ', attr);
  tk.Frame(top, left, bottom, right, attr, "R$ \x1B\x1A $US");
  tk.Write(top + 1, left + 2, "R$  :", attr);
  tk.Write(top + 2, left + 2, "US$ :", attr);
  tk.Write(top + 3, left + 2, Cp850("Mês :"), attr);
  // Only the month field has a validator. It rejects an unreadable value and anything outside 1 to
  // 12.
  const std::vector<screen::FormField> fields = {
      {top + 1, left + 8, "REAIS", kMoneyPicture, 0, nullptr, nullptr},
      {top + 2, left + 8, "DOLARES", kMoneyPicture, 0, nullptr, nullptr},
      {top + 3, left + 8, "MES", "99", 0, nullptr,
       [](screen::VariableStore&, screen::ActiveField& f) {
         auto v = f.value();
         if (!v.ok()) return false;
         const Decimal m = std::get<Decimal>(*v);
         return m >= Decimal::FromInt(1) && m <= Decimal::FromInt(12);
       }}};
  // The value is read without a check. This relies on all three names being defined above and
  // holding a Decimal.
  auto number = [&vars](const char* name) { return std::get<Decimal>(*vars.Get(name)); };
  // The index of the field being edited: 0 is R$, 1 is US$, 2 is the month.
  int active = 0;
  while (true) {
    const int month = static_cast<int>(number("MES").ToScaled(0));
    // The month is re-read on every pass, so the name beside the field follows edits. When TrazMes
    // gives no text, nine blanks overwrite the old name.
    tk.Write(top + 3, left + 12, core::TrazMes(month).value_or("         "), attr);
    // The whole form is redrawn on every pass so a converted figure appears in the other field.
    // Only the active field is then read, through a one-field form. Each exit from a field returns
    // here to convert and to pick the next field.
    screen::Form all(tk, vars, fields);
    (void)all.Draw();
    const char* name = fields[static_cast<size_t>(active)].name.c_str();
    const Decimal before = number(name);
    screen::Form one(tk, vars, {fields[static_cast<size_t>(active)]});
    auto r = one.Read();
    // Esc or a failed read ends the loop, keeping whatever the variables hold at that moment.
    if (!r.ok() || r->end == screen::FormEnd::kEscaped) break;
    // Only a changed figure is converted: passing over a field keeps both
    // (a round trip through the rate would lose a cent).
    if (number(name) != before) {
      const int m = static_cast<int>(number("MES").ToScaled(0));
      // Editing US$ recomputes R$. Editing R$ or the month recomputes US$. A month change
      // therefore keeps the R$ figure and converts it again at the new month's rate.
      if (active == 1) {
        (void)vars.Set("REAIS", DollarsToReais(number("DOLARES"), m));
      } else {
        (void)vars.Set("DOLARES", ReaisToDollars(number("REAIS"), m));
      }
    }
    // Up steps backward with wraparound: (0+2)%3 = 2, so Up on R$ goes to the month. Any other
    // ending steps forward, so the month wraps to R$.
    if (r->key.type == screen::KeyType::kUp) {
      active = (active + 2) % 3;
    } else {
      active = (active + 1) % 3;
    }
  }
  tk.Restore(under);
  tk.Flush();
  return number("REAIS");
}

}  // namespace

// Re-entry is refused while the converter runs. Only number fields wider than 9 columns get the
// converter.
void DeclarationWindow::Converter(screen::ActiveField& field) {
  if (converter_running_) return;
  if (field.kind() != screen::EditKind::kNumber || field.width() <= 9) return;
  // The destructor clears converter_running_ on every return after this point, including the early
  // returns below.
  struct Running {
    bool& flag;
    ~Running() { flag = false; }
  } running{converter_running_};
  converter_running_ = true;
  screen::Toolkit& tk = st_.tk;
  const std::string& name = field.name();
  // On the calculation screen, I13_31 only shows the message. The field is left unchanged.
  if (state_.pos.tela == kScreenCalculation && name == "I13_31") {
    screen::AVISOSN(
        tk, Cp850("Tecle antes CTRL ENTER para acionar o conversor mensal do DOLAR        "), 1);
    return;
  }
  // These three fields use the single-value window, which starts from the field's value, or from
  // Decimal() when that value cannot be read. The window's R$ result replaces the field.
  if (name == "VAL_ALI" || name == "I13_4" || name == "I13_04") {
    auto now = field.value();
    const Decimal start = now.ok() ? std::get<Decimal>(*now) : Decimal();
    (void)field.set_value(RunDollarWindow(tk, start));
    return;
  }
  entry::MonthlyValuesInput input;
  input.rates = tax::kDollarRate;
  auto result = entry::RunMonthlyValues(tk, input);
  // Only a successful run with a positive total replaces the field. A zero total, a negative total
  // or a failure leaves it as it was.
  if (result.ok() && result->total.Sign() > 0) (void)field.set_value(result->total);
}

}  // namespace dodu::shell
