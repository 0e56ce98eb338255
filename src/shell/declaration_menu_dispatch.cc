// MENUCOMUM: a declaration-menu code becomes the next screen, after the
// guards that refuse it for this taxpayer.
#include <string>

#include "core/codepage.h"
#include "core/date.h"
#include "screen/message_box.h"
#include "shell/internal/declaration_menu_window.h"
#include "shell/internal/screen_helpers.h"
#include "tax/calendar.h"

namespace dodu::shell {

namespace {

using screen_helpers::DeclarationText;

// Codes 101–109 belong to rural activity in Brazil, and 201–206 to rural activity abroad.
bool IsRuralCode(int code) { return (code >= 101 && code <= 109) || (code >= 201 && code <= 206); }

using screen_helpers::kNoDependants;

}  // namespace

// Counts the dependant records by walking work copy 3 from its first record to eof. It stops early
// if a Skip fails. When the work copy is absent, the count is 0.
void DeclarationWindow::CountDependants() {
  int n = 0;
  if (store::WorkArea* area = session_.WorkCopy(3)) {
    const store::RecNo keep = area->recno();
    if (area->Top().ok()) {
      while (!area->eof()) {
        ++n;
        if (!area->Skip().ok()) break;
      }
    }
    // Puts the record pointer back where it was, but only when there was a positive record number
    // to go back to.
    if (keep.value > 0) (void)area->GoTo(keep);
  }
  state_.qtd_dep = n;
}

// Returns true (refuse) after showing the message when the taxpayer is not marked for rural
// activity. Returns false without a message otherwise.
bool DeclarationWindow::RefuseRural() {
  if (Rural()) return false;
  ErrorBox(
      {"Esse contribuinte não esta selecionado que tenha necessidade da Atividade "
       "Rural. Se for o caso vá na tela de identificação e marque essa condição."});
  return true;
}

// Runs four checks in this order, and the first one that fails shows its message and refuses: the
// simplified model ("S"), no model chosen yet, no positive limit from LIMDOA, and a date past the
// delivery deadline. LIMDOA gets 1 for code 44 and 2 for code 46.
bool DeclarationWindow::DirectDonationAllowed(int code) {
  const char* title = "Doação Direta";
  const std::string model = DeclarationText(session_.vars(), "USAPADRAO");
  if (model == "S") {
    ErrorBox({"Para fazer doação direta só na Declaração Completa."}, title);
    return false;
  }
  if (model.empty()) {
    ErrorBox({"Defina o tipo de declaração na tela F7"}, title);
    return false;
  }
  const core::Decimal limit = hooks_.LIMDOA(session_, code == 44 ? 1 : 2);
  if (limit.Sign() <= 0) {
    ErrorBox({"Não há valor disponível para a doação direta na declaração"}, title);
    return false;
  }
  const core::Date deadline = tax::DeliveryDeadline();
  if (st_.today > deadline) {
    ErrorBox({"A doação direta só é permitida até " + deadline.ToDmy(),
              "Caso já tenha entregue a declaração com doações diretas",
              "e não foi pago o Darf no prazo deve-se retificar a declaração",
              std::string("retirando a doação nos pagamentos efetuados. Código ") +
                  (code == 44 ? "39" : "49")},
             title);
    return false;
  }
  return true;
}

// Looks for a dependant whose CODIDEPEN is 11 and stops at the first one found. When such a
// dependant exists, or the declaration is a final estate one, it clears the spouse fields and does
// not open a screen. Otherwise it opens screen 5 at code 56.
void DeclarationWindow::SpouseInformation() {
  core::Variables& vars = session_.vars();
  auto clear_spouse = [&vars] {
    vars.SetText("I9_4", "N");
    vars.SetText("I9_5", "N");
    // Empties I13_1C through I13_5C.
    for (int k = 1; k <= 5; ++k) vars.SetNumber("I13_" + std::to_string(k) + "C", {});
  };
  std::optional<std::string> spouse_cpf;
  if (store::WorkArea* area = session_.WorkCopy(3)) {
    const store::RecNo keep = area->recno();
    if (area->Top().ok()) {
      while (!area->eof() && !spouse_cpf) {
        auto rec = area->Current();
        if (!rec.ok()) break;
        auto kind = rec->GetNumber("CODIDEPEN");
        if (kind.ok() && *kind == core::Decimal::FromInt(11)) {
          // A missing CPF becomes "", and it is still compared with CPFCONJU.
          spouse_cpf = rec->GetTrimmed("CPFDEPEN").value_or("");
        }
        if (!area->Skip().ok()) break;
      }
    }
    if (keep.value > 0) (void)area->GoTo(keep);
  }
  if (spouse_cpf) {
    // The mismatch warning is only an extra notice. The joint-declaration message and the clearing
    // below always follow once a code-11 dependant is found.
    if (*spouse_cpf != DeclarationText(vars, "CPFCONJU")) {
      ErrorBox({"Atenção! O cpf do conjuge nos dependentes está diferente",
                "daquele marcado no CPF do conjuge na tela F6.",
                "Confira o que está errado: Código ou CPF"});
    }
    ErrorBox({"Essa declaração é uma declaração em conjunto!",
              "Os valores dos rendimentos devem ser lançados",
              "nos campos reservados para os dependentes"});
    clear_spouse();
    return;
  }
  if (DeclarationText(vars, "DECFINAL") == "S") {
    ErrorBox({"Essa declaração está marcada como uma  ", "Declaração final de espólio e não pode",
              "ter mais os rendimentos do conjugue"});
    clear_spouse();
    return;
  }
  state_.pos = {5, 56};
  state_.key_changed = true;
}

// Turns a menu code into the next screen by setting state_.pos and key_changed. Guard failures
// show a message and leave the position unchanged. Nothing happens while lsai is set.
void DeclarationWindow::Menucomum(int code, std::string_view variant) {
  if (state_.lsai) return;
  // Recounts first, so need_dependants and the screens it opens see the current number of
  // dependants.
  CountDependants();
  core::Variables& vars = session_.vars();
  // The target is stored as {screen, code}, and key_changed signals that a new screen was asked
  // for.
  auto go = [this, code](int tela) {
    state_.pos = {tela, code};
    state_.key_changed = true;
  };
  auto need_dependants = [this] {
    if (state_.qtd_dep > 0) return true;
    ErrorBox({kNoDependants});
    return false;
  };
  auto lcdpr = [&vars] { return vars.Number("TIPO_LANCA") == core::Decimal::FromInt(2); };
  // Runs the action registered for the code when there is one. Otherwise it shows a "not yet
  // available" notice naming the item.
  auto run_action = [this](int c, const char* what) {
    if (options_.screens != nullptr) {
      if (const ActionRoutine* action = options_.screens->FindAction(c)) {
        ScreenContext ctx = Context();
        (*action)(ctx);
        return;
      }
    }
    Info({std::string(what), "Ainda não disponível nesta versão."}, "Aviso");
  };
  // The rural guard comes before the switch, so no rural code gets past a taxpayer without rural
  // activity.
  if (IsRuralCode(code) && RefuseRural()) return;
  // Codes from 200 up are the activity abroad and pass "N" to MUDA_ATV. Lower codes pass "S". If
  // the switch fails, an error is shown and no screen opens.
  const std::string activity = code >= 200 ? "N" : "S";
  auto rural_activity = [&]() {
    const Status s = session_.MUDA_ATV(activity);
    if (!s.ok()) ErrorBox({"Erro ao ler a atividade rural: " + s.message()});
    return s.ok();
  };

  switch (code) {
    case 11:
    case 12:
      // Code 11 sets "J" and 12 sets "A". i1_11 = "S" marks the holder's income, while 13/14 below
      // set "N" for dependants.
      state_.i1_1 = code == 11 ? "J" : "A";
      state_.i1_11 = "S";
      go(1);
      break;
    case 13:
    case 14:
      if (!need_dependants()) return;
      state_.i1_1 = code == 13 ? "J" : "A";
      state_.i1_11 = "N";
      go(1);
      break;
    case 17:
    case 111:
    case 112:
      SaiDaDec(code);
      break;
    case 21:
      go(2);
      break;
    case 22:
      if (!need_dependants()) return;
      go(2);
      break;
    case 31:
    case 32:
      go(3);
      break;
    case 41:
    case 42:
    case 43:
      go(4);
      break;
    case 44:
    case 46:
      if (DirectDonationAllowed(code)) go(4);
      break;
    case 45:
      if (DeclarationText(vars, "DECFINAL") != "S") {
        ErrorBox({"Herdeiros só em declaração final de espólio"});
        return;
      }
      go(4);
      break;
    case 51:
      go(5);
      break;
    case 52:
    case 53:
      // Exactly one of the two zoom flags ends up true. The same holds for 54/55 below.
      state_.zoom_bem2 = code == 52;
      state_.zoom_div2 = code == 53;
      go(kScreenAssetsOnly);
      break;
    case 54:
    case 55:
      state_.zoom_bem = code == 54;
      state_.zoom_div = code == 55;
      go(kScreenZoom);
      break;
    case 56:
      SpouseInformation();
      break;
    case 57:
      if (DeclarationText(vars, "DECSAIDA") == "S") {
        ErrorBox({"Essa declaração está marcada como uma  ",
                  "Declaração de saída definitiva do país ",
                  " e não pode, portanto, ser uma de Espólio"});
        return;
      }
      go(5);
      break;
    case 58:
      if (DeclarationText(vars, "DECFINAL") == "S") {
        ErrorBox({"Essa declaração está marcada como uma  ", "Declaração final de espólio ",
                  " e não pode, portanto, ser uma de Saída definitiva"});
        return;
      }
      go(5);
      break;
    case 61:
      go(6);
      break;
    case 62: {
      // Screen 11 opens whether the check passed or not. keep_status_line_ is true only after a
      // successful check.
      const Status s = hooks_.CheckDeclaration(session_);
      if (!s.ok()) ErrorBox({"Erro ao conferir a declaração: " + s.message()});
      keep_status_line_ = s.ok();
      go(11);
      break;
    }
    case 63:
      run_action(63, "Notas pessoais");
      break;
    case 71:
      go(7);
      break;
    case 72:
      go(10);
      break;
    case 81:
    case 82:
    case 83:
    case 84:
    case 85:
    case 86:
    case 87:
    case 88: {
      // Codes 85–88 are the dependant counterparts of 81–84. For example, 87 − 84 = 3 and 83 − 80
      // = 3, so both give kind 3.
      const bool dependants = code >= 85;
      if (dependants && !need_dependants()) return;
      const int kind = code - (dependants ? 84 : 80);
      // Foreign currency is kind 5 for the taxpayer and the dependants alike.
      state_.tipo_bem = kind == 4 ? 5 : kind;
      // An empty variant defaults to "S". The old-style ids 821/861 arrive here as 82/86 with "S",
      // and 822/862 arrive with "N".
      if (kind == 2) state_.bembrasil = variant.empty() ? "S" : std::string(variant);
      state_.dependants_gain = dependants;
      go(8);
      break;
    }
    case 91:
    case 92:
    case 93:
    case 94:
    case 95:
    case 96: {
      const bool dependants = code >= 94;
      if (dependants && !need_dependants()) return;
      state_.tipo_bem = 4;
      // The day_trade digit is the code's position in its group: 92 and 95 both give "2".
      state_.day_trade = std::to_string(code - (dependants ? 93 : 90));
      state_.dependants_gain = dependants;
      go(9);
      break;
    }
    case 101:
    case 201:
      if (rural_activity()) go(12);
      break;
    case 102:
      if (rural_activity()) go(13);
      break;
    case 103:
    case 104:
    case 105:
    case 106:
    case 203:
    case 204:
    case 205:
    case 206:
      // The screen is the code's last two digits plus 11. For example, 103 opens screen 14 and 206
      // opens screen 17.
      if (rural_activity()) go(code % 100 + 11);
      break;
    case 107:
    case 108:
      if (!lcdpr()) {
        ErrorBox({"Esse cadastro só é necessário para o",
                  "Livro Caixa Digital do Produtor Rural (LCDPR)"});
        return;
      }
      run_action(code, code == 107 ? "Cadastro dos Bancos" : "Contador do LCDPR");
      break;
    case 109:
      if (!lcdpr()) {
        ErrorBox({"Esse arquivo só é gerado para quem usa o",
                  "Livro Caixa Digital do Produtor Rural (LCDPR)"});
        return;
      }
      run_action(109, "Gera Arquivo LCDPR");
      break;
    case 120:
      OutsideCalculator();
      break;
    case 121:
      HelpGeneral();
      break;
    case 122:
      HelpKeys();
      break;
    case 123:
      About();
      break;
    // Codes outside the cases above are ignored without a message.
    default:
      break;
  }
}

}  // namespace dodu::shell
