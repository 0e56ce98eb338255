#include "shell/corrected_list.h"

#include <string>
#include <vector>

#include "core/codepage.h"
#include "declaration/carne_leao_pass.h"
#include "entry/edita.h"
#include "screen/message_box.h"
#include "store/opener.h"
#include "store/work_areas.h"
#include "tax/calendar.h"
#include "tax/corrected_tax.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using core::Decimal;

constexpr int kCorrectedProfile = 26;

entry::Column Shown(const char* heading, const char* expression, const char* mask) {
  entry::Column c;
  c.heading = Cp850(heading);
  c.expression = expression;
  c.mask = mask;
  return c;
}

// Profile 26: the lines of table 44 by name, nothing typed, inserted or deleted.
Result<entry::Profile> BuildCorrectedList(entry::EntryContext&, int) {
  entry::Profile p;
  p.number = kCorrectedProfile;
  p.area = store::kCorrectedTaxArea;
  p.order = 2;  // UPPER(NOMECONTR)
  p.rect = {2, 1, 20, 79};
  p.frame = 1;
  p.title = Cp850(
      "Imposto ou devolução atualizado. Ctrl Enter acessa a Receita para ver a Restituição.");
  const char* money = "@Ez 999,999,999.99";
  // The corrected value first after the name; the rest to the right.
  p.columns = {Shown("Nome do Contribuinte", "substr(NOMECONTR,1,25)", ""),
               Shown("Corrigido", "CORRIGI", money),
               Shown("Valor da quota", "IMPOSTO", money),
               Shown("Restituição", "RESTITU", money),
               Shown("Quotas", "QTD_QUOTA", "@z 9"),
               Shown("Saldo", "IMPPGRE", "@E 999,999,999.99"),
               Shown("CPF", "CPF", "@R 999.999.999-99")};
  p.frozen = 1;
  p.hooks.pre_edit = [](entry::RecordBrowser&, int) { return false; };
  p.hooks.confirm_delete = [](entry::RecordBrowser&, const store::Record&) { return false; };
  p.hooks.key = [](entry::RecordBrowser&, screen::Key key) {
    const bool changes = key.type == screen::KeyType::kDel || key.type == screen::KeyType::kIns;
    return changes ? entry::KeyOutcome::kHandled : entry::KeyOutcome::kNotMine;
  };
  return p;
}

void Box(screen::Toolkit& tk, const std::vector<std::string>& utf8, int style) {
  std::vector<std::string> lines;
  for (const std::string& l : utf8) lines.push_back(Cp850(l));
  (void)screen::AVISOSN(tk, lines, style);
}

// Table 44 emptied and filled from the register, each line with its figures.
Status Fill(store::WorkArea& register_area, store::WorkArea& list, const Decimal& rate) {
  DODU_RETURN_IF_ERROR(list.table().Zap());
  DODU_ASSIGN_OR_RETURN(uint32_t count, register_area.table().RefreshCount());
  for (uint32_t i = 1; i <= count; ++i) {
    DODU_ASSIGN_OR_RETURN(store::Record r, register_area.table().Read(store::RecNo{i}));
    if (r.deleted()) continue;
    DODU_ASSIGN_OR_RETURN(Decimal balance, r.GetNumber("IMPPGRE"));
    if (balance.IsZero()) continue;
    DODU_ASSIGN_OR_RETURN(Decimal quotas, r.GetNumber("QTD_QUOTA"));
    const tax::CorrectedTax t =
        tax::CorrectTax(balance, static_cast<int>(quotas.ToScaled(0)), rate);
    store::Record line = list.table().BlankRecord();
    DODU_ASSIGN_OR_RETURN(std::string cpf, r.GetText("CPF"));
    DODU_ASSIGN_OR_RETURN(std::string name, r.GetText("NOMECONTR"));
    DODU_ASSIGN_OR_RETURN(core::Date birth, r.GetDate("NASCIMENTO"));
    DODU_RETURN_IF_ERROR(line.PutText("CPF", cpf));
    DODU_RETURN_IF_ERROR(line.PutText("NOMECONTR", name));
    DODU_RETURN_IF_ERROR(line.PutDate("NASCIMENTO", birth));
    DODU_RETURN_IF_ERROR(line.PutNumber("IMPPGRE", balance));
    DODU_RETURN_IF_ERROR(line.PutNumber("QTD_QUOTA", quotas));
    DODU_RETURN_IF_ERROR(line.PutNumber("IMPOSTO", t.quota));
    DODU_RETURN_IF_ERROR(line.PutNumber("RESTITU", t.refund));
    DODU_RETURN_IF_ERROR(line.PutNumber("CORRIGI", t.corrected));
    DODU_ASSIGN_OR_RETURN(store::RecNo n, list.table().Append(line));
    list.table().UnlockRecord(n);
  }
  return Status::Ok();
}

}  // namespace

Status IMPCORRIG(SelectionContext& s, const core::Date& today) {
  screen::Toolkit& tk = s.tk;
  // 1.
  Result<std::vector<tax::SelicRow>> rows = declaration::ReadSelicRows(s.ctx, s.areas);
  if (!rows.ok()) {
    Box(tk, {rows.status().ToString()}, 8);
    return rows.status();
  }
  if (!tax::SelicHasPreviousMonth(*rows, today)) {
    Box(tk, {"Atenção! A tabela da Selic não está atualizada.",
             "Atualize-a para o cálculo ficar correto!"}, 1);
    return Status::Cancelled();
  }
  // 2.
  Result<tax::Interest> interest = tax::AchaJuro(*rows, tax::DeliveryDeadline(), today, today);
  if (!interest.ok()) {
    Box(tk, {interest.status().message()}, 8);
    return interest.status();
  }
  store::WorkArea* register_area = s.areas.Get(store::kRegisterArea);
  if (register_area == nullptr) return Status::NotFound("the register is not open");
  // 3.
  const store::WorkAreaId before = s.areas.current();
  Status st = store::ABERTURA(s.ctx, s.areas, 44);
  store::WorkArea* list = s.areas.Get(store::kCorrectedTaxArea);
  if (!st.ok() || list == nullptr) {
    s.areas.Select(before);
    if (st.ok() || st.IsLocked()) {
      Box(tk, {"Opção sendo usada em outro terminal"}, 8);
      return st.ok() ? Status::Locked("IMPCORRIG") : st;
    }
    Box(tk, {st.ToString()}, 8);
    return st;
  }
  // 4.
  st = Fill(*register_area, *list, interest->rate);
  // 5.
  if (st.ok()) {
    entry::EntryContext ec{tk, s.ctx, s.areas, s.entry_state};
    Result<screen::Key> k = entry::EDITA(ec, s.profiles, kCorrectedProfile);
    if (!k.ok()) st = k.status();
  }
  if (!st.ok()) Box(tk, {st.ToString()}, 8);
  s.areas.Close(store::kCorrectedTaxArea);
  s.areas.Select(before);
  return st;
}

void UseCorrectedList(SelectionContext& s, std::function<core::Date()> today) {
  s.profiles.Register(kCorrectedProfile, BuildCorrectedList);
  s.hooks.corrected_list = [&s, today = std::move(today)] { (void)IMPCORRIG(s, today()); };
}

}  // namespace dodu::shell
