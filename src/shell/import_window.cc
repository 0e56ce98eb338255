/*
 * Builds and runs the import window's menu bar and sends each chosen item to its import.
 * ImportWindowMenus describes three menus: the program's own imports, the official imports taken
 * from OfficialImports, and an end item. CONVERT turns that description into LMenu items, using
 * BuildImportMenu for nested entries. Each choice calls SEL_ITEM with its code and sub-code, and
 * code 0 ends the window. SEL_ITEM sends the code to LEIA_DISCO, LE_LCDPR or RunOwnImport, and
 * closes every table after each item.
 */
#include "shell/internal/import_window.h"

#include <functional>

#include "core/codepage.h"
#include "screen/dialog.h"
#include "screen/menu.h"
#include "screen/message_box.h"
#include "shell/internal/import_actions.h"
#include "shell/internal/screen_helpers.h"

namespace dodu::shell {
namespace {

using core::Cp850;

using screen_helpers::InfoBox;

// Linear search of the official table; returns nullptr when no entry has the code.
const OfficialImport* OfficialByCode(int code) {
  for (const OfficialImport& o : OfficialImports()) {
    if (o.menu_code == code) return &o;
  }
  return nullptr;
}

// The boxes some official imports show before their dialog.
void OfficialWarning(screen::Toolkit& tk, int code) {
  // Only codes 4, 8, 10 and 11 show a box; every other official import goes straight to its
  // dialog.
  switch (code) {
    case 4:
      InfoBox(tk,
              {"Aviso! Importa os ganhos de capital do IRPF2020 para o DODU2020",
               "O ganho deve ter sido antes importado do GCAP2019 para o IRPF2020",
               "Após isso deve ser feita uma cópia de segurança do IRPF20",
               "O Vesk ira buscar os ganhos nessa pasta onde foi gravada a cópia de segurança.",
               "Os ganhos de capital feitos anteriormente no programa DODU2020 serão excluidos! "});
      break;
    case 8:
      InfoBox(
          tk,
          {"Aviso! Importa os Rendimentos P.Física contidos no IRPF2019 para o DODU2020",
           "Os valores devem ter sido antes importado do Livro Caixa da receita para o IRPF2020",
           "Após isso a declaração deve ser gravada ou feita uma cópia de segurança.",
           "Coloque na pasta de origem onde foi feito a gravação ou a cópia de segurança.",
           "Os Rendimentos feitos anteriormente no DODU2020 não serem excluidos! "});
      break;
    case 10:
      InfoBox(tk, {"Atenção! O arquivo que o Vesk converte é o mesmo usado",
                   "para a importação do C.Leão no programa da receita"});
      break;
    case 11:
      InfoBox(tk, {"A importação do Arural pode ser da cópia de segurança",
                   "carregando os lançamentos do Livro caixa, ",
                   "Ou do arquivo usado para exportação para IRPF2020",
                   "da Receita carregando apenas o resultado final."});
      break;
    default:
      break;
  }
}

// The official list's captions as the menu shows them: the first five with
// their accelerator.
std::string OfficialCaption(const OfficialImport& o) {
  // Codes 3 to 7 get the accelerator prefix: code 7 shows "&Pré-Preenchida…", while code 8 shows
  // its caption unchanged.
  return (o.menu_code <= 7 ? "&" : "") + std::string(o.caption);
}

// An entry with items becomes a submenu, filled recursively; only entries without items become
// clickable leaves.
void BuildImportMenu(screen::LMenu& menu, const std::vector<ImportMenuEntry>& entries,
                     const std::function<void(int, int)>& choose) {
  for (const ImportMenuEntry& e : entries) {
    if (!e.items.empty()) {
      menu.subMenu(Cp850(e.caption));
      BuildImportMenu(menu, e.items, choose);
      menu.endMenu();
      continue;
    }
    const int code = e.code;
    const int sub = e.sub;
    // Code and sub-code are captured by value, so each leaf keeps its own pair once the loop moves
    // on.
    menu.menuItem(Cp850(e.caption), [choose, code, sub] { choose(code, sub); });
  }
}

}  // namespace

std::vector<ImportMenu> ImportWindowMenus(const std::string& year) {
  // An empty year counts as "20": current is 2020 and previous is "2019", so the first item reads
  // "&KEVA2019".
  const int current = 2000 + std::stoi(year.empty() ? "20" : year);
  const std::string previous = std::to_string(current - 1);
  std::vector<ImportMenu> menus(3);
  menus[0].caption = " &Buscar de programas da Vesk";
  menus[0].entries = {
      {"&KEVA" + previous, 1, 0, {}},
      {"&Talvo - TLV2", 2, 0, {}},
      {"&Arquivos Auxiliares", 22, 0, {}},
      {"Bens no formato &TXT",
       0,
       0,
       {{"Arquivo só com os Imóveis", 20, 1, {}}, {"Arquivo com todos os Bens", 20, 2, {}}}},
      {"Bens no formato &XML", 21, 0, {}},
      {"&Comprovante",
       0,
       0,
       {{" &Importar dados   ", 9, 1, {}},
        {" &Editar individual", 9, 2, {}},
        {" editar &Grupo     ", 9, 3, {}},
        {" &Transferir dados ", 9, 4, {}}}},
      {"&C.Leao txt", 0, 0, {{" &Importar dados ", 23, 1, {}}, {" &Instruções", 23, 2, {}}}},
      {"&Ecac- senha e código", 0, 0, {{" &Importar dados ", 25, 1, {}}, {" &Instruções", 25, 2, {}}}},
      {"&Arquivo LCDPR", 24, 0, {}},
      {"&Terminar ", 0, 0, {}},
  };
  menus[1].caption = " &Buscar de programas da Receita";
  for (const OfficialImport& o : OfficialImports()) {
    menus[1].entries.push_back({OfficialCaption(o), o.menu_code, 0, {}});
  }
  menus[1].entries.push_back({"&Terminar ", 0, 0, {}});
  // This menu has no entries, so CONVERT adds it as a single item that ends the window.
  menus[2].caption = "&Fim ";
  return menus;
}

// Official codes are checked first, then the rural cash book code, then the program's own imports.
// A code none of them handle shows a box and leaves the status Ok.
Status SEL_ITEM(ImportScreenContext& s, int code, int sub) {
  screen::Toolkit& tk = s.tk;
  Status st;
  if (const OfficialImport* o = OfficialByCode(code)) {
    OfficialWarning(tk, code);
    st = LEIA_DISCO(s, *o);
  } else if (code == kLcdprImportCode) {
    st = LE_LCDPR(s);
  } else if (!RunOwnImport(s, code, sub, st)) {
    (void)screen::AVISOSN(tk, std::vector<std::string>{Cp850("Opção não disponível nesta versão")}, 0);
  }
  // Every table is closed after each item, whether it succeeded or not.
  s.areas.CloseAll();
  return st;
}

Status CONVERT(ImportScreenContext& s) {
  screen::Toolkit& tk = s.tk;
  // The register's work area is closed before the window opens.
  s.areas.Close(store::kRegisterArea);
  screen::ScopedDialog window(tk, 1, 0, 23, 79, "Importacao de dados ");
  // If the dialog could not be created, the function returns Ok without showing anything.
  if (window.get() == nullptr) return Status::Ok();
  Status first_failure;
  screen::LDialog& w = *window.get();
  auto choose = [&](int code, int sub) {
    if (code == 0) {
      w.end();
      return;
    }
    Status st = SEL_ITEM(s, code, sub);
    // Only the first failure is kept, and the menu stays open after a failure.
    if (!st.ok() && first_failure.ok()) first_failure = st;
  };
  screen::LMenu& menu = w.newMenu();
  for (const ImportMenu& m : ImportWindowMenus(s.ctx.year)) {
    if (m.entries.empty()) {
      // A menu without entries becomes a direct item that ends the window.
      menu.menuItem(Cp850(m.caption), [&] { choose(0, 0); });
      continue;
    }
    menu.subMenu(Cp850(m.caption));
    BuildImportMenu(menu, m.entries, choose);
    menu.endMenu();
  }
  menu.create();
  (void)w.activate();
  // FINAL: the window and every table closed.
  s.areas.CloseAll();
  return first_failure;
}

}  // namespace dodu::shell
