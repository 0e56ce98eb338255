// The two declaration menus: the window's pull-down menu (MENU_IRJAN, the
// new style) and the in-screen bar of the old style (CREATEMAINMENU), as
// data, for the taxpayer's conditions when the menu is built.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/codepage.h"
#include "screen/dialog.h"
#include "screen/menu.h"
#include "shell/internal/declaration_menu_window.h"
#include "shell/internal/form_values.h"

namespace dodu::shell {

using core::Cp850;
using screen::Key;

namespace {

// A node of the new-style menu: an item (code > 0) or a sub-menu (children).
struct Node {
  // The caption is UTF-8 with '&' before the accelerator. It is converted to CP850 only when
  // handed to the menu or a key entry.
  std::string caption;  // UTF-8
  // 0 marks a sub-menu. Any other value is the code passed to Menucomum.
  int code = 0;
  // Used by the movable-goods gains: "S" for Brazil and "N" for abroad.
  std::string variant;
  std::vector<Node> children;
  bool separator_after = false;
};

Node Leaf(std::string caption, int code, std::string variant = {}) {
  return Node{std::move(caption), code, std::move(variant), {}, false};
}
Node Branch(std::string caption, std::vector<Node> children) {
  return Node{std::move(caption), 0, {}, std::move(children), false};
}
Node WithSeparator(Node n) {
  n.separator_after = true;
  return n;
}

// Key names inside captions, "(F8)" and "Op.Comum  F9)", are read by KeyOfCaption to build the
// screen key list.
std::vector<Node> TitularGains() {
  return {Leaf("Gcap em bens &Imóveis (F8)   ", 81),
          Branch("Gcap em bens &Moveis         ", {Leaf("Gcap no Brasil           ", 82, "S"),
                                                   Leaf("Gcap no Exterior         ", 82, "N")}),
          Leaf("Gcap participação &Societária", 83),
          WithSeparator(Leaf("Gcap em moeda &Estrangeira   ", 84)),
          Leaf("Renda Variável &Op.Comum  F9)", 91),
          Leaf("Renda Variável &Day-Trade    ", 92),
          Leaf("&Fundos de Investimento      ", 93)};
}

// LCDPR adds three items after a separator under the Brazil list. With activity abroad, the list
// is wrapped into two sub-menus. The abroad one has no code 202.
std::vector<Node> RuralItems(bool lcdpr, bool abroad) {
  std::vector<Node> brazil = {Leaf("&Identificação      ", 101), Leaf("&Receita e Despesas ", 102),
                              Leaf("&Apuração           ", 103), Leaf("&Mov. Rebanho       ", 104),
                              Leaf("&Bens Rural         ", 105), Leaf("&Dívidas Rural      ", 106)};
  if (lcdpr) {
    brazil.back().separator_after = true;
    brazil.push_back(Leaf("&Cadastro dos Bancos", 107));
    brazil.push_back(Leaf("c&Ontador   ", 108));
    brazil.push_back(Leaf("&Gera Arquivo LCDPR ", 109));
  }
  if (!abroad) return brazil;
  return {Branch("no Brasil", brazil),
          Branch("no Exterior", {Leaf("&Identificação ", 201), Leaf("&Apuração      ", 203),
                                 Leaf("&Mov. Rebanho  ", 204), Leaf("&Bens Rural    ", 205),
                                 Leaf("&Dívidas Rural ", 206)})};
}

// The order here sets the index paths that DeclarationMenuItems reports. Dependants change only
// the first two entries and the gains menu.
std::vector<Node> NewMenu(bool dependants, bool rural, bool abroad, bool lcdpr) {
  std::vector<Node> bar;
  if (dependants) {
    bar.push_back(Branch(
        "rend. p.&Jur.(F1)",
        {Branch("do &Titular", {Leaf("&Rendimentos (F1)", 11), Leaf("recebido &Acumulado", 12)}),
         WithSeparator(Branch(" do &Dependente",
                              {Leaf("&Rendimentos ", 13), Leaf("recebido &Acumulado", 14)})),
         Leaf("&Fim da declaração", 17)}));
    bar.push_back(Branch("Rend. p&Fis(F2)", {Leaf("rendimento do &Titular (F2)", 21),
                                             Leaf("rendimento do &Dependente  ", 22)}));
  } else {
    // KeyOfCaption reads this caption as "Rend. P.Jur.(F1)" once every '&' is removed, which names
    // F1.
    bar.push_back(Branch("Rend. P.&Jur.(&F1)", {Leaf("&Rendimentos (F1)", 11),
                                                WithSeparator(Leaf("recebido &Acumulado", 12)),
                                                Leaf("&Fim da declaração", 17)}));
    bar.push_back(Leaf("Rend. p&Fis (F2)", 21));
  }
  bar.push_back(Branch("is&Ento(F3)", {Leaf("rendimentos &Isentos e não tributáveis (F3)", 31),
                                       Leaf("rendimentos de &Tributação exclusiva", 32)}));
  bar.push_back(
      Branch("&Dependente(F4)", {Leaf("&Dependentes  (F4)", 41), Leaf("&Alimentandos     ", 42),
                                 Leaf("&Herdeiros/Meeiro ", 45)}));
  bar.push_back(Branch("&Pagamentos(Alt F7)", {Leaf("&Pagamentos/doações(Alt F7)", 43),
                                               Leaf("&Doações diretas ao ECA", 44),
                                               Leaf("&Doações diretas ao Idoso", 46)}));
  bar.push_back(Branch(
      "&Bens e dívidas(F5)",
      {Leaf("decl. &Bens e dívidas (F5)", 51), Leaf("&Só a declar. de bens (Alt X)", 52),
       WithSeparator(Leaf("&Zoom declar. de bens (Alt Z) ", 54)),
       Leaf("Só a Declar. de &Dívidas", 53), WithSeparator(Leaf("z&Oom Declar. de Dívidas", 55)),
       Leaf("&Informação do cônjugue(Alt F3)", 56)}));
  bar.push_back(Leaf("&Identificação (F6)", 61));
  bar.push_back(Branch("&Cálculo(F7)", {Leaf("&Cálculo (F7)", 71), Leaf("&Balanco (F10)", 72),
                                        Leaf("&Avisos  (F11) ", 62), Leaf("&Notas pessoais", 63)}));
  if (dependants) {
    bar.push_back(Branch(
        "&Ganhos de Capital(F8)",
        {Branch("&Ganhos do Titular", TitularGains()),
         Branch(
             "&Ganhos do dependente",
             {Leaf("Gcap em bens &Imóveis        ", 85),
              Branch("Gcap em bens &Moveis         ", {Leaf("Gcap no Brasil           ", 86, "S"),
                                                       Leaf("Gcap no Exterior         ", 86, "N")}),
              Leaf("Gcap participação &Societária", 87),
              WithSeparator(Leaf("Gcap em moeda &Estrangeira   ", 88)),
              Leaf("Renda Variável &Op.Comum ", 94), Leaf("Renda Variável &Day-Trade", 95),
              Leaf("Fundos de Investimento   ", 96)})}));
  } else {
    bar.push_back(Branch("&Ganhos de Capital(F8)", TitularGains()));
  }
  // The rural menu is present only for a rural taxpayer.
  if (rural) bar.push_back(Branch("&Rural (F12)", RuralItems(lcdpr, abroad)));
  bar.push_back(
      Branch("Dec. Final/Dec. &Saída", {Leaf("&Espólio", 57), Leaf("&Saída definitiva", 58)}));
  bar.push_back(Branch("&Ajuda", {Leaf("&Calculadora (Alt K)", 120), Leaf("&Geral", 121),
                                  Leaf("&Funções", 122), Leaf("&Sobre", 123)}));
  bar.push_back(Branch("sai&R(alt T)", {Leaf("Sair salvando alterações ", 111),
                                        Leaf("Sair sem salvar as alterações", 112)}));
  return bar;
}

// The key a caption names: "(F1)", "(Alt F7)", "(alt T)", or a key before a
// closing parenthesis alone ("Op.Comum  F9)"). The caption comes without "&".
struct NamedKey {
  Key key;
  std::string text;
  // Built from the text before and after the key, each trimmed, with the key and its parenthesis
  // left out.
  std::string label;  // the caption around the key, trimmed
};

using form_values::Trim;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a key from the last ')' backwards. For example, "Gcap em bens Imóveis (F8)   " gives F8,
// with text "F8" and label "Gcap em bens Imóveis". "saiR(alt T)" gives Alt T, with text "Alt T"
// and label "saiR". Any other shape returns nullopt.
std::optional<NamedKey> KeyOfCaption(const std::string& caption) {
  const size_t close = caption.rfind(')');
  if (close == std::string::npos || close == 0) return std::nullopt;
  size_t start = close;
  std::optional<Key> key;
  std::string text;
  while (start > 0 && IsDigit(caption[start - 1])) --start;
  const auto alt_before = [&](size_t at) {
    return at >= 4 && (caption.compare(at - 4, 4, "Alt ") == 0 ||
                       caption.compare(at - 4, 4, "alt ") == 0);
  };
  if (start < close && start > 0 && caption[start - 1] == 'F') {
    const int n = std::stoi(caption.substr(start, close - start));
    // Only F1 to F12 are accepted.
    if (n < 1 || n > 12) return std::nullopt;
    --start;
    if (alt_before(start)) {
      start -= 4;
      key = Key::AltF(n);
      text = "Alt F" + std::to_string(n);
    } else {
      key = Key::F(n);
      text = "F" + std::to_string(n);
    }
  } else if (start == close && close >= 5 && alt_before(close - 1)) {
    const char c = caption[close - 1];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return std::nullopt;
    start = close - 5;
    key = Key::Alt(c);
    // Clearing bit 0x20 raises the ASCII letter to upper case, so "alt t" and "Alt T" both read as
    // "Alt T".
    text = std::string("Alt ") + static_cast<char>(c & ~0x20);
  } else {
    return std::nullopt;
  }
  // A '(' before the key is dropped from the label. "Op.Comum  F9)" has none, so only "F9" is cut
  // out.
  if (start > 0 && caption[start - 1] == '(') --start;
  return NamedKey{*key, text, Trim(caption.substr(0, start)) + Trim(caption.substr(close + 1))};
}

std::string WithoutAmpersand(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c != '&') out += c;
  }
  return out;
}

// Gives the code of the first item in depth-first order, or 0 when a sub-menu holds no items. For
// example, the "Rend. p&Fis(F2)" branch gives 21.
int FirstCode(const Node& n) {
  if (n.code != 0) return n.code;
  for (const Node& c : n.children) {
    if (const int code = FirstCode(c); code != 0) return code;
  }
  return 0;
}

// Items first, in the menu's order, then the sub-menus whose key no item names.
void CollectKeys(const std::vector<Node>& nodes, bool items, std::vector<ScreenKeyEntry>& out) {
  for (const Node& n : nodes) {
    if (n.code == 0) CollectKeys(n.children, items, out);
    if ((n.code != 0) != items) continue;
    const int code = FirstCode(n);
    // Leaving, help and the calculator open no screen.
    if (code == 0 || code == 17 || code >= 111) continue;
    const auto named = KeyOfCaption(WithoutAmpersand(n.caption));
    if (!named) continue;
    const bool seen = std::any_of(out.begin(), out.end(),
                                  [&](const ScreenKeyEntry& e) { return e.key == named->key; });
    if (!seen) out.push_back({named->key, named->text, Cp850(named->label), code});
  }
}

void AddToMenu(screen::LMenu& menu, const std::vector<Node>& nodes,
               const std::function<void(int, const std::string&)>& choose) {
  // Each subMenu/endMenu pair brackets a branch's children. Each item's closure copies its code
  // and variant, so it stays valid after this loop ends.
  for (const Node& n : nodes) {
    if (n.code == 0) {
      menu.subMenu(Cp850(n.caption));
      AddToMenu(menu, n.children, choose);
      menu.endMenu();
    } else {
      const int code = n.code;
      const std::string variant = n.variant;
      menu.menuItem(Cp850(n.caption), [choose, code, variant] { choose(code, variant); });
    }
    if (n.separator_after) menu.separator();
  }
}

}  // namespace

// Lists the screen keys named in the new menu's captions. F keys come first, then Alt+F, then
// other Alt keys, each group in order of key code. The stable sort keeps the collection order
// where ranks tie.
std::vector<ScreenKeyEntry> ScreenKeys(bool dependants, bool rural, bool rural_abroad, bool lcdpr) {
  const std::vector<Node> menu = NewMenu(dependants, rural, rural_abroad, lcdpr);
  std::vector<ScreenKeyEntry> out;
  CollectKeys(menu, true, out);
  CollectKeys(menu, false, out);
  const auto rank = [](const Key& k) {
    const int kind = k.type == screen::KeyType::kF ? 0 : k.type == screen::KeyType::kAltF ? 1 : 2;
    return std::pair(kind, k.code);
  };
  std::stable_sort(out.begin(), out.end(), [&](const ScreenKeyEntry& a, const ScreenKeyEntry& b) {
    return rank(a.key) < rank(b.key);
  });
  return out;
}

namespace {

// path holds the child index at each level, pushed before a node and popped after it. For example,
// with dependants, item 13 gets {0,1,0}, and without dependants, item 21 is the leaf {1}.
void CollectPlaces(const std::vector<Node>& nodes, std::vector<int>& path,
                   std::vector<MenuItemPlace>& out) {
  for (size_t i = 0; i < nodes.size(); ++i) {
    path.push_back(static_cast<int>(i));
    if (nodes[i].code == 0) {
      CollectPlaces(nodes[i].children, path, out);
    } else {
      out.push_back({path, nodes[i].code, nodes[i].caption});
    }
    path.pop_back();
  }
}

}  // namespace

std::vector<MenuItemPlace> DeclarationMenuItems(bool dependants, bool rural, bool rural_abroad,
                                                bool lcdpr) {
  std::vector<MenuItemPlace> out;
  std::vector<int> path;
  CollectPlaces(NewMenu(dependants, rural, rural_abroad, lcdpr), path, out);
  return out;
}

// abroad is true when AAR_EXTER begins with "S", and lcdpr when TIPO_LANCA equals 2. dependants
// uses the count from the last CountDependants.
DeclarationWindow::MenuShape DeclarationWindow::CurrentMenuShape() const {
  return MenuShape{.dependants = state_.qtd_dep > 0,
                   .rural = Rural(),
                   .abroad = session_.vars().Text("AAR_EXTER").starts_with("S"),
                   .lcdpr = session_.vars().Number("TIPO_LANCA") == core::Decimal::FromInt(2)};
}

void DeclarationWindow::BuildNewMenu() {
  if (window_ == nullptr) return;
  // Recounts before taking the shape, so the dependants branches match the current records. The
  // stored shape is what RefreshMenu compares against.
  CountDependants();
  menu_shape_ = CurrentMenuShape();
  screen::LMenu& menu = window_->newMenu();
  // MENUOPC: the item's code through the dispatcher.
  AddToMenu(
      menu,
      NewMenu(menu_shape_.dependants, menu_shape_.rural, menu_shape_.abroad, menu_shape_.lcdpr),
      [this](int code, const std::string& variant) { Menucomum(code, variant); });
  menu.create();
}

void DeclarationWindow::RefreshMenu() {
  if (classic_ || window_ == nullptr) return;
  // Rebuilds only when one of the four conditions changed since the last build. The old style and
  // a missing window skip this.
  if (CurrentMenuShape() != menu_shape_) BuildNewMenu();
}

// ---- the old style ----------------------------------------------------------------

std::pair<int, std::string> ClassicCode(int id) {
  switch (id) {
    case 821:
      return {82, "S"};
    case 822:
      return {82, "N"};
    case 861:
      return {86, "S"};
    case 862:
      return {86, "N"};
    default:
      return {id, ""};
  }
}

namespace {

// Caption and message are converted to CP850. line_before draws a separator above the item.
ClassicItem CI(const char* caption, int id, const char* message,
               std::optional<Key> shortcut = std::nullopt, bool line_before = false) {
  return ClassicItem{Cp850(caption), shortcut, Cp850(message), id, line_before};
}

}  // namespace

// Unlike the new menu, the income and payment lists always contain the dependant items. Menucomum
// refuses them when there are no dependants. The dependants flag changes only the gains list.
std::vector<ClassicMenu> ClassicMenuBar(bool dependants, bool rural, bool rural_abroad,
                                        bool lcdpr) {
  const char* const kGainEstate = "Ganho de capital na venda de bens imóveis ";
  const char* const kGainMovable = "Ganho de capital na venda de bens móveis ";
  const char* const kGainShares = "Ganho de capital na venda de Participação Societária ";
  const char* const kGainCommon = "Ganhos ou perdas na renda variável em Operação comum";
  const char* const kGainDay = "Ganhos ou perdas na renda variável em operação Day Trade";
  const char* const kGainFund = "Ganhos ou perdas em fundo de investimento imobiliário";
  const char* const kGainCurrency = "Ganho de capital na venda de Moeda Estrangeira ";
  std::vector<ClassicMenu> bar;
  bar.push_back(
      {Cp850("p.&Jur"),
       {CI("rendimento do &Titular   ", 11,
           "Rendimentos tributados ou isentos do titular recebidos de Pessoa Jurídica", Key::F(1)),
        CI("&Acumulado  do titular    ", 12,
           "(RRA) Rendimentos Tributáveis recebidos acumuladamente pelo titular"),
        CI("rendimento do &Dependente", 13,
           "Rendimentos tributados ou isentos dos dependentes recebidos de Pessoa "
           "Jurídica"),
        CI("a&Cumulado  do dependente ", 14,
           "(RRA) Rendimentos Tributáveis recebidos acumuladamente pelo Dependente"),
        CI("&Fim da declaração", 17, "Termina a declaração podendo ou não salvar os dados",
           Key::Alt('T'), true)}});
  bar.push_back({Cp850("p.&Fis"),
                 {CI("rendimento do &Titular   ", 21,
                     "Rendimentos do titular recebidos de Pessoa Física", Key::F(2)),
                  CI("rendimento do &Dependente", 22,
                     "Rendimentos dos dependentes recebidos de Pessoa Física")}});
  bar.push_back({Cp850("is&Ento"),
                 {CI("rendimentos &Isentos e não tributáveis", 31,
                     "Rendimentos Isentos e não tributáveis", Key::F(3)),
                  CI("rendimentos de &Tributação exclusiva", 32,
                     "Rendimentos Sujeitos a tributação exclusiva na fonte")}});
  bar.push_back(
      {Cp850("de&Pendente"),
       {CI("De&pendentes     ", 41, "Relação dos dependentes", Key::F(4)),
        CI("&Alimentandos    ", 42, "Relação dos alimentandos que recebem pensão alimentícia"),
        CI("&Pagamentos/doações(AltF7)", 43, "Relação dos Pagamentos e doaçoes efetuadas",
           Key::AltF(7)),
        CI("&Doações diretas ao ECA", 44, "Doações diretas para Estatuto da Criança "),
        CI("&Doações diretas ao Idoso", 46,
           "Doações diretas para Fundos Controlados do Conselho do Idoso"),
        CI("&Herdeiros/Meeiro", 45, "Relação dos herdeiros em uma declaração final")}});
  bar.push_back(
      {Cp850("&Bem"),
       {CI("&Decl. Bens e dívidas   ", 51, "Declaração dos Bens e das dívidas", Key::F(5)),
        CI("Só a Declar. de &Bens   ", 52, "Somente a Declaração dos Bens"),
        CI("Só a Declar. de Dí&vidas", 53, "Somente a Declaração das dívidas e ônus"),
        CI("&Zoom Declar. de Bens   ", 54, "Somente a Declaração dos Bens"),
        CI("Z&oom Declar. de Dívidas", 55, "Somente a Declaração das dívidas e ônus"),
        CI("&Informação do Cônjugue(AltF3)", 56, "Informações do cônjuge", Key::AltF(3), true),
        CI("&Espólio", 57, "Informações do espólio"),
        CI("&Saída definitiva", 58, "Informações para saída definitiva")}});
  bar.push_back({Cp850("&Iden."), {CI("&Identificação ", 61, "Identificação", Key::F(6))}});
  bar.push_back({Cp850("&Cálculo"),
                 {CI("&Cálculo       ", 71, "Cálculo do Imposto", Key::F(7)),
                  CI("&Balanco       ", 72, "Balanço da declaração", Key::F(10)),
                  CI("&Avisos        ", 62, "Avisos do programa", Key::F(11)),
                  CI("&Notas pessoais", 63, "Notas pessoais", Key::AltF(1))}});
  if (dependants) {
    bar.push_back({Cp850("&Ganho"),
                   {CI("GCap.Bens &Imoveis Titular        ", 81, kGainEstate),
                    CI("GCap.Bens &Moveis Titular         ", 821, kGainMovable),
                    CI("G.Cap.Bens &Móveis no Exterior    ", 822, kGainMovable),
                    CI("GCap.Part.&Societaria Titular     ", 83, kGainShares),
                    CI("GCap.Moeda &Estrangeira Titular   ", 84, kGainCurrency),
                    CI("GCap.Bens Imoveis &Dependente     ", 85, kGainEstate, std::nullopt, true),
                    CI("GCap.&Bens Moveis no Brasil do Dep.", 861, kGainMovable),
                    CI("GCap.Bens Moveis no Exterior Dep. ", 862, kGainMovable),
                    CI("GCap.&Part.Societaria Dependente  ", 87, kGainShares),
                    CI("GCap.Moeda &Estrangeira Dependente", 88, kGainCurrency),
                    CI("RVar. &Op.Comum  Titular", 91, kGainCommon, std::nullopt, true),
                    CI("RVar. &Day-Trade Titular", 92, kGainDay),
                    CI("&F.Investimento  Titular", 93, kGainFund),
                    CI("RVar. Op.&Comum  Dependente", 94, kGainCommon, std::nullopt, true),
                    CI("RVar. Day-&Trade Dependente", 95, kGainDay),
                    CI("F.&Investimento  Dependente", 96, kGainFund)}});
  } else {
    bar.push_back(
        {Cp850("&Ganho"),
         {CI("G.Cap.Bens &Imóveis           ", 81, kGainEstate),
          CI("G.Cap.Bens &Móveis no Brasil  ", 821, kGainMovable),
          CI("G.Cap.Bens &Móveis no Exterior", 822, kGainMovable),
          CI("G.Cap.Part.&Societária        ", 83, kGainShares),
          CI("G.Cap.Moeda &Estrangeira      ", 84, kGainCurrency),
          CI("RVar. &Op.Comum  ", 91, kGainCommon, std::nullopt, true),
          CI("RVar. &Day-Trade ", 92, kGainDay), CI("&F.Investimento  ", 93, kGainFund)}});
  }
  if (rural) {
    // The "(BR)" suffix marks the Brazil rural items only when the abroad items are listed too.
    // The LCDPR items get no suffix.
    const char* br = rural_abroad ? "(BR)" : "";
    auto cap = [br](const char* c) { return std::string(c) + br; };
    std::vector<ClassicItem> items = {
        ClassicItem{Cp850(cap("&Identificação      ")), Key::F(12),
                    Cp850("Identificação da Atividade e do imóvel"), 101, false},
        ClassicItem{Cp850(cap("&Receita e Despesas ")), std::nullopt,
                    Cp850("Lançamento das Receitas e Despesas "), 102, false},
        ClassicItem{Cp850(cap("&Apuração           ")), std::nullopt,
                    Cp850("Apuração do Resultado Tributável"), 103, false},
        ClassicItem{Cp850(cap("&Mov. Rebanho       ")), std::nullopt,
                    Cp850("Movimentação do Rebanho"), 104, false},
        ClassicItem{Cp850(cap("&Bens Rural         ")), std::nullopt,
                    Cp850("Bens da Atividade Rural"), 105, false},
        ClassicItem{Cp850(cap("&Dívidas Rural      ")), std::nullopt,
                    Cp850("Dívidas vinculadas a Atividade rural"), 106, false}};
    if (lcdpr) {
      items.push_back(ClassicItem{Cp850("&Cadastro dos Bancos"), std::nullopt,
                                  Cp850("Cadastro do Bancos para o LCDPR"), 107, true});
      items.push_back(ClassicItem{Cp850("c&Ontador   "), std::nullopt,
                                  Cp850("Cadastro do Contador para o LCDPR"), 108, false});
      items.push_back(ClassicItem{Cp850("&Gera Arquivo LCDPR "), std::nullopt,
                                  Cp850("Cria o arquivo do LCDPR para a Receita"), 109, false});
    }
    if (rural_abroad) {
      const std::pair<const char*, int> abroad[] = {{"&Identificação (EX)", 201},
                                                    {"&Apuração      (EX)", 203},
                                                    {"&Mov. Rebanho  (EX)", 204},
                                                    {"&Bens Rural    (EX)", 205},
                                                    {"&Dívidas Rural (EX)", 206}};
      bool first = true;
      for (const auto& [caption, id] : abroad) {
        // Each abroad item borrows the message of its Brazil twin. 201 maps to index 0, and
        // 203–206 map to indexes 2–5. The first abroad item gets line_before.
        const ClassicItem& twin = items[id == 201 ? 0 : id - 201];
        items.push_back(ClassicItem{Cp850(caption), std::nullopt, twin.message, id, first});
        first = false;
      }
    }
    bar.push_back({Cp850("&Rural"), std::move(items)});
  }
  bar.push_back({Cp850("&Ajuda"),
                 {CI("&Calculadora", 120, "Calculadora"), CI("&Geral", 121, "Ajudas gerais"),
                  CI("&Funcoes", 122, "Teclas especiais"), CI("&Sobre", 123, "Versão atual")}});
  // Both items carry Alt T. RunClassicMenu returns Alt T as a key before any shortcut search, so
  // this binding is shown as a label but never picks either item.
  bar.push_back({Cp850("s&Ai"),
                 {CI("Sai da declaração", 111,
                     "Termina a declaração podendo ou não salvar os dados", Key::Alt('T')),
                  CI("&Fim da declaração", 17,
                     "Termina a declaração podendo ou não salvar os dados", Key::Alt('T'))}});
  return bar;
}

}  // namespace dodu::shell
